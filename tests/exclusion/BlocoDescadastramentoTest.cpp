#include "ExclusaoTeste.h"
#include "exclusion/ConfigUnsubscribe.h"

#include <gtest/gtest.h>

namespace {

using Motivo = BlocoDescadastramento::Motivo;

const QString kUsuario = QStringLiteral("config_unsubscribe.txt");

// O bloco padrão, pronto, para o serviço e o destinatário dados.
QString blocoPadrao(const QString& pagina, const QString& email, const QString& codigo) {
    return QStringLiteral("Para n&atilde;o receber mais nossas mensagens, <a href=\"") + pagina +
           QStringLiteral("?action=4&email=") + email + QStringLiteral("&idlista=1&coduser=") +
           codigo + QStringLiteral("\">clique aqui</a> e efetue seu descadastramento");
}

class BlocoDescadastro : public ExclusaoTeste {
protected:
    void definirServico(const QString& endereco) {
        ASSERT_TRUE(Links::definir(QStringLiteral("servico_descadastro"), endereco));
    }
};

// A caixa marcada antes de o endereço do serviço existir: o texto gravado leva a marca
// do link, nenhuma mensagem sai com um link sem servidor, e o link aparece sozinho
// quando o serviço é configurado, segue o serviço quando ele muda de endereço e some de
// novo quando ele é tirado.
TEST_F(BlocoDescadastro, caixaMarcadaAntesDoServicoValeQuandoOServicoChega) {
    definirServico(QString());
    gravar(kUsuario, "coduser=K7\nemail=eu@loja.com.br\nuse_link=0\n");
    gConfig->loadConfigs();

    gControlador->marcarLinkDescadastramento(true);

    const ConfigUnsubscribe gravado = ConfigUnsubscribe::ler();
    EXPECT_TRUE(gravado.useLink);
    EXPECT_TRUE(gravado.unsubscribeText.contains(
        QStringLiteral("href=\"[[link_descadastro]]?action=4&email=[[email]]")));
    EXPECT_FALSE(gravado.unsubscribeText.contains(QStringLiteral("\"/sair")));
    BlocoDescadastramento b = gConfig->blocoDescadastramento(QStringLiteral("cliente@x.com"));
    EXPECT_TRUE(b.vazio());
    EXPECT_EQ(b.motivo, Motivo::semServico);
    EXPECT_EQ(b.explicacao, ConfiguracoesDescadastramento::msgServicoNaoConfigurado());
    EXPECT_EQ(registro().last(),
              QStringLiteral("O link de descadastramento ainda não vai nas mensagens: ") +
                  ConfiguracoesDescadastramento::msgServicoNaoConfigurado());

    // O serviço configurado depois (sem esquema: vale https), com o programa aberto e
    // numa partida nova.
    definirServico(QStringLiteral("sair.exemplo.com.br/"));
    const QString esperado = blocoPadrao(QStringLiteral("https://sair.exemplo.com.br/sair"),
                                         QStringLiteral("cliente@x.com"), QStringLiteral("K7"));
    b = gConfig->blocoDescadastramento(QStringLiteral("cliente@x.com"));
    EXPECT_EQ(b.motivo, Motivo::nenhum);
    EXPECT_TRUE(b.explicacao.isEmpty());
    EXPECT_EQ(b.html, esperado);
    ConfiguracoesDescadastramento depois;
    depois.loadConfigs();
    EXPECT_EQ(depois.blocoDescadastramento(QStringLiteral("cliente@x.com")).html, esperado);

    // O serviço mudou de endereço: o link vai junto.
    definirServico(QStringLiteral("http://127.0.0.1:8080"));
    EXPECT_EQ(gConfig->blocoDescadastramento(QStringLiteral("cliente@x.com")).html,
              blocoPadrao(QStringLiteral("http://127.0.0.1:8080/sair"),
                          QStringLiteral("cliente@x.com"), QStringLiteral("K7")));

    // O endereço tirado: nada de link quebrado, o motivo de volta.
    definirServico(QString());
    b = gConfig->blocoDescadastramento(QStringLiteral("cliente@x.com"));
    EXPECT_TRUE(b.vazio());
    EXPECT_EQ(b.motivo, Motivo::semServico);

    // Desmarcar não deixa aviso: o motivo é a própria caixa.
    const qsizetype linhas = gControlador->gLinhasLog.size();
    gControlador->marcarLinkDescadastramento(false);
    EXPECT_EQ(gConfig->blocoDescadastramento(QStringLiteral("cliente@x.com")).motivo,
              Motivo::desligado);
    EXPECT_EQ(gControlador->gLinhasLog.size(), linhas + 1); // só "Configurações ... salvas"
}

// Versões antigas gravaram "/sair?..." sem servidor. Ao carregar, o link vira a marca e
// o texto volta a ser o padrão; as mensagens passam a levar o endereço configurado.
TEST_F(BlocoDescadastro, blocoGravadoSemServidorEhConsertado) {
    definirServico(QString());
    gravar(kUsuario,
           "coduser=K7\nemail=eu@loja.com.br\nuse_link=-1\nunsubscribe_text=Para n&atilde;o "
           "receber mais nossas mensagens, <a href=\"/sair?action=4&email=[[email]]&idlista=1&"
           "coduser=#coduser\">clique aqui</a> e efetue seu descadastramento\n");
    gConfig->loadConfigs();

    EXPECT_EQ(gConfig->gTextoDescadastramento,
              ConfiguracoesDescadastramento::textoPadraoDescadastramento());
    EXPECT_EQ(registro().last(),
              QStringLiteral("O link de descadastramento gravado estava sem o endereço do "
                             "serviço; agora ele usa o endereço configurado na hora do envio."));
    EXPECT_EQ(gConfig->blocoDescadastramento(QStringLiteral("a@b.com")).motivo, Motivo::semServico);

    definirServico(QStringLiteral("https://sair.exemplo.com.br"));
    EXPECT_EQ(gConfig->blocoDescadastramento(QStringLiteral("a@b.com")).html,
              blocoPadrao(QStringLiteral("https://sair.exemplo.com.br/sair"),
                          QStringLiteral("a@b.com"), QStringLiteral("K7")));
    // Gravado de novo, já sai com a marca.
    gConfig->salvarConfigs();
    EXPECT_EQ(ConfigUnsubscribe::ler().unsubscribeText,
              ConfiguracoesDescadastramento::textoPadraoDescadastramento());
}

// Um bloco antigo com o servidor escrito continua levando ao servidor escrito, com ou
// sem serviço configurado agora, e não é mexido ao carregar.
TEST_F(BlocoDescadastro, blocoAntigoComServidorContinuaValendo) {
    const QByteArray texto = "Para sair, <a href=\"https://antigo.exemplo.com/sair?action=4&"
                             "email=[[email]]&idlista=1&coduser=#coduser\">clique aqui</a>";
    gravar(kUsuario,
           "coduser=K7\nemail=eu@loja.com.br\nuse_link=-1\nunsubscribe_text=" + texto + "\n");
    const QString esperado = QStringLiteral(
        "Para sair, <a href=\"https://antigo.exemplo.com/sair?action=4&email=c@x.com&idlista=1&"
        "coduser=K7\">clique aqui</a>");
    for (const QString& servico :
         {QString(), QStringLiteral("https://novo.exemplo.com"), QStringLiteral("ftp://x")}) {
        definirServico(servico);
        gControlador->gLinhasLog.clear();
        gConfig->loadConfigs();
        EXPECT_EQ(gConfig->gTextoDescadastramento, QString::fromUtf8(texto));
        EXPECT_EQ(registro().size(), 2) << servico.toStdString(); // sem aviso de conserto
        const BlocoDescadastramento b = gConfig->blocoDescadastramento(QStringLiteral("c@x.com"));
        EXPECT_EQ(b.motivo, Motivo::nenhum) << servico.toStdString();
        EXPECT_EQ(b.html, esperado) << servico.toStdString();
    }
}

// ---- a montagem, caso a caso ----------------------------------------------------------

struct CasoBloco {
    const char* nome;
    const char* texto;
    bool usarLink;
    const char* codigo;
    const char* pagina;
    const char* email;
    Motivo motivo;
    const char* html;   // com o motivo "nenhum"
    const char* trecho; // parte da explicação, nos outros
};

void PrintTo(const CasoBloco& caso, std::ostream* os) {
    *os << caso.nome;
}

class MontagemBloco : public ::testing::TestWithParam<CasoBloco> {};

TEST_P(MontagemBloco, soSaiComTodosOsLinksCompletos) {
    const CasoBloco& c = GetParam();
    const BlocoDescadastramento b = ConfiguracoesDescadastramento::montarBloco(
        QString::fromUtf8(c.texto), c.usarLink, QString::fromUtf8(c.codigo),
        QString::fromUtf8(c.pagina), QString::fromUtf8(c.email));
    EXPECT_EQ(int(b.motivo), int(c.motivo));
    if (c.motivo == Motivo::nenhum) {
        EXPECT_EQ(b.html, QString::fromUtf8(c.html));
        EXPECT_TRUE(b.explicacao.isEmpty());
    } else {
        EXPECT_TRUE(b.vazio()) << b.html.toStdString();
        EXPECT_TRUE(b.explicacao.contains(QString::fromUtf8(c.trecho)))
            << b.explicacao.toStdString();
    }
}

const char* const kPadrao =
    "<a href=\"[[link_descadastro]]?email=[[email]]&coduser=#coduser\">sair</a>";
const char* const kPagina = "https://s.com/sair";

INSTANTIATE_TEST_SUITE_P(
    Casos, MontagemBloco,
    ::testing::Values(
        CasoBloco{"caixaDesmarcada", kPadrao, false, "K7", kPagina, "c@x.com", Motivo::desligado,
                  nullptr, "não está marcada"},
        CasoBloco{"semCodigo", kPadrao, true, "  ", kPagina, "c@x.com", Motivo::semCodigo, nullptr,
                  "ID único"},
        CasoBloco{"semServico", kPadrao, true, "K7", "", "c@x.com", Motivo::semServico, nullptr,
                  "não está configurado"},
        CasoBloco{"semLink", "Responda SAIR para não receber mais", true, "K7", kPagina, "c@x.com",
                  Motivo::semLink, nullptr, "não tem link"},
        CasoBloco{"linkRelativo", "<a href=\"sair.php?e=[[email]]\">sair</a>", true, "K7", kPagina,
                  "c@x.com", Motivo::linkInvalido, nullptr, "\"sair.php?e=c@x.com\""},
        CasoBloco{"javascript", "<a href=\"javascript:alert(1)\">sair</a>", true, "K7", kPagina,
                  "c@x.com", Motivo::linkInvalido, nullptr, "https://"},
        CasoBloco{"mailto", "<a href=\"mailto:sair@loja.com.br\">sair</a>", true, "K7", kPagina,
                  "c@x.com", Motivo::linkInvalido, nullptr, "mailto:sair@loja.com.br"},
        CasoBloco{"semServidorNoLink", "<a href=\"https:///sair\">sair</a>", true, "K7", kPagina,
                  "c@x.com", Motivo::linkInvalido, nullptr, "https:///sair"},
        CasoBloco{"servicoComOutroEsquema", kPadrao, true, "K7", "ftp://s.com/sair", "c@x.com",
                  Motivo::linkInvalido, nullptr, "ftp://s.com/sair"},
        CasoBloco{"umLinkBomEOutroNao",
                  "<a href=\"[[link_descadastro]]\">sair</a> ou <a href=\"/ajuda\">ajuda</a>", true,
                  "K7", kPagina, "c@x.com", Motivo::linkInvalido, nullptr, "\"/ajuda\""},
        CasoBloco{"linkSemServidorAntigoViraOServico", "<a href='/sair?e=[[email]]'>sair</a>", true,
                  "K7", kPagina, "c@x.com", Motivo::nenhum,
                  "<a href='https://s.com/sair?e=c@x.com'>sair</a>", nullptr},
        // No link, o e-mail e o código vão codificados; no texto, escapados para HTML.
        CasoBloco{"emailComMaisEEComercial",
                  "<a href=\"[[link_descadastro]]?email=[[email]]&c=#coduser\">sair</a> "
                  "(enviado para [[email]], ID #coduser)",
                  true, "K#7", kPagina, "a+b&c@x.com", Motivo::nenhum,
                  "<a href=\"https://s.com/sair?email=a%2Bb%26c@x.com&c=K%237\">sair</a> "
                  "(enviado para a+b&amp;c@x.com, ID K#7)",
                  nullptr},
        CasoBloco{"aspasSimplesSemAspasEMaiusculas",
                  "<A HREF='[[link_descadastro]]?e=[[email]]'>a</A> <a href=[[link_descadastro]]>"
                  "b</a>",
                  true, "K7", kPagina, "c@x.com", Motivo::nenhum,
                  "<A HREF='https://s.com/sair?e=c@x.com'>a</A> <a href=https://s.com/sair>b</a>",
                  nullptr},
        CasoBloco{"marcaForaDoLinkEAmpDoHtml",
                  "Ou abra [[link_descadastro]]: <a href=\"[[link_descadastro]]?a=1&amp;e=[["
                  "email]]\">sair</a>",
                  true, " K7 ", kPagina, "c@x.com", Motivo::nenhum,
                  "Ou abra https://s.com/sair: <a href=\"https://s.com/sair?a=1&amp;e=c@x.com\">"
                  "sair</a>",
                  nullptr}),
    [](const auto& info) { return std::string(info.param.nome); });

} // namespace
