/*
 * Tests the outbox actions window against real message files. The fixture writes three serialized
 * messages into the outbox folder and shows a parent widget. It then opens the actions window over
 * that widget, with a reservation list and a callback that counts closings. Prompts and
 * confirmations go to the scripted notifier gRoteiro, which answers them in the order its entradas
 * and respostas queues were filled. Each test clicks buttons and checks the files left on disk,
 * the memo of affected addresses, and the count labels.
 */
#include "sending/ui/TfrmCaixaSaidaAction.h"

#include "../RoteiroCaixaSaida.h"
#include "PastaTeste.h"
#include "core/Pasta.h"
#include "sending/AcoesCaixaSaida.h"
#include "sending/CLNegEmail.h"
#include "sending/ListaReservas.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTextCursor>

class TfrmCaixaSaidaActionTeste : public PastaTeste {
protected:
    void SetUp() override {
        PastaTeste::SetUp();
        // Must run before the window is built, so every prompt and confirmation the window raises
        // is answered from gRoteiro's queues instead of a real dialog.
        instalarNotificador(&gRoteiro);
        // The folder must exist before mensagem() opens files in it, or the QFile open assertion
        // fails.
        ASSERT_TRUE(QDir().mkpath(Pasta::caixaSaida()));
        mensagem(QStringLiteral("111-1-Oferta.email"), QStringLiteral("Oferta de maio"),
                 QStringLiteral("ana@loja.com.br"));
        mensagem(QStringLiteral("111-2-Oferta.email"), QStringLiteral("Oferta de maio"),
                 QStringLiteral("bruno@exemplo.com"));
        // The third message has an empty recipient and two addresses in the blind-copy field; the
        // listings show those two addresses as a single line.
        mensagem(QStringLiteral("222-1-Aviso.email"), QStringLiteral("Aviso importante"), QString(),
                 QStringLiteral("carla@exemplo.com, dani@outro.net"));
        gCaixa.resize(300, 200);
        gCaixa.show();
        // The window receives gCaixa as the widget it disables while open, and the lambda that
        // counts closings. TearDown deletes it explicitly.
        gJanela = new TfrmCaixaSaidaAction(&gCaixa, &gReservas, [this] { ++gFechamentos; });
        gJanela->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(gJanela.data()));
    }
    void TearDown() override {
        // If a test already closed the window, the QPointer is null by now and deleting a null
        // pointer does nothing.
        delete gJanela.data();
        PastaTeste::TearDown();
    }

    void mensagem(const QString& nome, const QString& assunto, const QString& para,
                  const QString& cco = {}) const {
        CLNegEmail neg;
        // The message gets a small HTML body before the sender, subject, recipient and blind copy
        // are set, and the serialized result is written as one .email file.
        ASSERT_TRUE(neg.setMessageMultipart(QStringLiteral("<p>Olá</p>"), QString(), {}));
        neg.setMessageConfig(QStringLiteral("Loja"), QString(), assunto, para, cco);
        QFile f(QDir(Pasta::caixaSaida()).filePath(nome));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(neg.serializar());
    }
    // Lists only *.email files, sorted by name, so tests can compare exact file lists.
    static QStringList naCaixa() {
        return QDir(Pasta::caixaSaida())
            .entryList({QStringLiteral("*.email")}, QDir::Files, QDir::Name);
    }
    QStringList memo() const {
        const QString t = gJanela->mmoEmails->toPlainText();
        // An empty memo gives an empty list instead of one empty string. Sorting makes the
        // comparison independent of the order the window listed the files in.
        QStringList l = t.isEmpty() ? QStringList() : t.split(QLatin1Char('\n'));
        l.sort();
        return l;
    }

    RoteiroCaixaSaida gRoteiro;
    ListaReservas gReservas;
    QWidget gCaixa; // faz o papel da janela da caixa de saída
    // QPointer turns null when the window deletes itself after closing, which the first test waits
    // for.
    QPointer<TfrmCaixaSaidaAction> gJanela;
    int gFechamentos = 0;
};

TEST_F(TfrmCaixaSaidaActionTeste, abreComACaixaDesabilitadaEFechaDevolvendo) {
    EXPECT_EQ(gJanela->windowTitle(), "Ações para a Caixa de Saída");
    // Opening the window is enough to disable the parent, and the count reflects the three files
    // written in SetUp.
    EXPECT_FALSE(gCaixa.isEnabled());
    EXPECT_EQ(gJanela->lbQtdTotal->text(), "3");
    EXPECT_FALSE(gJanela->pnLista->isVisible());
    EXPECT_EQ(gJanela->lbItens->text(), "itens: 0");

    QTest::mouseClick(gJanela->btnFechar, Qt::LeftButton);
    EXPECT_TRUE(gCaixa.isEnabled());
    // Closing runs the callback exactly once and gives the parent back its enabled state before
    // the window is gone.
    EXPECT_EQ(gFechamentos, 1);
    // A janela se apaga sozinha.
    ASSERT_TRUE(QTest::qWaitFor([&] { return gJanela.isNull(); }, 3000));
}

TEST_F(TfrmCaixaSaidaActionTeste, cadaBotaoSobreArquivosDeVerdade) {
    // Durante a operação a janela fica desabilitada.
    bool desabilitadaRodando = false;
    // The window is the connection's context, so the handler is dropped with it. The handler only
    // records whether the window was disabled at the moment an operation started.
    QObject::connect(gJanela->acoes(), &AcoesCaixaSaida::rodandoMudou, gJanela, [&](bool rodando) {
        if (rodando)
            desabilitadaRodando = !gJanela->isEnabled();
    });

    // Listar todos: marca a caixa, mostra a lista, nada some.
    gRoteiro.entradas << QStringLiteral("");
    // Listing consumes the queued empty answer. It forces the "list" checkbox on and shows the
    // panel, but deletes nothing.
    QTest::mouseClick(gJanela->btnListarEmails, Qt::LeftButton);
    EXPECT_TRUE(desabilitadaRodando);
    EXPECT_TRUE(gJanela->isEnabled());
    EXPECT_TRUE(gJanela->ckbListar->isChecked());
    EXPECT_TRUE(gJanela->pnLista->isVisible());
    EXPECT_EQ(memo(), (QStringList{"ana@loja.com.br", "bruno@exemplo.com",
                                   "carla@exemplo.com, dani@outro.net"}));
    EXPECT_EQ(gJanela->lbItens->text(), "itens: 3");
    EXPECT_EQ(naCaixa().size(), 3);

    // Listar assuntos troca o conteúdo da lista.
    QTest::mouseClick(gJanela->btnListarAssuntos, Qt::LeftButton);
    EXPECT_EQ(gJanela->mmoEmails->toPlainText(), "Oferta\n222-Aviso.email");

    // Apagar pelo assunto, com a lista dos afetados.
    gRoteiro.entradas << QStringLiteral("IMPORTANTE");
    // The upper-case answer still removes the file whose subject is "Aviso importante", so the
    // match ignores case. The memo then holds only that message's addresses.
    QTest::mouseClick(gJanela->btnApagarAssunto, Qt::LeftButton);
    EXPECT_EQ(naCaixa(), (QStringList{"111-1-Oferta.email", "111-2-Oferta.email"}));
    EXPECT_EQ(memo(), QStringList{"carla@exemplo.com, dani@outro.net"});
    EXPECT_EQ(gJanela->lbQtdTotal->text(), "2");

    // Apagar pelo e-mail, sem listar.
    gJanela->ckbListar->setChecked(false);
    EXPECT_FALSE(gJanela->pnLista->isVisible());
    // A partial address is enough to match: "bruno@" removes only 111-2-Oferta.email.
    gRoteiro.entradas << QStringLiteral("bruno@");
    QTest::mouseClick(gJanela->btnApagarEmail, Qt::LeftButton);
    EXPECT_EQ(naCaixa(), QStringList{"111-1-Oferta.email"});
    EXPECT_TRUE(memo().isEmpty());

    // Apagar tudo: "Não" deixa, "Sim" apaga.
    gRoteiro.respostas << mrNao << mrSim;
    QTest::mouseClick(gJanela->btnApagarTodas, Qt::LeftButton);
    EXPECT_EQ(naCaixa().size(), 1);
    QTest::mouseClick(gJanela->btnApagarTodas, Qt::LeftButton);
    EXPECT_TRUE(naCaixa().isEmpty());
    EXPECT_EQ(gJanela->lbQtdTotal->text(), "0");
}

TEST_F(TfrmCaixaSaidaActionTeste, ferramentasDaLista) {
    // Only the addresses containing "exemplo.com" end up listed, so the text copied and selected
    // below is a subset of all recipients.
    gRoteiro.entradas << QStringLiteral("exemplo.com");
    QTest::mouseClick(gJanela->btnListarEmails, Qt::LeftButton);
    const QString texto = gJanela->mmoEmails->toPlainText();
    ASSERT_FALSE(texto.isEmpty());

    QTest::mouseClick(gJanela->btnCopiarLista, Qt::LeftButton);
    EXPECT_EQ(QApplication::clipboard()->text(), texto);
    EXPECT_EQ(gRoteiro.ultimaMensagem(),
              "A lista de e-mails foi copiada para a área de transferência");

    QTest::mouseClick(gJanela->btnSelecionarTudo, Qt::LeftButton);
    // QTextCursor::selectedText returns line breaks as U+2029, so they are turned back into '\n'
    // before comparing with the plain text.
    EXPECT_EQ(gJanela->mmoEmails->textCursor().selectedText().replace(QChar(0x2029), '\n'), texto);

    // "Limpar a lista" pergunta; "Não" mantém.
    gRoteiro.respostas << mrNao << mrSim;
    // The first click consumes the queued "No" and the memo is unchanged. The second click
    // consumes the "Yes" and clears the memo and the item count.
    QTest::mouseClick(gJanela->btnLimparLista, Qt::LeftButton);
    EXPECT_EQ(gRoteiro.ultimaMensagem(),
              "Isso irá apagar todos os e-mails da lista. Deseja continuar?");
    EXPECT_EQ(gJanela->mmoEmails->toPlainText(), texto);
    QTest::mouseClick(gJanela->btnLimparLista, Qt::LeftButton);
    EXPECT_TRUE(gJanela->mmoEmails->toPlainText().isEmpty());
    EXPECT_EQ(gJanela->lbItens->text(), "itens: 0");

    QTest::mouseClick(gJanela->btnAjuda, Qt::LeftButton);
    // Help is reported through the notifier as a help-type message, not as a warning or question.
    EXPECT_EQ(gRoteiro.mensagens.last().tipo, msgTipoAjuda);
    EXPECT_EQ(gRoteiro.ultimaMensagem(),
              "Por diversos motivos, você pode querer ver ou copiar a lista de e-mails dos "
              "destinatários cujas mensagens foram apagadas. Atenção: marcando esta opção o "
              "processamento irá demorar bem mais.");
    // Nada disso toca os arquivos.
    EXPECT_EQ(naCaixa().size(), 3);
}
