// A preparação da campanha de ponta a ponta, contra a pasta de verdade e a montagem de
// mensagens do programa, lendo cada arquivo de volta pela GMime: TURBO, exclusão e já
// enviados, imagens embutidas, rodapé, rastreamento, pausa e retomada da caixa,
// cancelamento e mensagens que não podem ser gravadas.

#include "PreparacaoTeste.h"
#include "sending/ArquivoSaida.h"
#include "sending/DiarioPreparacao.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QRegularExpression>
#include <QSet>
#include <algorithm>
#include <atomic>
#include <string>

namespace {

// Deterministic image bytes: byte i is i*37 plus the seed, kept to 8 bits. Different seeds
// therefore give different contents of a known size.
QByteArray bytesImagem(int tamanho, char semente) {
    QByteArray b(tamanho, '\0');
    for (int i = 0; i < tamanho; ++i)
        b[i] = char((i * 37 + semente) & 0xFF);
    return b;
}

// Unsubscribe footer with placeholders, used to show that grouped messages blank the address while
// single messages fill it in.
const QString kRodape = QStringLiteral(
    "Para sair, <a href=\"[[link_descadastro]]?action=4&email=[[email]]&idlista=1&coduser="
    "#coduser\">clique aqui</a>\r\n([[email]])");

} // namespace

// With groups of ten over 25 people, the run writes three files holding 10, 10 and 5 Bcc
// addresses, with no To and no field expanded.
TEST_F(PreparacaoTeste, turboDezEmVinteECincoDaTresArquivosComCcoSemParaESemCampos) {
    carregarPessoas(25);
    EntradaPreparacao e = entradaBase();
    e.usarDescadastramento = true;
    e.codigoDescadastramento = QStringLiteral("ABC123");
    e.textoDescadastramento = kRodape;
    e.paginaDescadastramento = QStringLiteral("https://servico.test/sair");
    const ResumoPreparacao r = preparar(e, 10);
    EXPECT_EQ(r.mensagens, 3);
    EXPECT_EQ(r.destinatarios, 25);
    // Each of the 25 rows ends with status "3" once its message is written.
    EXPECT_EQ(status(), QStringList(25, QStringLiteral("3")));

    const QStringList a = arquivos();
    ASSERT_EQ(a.size(), 3);
    QList<int> tamanhos;
    QSet<QString> todos;
    for (const QString& c : a) {
        const auto m = lerMensagem(c);
        ASSERT_TRUE(m) << c.toStdString();
        // Grouped messages carry recipients only in Bcc.
        EXPECT_TRUE(MensagemMime::enderecos(m.get(), MensagemMime::TipoEndereco::Para).isEmpty());
        const QStringList cco = MensagemMime::enderecos(m.get(), MensagemMime::TipoEndereco::Cco);
        tamanhos << int(cco.size());
        for (const QString& x : cco)
            todos.insert(x);
        // Nada expandido: os campos saem como foram digitados; o rodapé sem o endereço.
        EXPECT_EQ(assuntoDe(m.get()), "Oferta para [[nome]]");
        const QString html = htmlDe(m.get());
        EXPECT_TRUE(html.contains("Ol&aacute; #nome")) << html.toStdString();
        EXPECT_EQ(textoPlanoDe(m.get()), "Olá [[nome]]");
        // In grouped mode the footer link gets the page URL and the code, but [[email]] becomes
        // empty both in the link and inside the parentheses.
        EXPECT_TRUE(html.contains("<!-- Unsubscribe --><DIV style=\"MAX-WIDTH: 732px; MARGIN: 0px "
                                  "auto\"><TABLE cellSpacing=10 cellPadding=10 width=\"100%\" "
                                  "border=0><TR><TD>Para sair, <a href=\"https://servico.test/"
                                  "sair?action=4&email=&idlista=1&coduser=ABC123\">clique "
                                  "aqui</a>()</TD></TR></TABLE></DIV>"))
            << html.toStdString();
        // A forma: related > alternative > (texto, html).
        GMimeObject* raiz = corpo(m.get());
        // Multipart structure: related holding one alternative, which holds text then HTML.
        EXPECT_EQ(tipoDe(raiz), "multipart/related");
        ASSERT_EQ(qtdPartes(raiz), 1);
        EXPECT_EQ(tipoDe(parte(raiz, 0)), "multipart/alternative");
        ASSERT_EQ(qtdPartes(parte(raiz, 0)), 2);
        EXPECT_EQ(tipoDe(parte(parte(raiz, 0), 0)), "text/plain");
        EXPECT_EQ(tipoDe(parte(parte(raiz, 0), 1)), "text/html");
        EXPECT_EQ(MensagemMime::nomeRemetente(m.get()), "Loja Exemplo");
        EXPECT_EQ(MensagemMime::textoEnderecos(m.get(), MensagemMime::TipoEndereco::ResponderPara),
                  "resposta@loja.test");
    }
    // File order is not fixed, so sizes are sorted before comparing.
    std::sort(tamanhos.begin(), tamanhos.end());
    EXPECT_EQ(tamanhos, (QList<int>{5, 10, 10}));
    EXPECT_EQ(todos.size(), 25);
    // No preparation journal remains after a completed run.
    EXPECT_FALSE(DiarioPreparacao::existe());
}

// One recipient per message: fields are expanded, and [[random]] gives the same number in subject
// and body, differing between messages.
TEST_F(PreparacaoTeste, umPorMensagemPersonalizaRodapeEAleatorioIgualNoAssuntoENoCorpo) {
    // Bia's #nome is a single space, which the check below expects to be replaced by her address.
    carregar({"#email", "#nome", "#nome-completo"},
             {{"", "ana@lista.test", "Ana", "Ana Lima"}, {"1", "bia@lista.test", " ", "Bia"}});
    EntradaPreparacao e = entradaBase();
    // {Oi|Olá} picks one option, and the regex accepts either.
    e.html = QStringLiteral("<p>#nome / #nome-completo / [[random]] / {Oi|Olá} / [[data]]</p>");
    e.assunto = QStringLiteral("[[nome]] n. [[random]]");
    e.usarDescadastramento = true;
    e.codigoDescadastramento = QStringLiteral("ABC123");
    e.textoDescadastramento = kRodape;
    e.paginaDescadastramento = QStringLiteral("https://servico.test/sair");
    // With semRemetente, messages carry no Reply-To, as checked below.
    e.semRemetente = true;
    const ResumoPreparacao r = preparar(e, 1);
    ASSERT_EQ(r.mensagens, 2);

    QSet<QString> numeros;
    for (const QString& c : arquivos()) {
        const auto m = lerMensagem(c);
        ASSERT_TRUE(m);
        const QStringList para = MensagemMime::enderecos(m.get(), MensagemMime::TipoEndereco::Para);
        ASSERT_EQ(para.size(), 1);
        const bool ana = para.first() == "ana@lista.test";
        const QString nome = ana ? "Ana" : "bia@lista.test"; // "#nome" vazio vale o endereço
        const QString html = htmlDe(m.get());
        // Captures name, full name, random number and chosen greeting from the HTML body.
        const QRegularExpressionMatch corpo =
            QRegularExpression(
                QStringLiteral("<p>(.*) / (.*) / (\\d+) / (Oi|Olá) / 17/12/2026</p>"))
                .match(html);
        ASSERT_TRUE(corpo.hasMatch()) << html.toStdString();
        EXPECT_EQ(corpo.captured(1), nome);
        EXPECT_EQ(corpo.captured(2), ana ? "Ana Lima" : "Bia");
        EXPECT_EQ(assuntoDe(m.get()), nome + " n. " + corpo.captured(3));
        numeros.insert(corpo.captured(3));
        // The footer link and parenthesis carry this message's own address.
        EXPECT_TRUE(html.contains("email=" + para.first() + "&idlista=1&coduser=ABC123\">"));
        EXPECT_TRUE(html.contains("(" + para.first() + ")</TD>"));
        // "Usar a própria conta de envio": sem Responder para.
        EXPECT_TRUE(
            MensagemMime::enderecos(m.get(), MensagemMime::TipoEndereco::ResponderPara).isEmpty());
    }
    // Two distinct numbers, one per message.
    EXPECT_EQ(numeros.size(), 2);
}

// Excluded addresses and already-marked rows are skipped. A second run, with everything marked,
// writes nothing and repeats the notice.
TEST_F(PreparacaoTeste, excluidosEJaEnviadosSaoPuladosETudoEnviadoDaOAviso) {
    carregar({"#email", "#nome"}, {{"", "um@lista.test", "Um"},
                                   {"3", "dois@lista.test", "Dois"},
                                   {"6", "tres@lista.test", "Tres"},
                                   {"", "bloqueado@lista.test", "Bloq"},
                                   {"", "x@dominio-bloqueado.test", "X"},
                                   {"", "", "SemEmail"},
                                   {"1", "cinco@lista.test", "Cinco"}});
    EntradaPreparacao e = entradaBase();
    e.usarExclusao = true;
    // The uppercase entry still blocks the lowercase address, and the *@ entry blocks every
    // address at that domain.
    e.exclusao.adicionar(QStringLiteral("BLOQUEADO@lista.test"));
    e.exclusao.adicionar(QStringLiteral("*@dominio-bloqueado.test"));
    const ResumoPreparacao r = preparar(e, 1);
    EXPECT_EQ(r.mensagens, 2);
    // bloqueado and the blocked domain count as the two exclusions, and pulouLinhas reports that
    // rows were skipped.
    EXPECT_EQ(r.excluidos, 2);
    EXPECT_TRUE(r.pulouLinhas);
    // Written rows ("" and "1") become "3", and excluded rows become "6". The rows already at "3"
    // and "6" keep their status, and the row without an email stays empty.
    EXPECT_EQ(status(), (QStringList{"3", "3", "6", "6", "6", "", "3"}));
    QSet<QString> para;
    for (const QString& c : arquivos()) {
        const auto m = lerMensagem(c);
        ASSERT_TRUE(m);
        para.insert(MensagemMime::textoEnderecos(m.get(), MensagemMime::TipoEndereco::Para));
    }
    EXPECT_EQ(para, (QSet<QString>{"um@lista.test", "cinco@lista.test"}));
    // The first run, which did write two messages, also ends with kEnviados as its last notice.
    EXPECT_EQ(gNotif.ultimaMensagem(), PreparacaoCampanha::kEnviados);

    // De novo: tudo já está marcado, nada é gravado e o aviso aparece.
    gNotif.mensagens.clear();
    const ResumoPreparacao r2 = preparar(e, 1);
    EXPECT_EQ(r2.mensagens, 0);
    // The two files from the first run are still the only ones.
    EXPECT_EQ(arquivos().size(), 2);
    EXPECT_EQ(gNotif.ultimaMensagem(), PreparacaoCampanha::kEnviados);
}

// Repeated local images are embedded once each and every reference is rewritten to its cid.
TEST_F(PreparacaoTeste, duasImagensLocaisTresVezesCadaViramDuasPartesESeisCid) {
    const QByteArray png = bytesImagem(30000, 1);
    const QByteArray jpg = bytesImagem(20000, 2);
    gravar(QStringLiteral("imagens/logo.png"), png);
    gravar(QStringLiteral("imagens/foto.jpg"), jpg);
    const QString logo = caminho(QStringLiteral("imagens/logo.png"));
    const QString foto = caminho(QStringLiteral("imagens/foto.jpg"));
    carregarPessoas(3);
    EntradaPreparacao e = entradaBase();
    QString html = QStringLiteral("<html><body>");
    for (int i = 0; i < 3; ++i)
        html += QStringLiteral("<img src=\"%1\"><p>#nome</p><img src=\"%2\">").arg(logo, foto);
    e.html = html + QStringLiteral("</body></html>");
    e.formato = 0;
    const ResumoPreparacao r = preparar(e, 1);
    ASSERT_EQ(r.mensagens, 3);
    for (const QString& c : arquivos()) {
        const auto m = lerMensagem(c);
        ASSERT_TRUE(m);
        GMimeObject* raiz = corpo(m.get());
        EXPECT_EQ(tipoDe(raiz), "multipart/related");
        // Two images used three times each give only two parts after the alternative.
        ASSERT_EQ(qtdPartes(raiz), 3);
        EXPECT_EQ(tipoDe(parte(raiz, 0)), "multipart/alternative");
        EXPECT_EQ(qtdPartes(parte(raiz, 0)), 1); // só o HTML (formato 0)
        // A lista ordenada põe foto.jpg antes de logo.png.
        EXPECT_EQ(idConteudo(parte(raiz, 1)), "img0");
        EXPECT_EQ(conteudoDecodificado(parte(raiz, 1)), jpg);
        EXPECT_EQ(disposicao(parte(raiz, 1)), "inline");
        EXPECT_EQ(idConteudo(parte(raiz, 2)), "img1");
        EXPECT_EQ(conteudoDecodificado(parte(raiz, 2)), png);
        const QString h = htmlDe(m.get());
        // All three occurrences of each image point at its cid, and none keeps the local path.
        EXPECT_EQ(h.count("src=\"cid:img0\""), 3);
        EXPECT_EQ(h.count("src=\"cid:img1\""), 3);
        EXPECT_EQ(h.count("cid:"), 6);
        EXPECT_FALSE(h.contains(logo));
    }
}

TEST_F(PreparacaoTeste, rastreamentoComTodasAsOpcoesEDesligadoNaoMudaNada) {
    carregar({"#email", "#nome"}, {{"", "ana@lista.test", "Ana"}});
    EntradaPreparacao e = entradaBase();
    // The same link appears twice, so the check below shows both are rewritten.
    e.html = QStringLiteral("<p>Veja <a href=\"http://loja.test/a\">a</a> e "
                            "<a href=\"http://loja.test/a\">de novo</a></p>");
    e.formato = 0;
    e.rastreamento.ativo = true;
    e.rastreamento.user = QStringLiteral("42");
    e.rastreamento.incluirEmail = e.rastreamento.incluirNome = true;
    e.rastreamento.incluirCampanha = true;
    e.baseRastreamento = QStringLiteral("https://r.test");
    preparar(e, 1);
    ASSERT_EQ(arquivos().size(), 1);
    auto m = lerMensagem(arquivos().first());
    ASSERT_TRUE(m);
    // Per-recipient parameters: user id, email, name and the campaign name with its space
    // percent-encoded.
    const QString params =
        QStringLiteral("?id=42&email=ana@lista.test&name=Ana&idparam=campanha%201");
    // Each link goes through base/tag/link with the parameters and the original URL, and a
    // tracking image is appended after a newline.
    EXPECT_EQ(
        htmlDe(m.get()),
        QStringLiteral("<p>Veja <a href=\"https://r.test/tag/link/%1&link=http://loja.test/a\">"
                       "a</a> e <a href=\"https://r.test/tag/link/%1&link=http://loja.test/"
                       "a\">de novo</a></p>\n<img src=\"https://r.test/tag/img/%1\">")
            .arg(params));

    // TURBO: só a campanha.
    QFile::remove(arquivos().first());
    // Clears row 1's status so the next run picks the same recipient again.
    gLista->setCelula(1, ListaTrabalho::colStatus, QString());
    // With grouping 5, the tracking image keeps only id and campaign, with no per-recipient data.
    preparar(e, 5);
    m = lerMensagem(arquivos().first());
    EXPECT_TRUE(htmlDe(m.get()).endsWith(
        "<img src=\"https://r.test/tag/img/?id=42&idparam=campanha%201\">"));

    // Desligado: o corpo sai como entrou.
    QFile::remove(arquivos().first());
    gLista->setCelula(1, ListaTrabalho::colStatus, QString());
    e.rastreamento.ativo = false;
    preparar(e, 1);
    m = lerMensagem(arquivos().first());
    // With tracking off, the HTML is byte-for-byte the input.
    EXPECT_EQ(htmlDe(m.get()), e.html);
}

// A message that cannot be built is not written: its row gets "5", erros counts it, and the other
// rows still go out.
TEST_F(PreparacaoTeste, mensagemQueNaoPodeSerGravadaFicaComErroEEContada) {
    gravar(QStringLiteral("imagens/ok.png"), bytesImagem(500, 3));
    carregar({"#email", "#foto"}, {{"", "um@lista.test", "faltando.png"},
                                   {"", "dois@lista.test", "ok.png"},
                                   {"", "tres@lista.test", "ok.png"}});
    EntradaPreparacao e = entradaBase();
    // #foto is expanded per recipient into the image path, so um@ points at a file that does not
    // exist.
    e.html = QStringLiteral("<img src=\"") + caminho(QStringLiteral("imagens")) +
             QStringLiteral("/#foto\">");
    const ResumoPreparacao r = preparar(e, 1);
    EXPECT_EQ(r.erros, 1);
    EXPECT_EQ(r.mensagens, 2);
    EXPECT_EQ(status(), (QStringList{"5", "3", "3"}));
    EXPECT_EQ(arquivos().size(), 2);
    ASSERT_FALSE(gNotif.mensagens.isEmpty());
    EXPECT_TRUE(gNotif.ultimaMensagem().startsWith("1 destinatário(s) não entraram na caixa de "
                                                   "saída"))
        << gNotif.ultimaMensagem().toStdString();
}

TEST_F(PreparacaoTeste, caixaPausadaNoComecoRetomadaDepoisDo501ELigadaNoFim) {
    for (const bool pausadaPeloUsuario : {false, true}) {
        SCOPED_TRACE(pausadaPeloUsuario ? "pausada pelo usuário" : "rodando");
        for (const QString& a : arquivos())
            QFile::remove(a);
        carregarPessoas(1200);
        // gPausas is read as pairs of paused flag and number of files already written.
        CaixaAnotada caixa(*gLista, pausadaPeloUsuario);
        EntradaPreparacao e = entradaBase();
        e.formato = 0;
        const ResumoPreparacao r = preparar(e, 1, &caixa);
        EXPECT_EQ(r.mensagens, 1200);
        // At least a pause and a resume must be recorded before checking them in order.
        ASSERT_GE(caixa.gPausas.size(), 2);
        // Pausada antes de qualquer arquivo; retomada quando o 501º entrou na fila (500
        // já gravados); no fim, rodando.
        EXPECT_EQ(caixa.gPausas.at(0), (QPair<bool, int>{true, 0}));
        EXPECT_EQ(caixa.gPausas.at(1), (QPair<bool, int>{false, 500}));
        EXPECT_FALSE(caixa.gPausado);
        // The outbox is told about new files at least twice during the run.
        EXPECT_GE(caixa.gAtualizacoes, 2);
        EXPECT_EQ(arquivos().size(), 1200);
    }
}

TEST_F(PreparacaoTeste, cancelarParaDepoisDoGrupoEGuardaOsArquivosGravados) {
    carregarPessoas(3000);
    EntradaPreparacao e = entradaBase();
    e.formato = 0;
    // Starts the run in the background; emAndamento and esperar observe it from here.
    PreparacaoCampanha p(*gLista, nullptr, *gGrid);
    ASSERT_TRUE(p.EnviaParaOutbox(e, 1));
    // O "Cancelar" da janela de andamento, assim que há arquivos gravados.
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return arquivos().size() >= 50 || !p.emAndamento(); }, 60000));
    // Simulates the progress window's cancel while files are still being written.
    setProgressCancelou(true);
    ASSERT_TRUE(p.esperar(60000));
    const ResumoPreparacao& r = p.ultimoResumo();
    ASSERT_TRUE(r.cancelou) << "terminou antes do cancelamento";
    EXPECT_LT(r.mensagens, 3000);
    // Files, rows at "3" and untouched rows all agree: no row is marked without its file.
    EXPECT_EQ(arquivos().size(), r.mensagens);
    EXPECT_EQ(status().count("3"), r.mensagens);
    EXPECT_EQ(status().count(""), 3000 - r.mensagens);
    EXPECT_EQ(gNotif.ultimaMensagem(), PreparacaoCampanha::kInterrompido);
    EXPECT_FALSE(DiarioPreparacao::existe());
}

TEST_F(PreparacaoTeste, soTextoESoHtml) {
    carregar({"#email", "#nome"}, {{"", "ana@lista.test", "Ana"}});
    EntradaPreparacao e = entradaBase();
    // Formato 2 writes a text/plain body only; formato 0 below writes text/html only.
    e.formato = 2;
    preparar(e, 1);
    ASSERT_EQ(arquivos().size(), 1);
    auto m = lerMensagem(arquivos().first());
    EXPECT_EQ(tipoDe(corpo(m.get())), "text/plain");
    EXPECT_EQ(textoPlanoDe(m.get()), "Olá Ana");
    QFile::remove(arquivos().first());
    // Clears the status so the same row is prepared again with the other format.
    gLista->setCelula(1, ListaTrabalho::colStatus, QString());
    e.formato = 0;
    preparar(e, 1);
    m = lerMensagem(arquivos().first());
    EXPECT_EQ(tipoDe(corpo(m.get())), "text/html");
    // The HTML-only body carries á as an entity.
    EXPECT_EQ(htmlDe(m.get()), "<html><body><p>Ol&aacute; Ana</p></body></html>");
}

// A linha de preparação recebe a lista aos blocos: grupos e mensagens que cruzam o limite
// de um bloco saem como se a lista inteira estivesse lá, cada um com os seus campos.
TEST_F(PreparacaoTeste, blocosDeLinhasNaoMudamGruposNemCampos) {
    // Grouping size, rows per block, and the expected number of messages.
    struct Caso {
        int agrupamento;
        int bloco;
        int mensagens;
    };
    // 23 linhas, a 5ª já enviada: 22 destinatários.
    for (const Caso c :
         {Caso{1, 1, 22}, Caso{1, 4, 22}, Caso{3, 4, 8}, Caso{10, 7, 3}, Caso{1, 4096, 22}}) {
        SCOPED_TRACE(QStringLiteral("agrupamento %1, bloco %2")
                         .arg(c.agrupamento)
                         .arg(c.bloco)
                         .toStdString());
        for (const QString& a : arquivos())
            QFile::remove(a);
        carregarPessoas(23);
        // Row 5 is already marked, leaving 22 recipients.
        gLista->setCelula(5, ListaTrabalho::colStatus, QStringLiteral("3"));
        EntradaPreparacao e = entradaBase();
        e.formato = 0;
        PreparacaoCampanha p(*gLista, nullptr, *gGrid);
        // Feeds the list to preparation in blocks of this many rows.
        p.setLinhasPorBloco(c.bloco);
        ASSERT_TRUE(p.EnviaParaOutbox(e, c.agrupamento));
        ASSERT_TRUE(p.esperar(120000));
        // Messages are ceil(22 / grouping): 22 for 1, 8 for 3, 3 for 10, whatever the block size.
        EXPECT_EQ(p.ultimoResumo().mensagens, c.mensagens);
        EXPECT_EQ(p.ultimoResumo().destinatarios, 22);
        // All 23 rows end at "3", the pre-marked one included.
        EXPECT_EQ(status(), QStringList(23, QStringLiteral("3")));

        QStringList todos;
        for (const QString& arquivo : arquivos()) {
            const auto m = lerMensagem(arquivo);
            ASSERT_TRUE(m) << arquivo.toStdString();
            const QStringList para =
                MensagemMime::enderecos(m.get(), MensagemMime::TipoEndereco::Para);
            const QStringList cco =
                MensagemMime::enderecos(m.get(), MensagemMime::TipoEndereco::Cco);
            todos << para << cco;
            if (c.agrupamento == 1) {
                ASSERT_EQ(para.size(), 1);
                // pessoaN@lista.test recebe "Olá NomeN".
                const QString n = para.first().section(QLatin1Char('@'), 0, 0).mid(6);
                EXPECT_TRUE(htmlDe(m.get()).contains(QStringLiteral("Ol&aacute; Nome") + n + "<"))
                    << para.first().toStdString() << " " << htmlDe(m.get()).toStdString();
            }
        }
        todos.sort();
        QStringList esperados;
        for (int i = 1; i <= 23; ++i)
            if (i != 5)
                esperados << QStringLiteral("pessoa%1@lista.test").arg(i);
        esperados.sort();
        // Every recipient except row 5 appears exactly once across To and Bcc.
        EXPECT_EQ(todos, esperados);
    }
}

// A lista reordenada no meio da preparação: o que ainda não tinha sido lido é copiado
// antes da ordenação, e cada destinatário recebe uma mensagem só, com os seus campos.
TEST_F(PreparacaoTeste, listaReordenadaNoMeioNaoRepeteNemPulaNinguem) {
    constexpr int kTotal = 2000;
    carregarPessoas(kTotal);
    EntradaPreparacao e = entradaBase();
    e.formato = 0;
    PreparacaoCampanha p(*gLista, nullptr, *gGrid);
    // Tiny blocks make preparation span many turns of the event loop, leaving room to sort in
    // between.
    p.setLinhasPorBloco(4);
    ASSERT_TRUE(p.EnviaParaOutbox(e, 1));
    // Os blocos só andam quando a interface atende: aos poucos, até os primeiros arquivos.
    QElapsedTimer limite;
    limite.start();
    // Pumps events in 1 ms steps until the first file exists, the run ends, or 60 seconds pass.
    while (arquivos().isEmpty() && p.emAndamento() && limite.elapsed() < 60000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
    const qsizetype antes = arquivos().size();
    // Sorts the list by column 3 while preparation is still running.
    gLista->SortStringGrid(3, true);
    ASSERT_TRUE(p.esperar(120000));
    // A run that had already finished before the sort would prove nothing, so this guard fails it.
    ASSERT_LT(antes, kTotal) << "terminou antes da reordenação";

    const QStringList a = arquivos();
    ASSERT_EQ(a.size(), kTotal);
    QSet<QString> vistos;
    for (const QString& arquivo : a) {
        const auto m = lerMensagem(arquivo);
        ASSERT_TRUE(m) << arquivo.toStdString();
        const QStringList para = MensagemMime::enderecos(m.get(), MensagemMime::TipoEndereco::Para);
        ASSERT_EQ(para.size(), 1);
        const QString n = para.first().section(QLatin1Char('@'), 0, 0).mid(6);
        EXPECT_TRUE(htmlDe(m.get()).contains(QStringLiteral("Ol&aacute; Nome") + n + "<"))
            << para.first().toStdString();
        vistos.insert(para.first());
    }
    // 2000 distinct recipients in 2000 files: nobody repeated, nobody skipped.
    EXPECT_EQ(vistos.size(), kTotal);
}

namespace {

// Grava na caixa de verdade, menos nas chamadas escolhidas (o disco que recusa aquele
// arquivo); na chamada `cancelarEm`, aperta o "Cancelar" antes de gravar, com as
// mensagens seguintes já montadas na fila.
class GravadorRecusa : public GravadorCaixa {
public:
    // Call numbers start at 1 and are counted atomically, since the tests treat writing as
    // separate from message assembly. An empty return marks a refused file.
    QString gravar(const QString& codigo, const QString& assunto,
                   const QList<QByteArray>& pedacos) override {
        const int n = ++gChamadas;
        // Cancel comes before this call's own write, so call gCancelarEm is itself still written.
        if (n == gCancelarEm && gPreparacao)
            gPreparacao->cancelar();
        if (gRecusar.contains(n))
            return {};
        return ArquivoSaida::gravar(Pasta::caixaSaida(), codigo, assunto, pedacos);
    }
    // Call numbers whose write is refused.
    QSet<int> gRecusar;
    int gCancelarEm = -1;
    PreparacaoCampanha* gPreparacao = nullptr;
    std::atomic<int> gChamadas{0};
};

} // namespace

// Os arquivos são gravados numa linha à parte enquanto as mensagens seguintes são montadas:
// um arquivo recusado no meio marca exatamente a linha dele com "Erro", e cada arquivo
// gravado é o da linha marcada 3 (nenhum status trocado de linha pela fila).
TEST_F(PreparacaoTeste, arquivoRecusadoNoMeioDaFilaMarcaSoALinhaDeleComErro) {
    constexpr int kTotal = 40;
    // Refusals at the first call, in the middle, and a run that also includes the last call.
    for (const QSet<int>& recusados : {QSet<int>{1}, QSet<int>{7}, QSet<int>{7, 8, kTotal}}) {
        // Sorted copy, so the trace text is stable.
        QList<int> lista(recusados.begin(), recusados.end());
        std::sort(lista.begin(), lista.end());
        std::string trace = "recusados:";
        for (int n : lista)
            trace += " " + std::to_string(n);
        SCOPED_TRACE(trace);
        for (const QString& a : arquivos())
            QFile::remove(a);
        carregarPessoas(kTotal);
        GravadorRecusa gravador;
        gravador.gRecusar = recusados;
        PreparacaoCampanha p(*gLista, nullptr, *gGrid);
        p.setGravador(&gravador);
        EntradaPreparacao e = entradaBase();
        e.formato = 0;
        ASSERT_TRUE(p.EnviaParaOutbox(e, 1));
        ASSERT_TRUE(p.esperar(120000));
        const ResumoPreparacao& r = p.ultimoResumo();
        // Every row reaches the writer once, refused ones included.
        EXPECT_EQ(gravador.gChamadas, kTotal);
        EXPECT_EQ(r.erros, recusados.size());
        EXPECT_EQ(r.mensagens, kTotal - recusados.size());
        QStringList esperado;
        for (int i = 1; i <= kTotal; ++i)
            esperado << (recusados.contains(i) ? QStringLiteral("5") : QStringLiteral("3"));
        // Call n maps to row n, so queued writing keeps row order and each refused call marks only
        // its own row with "5".
        EXPECT_EQ(status(), esperado);
        QSet<QString> gravados;
        for (const QString& a : arquivos()) {
            const auto m = lerMensagem(a);
            ASSERT_TRUE(m) << a.toStdString();
            for (const QString& para :
                 MensagemMime::enderecos(m.get(), MensagemMime::TipoEndereco::Para))
                gravados.insert(para);
        }
        QSet<QString> marcados;
        for (int l = 1; l < gLista->RowCount(); ++l)
            if (gLista->celula(l, ListaTrabalho::colStatus) == QLatin1String("3"))
                marcados.insert(gLista->celula(l, ListaTrabalho::colBase));
        // The set of addresses in written files equals the set of rows marked "3".
        EXPECT_EQ(gravados, marcados);
        EXPECT_EQ(arquivos().size(), kTotal - recusados.size());
        // The final notice starts with the number of refused recipients.
        EXPECT_TRUE(gNotif.ultimaMensagem().startsWith(QString::number(recusados.size()) +
                                                       " destinatário(s) não entraram"))
            << gNotif.ultimaMensagem().toStdString();
    }
}

// "Cancelar" com mensagens montadas ainda na fila: elas são gravadas e marcadas (já estão
// prontas, são poucas); nenhuma linha fica marcada 3 sem o seu arquivo na caixa, nenhum
// arquivo fica na caixa sem a sua linha marcada, e o resto fica para o próximo envio.
TEST_F(PreparacaoTeste, cancelarComMensagensNaFilaGravaEMarcaAsMontadasENadaMais) {
    constexpr int kTotal = 3000;
    constexpr int kCancelarEm = 10;
    carregarPessoas(kTotal);
    GravadorRecusa gravador;
    // Cancel is requested from inside the tenth write.
    gravador.gCancelarEm = kCancelarEm;
    PreparacaoCampanha p(*gLista, nullptr, *gGrid);
    gravador.gPreparacao = &p;
    p.setGravador(&gravador);
    EntradaPreparacao e = entradaBase();
    e.formato = 0;
    ASSERT_TRUE(p.EnviaParaOutbox(e, 1));
    ASSERT_TRUE(p.esperar(120000));
    const ResumoPreparacao& r = p.ultimoResumo();
    ASSERT_TRUE(r.cancelou);
    // A décima e as que já estavam montadas atrás dela; a montagem parou logo depois.
    EXPECT_GE(r.mensagens, kCancelarEm);
    // Upper bound: the tenth message, at most kFilaGravacao queued behind it, and one more that
    // may have been in assembly.
    EXPECT_LE(r.mensagens, kCancelarEm + TrabalhoPreparacao::kFilaGravacao + 1);
    // Calls made after cancelling still write; none is refused.
    EXPECT_EQ(gravador.gChamadas, r.mensagens);
    const QStringList a = arquivos();
    ASSERT_EQ(a.size(), r.mensagens);
    QSet<QString> gravados;
    for (const QString& arquivo : a) {
        const auto m = lerMensagem(arquivo);
        ASSERT_TRUE(m) << arquivo.toStdString();
        for (const QString& para :
             MensagemMime::enderecos(m.get(), MensagemMime::TipoEndereco::Para))
            gravados.insert(para);
    }
    // As gravadas são as primeiras linhas, cada uma com o seu arquivo; o resto, intocado.
    QStringList esperado;
    QSet<QString> primeiros;
    for (int i = 1; i <= kTotal; ++i) {
        // Only the first r.mensagens rows are marked; every later row stays empty.
        esperado << (i <= r.mensagens ? QStringLiteral("3") : QString());
        if (i <= r.mensagens)
            primeiros.insert(QStringLiteral("pessoa%1@lista.test").arg(i));
    }
    EXPECT_EQ(status(), esperado);
    EXPECT_EQ(gravados, primeiros);
    EXPECT_EQ(gNotif.ultimaMensagem(), PreparacaoCampanha::kInterrompido);
    // A cancelled run still leaves no preparation journal.
    EXPECT_FALSE(DiarioPreparacao::existe());
}
