/*
 * Default editor dialogs, built on Qt's standard dialogs and the program's own forms. Each method
 * returns the user's answer or an empty value for a cancel: nullopt for the optional ones, an
 * empty string or list for the file pickers.
 */
#include "DialogosEditor.h"

#include "TfrmInserirTabela.h"
#include "TfrmPageProperties.h"
#include "core/Notificador.h"

#include <QColorDialog>
#include <QFileDialog>
#include <QImageReader>

std::optional<QColor> DialogosEditorPadrao::escolherCor(QWidget* pai, const QColor& inicial,
                                                        const QString& titulo) {
    const QColor c = QColorDialog::getColor(inicial, pai, titulo);
    // A cancelled QColorDialog gives an invalid colour, mapped here to nullopt.
    if (!c.isValid())
        return std::nullopt;
    return c;
}

QString DialogosEditorPadrao::arquivoParaAbrir(QWidget* pai) {
    return QFileDialog::getOpenFileName(pai, QStringLiteral("Abrir"), QString(),
                                        QStringLiteral("Web pages (*.htm *.html)"));
}

QString DialogosEditorPadrao::arquivoParaSalvar(QWidget* pai) {
    QString filtro;
    QString c = QFileDialog::getSaveFileName(pai, QStringLiteral("Salvar"), QString(),
                                             QStringLiteral("*.htm (*.htm);;*.* (*)"), &filtro);
    // ".htm" is added only when the *.htm filter was kept and the name has neither ending: "carta"
    // becomes "carta.htm", "carta.HTML" stays; with *.* the name is kept as typed.
    if (!c.isEmpty() && filtro.startsWith(QLatin1String("*.htm")) &&
        !c.endsWith(QLatin1String(".htm"), Qt::CaseInsensitive) &&
        !c.endsWith(QLatin1String(".html"), Qt::CaseInsensitive))
        c += QStringLiteral(".htm");
    return c;
}

QString DialogosEditorPadrao::imagemDoComputador(QWidget* pai) {
    QStringList formatos;
    // One filter per format Qt can read, after the combined one: "png" becomes "PNG (*.png)".
    for (const QByteArray& f : QImageReader::supportedImageFormats())
        formatos << QStringLiteral("%1 (*.%2)")
                        .arg(QString::fromLatin1(f).toUpper(), QString::fromLatin1(f));
    const QString filtro = QStringLiteral("Imagens (*.gif *.jpg *.jpeg *.png);;") +
                           formatos.join(QStringLiteral(";;"));
    return QFileDialog::getOpenFileName(pai, QStringLiteral("Imagem do computador"), QString(),
                                        filtro);
}

std::optional<QString> DialogosEditorPadrao::enderecoLink(QWidget*, const QString& atual) {
    QString valor = atual.isEmpty() ? QStringLiteral("https://") : atual;
    if (!appInputBox(QStringLiteral("Inserir link"), QStringLiteral("Endereço do link:"), valor))
        return std::nullopt;
    return valor;
}

std::optional<QString> DialogosEditorPadrao::enderecoImagem(QWidget*) {
    QString valor;
    if (!appInputBox(QStringLiteral("Inserir imagem"),
                     QStringLiteral("Informe o endereço de uma imagem da Internet:"), valor))
        return std::nullopt;
    return valor;
}

QStringList DialogosEditorPadrao::arquivosParaAnexar(QWidget* pai) {
    return QFileDialog::getOpenFileNames(pai, QStringLiteral("Anexar arquivo"));
}

std::optional<QString> DialogosEditorPadrao::propriedadesPagina(QWidget* pai,
                                                                const QString& tagCorpo) {
    // Criado para um uso só: cada abertura parte da marca do corpo de agora.
    TfrmPageProperties d(*this, pai);
    // The dialog gets the current body tag before exec, and the result is read only on accept.
    d.setConfig2(tagCorpo);
    if (d.exec() != QDialog::Accepted)
        return std::nullopt;
    return d.getConfig2();
}

std::optional<TabelaHtml> DialogosEditorPadrao::tabela(QWidget* pai) {
    TfrmInserirTabela d(pai);
    if (d.exec() != QDialog::Accepted)
        return std::nullopt;
    // pedido is read only after the dialog was accepted.
    return d.pedido();
}
