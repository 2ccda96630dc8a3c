// Os links de rastreamento que o Vexilo põe nas mensagens, contra o vexilo-servicos de
// verdade: o clique assinado com o segredo do config_tag.txt é redirecionado e gravado com
// os parâmetros; sem o segredo o serviço mostra o destino e não grava; o pixel é gravado.

#include "Apoio.h"
#include "PastaTeste.h"
#include "core/Links.h"
#include "tracking/ConfigRastreamento.h"
#include "tracking/LinksRastreamento.h"

#include <QRegularExpression>
#include <QTemporaryDir>

namespace {

class LinksContraServico : public PastaTeste {
protected:
    void SetUp() override {
        PastaTeste::SetUp();
        ASSERT_TRUE(gConfigUsuario.isValid());
        gXdgAntes = qgetenv("XDG_CONFIG_HOME");
        qputenv("XDG_CONFIG_HOME", gConfigUsuario.path().toUtf8());
        ASSERT_TRUE(gServico.iniciar()) << gServico.saida();
        gCliente = gServico.cliente();
        gUsuario = teste::novaIdentidadeRastreamento(*gCliente);
        ASSERT_FALSE(gUsuario.id.empty());
        ASSERT_TRUE(Links::definir(QStringLiteral("servico_rastreamento"),
                                   QString::fromStdString(gServico.base()) + "/"));

        // As opções como a janela de estatísticas as grava, com o segredo protegido.
        ConfigRastreamento c;
        c.user = QString::fromStdString(gUsuario.id);
        c.ativo = c.incluirEmail = c.incluirNome = c.incluirCampanha = true;
        c.campanha = QStringLiteral("campanha 1");
        ASSERT_TRUE(c.definirSegredo(QString::fromStdString(gUsuario.segredo)));
        ASSERT_TRUE(c.gravar());
    }
    void TearDown() override {
        if (gXdgAntes.isNull())
            qunsetenv("XDG_CONFIG_HOME");
        else
            qputenv("XDG_CONFIG_HOME", gXdgAntes);
        PastaTeste::TearDown();
    }

    // O caminho e a consulta de um endereço do serviço, como o navegador os pede.
    std::string alvo(const QString& endereco) const {
        const QString base = LinksRastreamento::enderecoServico();
        EXPECT_TRUE(endereco.startsWith(base)) << endereco.toStdString();
        return endereco.mid(base.size()).toStdString();
    }

    QTemporaryDir gConfigUsuario;
    QByteArray gXdgAntes;
    teste::Servico gServico;
    std::unique_ptr<httplib::Client> gCliente;
    teste::Identidade gUsuario;
};

TEST_F(LinksContraServico, cliqueAssinadoRedirecionaEPixelEClicksSaoGravados) {
    const ConfigRastreamento c = ConfigRastreamento::ler();
    const QString segredo = c.segredo();
    ASSERT_EQ(segredo.size(), 64);
    const QString base = LinksRastreamento::enderecoServico();
    EXPECT_EQ(base, QString::fromStdString(gServico.base()));
    const QString params = LinksRastreamento::parametros(c, "ana@loja.com.br", "Ana Lúcia", false);

    const QString html = "<p>Olá</p><a href=\"https://loja.exemplo.com.br/ofertas?cat=7&amp;"
                         "utm=verão\">ver</a>";
    LinksRastreamento::Reescritor r;
    const QString corpo =
        r.addStatsLinks(html, LinksRastreamento::baseClique(base, c.user, params), segredo) +
        LinksRastreamento::tagPixel(LinksRastreamento::enderecoPixel(base, c.user, params));

    const QRegularExpressionMatch href =
        QRegularExpression(QStringLiteral("href=\"([^\"]+)\"")).match(corpo);
    const QRegularExpressionMatch src =
        QRegularExpression(QStringLiteral("src=\"([^\"]+)\"")).match(corpo);
    ASSERT_TRUE(href.hasMatch() && src.hasMatch()) << corpo.toStdString();

    auto px = gCliente->Get(alvo(src.captured(1)).c_str());
    ASSERT_TRUE(px);
    EXPECT_EQ(px->status, 200);
    auto cl = gCliente->Get(alvo(href.captured(1)).c_str());
    ASSERT_TRUE(cl);
    EXPECT_EQ(cl->status, 302) << cl->body;
    const std::string destino = "https://loja.exemplo.com.br/ofertas?cat=7&utm=verão";
    EXPECT_EQ(cl->get_header_value("Location"), destino);

    // O mesmo clique sem o segredo (config_tag.txt sem ele): o serviço não redireciona.
    LinksRastreamento::Reescritor semSegredo;
    const QString corpoSem = semSegredo.addStatsLinks(
        html, LinksRastreamento::baseClique(base, c.user, params), QString());
    const QString hrefSem =
        QRegularExpression(QStringLiteral("href=\"([^\"]+)\"")).match(corpoSem).captured(1);
    EXPECT_FALSE(hrefSem.contains("&ass="));
    auto recusado = gCliente->Get(alvo(hrefSem).c_str());
    ASSERT_TRUE(recusado);
    EXPECT_EQ(recusado->status, 403);

    const auto ev = teste::eventos(*gCliente, gUsuario);
    ASSERT_EQ(ev.size(), 2u);
    for (const auto& e : ev) {
        EXPECT_EQ(e.at("email"), "ana@loja.com.br");
        EXPECT_EQ(e.at("name"), "Ana Lúcia");
        EXPECT_EQ(e.at("idparam"), "campanha 1");
    }
    EXPECT_EQ(ev[0].at("url_acesso"), "");
    EXPECT_EQ(ev[1].at("url_acesso"), destino);
}

} // namespace
