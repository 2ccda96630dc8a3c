/*
 * Checks the help and error dialogs reached through gJanelas. For help, the http and https URL
 * handlers point to a local Navegador, so clicking the link records the URL instead of opening a
 * browser; both handlers are removed at the end. For errors, a sequence of appError calls builds
 * up the memo with separators, and closing the window in either way must empty it.
 */
#include "core/ui/TfrmHelp.h"

#include "ApoioJanelas.h"
#include "core/Notificador.h"
#include "core/ui/TfrmError.h"

#include <QDesktopServices>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QUrl>
#include <gtest/gtest.h>

namespace {
// Recebe os endereços que a janela mandaria ao navegador.
class Navegador : public QObject {
    Q_OBJECT
public:
    QList<QUrl> abertos;
public slots:
    // The slot name must match the "abrir" string given to setUrlHandler, which invokes it by
    // name; this is why the class needs Q_OBJECT and the moc include.
    void abrir(const QUrl& url) { abertos << url; }
};
} // namespace

class TfrmHelpTeste : public JanelasTeste {};

TEST_F(TfrmHelpTeste, linkAbreOEnderecoGuardadoEOkEEscEscondem) {
    Navegador navegador;
    QDesktopServices::setUrlHandler(QStringLiteral("https"), &navegador, "abrir");
    QDesktopServices::setUrlHandler(QStringLiteral("http"), &navegador, "abrir");

    exibirAjuda(QStringLiteral("Listas"), QStringLiteral("Como importar\numa lista."),
                QStringLiteral("Veja o tutorial"), QStringLiteral("https://exemplo.com.br/ajuda"));
    TfrmHelp* h = gJanelas->help();
    EXPECT_TRUE(h->isVisible());
    EXPECT_EQ(h->windowTitle(), QStringLiteral("Ajuda"));
    EXPECT_EQ(h->size(), QSize(599, 536));
    EXPECT_EQ(h->lbTitulo->text(), QStringLiteral("Listas"));
    EXPECT_EQ(h->mmTexto->toPlainText(), QStringLiteral("Como importar\numa lista."));
    EXPECT_TRUE(h->mmTexto->isReadOnly());
    EXPECT_TRUE(h->lbLink->isVisible());
    EXPECT_EQ(h->lbLink->text(), QStringLiteral("Veja o tutorial"));
    EXPECT_TRUE(h->lbLink->font().underline());

    // Clicking the label must open the URL passed as the fourth argument, not the label text.
    QTest::mouseClick(h->lbLink, Qt::LeftButton);
    ASSERT_EQ(navegador.abertos.size(), 1);
    EXPECT_EQ(navegador.abertos[0], QUrl(QStringLiteral("https://exemplo.com.br/ajuda")));

    // Sem nome de link, o link some.
    exibirAjuda(QStringLiteral("Outra"), QStringLiteral("texto"));
    EXPECT_FALSE(h->lbLink->isVisible());

    // OK and Escape both only hide the same instance h, which the next exibirAjuda shows again.
    QTest::mouseClick(h->btOk, Qt::LeftButton);
    EXPECT_FALSE(h->isVisible());
    exibirAjuda(QStringLiteral("De novo"), QStringLiteral("texto"));
    QTest::keyClick(h, Qt::Key_Escape);
    EXPECT_FALSE(h->isVisible());

    QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
    QDesktopServices::unsetUrlHandler(QStringLiteral("http"));
}

class TfrmErrorTeste : public JanelasTeste {};

TEST_F(TfrmErrorTeste, errosSeguidosSaoSeparadosEFecharEsvazia) {
    // Placed between consecutive errors, with a blank line on each side.
    const QString sep = QStringLiteral("-----------------------------------------");
    struct Passo {
        bool novo;
        const char* mensagem;
        QString texto; // o memo depois da chamada
    } passos[] = {
        {true, "Falha 1", QStringLiteral("Falha 1")},
        {false, "Falha 2", QStringLiteral("Falha 1\n\n") + sep + QStringLiteral("\n\nFalha 2")},
        {false, "Falha 3",
         QStringLiteral("Falha 1\n\n") + sep + QStringLiteral("\n\nFalha 2\n\n") + sep +
             QStringLiteral("\n\nFalha 3")},
        {true, "Recomeço", QStringLiteral("Recomeço")},
    };
    TfrmError* e = gJanelas->error();
    for (const Passo& p : passos) {
        // novo true restarts the memo with only this message, and false appends after a separator,
        // so three calls give Falha 1, sep, Falha 2, sep, Falha 3.
        appError(p.novo, QString::fromUtf8(p.mensagem));
        EXPECT_EQ(e->mmErros->toPlainText(), p.texto) << p.mensagem;
        EXPECT_TRUE(e->isVisible());
    }
    EXPECT_EQ(e->windowTitle(), QStringLiteral("Aviso"));
    EXPECT_TRUE(e->mmErros->isReadOnly());

    // OK hides the window and also empties the memo.
    QTest::mouseClick(e->btOk, Qt::LeftButton);
    EXPECT_FALSE(e->isVisible());
    EXPECT_EQ(e->mmErros->toPlainText(), QString());

    // Depois de fechada, o próximo erro não começa com um separador solto.
    appError(false, QStringLiteral("Falha 4"));
    EXPECT_EQ(e->mmErros->toPlainText(), QStringLiteral("Falha 4"));
    // Closing the window directly empties the memo the same way as OK.
    e->close();
    EXPECT_FALSE(e->isVisible());
    EXPECT_EQ(e->mmErros->toPlainText(), QString());
}

#include "TfrmHelpTest.moc"
