// A campanha sem janela dentro do processo do teste, sobre um projeto montado na memória:
// a mesma preparação e a mesma caixa de saída de "Enviar agora", contra o servidor SMTP
// de teste. O programa inteiro, como processo à parte, está em ComandoEnviarTest.

#include "EnvioSemJanelaTeste.h"

#include <QDate>
#include <QDir>
#include <QRegularExpression>

namespace {

// Walks the raw lines only up to the first blank line, so a "From: " inside the body is never
// taken. It returns an empty string when the header has none. trimmed() also drops the '\r' left
// by splitting CRLF lines on '\n'.
QString de(const MensagemSmtp& m) {
    for (const QByteArray& linha : m.conteudo.split('\n')) {
        if (linha.trimmed().isEmpty())
            break; // fim do cabeçalho
        if (linha.startsWith("From: "))
            return QString::fromUtf8(linha.mid(6)).trimmed();
    }
    return {};
}

// Lists which of the six working files exist in the program folder. Tests expect none, so a run
// from a project must leave behind no last message, recipients, configs or file lists.
QStringList trabalhoDaPasta() {
    QStringList r;
    for (const char* n : {"lastmsg.htm", "lastmsg.txt", "lastrecipients.txt", "lastconfigs.txt",
                          "lastfiles.txt", "recentfiles.txt"})
        if (QFileInfo::exists(Pasta::caminho(QString::fromLatin1(n))))
            r << QString::fromLatin1(n);
    return r;
}

} // namespace

class EnvioSemJanelaTest : public EnvioSemJanelaTeste {};

// Worked example: 12 people, with pessoa7 added to the exclusion list "saiu", gives 11 queued, 11
// delivered, 1 excluded and nothing left waiting.
TEST_F(EnvioSemJanelaTest, entregaCadaUmUmaVezComOsCamposDoProjetoEOResumoConta) {
    ServidorSmtp& s = servidor();
    salvarConta('a', s, 1000, 10000);
    catalogo(2);
    const qint64 id = gListas->garantirLista(QStringLiteral("saiu"));
    ASSERT_GT(id, 0);
    // The insert must report exactly one row, otherwise the exclusion below would not be in place.
    ASSERT_EQ(gListas->inserirDescadastramento(QStringLiteral("pessoa7@destino.test"), id,
                                               QDate::currentDate(), QStringLiteral("manual")),
              1);
    OpcoesEnvio o = opcoes(true);
    o.listaExclusao = QStringLiteral("saiu");

    // opcoes(true) makes the run wait for delivery instead of only queueing.
    const int codigo = rodar(o, projeto(pessoas(12)));

    EXPECT_EQ(codigo, EnvioSemJanela::kSaidaOk) << gSaida.tudo().toStdString();
    EXPECT_EQ(gResumo.enfileirados, 11);
    EXPECT_EQ(gResumo.enviados, 11);
    EXPECT_EQ(gResumo.excluidos, 1);
    EXPECT_EQ(gResumo.falhas, 0);
    EXPECT_EQ(gResumo.aguardando, 0);
    const QList<MensagemSmtp> recebidas = s.mensagens();
    ASSERT_EQ(recebidas.size(), 11);
    QSet<QString> para;
    for (const MensagemSmtp& m : recebidas) {
        ASSERT_EQ(m.destinatarios.size(), 1);
        EXPECT_FALSE(para.contains(m.destinatarios.first())) << "duas vezes";
        para.insert(m.destinatarios.first());
        // O remetente é o do projeto, não o da campanha aberta na janela.
        EXPECT_TRUE(de(m).contains(QStringLiteral("Loja do Projeto"))) << de(m).toStdString();
        const QString n = m.destinatarios.first().section(QLatin1Char('@'), 0, 0).mid(6);
        EXPECT_TRUE(assuntoDe(m).contains(QStringLiteral("Oferta de Pessoa ") + n))
            << assuntoDe(m).toStdString();
    }
    EXPECT_FALSE(para.contains(QStringLiteral("pessoa7@destino.test")));
    // Everything was delivered, so no file may remain in the outbox.
    EXPECT_TRUE(naCaixa().isEmpty());
    EXPECT_TRUE(trabalhoDaPasta().isEmpty())
        << trabalhoDaPasta().join(QLatin1Char(44)).toStdString();
    const QString tudo = gSaida.linhas.join(QLatin1Char('\n'));
    EXPECT_TRUE(
        tudo.contains(QStringLiteral("Enfileirados: 11 destinatário(s) em 11 mensagem(ns)")))
        << tudo.toStdString();
    EXPECT_TRUE(tudo.contains(QStringLiteral("Enviados: 11")));
    EXPECT_TRUE(tudo.contains(QStringLiteral("Excluídos: 1")));
    EXPECT_TRUE(tudo.contains(QStringLiteral("Aguardando: 0")));
    // As entregas foram ao log de atividades, como na janela.
    int noLog = 0;
    // Delivery events can carry counts above one, so their qtd values are summed rather than
    // counted.
    for (const EventoLog& e : gRegistro.log())
        if (e.codigo == ThEmail::kCodigoEnviado)
            noLog += e.qtd;
    EXPECT_EQ(noLog, 11);
}

TEST_F(EnvioSemJanelaTest, umaRecusaDeVezDaCodigoDoisEContaComoFalha) {
    // The test server is told to refuse RCPT for pessoa3 with 550. Of 5 people, 4 arrive and 1 is
    // a failure, and nothing is left waiting because the refusal is not retried.
    ServidorSmtp& s = servidor({QStringLiteral("rcpt-para=pessoa3@destino.test:550")});
    salvarConta('a', s, 1000, 10000);
    catalogo(1);
    const int codigo = rodar(opcoes(true), projeto(pessoas(5)));
    EXPECT_EQ(codigo, EnvioSemJanela::kSaidaEntrega) << gSaida.tudo().toStdString();
    EXPECT_EQ(gResumo.enviados, 4);
    EXPECT_EQ(gResumo.falhas, 1);
    EXPECT_EQ(gResumo.aguardando, 0);
    EXPECT_EQ(s.mensagens().size(), 4);
}

TEST_F(EnvioSemJanelaTest, contaNoLimiteDaHoraTerminaComORestoAguardando) {
    ServidorSmtp& s = servidor();
    // With 2 as the account's third argument, only 2 of the 5 go out. The other 3 stay in the
    // outbox as waiting, and the exit code is still kSaidaOk.
    salvarConta('a', s, 2, 10000);
    catalogo(1);
    const int codigo = rodar(opcoes(true), projeto(pessoas(5)));
    EXPECT_EQ(codigo, EnvioSemJanela::kSaidaOk) << gSaida.tudo().toStdString();
    EXPECT_EQ(gResumo.enviados, 2);
    EXPECT_EQ(gResumo.aguardando, 3);
    EXPECT_EQ(gResumo.falhas, 0);
    EXPECT_EQ(s.mensagens().size(), 2);
    EXPECT_EQ(naCaixa().size(), 3);
}

TEST_F(EnvioSemJanelaTest, semEsperarSoEnfileiraENadaSai) {
    ServidorSmtp& s = servidor();
    salvarConta('a', s, 1000, 10000);
    catalogo(1);
    // Without waiting, the four messages are only written to the outbox and the SMTP server never
    // gets a connection.
    const int codigo = rodar(opcoes(false), projeto(pessoas(4)));
    EXPECT_EQ(codigo, EnvioSemJanela::kSaidaOk) << gSaida.tudo().toStdString();
    EXPECT_EQ(gResumo.enfileirados, 4);
    EXPECT_EQ(gResumo.aguardando, 4);
    EXPECT_EQ(destinatariosNaCaixa(),
              QStringList({"pessoa1@destino.test", "pessoa2@destino.test", "pessoa3@destino.test",
                           "pessoa4@destino.test"}));
    EXPECT_EQ(s.conexoesAceitas(), 0);
}

TEST_F(EnvioSemJanelaTest, agruparPoeOsDestinatariosEmCopiaOculta) {
    ServidorSmtp& s = servidor();
    salvarConta('a', s, 1000, 10000);
    OpcoesEnvio o = opcoes(false);
    // Grouping 10 per message over 25 people gives 3 messages (10, 10 and 5 recipients).
    o.agrupar = 10;
    ASSERT_EQ(rodar(o, projeto(pessoas(25))), EnvioSemJanela::kSaidaOk)
        << gSaida.tudo().toStdString();
    EXPECT_EQ(gResumo.mensagens, 3);
    EXPECT_EQ(gResumo.enfileirados, 25);
    // Sem entrega, o que aguarda são os destinatários (não os arquivos) gravados.
    EXPECT_EQ(gResumo.aguardando, 25);
    EXPECT_EQ(destinatariosNaCaixa().size(), 25);
}

// --lista abre tudo o que a importação da lista abre.
class ListaDeArquivo : public EnvioSemJanelaTest,
                       public ::testing::WithParamInterface<const char*> {};

TEST_P(ListaDeArquivo, trocaOsDestinatariosDoProjeto) {
    const QString nome = QString::fromLatin1(GetParam());
    ServidorSmtp& s = servidor();
    salvarConta('a', s, 1000, 10000);
    QString arquivo;
    QStringList esperados = {"ana@exemplo.com.br", "bia@exemplo.com.br", "caio@exemplo.com.br"};
    // CSV and TXT lists are written into the test folder; spreadsheet formats are read from the
    // fixtures directory.
    if (nome.endsWith(QLatin1String(".csv")) || nome.endsWith(QLatin1String(".txt"))) {
        arquivo = caminho(nome);
        // Sem "#" no título: a primeira linha é de títulos, não de endereços.
        gravar(nome, nome.endsWith(QLatin1String(".csv"))
                         ? QByteArray("email;nome\r\nana@exemplo.com.br;Ana\r\n"
                                      "bia@exemplo.com.br;Bia\r\ncaio@exemplo.com.br;Caio\r\n")
                         : QByteArray("ana@exemplo.com.br\nbia@exemplo.com.br\n"
                                      "caio@exemplo.com.br\n"));
    } else {
        arquivo = QStringLiteral(VEXILO_FONTES_TESTE_PADRAO "/fixtures/planilhas/") + nome;
    }
    OpcoesEnvio o = opcoes(false);
    o.lista = arquivo;
    ASSERT_EQ(rodar(o, projeto(pessoas(3, QStringLiteral("projeto.test")))),
              EnvioSemJanela::kSaidaOk)
        << gSaida.tudo().toStdString();
    EXPECT_EQ(destinatariosNaCaixa(), esperados);
}

// One run per format: two text formats written by the test and three spreadsheet formats.
INSTANTIATE_TEST_SUITE_P(Formatos, ListaDeArquivo,
                         ::testing::Values("lista.csv", "lista.txt", "contatos.xlsx",
                                           "contatos.ods", "contatos.xls"));

// The project names files by paths from another machine. p.levados supplies their bytes, so the
// queued message must still carry the attachment name, both contents in base64, and the image
// rewritten to cid:img0.
TEST_F(EnvioSemJanelaTest, osArquivosQueViajaramComOProjetoVaoNaMensagem) {
    ServidorSmtp& s = servidor();
    salvarConta('a', s, 1000, 10000);
    ConteudoProjeto p =
        projeto(pessoas(1), QStringLiteral("Com anexo"),
                QStringLiteral("<p>Veja <img src=\"/maquina/de/origem/logo.png\"></p>"));
    p.anexos = QByteArray("/maquina/de/origem/tabela.pdf\r\n");
    p.levados = {{QStringLiteral("/maquina/de/origem/tabela.pdf"), QByteArray("PDF-DE-TESTE")},
                 {QStringLiteral("/maquina/de/origem/logo.png"), QByteArray("PNG-DE-TESTE")}};
    ASSERT_EQ(rodar(opcoes(false), p), EnvioSemJanela::kSaidaOk) << gSaida.tudo().toStdString();
    const QStringList arquivos = CLNegEmail::arquivosCaixaSaida();
    ASSERT_EQ(arquivos.size(), 1);
    QFile f(arquivos.first());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    EXPECT_TRUE(bytes.contains("tabela.pdf"));
    EXPECT_TRUE(bytes.contains(QByteArray("PDF-DE-TESTE").toBase64()));
    EXPECT_TRUE(bytes.contains(QByteArray("PNG-DE-TESTE").toBase64()));
    EXPECT_TRUE(bytes.contains("cid:img0"));
}

// Entrada ruim: código 1, o motivo dito, e nada na caixa de saída nem nos arquivos de
// trabalho.
TEST_F(EnvioSemJanelaTest, entradaRuimNaoFazNada) {
    ServidorSmtp& s = servidor();
    // comConta defaults to true; only the "sem conta" case runs with no account saved.
    struct Caso {
        const char* nome;
        std::function<void(OpcoesEnvio&, ConteudoProjeto&)> preparar;
        const char* trecho;
        bool comConta = true;
    };
    const QList<Caso> casos = {
        {"sem conta", [](OpcoesEnvio&, ConteudoProjeto&) {},
         "Você ainda não configurou nenhuma conta de envio de e-mails", false},
        {"sem assunto",
         [](OpcoesEnvio&, ConteudoProjeto& p) { p = projeto(pessoas(2), QStringLiteral("  ")); },
         "A mensagem está sem assunto"},
        {"sem destinatários",
         [](OpcoesEnvio&, ConteudoProjeto& p) { p.destinatarios = "*;#email;#nome\r\n"; },
         "Verifique se você já definiu os e-mails dos destinatários"},
        {"lista de exclusão que não existe",
         [](OpcoesEnvio& o, ConteudoProjeto&) { o.listaExclusao = QStringLiteral("nenhuma"); },
         "a lista de exclusão \"nenhuma\" (--lista-exclusao) não existe"},
        {"lista que não existe",
         [](OpcoesEnvio& o, ConteudoProjeto&) { o.lista = QStringLiteral("/nao/existe.csv"); },
         "a lista \"/nao/existe.csv\" (--lista) não existe"},
        {"lista binária",
         [this](OpcoesEnvio& o, ConteudoProjeto&) {
             // The explicit length 8 keeps the embedded zero bytes, which would cut a plain C
             // string literal short.
             gravar(QStringLiteral("lixo.csv"), QByteArray("\x00\x01\x02\x03\xff\xfe\x00\x00", 8));
             o.lista = caminho(QStringLiteral("lixo.csv"));
         },
         "não pôde ser lida"},
        {"planilha estragada",
         [this](OpcoesEnvio& o, ConteudoProjeto&) {
             // A file with a .xlsx name whose content is not a readable spreadsheet.
             gravar(QStringLiteral("ruim.xlsx"), QByteArray("PK\x03\x04 isto não é zip"));
             o.lista = caminho(QStringLiteral("ruim.xlsx"));
         },
         "não pôde ser lida"},
        {"anexo que não existe",
         [](OpcoesEnvio&, ConteudoProjeto& p) { p.anexos = QByteArray("/nao/existe.pdf\r\n"); },
         "o anexo \"/nao/existe.pdf\" do projeto não foi encontrado"},
        {"imagem que não existe",
         [](OpcoesEnvio&, ConteudoProjeto& p) {
             p.mensagemHtml = "<p><img src=\"/nao/existe.png\"></p>";
         },
         "a imagem \"/nao/existe.png\" da mensagem não foi encontrada"},
    };
    for (const Caso& c : casos) {
        // The accounts file is removed on every pass, so "sem conta" really has none and the other
        // cases save a fresh one.
        QFile::remove(Pasta::caminho(QStringLiteral("contas.txt")));
        if (c.comConta)
            salvarConta('a', s, 1000, 10000);
        // Output is cleared so an error text left by the previous case cannot satisfy this case's
        // check.
        gSaida = {};
        OpcoesEnvio o = opcoes(true);
        // Each case starts from a valid two-person project and breaks only one thing through
        // preparar.
        ConteudoProjeto p = projeto(pessoas(2));
        c.preparar(o, p);
        EXPECT_EQ(rodar(o, p), EnvioSemJanela::kSaidaEntrada) << c.nome;
        EXPECT_TRUE(gSaida.erros.join(QLatin1Char('\n')).contains(QString::fromUtf8(c.trecho)))
            << c.nome << ":\n"
            << gSaida.tudo().toStdString();
        EXPECT_TRUE(naCaixa().isEmpty()) << c.nome;
        EXPECT_TRUE(trabalhoDaPasta().isEmpty()) << c.nome;
    }
    // No case reached the server: bad input is rejected before any connection, even with esperar
    // set.
    EXPECT_EQ(s.conexoesAceitas(), 0);
}
