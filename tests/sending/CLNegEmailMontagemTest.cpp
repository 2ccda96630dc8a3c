/*
 * Tests how CLNegEmail builds a message and writes it to the outbox. Each test fills the body with
 * setMessageMultipart and the headers with setMessageConfig, then calls sendToOutbox. It reads the
 * written file back, either with the MIME reading helpers or with loadOutboxMessage, and checks
 * the part tree, charsets, header lines and file name. The fixture's gravarELer keeps the last
 * written path in gUltimo, so a test can also inspect the raw bytes. The last tests compare
 * getImagePaths with a reference built on CLPageExtractor, over fixed HTML and over randomly
 * generated HTML.
 */
#include "LeituraMimeTeste.h"
#include "PastaTeste.h"
#include "core/Pasta.h"
#include "sending/ArquivoSaida.h"
#include "extraction/CLPageExtractor.h"
#include "sending/CLNegEmail.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QUrl>
#include <algorithm>
#include <gtest/gtest.h>
#include <random>

namespace {

// Builds repeatable filler bytes of the given size, each byte (i*31 + semente) kept to 8 bits.
// Different seeds give different contents that a test can compare after the base64 round trip. The
// bytes are not a real image format.
QByteArray bytesDeImagem(int tamanho, char semente) {
    QByteArray b(tamanho, '\0');
    for (int i = 0; i < tamanho; ++i)
        b[i] = char((i * 31 + semente) & 0xFF);
    return b;
}

// Converts to std::string so QString values can be streamed into gtest failure messages.
std::string s(const QString& t) {
    return t.toStdString();
}

} // namespace

// Fixture on top of PastaTeste, whose gravar, caminho and folder setup the helpers below rely on.
// gUltimo is filled by gravarELer and read by tests that need the raw file bytes.
class CLNegEmailMontagem : public PastaTeste {
protected:
    // Grava um arquivo na pasta do teste e devolve o caminho absoluto.
    QString arquivo(const QString& nome, const QByteArray& bytes) {
        gravar(nome, bytes);
        return caminho(nome);
    }
    QStringList arquivosCaixa() const {
        // Lists hidden files too, so a leftover dot-prefixed temporary from the write would show
        // up in the check that only the final file remains.
        return QDir(Pasta::caixaSaida()).entryList(QDir::Files | QDir::Hidden);
    }
    // Monta, grava e lê de volta.
    MensagemMime::Mensagem gravarELer(CLNegEmail& neg) {
        // A failed write is only an EXPECT failure here, so callers ASSERT on the returned message
        // before walking its parts.
        EXPECT_TRUE(neg.sendToOutbox());
        gUltimo = neg.ultimoArquivoGravado();
        return lerMensagem(gUltimo);
    }
    QString gUltimo;
};

TEST_F(CLNegEmailMontagem, nomeDoArquivoTemCodigoCarimboEAssuntoLimpo) {
    // The stamp joins year, month, day, hour, minute, second and milliseconds without zero
    // padding: month 3 gives "3", minute 7 gives "7" and 45 ms gives "45", so its length varies.
    EXPECT_EQ(ArquivoSaida::carimbo(QDateTime(QDate(2024, 3, 5), QTime(14, 7, 9, 45))),
              QStringLiteral("202435147945"));

    CLNegEmail neg;
    neg.newProjectCode();
    // The project code must be all digits, since it becomes the prefix of the outbox file name
    // checked below.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d+$")).match(neg.gProjectCode).hasMatch())
        << s(neg.gProjectCode);
    ASSERT_TRUE(neg.setMessageMultipart(QStringLiteral("<p>oi</p>"), QString(), {}));
    neg.setMessageConfig(QStringLiteral("Loja"), QString(),
                         QStringLiteral("Promoção: 50% off / hoje?"),
                         QStringLiteral("ana@exemplo.com.br"), QString());
    ASSERT_TRUE(neg.sendToOutbox());
    const QString nome = QFileInfo(neg.ultimoArquivoGravado()).fileName();
    EXPECT_EQ(QFileInfo(neg.ultimoArquivoGravado()).absolutePath(),
              QFileInfo(Pasta::caixaSaida()).absoluteFilePath());
    // The expected name is code, stamp and cleaned subject. With unpadded fields the stamp has at
    // least 10 digits (4 for the year plus 1 for each of the other six fields) and at most 17 (4 +
    // 5*2 + 3). ':', '/' and '?' are removed, so " / " leaves two spaces, while '%' and accented
    // letters stay.
    const QRegularExpression forma(QRegularExpression::escape(neg.gProjectCode) +
                                   QStringLiteral("-\\d{10,17}-Promoção 50% off  hoje\\.email$"));
    EXPECT_TRUE(forma.match(nome).hasMatch()) << s(nome);
    // Nada além do arquivo final fica na pasta (nenhum temporário).
    EXPECT_EQ(arquivosCaixa(), QStringList{nome});
}

TEST_F(CLNegEmailMontagem, assuntoQueNaoCabeNumNomeDeArquivoEhEncurtadoNoNome) {
    CLNegEmail neg;
    neg.newProjectCode();
    // Each ç takes two bytes in UTF-8, so the subject alone is far above the 255-byte name limit
    // checked below.
    const QString enorme = QString(400, QChar(0x00E7)); // 800 bytes em UTF-8
    neg.setMessageMultipart(QStringLiteral("<p>x</p>"), QString(), {});
    neg.setMessageConfig(QString(), QString(), enorme + QStringLiteral(" fim"),
                         QStringLiteral("ana@x.com"), QString());
    ASSERT_TRUE(neg.sendToOutbox());
    const QString nome = QFileInfo(neg.ultimoArquivoGravado()).fileName();
    // 255 bytes is the usual per-name limit of common file systems, hence the check is on UTF-8
    // bytes rather than on characters.
    EXPECT_LE(nome.toUtf8().size(), 255);
    EXPECT_TRUE(nome.endsWith(QLatin1String(".email")));
    // O assunto da mensagem não é encurtado, só o nome.
    CLNegEmail lida;
    // A fresh object reads the file back, so the check is on what was written and not on neg's
    // fields in memory.
    ASSERT_TRUE(lida.loadOutboxMessage(neg.ultimoArquivoGravado()));
    EXPECT_EQ(lida.assunto(), enorme + QStringLiteral(" fim"));
}

TEST_F(CLNegEmailMontagem, somenteHtmlComDuasImagensViraRelatedComAlternativaSoDeHtml) {
    // The sizes differ so that swapped images would show up in the content comparison below.
    const QByteArray png = bytesDeImagem(3000, 1);
    const QByteArray jpg = bytesDeImagem(5000, 2);
    const QString caminhoPng = arquivo(QStringLiteral("imagens/logo.png"), png);
    const QString caminhoJpg = arquivo(QStringLiteral("imagens/foto.jpg"), jpg);

    CLNegEmail neg;
    neg.newProjectCode();
    const QString html = QStringLiteral("<p>Olá</p><img src=\"cid:img0\"><img src=\"cid:img1\">");
    // Each file entry prefixed with cid:<id>= is taken as an inline image referenced by that id,
    // and the HTML references both.
    ASSERT_TRUE(neg.setMessageMultipart(
        html, QString(),
        {QStringLiteral("cid:img0=") + caminhoPng, QStringLiteral("cid:img1=") + caminhoJpg}));
    neg.setMessageConfig(QStringLiteral("Loja"), QString(), QStringLiteral("Oferta"),
                         QStringLiteral("ana@x.com"), QString());
    const MensagemMime::Mensagem m = gravarELer(neg);
    ASSERT_TRUE(m);

    // Expected tree: a multipart/related holding a multipart/alternative with only the HTML part,
    // followed by one inline part per image, in list order.
    GMimeObject* raiz = corpo(m.get());
    EXPECT_EQ(tipoDe(raiz), "multipart/related");
    ASSERT_EQ(qtdPartes(raiz), 3);
    GMimeObject* alternativa = parte(raiz, 0);
    EXPECT_EQ(tipoDe(alternativa), "multipart/alternative");
    ASSERT_EQ(qtdPartes(alternativa), 1);
    GMimeObject* partHtml = parte(alternativa, 0);
    EXPECT_EQ(tipoDe(partHtml), "text/html");
    EXPECT_EQ(parametro(partHtml, "charset").toUpper(), "UTF-8");
    EXPECT_EQ(textoDe(partHtml), html);

    struct Esperada {
        const char* id;
        const char* tipo;
        QByteArray bytes;
    } esperadas[] = {{"img0", "image/png", png}, {"img1", "image/jpg", jpg}};
    for (int i = 0; i < 2; ++i) {
        GMimeObject* img = parte(raiz, i + 1);
        EXPECT_EQ(idConteudo(img), esperadas[i].id);
        EXPECT_EQ(cabecalho(img, "X-Attachment-Id"), esperadas[i].id);
        EXPECT_EQ(tipoDe(img), esperadas[i].tipo);
        EXPECT_EQ(disposicao(img), "inline");
        EXPECT_EQ(cabecalho(img, "Content-Transfer-Encoding").toLower(), "base64");
        EXPECT_EQ(conteudoDecodificado(img), esperadas[i].bytes) << esperadas[i].id;
    }
    // Com o Content-ID entre sinais de menor e maior no arquivo.
    EXPECT_TRUE(lerBytes(gUltimo).contains("Content-Id: <img0>\r\n"));
}

TEST_F(CLNegEmailMontagem, htmlTextoEAnexoNaOrdemComCharsets) {
    const QByteArray pdf = bytesDeImagem(7000, 3);
    const QString caminhoPdf = arquivo(QStringLiteral("docs/tabela.pdf"), pdf);
    CLNegEmail neg;
    // The PDF path has no cid: prefix, so it becomes an ordinary attachment after the alternative
    // part. The plain text uses CR LF, which textoDe returns as LF.
    ASSERT_TRUE(neg.setMessageMultipart(QStringLiteral("<b>Preço</b>"),
                                        QStringLiteral("Preço\r\nsegunda linha"), {caminhoPdf}));
    neg.setMessageConfig(QString(), QString(), QStringLiteral("a"), QStringLiteral("b@x.com"),
                         QString());
    const MensagemMime::Mensagem m = gravarELer(neg);
    ASSERT_TRUE(m);
    GMimeObject* raiz = corpo(m.get());
    ASSERT_EQ(qtdPartes(raiz), 2);
    GMimeObject* alternativa = parte(raiz, 0);
    ASSERT_EQ(qtdPartes(alternativa), 2);
    EXPECT_EQ(tipoDe(parte(alternativa, 0)), "text/plain");
    // The plain text fits Latin-1, so it is written as ISO-8859-1. Inside the alternative, the
    // plain text comes before the HTML.
    EXPECT_EQ(parametro(parte(alternativa, 0), "charset").toUpper(), "ISO-8859-1");
    EXPECT_EQ(textoDe(parte(alternativa, 0)), QStringLiteral("Preço\nsegunda linha"));
    EXPECT_EQ(tipoDe(parte(alternativa, 1)), "text/html");

    GMimeObject* anexo = parte(raiz, 1);
    EXPECT_EQ(disposicao(anexo), "attachment");
    // Only the base name of the file goes into the part, and its type follows the .pdf extension.
    EXPECT_EQ(nomeArquivoParte(anexo), "tabela.pdf");
    EXPECT_EQ(tipoDe(anexo), "application/pdf");
    EXPECT_EQ(conteudoDecodificado(anexo), pdf);
}

TEST_F(CLNegEmailMontagem, textoEmIso88591QuandoCabeEUtf8QuandoNao) {
    // The first text fits Latin-1. The other two hold characters outside it (€, ✓ and Japanese),
    // so they fall back to UTF-8.
    struct Caso {
        QString texto;
        const char* charset;
    } casos[] = {
        {QStringLiteral("Olá, promoção de verão!"), "ISO-8859-1"},
        {QStringLiteral("Preço: 10 €"), "UTF-8"},
        {QStringLiteral("Ação ✓ 日本"), "UTF-8"},
    };
    for (const Caso& c : casos) {
        // Each case runs without and with HTML. Without HTML the plain text part is the whole
        // body. With HTML it is the first part of the alternative, which is itself the root's
        // first part.
        for (const bool comHtml : {false, true}) {
            CLNegEmail neg;
            ASSERT_TRUE(neg.setMessageMultipart(comHtml ? QStringLiteral("<p>h</p>") : QString(),
                                                c.texto, {}));
            neg.setMessageConfig(QString(), QString(), QStringLiteral("t"),
                                 QStringLiteral("a@x.com"), QString());
            const MensagemMime::Mensagem m = gravarELer(neg);
            ASSERT_TRUE(m);
            GMimeObject* raiz = corpo(m.get());
            GMimeObject* texto = comHtml ? parte(parte(raiz, 0), 0) : raiz;
            EXPECT_EQ(tipoDe(texto), "text/plain");
            EXPECT_EQ(parametro(texto, "charset").toUpper(), c.charset) << s(c.texto);
            EXPECT_EQ(textoDe(texto), c.texto);
        }
    }
}

TEST_F(CLNegEmailMontagem, somenteHtmlSemArquivosEhUmaParteSo) {
    CLNegEmail neg;
    ASSERT_TRUE(neg.setMessageMultipart(QStringLiteral("<p>um</p>"), QString(), {}));
    neg.setMessageConfig(QString(), QString(), QStringLiteral("t"), QStringLiteral("a@x.com"),
                         QString());
    MensagemMime::Mensagem m = gravarELer(neg);
    // With only HTML and no files, the body is a single text/html part with no multipart wrapper.
    EXPECT_EQ(tipoDe(corpo(m.get())), "text/html");
    EXPECT_EQ(textoDe(corpo(m.get())), "<p>um</p>");
    // Cada chamada troca o corpo inteiro; a marca da primeira montagem não muda.
    ASSERT_TRUE(neg.setMessageMultipart(QStringLiteral("<p>dois</p>"), QString(), {}));
    m = gravarELer(neg);
    EXPECT_EQ(textoDe(corpo(m.get())), "<p>dois</p>");
    // gNaoCodificarAnexos is set only by an assembly that encoded files, as the next tests show;
    // both assemblies here had none.
    EXPECT_FALSE(neg.gNaoCodificarAnexos);
}

TEST_F(CLNegEmailMontagem, segundaMontagemSoTrocaOsTextos) {
    const QByteArray png = bytesDeImagem(4000, 4);
    const QString img = arquivo(QStringLiteral("a.png"), png);
    const QString outra = arquivo(QStringLiteral("b.png"), bytesDeImagem(100, 5));
    const QString pdf = arquivo(QStringLiteral("c.pdf"), bytesDeImagem(100, 6));

    CLNegEmail neg;
    // The first assembly has a placeholder in the HTML, one inline image and one attachment, and
    // this is what sets gNaoCodificarAnexos.
    ASSERT_TRUE(neg.setMessageMultipart(QStringLiteral("<p>Olá [[nome]] 1</p>"),
                                        QStringLiteral("texto 1"),
                                        {QStringLiteral("cid:img0=") + img, pdf}));
    neg.setMessageConfig(QString(), QString(), QStringLiteral("t"), QStringLiteral("a@x.com"),
                         QString());
    EXPECT_TRUE(neg.gNaoCodificarAnexos);
    const MensagemMime::Mensagem m1 = gravarELer(neg);

    // A imagem some do disco: a segunda mensagem não a lê de novo. A lista nova de
    // arquivos é ignorada.
    ASSERT_TRUE(QFile::remove(img));
    // This second assembly keeps the parts encoded by the first one. It succeeds though img is
    // gone, and outra with its new id is never added.
    ASSERT_TRUE(neg.setMessageMultipart(QStringLiteral("<p>Olá Bia 2</p>"),
                                        QStringLiteral("texto 2 com €"),
                                        {QStringLiteral("cid:img1=") + outra}));
    // The empty subject keeps "t" and only the To address changes, since setMessageConfig keeps
    // the previous subject, To and Bcc when given empty ones.
    neg.setMessageConfig(QString(), QString(), QString(), QStringLiteral("bia@x.com"), QString());
    const MensagemMime::Mensagem m2 = gravarELer(neg);
    ASSERT_TRUE(m2);

    GMimeObject* r1 = corpo(m1.get());
    GMimeObject* r2 = corpo(m2.get());
    // Root parts: the alternative, the original image img0 with its old bytes, and the PDF, which
    // is equal to the one in m1.
    ASSERT_EQ(qtdPartes(r2), 3) << "imagem e anexo não se repetem";
    EXPECT_EQ(textoDe(parte(parte(r2, 0), 0)), QStringLiteral("texto 2 com €"));
    // The new text contains €, so the charset is chosen again from the new text rather than kept
    // from the first assembly.
    EXPECT_EQ(parametro(parte(parte(r2, 0), 0), "charset").toUpper(), "UTF-8");
    EXPECT_EQ(textoDe(parte(parte(r2, 0), 1)), QStringLiteral("<p>Olá Bia 2</p>"));
    EXPECT_EQ(idConteudo(parte(r2, 1)), "img0");
    EXPECT_EQ(conteudoDecodificado(parte(r2, 1)), png);
    EXPECT_EQ(conteudoDecodificado(parte(r2, 2)), conteudoDecodificado(parte(r1, 2)));
    EXPECT_EQ(MensagemMime::textoEnderecos(m2.get(), MensagemMime::TipoEndereco::Para),
              "bia@x.com");
    // The first file is untouched by the second assembly and still holds the HTML with the
    // placeholder.
    EXPECT_EQ(textoDe(parte(parte(r1, 0), 1)), QStringLiteral("<p>Olá [[nome]] 1</p>"));
}

TEST_F(CLNegEmailMontagem, caminhoDaImagemComoVemDoHtml) {
    // file:///, escapes de porcentagem e entidades HTML, como o HTML do editor traz.
    const QByteArray png = bytesDeImagem(500, 7);
    const QString real = arquivo(QStringLiteral("minhas imagens/foto&1.png"), png);
    QString noHtml =
        QStringLiteral("file://") + QString::fromUtf8(QUrl::toPercentEncoding(real, "/&"));
    noHtml.replace(QLatin1String("&"), QLatin1String("&amp;"));
    ASSERT_TRUE(noHtml.contains(QLatin1String("%20")));

    CLNegEmail neg;
    // The prefix is written CID: in upper case, and the id keeps the case given after it ("Logo").
    ASSERT_TRUE(neg.setMessageMultipart(QStringLiteral("<img src=\"cid:Logo\">"), QString(),
                                        {QStringLiteral("CID:Logo=") + noHtml}));
    neg.setMessageConfig(QString(), QString(), QStringLiteral("t"), QStringLiteral("a@x.com"),
                         QString());
    const MensagemMime::Mensagem m = gravarELer(neg);
    GMimeObject* img = parte(corpo(m.get()), 1);
    EXPECT_EQ(idConteudo(img), "Logo");
    EXPECT_EQ(conteudoDecodificado(img), png);
    // convertHtmlFilePath also accepts the scheme in upper case and keeps the leading slash of the
    // path.
    EXPECT_EQ(CLNegEmail::convertHtmlFilePath(QStringLiteral("FILE:///home/a/b.png")),
              QStringLiteral("/home/a/b.png"));
}

TEST_F(CLNegEmailMontagem, imagemQueFaltaDaErroENaoMarcaAMontagem) {
    CLNegEmail neg;
    QString erro;
    // With a missing image, setMessageMultipart returns false and fills the optional error string
    // with text that names the file.
    EXPECT_FALSE(neg.setMessageMultipart(QStringLiteral("<p>x</p>"), QString(),
                                         {QStringLiteral("cid:img0=") + caminho("nao-existe.png")},
                                         &erro));
    EXPECT_TRUE(erro.contains(QLatin1String("nao-existe.png"))) << s(erro);
    // A failed assembly leaves gNaoCodificarAnexos unset, so the next call builds everything again
    // instead of keeping parts.
    EXPECT_FALSE(neg.gNaoCodificarAnexos);
    // Com a imagem no lugar, a próxima montagem acontece por inteiro.
    arquivo(QStringLiteral("nao-existe.png"), bytesDeImagem(10, 1));
    EXPECT_TRUE(neg.setMessageMultipart(QStringLiteral("<p>x</p>"), QString(),
                                        {QStringLiteral("cid:img0=") + caminho("nao-existe.png")}));
    EXPECT_TRUE(neg.gNaoCodificarAnexos);
}

TEST_F(CLNegEmailMontagem, cabecalhoDoArquivoComAsTresLinhasNoComeco) {
    // One case puts a single address in To. The other leaves To empty and puts ten addresses in
    // Bcc, long enough that a folding writer would wrap the line. The third header line starts
    // with To or Bcc accordingly.
    struct Caso {
        const char* nome;
        QString para;
        QString cco;
        QByteArray terceira; // começo da terceira linha
    } casos[] = {
        {"um destinatário", QStringLiteral("ana@exemplo.com.br"), QString(), "To: "},
        {"grupo em Cco", QString(),
         QStringLiteral("c01@exemplo.com.br, c02@exemplo.com.br, c03@exemplo.com.br, "
                        "c04@exemplo.com.br, c05@exemplo.com.br, c06@exemplo.com.br, "
                        "c07@exemplo.com.br, c08@exemplo.com.br, c09@exemplo.com.br, "
                        "c10@exemplo.com.br"),
         "Bcc: "},
    };
    // Subject and sender name are long and hold non-ASCII characters, so they need encoded words
    // and would pass a line's length if folded.
    const QString assunto =
        QStringLiteral("Promoção de verão: até 50% de desconto em toda a loja, só até domingo — "
                       "aproveite antes que acabe o estoque!");
    const QString nome = QStringLiteral("Loja Exemplo Ação e Companhia Limitada de São Paulo");
    for (const Caso& c : casos) {
        CLNegEmail neg;
        neg.setMessageMultipart(QStringLiteral("<p>x</p>"), QStringLiteral("x"), {});
        neg.setMessageConfig(nome, QStringLiteral("resposta@exemplo.com.br"), assunto, c.para,
                             c.cco);
        ASSERT_TRUE(neg.sendToOutbox());
        const QByteArray bruto = lerBytes(neg.ultimoArquivoGravado());
        const QList<QByteArray> linhas = linhasCabecalho(bruto);
        ASSERT_GE(linhas.size(), 4) << c.nome;
        // The first three lines are fixed: sender, subject, then the first recipient field.
        EXPECT_TRUE(linhas[0].startsWith("From: ")) << linhas[0].constData();
        EXPECT_TRUE(linhas[1].startsWith("Subject: ")) << linhas[1].constData();
        EXPECT_TRUE(linhas[2].startsWith(c.terceira)) << linhas[2].constData();
        // Cada uma numa linha só: a quarta já é outro campo.
        EXPECT_FALSE(linhas[3].startsWith(' ') || linhas[3].startsWith('\t'))
            << c.nome << ": " << linhas[3].constData();
        // Só ASCII no cabeçalho (palavras codificadas), sem LF sozinho no arquivo.
        for (const QByteArray& l : linhas)
            for (const char ch : l)
                EXPECT_TRUE(uchar(ch) < 0x80) << l.constData();
        // Every LF in the file must belong to a CR LF pair, and the two counts are equal only
        // then.
        EXPECT_EQ(bruto.count('\n'), bruto.count("\r\n")) << c.nome;
        // Cco que não é a terceira linha também fica numa linha só.
        for (const QByteArray& l : linhas) {
            if (l.startsWith("Bcc: ")) {
                // The last Bcc address ends the line, so the whole list is on it.
                EXPECT_TRUE(l.endsWith("c10@exemplo.com.br")) << l.constData();
            }
        }

        // E de volta: nome do remetente, resposta, destinatários e assunto.
        CLNegEmail lida;
        ASSERT_TRUE(lida.loadOutboxMessage(neg.ultimoArquivoGravado()));
        EXPECT_EQ(lida.nomeRemetente(), nome);
        EXPECT_EQ(lida.assunto(), assunto);
        EXPECT_EQ(lida.responderPara(), QStringList{QStringLiteral("resposta@exemplo.com.br")});
        EXPECT_EQ(lida.para().join(QLatin1String(", ")), c.para);
        EXPECT_EQ(lida.cco().join(QLatin1String(", ")), c.cco);
        // loadOutboxMessage remembers the path it read in gMessageFileName.
        EXPECT_EQ(lida.gMessageFileName, neg.ultimoArquivoGravado());
    }
}

TEST_F(CLNegEmailMontagem, setMessageConfigSoTrocaParaCcoEAssuntoQuandoDados) {
    CLNegEmail neg;
    // The account address is the one used in From; the sender name only sets the display part.
    neg.gContaEmail.gEmail = QStringLiteral("conta@loja.com.br");
    neg.setMessageMultipart(QStringLiteral("<p>x</p>"), QString(), {});
    neg.setMessageConfig(QStringLiteral("Loja"), QStringLiteral("sac@loja.com.br"),
                         QStringLiteral("Assunto 1"), QStringLiteral("a@x.com"),
                         QStringLiteral("b@x.com, c@x.com"));
    // Second call with every field empty except the name. The empty subject, To and Bcc keep their
    // previous values, while the name and reply-to are replaced even when empty.
    neg.setMessageConfig(QStringLiteral("Loja 2"), QString(), QString(), QString(), QString());
    EXPECT_EQ(neg.assunto(), "Assunto 1");
    EXPECT_EQ(neg.para(), QStringList{"a@x.com"});
    EXPECT_EQ(neg.cco(), (QStringList{"b@x.com", "c@x.com"}));
    EXPECT_TRUE(neg.responderPara().isEmpty()) << "Responder para vazio também é aplicado";
    EXPECT_EQ(neg.nomeRemetente(), "Loja 2");
    // serializar gives the bytes without writing a file. With reply-to empty, no Reply-To header
    // is written.
    const QByteArray bruto = neg.serializar();
    EXPECT_TRUE(bruto.startsWith("From: Loja 2 <conta@loja.com.br>\r\n"))
        << bruto.left(80).constData();
    EXPECT_FALSE(bruto.contains("Reply-To"));
}

TEST_F(CLNegEmailMontagem, getImagePaths) {
    const QString html =
        QStringLiteral("<img src=\"imagens/http-logo.png\">\n"
                       "<img src=\"http-info.html\">\n"
                       "<img src=\"http-banner.bmp\">\n"
                       "<img src=\"C:\\x\\foto.bmp\">\n"
                       "<img src=\"http://www.exemplo.com.br/web.png\">\n"
                       "<img src=\"HTTPS://servidor/x.png\">\n"
                       "<img src=\"/home/ana/fotos/b.png\">\n"
                       "<img src=\"file:///home/ana/fotos/c.gif\">\n"
                       "<table background=\"C:\\fundos\\papel.jpg\"><tr><td>x</td></tr></table>\n"
                       "<img src=\"/home/ana/fotos/b.png\">\n");
    CLNegEmail neg;
    // The expected list is sorted and has no duplicates, so '/' comes before 'C', 'f' and 'h'.
    // Full URLs are dropped, and so are names holding "http" without an image extension (the .html
    // and the .bmp). "imagens/http-logo.png" appears as its file name only. The .bmp without
    // "http" stays.
    EXPECT_EQ(s(neg.getImagePaths(html)), "/home/ana/fotos/b.png\n"
                                          "C:\\fundos\\papel.jpg\n"
                                          "C:\\x\\foto.bmp\n"
                                          "file:///home/ana/fotos/c.gif\n"
                                          "http-logo.png");
    // HTML with no image attributes gives an empty string, not an empty line.
    EXPECT_EQ(neg.getImagePaths(QStringLiteral("<p>sem imagens</p>")), QString());
}

namespace {

// O jeito direto de achar as imagens: o extrator lê a mensagem linha a linha e varre
// tudo a cada chamada. getImagePaths lê só os trechos dos atributos e guarda o que já
// limpou; os dois têm de achar o mesmo.
QString imagensPeloExtrator(const QString& conteudo) {
    CLPageExtractor extrator;
    // Feeds the extractor one line at a time, split on LF with a trailing CR removed, so CR LF and
    // LF give the same lines; a lone CR stays inside its line.
    for (QString linha : conteudo.split(QLatin1Char('\n'))) {
        if (linha.endsWith(QLatin1Char('\r')))
            linha.chop(1);
        extrator.pTextoOriginal << linha;
    }
    // Collects SRC values and then BACKGROUND values into gLinksInternos.
    extrator.seekLinks(QString(), QStringLiteral("SRC"));
    extrator.seekLinks(QString(), QStringLiteral("BACKGROUND"));
    QStringList tomados;
    for (const QString& bruto : std::as_const(extrator.gLinksInternos)) {
        const QString alvo = bruto.trimmed();
        // Full http and https URLs, in any case, are not local images.
        if (alvo.startsWith(QLatin1String("http://"), Qt::CaseInsensitive) ||
            alvo.startsWith(QLatin1String("https://"), Qt::CaseInsensitive))
            continue;
        tomados << alvo;
    }
    // Sorting and then removing adjacent duplicates gives an ordered list with no repeats,
    // matching the form getImagePaths returns.
    std::sort(tomados.begin(), tomados.end());
    tomados.erase(std::unique(tomados.begin(), tomados.end()), tomados.end());
    QStringList r;
    for (const QString& t : std::as_const(tomados)) {
        bool imagem = false;
        for (const char* ext : {".png", ".gif", ".jpg", ".jpeg"})
            imagem = imagem || t.contains(QLatin1String(ext), Qt::CaseInsensitive);
        // Anything else holding "http" is kept only if it also names a .png, .gif, .jpg or .jpeg.
        if (t.contains(QLatin1String("http"), Qt::CaseInsensitive) && !imagem)
            continue;
        r << t;
    }
    // Joined with LF and trimmed, so an empty list gives an empty string.
    return r.join(QLatin1Char('\n')).trimmed();
}

} // namespace

TEST_F(CLNegEmailMontagem, getImagePathsAchaOMesmoQueOExtratorLinhaALinha) {
    // Mensagens sorteadas com os pedaços que mudam o que o extrator acha: atributos em
    // qualquer caixa (e o "ſ" e o sinal de kelvin, que a dobra de caixa confunde com "s"
    // e "k"), aspas, ">" e "=", quebras de linha de todo tipo (uma LF sozinha conta dois
    // caracteres na janela de 500 do extrator), "#", "..", "http" e trechos compridos que
    // empurram o fim da janela. O mesmo objeto em todas: o que ele guardou de uma
    // mensagem não pode mudar o achado da seguinte.
    const QStringList pedacos = {
        QStringLiteral("<img src="),
        QStringLiteral("SRC"),
        QStringLiteral("Src="),
        QStringLiteral("\u017Frc=\""),
        QStringLiteral(" background=\""),
        QStringLiteral("BAC\u212AGROUND='"),
        QStringLiteral("backGround"),
        QStringLiteral("\""),
        QStringLiteral("'"),
        QStringLiteral(">"),
        QStringLiteral("="),
        QStringLiteral("a.png"),
        QStringLiteral("/pasta/B.JPG"),
        QStringLiteral("http://web/x.png"),
        QStringLiteral("../f.gif"),
        QStringLiteral("c.jpeg x"),
        QStringLiteral("\n"),
        QStringLiteral("\r\n"),
        QStringLiteral("\r"),
        QStringLiteral(" "),
        QStringLiteral("#"),
        QStringLiteral("."),
        QStringLiteral("é"),
        QStringLiteral("target"),
        QStringLiteral("background-color:"),
        QString(120, QLatin1Char('x')),
        QString(60, QLatin1Char('\n')),
    };
    // A fixed seed makes the 4000 cases the same on every run, so a failure prints a case that can
    // be reproduced.
    std::mt19937 r(1217);
    CLNegEmail neg;
    for (int caso = 0; caso < 4000; ++caso) {
        QString html;
        // Each case joins 0 to 29 random pieces, so empty HTML is covered too.
        const int n = int(r() % 30);
        for (int i = 0; i < n; ++i)
            html += pedacos.at(qsizetype(r() % unsigned(pedacos.size())));
        // ASSERT stops at the first mismatch and prints the case number and the HTML that caused
        // it.
        ASSERT_EQ(s(neg.getImagePaths(html)), s(imagensPeloExtrator(html)))
            << "caso " << caso << ": " << s(html);
    }
}
