// O diálogo "Configurar conta de envio" como janela de verdade (offscreen): controles,
// digitação, saída do campo, cliques e o diálogo atrás da aba "Contas de envio".

#include "sending/ui/TfrmContas2.h"

#include "../ContasTeste.h"
#include "core/ui/TfrmProgress.h"
#include "sending/ui/TfrContas.h"

#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QWindow>
#include <memory>

class TfrmContas2Teste : public ContasTeste {
protected:
    void SetUp() override {
        ContasTeste::SetUp();
        gDlg = std::make_unique<TfrmContas2>();
        gDlg->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(gDlg.get()));
        gDlg->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(gDlg.get()));
    }
    void TearDown() override {
        gDlg.reset();
        ContasTeste::TearDown();
    }

    // Digita num campo como o usuário: clica nele, apaga o que havia, escreve.
    static void digitar(QLineEdit* e, const QString& texto) {
        e->setFocus(Qt::MouseFocusReason);
        e->selectAll();
        QTest::keyClick(e, Qt::Key_Delete);
        QTest::keyClicks(e, texto);
    }

    // Cor do painel "Conta ativa" longe da caixa (que fica à esquerda).
    QColor corPainel() const {
        const QImage img = gDlg->pnlAtiva->grab().toImage();
        const QPoint p(gDlg->pnlAtiva->width() - 12, gDlg->pnlAtiva->height() / 2);
        return img.pixelColor(p * img.devicePixelRatio());
    }

    // Clique que passa pelo sistema de janelas, como um clique de verdade: é nesse
    // caminho que uma janela bloqueada por um diálogo modal deixa de receber o mouse.
    static void clicarPelaJanela(QWidget* w) {
        QWindow* janela = w->window()->windowHandle();
        const QPoint p = w->mapTo(w->window(), w->rect().center());
        QTest::mouseClick(janela, Qt::LeftButton, {}, p);
    }

    QLabel* rotuloDe(QWidget* campo) const {
        const auto rotulos = gDlg->findChildren<QLabel*>();
        for (QLabel* l : rotulos)
            if (l->buddy() == campo)
                return l;
        return nullptr;
    }

    std::unique_ptr<TfrmContas2> gDlg;
};

TEST_F(TfrmContas2Teste, ControlesTextosEPadroesDeUmaContaNova) {
    TfrmContas2& d = *gDlg;
    EXPECT_EQ(d.windowTitle(), "Configurar conta de envio");
    EXPECT_TRUE(d.isModal());
    EXPECT_EQ(d.lblTitulo->text(), "Criar / editar conta de email");

    const std::pair<QLineEdit*, const char*> rotulos[] = {
        {d.edtEmail, "Email:"},
        {d.edtSenha, "Senha:"},
        {d.edtUsuario, "Usuário:"},
        {d.edtServidor, "Servidor SMTP:"},
        {d.edtPorta, "Porta:"},
        {d.edtMaxHora, "Máximo de envios por hora:"},
        {d.edtMaxDia, "Máximo de envios por dia:"},
    };
    for (const auto& [campo, texto] : rotulos) {
        QLabel* l = rotuloDe(campo);
        ASSERT_NE(l, nullptr) << texto;
        EXPECT_EQ(l->text(), QString::fromUtf8(texto));
        EXPECT_TRUE(l->isVisible());
    }
    // A senha nunca aparece em claro, nem copiada da tela.
    EXPECT_EQ(d.edtSenha->echoMode(), QLineEdit::Password);
    EXPECT_EQ(d.edtUsuario->toolTip(), "Normalmente é o próprio e-mail");
    EXPECT_TRUE(d.lblExemploServidor->text().contains(QLatin1String("mail.")));
    EXPECT_EQ(d.lblExemploPorta->text(), "ex: 587, 465");
    EXPECT_EQ(d.edtMaxHora->text(), "100");
    EXPECT_EQ(d.edtMaxDia->text(), "2400");
    EXPECT_EQ(d.ckbAtiva->text(), "Conta ativa");
    EXPECT_TRUE(d.ckbAtiva->isChecked());
    EXPECT_EQ(d.ckbAtiva->toolTip(), "Desmarque se não quiser usar essa conta no momento");
    EXPECT_EQ(d.btnSalvarConta->text(), "Testar e salvar");
    EXPECT_TRUE(d.btnSalvarConta->isDefault());
    EXPECT_EQ(d.btnTentar->text(), "Não sei a configuração do Servidor e da Porta");
    EXPECT_EQ(d.btnStatusHelp->text(), "(ajuda)");
    EXPECT_EQ(d.btnFechar->text(), "Fechar");
    EXPECT_FALSE(d.gbImportante->isVisible());
    EXPECT_FALSE(d.pbAtividade->isVisible());

    // Painel verde-limão com a conta ativa, salmão ($7985F2) desmarcada, e de volta.
    EXPECT_EQ(corPainel(), QColor(0x00, 0xFF, 0x00));
    QTest::mouseClick(d.ckbAtiva, Qt::LeftButton, {}, QPoint(8, d.ckbAtiva->height() / 2));
    EXPECT_FALSE(d.ckbAtiva->isChecked());
    EXPECT_FALSE(d.negocio()->ativa());
    EXPECT_EQ(corPainel(), QColor(0xF2, 0x85, 0x79));
    QTest::keyClick(d.ckbAtiva, Qt::Key_Space);
    EXPECT_TRUE(d.negocio()->ativa());
    EXPECT_EQ(corPainel(), QColor(0x00, 0xFF, 0x00));
}

TEST_F(TfrmContas2Teste, EnderecoDoGmailPreencheAoSairDoCampoEMostraImportante) {
    TfrmContas2& d = *gDlg;
    digitar(d.edtEmail, QStringLiteral("fulano@gmail.com"));
    // Ainda no campo: nada muda enquanto se digita.
    EXPECT_EQ(d.edtPorta->text(), "");
    QTest::keyClick(d.edtEmail, Qt::Key_Tab);
    ASSERT_TRUE(d.edtSenha->hasFocus());

    EXPECT_EQ(d.edtUsuario->text(), "fulano@gmail.com");
    EXPECT_EQ(d.edtServidor->text(), "smtp.gmail.com");
    EXPECT_EQ(d.edtPorta->text(), "587");
    EXPECT_EQ(d.edtMaxHora->text(), "50");
    EXPECT_EQ(d.edtMaxDia->text(), "50");
    ASSERT_TRUE(d.gbImportante->isVisible());
    EXPECT_EQ(d.gbImportante->title(), "Importante");
    EXPECT_EQ(d.lblImportante->text(),
              "Para uma conta do Gmail funcionar, é necessário ativar o endereço a seguir:");
    EXPECT_EQ(d.edtImportante->text(), "https://myaccount.google.com/lesssecureapps");
    EXPECT_TRUE(d.edtImportante->isReadOnly());
    // O que a janela mostra é o que será testado e gravado.
    EXPECT_EQ(d.negocio()->campo(NegContaDialogo::campoServidor), "smtp.gmail.com");
    EXPECT_EQ(d.negocio()->campo(NegContaDialogo::campoMaxDia), "50");

    // Um endereço de outro domínio esconde o quadro; o usuário digitado continua.
    digitar(d.edtEmail, QStringLiteral("fulano@empresa.com.br"));
    QTest::keyClick(d.edtEmail, Qt::Key_Tab);
    EXPECT_FALSE(d.gbImportante->isVisible());
    EXPECT_EQ(d.edtUsuario->text(), "fulano@gmail.com");
}

TEST_F(TfrmContas2Teste, DezPorHoraViram240PorDia) {
    TfrmContas2& d = *gDlg;
    digitar(d.edtMaxHora, QStringLiteral("10"));
    EXPECT_EQ(d.edtMaxDia->text(), "240");
    // O diário continua editável por conta própria, sem mexer no horário.
    digitar(d.edtMaxDia, QStringLiteral("200"));
    EXPECT_EQ(d.edtMaxHora->text(), "10");
    EXPECT_EQ(d.negocio()->campo(NegContaDialogo::campoMaxDia), "200");
    // Zero é sem limite nos dois.
    digitar(d.edtMaxHora, QStringLiteral("0"));
    EXPECT_EQ(d.edtMaxDia->text(), "0");
}

TEST_F(TfrmContas2Teste, PortaAbcMostraAMensagemDaPortaENaoGravaNada) {
    TfrmContas2& d = *gDlg;
    digitar(d.edtEmail, QStringLiteral("ana@empresa.com.br"));
    digitar(d.edtSenha, QStringLiteral("Segr3do-Forte"));
    digitar(d.edtServidor, QStringLiteral("127.0.0.1"));
    digitar(d.edtPorta, QStringLiteral("abc"));
    QTest::mouseClick(d.btnSalvarConta, Qt::LeftButton);

    ASSERT_EQ(gNotif.mensagens.size(), 1);
    EXPECT_EQ(gNotif.ultimaMensagem(),
              "Dados incompletos. Você informou o número da porta do seu servidor SMTP?");
    EXPECT_TRUE(d.isVisible()) << "o diálogo continua aberto";
    EXPECT_NE(d.result(), QDialog::Accepted);
    EXPECT_TRUE(d.edtPorta->hasFocus());
    EXPECT_EQ(d.edtPorta->selectedText(), "abc");
    EXPECT_FALSE(QFile::exists(caminho(QStringLiteral("contas.txt"))));
    // Tudo liberado de novo para o usuário corrigir.
    EXPECT_TRUE(d.btnSalvarConta->isEnabled());
    EXPECT_TRUE(d.btnFechar->isEnabled());
    EXPECT_FALSE(d.pbAtividade->isVisible());
}

TEST_F(TfrmContas2Teste, AjudaDosLimitesDizQueZeroEIlimitado) {
    QTest::mouseClick(gDlg->btnStatusHelp, Qt::LeftButton);
    ASSERT_EQ(gNotif.mensagens.size(), 1);
    EXPECT_EQ(gNotif.mensagens.first().tipo, msgTipoAjuda);
    EXPECT_EQ(gNotif.ultimaMensagem(),
              "Esse limite é definido pelo seu provedor de acesso. Entre em contato com ele e se "
              "informe sobre quantos e-mails você pode enviar por hora ou por dia. Se você puder "
              "enviar ilimitados e-mails, então coloque o valor 0 (zero) nesses campos");
}

TEST_F(TfrmContas2Teste, DialogoDaAbaAbreModalVazioOuComAContaParaEditar) {
    gDlg.reset();
    ASSERT_TRUE(salvar(QStringLiteral("parada@empresa.com.br"), QStringLiteral("Senha-Parada-3"),
                       30, 500, QStringLiteral("Inativa"), QStringLiteral("0")));
    DialogoContaJanela dialogo;

    struct Visto {
        bool aberto = false;
        bool modal = false;
        QString email, senha, servidor, maxHora, maxDia;
        bool ativa = true;
    };
    // Olha o diálogo enquanto ele está aberto (dentro do exec) e fecha pelo "Fechar".
    auto olharEFechar = [](Visto& v) {
        QTimer::singleShot(0, [&v] {
            auto* d = qobject_cast<TfrmContas2*>(QApplication::activeModalWidget());
            if (!d)
                return;
            v.aberto = true;
            v.modal = d->isModal();
            v.email = d->edtEmail->text();
            v.senha = d->edtSenha->text();
            v.servidor = d->edtServidor->text();
            v.maxHora = d->edtMaxHora->text();
            v.maxDia = d->edtMaxDia->text();
            v.ativa = d->ckbAtiva->isChecked();
            QTest::mouseClick(d->btnFechar, Qt::LeftButton);
        });
    };

    Visto editar;
    olharEFechar(editar);
    EXPECT_FALSE(dialogo.abrirDialogoConta(QStringLiteral("parada@empresa.com.br")));
    ASSERT_TRUE(editar.aberto);
    EXPECT_TRUE(editar.modal);
    EXPECT_EQ(editar.email, "parada@empresa.com.br");
    EXPECT_EQ(editar.senha, "Senha-Parada-3");
    EXPECT_EQ(editar.servidor, "smtp.exemplo.com.br");
    EXPECT_EQ(editar.maxHora, "30");
    EXPECT_EQ(editar.maxDia, "500");
    EXPECT_FALSE(editar.ativa);

    Visto nova;
    olharEFechar(nova);
    EXPECT_FALSE(dialogo.abrirDialogoConta(QString()));
    ASSERT_TRUE(nova.aberto);
    EXPECT_EQ(nova.email, "");
    EXPECT_EQ(nova.maxHora, "100");
    EXPECT_EQ(nova.maxDia, "2400");
    EXPECT_TRUE(nova.ativa);
}

TEST_F(TfrmContas2Teste, AbertoPelaJanelaPrincipalBloqueiaElaMasNaoOCancelarDoProgresso) {
    gDlg.reset();
    // A janela de onde o diálogo é aberto, com um botão qualquer.
    QWidget principal;
    auto* botaoPrincipal = new QPushButton(QStringLiteral("Outra coisa"), &principal);
    principal.resize(400, 300);
    principal.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&principal));
    principal.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&principal));
    // A janela de progresso da busca: janela à parte, como a do notificador de janelas.
    TfrmProgress progresso;
    progresso.setProgress(QStringLiteral("Tentando configurar ana@empresa.com.br"), 16, {}, {}, {});
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&progresso));
    gNotif.respostas = {mrSim}; // "Deseja cancelar esse processamento?"
    principal.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&principal));

    DialogoContaJanela dialogo;
    int cliquesPrincipal = 0;
    QObject::connect(botaoPrincipal, &QPushButton::clicked, [&] { ++cliquesPrincipal; });
    bool aberto = false;
    QTimer::singleShot(0, [&] {
        auto* d = qobject_cast<TfrmContas2*>(QApplication::activeModalWidget());
        if (!d)
            return;
        aberto = true;
        clicarPelaJanela(botaoPrincipal);
        clicarPelaJanela(progresso.btCancelar);
        QTest::mouseClick(d->btnFechar, Qt::LeftButton);
    });
    EXPECT_FALSE(dialogo.abrirDialogoConta(QString()));

    ASSERT_TRUE(aberto);
    EXPECT_EQ(cliquesPrincipal, 0) << "a janela de origem fica bloqueada";
    EXPECT_TRUE(progresso.gCancelou) << "o Cancelar do progresso continua clicável";
}

// A conta com a senha gravada ilegível abre com o campo vazio e o aviso logo abaixo; o
// aviso some quando o usuário digita a senha e volta se ele apagar.
TEST_F(TfrmContas2Teste, SenhaIlegivelMostraOAvisoAteODigitarDeOutra) {
    TfrmContas2& d = *gDlg;
    EXPECT_FALSE(d.lblSenhaIlegivel->isVisible()) << "conta nova, sem aviso";
    ASSERT_TRUE(salvar(QStringLiteral("ana@empresa.com.br"), QStringLiteral("Senha-Da-Ana-7")));
    esconderChave();

    ASSERT_TRUE(d.loadAccount(QStringLiteral("ana@empresa.com.br")));
    EXPECT_EQ(d.edtEmail->text(), "ana@empresa.com.br");
    EXPECT_EQ(d.edtSenha->text(), "");
    ASSERT_TRUE(d.lblSenhaIlegivel->isVisible());
    EXPECT_EQ(d.lblSenhaIlegivel->text(), NegContaDialogo::textoSenhaIlegivel());
    EXPECT_EQ(d.edtSenha->placeholderText(), "Digite a senha de novo");

    digitar(d.edtSenha, QStringLiteral("Nova-Senha"));
    EXPECT_FALSE(d.lblSenhaIlegivel->isVisible());
    EXPECT_EQ(d.negocio()->campo(NegContaDialogo::campoSenha), "Nova-Senha");
    d.edtSenha->selectAll();
    QTest::keyClick(d.edtSenha, Qt::Key_Delete);
    EXPECT_TRUE(d.lblSenhaIlegivel->isVisible());

    // A chave de volta: a conta abre com a senha e sem aviso.
    devolverChave();
    TfrmContas2 outro;
    outro.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&outro));
    ASSERT_TRUE(outro.loadAccount(QStringLiteral("ana@empresa.com.br")));
    EXPECT_EQ(outro.edtSenha->text(), "Senha-Da-Ana-7");
    EXPECT_FALSE(outro.lblSenhaIlegivel->isVisible());
    EXPECT_EQ(outro.edtSenha->placeholderText(), "");
}
