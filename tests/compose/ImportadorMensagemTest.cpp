/*
 * Tests the message importer against a local HTTP test server. Each route registered in SetUp
 * imitates one server behaviour: a normal page, another charset, error statuses, a wrong content
 * type, a blank body, a redirect, a slow reply, and oversized and endless bodies. importar starts
 * one download, waits for either the importada or the recusada signal and packs the result. The
 * fixture's atomics are read and written both by the test and by the route handlers, which run on
 * the server's own threads.
 */
#include "compose/ImportadorMensagem.h"

#include "../net/HttplibTeste.h"
#include "PastaTeste.h"

#include <QSignalSpy>
#include <QTest>

namespace {

class ImportadorMensagemTest : public PastaTeste {
protected:
    void SetUp() override {
        PastaTeste::SetUp();
        // Routes are registered before iniciar at the end of SetUp starts the server.
        auto& s = gServidor.servidor();
        s.Get("/msg", [](const httplib::Request&, httplib::Response& res) {
            res.set_content("<html><body><p>Promoção de março</p></body></html>",
                            "text/html; charset=utf-8");
        });
        // An uppercase content type with a non-UTF-8 charset. The test expects the same text as
        // the UTF-8 page, so the type is matched without case and the body is decoded by the
        // declared charset.
        s.Get("/windows", [](const httplib::Request&, httplib::Response& res) {
            res.set_content("<p>Promo\xe7\xe3o</p>", "TEXT/HTML; charset=windows-1252");
        });
        s.Get("/naoexiste", [](const httplib::Request&, httplib::Response& res) {
            res.status = 404;
            res.set_content("<html><body><h1>404 Not Found</h1></body></html>", "text/html");
        });
        s.Get("/quebrado", [](const httplib::Request&, httplib::Response& res) {
            res.status = 503;
            res.set_content("<html><body>Em manutenção</body></html>", "text/html");
        });
        s.Get("/texto", [](const httplib::Request&, httplib::Response& res) {
            res.set_content("não é html", "text/plain");
        });
        s.Get("/vazio", [](const httplib::Request&, httplib::Response& res) {
            res.set_content("  \r\n", "text/html");
        });
        s.Get("/redireciona",
              [](const httplib::Request&, httplib::Response& res) { res.set_redirect("/msg"); });
        // Reads gDemoraLento when the request arrives, so a test that lowers it beforehand gets a
        // faster reply.
        s.Get("/lento", [this](const httplib::Request&, httplib::Response& res) {
            gServidor.esperarOuParar(gDemoraLento);
            res.set_content("<p>tarde demais</p>", "text/html");
        });
        // Um corpo enorme de uma vez (com Content-Length) e um em pedaços, sem fim à vista.
        s.Get("/enorme", [](const httplib::Request&, httplib::Response& res) {
            // 3 MB sent with a Content-Length, three times the 1 MB limit used in the size test.
            res.set_content(std::string(3 * 1024 * 1024, 'x'), "text/html");
        });
        s.Get("/sem-fim", [this](const httplib::Request&, httplib::Response& res) {
            // Streams 64 KB chunks and adds each one to gEnviado. Returning false ends the stream
            // once a write fails or 200 MB have gone out, so the handler cannot run forever.
            res.set_chunked_content_provider("text/html", [this](size_t, httplib::DataSink& sink) {
                const std::string pedaco(64 * 1024, 'y');
                gEnviado += pedaco.size();
                return sink.write(pedaco.data(), pedaco.size()) && gEnviado < 200u * 1024 * 1024;
            });
        });
        ASSERT_TRUE(gServidor.iniciar());
    }

    struct Resultado {
        bool importada = false;
        QString html;
        QString erro;
    };
    // If neither signal arrives within 20 s, the Resultado stays empty and the caller's
    // expectations fail.
    Resultado importar(ImportadorMensagem& imp, const QString& caminho) {
        QSignalSpy ok(&imp, &ImportadorMensagem::importada);
        QSignalSpy falhou(&imp, &ImportadorMensagem::recusada);
        const QString url = gServidor.base() + caminho;
        EXPECT_TRUE(imp.importarMensagem(url));
        // qWaitFor processes events while it waits, so queued signals can be delivered.
        EXPECT_TRUE(QTest::qWaitFor([&] { return ok.count() + falhou.count() > 0; }, 20000));
        Resultado r;
        if (!ok.isEmpty()) {
            r.importada = true;
            // importada carries the requested URL first and the HTML second. For recusada the
            // reason is the second argument.
            EXPECT_EQ(ok.first().at(0).toString(), url);
            r.html = ok.first().at(1).toString();
        } else if (!falhou.isEmpty()) {
            r.erro = falhou.first().at(1).toString();
        }
        // Either outcome must leave the importer free for another call.
        EXPECT_FALSE(imp.ocupado());
        return r;
    }

    ServidorTeste gServidor;
    // Lets the size test check how much the endless route actually produced.
    std::atomic<size_t> gEnviado{0};
    // The 3000 ms default outlasts the 300 ms read limit of the timeout test.
    std::atomic<int> gDemoraLento{3000};
};

TEST_F(ImportadorMensagemTest, paginaHtmlCompletaViraMensagem) {
    ImportadorMensagem imp;
    Resultado r = importar(imp, QStringLiteral("/msg"));
    EXPECT_TRUE(r.importada) << r.erro.toStdString();
    EXPECT_EQ(r.html, QStringLiteral("<html><body><p>Promoção de março</p></body></html>"));

    r = importar(imp, QStringLiteral("/windows"));
    EXPECT_TRUE(r.importada) << r.erro.toStdString();
    EXPECT_EQ(r.html, QStringLiteral("<p>Promoção</p>"));

    // importar checks that the signal reports the URL that was asked for, so after a redirect the
    // original /redireciona address is still reported.
    r = importar(imp, QStringLiteral("/redireciona"));
    EXPECT_TRUE(r.importada) << r.erro.toStdString();
    EXPECT_EQ(r.html, QStringLiteral("<html><body><p>Promoção de março</p></body></html>"));
}

TEST_F(ImportadorMensagemTest, paginasDeErroSaoRecusadasComOMotivo) {
    ImportadorMensagem imp;
    const struct {
        const char* caminho;
        const char* trecho;
    } casos[] = {
        {"/naoexiste", "respondeu com o erro HTTP 404"},
        {"/quebrado", "respondeu com o erro HTTP 503"},
        {"/texto", "não é uma mensagem em HTML (o servidor mandou \"text/plain\")"},
        {"/vazio", "devolveu uma mensagem vazia"},
    };
    // One importer is reused across all cases, so each refusal must leave it ready for the next.
    for (const auto& c : casos) {
        const Resultado r = importar(imp, QString::fromUtf8(c.caminho));
        EXPECT_FALSE(r.importada) << c.caminho;
        EXPECT_TRUE(r.erro.contains(QString::fromUtf8(c.trecho))) << r.erro.toStdString();
    }
}

TEST_F(ImportadorMensagemTest, servidorCaladoEsgotaOTempo) {
    ImportadorMensagem::Limites limites;
    // A 300 ms read limit against a route that waits 3000 ms.
    limites.leituraMs = 300;
    ImportadorMensagem imp(limites);
    const Resultado r = importar(imp, QStringLiteral("/lento"));
    EXPECT_FALSE(r.importada);
    EXPECT_TRUE(r.erro.contains(QStringLiteral("tempo esgotado"))) << r.erro.toStdString();
}

TEST_F(ImportadorMensagemTest, respostaEnormeParaNoLimite) {
    ImportadorMensagem::Limites limites;
    // 1024 * 1024 bytes, which the refusal message states as 1024 KB.
    limites.tamanhoMaximo = 1024 * 1024;
    ImportadorMensagem imp(limites);
    for (const char* caminho : {"/enorme", "/sem-fim"}) {
        const Resultado r = importar(imp, QString::fromUtf8(caminho));
        EXPECT_FALSE(r.importada) << caminho;
        EXPECT_TRUE(r.erro.contains(QStringLiteral("passou do tamanho máximo aceito (1024 KB)")))
            << r.erro.toStdString();
    }
    // A transferência parou perto do limite, não depois de baixar tudo.
    EXPECT_LT(gEnviado.load(), 16u * 1024 * 1024);
}

TEST_F(ImportadorMensagemTest, umaImportacaoDeCadaVez) {
    ImportadorMensagem::Limites limites;
    limites.leituraMs = 5000;
    ImportadorMensagem imp(limites);
    // 600 ms is well inside the 5000 ms read limit, yet long enough that the second call below
    // happens while the first is still running.
    gDemoraLento = 600;
    QSignalSpy falhou(&imp, &ImportadorMensagem::recusada);
    QSignalSpy ok(&imp, &ImportadorMensagem::importada);
    ASSERT_TRUE(imp.importarMensagem(gServidor.base() + QStringLiteral("/lento")));
    EXPECT_TRUE(imp.ocupado());
    // A second import while one is busy is refused at once with false, not queued.
    EXPECT_FALSE(imp.importarMensagem(gServidor.base() + QStringLiteral("/msg")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return ok.count() + falhou.count() > 0; }, 20000));
    // Only one result arrives, and it is the slow page's.
    EXPECT_EQ(ok.count(), 1); // a lenta, que chegou dentro do tempo
    EXPECT_EQ(ok.first().at(1).toString(), QStringLiteral("<p>tarde demais</p>"));
}

} // namespace
