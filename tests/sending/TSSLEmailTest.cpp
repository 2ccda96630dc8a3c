// O cliente SMTP contra um servidor SMTP de verdade (tests/peers/servidor_smtp.py) em
// 127.0.0.1, com TLS conferido por uma CA de teste e falhas ligadas por caso.

#include "sending/TSSLEmail.h"

#include "../peers/ServidorSmtp.h"
#include "PastaTeste.h"
#include "sending/CLNegEmail.h"

#include <QElapsedTimer>
#include <QSaveFile>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <gtest/gtest.h>
#include <memory>
#include <ostream>
#include <string>

// O GLib usa "signals" como nome de campo; no Qt é uma palavra-chave (macro).
#pragma push_macro("signals")
#undef signals
#include <gmime/gmime.h>
#pragma pop_macro("signals")

// Nomes legíveis nas mensagens de falha do gtest.
static void PrintTo(FaseSmtp f, std::ostream* os) {
    static const char* const nomes[] = {"Nenhuma",      "Conexao",      "Saudacao",
                                        "Ehlo",         "Autenticacao", "Remetente",
                                        "Destinatario", "Dados",        "FimDados"};
    *os << nomes[int(f)];
}
static void PrintTo(ResultadoSmtp::Culpa c, std::ostream* os) {
    static const char* const nomes[] = {"Nenhuma", "Conta", "Destinatarios", "Mensagem",
                                        "Temporaria"};
    *os << nomes[int(c)];
}

namespace {

const QString kConta = QStringLiteral("ana@vexilo.test");
const QString kUsuario = QStringLiteral("ana");
const QString kSenha = QStringLiteral("Segredo-Forte-42");
const QString kDestino = QStringLiteral("bia@destino.test");

using Culpa = ResultadoSmtp::Culpa;

std::string s(const QString& t) {
    return t.toStdString();
}

// Uma mensagem pronta como as da caixa de saída, com corpo de ~200 KB: grande o
// bastante para a queda no meio do DATA pegar o cliente ainda enviando.
QByteArray mensagemPronta() {
    QByteArray m = "From: Loja <ana@vexilo.test>\r\n"
                   "Subject: Teste\r\n"
                   "To: bia@destino.test\r\n"
                   "MIME-Version: 1.0\r\n"
                   "Content-Type: text/plain; charset=UTF-8\r\n\r\n";
    for (int i = 0; i < 2700; ++i)
        m += "linha " + QByteArray::number(i) + " " + QByteArray(64, 'x') + "\r\n";
    return m;
}

// Uma linha de 1.200 octetos no corpo: o corpo vai como está, e um servidor que conta
// octetos por linha recusa a mensagem.
QByteArray mensagemComCorpoLongo() {
    return "From: Loja <ana@vexilo.test>\r\n"
           "Subject: Corpo longo\r\n"
           "To: bia@destino.test\r\n"
           "MIME-Version: 1.0\r\n"
           "Content-Type: text/plain; charset=UTF-8\r\n\r\n" +
           QByteArray(1200, 'y') + "\r\n";
}

// As palavras que o resto do programa procura no texto do erro.
enum class Classe { Auth, Socket, Entrega };

QByteArray cabecalhoDe(const QByteArray& m) {
    const qsizetype fim = m.indexOf("\r\n\r\n");
    return fim < 0 ? m : m.left(fim + 2);
}

QByteArray corpoDe(const QByteArray& m) {
    const qsizetype fim = m.indexOf("\r\n\r\n");
    return fim < 0 ? QByteArray() : m.mid(fim + 4);
}

// Lê com o GMime o que chegou ao servidor: um leitor de MIME de verdade confere as
// palavras codificadas e a dobra das linhas.
struct Lida {
    bool ok = false;
    QString assunto, nomeRemetente, remetente, para;
    QStringList enderecosPara;
};

Lida lerComGMime(const QByteArray& bytes) {
    Lida l;
    GMimeStream* fluxo = g_mime_stream_mem_new_with_buffer(bytes.constData(), size_t(bytes.size()));
    GMimeParser* leitor = g_mime_parser_new_with_stream(fluxo);
    GMimeMessage* m = g_mime_parser_construct_message(leitor, nullptr);
    g_object_unref(leitor);
    g_object_unref(fluxo);
    if (!m)
        return l;
    l.ok = true;
    l.assunto = QString::fromUtf8(g_mime_message_get_subject(m));
    InternetAddressList* de = g_mime_message_get_from(m);
    if (de && internet_address_list_length(de) > 0) {
        InternetAddress* a = internet_address_list_get_address(de, 0);
        l.nomeRemetente = QString::fromUtf8(internet_address_get_name(a));
        if (INTERNET_ADDRESS_IS_MAILBOX(a))
            l.remetente =
                QString::fromUtf8(internet_address_mailbox_get_addr(INTERNET_ADDRESS_MAILBOX(a)));
    }
    InternetAddressList* para = g_mime_message_get_to(m);
    if (para) {
        gchar* t = internet_address_list_to_string(para, nullptr, FALSE);
        l.para = QString::fromUtf8(t);
        g_free(t);
        for (int i = 0; i < internet_address_list_length(para); ++i) {
            InternetAddress* a = internet_address_list_get_address(para, i);
            if (INTERNET_ADDRESS_IS_MAILBOX(a))
                l.enderecosPara << QString::fromUtf8(
                    internet_address_mailbox_get_addr(INTERNET_ADDRESS_MAILBOX(a)));
        }
    }
    g_object_unref(m);
    return l;
}

// Tira as dobras (o CR LF antes de um espaço): o que um leitor vê do cabeçalho.
QByteArray desdobrado(QByteArray cabecalho) {
    cabecalho.replace("\r\n ", " ");
    cabecalho.replace("\r\n\t", "\t");
    return cabecalho;
}

} // namespace

class TSSLEmailTeste : public PastaTeste {
protected:
    static void SetUpTestSuite() { g_mime_init(); }

    void SetUp() override {
        PastaTeste::SetUp();
        ASSERT_FALSE(ServidorSmtp::certificadosCompartilhados().isEmpty());
        gTemposAntes = TSSLEmail::tempos();
        temposFolgados();
        TSSLEmail::definirPortaStarttls(587);
        TSSLEmail::esquecerModosTls();
    }
    void TearDown() override {
        TSSLEmail::definirTempos(gTemposAntes);
        TSSLEmail::definirPortaStarttls(587);
        TSSLEmail::esquecerModosTls();
        qunsetenv("VEXILO_CA_BUNDLE");
        gServidor.reset();
        PastaTeste::TearDown();
    }

    ServidorSmtp& iniciar(OpcoesServidorSmtp o) {
        if (o.usuarios.isEmpty())
            o.usuarios = {{kUsuario, kSenha}};
        o.limiteS = 30;
        gServidor =
            std::make_unique<ServidorSmtp>(gDir.path() + QStringLiteral("/smtp%1").arg(++gContador),
                                           ServidorSmtp::certificadosCompartilhados());
        const bool ok = gServidor->iniciar(o);
        EXPECT_TRUE(ok) << s(gServidor->erro());
        gServidor->confiarNaCA();
        return *gServidor;
    }

    // Folgados para uma máquina carregada; curtos para que um servidor mudo custe
    // segundos, não os minutos de verdade.
    static void temposFolgados() { TSSLEmail::definirTempos({10000, 10, 10}); }
    static void encurtarTempos() { TSSLEmail::definirTempos({1500, 2, 2}); }

    TSSLEmail cliente(const QString& usuario = kUsuario, const QString& senha = kSenha) const {
        TSSLEmail c(QStringLiteral("127.0.0.1"), gServidor->porta(), usuario, senha);
        c.edSenderEmail = kConta;
        return c;
    }

    static void conferirClasse(const QString& erro, Classe esperada) {
        const QString t = erro.toLower();
        const bool guarda =
            t.contains(QLatin1String("auth")) || t.contains(QLatin1String("socket")) ||
            t.contains(QLatin1String("username")) || t.contains(QLatin1String("password"));
        switch (esperada) {
        case Classe::Auth:
            EXPECT_TRUE(t.contains(QLatin1String("auth"))) << s(erro);
            EXPECT_FALSE(t.contains(QLatin1String("could not deliver"))) << s(erro);
            break;
        case Classe::Socket:
            EXPECT_TRUE(t.contains(QLatin1String("socket"))) << s(erro);
            EXPECT_FALSE(t.contains(QLatin1String("could not deliver"))) << s(erro);
            break;
        case Classe::Entrega:
            // Sem nenhuma das palavras que guardam o arquivo: a recusa é definitiva.
            EXPECT_TRUE(t.contains(QLatin1String("could not deliver"))) << s(erro);
            EXPECT_FALSE(guarda) << s(erro);
            break;
        }
    }

    // Uma entrega aceita, com tudo o que isso quer dizer no resultado.
    static void conferirAceita(const ResultadoSmtp& r, const QStringList& aceitos) {
        EXPECT_TRUE(r.aceita) << s(r.erro);
        EXPECT_EQ(r.fase, FaseSmtp::Nenhuma);
        EXPECT_EQ(r.culpa(), Culpa::Nenhuma);
        EXPECT_EQ(r.resposta.codigo, 250) << s(r.resposta.texto);
        EXPECT_EQ(s(r.resposta.codigoEstendido), "2.0.0");
        EXPECT_TRUE(r.erro.isEmpty()) << s(r.erro);
        EXPECT_TRUE(r.detalhe.isEmpty()) << s(r.detalhe);
        EXPECT_EQ(r.aceitos, aceitos);
    }

    // A sessão TLS da conexão n foi retomada de uma conexão anterior?
    bool retomada(int conexao) const {
        for (const EventoSmtp& e : gServidor->eventos(conexao))
            if (e.evento == QLatin1String("starttls") ||
                (e.evento == QLatin1String("aberta") &&
                 e.dados.value(QStringLiteral("tls")).toString() == QLatin1String("implicito")))
                return e.dados.value(QStringLiteral("retomada")).toBool();
        return false;
    }

    std::unique_ptr<ServidorSmtp> gServidor;
    int gContador = 0;
    TSSLEmail::Tempos gTemposAntes;
};

// Porta de STARTTLS (a 587 de verdade, aqui a porta livre do servidor declarada como
// tal) e as outras portas com TLS implícito; com cada mecanismo SASL, o preferido
// quando o servidor anuncia vários; e sem autenticação quando não há usuário nem senha.
TEST_F(TSSLEmailTeste, EntregaEmCadaModoDeTlsComOMecanismoEsperado) {
    struct Caso {
        const char* modo;
        bool portaDeStarttls;
        QStringList mecanismos;
        bool credenciais;
        const char* usado;
    };
    const QString plain = QStringLiteral("PLAIN"), login = QStringLiteral("LOGIN"),
                  cram = QStringLiteral("CRAM-MD5");
    const Caso casos[] = {
        {"starttls", true, {plain}, true, "PLAIN"},
        {"starttls", true, {login}, true, "LOGIN"},
        {"starttls", true, {cram}, true, "CRAM-MD5"},
        {"starttls", true, {plain, login, cram}, true, "CRAM-MD5"},
        {"implicito", false, {plain}, true, "PLAIN"},
        // A libcurl prefere PLAIN a LOGIN e não deixa escolher a ordem; as duas levam as
        // mesmas credenciais dentro do TLS.
        {"implicito", false, {plain, login}, true, "PLAIN"},
        {"implicito", false, {plain, login, cram}, true, "CRAM-MD5"},
        {"implicito", false, {plain, login, cram}, false, ""},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(std::string(c.modo) + " " + s(c.mecanismos.join(',')) + " -> " + c.usado);
        TSSLEmail::esquecerModosTls();
        OpcoesServidorSmtp o;
        o.modo = QString::fromLatin1(c.modo);
        o.mecanismos = c.mecanismos;
        ServidorSmtp& smtp = iniciar(o);
        TSSLEmail::definirPortaStarttls(c.portaDeStarttls ? smtp.porta() : 587);

        TSSLEmail e = c.credenciais ? cliente() : cliente(QString(), QString());
        const QByteArray mensagem = mensagemPronta();
        const ResultadoSmtp r = e.SendEmail2(mensagem, {kDestino});
        conferirAceita(r, {kDestino});
        EXPECT_TRUE(r.recusados.isEmpty());

        EXPECT_EQ(smtp.conexoesAceitas(), 1) << "o modo certo logo na primeira conexão";
        const QList<MensagemSmtp> ms = smtp.mensagens();
        ASSERT_EQ(ms.size(), 1);
        EXPECT_EQ(s(ms[0].tls), c.modo);
        EXPECT_EQ(s(ms[0].mecanismo), c.usado);
        EXPECT_EQ(s(ms[0].usuario), c.credenciais ? "ana" : "");
        EXPECT_EQ(s(ms[0].remetente), s(kConta));
        EXPECT_EQ(ms[0].destinatarios, QStringList{kDestino});
        EXPECT_EQ(ms[0].conteudo, mensagem);
        EXPECT_EQ(TSSLEmail::modoTlsLembrado(kConta), 0) << "sem troca de modo, nada a lembrar";
    }
}

// Envio agrupado: os 10 endereços só no envelope; o campo Bcc (dobrado em duas linhas)
// não passa, e o resto chega byte a byte, também quando o arquivo veio só com LF.
TEST_F(TSSLEmailTeste, GrupoEmCcoChegaAosDezSemOCampoBcc) {
    QStringList grupo;
    for (int i = 1; i <= 10; ++i)
        grupo << QStringLiteral("cliente%1@grupo.test").arg(i);

    const QByteArray cabeca = "From: Loja <ana@vexilo.test>\r\n"
                              "Subject: Ofertas da semana\r\n"
                              "To: lista@vexilo.test\r\n";
    const QByteArray bcc = "Bcc: " + grupo.mid(0, 5).join(QStringLiteral(", ")).toUtf8() +
                           ",\r\n\t" + grupo.mid(5).join(QStringLiteral(", ")).toUtf8() + "\r\n";
    const QByteArray resto = "X-Depois-Do-Bcc: fica\r\n"
                             "MIME-Version: 1.0\r\n"
                             "Content-Type: text/plain; charset=UTF-8\r\n"
                             "\r\n"
                             "Bcc: esta linha e do corpo e fica\r\n"
                             ".linha que comeca com ponto\r\n"
                             "\r\n"
                             "..duas\r\n"
                             "fim\r\n";
    const QByteArray esperado = cabeca + resto;

    ServidorSmtp& smtp = iniciar({});
    TSSLEmail::definirPortaStarttls(smtp.porta());
    for (const bool soLf : {false, true}) {
        SCOPED_TRACE(soLf ? "arquivo com LF" : "arquivo com CR LF");
        QByteArray m = cabeca + bcc + resto;
        if (soLf)
            m.replace("\r\n", "\n");
        TSSLEmail e = cliente();
        // Itens com vários endereços, separados por vírgula ou por ponto e vírgula.
        QStringList envelope = {grupo.mid(0, 4).join(QStringLiteral(", ")),
                                grupo.mid(4, 3).join(QStringLiteral("; "))};
        envelope += grupo.mid(7);
        const ResultadoSmtp r = e.SendEmail2(m, envelope);
        conferirAceita(r, grupo);
    }
    const QList<MensagemSmtp> ms = smtp.mensagens();
    ASSERT_EQ(ms.size(), 2);
    for (const MensagemSmtp& m : ms) {
        EXPECT_EQ(m.destinatarios, grupo);
        EXPECT_EQ(m.conteudo, esperado);
        EXPECT_FALSE(m.conteudo.contains("cliente1@"));
    }
}

// A memória de modo TLS: a primeira tentativa no modo da porta falha, a segunda no outro
// modo entrega e fica lembrada; o envio seguinte da conta conecta direto nesse modo.
TEST_F(TSSLEmailTeste, MemoriaDeModoTlsTrocaLembraEConectaDireto) {
    struct Caso {
        const char* modoServidor;
        bool portaDeStarttls;
        int lembrado;
    };
    // STARTTLS numa porta que não é a de STARTTLS (o cliente começa em TLS implícito);
    // TLS implícito na porta de STARTTLS (o cliente espera uma saudação que não vem).
    const Caso casos[] = {{"starttls", false, 1}, {"implicito", true, 2}};
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.modoServidor);
        TSSLEmail::esquecerModosTls();
        OpcoesServidorSmtp o;
        o.modo = QString::fromLatin1(c.modoServidor);
        ServidorSmtp& smtp = iniciar(o);
        if (c.portaDeStarttls)
            encurtarTempos(); // a espera pela saudação que nunca vem
        else
            temposFolgados();
        TSSLEmail::definirPortaStarttls(c.portaDeStarttls ? smtp.porta() : 587);

        TSSLEmail primeira = cliente();
        ResultadoSmtp r = primeira.SendEmail2(mensagemPronta(), {kDestino});
        conferirAceita(r, {kDestino});
        EXPECT_EQ(smtp.conexoesAceitas(), 2);
        EXPECT_FALSE(smtp.nomesEventos(1).contains(QStringLiteral("mensagem")));
        EXPECT_EQ(TSSLEmail::modoTlsLembrado(kConta), c.lembrado);
        EXPECT_EQ(TSSLEmail::modoTlsLembrado(QStringLiteral(" ANA@Vexilo.test ")), c.lembrado);
        EXPECT_EQ(TSSLEmail::modoTlsLembrado(QStringLiteral("outra@vexilo.test")), 0);

        TSSLEmail segunda = cliente();
        r = segunda.SendEmail2(mensagemPronta(), {kDestino});
        conferirAceita(r, {kDestino});
        EXPECT_EQ(smtp.conexoesAceitas(), 3) << "sem tentar o modo da porta de novo";

        const QList<MensagemSmtp> ms = smtp.mensagens();
        ASSERT_EQ(ms.size(), 2);
        EXPECT_EQ(ms[0].conexao, 2);
        EXPECT_EQ(ms[1].conexao, 3);
        EXPECT_EQ(s(ms[1].tls), c.modoServidor);
        EXPECT_EQ(s(ms[1].mecanismo), "CRAM-MD5");
    }
}

// Várias linhas de envio ao mesmo tempo, com a mesma conta: cada uma com a sua conexão,
// todas trocam de modo e a memória (com o seu cadeado) termina com o modo que funcionou.
TEST_F(TSSLEmailTeste, VariasLinhasDeEnvioAoMesmoTempo) {
    ServidorSmtp& smtp = iniciar({}); // STARTTLS numa porta que não é a de STARTTLS
    constexpr int kLinhas = 6;
    ResultadoSmtp resultados[kLinhas];
    QList<QThread*> linhas;
    for (int i = 0; i < kLinhas; ++i) {
        linhas.append(QThread::create([this, i, &resultados] {
            TSSLEmail e = cliente();
            resultados[i] =
                e.SendEmail2(mensagemPronta(), {QStringLiteral("d%1@destino.test").arg(i)});
        }));
        linhas.last()->start();
    }
    for (QThread* t : linhas) {
        EXPECT_TRUE(t->wait(20000));
        delete t;
    }
    for (int i = 0; i < kLinhas; ++i)
        conferirAceita(resultados[i], {QStringLiteral("d%1@destino.test").arg(i)});
    EXPECT_EQ(smtp.mensagens().size(), kLinhas);
    EXPECT_EQ(TSSLEmail::modoTlsLembrado(kConta), 1);
}

// Cada falha do servidor vira um resultado tipado: onde parou, o código e o código
// estendido da resposta, de quem é a culpa e quem foi aceito no RCPT. O texto para as
// janelas traz a resposta do servidor e as palavras de sempre ("auth", "socket", "could
// not deliver"), nunca a senha; nada é guardado no servidor e nenhuma falha troca a
// memória de modo TLS.
TEST_F(TSSLEmailTeste, CadaFalhaDoServidorViraUmResultadoTipado) {
    // O que muda do lado da conta ou do servidor, além da falha ligada.
    enum Ajuste { Nada, SenhaErrada, ContaSemUsuarioEServidorExige, ServidorSoXoauth2, CorpoLongo };
    struct Caso {
        const char* nome;
        const char* falha; // do servidor de teste; "" = nenhuma
        Ajuste ajuste;
        FaseSmtp fase;
        int codigo;
        const char* estendido;
        Culpa culpa;
        Classe classe;
        const char* trecho; // da resposta do servidor, ou da explicação quando ele calou
        int conexoes;
    };
    const Caso casos[] = {
        {"senha errada", "", SenhaErrada, FaseSmtp::Autenticacao, 535, "5.7.8", Culpa::Conta,
         Classe::Auth, "535 5.7.8", 1},
        {"login recusado", "login-recusado", Nada, FaseSmtp::Autenticacao, 535, "5.7.8",
         Culpa::Conta, Classe::Auth, "535 5.7.8", 1},
        {"535 na autenticação", "auth=535", Nada, FaseSmtp::Autenticacao, 535, "5.7.8",
         Culpa::Conta, Classe::Auth, "535 5.7.8 Authentication credentials invalid", 1},
        {"454 na autenticação", "auth=454", Nada, FaseSmtp::Autenticacao, 454, "4.7.0",
         Culpa::Conta, Classe::Auth, "454 4.7.0 Temporary authentication failure", 1},
        {"autenticação exigida", "", ContaSemUsuarioEServidorExige, FaseSmtp::Remetente, 530,
         "5.7.0", Culpa::Conta, Classe::Auth, "530 5.7.0", 1},
        {"nenhum mecanismo em comum", "", ServidorSoXoauth2, FaseSmtp::Autenticacao, 0, "",
         Culpa::Conta, Classe::Auth, "XOAUTH2", 1},
        {"421 na saudação", "saudacao=421", Nada, FaseSmtp::Saudacao, 421, "4.3.2", Culpa::Conta,
         Classe::Socket, "421 4.3.2 Servico temporariamente indisponivel (teste-421)", 1},
        // Recusas da conta no MAIL FROM: outra conta pode entregar, o arquivo fica.
        {"550 no MAIL FROM (cota)", "mail=550", Nada, FaseSmtp::Remetente, 550, "5.4.5",
         Culpa::Conta, Classe::Entrega,
         "could not deliver): 550 5.4.5 Daily user sending quota exceeded", 1},
        {"553 no MAIL FROM", "mail=553", Nada, FaseSmtp::Remetente, 553, "5.7.1", Culpa::Conta,
         Classe::Entrega, "553 5.7.1 Sender address rejected", 1},
        {"554 no MAIL FROM", "mail=554", Nada, FaseSmtp::Remetente, 554, "5.7.1", Culpa::Conta,
         Classe::Entrega, "554 5.7.1 Remetente bloqueado", 1},
        {"450 no RCPT", "rcpt=450", Nada, FaseSmtp::Destinatario, 450, "4.2.1", Culpa::Temporaria,
         Classe::Socket, "450 4.2.1 Caixa postal ocupada", 1},
        {"451 no RCPT", "rcpt=451", Nada, FaseSmtp::Destinatario, 451, "4.3.0", Culpa::Temporaria,
         Classe::Socket, "451 4.3.0 Erro local", 1},
        {"452 no RCPT", "rcpt=452", Nada, FaseSmtp::Destinatario, 452, "4.3.1", Culpa::Temporaria,
         Classe::Socket, "452 4.3.1 Espaco insuficiente", 1},
        {"550 no RCPT", "rcpt=550", Nada, FaseSmtp::Destinatario, 550, "5.1.1",
         Culpa::Destinatarios, Classe::Entrega,
         "could not deliver): 550 5.1.1 Caixa postal inexistente (teste-550)", 1},
        {"451 no fim dos dados", "dados=451", Nada, FaseSmtp::FimDados, 451, "4.3.0",
         Culpa::Temporaria, Classe::Socket, "451 4.3.0", 1},
        {"552 depois do DATA", "dados=552", Nada, FaseSmtp::FimDados, 552, "5.3.4", Culpa::Mensagem,
         Classe::Entrega, "could not deliver): 552 5.3.4 Mensagem grande demais", 1},
        {"554 depois do DATA", "dados=554", Nada, FaseSmtp::FimDados, 554, "5.7.1", Culpa::Mensagem,
         Classe::Entrega, "could not deliver): 554 5.7.1 Mensagem recusada", 1},
        // O corpo vai como está: uma linha de corpo longa demais é da mensagem.
        {"linha de corpo longa demais", "linha-longa", CorpoLongo, FaseSmtp::FimDados, 500, "5.5.2",
         Culpa::Mensagem, Classe::Entrega, "could not deliver): 500 5.5.2 Line too long", 1},
        {"queda no meio do DATA", "queda-dados", Nada, FaseSmtp::FimDados, 0, "", Culpa::Temporaria,
         Classe::Socket, "caiu", 1},
        // Os dois modos tentados, cada um até o fim do tempo de conexão.
        {"servidor mudo", "mudo", Nada, FaseSmtp::Conexao, 0, "", Culpa::Conta, Classe::Socket,
         "tempo esgotado", 2},
        {"sem resposta ao fim dos dados", "mudo-dados", Nada, FaseSmtp::FimDados, 0, "",
         Culpa::Temporaria, Classe::Socket, "parou de responder", 1},
    };
    const QString errada = QStringLiteral("Senha-Errada-77");
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        TSSLEmail::esquecerModosTls();
        OpcoesServidorSmtp o;
        o.modo = QStringLiteral("implicito");
        const QString falha = QString::fromLatin1(c.falha);
        if (!falha.isEmpty())
            o.falhas = {falha};
        o.exigirAuth = c.ajuste == ContaSemUsuarioEServidorExige;
        if (c.ajuste == ServidorSoXoauth2)
            o.mecanismos = {QStringLiteral("XOAUTH2")};
        ServidorSmtp& smtp = iniciar(o);
        if (falha.startsWith(QLatin1String("mudo")))
            encurtarTempos();

        TSSLEmail e = c.ajuste == ContaSemUsuarioEServidorExige ? cliente(QString(), QString())
                      : c.ajuste == SenhaErrada                 ? cliente(kUsuario, errada)
                                                                : cliente();
        QElapsedTimer relogio;
        relogio.start();
        const ResultadoSmtp r = e.SendEmail2(
            c.ajuste == CorpoLongo ? mensagemComCorpoLongo() : mensagemPronta(), {kDestino});
        // O servidor mudo custa duas conexões de 1,5 s; com os tempos de verdade, minutos.
        EXPECT_LT(relogio.elapsed(), 15000);

        EXPECT_FALSE(r.aceita);
        EXPECT_EQ(r.fase, c.fase);
        EXPECT_EQ(r.resposta.codigo, c.codigo) << s(r.resposta.texto);
        EXPECT_EQ(s(r.resposta.codigoEstendido), c.estendido);
        EXPECT_EQ(r.culpa(), c.culpa);
        if (c.codigo != 0) {
            EXPECT_TRUE(r.erro.contains(r.resposta.texto)) << s(r.erro);
        } else {
            EXPECT_FALSE(r.detalhe.isEmpty()) << "sem resposta, o motivo técnico da libcurl";
        }

        // Quem passou do RCPT foi aceito; no RCPT recusado, o destino e a resposta.
        const bool passouDoRcpt = c.fase == FaseSmtp::Dados || c.fase == FaseSmtp::FimDados;
        EXPECT_EQ(r.aceitos, passouDoRcpt ? QStringList{kDestino} : QStringList{});
        if (c.fase == FaseSmtp::Destinatario) {
            ASSERT_EQ(r.recusados.size(), 1);
            EXPECT_EQ(r.recusados[0].endereco, kDestino);
            EXPECT_EQ(r.recusados[0].resposta, r.resposta);
        } else {
            EXPECT_TRUE(r.recusados.isEmpty());
        }

        ASSERT_FALSE(r.erro.isEmpty());
        conferirClasse(r.erro, c.classe);
        EXPECT_TRUE(r.erro.contains(QString::fromUtf8(c.trecho))) << s(r.erro);
        for (const QString& segredo : {kSenha, errada})
            for (const QString& texto : {r.erro, r.detalhe, r.resposta.texto})
                EXPECT_FALSE(texto.contains(segredo)) << s(texto);
        EXPECT_TRUE(smtp.mensagens().isEmpty());
        EXPECT_EQ(smtp.conexoesAceitas(), c.conexoes);
        EXPECT_EQ(TSSLEmail::modoTlsLembrado(kConta), 0);
        temposFolgados();
    }
}

// Recusas no RCPT de alguns destinatários não derrubam a entrega aos outros; quando todos
// são recusados, a culpa sai das respostas: uma recusa temporária basta para guardar o
// arquivo, só recusas definitivas o dão como perdido.
TEST_F(TSSLEmailTeste, RecusasNoRcptPorDestinatario) {
    QStringList grupo;
    for (int i = 1; i <= 10; ++i)
        grupo << QStringLiteral("cliente%1@grupo.test").arg(i);
    const QString c7 = grupo[6], c8 = grupo[7], c9 = grupo[8];
    const QStringList tres = {c7, c8, c9};

    struct Recusa {
        QString endereco;
        int codigo;
    };
    struct Caso {
        const char* nome;
        QStringList falhas;
        QStringList destinatarios;
        bool aceita;
        QStringList aceitos;
        QList<Recusa> recusados;
        Culpa culpa;
        int codigo; // a resposta que decidiu
    };
    const Caso casos[] = {
        {"um de dez em Cco não existe",
         {QStringLiteral("rcpt-para=%1:550").arg(c7)},
         grupo,
         true,
         QStringList(grupo.mid(0, 6)) + grupo.mid(7),
         {{c7, 550}},
         Culpa::Nenhuma,
         250},
        {"um adiado e um recusado, o resto entregue",
         {QStringLiteral("rcpt-para=%1:450").arg(c8), QStringLiteral("rcpt-para=%1:550").arg(c9)},
         grupo,
         true,
         QStringList(grupo.mid(0, 7)) + grupo.mid(9),
         {{c8, 450}, {c9, 550}},
         Culpa::Nenhuma,
         250},
        {"todos recusados de vez",
         {QStringLiteral("rcpt=550")},
         tres,
         false,
         {},
         {{c7, 550}, {c8, 550}, {c9, 550}},
         Culpa::Destinatarios,
         550},
        {"todos recusados, um só adiado",
         {QStringLiteral("rcpt-para=%1:550").arg(c7), QStringLiteral("rcpt-para=%1:452").arg(c8),
          QStringLiteral("rcpt-para=%1:550").arg(c9)},
         tres,
         false,
         {},
         {{c7, 550}, {c8, 452}, {c9, 550}},
         Culpa::Temporaria,
         452},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        OpcoesServidorSmtp o;
        o.modo = QStringLiteral("implicito");
        o.falhas = c.falhas;
        ServidorSmtp& smtp = iniciar(o);

        TSSLEmail e = cliente();
        const ResultadoSmtp r = e.SendEmail2(mensagemPronta(), c.destinatarios);
        EXPECT_EQ(r.aceita, c.aceita) << s(r.erro);
        EXPECT_EQ(r.fase, c.aceita ? FaseSmtp::Nenhuma : FaseSmtp::Destinatario);
        EXPECT_EQ(r.culpa(), c.culpa);
        EXPECT_EQ(r.resposta.codigo, c.codigo) << s(r.resposta.texto);
        EXPECT_EQ(r.aceitos, c.aceitos);
        ASSERT_EQ(r.recusados.size(), c.recusados.size());
        for (qsizetype i = 0; i < c.recusados.size(); ++i) {
            EXPECT_EQ(r.recusados[i].endereco, c.recusados[i].endereco);
            EXPECT_EQ(r.recusados[i].resposta.codigo, c.recusados[i].codigo);
            EXPECT_FALSE(r.recusados[i].resposta.codigoEstendido.isEmpty());
            EXPECT_TRUE(
                r.recusados[i].resposta.texto.startsWith(QString::number(c.recusados[i].codigo)))
                << s(r.recusados[i].resposta.texto);
        }
        const QList<MensagemSmtp> ms = smtp.mensagens();
        if (c.aceita) {
            EXPECT_TRUE(r.erro.isEmpty()) << s(r.erro);
            ASSERT_EQ(ms.size(), 1);
            EXPECT_EQ(ms[0].destinatarios, c.aceitos);
        } else {
            EXPECT_TRUE(ms.isEmpty());
            conferirClasse(r.erro, c.culpa == Culpa::Temporaria ? Classe::Socket : Classe::Entrega);
        }
    }
    // A recusa do endereço que não existe é a que pode ir para "erros de envio".
    OpcoesServidorSmtp o;
    o.falhas = {QStringLiteral("rcpt-para=%1:550").arg(c7)};
    o.modo = QStringLiteral("implicito");
    iniciar(o);
    TSSLEmail e = cliente();
    const ResultadoSmtp r = e.SendEmail2(mensagemPronta(), grupo);
    ASSERT_EQ(r.recusados.size(), 1);
    EXPECT_TRUE(ResultadoSmtp::enderecoRecusado(r.recusados[0].resposta));
}

// O arquivo da caixa de saída guarda From, Subject e To numa linha só; no fio os campos
// longos vão dobrados, e um servidor que recusa linhas de mais de 998 octetos aceita a
// mensagem. Um leitor de MIME de verdade (GMime) lê o mesmo assunto, remetente e
// destinatários do arquivo original; o corpo chega intacto.
TEST_F(TSSLEmailTeste, CamposLongosVaoDobradosNoFio) {
    const QString comEspacos = QString(QStringLiteral("palavra ")).repeated(150).trimmed();
    const QString semEspacos(1200, QLatin1Char('x'));
    const QString acentuado =
        QString(QStringLiteral("Promoção de março é aqui ")).repeated(40).trimmed();
    QString muitos;
    QStringList enderecosMuitos;
    for (int i = 0; i < 40; ++i) {
        muitos += QStringLiteral("Cliente Çá %1 <cliente%1@grupo.test>, ").arg(i);
        enderecosMuitos << QStringLiteral("cliente%1@grupo.test").arg(i);
    }
    const QString nomeLongo = QStringLiteral("Loja \"Ação & Cia\", Comércio de Roupas, Calçados e "
                                             "Acessórios Ltda - Unidade São José dos Campos");

    // Montada como as da caixa de saída (CLNegEmail), cabeçalho numa linha por campo.
    auto montada = [](const QString& nome, const QString& assunto, const QString& para) {
        CLNegEmail neg;
        neg.gContaEmail.gEmail = kConta;
        neg.setMessageMultipart(QString(), QStringLiteral("Olá, corpo curto."), {});
        neg.setMessageConfig(nome, kConta, assunto, para, QString());
        return neg.serializar();
    };
    // Escrita à mão, como um arquivo de outra versão pode ter: texto cru sem codificação.
    auto crua = [](const QByteArray& campos) {
        return "From: Loja <ana@vexilo.test>\r\n" + campos +
               "MIME-Version: 1.0\r\nContent-Type: text/plain; charset=UTF-8\r\n\r\n"
               "corpo\r\n";
    };
    QByteArray semVirgulaEspaco = "To: ";
    for (int i = 0; i < 60; ++i)
        semVirgulaEspaco += (i ? "," : "") + QByteArray("a") + QByteArray::number(i) + "@x.test";

    struct Caso {
        const char* nome;
        QByteArray mensagem;
        QString assunto;
        QString nomeRemetente;
        QStringList para;
        bool desdobradoIgual; // sem palavras codificadas nem espaços novos
        // O nome de exibição não se dobra por dentro (a GMime guardaria a quebra no nome):
        // um nome longo fica numa linha só, dentro das 998.
        qsizetype linhaMaxima = 78;
    };
    const Caso casos[] = {
        {"assunto ASCII de 1.200 com espaços",
         crua("Subject: " + comEspacos.toUtf8() + "\r\n"),
         comEspacos,
         QStringLiteral("Loja"),
         {},
         true},
        {"assunto de 1.200 sem espaço",
         crua("Subject: " + semEspacos.toUtf8() + "\r\n"),
         semEspacos,
         QStringLiteral("Loja"),
         {},
         false},
        {"sem espaço entre palavras codificadas",
         crua("Subject: =?UTF-8?B?w6k=?= " + semEspacos.toUtf8() + " =?UTF-8?B?w6k=?=\r\n"),
         QStringLiteral("é ") + semEspacos + QStringLiteral(" é"),
         QStringLiteral("Loja"),
         {},
         false},
        {"assunto acentuado longo (palavras codificadas no arquivo)",
         montada(QString(), acentuado, kDestino),
         acentuado,
         QString(),
         {kDestino},
         true},
        {"assunto de 1.200 sem espaço montado",
         montada(QString(), semEspacos, kDestino),
         semEspacos,
         QString(),
         {kDestino},
         true},
        {"Para com muitos endereços", montada(QStringLiteral("Loja"), QStringLiteral("Oi"), muitos),
         QStringLiteral("Oi"), QStringLiteral("Loja"), enderecosMuitos, true},
        {"nome do remetente com vírgula, aspas e acentos",
         montada(nomeLongo, QStringLiteral("Oi"), kDestino),
         QStringLiteral("Oi"),
         nomeLongo,
         {kDestino},
         true,
         998},
        {"lista sem espaço depois das vírgulas",
         crua("Subject: Oi\r\n" + semVirgulaEspaco + "\r\n"),
         QStringLiteral("Oi"),
         QStringLiteral("Loja"),
         {},
         false},
    };

    OpcoesServidorSmtp o;
    o.modo = QStringLiteral("implicito");
    o.falhas = {QStringLiteral("linha-longa")};
    ServidorSmtp& smtp = iniciar(o);
    qsizetype recebidas = 0;
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        const QByteArray cabecalhoOriginal = cabecalhoDe(c.mensagem);
        bool haviaLinhaLonga = false;
        for (const QByteArray& linha : cabecalhoOriginal.split('\n'))
            haviaLinhaLonga = haviaLinhaLonga || linha.size() > 79;
        ASSERT_TRUE(haviaLinhaLonga) << "o caso precisa de uma linha longa no arquivo";

        TSSLEmail e = cliente();
        const ResultadoSmtp r = e.SendEmail2(c.mensagem, {kDestino});
        conferirAceita(r, {kDestino});
        const QList<MensagemSmtp> ms = smtp.mensagens();
        ASSERT_EQ(ms.size(), ++recebidas);
        const QByteArray& chegou = ms.last().conteudo;

        const QByteArray cabecalho = cabecalhoDe(chegou);
        for (const QByteArray& linha : cabecalho.split('\n')) {
            EXPECT_LE(linha.size(), c.linhaMaxima + 1) << linha.left(120).constData(); // + o CR
            if (!linha.isEmpty() && linha.trimmed().isEmpty())
                ADD_FAILURE() << "linha só de espaço no cabeçalho";
        }
        EXPECT_EQ(corpoDe(chegou), corpoDe(c.mensagem));
        if (c.desdobradoIgual) {
            EXPECT_EQ(desdobrado(cabecalho), desdobrado(cabecalhoOriginal));
        }

        const Lida original = lerComGMime(c.mensagem);
        const Lida lida = lerComGMime(chegou);
        ASSERT_TRUE(lida.ok);
        EXPECT_EQ(s(lida.assunto), s(c.assunto));
        EXPECT_EQ(s(lida.assunto), s(original.assunto));
        EXPECT_EQ(s(lida.nomeRemetente), s(c.nomeRemetente));
        EXPECT_EQ(s(lida.remetente), s(kConta));
        EXPECT_EQ(s(lida.para), s(original.para));
        EXPECT_EQ(lida.enderecosPara, c.para.isEmpty() ? original.enderecosPara : c.para);
    }
    // Nada foi recusado por linha longa.
    for (const EventoSmtp& ev : smtp.eventos())
        EXPECT_NE(s(ev.evento), "recusada");
}

// O certificado é sempre conferido: nome errado ou CA desconhecida recusam a conexão,
// sem tentar o outro modo (o TLS funcionou; o problema é o certificado).
TEST_F(TSSLEmailTeste, CertificadoDeOutroNomeOuDeCaDesconhecidaERecusado) {
    struct Caso {
        const char* nome;
        const char* modo;
        const char* certificado;
        bool confiarNaCa;
    };
    const Caso casos[] = {
        {"nome errado, TLS implícito", "implicito", "outro", true},
        {"nome errado, STARTTLS", "starttls", "outro", true},
        {"CA fora da lista do sistema", "implicito", "servidor", false},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        OpcoesServidorSmtp o;
        o.modo = QString::fromLatin1(c.modo);
        o.certificado = QString::fromLatin1(c.certificado);
        ServidorSmtp& smtp = iniciar(o);
        TSSLEmail::definirPortaStarttls(o.modo == QLatin1String("starttls") ? smtp.porta() : 587);
        if (!c.confiarNaCa)
            qunsetenv("VEXILO_CA_BUNDLE");

        TSSLEmail e = cliente();
        const ResultadoSmtp r = e.SendEmail2(mensagemPronta(), {kDestino});
        EXPECT_FALSE(r.aceita);
        EXPECT_EQ(r.fase, FaseSmtp::Conexao);
        EXPECT_EQ(r.culpa(), Culpa::Conta);
        EXPECT_FALSE(r.detalhe.isEmpty());
        conferirClasse(r.erro, Classe::Socket);
        EXPECT_TRUE(r.erro.contains(QLatin1String("certificado"))) << s(r.erro);
        EXPECT_EQ(smtp.conexoesAceitas(), 1);
        EXPECT_TRUE(smtp.mensagens().isEmpty());
        EXPECT_EQ(TSSLEmail::modoTlsLembrado(kConta), 0);
    }
}

// Conexões seguidas ao mesmo servidor retomam a sessão TLS da anterior: o aperto de mão
// completo só na primeira, também quando cada uma vem de uma linha de envio diferente.
// (Com STARTTLS a libcurl 7.88 guarda a sessão de TLS 1.3 sob o esquema "smtps", que ela
// passa a usar depois da subida, e procura sob "smtp": ali não há retomada.)
TEST_F(TSSLEmailTeste, ConexoesSeguidasRetomamASessaoTls) {
    OpcoesServidorSmtp o;
    o.modo = QStringLiteral("implicito");
    ServidorSmtp& smtp = iniciar(o);
    for (int i = 0; i < 3; ++i) {
        ResultadoSmtp r;
        QThread* linha = QThread::create([this, &r] {
            TSSLEmail e = cliente();
            r = e.SendEmail2(mensagemPronta(), {kDestino});
        });
        linha->start();
        EXPECT_TRUE(linha->wait(20000));
        delete linha;
        conferirAceita(r, {kDestino});
    }
    ASSERT_EQ(smtp.conexoesAceitas(), 3);
    EXPECT_FALSE(retomada(1));
    EXPECT_TRUE(retomada(2));
    EXPECT_TRUE(retomada(3));
}

// A lista de autoridades é lida uma vez, e de novo quando o arquivo muda: tirar a CA da
// lista recusa o servidor já na conexão seguinte, mesmo com uma sessão TLS aberta com
// ela guardada; devolver a CA volta a aceitar. Uma lista que não pode ser lida recusa
// todo servidor, com o motivo.
TEST_F(TSSLEmailTeste, ListaDeAutoridadesRelidaQuandoOArquivoMuda) {
    OpcoesServidorSmtp o;
    o.modo = QStringLiteral("implicito");
    ServidorSmtp& smtp = iniciar(o);
    QFile ca(smtp.arquivoCA());
    ASSERT_TRUE(ca.open(QIODevice::ReadOnly));
    const QByteArray pemTeste = ca.readAll();
    // Outra autoridade qualquer, que não assinou o certificado do servidor: a lista
    // continua válida, só não confia nele.
    QTemporaryDir outra;
    ASSERT_TRUE(ServidorSmtp::gerarCertificados(outra.path()));
    QFile caOutra(outra.path() + QStringLiteral("/ca.pem"));
    ASSERT_TRUE(caOutra.open(QIODevice::ReadOnly));
    const QByteArray pemOutra = caOutra.readAll();

    const QString lista = caminho(QStringLiteral("autoridades.pem"));
    auto escrever = [&lista](const QByteArray& conteudo) {
        QSaveFile f(lista);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(conteudo);
        ASSERT_TRUE(f.commit());
    };
    qputenv("VEXILO_CA_BUNDLE", QFile::encodeName(lista));

    struct Passo {
        const char* nome;
        QByteArray conteudo; // vazio: o arquivo não existe
        bool aceita;
    };
    const Passo passos[] = {
        {"com a CA de teste", pemOutra + pemTeste, true},
        {"a mesma lista, sem mudar", QByteArray(), true},
        {"sem a CA de teste", pemOutra, false},
        {"a CA de volta", pemTeste + pemOutra, true},
        {"arquivo apagado", QByteArray("apagar"), false},
    };
    int conexoes = 0;
    for (const Passo& p : passos) {
        SCOPED_TRACE(p.nome);
        if (p.conteudo == "apagar")
            ASSERT_TRUE(QFile::remove(lista));
        else if (!p.conteudo.isEmpty())
            escrever(p.conteudo);
        TSSLEmail e = cliente();
        const ResultadoSmtp r = e.SendEmail2(mensagemPronta(), {kDestino});
        EXPECT_EQ(r.aceita, p.aceita) << s(r.erro);
        if (!p.aceita) {
            EXPECT_EQ(r.fase, FaseSmtp::Conexao);
            conferirClasse(r.erro, Classe::Socket);
            EXPECT_TRUE(r.erro.contains(QLatin1String("certificado"))) << s(r.erro);
        }
        if (p.conteudo == "apagar") {
            EXPECT_TRUE(r.detalhe.contains(lista)) << s(r.detalhe);
        }
        ++conexoes;
        // A lista é da conexão e não do modo TLS: recusado o certificado, nenhuma segunda
        // tentativa no outro modo. Sem lista o cliente desiste logo depois do TCP, às vezes
        // antes de o servidor registrar a conexão: espera o registro.
        EXPECT_TRUE(QTest::qWaitFor([&] { return smtp.conexoesAceitas() >= conexoes; }, 5000));
        EXPECT_EQ(smtp.conexoesAceitas(), conexoes);
    }
    EXPECT_EQ(smtp.mensagens().size(), 3);
}
