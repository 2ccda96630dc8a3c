// A lógica do diálogo de conta: valores prontos dos provedores, a regra do máximo
// diário, as recusas antes de qualquer envio, a lista da busca automática e a senha
// gravada que não pôde ser lida (esta com o servidor SMTP de teste).

#include "ContaDialogoServidor.h"
#include "ContasTeste.h"
#include "core/Links.h"
#include "sending/ArquivoContas.h"
#include "sending/NegContaDialogo.h"
#include "sending/ProvedoresSmtp.h"

#include <QSignalSpy>

using Campo = NegContaDialogo::Campo;

class ContaDialogoTeste : public ContasTeste {
protected:
    // Os campos como estão na lógica, na ordem do enum, para comparar de uma vez.
    static QStringList campos(const NegContaDialogo& n) {
        // Reading the fields by casting 0..qtdCampos-1 to Campo assumes the enum is contiguous
        // from zero; the expected lists below show its order: email, password, user, server, port,
        // hourly max, daily max.
        QStringList r;
        for (int c = 0; c < NegContaDialogo::qtdCampos; ++c)
            r << n.campo(Campo(c));
        return r;
    }
};

// One row of the provider table below, as C strings so the array can be a plain aggregate; an
// empty string means "nothing expected" for that column.
struct CasoProvedor {
    const char* email;
    const char* servidor; // vazio: nenhum provedor reconhecido
    const char* porta;
    const char* maxHora;
    const char* maxDia;
    const char* aviso; // trecho do aviso "Importante"; vazio: quadro escondido
    const char* endereco;
};

// Each address gets its own fresh logic object, so presets from one case cannot leak into the
// next; leaving the address field must fill user, server, port and both limits and emit
// importanteAlterado exactly once with the notice text and its link.
TEST_F(ContaDialogoTeste, ValoresProntosDoProvedorAoSairDoEndereco) {
    // Matching ignores case ("GMAIL.com.br" still hits Gmail) and needs the provider name right
    // after the @ and followed by a dot. Non-matching addresses keep the defaults 100/2400 with
    // server and port empty. Bol has a preset (50 hourly, 100 daily) but no notice or link.
    const CasoProvedor casos[] = {
        {"fulano@gmail.com", "smtp.gmail.com", "587", "50", "50", "conta do Gmail funcionar",
         "https://myaccount.google.com/lesssecureapps"},
        {"Fulano.Silva@GMAIL.com.br", "smtp.gmail.com", "587", "50", "50",
         "conta do Gmail funcionar", "https://myaccount.google.com/lesssecureapps"},
        {"ciclano@yahoo.com.br", "smtp.mail.yahoo.com", "465", "50", "50",
         "conta do Yahoo funcionar", "https://login.yahoo.com/account/security"},
        {"beltrano@bol.com.br", "smtps.bol.com.br", "587", "50", "100", "", ""},
        // Só vale o provedor logo depois da arroba e seguido de ponto.
        {"fulano@gmailx.com", "", "", "100", "2400", "", ""},
        {"fulano@mail.gmail.com", "", "", "100", "2400", "", ""},
        {"fulano@bolsa.com.br", "", "", "100", "2400", "", ""},
        {"gmail.fulano@empresa.com.br", "", "", "100", "2400", "", ""},
        // Vale a primeira linha da tabela que casa: Yahoo vem antes de Gmail.
        {"a@gmail.com@yahoo.com", "smtp.mail.yahoo.com", "465", "50", "50",
         "conta do Yahoo funcionar", "https://login.yahoo.com/account/security"},
    };
    for (const CasoProvedor& c : casos) {
        SCOPED_TRACE(c.email);
        NegContaDialogo n;
        QSignalSpy importante(&n, &NegContaDialogo::importanteAlterado);
        n.setCampo(NegContaDialogo::campoEmail, QString::fromUtf8(c.email));
        n.edtEmailExit();

        // The user field starts empty in every case, so it receives the address even when no
        // provider matches.
        EXPECT_EQ(n.campo(NegContaDialogo::campoUsuario), QString::fromUtf8(c.email))
            << "usuário vazio recebe o endereço";
        EXPECT_EQ(n.campo(NegContaDialogo::campoServidor), c.servidor);
        EXPECT_EQ(n.campo(NegContaDialogo::campoPorta), c.porta);
        EXPECT_EQ(n.campo(NegContaDialogo::campoMaxHora), c.maxHora);
        EXPECT_EQ(n.campo(NegContaDialogo::campoMaxDia), c.maxDia);
        // The signal is expected even for unknown providers, carrying empty text; a second
        // emission would also fail here.
        ASSERT_EQ(importante.count(), 1);
        const QString aviso = importante.first().at(0).toString();
        // A non-empty expected fragment means the notice box should be shown; only the opening,
        // the provider part and the ending are pinned, so the wording in between may change.
        if (*c.aviso) {
            EXPECT_TRUE(aviso.startsWith(QStringLiteral("Para uma ")));
            EXPECT_TRUE(aviso.contains(QString::fromUtf8(c.aviso))) << aviso.toStdString();
            EXPECT_TRUE(
                aviso.endsWith(QStringLiteral(", é necessário ativar o endereço a seguir:")));
        } else {
            EXPECT_TRUE(aviso.isEmpty());
        }
        // The second signal argument is the page link, empty for Bol and for unknown providers.
        EXPECT_EQ(importante.first().at(1).toString(), c.endereco);
    }
}

// A username typed before the address is kept. Presets are reapplied only when the address differs
// from the last one handled, even if the provider is the same.
TEST_F(ContaDialogoTeste, UsuarioDigitadoFicaEValoresProntosSoVoltamComEnderecoNovo) {
    NegContaDialogo n;
    n.setCampo(NegContaDialogo::campoUsuario, QStringLiteral("fulano"));
    n.setCampo(NegContaDialogo::campoEmail, QStringLiteral("fulano@gmail.com"));
    n.edtEmailExit();
    EXPECT_EQ(n.campo(NegContaDialogo::campoUsuario), "fulano");
    EXPECT_EQ(n.campo(NegContaDialogo::campoMaxDia), "50");

    // O usuário ajusta os limites e passa de novo pelo endereço sem mudá-lo.
    n.setCampo(NegContaDialogo::campoMaxHora, QStringLiteral("20"));
    n.setCampo(NegContaDialogo::campoMaxDia, QStringLiteral("300"));
    n.setCampo(NegContaDialogo::campoPorta, QStringLiteral("465"));
    // Second exit with the same address: the edited limits and port (20, 300, 465) must survive,
    // so the logic has to remember which address it last applied presets for.
    n.edtEmailExit();
    EXPECT_EQ(n.campo(NegContaDialogo::campoMaxHora), "20");
    EXPECT_EQ(n.campo(NegContaDialogo::campoMaxDia), "300");
    EXPECT_EQ(n.campo(NegContaDialogo::campoPorta), "465");

    // Outro endereço do mesmo provedor: os valores prontos voltam.
    n.setCampo(NegContaDialogo::campoEmail, QStringLiteral("beltrano@gmail.com"));
    // A different Gmail address brings back 50/50/587, overwriting the user's edits.
    n.edtEmailExit();
    EXPECT_EQ(n.campo(NegContaDialogo::campoMaxHora), "50");
    EXPECT_EQ(n.campo(NegContaDialogo::campoMaxDia), "50");
    EXPECT_EQ(n.campo(NegContaDialogo::campoPorta), "587");
}

// Provider servers and help pages are looked up through Links under the keys ProvedoresSmtp
// exposes, so an override replaces the built-in value. Keys never set (Yahoo here) fall back to
// the built-in value.
TEST_F(ContaDialogoTeste, ServidoresEPaginasDosProvedoresVemDoConfigLinks) {
    ASSERT_TRUE(Links::definir(QLatin1String(ProvedoresSmtp::kLinkSmtpGmail),
                               QStringLiteral("smtp.novo-gmail.example")));
    ASSERT_TRUE(Links::definir(QLatin1String(ProvedoresSmtp::kLinkPaginaGmail),
                               QStringLiteral("https://pagina.example/apps")));
    ASSERT_TRUE(Links::definir(QLatin1String(ProvedoresSmtp::kLinkSmtpBol),
                               QStringLiteral("smtp.novo-bol.example")));
    // predefinicao returns an optional; has_value is asserted before dereferencing.
    const auto g = ProvedoresSmtp::predefinicao(QStringLiteral("x@gmail.com"));
    ASSERT_TRUE(g.has_value());
    EXPECT_EQ(g->servidor, "smtp.novo-gmail.example");
    EXPECT_EQ(g->endereco, "https://pagina.example/apps");
    const auto b = ProvedoresSmtp::predefinicao(QStringLiteral("x@bol.com.br"));
    ASSERT_TRUE(b.has_value());
    EXPECT_EQ(b->servidor, "smtp.novo-bol.example");
    // O que não foi configurado continua com o valor de fábrica.
    EXPECT_EQ(ProvedoresSmtp::predefinicao(QStringLiteral("x@yahoo.com"))->servidor,
              "smtp.mail.yahoo.com");
}

// The daily max is recomputed as 24 × hourly whenever the hourly text, after trimming, parses as a
// non-negative 32-bit integer; otherwise it resets to 2400. Example: " 7 " gives 168. "100000000"
// × 24 = 2 400 000 000 exceeds 2147483647, so it is clamped to that limit. "99999999999" does not
// parse at all, so it gets 2400.
TEST_F(ContaDialogoTeste, MaximoDiarioAcompanhaOHorario) {
    struct Caso {
        const char* hora;
        const char* diaEsperado;
    };
    const Caso casos[] = {
        {"10", "240"},
        {"0", "0"},
        {" 7 ", "168"},
        {"1", "24"},
        {"abc", "2400"},
        {"", "2400"},
        {"-5", "2400"},
        {"1,5", "2400"},
        {"12x", "2400"},
        {"99999999999", "2400"},     // não cabe num inteiro de 32 bits
        {"100000000", "2147483647"}, // o diário não estoura o campo
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.hora);
        NegContaDialogo n;
        // Precondition for every case: a new object starts at 100 hourly and 2400 daily.
        ASSERT_EQ(n.campo(NegContaDialogo::campoMaxHora), "100");
        ASSERT_EQ(n.campo(NegContaDialogo::campoMaxDia), "2400");
        // The spy is attached only after construction, so it counts only what setCampo causes.
        QSignalSpy mudou(&n, &NegContaDialogo::campoAlterado);
        n.setCampo(NegContaDialogo::campoMaxHora, QString::fromUtf8(c.hora));
        // The hourly text is stored untouched, spaces included; only the derived daily value is
        // normalized.
        EXPECT_EQ(n.campo(NegContaDialogo::campoMaxHora), QString::fromUtf8(c.hora))
            << "o texto digitado fica como está";
        EXPECT_EQ(n.campo(NegContaDialogo::campoMaxDia), c.diaEsperado);
        // A janela só fica sabendo do diário quando ele mudou, e nunca do que ela mesma
        // mandou (o horário), senão o cursor pularia enquanto o usuário digita.
        const bool mudouDia = QString::fromUtf8(c.diaEsperado) != QLatin1String("2400");
        ASSERT_EQ(mudou.count(), mudouDia ? 1 : 0);
        if (mudouDia) {
            EXPECT_EQ(mudou.first().at(0).value<Campo>(), NegContaDialogo::campoMaxDia);
            EXPECT_EQ(mudou.first().at(1).toString(), c.diaEsperado);
        }
    }
}

// loadAccount copies every stored field into the dialog. The stored daily max (500) is kept rather
// than recomputed from the hourly one (100 × 24 = 2400).
TEST_F(ContaDialogoTeste, LoadAccountPreencheTudoEMantemOMaximoDiarioGravado) {
    ASSERT_TRUE(
        salvar(QStringLiteral("ana@empresa.com.br"), QStringLiteral("Senha-Da-Ana-7"), 100, 500));
    // Stored with status "Inativa" and the active flag "0", so loading it must switch the dialog
    // to inactive.
    ASSERT_TRUE(salvar(QStringLiteral("parada@empresa.com.br"), QStringLiteral("Outra-Senha-1"), 30,
                       700, QStringLiteral("Inativa"), QStringLiteral("0")));

    NegContaDialogo n;
    // Loading the active account emits no ativaAlterada. The one stored with "0" emits it once,
    // with false.
    QSignalSpy ativa(&n, &NegContaDialogo::ativaAlterada);
    ASSERT_TRUE(n.loadAccount(QStringLiteral("ana@empresa.com.br")));
    EXPECT_EQ(campos(n), (QStringList{"ana@empresa.com.br", "Senha-Da-Ana-7", "ana@empresa.com.br",
                                      "smtp.exemplo.com.br", "587", "100", "500"}));
    EXPECT_TRUE(n.ativa());
    EXPECT_EQ(ativa.count(), 0);

    NegContaDialogo p;
    QSignalSpy ativaP(&p, &NegContaDialogo::ativaAlterada);
    ASSERT_TRUE(p.loadAccount(QStringLiteral("parada@empresa.com.br")));
    EXPECT_FALSE(p.ativa());
    ASSERT_EQ(ativaP.count(), 1);
    EXPECT_FALSE(ativaP.first().at(0).toBool());
    EXPECT_EQ(p.campo(NegContaDialogo::campoMaxDia), "700");

    // Uma conta de provedor conhecido carregada não perde os limites gravados quando o
    // usuário só passa pelo campo do endereço.
    ASSERT_TRUE(salvar(QStringLiteral("bia@gmail.com"), QStringLiteral("Senha-Bia-2"), 80, 900));
    NegContaDialogo g;
    ASSERT_TRUE(g.loadAccount(QStringLiteral("bia@gmail.com")));
    g.edtEmailExit();
    EXPECT_EQ(g.campo(NegContaDialogo::campoMaxHora), "80");
    EXPECT_EQ(g.campo(NegContaDialogo::campoMaxDia), "900");
    EXPECT_EQ(g.campo(NegContaDialogo::campoServidor), "smtp.exemplo.com.br");

    NegContaDialogo nada;
    // An unknown account makes loadAccount return false and leaves every field at its defaults:
    // five empty texts plus 100 and 2400.
    EXPECT_FALSE(nada.loadAccount(QStringLiteral("ninguem@empresa.com.br")));
    EXPECT_EQ(campos(nada), (QStringList{"", "", "", "", "", "100", "2400"}));
}

// Preenche uma conta completa, a não ser pelo que o caso troca depois.
static void preencher(NegContaDialogo& n, const QString& servidor, const QString& porta) {
    // Both limits are left at their defaults, 100 and 2400, so only server and port vary between
    // cases.
    n.setCampo(NegContaDialogo::campoEmail, QStringLiteral("ana@empresa.com.br"));
    n.setCampo(NegContaDialogo::campoSenha, QStringLiteral("Segr3do-Forte"));
    n.setCampo(NegContaDialogo::campoUsuario, QStringLiteral("ana@empresa.com.br"));
    n.setCampo(NegContaDialogo::campoServidor, servidor);
    n.setCampo(NegContaDialogo::campoPorta, porta);
}

TEST_F(ContaDialogoTeste, TestarESalvarRecusaServidorVazioEPortaQueNaoENumero) {
    struct Caso {
        const char* servidor;
        const char* porta;
        const char* mensagem;
        Campo foco;
    };
    const char* msgServidor = "É necessário informar o endereço do servidor SMTP";
    const char* msgPorta =
        "Dados incompletos. Você informou o número da porta do seu servidor SMTP?";
    const Caso casos[] = {
        {"", "587", msgServidor, NegContaDialogo::campoServidor},
        {"   ", "587", msgServidor, NegContaDialogo::campoServidor},
        {"127.0.0.1", "abc", msgPorta, NegContaDialogo::campoPorta},
        {"127.0.0.1", "", msgPorta, NegContaDialogo::campoPorta},
        {"127.0.0.1", "58 7", msgPorta, NegContaDialogo::campoPorta},
        {"127.0.0.1", "0", msgPorta, NegContaDialogo::campoPorta},
        {"127.0.0.1", "65536", msgPorta, NegContaDialogo::campoPorta},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(std::string(c.servidor) + " / " + c.porta);
        // The notification recorder is shared by all iterations, so it is cleared for the size
        // check to count only this case.
        gNotif.mensagens.clear();
        NegContaDialogo n;
        preencher(n, QString::fromUtf8(c.servidor), QString::fromUtf8(c.porta));
        QSignalSpy foco(&n, &NegContaDialogo::focar);
        QSignalSpy ocupado(&n, &NegContaDialogo::ocupadoAlterado);

        EXPECT_FALSE(n.btnSalvarContaClick());
        ASSERT_EQ(gNotif.mensagens.size(), 1);
        EXPECT_EQ(gNotif.ultimaMensagem(), QString::fromUtf8(c.mensagem));
        ASSERT_EQ(foco.count(), 1);
        EXPECT_EQ(foco.first().at(0).value<Campo>(), c.foco);
        EXPECT_EQ(n.tentativas(), 0) << "nada foi enviado";
        EXPECT_FALSE(QFile::exists(caminho(QStringLiteral("contas.txt"))));
        EXPECT_TRUE(gNotif.fades.isEmpty());
        // O indicador liga no clique e desliga em qualquer saída.
        ASSERT_EQ(ocupado.count(), 2);
        EXPECT_TRUE(ocupado.at(0).at(0).toBool());
        EXPECT_FALSE(ocupado.at(1).at(0).toBool());
        EXPECT_FALSE(n.ocupado());
    }
}

TEST_F(ContaDialogoTeste, MaximoQueNaoENumeroFalhaOTesteSemEnviarNada) {
    // A non-numeric hourly or daily max passes the server and port checks. It still fails without
    // any attempt: the error status, built with the account address, is also the single error-type
    // message shown.
    for (const Campo campo : {NegContaDialogo::campoMaxHora, NegContaDialogo::campoMaxDia}) {
        gNotif.mensagens.clear();
        NegContaDialogo n;
        preencher(n, QStringLiteral("127.0.0.1"), QStringLiteral("2525"));
        n.setCampo(campo, QStringLiteral("cem"));

        EXPECT_FALSE(n.btnSalvarContaClick());
        EXPECT_EQ(n.tentativas(), 0);
        EXPECT_TRUE(n.gLastStatus.startsWith(
            QStringLiteral("Não foi possível configurar a conta ana@empresa.com.br. Erro: ")))
            << n.gLastStatus.toStdString();
        ASSERT_EQ(gNotif.mensagens.size(), 1);
        EXPECT_EQ(gNotif.mensagens.first().tipo, msgTipoErro);
        EXPECT_EQ(gNotif.ultimaMensagem(), n.gLastStatus);
        EXPECT_FALSE(QFile::exists(caminho(QStringLiteral("contas.txt"))));
    }
}

TEST_F(ContaDialogoTeste, SalvarContaSemTesteQueDeuCertoNaoGrava) {
    NegContaDialogo n;
    preencher(n, QStringLiteral("smtp.empresa.com.br"), QStringLiteral("587"));
    // Calling salvarConta directly, without a passing test, is refused with the missing-settings
    // message and writes no file.
    EXPECT_FALSE(n.salvarConta());
    EXPECT_EQ(gNotif.ultimaMensagem(),
              "Essa conta não pode ser salva pois faltam configurações essenciais. Certifique-se "
              "de ter definido o endereço de e-mail e a senha, além dos dados do servidor e "
              "porta.");
    EXPECT_FALSE(QFile::exists(caminho(QStringLiteral("contas.txt"))));
}

TEST_F(ContaDialogoTeste, BuscaAutomaticaPedeEnderecoESenhaAntesDeTudo) {
    struct Caso {
        const char* email;
        const char* senha;
    };
    // The cases cover an address without @, an empty password, and both empty; each is refused the
    // same way.
    const Caso casos[] = {{"ana.empresa.com.br", "Segr3do"}, {"ana@empresa.com.br", ""}, {"", ""}};
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.email);
        gNotif.mensagens.clear();
        gNotif.fades.clear();
        NegContaDialogo n;
        n.setCampo(NegContaDialogo::campoEmail, QString::fromUtf8(c.email));
        n.setCampo(NegContaDialogo::campoSenha, QString::fromUtf8(c.senha));
        QSignalSpy busca(&n, &NegContaDialogo::buscaAlterada);
        QSignalSpy ocupado(&n, &NegContaDialogo::ocupadoAlterado);

        EXPECT_FALSE(n.btnTentarClick());
        // The fade message appears before the check, so it is recorded even though the search is
        // then refused.
        EXPECT_EQ(gNotif.fades, QStringList{"Vamos tentar configurar para você. Vamos lá..."});
        ASSERT_EQ(gNotif.mensagens.size(), 1);
        EXPECT_EQ(gNotif.ultimaMensagem(), "Por favor preencha o campo e-mail e senha");
        EXPECT_TRUE(gNotif.progresso.isEmpty()) << "a janela de progresso nem abriu";
        EXPECT_EQ(n.tentativas(), 0);
        // Unlike "test and save", this refusal never touches the busy indicator and never opens
        // the progress window. Only buscaAlterada goes true and then false.
        EXPECT_EQ(ocupado.count(), 0);
        // O botão da busca desliga no clique e volta no fim, mesmo recusando.
        ASSERT_EQ(busca.count(), 2);
        EXPECT_TRUE(busca.at(0).at(0).toBool());
        EXPECT_FALSE(busca.at(1).at(0).toBool());
    }
}

TEST_F(ContaDialogoTeste, BuscaAutomaticaTenta16CombinacoesEmQuatroGrupos) {
    using C = ProvedoresSmtp::Candidato;
    const QList<QList<C>> esperado = {
        {{"mail.empresa.com.br", 465, false},
         {"mail.empresa.com.br", 587, false},
         {"mail.empresa.com.br", 465, true},
         {"mail.empresa.com.br", 587, true}},
        {{"smtp.empresa.com.br", 465, false},
         {"smtp.empresa.com.br", 587, false},
         {"smtp.empresa.com.br", 465, true},
         {"smtp.empresa.com.br", 587, true}},
        {{"smtp.mail.empresa.com.br", 465, false},
         {"smtp.mail.empresa.com.br", 587, false},
         {"smtp.mail.empresa.com.br", 465, true},
         {"smtp.mail.empresa.com.br", 587, true}},
        {{"smtps.empresa.com.br", 465, false},
         {"smtps.empresa.com.br", 587, false},
         {"smtps.empresa.com.br", 465, true},
         {"smtps.empresa.com.br", 587, true}},
    };
    // Four host prefixes (mail., smtp., smtp.mail., smtps.) in that order, each tried on 465 and
    // 587 with the flag false, then on both again with it true: 4 × 4 = 16 candidates.
    EXPECT_TRUE(ProvedoresSmtp::candidatos(QStringLiteral("empresa.com.br")) == esperado);
    // O domínio é o que vem depois da primeira arroba, aparado.
    EXPECT_EQ(ProvedoresSmtp::dominio(QStringLiteral("ana@ empresa.com.br ")), "empresa.com.br");
    EXPECT_EQ(ProvedoresSmtp::dominio(QStringLiteral("ana@a@b.com")), "a@b.com");
    EXPECT_EQ(ProvedoresSmtp::antesDaArroba(QStringLiteral("ana@empresa.com.br")), "ana");
    EXPECT_EQ(ProvedoresSmtp::antesDaArroba(QStringLiteral("ana")), "");
}

// Uma conta cuja senha gravada não se lê abre com o campo de senha vazio e o aviso; sem
// digitar nada, não há o que gravar e o campo do arquivo fica como estava.
TEST_F(ContaDialogoTeste, SenhaIlegivelAbreVaziaComOAvisoENaoGravaSemDigitar) {
    ASSERT_TRUE(
        salvar(QStringLiteral("ana@empresa.com.br"), QStringLiteral("Senha-Da-Ana-7"), 20, 480));
    // Hiding the key file leaves the stored password field unreadable. The file bytes are captured
    // right after so they can be compared unchanged later.
    esconderChave();
    const QByteArray arquivo = ler(QStringLiteral("contas.txt"));

    NegContaDialogo n;
    QSignalSpy aviso(&n, &NegContaDialogo::avisoSenhaAlterado);
    // Loading still succeeds: every field except the password is filled, and the warning signal
    // carries the unreadable-password text.
    ASSERT_TRUE(n.loadAccount(QStringLiteral("ana@empresa.com.br")));
    EXPECT_EQ(campos(n), (QStringList{"ana@empresa.com.br", "", "ana@empresa.com.br",
                                      "smtp.exemplo.com.br", "587", "20", "480"}));
    EXPECT_TRUE(n.senhaPrecisaSerDigitada());
    ASSERT_EQ(aviso.count(), 1);
    EXPECT_EQ(aviso.first().at(0).toString(), NegContaDialogo::textoSenhaIlegivel());
    EXPECT_TRUE(NegContaDialogo::textoSenhaIlegivel().contains(QLatin1String("Digite a senha")));

    // With the password still empty, saving fails with one error and contas.txt stays
    // byte-for-byte the same; the unreadable field is never replaced by an empty one.
    EXPECT_FALSE(n.salvarConta());
    EXPECT_EQ(gNotif.contar(msgTipoErro), 1);
    EXPECT_EQ(ler(QStringLiteral("contas.txt")), arquivo);

    // Com a chave de volta, a mesma conta abre com a senha e sem aviso.
    devolverChave();
    NegContaDialogo v;
    QSignalSpy avisoV(&v, &NegContaDialogo::avisoSenhaAlterado);
    // With the same key back, loading reads the password. avisoSenhaAlterado is still emitted
    // once, with empty text, which clears the warning.
    ASSERT_TRUE(v.loadAccount(QStringLiteral("ana@empresa.com.br")));
    EXPECT_EQ(v.campo(NegContaDialogo::campoSenha), "Senha-Da-Ana-7");
    EXPECT_FALSE(v.senhaPrecisaSerDigitada());
    ASSERT_EQ(avisoV.count(), 1);
    EXPECT_TRUE(avisoV.first().at(0).toString().isEmpty());
}

// Adds nothing to ContaDialogoServidorTeste; it only gives these tests their own suite name.
class ContaDialogoSenhaIlegivelTeste : public ContaDialogoServidorTeste {};

// "Testar e salvar" sem digitar a senha não passa no servidor e não toca no campo; com
// a senha digitada de novo, a conta é testada e o campo novo toma o lugar do antigo.
TEST_F(ContaDialogoSenhaIlegivelTeste, SoASenhaDigitadaDeNovoTrocaOCampo) {
    ServidorSmtp& smtp = iniciarServidor({{kEmail, kSenha}});
    const QString email = QString::fromLatin1(kEmail);
    CLConta gravada;
    // Written through CLConta with the real password, pointing at the local server's port and with
    // limits 30/720, before the key is hidden.
    ASSERT_TRUE(gravada.SalvarConta(
        email, QStringLiteral("127.0.0.1"), QString::number(smtp.porta()), email,
        QString::fromLatin1(kSenha), {}, {}, {}, {}, {}, {}, 30, 720, 0, 0,
        QStringLiteral("Disponível"), CLConta::dataZero(), QStringLiteral("-1"), {}));
    // The field as stored is kept so the test can check later that a successful save rewrote it.
    const QString campo = campoSenha(email);
    esconderChave();
    const QByteArray arquivo = ler(QStringLiteral("contas.txt"));

    NegContaDialogo n;
    ASSERT_TRUE(n.loadAccount(email));
    ASSERT_TRUE(n.senhaPrecisaSerDigitada());
    // Without a typed password the server check fails and the file is unchanged. Every recorded
    // login attempt must have been refused. No message reached the server.
    EXPECT_FALSE(n.btnSalvarContaClick());
    EXPECT_EQ(ler(QStringLiteral("contas.txt")), arquivo);
    for (const QString& a : autenticacoes())
        EXPECT_TRUE(a.endsWith(QLatin1String(":recusado"))) << a.toStdString();
    EXPECT_TRUE(smtp.mensagens().isEmpty());

    // Typing the password again; the notifications are cleared so a failure report shows only this
    // attempt's message.
    n.setCampo(NegContaDialogo::campoSenha, QString::fromLatin1(kSenha));
    gNotif.mensagens.clear();
    ASSERT_TRUE(n.btnSalvarContaClick()) << gNotif.ultimaMensagem().toStdString();
    // The password field was rewritten, and a fresh CLConta reads the typed password back without
    // asking for it, with the stored limit 30 kept.
    EXPECT_NE(campoSenha(email), campo);
    CLConta lida;
    ASSERT_TRUE(lida.carregarConta(email));
    EXPECT_EQ(lida.gSenha, kSenha);
    EXPECT_FALSE(lida.senhaPrecisaSerDigitada());
    EXPECT_EQ(lida.gMaxHora, 30);
    // The account's existing line is replaced in place rather than a second line being appended.
    EXPECT_EQ(ArquivoContas::lerLinhas().size(), 1) << "a mesma linha, trocada";
}
