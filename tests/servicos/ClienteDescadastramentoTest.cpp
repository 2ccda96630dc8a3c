// O cliente do descadastramento do Vexilo contra o vexilo-servicos de verdade: cria o
// usuário, o destinatário se descadastra pelo link do rodapé, a sincronização traz o
// pedido para a lista de exclusão.

#include "../exclusion/ExclusaoTeste.h"
#include "ProcessoServico.h"
#include "exclusion/ConfigUnsubscribe.h"
#include "sending/ProtecaoSenha.h"

#include <QRegularExpression>
#include <QTemporaryDir>
#include <QUrl>

namespace {

class ClienteContraServico : public ExclusaoTeste {
protected:
    void SetUp() override {
        ExclusaoTeste::SetUp();
        ASSERT_TRUE(gConfigUsuario.isValid());
        gXdgAntes = qgetenv("XDG_CONFIG_HOME");
        qputenv("XDG_CONFIG_HOME", gConfigUsuario.path().toUtf8());
        ASSERT_TRUE(gServico.iniciar()) << gServico.saida();
        ASSERT_TRUE(Links::definir(QStringLiteral("servico_descadastro"),
                                   QString::fromStdString(gServico.base())));
    }
    void TearDown() override {
        if (gXdgAntes.isNull())
            qunsetenv("XDG_CONFIG_HOME");
        else
            qputenv("XDG_CONFIG_HOME", gXdgAntes);
        ExclusaoTeste::TearDown();
    }

    // O destinatário abre o link do rodapé e aperta o botão da página, como um navegador.
    void descadastrarPeloRodape(const QString& email) {
        const BlocoDescadastramento b = gConfig->blocoDescadastramento(email);
        ASSERT_TRUE(b.explicacao.isEmpty()) << b.explicacao.toStdString();
        const QRegularExpressionMatch m =
            QRegularExpression(QStringLiteral("href=\"([^\"]+)\"")).match(b.html);
        ASSERT_TRUE(m.hasMatch()) << b.html.toStdString();
        const QUrl url(m.captured(1));
        ASSERT_EQ(url.port(), gServico.porta());
        auto c = gServico.cliente();
        const std::string alvo = url.path(QUrl::FullyEncoded).toStdString() + "?" +
                                 url.query(QUrl::FullyEncoded).toStdString();
        auto pagina = c->Get(alvo.c_str());
        ASSERT_TRUE(pagina);
        ASSERT_EQ(pagina->status, 200) << pagina->body;
        // Os campos ocultos do formulário da página vão no POST.
        std::string corpo;
        const std::regex oculto("name=\"([a-z]+)\" value=\"([^\"]*)\"");
        for (auto it = std::sregex_iterator(pagina->body.begin(), pagina->body.end(), oculto);
             it != std::sregex_iterator(); ++it) {
            std::string valor = (*it)[2];
            for (size_t p; (p = valor.find("&#43;")) != std::string::npos;)
                valor.replace(p, 5, "+");
            corpo += (corpo.empty() ? "" : "&") + (*it)[1].str() + "=" +
                     QUrl::toPercentEncoding(QString::fromStdString(valor)).toStdString();
        }
        auto feito = c->Post("/sair", corpo, "application/x-www-form-urlencoded");
        ASSERT_TRUE(feito);
        EXPECT_EQ(feito->status, 200) << feito->body;
    }

    QTemporaryDir gConfigUsuario;
    QByteArray gXdgAntes;
    teste::Servico gServico;
};

TEST_F(ClienteContraServico, criaUsuarioDescadastraPeloRodapeESincroniza) {
    gNotif.entradas = {QStringLiteral("eu@minhaloja.com.br")};
    gControlador->abrirAba();
    ASSERT_TRUE(gCliente->gPodeUsar) << gNotif.ultimaMensagem().toStdString();
    const ConfigUnsubscribe c = ConfigUnsubscribe::ler();
    EXPECT_EQ(c.coduser.size(), 12);
    EXPECT_TRUE(ProtecaoSenha::temMarca(c.segredo));
    EXPECT_EQ(ProtecaoSenha::abrir(c.segredo).senha.size(), 64);
    const qint64 geral = gListas->getIDBlackList(QStringLiteral("geral"));
    ASSERT_EQ(geral, 1); // o link padrão leva idlista=1

    gConfig->gUsarLink = true;
    descadastrarPeloRodape(QStringLiteral("cliente+promo@destino.com.br"));
    descadastrarPeloRodape(QStringLiteral("maria@destino.com.br"));

    gControlador->btnSincronizarClick();
    EXPECT_EQ(emails(geral), (QStringList{"cliente+promo@destino.com.br", "maria@destino.com.br"}));
    for (const auto& e : entradas(geral))
        EXPECT_EQ(e.origem, QStringLiteral("online"));
    EXPECT_TRUE(registro().contains(QStringLiteral("A base online foi sincronizada")));

    // O serviço entregou e limpou: a próxima sincronização não traz nada de novo.
    gControlador->btnSincronizarClick();
    EXPECT_EQ(emails(geral).size(), 2);
    EXPECT_EQ(gNotif.contar(msgTipoErro), 0) << gNotif.ultimaMensagem().toStdString();

    // Outra execução do programa lê o segredo protegido e é confirmada de novo.
    criarModulo();
    gControlador->abrirAba();
    EXPECT_TRUE(gCliente->gPodeUsar);
    gConfig->gUsarLink = true;
    descadastrarPeloRodape(QStringLiteral("depois@destino.com.br"));
    EXPECT_TRUE(gCliente->ServerGetUserLog(true));
    EXPECT_EQ(emails(geral).size(), 3);
}

// Sem o segredo (arquivo de outra máquina, chave diferente), o serviço recusa: a
// confirmação falha e o download não acontece.
TEST_F(ClienteContraServico, semOSegredoOServicoRecusa) {
    gNotif.entradas = {QStringLiteral("eu@minhaloja.com.br")};
    gControlador->abrirAba();
    ASSERT_TRUE(gCliente->gPodeUsar);
    ConfigUnsubscribe c = ConfigUnsubscribe::ler();
    c.segredo.clear();
    ASSERT_TRUE(c.gravar());

    criarModulo();
    gNotif.respostas = {mrNao};
    gControlador->abrirAba();
    EXPECT_FALSE(gCliente->gPodeUsar);
    EXPECT_FALSE(gCliente->ServerGetUserLog(true));
    EXPECT_TRUE(gNotif.ultimaMensagem().contains(QStringLiteral("403")))
        << gNotif.ultimaMensagem().toStdString();
}

} // namespace
