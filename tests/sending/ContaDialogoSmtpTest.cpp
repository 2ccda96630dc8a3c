// O diálogo de conta mandando a mensagem de teste a um servidor SMTP de verdade:
// gravação de conta nova e editada, a segunda tentativa com o usuário cortado, e a busca
// automática com as suas 18 tentativas e o cancelamento.

#include "ContaDialogoServidor.h"
#include "sending/ArquivoContas.h"

#include <QRegularExpression>
#include <QSignalSpy>
#include <functional>

using Candidatos = QList<QList<ProvedoresSmtp::Candidato>>;

namespace {

// Final message when the search runs out of combinations without finding one that works.
const QString kMsgNaoConsegui = QStringLiteral(
    "Ihhh... Infelizmente não consegui configurar. Por favor verifique se e-mail e senha estão "
    "corretos, e obtenha os dados de configuração diretamente com seu provedor de acesso");
// Shown as an information message when the user cancels the search.
const QString kMsgParou =
    QStringLiteral("O Vexilo parou de tentar configurar a conta de e-mail por sua solicitação");
// Success notice, which the dialog shows as a fade rather than as a message.
const QString kOba =
    QStringLiteral("Oba!! A conta ana@empresa.com.br foi configurada com sucesso!!");

// Os quatro grupos da busca com todas as tentativas na mesma porta local, na ordem de
// sempre: 465 e 587 com o usuário digitado, depois as duas com o usuário cortado.
Candidatos todosEm(int porta) {
    Candidatos grupos;
    for (int g = 0; g < 4; ++g) {
        QList<ProvedoresSmtp::Candidato> grupo;
        for (const bool cortado : {false, false, true, true})
            grupo.append({QStringLiteral("127.0.0.1"), porta, cortado});
        grupos.append(grupo);
    }
    return grupos;
}

} // namespace

class ContaDialogoSmtpTeste : public ContaDialogoServidorTeste {
protected:
    // Cada tentativa vista pela lógica, com as legendas da janela de progresso naquele
    // momento (as da própria tentativa, mostradas antes do envio).
    struct Vista {
        // Host, port and user of the attempt, as sent with the tentativa signal.
        QString servidor;
        int porta = 0;
        QString usuario;
        // Copy of gNotif.legendas taken when the signal arrived, so later changes to the progress
        // window do not alter it.
        QStringList legendas;
    };
    // Records every tentativa emission in gVistas; the optional callback then gets the 1-based
    // count of attempts seen so far, which lets a test act on a given attempt, as the cancel test
    // does.
    void observar(NegContaDialogo& n, std::function<void(int)> aCada = {}) {
        QObject::connect(&n, &NegContaDialogo::tentativa, &n,
                         [this, aCada](const QString& s, int p, const QString& u) {
                             gVistas.append({s, p, u, gNotif.legendas});
                             if (aCada)
                                 aCada(int(gVistas.size()));
                         });
    }
    QList<Vista> gVistas;
};

TEST_F(ContaDialogoSmtpTeste, ContaNovaTestadaEGravadaComOsCamposDoArquivo) {
    // The server accepts only the full address with the right password, so the first attempt must
    // succeed.
    ServidorSmtp& smtp = iniciarServidor({{kEmail, kSenha}});
    int recargas = 0;
    // grade is the context object of the connection, so the counting lambda is disconnected when
    // grade goes out of scope at the end of the test.
    QObject grade;
    QObject::connect(&ArquivoContas::aviso(), &AvisoContas::contasMudaram, &grade,
                     [&recargas] { ++recargas; });

    NegContaDialogo n;
    preencher(n, kSenha, kEmail, QStringLiteral("127.0.0.1"), QString::number(smtp.porta()));
    // Only the hourly limit is filled, yet field 12 of the record below must hold 240.
    n.setCampo(NegContaDialogo::campoMaxHora, QStringLiteral("10")); // o diário vira 240
    ASSERT_TRUE(n.btnSalvarContaClick()) << gNotif.ultimaMensagem().toStdString();

    // One attempt: the typed host, port and full user work at once.
    EXPECT_EQ(n.tentativas(), 1);
    EXPECT_EQ(gNotif.mensagens.size(), 0) << gNotif.ultimaMensagem().toStdString();
    EXPECT_EQ(gNotif.fades, QStringList{kOba});
    EXPECT_EQ(recargas, 1) << "a grade da aba é recarregada depois de gravar";

    // A mensagem de teste: do endereço para ele mesmo, texto puro, sem nome de remetente.
    const QList<MensagemSmtp> recebidas = smtp.mensagens();
    ASSERT_EQ(recebidas.size(), 1);
    const MensagemSmtp& m = recebidas.first();
    EXPECT_EQ(m.remetente, kEmail);
    EXPECT_EQ(m.destinatarios, QStringList{kEmail});
    EXPECT_EQ(m.usuario, kEmail);
    // The fixture sets 587 as the STARTTLS port and the server offers STARTTLS, so the connection
    // must be upgraded that way.
    EXPECT_EQ(m.tls, "starttls");
    // Headers end at the first blank line; keeping two bytes of the separator leaves the last
    // header's CRLF in place, so each header can be matched as "\r\nName: value\r\n".
    const qsizetype fimCabecalho = m.conteudo.indexOf("\r\n\r\n");
    ASSERT_GT(fimCabecalho, 0);
    const QByteArray cabecalho = m.conteudo.left(fimCabecalho + 2);
    EXPECT_TRUE(cabecalho.contains("\r\nSubject: [Vexilo] Teste da conta ana@empresa.com.br\r\n"))
        << cabecalho.toStdString();
    // From may be the very first header, which has no CRLF before it.
    EXPECT_TRUE(cabecalho.startsWith("From: ana@empresa.com.br\r\n") ||
                cabecalho.contains("\r\nFrom: ana@empresa.com.br\r\n"))
        << cabecalho.toStdString();
    EXPECT_TRUE(cabecalho.contains("\r\nTo: ana@empresa.com.br\r\n")) << cabecalho.toStdString();
    EXPECT_TRUE(cabecalho.contains("\r\nReply-To: ana@empresa.com.br\r\n"))
        << cabecalho.toStdString();
    EXPECT_TRUE(cabecalho.contains("Content-Type: text/plain")) << cabecalho.toStdString();
    // Data e identificação, que servidores exigem de uma mensagem.
    EXPECT_TRUE(cabecalho.contains("\r\nDate: ")) << cabecalho.toStdString();
    // The Message-Id must use the domain of the account address and a local part without @ or >.
    EXPECT_TRUE(
        QRegularExpression(QStringLiteral("\r\nMessage-Id: <[^@>]+@empresa\\.com\\.br>\r\n"),
                           QRegularExpression::CaseInsensitiveOption)
            .match(QString::fromLatin1(cabecalho))
            .hasMatch())
        << cabecalho.toStdString();
    // The body after the blank line is quoted-printable; it is decoded and trimmed before being
    // compared with the expected sentence.
    EXPECT_EQ(QString::fromLatin1(decodificarQp(m.conteudo.mid(fimCabecalho + 4))).trimmed(),
              "Teste de configuração da conta ana@empresa.com.br pelo software Vexilo");

    // O arquivo: embaralhado no disco, uma linha com os 19 campos.
    EXPECT_TRUE(ler(QStringLiteral("contas.txt")).startsWith("encoded;"));
    // lerLinhas returns the decoded lines of the file, which on disk starts with "encoded;".
    const QStringList linhas = ArquivoContas::lerLinhas();
    ASSERT_EQ(linhas.size(), 1);
    const QStringList f = linhas.first().split(QLatin1Char(';'));
    ASSERT_EQ(f.size(), 19);
    // Field 4 is taken from the record itself because the protected password is not a fixed
    // string; it is checked separately below, both for not containing the clear password and for
    // loading back as kSenha.
    const QStringList esperado = {kEmail,
                                  "127.0.0.1",
                                  QString::number(smtp.porta()),
                                  kEmail,
                                  f.at(4),
                                  "",
                                  "",
                                  "",
                                  "",
                                  "",
                                  "",
                                  "10",
                                  "240",
                                  "0",
                                  "0",
                                  "Disponível",
                                  "30/12/1899",
                                  "-1",
                                  ""};
    EXPECT_EQ(f, esperado);
    EXPECT_FALSE(f.at(4).contains(QLatin1String(kSenha))) << "a senha vai protegida";
    CLConta lida;
    ASSERT_TRUE(lida.carregarConta(QString::fromLatin1(kEmail)));
    EXPECT_EQ(lida.gSenha, kSenha);
}

TEST_F(ContaDialogoSmtpTeste, EditarSubstituiSoALinhaDaContaEEnderecoNovoAcrescenta) {
    ServidorSmtp& smtp = iniciarServidor({{kEmail, kSenha}});
    // A conta editada fica no meio; a de cima termina com o mesmo endereço.
    ASSERT_TRUE(salvar(QStringLiteral("x.ana@empresa.com.br")));
    ASSERT_TRUE(salvar(QString::fromLatin1(kEmail), QStringLiteral("Senha-Antiga-1"), 100, 2400,
                       QStringLiteral("Disponível"), QStringLiteral("-1"), 7, 30));
    ASSERT_TRUE(salvar(QStringLiteral("bia@empresa.com.br")));
    const QStringList antes = ArquivoContas::lerLinhas();
    ASSERT_EQ(antes.size(), 3);

    NegContaDialogo n;
    // Loading fills the dialog from the stored record, including the stored password.
    ASSERT_TRUE(n.loadAccount(QString::fromLatin1(kEmail)));
    EXPECT_EQ(n.campo(NegContaDialogo::campoSenha), "Senha-Antiga-1");
    n.setCampo(NegContaDialogo::campoSenha, QString::fromLatin1(kSenha));
    n.setCampo(NegContaDialogo::campoServidor, QStringLiteral("127.0.0.1"));
    n.setCampo(NegContaDialogo::campoPorta, QString::number(smtp.porta()));
    n.setCampo(NegContaDialogo::campoMaxHora, QStringLiteral("30"));
    n.setCampo(NegContaDialogo::campoMaxDia, QStringLiteral("500"));
    // An inactive account is saved with the status "Inativa".
    n.setAtiva(false);
    ASSERT_TRUE(n.btnSalvarContaClick()) << gNotif.ultimaMensagem().toStdString();

    const QStringList depois = ArquivoContas::lerLinhas();
    ASSERT_EQ(depois.size(), 3);
    EXPECT_EQ(depois.at(0), antes.at(0));
    EXPECT_EQ(depois.at(2), antes.at(2));
    QStringList f = depois.at(1).split(QLatin1Char(';'));
    ASSERT_EQ(f.size(), 19);
    // The protected password is not a fixed value, so it is masked before the whole record is
    // compared.
    f[4] = QStringLiteral("*");
    // Só o que o diálogo grava; o consumo guardado recomeça do zero.
    EXPECT_EQ(
        f, (QStringList{kEmail, "127.0.0.1", QString::number(smtp.porta()), kEmail, "*", "", "", "",
                        "", "", "", "30", "500", "0", "0", "Inativa", "30/12/1899", "0", ""}));
    CLConta lida;
    ASSERT_TRUE(lida.carregarConta(QString::fromLatin1(kEmail)));
    EXPECT_EQ(lida.gSenha, kSenha);

    // O mesmo diálogo com outro endereço: conta nova no fim, a antiga continua.
    n.setCampo(NegContaDialogo::campoEmail, QStringLiteral("ana.nova@empresa.com.br"));
    ASSERT_TRUE(n.btnSalvarContaClick()) << gNotif.ultimaMensagem().toStdString();
    const QStringList tres = ArquivoContas::lerLinhas();
    ASSERT_EQ(tres.size(), 4);
    EXPECT_EQ(tres.mid(0, 3), depois);
    EXPECT_EQ(ArquivoContas::primeiroCampo(tres.at(3)), "ana.nova@empresa.com.br");
    // Each successful save produced one fade, two in all.
    EXPECT_EQ(gNotif.fades.size(), 2);
}

TEST_F(ContaDialogoSmtpTeste, SegundaTentativaSemODominioGravaOUsuarioCortado) {
    // The server knows only the part before @, so the full address is refused and the second
    // attempt, with the cut user, succeeds.
    ServidorSmtp& smtp = iniciarServidor({{QStringLiteral("ana"), kSenha}});
    NegContaDialogo n;
    preencher(n, kSenha, kEmail, QStringLiteral("127.0.0.1"), QString::number(smtp.porta()));
    ASSERT_TRUE(n.btnSalvarContaClick()) << gNotif.ultimaMensagem().toStdString();

    EXPECT_EQ(autenticacoes(), (QStringList{"ana@empresa.com.br:recusado", "ana:ok"}));
    EXPECT_EQ(n.tentativas(), 2);
    CLConta lida;
    ASSERT_TRUE(lida.carregarConta(QString::fromLatin1(kEmail)));
    // The user that worked is the one stored, while the account address stays complete.
    EXPECT_EQ(lida.gNomeUsuario, "ana");
    EXPECT_EQ(lida.gEmail, kEmail);
}

TEST_F(ContaDialogoSmtpTeste, SenhaErradaMostraOMotivoENaoGravaNada) {
    // Both user forms are known to the server, so the refusals come only from the wrong password.
    ServidorSmtp& smtp = iniciarServidor({{kEmail, kSenha}, {QStringLiteral("ana"), kSenha}});
    NegContaDialogo n;
    const QString errada = QStringLiteral("Senha-Errada-77");
    preencher(n, errada, kEmail, QStringLiteral("127.0.0.1"), QString::number(smtp.porta()));
    EXPECT_FALSE(n.btnSalvarContaClick());

    // Both user forms are tried and refused before the dialog gives up.
    EXPECT_EQ(n.tentativas(), 2);
    EXPECT_EQ(autenticacoes(), (QStringList{"ana@empresa.com.br:recusado", "ana:recusado"}));
    ASSERT_EQ(gNotif.mensagens.size(), 1);
    EXPECT_EQ(gNotif.mensagens.first().tipo, msgTipoErro);
    const QString motivo = gNotif.ultimaMensagem();
    // The error shown is the same text kept in gLastStatus.
    EXPECT_EQ(motivo, n.gLastStatus);
    EXPECT_TRUE(
        motivo.startsWith(QStringLiteral("Não foi possível configurar a conta ana@empresa.com.br. "
                                         "Erro: ")))
        << motivo.toStdString();
    EXPECT_TRUE(motivo.contains(QLatin1String("auth"))) << motivo.toStdString();
    // The typed password must never appear in the error text.
    EXPECT_FALSE(motivo.contains(errada)) << "a senha nunca aparece";
    EXPECT_TRUE(gNotif.fades.isEmpty());
    EXPECT_TRUE(smtp.mensagens().isEmpty());
    // A failed test writes no account file at all.
    EXPECT_FALSE(QFile::exists(caminho(QStringLiteral("contas.txt"))));
}

// O servidor recusa a mensagem de teste em pontos diferentes da conversa: o motivo mostrado
// é o texto do resultado do envio, com a resposta do servidor, e nada é gravado.
TEST_F(ContaDialogoSmtpTeste, RecusaDoServidorMostraOMotivoDoEnvio) {
    // falha selects the stage of the conversation at which the test server refuses; palavra is the
    // word the error must contain and resposta is the server reply that must be quoted in it.
    struct Caso {
        const char* falha;
        const char* palavra; // a que o resto do programa procura
        const char* resposta;
    };
    const Caso casos[] = {
        {"mail=550", "could not deliver", "550 5.4.5 Daily user sending quota exceeded"},
        {"auth=454", "auth", "454 4.7.0 Temporary authentication failure"},
        {"rcpt=550", "could not deliver", "550 5.1.1 Caixa postal inexistente"},
        {"dados=554", "could not deliver", "554 5.7.1 Mensagem recusada"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.falha);
        gNotif.mensagens.clear();
        // A new server for each case, so each case's failure setting and event log start fresh.
        ServidorSmtp& smtp = iniciarServidor({{kEmail, kSenha}, {QStringLiteral("ana"), kSenha}},
                                             {QString::fromLatin1(c.falha)});
        // Repeated for each case, as in SetUp, because every case talks to a new server on a new
        // port.
        TSSLEmail::esquecerModosTls();
        NegContaDialogo n;
        preencher(n, kSenha, kEmail, QStringLiteral("127.0.0.1"), QString::number(smtp.porta()));
        EXPECT_FALSE(n.btnSalvarContaClick());

        // Even when the refusal comes after authentication, the dialog still retries with the cut
        // user, so the server sees two conversations.
        EXPECT_EQ(n.tentativas(), 2) << "o usuário inteiro e o cortado";
        ASSERT_EQ(gNotif.mensagens.size(), 1);
        EXPECT_EQ(gNotif.mensagens.first().tipo, msgTipoErro);
        const QString motivo = gNotif.ultimaMensagem();
        EXPECT_EQ(motivo, n.gLastStatus);
        EXPECT_TRUE(motivo.startsWith(
            QStringLiteral("Não foi possível configurar a conta ana@empresa.com.br. Erro: ")))
            << motivo.toStdString();
        EXPECT_TRUE(motivo.contains(QLatin1String(c.palavra))) << motivo.toStdString();
        EXPECT_TRUE(motivo.contains(QLatin1String(c.resposta))) << motivo.toStdString();
        EXPECT_FALSE(motivo.contains(QLatin1String(kSenha)));
        // None of the refusals lets a message be accepted.
        EXPECT_TRUE(smtp.mensagens().isEmpty());
        EXPECT_FALSE(QFile::exists(caminho(QStringLiteral("contas.txt"))));
    }
}

TEST_F(ContaDialogoSmtpTeste, TesteQueDeuCertoSemSenhaNaoGravaNemComemora) {
    // O servidor aceita mensagem sem autenticação; a conta sem senha não serve assim mesmo.
    ServidorSmtp& smtp = iniciarServidor({{kEmail, kSenha}});
    NegContaDialogo n;
    // Password and user are both empty, so no AUTH happens and the server accepts the message
    // anyway.
    preencher(n, QString(), QString(), QStringLiteral("127.0.0.1"), QString::number(smtp.porta()));
    EXPECT_FALSE(n.btnSalvarContaClick());

    // The test message was delivered, yet saving is refused because the password is missing.
    ASSERT_EQ(smtp.mensagens().size(), 1) << "o teste em si passou";
    EXPECT_EQ(gNotif.ultimaMensagem(),
              "Essa conta não pode ser salva pois faltam configurações essenciais. Certifique-se "
              "de ter definido o endereço de e-mail e a senha, além dos dados do servidor e "
              "porta.");
    EXPECT_TRUE(gNotif.fades.isEmpty());
    EXPECT_FALSE(QFile::exists(caminho(QStringLiteral("contas.txt"))));
}

TEST_F(ContaDialogoSmtpTeste, BuscaComSenhaErradaFaz18TentativasETerminaNoIhhh) {
    ServidorSmtp& smtp = iniciarServidor({{kEmail, kSenha}, {QStringLiteral("ana"), kSenha}});
    NegContaDialogo n;
    QString dominioPedido;
    // Replaces the provider lookup: it records the domain it is asked for and returns the four
    // groups on the local server's port.
    n.gCandidatos = [&](const QString& dominio) {
        dominioPedido = dominio;
        return todosEm(smtp.porta());
    };
    observar(n);
    QSignalSpy busca(&n, &NegContaDialogo::buscaAlterada);
    preencher(n, QStringLiteral("Senha-Errada-77"), kEmail, QStringLiteral("127.0.0.1"),
              QString::number(smtp.porta()));

    // The password is wrong, so all 18 attempts fail and the search reports failure.
    EXPECT_FALSE(n.btnTentarClick());

    // The domain passed to the lookup is the part of the address after @.
    EXPECT_EQ(dominioPedido, "empresa.com.br");
    EXPECT_EQ(n.tentativas(), 18);
    // As 18 chegaram de fato ao servidor: os 2 do que estava digitado, depois 4 por grupo.
    QStringList esperadas;
    const QString cheio = QStringLiteral("ana@empresa.com.br:recusado");
    const QString cortado = QStringLiteral("ana:recusado");
    esperadas << cheio << cortado;
    for (int g = 0; g < 4; ++g)
        esperadas << cheio << cheio << cortado << cortado;
    EXPECT_EQ(autenticacoes(), esperadas);

    // As tentativas dos grupos avançam a janela de progresso com as suas legendas; as do
    // que estava digitado, não.
    ASSERT_EQ(gVistas.size(), 18);
    // The two attempts with the typed values run before the progress window gets its captions, so
    // all three captions are empty.
    EXPECT_EQ(gVistas.at(0).legendas, (QStringList{"", "", ""}));
    EXPECT_EQ(gVistas.at(1).legendas, (QStringList{"", "", ""}));
    const QString porta = QStringLiteral("Porta: ") + QString::number(smtp.porta());
    for (int i = 2; i < 18; ++i) {
        // i - 2 is the position within the group attempts; positions 2 and 3 of each group use the
        // cut user, so attempt index 4 is cut and index 6 is full again.
        const bool corta = (i - 2) % 4 >= 2;
        EXPECT_EQ(gVistas.at(i).legendas,
                  (QStringList{porta, "Servidor: 127.0.0.1",
                               corta ? "Usuário: ana" : "Usuário: ana@empresa.com.br"}))
            << "tentativa " << i + 1;
    }
    EXPECT_EQ(gNotif.progresso, QStringList{"Tentando configurar ana@empresa.com.br"});
    // The progress range counts only the 16 group attempts, not the two typed ones, and all 16
    // steps are taken before the window is hidden.
    EXPECT_EQ(gNotif.maximo, 16);
    EXPECT_EQ(gNotif.passos, 16);
    EXPECT_FALSE(gNotif.progressoVisivel);

    EXPECT_EQ(gNotif.fades, QStringList{"Vamos tentar configurar para você. Vamos lá..."});
    ASSERT_EQ(gNotif.mensagens.size(), 1);
    EXPECT_EQ(gNotif.ultimaMensagem(), kMsgNaoConsegui);
    EXPECT_FALSE(QFile::exists(caminho(QStringLiteral("contas.txt"))));
    // The search state changes twice, and the last notice carries false.
    ASSERT_EQ(busca.count(), 2);
    EXPECT_FALSE(busca.last().at(0).toBool());
    EXPECT_FALSE(n.ocupado());
}

TEST_F(ContaDialogoSmtpTeste, BuscaParaNaPrimeiraCombinacaoQueFuncionaEGravaEla) {
    // Só a 3ª tentativa do 3º grupo (465, usuário cortado) chega ao servidor; todas as
    // outras batem em portas fechadas.
    ServidorSmtp& smtp = iniciarServidor({{QStringLiteral("ana"), kSenha}});
    Candidatos grupos;
    for (int g = 0; g < 4; ++g) {
        QList<ProvedoresSmtp::Candidato> grupo;
        for (int t = 0; t < 4; ++t) {
            const bool certa = g == 2 && t == 2;
            const int porta = certa ? smtp.porta() : portaFechada();
            // portaFechada returns 0 when it cannot get a port, which would leave that candidate
            // without a usable port.
            ASSERT_GT(porta, 0);
            grupo.append(
                {certa ? QStringLiteral("127.0.0.1") : QStringLiteral("localhost"), porta, t >= 2});
        }
        grupos.append(grupo);
    }
    NegContaDialogo n;
    n.gCandidatos = [&](const QString&) { return grupos; };
    observar(n);
    // Servidor e porta vazios: nada a tentar antes da busca.
    preencher(n, kSenha, kEmail, QString(), QString());

    // The search stops at the first combination that works and reports success.
    ASSERT_TRUE(n.btnTentarClick()) << gNotif.ultimaMensagem().toStdString();

    EXPECT_EQ(n.tentativas(), 11) << "8 nos dois primeiros grupos e 3 no terceiro";
    ASSERT_EQ(gVistas.size(), 11);
    // No typed attempt ran, so the first attempt seen is the first candidate of the first group.
    EXPECT_EQ(gVistas.first().servidor, "localhost");
    EXPECT_EQ(gVistas.last().porta, smtp.porta());
    EXPECT_EQ(gVistas.last().usuario, "ana");
    // The closed ports refuse the connection before any AUTH, so the only authentication the
    // server sees is the one that succeeded.
    EXPECT_EQ(autenticacoes(), QStringList{"ana:ok"});
    ASSERT_EQ(smtp.mensagens().size(), 1);
    // One progress step for each of the 11 group attempts, and the window is hidden afterwards.
    EXPECT_EQ(gNotif.passos, 11);
    EXPECT_FALSE(gNotif.progressoVisivel);
    EXPECT_EQ(gNotif.fades, (QStringList{"Vamos tentar configurar para você. Vamos lá...", kOba}));
    EXPECT_TRUE(gNotif.mensagens.isEmpty()) << gNotif.ultimaMensagem().toStdString();

    // Os campos mostram a combinação que funcionou, e é ela que fica gravada.
    EXPECT_EQ(n.campo(NegContaDialogo::campoServidor), "127.0.0.1");
    EXPECT_EQ(n.campo(NegContaDialogo::campoPorta), QString::number(smtp.porta()));
    CLConta lida;
    ASSERT_TRUE(lida.carregarConta(QString::fromLatin1(kEmail)));
    EXPECT_EQ(lida.gServidor, "127.0.0.1");
    EXPECT_EQ(lida.gPorta, QString::number(smtp.porta()));
    EXPECT_EQ(lida.gNomeUsuario, "ana");
    EXPECT_EQ(lida.gSenha, kSenha);
    // No limits or status were typed, and the saved account carries 100 per hour, 2400 per day and
    // "Disponível".
    EXPECT_EQ(lida.gMaxHora, 100);
    EXPECT_EQ(lida.gMaxDia, 2400);
    EXPECT_EQ(lida.gStatus, "Disponível");
}

TEST_F(ContaDialogoSmtpTeste, CancelarTerminaABuscaNoFimDoGrupoDaVez) {
    struct Caso {
        int cancelarNa; // tentativa (contando as 2 do que estava digitado) do clique
        int total;      // tentativas até a busca parar
    };
    // Each expected total is the 2 typed attempts plus 4 for every group the search reached before
    // the cancel took effect: 6 for one group, 10 for two, 18 for all four.
    const Caso casos[] = {
        {1, 6},   // ainda no que estava digitado: o 1º grupo inteiro corre
        {3, 6},   // 1ª do 1º grupo
        {9, 10},  // 3ª do 2º grupo
        {18, 18}, // a última: a busca acaba com o aviso do cancelamento, não com o "Ihhh"
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.cancelarNa);
        // The notifier state and the recorded attempts are cleared for each case, since the counts
        // below refer to that case only.
        gNotif.mensagens.clear();
        gNotif.fades.clear();
        gVistas.clear();
        ServidorSmtp& smtp = iniciarServidor({{kEmail, kSenha}, {QStringLiteral("ana"), kSenha}});
        TSSLEmail::esquecerModosTls();
        NegContaDialogo n;
        n.gCandidatos = [&](const QString&) { return todosEm(smtp.porta()); };
        // Sets the progress window's cancel flag when the attempt numbered cancelarNa is
        // signalled.
        observar(n, [&](int i) {
            if (i == c.cancelarNa)
                gNotif.setCancelou(true); // o "Cancelar" da janela de progresso
        });
        preencher(n, QStringLiteral("Senha-Errada-77"), kEmail, QStringLiteral("127.0.0.1"),
                  QString::number(smtp.porta()));

        EXPECT_FALSE(n.btnTentarClick());

        EXPECT_EQ(n.tentativas(), c.total);
        // Every attempt reached the server, including the ones made after the cancel click.
        EXPECT_EQ(autenticacoes().size(), c.total);
        ASSERT_EQ(gNotif.mensagens.size(), 1);
        // Cancelling ends with an information message, not an error, even though every attempt
        // failed.
        EXPECT_EQ(gNotif.mensagens.first().tipo, msgTipoInformacao);
        EXPECT_EQ(gNotif.ultimaMensagem(), kMsgParou);
        EXPECT_FALSE(gNotif.progressoVisivel);
        EXPECT_FALSE(QFile::exists(caminho(QStringLiteral("contas.txt"))));
        EXPECT_FALSE(n.ocupado());
    }
}
