/*
 * Checks the message preview: visualizar writes the body to tmpMsg.htm in the test folder and
 * passes that path to the opener. A body that already holds HTML is written as given, while plain
 * text gets line breaks added. A blank body is refused before any file exists, and an opener that
 * returns false becomes an error.
 */
#include "compose/Visualizacao.h"

#include "PastaTeste.h"

#include <QFile>

namespace {

// Anota o pedido em vez de abrir o navegador.
class AbridorAnotador : public AbridorArquivos {
public:
    QStringList abertos;
    // Returned by abrir; set it to false to simulate a browser that will not open the file.
    bool resposta = true;
    bool abrir(const QString& caminho) override {
        abertos << caminho;
        return resposta;
    }
};

class VisualizacaoTest : public PastaTeste {};

TEST_F(VisualizacaoTest, gravaTmpMsgEAbreNoNavegador) {
    AbridorAnotador abridor;
    const Visualizacao::Resultado r =
        Visualizacao::visualizar(QStringLiteral("<p>Olá <b>mundo</b></p>\r\n"), abridor);
    EXPECT_TRUE(r.ok);
    ASSERT_EQ(abridor.abertos, QStringList{caminho(QStringLiteral("tmpMsg.htm"))});
    // Sem entidades, com BOM, e sem "<br />" (o corpo tem "</").
    EXPECT_EQ(ler(QStringLiteral("tmpMsg.htm")),
              QByteArray("\xEF\xBB\xBF") + QStringLiteral("<p>Olá <b>mundo</b></p>\r\n").toUtf8());
}

TEST_F(VisualizacaoTest, textoPuroGanhaQuebrasDeLinha) {
    AbridorAnotador abridor;
    ASSERT_TRUE(Visualizacao::visualizar(QStringLiteral("linha 1\r\nlinha 2"), abridor).ok);
    // With no "</" in the body, each "\n" gets "<br />" placed just before it, after the "\r", so
    // "linha 1\r\nlinha 2" becomes "linha 1\r<br />\nlinha 2".
    EXPECT_EQ(ler(QStringLiteral("tmpMsg.htm")),
              QByteArray("\xEF\xBB\xBFlinha 1\r<br />\nlinha 2"));
}

TEST_F(VisualizacaoTest, corpoEmBrancoRecusadoSemArquivo) {
    AbridorAnotador abridor;
    const Visualizacao::Resultado r = Visualizacao::visualizar(QStringLiteral(" \r\n\t"), abridor);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.erro, QStringLiteral("Você ainda não escreveu a mensagem"));
    EXPECT_TRUE(abridor.abertos.isEmpty());
    // Input of only whitespace is rejected before anything touches the disk.
    EXPECT_FALSE(QFile::exists(caminho(QStringLiteral("tmpMsg.htm"))));
}

TEST_F(VisualizacaoTest, navegadorQueNaoAbreViraErro) {
    AbridorAnotador abridor;
    abridor.resposta = false;
    const Visualizacao::Resultado r = Visualizacao::visualizar(QStringLiteral("<p>x</p>"), abridor);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.erro, QStringLiteral("Não foi possível abrir a visualização no navegador."));
}

} // namespace
