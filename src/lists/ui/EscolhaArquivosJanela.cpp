/*
 * Wraps the QFileDialog static pickers, parented to gPai. Each filter list is joined with ";;",
 * the separator QFileDialog expects.
 */
#include "lists/ui/EscolhaArquivosJanela.h"

#include <QFileDialog>
#include <QFileInfo>

QStringList EscolhaArquivosJanela::abrir(const QString& titulo, const QString& pasta,
                                         const QStringList& filtros, bool varios) {
    const QString filtro = filtros.join(QStringLiteral(";;"));
    if (varios)
        return QFileDialog::getOpenFileNames(gPai, titulo, pasta, filtro);
    const QString a = QFileDialog::getOpenFileName(gPai, titulo, pasta, filtro);
    // A cancelled single pick returns an empty string, which becomes an empty list, the same as a
    // cancelled multiple pick.
    return a.isEmpty() ? QStringList() : QStringList{a};
}

QString EscolhaArquivosJanela::salvar(const QString& titulo, const QString& caminhoInicial,
                                      const QStringList& filtros) {
    // Quem chama pergunta se pode sobrepor, com a pergunta de sempre.
    QString a = QFileDialog::getSaveFileName(gPai, titulo, caminhoInicial,
                                             filtros.join(QStringLiteral(";;")), nullptr,
                                             QFileDialog::DontConfirmOverwrite);
    // Only a missing suffix gets ".txt": "lista" becomes "lista.txt", "lista.csv" is kept, and a
    // cancel stays empty.
    if (!a.isEmpty() && QFileInfo(a).suffix().isEmpty())
        a += QStringLiteral(".txt");
    return a;
}
