/*
 * Tests ClienteHttp against cpp-httplib servers running in the same process. Each test registers
 * handlers on a ServidorTeste, starts it on a free local port, and checks the RespostaHttp fields:
 * ok, status, corpo, texto(), erro and the flags for timeout, cancellation and size. Many error
 * texts are compared word for word. The fixture clears VEXILO_CA_BUNDLE, and TearDown switches
 * TdtmPrincipal's gMonitorarHTTP off, because the TLS and progress tests change these process-wide
 * settings. Certificados runs openssl to build a throwaway CA and server certificates for the TLS
 * cases.
 */
#include "net/ClienteHttp.h"

#include "HttplibTeste.h"
#include "PastaTeste.h"
#include "core/TdtmPrincipal.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <thread>

namespace {

class ClienteHttpTeste : public PastaTeste {
protected:
    // Runs the base fixture first, then saves and clears VEXILO_CA_BUNDLE so no outside bundle
    // decides which certificates are accepted.
    void SetUp() override {
        PastaTeste::SetUp();
        gAutoridadesAntes = qgetenv("VEXILO_CA_BUNDLE");
        qunsetenv("VEXILO_CA_BUNDLE");
    }
    // Switches progress monitoring off before restoring the bundle. The progress test turns it on
    // and would otherwise leave it on for later tests. A saved empty value comes back unset.
    void TearDown() override {
        TdtmPrincipal::instancia()->gMonitorarHTTP = false;
        if (gAutoridadesAntes.isEmpty())
            qunsetenv("VEXILO_CA_BUNDLE");
        else
            qputenv("VEXILO_CA_BUNDLE", gAutoridadesAntes);
        PastaTeste::TearDown();
    }
    QByteArray gAutoridadesAntes;
};

TEST_F(ClienteHttpTeste, postMultipartLevaCamposNaOrdemETambemArquivos) {
    ServidorTeste s;
    FormularioRecebido recebido;
    std::string tipo;
    // Uses the content-reader overload of Post so lerFormulario sees each part with its filename,
    // in arrival order. The results are read only after postMultipart has returned.
    s.servidor().Post("/receber", [&](const httplib::Request& req, httplib::Response& res,
                                      const httplib::ContentReader& leitor) {
        tipo = req.get_header_value("Content-Type");
        recebido = lerFormulario(req, leitor);
        res.set_content("recebido", "text/plain");
    });
    ASSERT_TRUE(s.iniciar());

    // Six bytes starting with NUL. The size is given explicitly so the array does not stop at the
    // first zero.
    gravar(QStringLiteral("anexo.bin"), QByteArray("\x00\x01\x02zip", 6));
    // The names are out of alphabetical order. The fields include an empty value, a value with CR
    // LF and separators, a disk file sent under another name, and in-memory data, so both order
    // and raw bytes must survive.
    const QList<CampoFormulario> campos = {
        CampoFormulario::texto(QStringLiteral("zeta"), QStringLiteral("último")),
        CampoFormulario::texto(QStringLiteral("action"), QStringLiteral("2")),
        CampoFormulario::texto(QStringLiteral("vazio"), QString()),
        CampoFormulario::texto(QStringLiteral("linhas"), QStringLiteral("a=b;;c\r\nd")),
        CampoFormulario::arquivo(QStringLiteral("arquivo"), caminho(QStringLiteral("anexo.bin")),
                                 QStringLiteral("lista.zip")),
        CampoFormulario::dados(QStringLiteral("memoria"), QStringLiteral("m.txt"), "conteúdo"),
    };
    const RespostaHttp r =
        ClienteHttp().postMultipart(s.base() + QStringLiteral("/receber"), campos);
    ASSERT_TRUE(r.ok) << r.erro.toStdString();
    EXPECT_EQ(r.status, 200);
    EXPECT_EQ(r.texto(), QStringLiteral("recebido"));

    // An rfind starting at position 0 that returns 0 means the header begins with the multipart
    // type.
    EXPECT_EQ(tipo.rfind("multipart/form-data", 0), 0u) << tipo;
    ASSERT_TRUE(recebido.multipart);
    const std::vector<std::pair<std::string, std::string>> esperado = {
        {"zeta", "último"},
        {"action", "2"},
        {"vazio", ""},
        {"linhas", "a=b;;c\r\nd"},
        {"arquivo", std::string("\x00\x01\x02zip", 6)},
        {"memoria", "conteúdo"},
    };
    EXPECT_EQ(recebido.campos, esperado);
    // There is one filename per field: empty for text fields, and the given name for the file and
    // data fields.
    EXPECT_EQ(recebido.nomesArquivo,
              (std::vector<std::string>{"", "", "", "", "lista.zip", "m.txt"}));

    // An unreadable file makes the request fail. The error names the file without its folder.
    const RespostaHttp semArquivo = ClienteHttp().postMultipart(
        s.base() + QStringLiteral("/receber"),
        {CampoFormulario::arquivo(QStringLiteral("a"), caminho(QStringLiteral("naoexiste.zip")))});
    EXPECT_FALSE(semArquivo.ok);
    EXPECT_EQ(semArquivo.erro, QStringLiteral("Não foi possível ler o arquivo naoexiste.zip."));
}

// trechoErro is a substring of the expected error. An empty string matches any error text,
// including the empty one for "/ok".
struct CasoGet {
    const char* caminho;
    bool ok;
    long status;
    const char* trechoErro;
};

TEST_F(ClienteHttpTeste, getDevolveCorpoEErrosHttpComoTexto) {
    ServidorTeste s;
    s.servidor().Get("/ok", [](const httplib::Request&, httplib::Response& res) {
        res.set_content("Usu\xe1rio n\xe3o encontrado", "text/plain"); // Windows-1252
    });
    s.servidor().Get("/quebrado", [](const httplib::Request&, httplib::Response& res) {
        res.status = 500;
        res.set_content("falhou feio", "text/plain");
    });
    ASSERT_TRUE(s.iniciar());
    const CasoGet casos[] = {
        {"/ok", true, 200, ""},
        {"/naoexiste", false, 404, "respondeu com o erro HTTP 404"},
        {"/quebrado", false, 500, "respondeu com o erro HTTP 500"},
    };
    for (const CasoGet& c : casos) {
        // A fresh client for each case, so no state carries over between requests.
        const RespostaHttp r = ClienteHttp().get(s.base() + QString::fromUtf8(c.caminho));
        EXPECT_EQ(r.ok, c.ok) << c.caminho;
        EXPECT_EQ(r.status, c.status) << c.caminho;
        EXPECT_TRUE(r.erro.contains(QString::fromUtf8(c.trechoErro))) << r.erro.toStdString();
        EXPECT_FALSE(
            r.erro.contains(QStringLiteral("/quebrado"))); // só o servidor, nunca o caminho
    }
    // texto() must turn the Windows-1252 bytes into accented text; decoding those bytes as UTF-8
    // would not produce it.
    EXPECT_EQ(ClienteHttp().get(s.base() + QStringLiteral("/ok")).texto(),
              QStringLiteral("Usuário não encontrado"));
    // An error status still keeps its body, so texto() returns what the server sent.
    EXPECT_EQ(ClienteHttp().get(s.base() + QStringLiteral("/quebrado")).texto(),
              QStringLiteral("falhou feio"));
}

TEST_F(ClienteHttpTeste, enderecosRecusadosOuInvalidosViramTexto) {
    int porta = 0;
    {
        ServidorTeste s; // uma porta que acabou de ser liberada: ninguém atende
        ASSERT_TRUE(s.iniciar());
        // The port is kept after the server's scope ends, so the request below goes to a port
        // nobody is listening on.
        porta = s.porta();
    }
    const RespostaHttp recusada =
        ClienteHttp().get(QStringLiteral("http://127.0.0.1:%1/x").arg(porta));
    EXPECT_FALSE(recusada.ok);
    // No HTTP reply means status stays 0, and the error names only the host.
    EXPECT_EQ(recusada.status, 0);
    EXPECT_EQ(recusada.erro, QStringLiteral("Não foi possível conectar ao servidor 127.0.0.1."));

    // Só http e https: nada de arquivos locais por um endereço vindo de configuração.
    const RespostaHttp arquivo = ClienteHttp().get(QStringLiteral("file:///etc/passwd"));
    // The file URL is rejected: the body stays empty and the error starts with the invalid-address
    // text.
    EXPECT_FALSE(arquivo.ok);
    EXPECT_TRUE(arquivo.corpo.isEmpty());
    EXPECT_TRUE(arquivo.erro.startsWith(QStringLiteral("Endereço inválido")))
        << arquivo.erro.toStdString();
}

// O tempo de leitura conta o silêncio, não a duração: um servidor que manda um pouco de
// cada vez não estoura; um que se cala estoura.
TEST_F(ClienteHttpTeste, tempoDeLeituraContaOSilencio) {
    ServidorTeste s;
    s.servidor().Get("/calado", [&](const httplib::Request&, httplib::Response& res) {
        // Sends nothing for 4 s, four times the 1 s limit. esperarOuParar ends early if the server
        // is stopping, so teardown is not held up.
        s.esperarOuParar(4000);
        res.set_content("tarde demais", "text/plain");
    });
    s.servidor().Get("/gotejando", [&](const httplib::Request&, httplib::Response& res) {
        res.set_chunked_content_provider(
            "text/plain", [&, n = 0](size_t, httplib::DataSink& sink) mutable {
                if (!s.esperarOuParar(250))
                    return false;
                sink.write("x", 1);
                if (++n == 8) // cerca de 2 s no total, o dobro do limite
                    sink.done();
                return true;
            });
    });
    ASSERT_TRUE(s.iniciar());
    ClienteHttp cliente;
    cliente.gTempoLeituraMs = 1000;

    const RespostaHttp calado = cliente.get(s.base() + QStringLiteral("/calado"));
    EXPECT_FALSE(calado.ok);
    EXPECT_TRUE(calado.tempoEsgotado);
    EXPECT_TRUE(calado.corpo.isEmpty());
    // The 1000 ms limit is shown in whole seconds, giving "1 segundos" in the message.
    EXPECT_EQ(calado.erro,
              QStringLiteral("O servidor 127.0.0.1 não respondeu em 1 segundos (tempo esgotado)."));

    const RespostaHttp gotejando = cliente.get(s.base() + QStringLiteral("/gotejando"));
    EXPECT_TRUE(gotejando.ok) << gotejando.erro.toStdString();
    // About 2 s in total, but no gap is longer than 250 ms, so all eight bytes arrive and the
    // request succeeds.
    EXPECT_EQ(gotejando.corpo, QByteArray(8, 'x'));
}

TEST_F(ClienteHttpTeste, progressoECancelamentoPelaJanelaDeProgresso) {
    const std::string grande(200000, 'v');
    ServidorTeste s;
    s.servidor().Get("/grande", [&](const httplib::Request&, httplib::Response& res) {
        res.set_content(grande, "application/octet-stream");
    });
    ASSERT_TRUE(s.iniciar());
    const QString url = s.base() + QStringLiteral("/grande");

    // Sem monitoramento, a janela não se mexe.
    EXPECT_TRUE(ClienteHttp().get(url).ok);
    // With monitoring off, gNotif keeps the zero maximum and position.
    EXPECT_EQ(gNotif.maximo, 0);
    EXPECT_EQ(gNotif.posicao, 0);

    TdtmPrincipal::instancia()->gMonitorarHTTP = true;
    const RespostaHttp r = ClienteHttp().get(url);
    ASSERT_TRUE(r.ok) << r.erro.toStdString();
    EXPECT_EQ(r.corpo.size(), 200000);
    // With monitoring on, the maximum and the position both reach the body size. The first caption
    // shows 200000 with a dot as the thousands separator.
    EXPECT_EQ(gNotif.maximo, 200000);
    EXPECT_EQ(gNotif.posicao, 200000);
    EXPECT_EQ(gNotif.legendas.value(0), QStringLiteral("Bytes enviados: 200.000"));

    // O usuário confirmou "Cancelar": a transferência para com erro e o pedido é consumido.
    gNotif.gCancelou = true;
    const RespostaHttp cancelada = ClienteHttp().get(url);
    EXPECT_FALSE(cancelada.ok);
    EXPECT_TRUE(cancelada.cancelado);
    EXPECT_EQ(cancelada.erro, QStringLiteral("Transferência cancelada pelo usuário."));
    EXPECT_FALSE(gNotif.gCancelou);

    // Numa linha de fundo os ganchos (que processam eventos da interface) ficam de fora.
    gNotif.gCancelou = true;
    RespostaHttp fundo;
    // On a background thread the request succeeds and the pending cancel is left untouched.
    std::thread linha([&] { fundo = ClienteHttp().get(url); });
    linha.join();
    EXPECT_TRUE(fundo.ok) << fundo.erro.toStdString();
    EXPECT_TRUE(gNotif.gCancelou);
}

// ---- TLS ----------------------------------------------------------------------------

// Uma autoridade de teste e dois certificados de servidor assinados por ela: um para
// 127.0.0.1 e outro para um nome que não é o do servidor.
class Certificados {
public:
    // Writes an extension file and creates a self-signed P-256 CA valid for 2 days. Then, for
    // "certo" and for "errado", it creates a key and a CSR and signs the CSR with the CA, using
    // the extension section of the same name. The first openssl failure returns false and leaves
    // stderr in erro.
    bool gerar() {
        if (!gDir.isValid())
            return false;
        const QString ext = arquivo(QStringLiteral("ext.cnf"));
        QFile f(ext);
        if (!f.open(QIODevice::WriteOnly))
            return false;
        f.write("[certo]\nsubjectAltName=IP:127.0.0.1,DNS:localhost\nbasicConstraints=CA:FALSE\n"
                "extendedKeyUsage=serverAuth\n"
                "[errado]\nsubjectAltName=DNS:outro.exemplo.com.br\nbasicConstraints=CA:FALSE\n"
                "extendedKeyUsage=serverAuth\n");
        f.close();
        // Shared arguments: a new EC key on prime256v1, written without a passphrase (-nodes) so
        // httplib can load it directly.
        const QStringList ec = {
            QStringLiteral("-newkey"), QStringLiteral("ec"), QStringLiteral("-pkeyopt"),
            QStringLiteral("ec_paramgen_curve:prime256v1"), QStringLiteral("-nodes")};
        if (!openssl(QStringList{"req", "-x509"} + ec +
                     QStringList{"-keyout", arquivo("ca.key"), "-out", ca(), "-days", "2", "-subj",
                                 "/CN=Vexilo Teste CA", "-addext",
                                 "basicConstraints=critical,CA:TRUE", "-addext",
                                 "keyUsage=critical,keyCertSign,cRLSign"}))
            return false;
        for (const QString& nome : {QStringLiteral("certo"), QStringLiteral("errado")}) {
            if (!openssl(QStringList{"req"} + ec +
                         QStringList{"-keyout", chave(nome), "-out", arquivo(nome + ".csr"),
                                     "-subj", "/CN=" + nome}))
                return false;
            // -CAcreateserial creates the CA serial file in the same temporary folder on the first
            // signing.
            if (!openssl({"x509", "-req", "-in", arquivo(nome + ".csr"), "-CA", ca(), "-CAkey",
                          arquivo("ca.key"), "-CAcreateserial", "-out", certificado(nome), "-days",
                          "2", "-extfile", ext, "-extensions", nome}))
                return false;
        }
        return true;
    }
    QString ca() const { return arquivo(QStringLiteral("ca.pem")); }
    QString certificado(const QString& nome) const {
        return arquivo(nome + QStringLiteral(".pem"));
    }
    QString chave(const QString& nome) const { return arquivo(nome + QStringLiteral(".key")); }
    // Holds stderr from the openssl call that failed. It stays empty when no call fails.
    QString erro;

private:
    QString arquivo(const QString& nome) const { return gDir.filePath(nome); }
    // Runs openssl from PATH with a 30 s limit. A timeout or a nonzero exit code counts as
    // failure.
    bool openssl(const QStringList& args) {
        QProcess p;
        p.start(QStringLiteral("openssl"), args);
        if (!p.waitForFinished(30000) || p.exitCode() != 0) {
            erro = QString::fromLocal8Bit(p.readAllStandardError());
            return false;
        }
        return true;
    }
    // A temporary folder removed together with the object. If it could not be created, gerar
    // returns false.
    QTemporaryDir gDir;
};

struct CasoTls {
    const char* nome;
    const char* certificado; // "certo" ou "errado"
    bool confiarNaCa;
    bool ok;
};

TEST_F(ClienteHttpTeste, tlsSempreConfereCertificadoENome) {
    Certificados cert;
    ASSERT_TRUE(cert.gerar()) << cert.erro.toStdString();
    const CasoTls casos[] = {
        {"CA de teste confiada e nome certo", "certo", true, true},
        {"CA desconhecida do sistema", "certo", false, false},
        {"certificado de outro nome", "errado", true, false},
    };
    for (const CasoTls& c : casos) {
        SCOPED_TRACE(c.nome);
        const QString nome = QString::fromUtf8(c.certificado);
        // A new TLS server for each case, loaded with that case's certificate and key. is_valid is
        // false if they could not be loaded.
        auto tls =
            std::make_unique<httplib::SSLServer>(cert.certificado(nome).toLocal8Bit().constData(),
                                                 cert.chave(nome).toLocal8Bit().constData());
        ASSERT_TRUE(tls->is_valid());
        tls->Get("/seguro", [](const httplib::Request&, httplib::Response& res) {
            res.set_content("segredo entregue", "text/plain");
        });
        // Ownership moves into ServidorTeste, which stops the server at the end of each iteration.
        ServidorTeste s(std::move(tls));
        ASSERT_TRUE(s.iniciar());
        // The bundle is set or cleared for each case before the request, so one case's trust
        // setting does not leak into the next.
        if (c.confiarNaCa)
            qputenv("VEXILO_CA_BUNDLE", QFile::encodeName(cert.ca()));
        else
            qunsetenv("VEXILO_CA_BUNDLE");

        const RespostaHttp r =
            ClienteHttp().get(s.base(QStringLiteral("https")) + QStringLiteral("/seguro"));
        EXPECT_EQ(r.ok, c.ok) << r.erro.toStdString();
        if (c.ok) {
            EXPECT_EQ(r.texto(), QStringLiteral("segredo entregue"));
        } else {
            // On rejection no body is returned, and the error must mention the security
            // certificate.
            EXPECT_TRUE(r.corpo.isEmpty());
            EXPECT_TRUE(r.erro.contains(QStringLiteral("certificado de segurança")))
                << r.erro.toStdString();
        }
    }
}

// O limite de tamanho vale com e sem Content-Length; o tipo do conteúdo vem como veio.
TEST_F(ClienteHttpTeste, limiteDeTamanhoETipoDoConteudo) {
    ServidorTeste s;
    // Atomic because the provider runs on the server thread, while the test reads the total after
    // the requests.
    std::atomic<size_t> enviado{0};
    s.servidor().Get("/pagina", [](const httplib::Request&, httplib::Response& res) {
        res.set_content("<p>ok</p>", "text/html; charset=utf-8");
    });
    // "/grande" sends 300 KB with a Content-Length. "/pedacos" streams 16 KB chunks without a
    // length until a write fails or 64 MB has been sent.
    s.servidor().Get("/grande", [](const httplib::Request&, httplib::Response& res) {
        res.set_content(std::string(300 * 1024, 'x'), "text/html");
    });
    s.servidor().Get("/pedacos", [&](const httplib::Request&, httplib::Response& res) {
        res.set_chunked_content_provider("text/html", [&](size_t, httplib::DataSink& sink) {
            const std::string pedaco(16 * 1024, 'y');
            enviado += pedaco.size();
            return sink.write(pedaco.data(), pedaco.size()) && enviado < 64u * 1024 * 1024;
        });
    });
    ASSERT_TRUE(s.iniciar());
    ClienteHttp cliente;
    // A 100 KB limit, smaller than the 300 KB page and than the first few chunks of the stream.
    cliente.gTamanhoMaximo = 100 * 1024;

    const RespostaHttp pagina = cliente.get(s.base() + QStringLiteral("/pagina"));
    EXPECT_TRUE(pagina.ok);
    EXPECT_FALSE(pagina.excedeuTamanho);
    EXPECT_EQ(pagina.tipoConteudo, QStringLiteral("text/html; charset=utf-8"));

    // Both routes must fail with excedeuTamanho, keep at most 100 KB of body, and give the same
    // error with the limit in KB.
    for (const char* caminho : {"/grande", "/pedacos"}) {
        const RespostaHttp r = cliente.get(s.base() + QString::fromUtf8(caminho));
        EXPECT_FALSE(r.ok) << caminho;
        EXPECT_TRUE(r.excedeuTamanho) << caminho;
        EXPECT_LE(r.corpo.size(), 100 * 1024) << caminho;
        EXPECT_EQ(r.erro, QStringLiteral("A resposta do servidor 127.0.0.1 passou do tamanho "
                                         "máximo aceito (100 KB)."));
    }
    // Less than 8 MB sent shows that the client dropped the stream early instead of draining it up
    // to the 64 MB cap.
    EXPECT_LT(enviado.load(), 8u * 1024 * 1024);

    // Sem limite, o corpo grande vem inteiro.
    cliente.gTamanhoMaximo = 0;
    EXPECT_EQ(cliente.get(s.base() + QStringLiteral("/grande")).corpo.size(), 300 * 1024);
}

} // namespace
