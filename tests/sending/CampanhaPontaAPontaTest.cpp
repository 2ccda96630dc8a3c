// A campanha de ponta a ponta: mil destinatários, modo Normal, uma lista de exclusão,
// rastreamento e rodapé; a preparação enche a caixa de saída de verdade e a caixa entrega
// ao servidor SMTP de teste. Cada destinatário recebe a sua mensagem: o nome dele, uma
// das variantes do texto aleatório, os links rastreados e assinados, o pixel, o rodapé
// com o link de descadastramento dele e as imagens embutidas.

#include "../lists/ListaTeste.h"
#include "ControladorCaixaSaidaTeste.h"
#include "LeituraMimeTeste.h"
#include "compose/CLNegGrid.h"
#include "net/AssinaturaClique.h"
#include "sending/CaixaPreparacaoControlador.h"
#include "sending/PreparacaoCampanha.h"

#include <QRegularExpression>
#include <QSet>

namespace {

// Fills a buffer with the byte pattern (i * 37 + semente) & 0xFF, so one seed always gives the
// same bytes and seeds 1 and 2 give different images; with seed 1, byte 0 is 1, byte 1 is 38 and
// byte 7 wraps from 260 to 4.
QByteArray bytesImagem(int tamanho, char semente) {
    QByteArray b(tamanho, '\0');
    for (int i = 0; i < tamanho; ++i)
        b[i] = char((i * 37 + semente) & 0xFF);
    return b;
}

// Depth-first search that checks the object itself before its children, in index order, and
// returns the first match, or nullptr when nothing in the tree has that type; the checks use it to
// find the HTML and text parts however deeply they are nested.
GMimeObject* parteDoTipo(GMimeObject* o, const QString& tipo) {
    if (tipoDe(o) == tipo)
        return o;
    for (int i = 0; i < qtdPartes(o); ++i)
        if (GMimeObject* p = parteDoTipo(parte(o, i), tipo))
            return p;
    return nullptr;
}

// The same key goes to the preparation as the tracking secret and to AssinaturaClique::assinatura
// in the checks, so the expected signature matches the sent one only if both sides sign with it.
const QString kSegredo =
    QStringLiteral("3f1c9a7e5b2d4f608e1a3c5b7d9f0e2a4c6b8d0f1e3a5c7b9d2f4e6a8c0b1d3f");

} // namespace

class CampanhaPontaAPonta : public CaixaSaidaTeste {};

TEST_F(CampanhaPontaAPonta, milDestinatariosRecebemCadaUmASuaMensagem) {
    const int total = 1000;
    ServidorSmtp& s = servidor();
    salvarConta('a', s, 1000000, 1000000);
    catalogo(4);
    ControladorCaixaSaida& caixa = iniciar();

    // Both images are 30 KiB but come from different seeds, so the byte comparisons of the two
    // inline parts tell which file ended up in which part.
    const QByteArray png = bytesImagem(30 * 1024, 1);
    const QByteArray jpg = bytesImagem(30 * 1024, 2);
    gravar(QStringLiteral("imagens/logo.png"), png);
    gravar(QStringLiteral("imagens/foto.jpg"), jpg);

    ListaTrabalho lista;
    QList<QStringList> linhas;
    // Each row has four columns, with the address in the third and the name in the fourth; row i
    // gets cliente<i>@destino.test and "Cliente <i>".
    for (int i = 1; i <= total; ++i)
        linhas.append({QString(), QString(), QStringLiteral("cliente%1@destino.test").arg(i),
                       QStringLiteral("Cliente %1").arg(i)});
    // The two rows covered by the exclusion list go into the middle of the list, making 1002 rows,
    // of which 2 must be dropped and 1000 delivered.
    linhas.insert(500, {QString(), QString(), QStringLiteral("saiu@destino.test"), "Saiu"});
    linhas.insert(10, {QString(), QString(), QStringLiteral("x@bloqueado.test"), "Bloq"});
    carregarLinhas(lista, linhas);

    EntradaPreparacao e;
    // The body mixes the #nome marker, a {Olá|Oi} choice, a link whose query is written with
    // &amp;, and two images given by local path that must come out as cid: references.
    e.html = QStringLiteral("<html><body><img src=\"%1\"><p>{Olá|Oi} #nome,</p>"
                            "<p>Veja a <a href=\"https://loja.exemplo.com.br/ofertas?c=7&amp;p=2\">"
                            "oferta</a>.</p><img src=\"%2\"></body></html>")
                 .arg(caminho(QStringLiteral("imagens/logo.png")),
                      caminho(QStringLiteral("imagens/foto.jpg")));
    e.assunto = QStringLiteral("[[nome]], {uma oferta|uma promoção} para você");
    e.versaoTexto = QStringLiteral("{Olá|Oi} [[nome]], veja a oferta.");
    e.formato = 1;
    e.nomeRemetente = QStringLiteral("Loja Exemplo");
    e.emailResposta = QStringLiteral("sac@loja.test");
    e.rastreamento.ativo = e.rastreamento.incluirEmail = e.rastreamento.incluirNome = true;
    e.rastreamento.incluirCampanha = true;
    e.rastreamento.user = QStringLiteral("42");
    e.baseRastreamento = QStringLiteral("https://servicos.exemplo.com.br");
    e.segredoRastreamento = kSegredo;
    e.usarDescadastramento = true;
    e.codigoDescadastramento = QStringLiteral("ABC123DEF456");
    e.textoDescadastramento =
        QStringLiteral("Para sair, <a href=\"[[link_descadastro]]?action=4&email=[[email]]&"
                       "idlista=1&coduser=#coduser\">clique aqui</a>");
    e.paginaDescadastramento = QStringLiteral("https://servicos.exemplo.com.br/sair");
    e.usarExclusao = true;
    // One exact address and one wildcard for a whole domain; each matches one of the inserted
    // rows, hence excluidos == 2.
    e.exclusao.adicionar(QStringLiteral("saiu@destino.test"));
    e.exclusao.adicionar(QStringLiteral("*@bloqueado.test"));

    CaixaPreparacaoControlador adaptador(caixa);
    CLNegGrid grid(5);
    PreparacaoCampanha p(lista, &adaptador, grid);
    ASSERT_TRUE(p.EnviaParaOutbox(e, 1));
    // Preparation runs in the background and may take up to 120 seconds; the summary is read only
    // after it finishes.
    ASSERT_TRUE(p.esperar(120000));
    EXPECT_EQ(p.ultimoResumo().mensagens, total);
    EXPECT_EQ(p.ultimoResumo().excluidos, 2);
    EXPECT_FALSE(caixa.pausado());

    // Delivery is checked apart from preparation: the SMTP server must receive all 1000 messages
    // within 240 seconds, and on timeout the failure shows how many arrived.
    ASSERT_TRUE(QTest::qWaitFor([&] { return s.mensagens().size() >= total; }, 240000))
        << s.mensagens().size();
    // The outbox must then drain completely, so no message is left queued after sending.
    ASSERT_TRUE(QTest::qWaitFor([&] { return naCaixa().isEmpty(); }, 30000));

    // The number captured from the address rebuilds the expected name, which proves each message
    // carries its own recipient's name; neither excluded address matches this pattern, so
    // delivering one of them fails at the check below.
    const QRegularExpression reNumero(QStringLiteral("^cliente(\\d+)@destino\\.test$"));
    // recebidos catches duplicate and missing recipients; saudacoes and assuntosVistos collect the
    // variants chosen for the greeting and the subject.
    QSet<QString> recebidos, saudacoes, assuntosVistos;
    for (const MensagemSmtp& m : s.mensagens()) {
        ASSERT_EQ(m.destinatarios.size(), 1);
        const QString para = m.destinatarios.first();
        const QRegularExpressionMatch n = reNumero.match(para);
        ASSERT_TRUE(n.hasMatch()) << para.toStdString();
        EXPECT_FALSE(recebidos.contains(para)) << "duas vezes: " << para.toStdString();
        recebidos.insert(para);
        const QString nome = QStringLiteral("Cliente ") + n.captured(1);

        const auto msg = MensagemMime::interpretar(m.conteudo);
        ASSERT_TRUE(msg);
        EXPECT_EQ(MensagemMime::textoEnderecos(msg.get(), MensagemMime::TipoEndereco::Para), para);
        const QString assunto = QString::fromUtf8(g_mime_message_get_subject(msg.get()));
        EXPECT_TRUE(assunto == nome + ", uma oferta para você" ||
                    assunto == nome + ", uma promoção para você")
            << assunto.toStdString();
        // Dropping the name leaves only the varying tail: for "Cliente 7, uma oferta para você",
        // mid(9) keeps ", uma oferta para você", so the set ends with two entries when both
        // variants occur.
        assuntosVistos.insert(assunto.mid(nome.size()));

        GMimeObject* raiz = corpo(msg.get());
        ASSERT_EQ(tipoDe(raiz), "multipart/related");
        // The first part holds the message text and the other two hold the inline images: img0
        // must hold the JPEG bytes and img1 the PNG, the reverse of the order in which the images
        // appear in the HTML.
        ASSERT_EQ(qtdPartes(raiz), 3);
        EXPECT_EQ(idConteudo(parte(raiz, 1)), "img0");
        EXPECT_EQ(conteudoDecodificado(parte(raiz, 1)), jpg);
        EXPECT_EQ(idConteudo(parte(raiz, 2)), "img1");
        EXPECT_EQ(conteudoDecodificado(parte(raiz, 2)), png);
        const QString html = textoDe(parteDoTipo(raiz, QStringLiteral("text/html")));
        const QRegularExpressionMatch saudacao =
            QRegularExpression(QStringLiteral("<p>(Olá|Oi) ") + QRegularExpression::escape(nome) +
                               QStringLiteral(",</p>"))
                .match(html);
        ASSERT_TRUE(saudacao.hasMatch()) << html.toStdString();
        saudacoes.insert(saudacao.captured(1));
        // Both local image paths must have been replaced by cid: references.
        EXPECT_EQ(html.count(QStringLiteral("cid:img")), 2);

        // O clique rastreado e assinado, o pixel e o rodapé do próprio destinatário.
        const QString nomeCod = QStringLiteral("Cliente%20") + n.captured(1);
        // The signature is computed over the unencoded query, with a plain space in "campanha 1"
        // and the link's &amp; already decoded to &, while the href carries the encoded forms %20
        // and %3F.
        const QString consulta = QStringLiteral("id=42&email=") + para + QStringLiteral("&name=") +
                                 nome + QStringLiteral("&idparam=campanha 1");
        const QString ass = AssinaturaClique::assinatura(
            kSegredo, consulta, QStringLiteral("https://loja.exemplo.com.br/ofertas?c=7&p=2"));
        // Montados por concatenação: os endereços têm "%20" e "%3F", que o arg() tomaria
        // por marcadores.
        const QString clique =
            QStringLiteral("<a href=\"https://servicos.exemplo.com.br/tag/link/?id=42&email=") +
            para + QStringLiteral("&name=") + nomeCod +
            QStringLiteral("&idparam=campanha%201&ass=") + ass +
            QStringLiteral("&link=https://loja.exemplo.com.br/ofertas%3Fc=7&p=2\">oferta</a>");
        EXPECT_TRUE(html.contains(clique)) << html.toStdString();
        // The tracking pixel carries the same identifying query as the click link, but no ass
        // signature and no target link.
        EXPECT_TRUE(html.contains(
            QStringLiteral("<img src=\"https://servicos.exemplo.com.br/tag/img/?id=42&email=") +
            para + QStringLiteral("&name=") + nomeCod +
            QStringLiteral("&idparam=campanha%201\">")));
        EXPECT_TRUE(html.contains(QStringLiteral("<!-- Unsubscribe -->")));
        EXPECT_TRUE(
            html.contains(QStringLiteral("href=\"https://servicos.exemplo.com.br/sair?"
                                         "action=4&email=%1&idlista=1&coduser=ABC123DEF456\"")
                              .arg(para)));
        // O pixel vem antes do rodapé.
        EXPECT_LT(html.indexOf(QStringLiteral("/tag/img/")),
                  html.indexOf(QStringLiteral("<!-- Unsubscribe -->")));
        // The plain text part gets the same per-recipient name and makes its own greeting choice.
        const QString texto = textoDe(parteDoTipo(raiz, QStringLiteral("text/plain")));
        EXPECT_TRUE(texto == "Olá " + nome + ", veja a oferta." ||
                    texto == "Oi " + nome + ", veja a oferta.")
            << texto.toStdString();
    }
    // Every message matched the pattern and none was a duplicate, so 1000 distinct addresses means
    // every recipient got exactly one message.
    EXPECT_EQ(recebidos.size(), total);
    // Across 1000 recipients both alternatives of each {a|b} choice must appear, so a choice made
    // once for the whole campaign fails here.
    EXPECT_EQ(saudacoes.size(), 2);
    EXPECT_EQ(assuntosVistos.size(), 2);
    // When the environment variable is set, the first raw message is written to the path it names
    // for manual inspection; a file that cannot be opened is skipped silently.
    if (qEnvironmentVariableIsSet("VEXILO_MENSAGEM_EXEMPLO")) {
        QFile f(qEnvironmentVariable("VEXILO_MENSAGEM_EXEMPLO"));
        if (f.open(QIODevice::WriteOnly))
            f.write(s.mensagens().first().conteudo);
    }
}
