// O cliente SMTP contra um servidor SMTP de verdade (tests/peers/servidor_smtp.py) em
// 127.0.0.1, com TLS conferido por uma CA de teste e falhas ligadas por caso.

#include "sending/TSSLEmail.h"

#include "../peers/ServidorSmtp.h"
#include "PastaTeste.h"

#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>
#include <memory>
#include <string>

// O GLib usa "signals" como nome de campo; no Qt é uma palavra-chave (macro).
#pragma push_macro("signals")
#undef signals
#include <gmime/gmime.h>
#pragma pop_macro("signals")

namespace {

const QString kConta = QStringLiteral("ana@vexilo.test");
const QString kUsuario = QStringLiteral("ana");
const QString kSenha = QStringLiteral("Segredo-Forte-42");
const QString kDestino = QStringLiteral("bia@destino.test");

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

// As palavras que o resto do programa procura no texto do erro.
enum class Classe { Auth, Socket, Entrega };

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
        const QString erro = e.SendEmail2(mensagem, {kDestino});
        ASSERT_TRUE(erro.isEmpty()) << s(erro);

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
        const QString erro = e.SendEmail2(m, grupo);
        ASSERT_TRUE(erro.isEmpty()) << s(erro);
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
        QString erro = primeira.SendEmail2(mensagemPronta(), {kDestino});
        ASSERT_TRUE(erro.isEmpty()) << s(erro);
        EXPECT_EQ(smtp.conexoesAceitas(), 2);
        EXPECT_FALSE(smtp.nomesEventos(1).contains(QStringLiteral("mensagem")));
        EXPECT_EQ(TSSLEmail::modoTlsLembrado(kConta), c.lembrado);
        EXPECT_EQ(TSSLEmail::modoTlsLembrado(QStringLiteral(" ANA@Vexilo.test ")), c.lembrado);
        EXPECT_EQ(TSSLEmail::modoTlsLembrado(QStringLiteral("outra@vexilo.test")), 0);

        TSSLEmail segunda = cliente();
        erro = segunda.SendEmail2(mensagemPronta(), {kDestino});
        ASSERT_TRUE(erro.isEmpty()) << s(erro);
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
    QString erros[kLinhas];
    QList<QThread*> linhas;
    for (int i = 0; i < kLinhas; ++i) {
        linhas.append(QThread::create([this, i, &erros] {
            TSSLEmail e = cliente();
            erros[i] = e.SendEmail2(mensagemPronta(), {QStringLiteral("d%1@destino.test").arg(i)});
        }));
        linhas.last()->start();
    }
    for (QThread* t : linhas) {
        EXPECT_TRUE(t->wait(20000));
        delete t;
    }
    for (const QString& erro : erros)
        EXPECT_TRUE(erro.isEmpty()) << s(erro);
    EXPECT_EQ(smtp.mensagens().size(), kLinhas);
    EXPECT_EQ(TSSLEmail::modoTlsLembrado(kConta), 1);
}

// Cada falha do servidor vira o texto que decide o destino do arquivo: "auth" e
// "socket" o guardam, "could not deliver" + a resposta do servidor o apaga. A resposta
// do servidor vai junto, a senha nunca, e nenhuma falha troca a memória de modo TLS.
TEST_F(TSSLEmailTeste, CadaFalhaDoServidorViraOTextoCerto) {
    // O que muda do lado da conta ou do servidor, além da falha ligada.
    enum Ajuste { Nada, SenhaErrada, ContaSemUsuarioEServidorExige, ServidorSoXoauth2 };
    struct Caso {
        const char* nome;
        const char* falha; // do servidor de teste; "" = nenhuma
        Ajuste ajuste;
        Classe classe;
        const char* trecho; // da resposta do servidor, ou da explicação quando ele calou
        int conexoes;
    };
    const Caso casos[] = {
        {"senha errada", "", SenhaErrada, Classe::Auth, "535 5.7.8", 1},
        {"login recusado", "login-recusado", Nada, Classe::Auth, "535 5.7.8", 1},
        {"autenticação exigida", "", ContaSemUsuarioEServidorExige, Classe::Auth, "530 5.7.0", 1},
        {"nenhum mecanismo em comum", "", ServidorSoXoauth2, Classe::Auth, "XOAUTH2", 1},
        {"421 na saudação", "saudacao=421", Nada, Classe::Socket,
         "421 4.3.2 Servico temporariamente indisponivel (teste-421)", 1},
        {"450 no RCPT", "rcpt=450", Nada, Classe::Socket, "450 4.2.1 Caixa postal ocupada", 1},
        {"451 no fim dos dados", "dados=451", Nada, Classe::Socket, "451 4.3.0", 1},
        {"550 no RCPT", "rcpt=550", Nada, Classe::Entrega,
         "could not deliver): 550 5.1.1 Caixa postal inexistente (teste-550)", 1},
        {"554 depois do DATA", "dados=554", Nada, Classe::Entrega,
         "could not deliver): 554 5.7.1 Mensagem recusada", 1},
        {"queda no meio do DATA", "queda-dados", Nada, Classe::Socket, "caiu", 1},
        // Os dois modos tentados, cada um até o fim do tempo de conexão.
        {"servidor mudo", "mudo", Nada, Classe::Socket, "tempo esgotado", 2},
        {"sem resposta ao fim dos dados", "mudo-dados", Nada, Classe::Socket, "parou de responder",
         1},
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
        const QString erro = e.SendEmail2(mensagemPronta(), {kDestino});
        // O servidor mudo custa duas conexões de 1,5 s; com os tempos de verdade, minutos.
        EXPECT_LT(relogio.elapsed(), 15000);

        ASSERT_FALSE(erro.isEmpty());
        conferirClasse(erro, c.classe);
        EXPECT_TRUE(erro.contains(QString::fromUtf8(c.trecho))) << s(erro);
        EXPECT_FALSE(erro.contains(kSenha)) << s(erro);
        EXPECT_FALSE(erro.contains(errada)) << s(erro);
        EXPECT_TRUE(smtp.mensagens().isEmpty());
        EXPECT_EQ(smtp.conexoesAceitas(), c.conexoes);
        EXPECT_EQ(TSSLEmail::modoTlsLembrado(kConta), 0);
        temposFolgados();
    }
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
        const QString erro = e.SendEmail2(mensagemPronta(), {kDestino});
        conferirClasse(erro, Classe::Socket);
        EXPECT_TRUE(erro.contains(QLatin1String("certificado"))) << s(erro);
        EXPECT_EQ(smtp.conexoesAceitas(), 1);
        EXPECT_TRUE(smtp.mensagens().isEmpty());
        EXPECT_EQ(TSSLEmail::modoTlsLembrado(kConta), 0);
    }
}

namespace {

// Lê com o GMime o que chegou ao servidor: um leitor de MIME de verdade confere as
// palavras codificadas, o charset e o quoted-printable.
struct Lida {
    QString assunto, nomeRemetente, remetente, responderPara, para, copia, texto, charset;
    bool temBcc = false;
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
    l.assunto = QString::fromUtf8(g_mime_message_get_subject(m));
    InternetAddressList* de = g_mime_message_get_from(m);
    if (de && internet_address_list_length(de) > 0) {
        InternetAddress* a = internet_address_list_get_address(de, 0);
        l.nomeRemetente = QString::fromUtf8(internet_address_get_name(a));
        if (INTERNET_ADDRESS_IS_MAILBOX(a))
            l.remetente =
                QString::fromUtf8(internet_address_mailbox_get_addr(INTERNET_ADDRESS_MAILBOX(a)));
    }
    auto lista = [](InternetAddressList* lista) {
        gchar* t = lista ? internet_address_list_to_string(lista, nullptr, FALSE) : nullptr;
        const QString r = QString::fromUtf8(t);
        g_free(t);
        return r;
    };
    l.responderPara = lista(g_mime_message_get_reply_to(m));
    l.para = lista(g_mime_message_get_to(m));
    l.copia = lista(g_mime_message_get_cc(m));
    l.temBcc = g_mime_object_get_header(GMIME_OBJECT(m), "Bcc") != nullptr;
    GMimeObject* corpo = g_mime_message_get_mime_part(m);
    if (corpo && GMIME_IS_TEXT_PART(corpo)) {
        l.charset = QString::fromUtf8(g_mime_object_get_content_type_parameter(corpo, "charset"));
        gchar* t = g_mime_text_part_get_text(GMIME_TEXT_PART(corpo));
        l.texto = QString::fromUtf8(t);
        g_free(t);
    }
    g_object_unref(m);
    return l;
}

} // namespace

// A mensagem de texto do teste de conta: ISO-8859-1 quando o texto cabe, UTF-8 quando
// não (nada se perde), cabeçalhos acentuados em palavras codificadas, linhas curtas, Cco
// só no envelope.
TEST_F(TSSLEmailTeste, MensagemDeTextoChegaInteiraNoCharsetCerto) {
    struct Caso {
        const char* nome;
        QString assunto;
        QStringList corpo;
        const char* charset;
    };
    const Caso casos[] = {
        {"cabe em ISO-8859-1",
         QStringLiteral("Teste de conta: configuração concluída"),
         {QStringLiteral("Olá! Esta é a mensagem de teste do Vexilo."), QString(),
          QStringLiteral(".linha que começa com ponto e termina com espaço "),
          QStringLiteral("Preço: R$ 10,00 = dez reais; ") + QString(90, QLatin1Char('a'))},
         "ISO-8859-1"},
        {"precisa de UTF-8",
         QStringLiteral("Promoção de março ✓ — ") + QString(60, QChar(0x00E7)) +
             QStringLiteral(" 😀 fim"),
         {QStringLiteral("Euro: €, seta: →, emoji: 😀"), QStringLiteral("ç e é também")},
         "UTF-8"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        ServidorSmtp& smtp = iniciar({});
        TSSLEmail::definirPortaStarttls(smtp.porta());

        TSSLEmail e = cliente();
        e.edSenderName = QStringLiteral("Loja Ação & Cia.");
        e.edToEmail = QStringLiteral("Bia Souza <bia@destino.test>");
        e.edCCEmail = QStringLiteral("carlos@destino.test; dani@destino.test");
        e.edBCCEmail = QStringLiteral("oculto@destino.test");
        e.edSubject = c.assunto;
        e.edBody = c.corpo;
        const QString erro = e.SendEmail();
        ASSERT_TRUE(erro.isEmpty()) << s(erro);

        const QList<MensagemSmtp> ms = smtp.mensagens();
        ASSERT_EQ(ms.size(), 1);
        EXPECT_EQ(ms[0].destinatarios, (QStringList{QStringLiteral("bia@destino.test"),
                                                    QStringLiteral("carlos@destino.test"),
                                                    QStringLiteral("dani@destino.test"),
                                                    QStringLiteral("oculto@destino.test")}));
        const QByteArray& bruto = ms[0].conteudo;
        EXPECT_FALSE(bruto.contains("oculto@"));
        const QByteArray cabecalho = bruto.left(bruto.indexOf("\r\n\r\n"));
        for (const QByteArray& linha : bruto.split('\n')) {
            EXPECT_LE(linha.size(), 79) << linha.constData();
            for (const char ch : linha)
                ASSERT_TRUE(uchar(ch) < 0x80) << "só ASCII na linha: " << linha.constData();
        }
        EXPECT_TRUE(cabecalho.contains("Content-Transfer-Encoding: quoted-printable"));

        const Lida l = lerComGMime(bruto);
        EXPECT_EQ(s(l.assunto), s(c.assunto)) << cabecalho.constData();
        EXPECT_EQ(s(l.nomeRemetente), "Loja Ação & Cia.");
        EXPECT_EQ(s(l.remetente), s(kConta));
        EXPECT_EQ(s(l.responderPara), s(kConta));
        EXPECT_EQ(s(l.para), "Bia Souza <bia@destino.test>");
        EXPECT_EQ(s(l.copia), "carlos@destino.test, dani@destino.test");
        EXPECT_FALSE(l.temBcc);
        EXPECT_EQ(s(l.charset), c.charset);
        EXPECT_EQ(s(l.texto), s(c.corpo.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")));
    }
}
