/*
 * Tests the window-based notifier installed by JanelasTeste through the free message functions.
 * AoAbrirModal answers each modal as soon as it appears, by mouse or key, and Salvaguarda closes
 * stuck modals so a failed case ends instead of hanging. The cases check titles and return codes,
 * \n in message text, the help height, a question from a worker thread, and that the progress,
 * fade, band, help and error windows are reused.
 */
#include "ApoioJanelas.h"
#include "core/Notificador.h"
#include "core/ui/TfrmError.h"
#include "core/ui/TfrmFade.h"
#include "core/ui/TfrmHelp.h"
#include "core/ui/TfrmInput.h"
#include "core/ui/TfrmMsg.h"
#include "core/ui/TfrmProgress.h"
#include "core/ui/TfrmTarja.h"

#include <QLabel>
#include <QPushButton>
#include <QThread>
#include <gtest/gtest.h>

class NotificadorJanelasTeste : public JanelasTeste {};

TEST_F(NotificadorJanelasTeste, atalhosMostramAJanelaDoTipoEDevolvemOResultado) {
    struct Caso {
        const char* nome;
        std::function<int()> chamar;
        const char* titulo;
        Qt::Key tecla; // Qt::Key_unknown: clica no botão da esquerda
        int esperado;
    } casos[] = {
        {"pergunta sim", [] { return msgPergunta(QStringLiteral("Apagar?")); }, "Pergunta",
         Qt::Key_unknown, mrSim},
        {"pergunta esc", [] { return msgPergunta(QStringLiteral("Apagar?")); }, "Pergunta",
         Qt::Key_Escape, mrCancel},
        {"erro",
         [] {
             msgErro(QStringLiteral("Falhou."));
             return 0;
         },
         "Erro", Qt::Key_Return, 0},
        {"aviso",
         [] {
             msgAviso(QStringLiteral("Cuidado."));
             return 0;
         },
         "Aviso", Qt::Key_Return, 0},
        {"informação",
         [] {
             msgInformacao(QStringLiteral("Pronto."));
             return 0;
         },
         "Informação", Qt::Key_Return, 0},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        QString titulo;
        // Built before the call because the message functions block in the modal's exec(); the
        // responder's timer fires from inside that loop.
        AoAbrirModal<TfrmMsg> responder([&](TfrmMsg* j) {
            titulo = j->windowTitle();
            if (c.tecla == Qt::Key_unknown)
                QTest::mouseClick(j->btSim, Qt::LeftButton);
            else
                QTest::keyClick(alvoDoTeclado(j), c.tecla);
        });
        Salvaguarda salvaguarda;
        // Escape on a question returns mrCancel; the message boxes return nothing, so each lambda
        // supplies 0.
        EXPECT_EQ(c.chamar(), c.esperado);
        EXPECT_TRUE(responder.rodou());
        EXPECT_FALSE(salvaguarda.disparou());
        EXPECT_EQ(titulo, QString::fromUtf8(c.titulo));
    }
}

TEST_F(NotificadorJanelasTeste, msgErroComBarraNMostraDuasLinhasEAjudaUsaAAltura) {
    QString texto;
    AoAbrirModal<TfrmMsg> erro([&](TfrmMsg* j) {
        texto = j->lbTexto->text();
        // reject closes the modal so msgErro can return.
        j->reject();
    });
    // The raw string holds a literal backslash followed by n, which the window shows as a real
    // line break.
    msgErro(QStringLiteral(R"(Não foi possível salvar.\nVerifique o disco.)"));
    EXPECT_EQ(texto, QStringLiteral("Não foi possível salvar.\nVerifique o disco."));

    int altura = 0;
    AoAbrirModal<TfrmMsg> ajuda([&](TfrmMsg* j) {
        altura = j->height();
        j->reject();
    });
    // The third argument, 400, becomes the window height.
    msgAjuda(QStringLiteral("Ajuda"), 0, 400);
    EXPECT_EQ(altura, 400);
}

TEST_F(NotificadorJanelasTeste, perguntaDeOutraLinhaEsperaARespostaNaInterface) {
    // As linhas de envio perguntam pelas funções livres; a janela abre na interface.
    int resposta = 0;
    // The worker's question opens on the interface thread; qWaitFor keeps events flowing there so
    // the responder can click Não.
    QThread* linha = QThread::create([&] { resposta = msgPergunta(QStringLiteral("Parar?")); });
    AoAbrirModal<TfrmMsg> responder(
        [](TfrmMsg* j) { QTest::mouseClick(j->btNao, Qt::LeftButton); });
    Salvaguarda salvaguarda;
    linha->start();
    EXPECT_TRUE(QTest::qWaitFor([&] { return linha->isFinished(); }, 8000));
    linha->wait();
    delete linha;
    EXPECT_TRUE(responder.rodou());
    EXPECT_EQ(resposta, mrNao);
}

TEST_F(NotificadorJanelasTeste, janelasDeInstanciaUnicaSaoSempreAsMesmas) {
    // Creating the windows up front lets their pointers be compared after the calls.
    gJanelas->criarJanelas();
    TfrmProgress* p = gJanelas->progress();
    TfrmFade* f = gJanelas->fade();
    setProgress(QStringLiteral("Op"), 3);
    showFade(QStringLiteral("oi"), 1000);
    showTarja(QStringLiteral("faixa"));
    exibirAjuda(QStringLiteral("t"), QStringLiteral("x"));
    appError(true, QStringLiteral("e"));
    EXPECT_EQ(gJanelas->progress(), p);
    EXPECT_EQ(gJanelas->fade(), f);
    EXPECT_TRUE(p->isVisible());
    EXPECT_TRUE(f->isVisible());
    EXPECT_TRUE(gJanelas->tarja()->isVisible());
    EXPECT_TRUE(gJanelas->help()->isVisible());
    EXPECT_TRUE(gJanelas->error()->isVisible());
    EXPECT_EQ(NotificadorJanelas::instalado(), gJanelas.get());

    // Fechar só esconde: a mesma janela volta na próxima chamada.
    fecharProgress();
    EXPECT_FALSE(p->isVisible());
    setProgress(QStringLiteral("Outra"), 3);
    EXPECT_EQ(gJanelas->progress(), p);
    EXPECT_TRUE(p->isVisible());
}
