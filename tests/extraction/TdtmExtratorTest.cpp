/*
 * Tests TdtmExtrator::getPageLinks. Table-driven cases pin down which href targets are accepted,
 * how relative links are resolved against the base URL, and the sorted, deduplicated, CRLF-joined
 * output. Other tests cover the cap per end marker and the gProcessados set, which persists across
 * calls on one extractor. When the HTML argument is empty, the extractor fetches the base URL
 * itself. PaginaUnica supplies a one-shot loopback HTTP server for that path and records the raw
 * request so its headers can be checked; it must outlive the getPageLinks call that uses it.
 */
#include "extraction/TdtmExtrator.h"

#include <QString>
#include <QStringList>
#include <arpa/inet.h>
#include <atomic>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace {

// A fresh extractor per call keeps links remembered in gProcessados by one case from suppressing
// the same link in another case.
QString links(const QString& urlbase, const QString& html) {
    TdtmExtrator e;
    return e.getPageLinks(urlbase, html);
}

// Joins with CRLF but adds no trailing separator, matching the getPageLinks output, whereas the
// e-mail extractor ends every line with CRLF.
QString juntar(std::initializer_list<const char*> l) {
    QStringList r;
    for (const char* s : l)
        r << QString::fromUtf8(s);
    return r.join(QLatin1String("\r\n"));
}

// Servidor HTTP mínimo em 127.0.0.1: responde uma vez a um pedido qualquer com o status e
// o corpo dados, e fecha.
class PaginaUnica {
public:
    // Binding to port 0 lets the kernel pick a free port, which getsockname then reads back. If
    // bind or listen fails, gPorta stays 0 and no thread starts, which the tests catch with
    // ASSERT_GT on porta().
    PaginaUnica(int status, std::string corpo) {
        gSocket = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        a.sin_port = 0;
        if (::bind(gSocket, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 ||
            ::listen(gSocket, 4) != 0)
            return;
        socklen_t n = sizeof a;
        ::getsockname(gSocket, reinterpret_cast<sockaddr*>(&a), &n);
        gPorta = ntohs(a.sin_port);
        // Accepts a single connection, stores the request in gPedido, and answers with the given
        // status and an exact Content-Length before closing. The body is captured by value so it
        // outlives the constructor argument.
        gLinha = std::thread([this, status, corpo] {
            const int c = ::accept(gSocket, nullptr, nullptr);
            if (c < 0)
                return;
            std::string pedido;
            char buf[4096];
            // Reads only up to the blank line that ends the headers. A read of 0 or an error also
            // ends the loop, so a client that closes early cannot hang the thread.
            while (pedido.find("\r\n\r\n") == std::string::npos) {
                const ssize_t r = ::read(c, buf, sizeof buf);
                if (r <= 0)
                    break;
                pedido.append(buf, size_t(r));
            }
            gPedido = pedido;
            const std::string resposta =
                "HTTP/1.1 " + std::to_string(status) +
                " X\r\nContent-Type: text/html\r\nContent-Length: " + std::to_string(corpo.size()) +
                "\r\nConnection: close\r\n\r\n" + corpo;
            (void)::write(c, resposta.data(), resposta.size());
            ::close(c);
        });
    }
    // Shutting down and closing the listening socket lets a thread still blocked in accept return
    // through its c < 0 branch, so join does not wait forever when no request arrived.
    ~PaginaUnica() {
        ::shutdown(gSocket, SHUT_RDWR);
        ::close(gSocket);
        if (gLinha.joinable())
            gLinha.join();
    }
    int porta() const { return gPorta; }
    // Written by the serving thread; read it only after getPageLinks has returned, when the answer
    // has already been sent.
    std::string gPedido;

private:
    int gSocket = -1;
    int gPorta = 0;
    std::thread gLinha;
};

} // namespace

TEST(TdtmExtrator, regrasDeAceitacaoDosLinks) {
    struct Caso {
        const char* nome;
        const char* urlbase;
        const char* html;
        QString esperado;
    } casos[] = {
        {"link contido num já processado é pulado", "",
         R"(<a href="http://exemplo/ab">x</a> <a href="http://exemplo/a">y</a>)",
         "http://exemplo/ab"},
        {"pdf, imagem e javascript ficam de fora", "",
         R"js(<a href="http://x/doc.pdf">a</a><a href="javascript:abrir()">b</a>)js"
         R"(<a href="http://x/foto.jpg">c</a><a href="http://x/ok">d</a>)",
         "http://x/ok"},
        {"atributo target depois do alvo", "",
         R"(<a href="http://x/pagina?id=1" target="_blank">x</a>)", "http://x/pagina?id=1"},
        // A cerquilha é apagada, não cortada.
        {"cerquilha some do alvo", "", R"(<a href="http://x/p#topo">x</a>)", "http://x/ptopo"},
        // Sem '">' em lugar nenhum, o primeiro marcador não acha fim e gasta o "href=".
        {"alvo entre apóstrofos sem outro fim", "", R"(<a href='http://x/p'>x</a>)", ""},
        {"sites excluídos", "",
         R"(<a href="http://www.mercadolivre.com.br/oferta">a</a><a href="http://pt.wikipedia.org/x">b</a>)",
         ""},
        {"relativo no host da página", "http://www.loja.com.br/promo/index.html",
         R"(<a href="contato.html">a</a><a href="/sobre">b</a><a href="../voltar.html">c</a>)",
         // "/../" vira "//": o "../" é trocado por "/" depois de o link ficar absoluto
         juntar({"http://www.loja.com.br//voltar.html", "http://www.loja.com.br/contato.html",
                 "http://www.loja.com.br/sobre"})},
        {"host sem barra final", "https://www.loja.com.br", R"(<a href="x.html">a</a>)",
         "http://www.loja.com.br/x.html"},
        // Sem host (o rastreamento): o relativo vira um endereço que não existe no corpo.
        {"relativo e mailto sem host", "",
         R"(<a href="contato.html">a</a><a href="mailto:x@y.com.br">b</a>)",
         juntar({"http:///contato.html", "http:///mailto:x@y.com.br"})},
        {"ordem alfabética sem diferenciar caixa, cada um uma vez", "",
         R"(<a href="http://c.com/">1</a><a href="http://A.com/">2</a>)"
         R"(<a href="http://b.com/">3</a><a href="http://b.com/">4</a>)",
         juntar({"http://A.com/", "http://b.com/", "http://c.com/"})},
        {"HREF em maiúsculas não conta", "", R"(<A HREF="http://x/maiusculo">x</A>)", ""},
    };
    // Compared as std::string so a mismatch prints readable text together with the case name.
    for (const Caso& c : casos)
        EXPECT_EQ(links(QString::fromUtf8(c.urlbase), QString::fromUtf8(c.html)).toStdString(),
                  c.esperado.toStdString())
            << c.nome;
}

TEST(TdtmExtrator, cadaMarcadorDeFimLevaNoMaximoCemLinks) {
    // 310 links com um título depois do alvo: cada um dos três marcadores de fim consegue
    // ler esse formato, e cada um tem cem voltas; os dez últimos ficam de fora.
    QString html;
    // The numbers are zero-padded to three digits so alphabetical output order equals document
    // order: p000 comes first and p299 is the last one kept.
    for (int i = 0; i < 310; ++i)
        html += QStringLiteral("<a href=\"http://s/p%1\" title=\"t\">x</a>\n")
                    .arg(i, 3, 10, QLatin1Char('0'));
    // Splitting on CRLF gives exactly the links because the result has no trailing separator to
    // produce an empty last entry.
    const QStringList achados = links(QString(), html).split(QLatin1String("\r\n"));
    ASSERT_EQ(achados.size(), 300);
    EXPECT_EQ(achados.first(), QStringLiteral("http://s/p000"));
    EXPECT_EQ(achados.last(), QStringLiteral("http://s/p299"));
}

// gProcessados belongs to the extractor object, so a link returned once is dropped on the next
// scan of the same HTML until the set is cleared.
TEST(TdtmExtrator, processadosValemEntreVarredurasAteSeremLimpos) {
    TdtmExtrator e;
    const QString html = QStringLiteral(R"(<a href="http://x/promo">a</a>)");
    EXPECT_EQ(e.getPageLinks(QString(), html), QStringLiteral("http://x/promo"));
    EXPECT_EQ(e.getPageLinks(QString(), html), QString());
    e.gProcessados.clear();
    EXPECT_EQ(e.getPageLinks(QString(), html), QStringLiteral("http://x/promo"));
}

// Passing an empty HTML string makes getPageLinks download the base URL. The relative link
// resolves against the scheme, host and port only, so the /inicio path is dropped.
TEST(TdtmExtrator, semConteudoBuscaAPagina) {
    PaginaUnica pagina(200,
                       R"(<html><a href="http://x/a">a</a><a href="contato.html">c</a></html>)");
    ASSERT_GT(pagina.porta(), 0);
    const QString base = QStringLiteral("http://127.0.0.1:%1/inicio").arg(pagina.porta());
    TdtmExtrator e;
    EXPECT_EQ(e.getPageLinks(base, QString()),
              QStringLiteral("http://127.0.0.1:%1/contato.html\r\nhttp://x/a").arg(pagina.porta()));
    // The token must appear somewhere in the request headers the server received.
    EXPECT_NE(pagina.gPedido.find("Firefox/12.0"), std::string::npos) << pagina.gPedido;
}

// A 500 status yields no links even though the body contains one, so an error response contributes
// nothing.
TEST(TdtmExtrator, buscaQueFalhaDaVazio) {
    PaginaUnica erro(500, R"(<a href="http://x/a">a</a>)");
    ASSERT_GT(erro.porta(), 0);
    TdtmExtrator e;
    EXPECT_EQ(e.getPageLinks(QStringLiteral("http://127.0.0.1:%1/").arg(erro.porta()), QString()),
              QString());
    // Porta fechada: nenhuma resposta.
    int porta = 0;
    {
        // The server goes out of scope before the request is made, so its port is closed when
        // getPageLinks connects and the fetch gets no response.
        PaginaUnica fechada(200, "");
        porta = fechada.porta();
    }
    EXPECT_EQ(e.getPageLinks(QStringLiteral("http://127.0.0.1:%1/").arg(porta), QString()),
              QString());
}
