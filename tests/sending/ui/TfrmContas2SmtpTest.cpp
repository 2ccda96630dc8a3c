// O diálogo de conta de ponta a ponta, contra o servidor SMTP de teste: o usuário digita,
// clica e a conta testada aparece no contas.txt; enquanto o teste roda, o diálogo não
// fecha e os botões de ação ficam desligados.

#include "../ContaDialogoServidor.h"
#include "sending/ArquivoContas.h"
#include "sending/ui/TfrmContas2.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <memory>

// Fixture for driving the account dialog against the test SMTP server. Each test gets a fresh
// dialog that is already shown and active, and the dialog is destroyed before the server base's
// TearDown runs.
class TfrmContas2SmtpTeste : public ContaDialogoServidorTeste {
protected:
    void SetUp() override {
        ContaDialogoServidorTeste::SetUp();
        gDlg = std::make_unique<TfrmContas2>();
        gDlg->show();
        // The test waits until the window is exposed and then active, so that focus changes and
        // the key clicks in the tests reach the dialog's fields.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(gDlg.get()));
        gDlg->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(gDlg.get()));
    }
    void TearDown() override {
        gDlg.reset();
        ContaDialogoServidorTeste::TearDown();
    }

    // Types like a user would: it focuses the field, selects everything, deletes it and types the
    // new text. The field ends up holding exactly texto, and its edit signals fire just as they do
    // for real typing.
    static void digitar(QLineEdit* e, const QString& texto) {
        e->setFocus(Qt::MouseFocusReason);
        e->selectAll();
        QTest::keyClick(e, Qt::Key_Delete);
        QTest::keyClicks(e, texto);
    }

    // Como a janela está no meio de um envio de teste.
    struct Durante {
        // The enabled flags start true and the others start false, which is the opposite of what
        // the tests expect. A snapshot that is never taken therefore cannot pass by accident, and
        // visto also catches that case.
        bool visto = false;
        bool salvarLigado = true;
        bool tentarLigado = true;
        bool fecharLigado = true;
        bool indicador = false;
        bool camposTravados = false;
        bool continuouAberto = false;
    };
    void olharDurante(Durante& d) {
        // Only the first tentativa emission is recorded, even when the search makes several
        // attempts. d is captured by reference, so it must outlive the click that runs the test.
        // The connection's context is the dialog, so the connection ends when the dialog is
        // destroyed.
        QObject::connect(gDlg->negocio(), &NegContaDialogo::tentativa, gDlg.get(), [this, &d] {
            if (d.visto)
                return;
            d.visto = true;
            d.salvarLigado = gDlg->btnSalvarConta->isEnabled();
            d.tentarLigado = gDlg->btnTentar->isEnabled();
            d.fecharLigado = gDlg->btnFechar->isEnabled();
            d.indicador = gDlg->pbAtividade->isVisible();
            // All three conditions must hold: the password is read-only, the daily limit is
            // read-only, and the active checkbox is disabled.
            d.camposTravados = gDlg->edtSenha->isReadOnly() && gDlg->edtMaxDia->isReadOnly() &&
                               !gDlg->ckbAtiva->isEnabled();
            // Esc no meio do teste: o diálogo não pode fechar com o envio em andamento.
            QTest::keyClick(gDlg.get(), Qt::Key_Escape);
            // This is read immediately after the Esc, while the send is still running inside the
            // click.
            d.continuouAberto = gDlg->isVisible();
        });
    }

    std::unique_ptr<TfrmContas2> gDlg;
};

TEST_F(TfrmContas2SmtpTeste, TestarESalvarGravaAContaEFechaComOk) {
    // The server accepts only the full address kEmail with kSenha as credentials.
    ServidorSmtp& smtp = iniciarServidor({{kEmail, kSenha}});
    TfrmContas2& d = *gDlg;
    digitar(d.edtEmail, QString::fromLatin1(kEmail));
    QTest::keyClick(d.edtEmail, Qt::Key_Tab); // usuário recebe o endereço
    QTest::keyClicks(d.edtSenha, QString::fromLatin1(kSenha));
    digitar(d.edtServidor, QStringLiteral("127.0.0.1"));
    digitar(d.edtPorta, QString::number(smtp.porta()));
    digitar(d.edtMaxHora, QStringLiteral("10"));
    Durante durante;
    olharDurante(durante);

    // The whole test-and-save runs inside this click, so tentativa has already fired by the time
    // the assertions below execute.
    QTest::mouseClick(d.btnSalvarConta, Qt::LeftButton);

    // On failure, the last notification is printed so the cause of the rejection is visible.
    ASSERT_EQ(d.result(), QDialog::Accepted) << gNotif.ultimaMensagem().toStdString();
    EXPECT_FALSE(d.isVisible());
    ASSERT_TRUE(durante.visto);
    EXPECT_FALSE(durante.salvarLigado);
    EXPECT_FALSE(durante.tentarLigado);
    EXPECT_FALSE(durante.fecharLigado);
    EXPECT_TRUE(durante.indicador);
    EXPECT_TRUE(durante.camposTravados);
    EXPECT_TRUE(durante.continuouAberto);
    // After the run, the indicator is hidden again and the fields and buttons are unlocked.
    EXPECT_FALSE(d.pbAtividade->isVisible());
    EXPECT_FALSE(d.edtSenha->isReadOnly());
    EXPECT_TRUE(d.btnSalvarConta->isEnabled());

    ASSERT_EQ(smtp.mensagens().size(), 1);
    CLConta lida;
    ASSERT_TRUE(lida.carregarConta(QString::fromLatin1(kEmail)));
    EXPECT_EQ(lida.gNomeUsuario, kEmail);
    EXPECT_EQ(lida.gSenha, kSenha);
    EXPECT_EQ(lida.gServidor, "127.0.0.1");
    EXPECT_EQ(lida.gPorta, QString::number(smtp.porta()));
    EXPECT_EQ(lida.gMaxHora, 10);
    // The daily limit was derived from the hourly one: 10 per hour × 24 = 240.
    EXPECT_EQ(lida.gMaxDia, 240);
    EXPECT_TRUE(lida.ativa());
}

TEST_F(TfrmContas2SmtpTeste, NaoSeiAConfiguracaoAchaServidorEPortaEMostraOsDois) {
    ServidorSmtp& smtp = iniciarServidor({{QStringLiteral("ana"), kSenha}});
    const int fechada = portaFechada();
    ASSERT_GT(fechada, 0);
    // Primeiro grupo numa porta fechada, o segundo no servidor (só o usuário cortado entra).
    gDlg->negocio()->gCandidatos = [&](const QString&) {
        QList<QList<ProvedoresSmtp::Candidato>> grupos;
        for (const int porta : {fechada, smtp.porta()}) {
            QList<ProvedoresSmtp::Candidato> g;
            for (const bool cortado : {false, false, true, true})
                g.append({QStringLiteral("127.0.0.1"), porta, cortado});
            grupos.append(g);
        }
        return grupos;
    };
    TfrmContas2& d = *gDlg;
    digitar(d.edtEmail, QString::fromLatin1(kEmail));
    QTest::keyClick(d.edtEmail, Qt::Key_Tab);
    QTest::keyClicks(d.edtSenha, QString::fromLatin1(kSenha));
    Durante durante;
    olharDurante(durante);

    QTest::mouseClick(d.btnTentar, Qt::LeftButton);

    ASSERT_EQ(d.result(), QDialog::Accepted) << gNotif.ultimaMensagem().toStdString();
    ASSERT_TRUE(durante.visto);
    EXPECT_FALSE(durante.tentarLigado);
    EXPECT_FALSE(durante.salvarLigado);
    EXPECT_TRUE(durante.continuouAberto);
    // This traces to 4 failures on the closed port, then 2 failures with the full user, then the
    // first cut user succeeding: 4 + 2 + 1 = 7.
    EXPECT_EQ(d.negocio()->tentativas(), 7);
    // A janela mostra a combinação que funcionou.
    EXPECT_EQ(d.edtServidor->text(), "127.0.0.1");
    EXPECT_EQ(d.edtPorta->text(), QString::number(smtp.porta()));
    EXPECT_TRUE(d.btnTentar->isEnabled());
    CLConta lida;
    ASSERT_TRUE(lida.carregarConta(QString::fromLatin1(kEmail)));
    // The saved user is the cut form that the server accepted, not the typed address.
    EXPECT_EQ(lida.gNomeUsuario, "ana");
    EXPECT_EQ(lida.gPorta, QString::number(smtp.porta()));
}
