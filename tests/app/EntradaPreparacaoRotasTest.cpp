// "Enviar agora" na janela e "vexilo enviar" no terminal montam a entrada da preparação
// pelo mesmo caminho: o mesmo projeto, com as mesmas configurações guardadas, dá a mesma
// entrada nas duas rotas (mensagem, campos da campanha, rodapé, rastreamento, exclusão).

#include "../sending/ContasTeste.h"
#include "app/LigacaoEnvio.h"
#include "app/Partida.h"
#include "core/Links.h"
#include "core/NotificadorTerminal.h"
#include "core/ui/TfrmMain.h"
#include "exclusion/ConfiguracoesDescadastramento.h"
#include "exclusion/TdtmUnsubscribe.h"
#include "projeto/EnvioSemJanela.h"
#include "records/LastConfigs.h"
#include "sending/Campanha.h"
#include "sending/ConfigEnvio.h"
#include "sending/ui/TfrmEnviar.h"
#include "tracking/ConfigRastreamento.h"

#include <QDate>
#include <QFile>

namespace {

// Both the normal and the error stream go into one list in arrival order, so the assertion on the
// terminal route can print everything that route wrote.
class SaidaGuardada : public SaidaTerminal {
public:
    void saida(const QString& linha) override { linhas << linha; }
    void erro(const QString& linha) override { linhas << linha; }
    QStringList linhas;
};

// The test overwrites the shared Campanha singleton with definir(campos), so each test snapshots
// it after the base SetUp and restores it before the base TearDown; otherwise later tests would
// inherit this campaign.
class EntradaPreparacaoRotas : public ContasTeste {
protected:
    void SetUp() override {
        ContasTeste::SetUp();
        gCampanhaAntes = Campanha::instancia().instantaneo();
    }
    void TearDown() override {
        Campanha::instancia().definir(gCampanhaAntes);
        ContasTeste::TearDown();
    }
    CamposCampanha gCampanhaAntes;
};

TEST_F(EntradaPreparacaoRotas, janelaESemJanelaMontamAMesmaEntrada) {
    // As configurações que as duas rotas leem da pasta do programa. O campo do nome vazio
    // é completado pelo diálogo ("nome"): sem janela tem de sair igual.
    ASSERT_TRUE(salvar(QStringLiteral("envio@loja.test")));
    ASSERT_TRUE(Links::definir(QStringLiteral("servico_rastreamento"),
                               QStringLiteral("rastreio.loja.test/")));
    ASSERT_TRUE(Links::definir(QLatin1String(ConfiguracoesDescadastramento::kLinkServico),
                               QStringLiteral("https://sair.loja.test")));
    ConfigRastreamento rastreamento;
    rastreamento.user = QStringLiteral("42");
    rastreamento.ativo = rastreamento.incluirEmail = rastreamento.incluirNome = true;
    // The name field is left empty on purpose: both routes must fill it with "nome", as the
    // window's dialog does.
    rastreamento.campoNome = QString();
    rastreamento.incluirCampanha = true;
    rastreamento.campanha = QStringLiteral("Natal");
    // The secret is stored through its own setter, not as a plain field, and must reach both
    // entries unchanged.
    ASSERT_TRUE(rastreamento.definirSegredo(QStringLiteral("segredo-dos-cliques")));
    ASSERT_TRUE(rastreamento.gravar());
    ConfigEnvio envio;
    // Exclusion is chosen by list name; the list itself is only created after the window starts,
    // so both routes resolve the name against the database at preparation time.
    envio.usarExclusao = true;
    envio.nomeExclusao = QStringLiteral("Clientes antigos");
    ASSERT_TRUE(envio.gravar());
    {
        ConfiguracoesDescadastramento d;
        d.gCodUser = QStringLiteral("ABC123");
        d.gUsarLink = true;
        // The unsubscribe text keeps its [[...]] placeholders; both routes must carry it as is.
        d.gTextoDescadastramento = QStringLiteral(
            "Para sair, <a href=\"[[link_descadastro]]?email=[[email]]\">clique</a>");
        d.salvarConfigs();
    }
    const QString anexo = caminho(QStringLiteral("tabela.pdf"));
    // A real file is written so the attachment path exists; the cid: line before it is an inline
    // image from another folder, and the expected attachments contain only this file.
    gravar(QStringLiteral("tabela.pdf"), "PDF");

    ConteudoProjeto projeto;
    projeto.mensagemHtml = QStringLiteral("<html><body><p>Promoção para #nome!</p>"
                                          "<a href=\"https://loja.test/p\">ver</a></body></html>")
                               .toUtf8();
    projeto.mensagemTexto = QByteArray("Olá [[nome]], veja a promoção.");
    projeto.anexos = (QStringLiteral("cid:img0=/pasta/de/antes/logo.png\r\n") + anexo).toUtf8();
    // Two recipients with a header row, so the dialog's total of 2 below matches the project.
    projeto.destinatarios = "*;#email;#nome\r\n;ana@destino.test;Ana\r\n;bia@destino.test;Bia\r\n";
    CamposCampanha campos;
    campos.assunto = QStringLiteral("Ofertas de [[nome]]");
    campos.nomeRemetente = QStringLiteral("Loja do Projeto");
    campos.emailResposta = QStringLiteral("resposta@loja.test");
    campos.formatoMensagem = Campanha::fmHtmlETexto;
    {
        // The campaign fields enter the project the same way a saved project holds them: written
        // by LastConfigs to a file, then read back as raw bytes.
        const QString arquivo = caminho(QStringLiteral("projeto-lastconfigs.txt"));
        ASSERT_TRUE(LastConfigs::gravar(campos, arquivo));
        QFile f(arquivo);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        projeto.configuracoes = f.readAll();
    }

    Partida p({QStringLiteral("vexilo")});
    instalarNotificador(&gNotif);
    p.frmMain->gCaminhoVerificador = gDir.filePath(QStringLiteral("sem-verificador"));
    p.mostrar();
    // The window route needs this object, so a null here would make every later comparison
    // meaningless.
    ASSERT_NE(p.envio, nullptr);

    TdtmUnsubscribe listas;
    const qint64 idLista = listas.criarLista(QStringLiteral("Clientes antigos"), QString());
    ASSERT_GT(idLista, 0);
    // Bia is in the chosen list, so the exclusion set must end up with exactly her address.
    ASSERT_EQ(listas.inserirDescadastramento(QStringLiteral("bia@destino.test"), idLista,
                                             QDate(2026, 1, 5), QStringLiteral("teste")),
              1);
    // Outra lista: não entra, porque a escolha é só a de cima.
    const qint64 outra = listas.criarLista(QStringLiteral("Outra"), QString());
    // Zeca sits in a list that is not chosen; the size check of 1 proves he was left out.
    ASSERT_EQ(listas.inserirDescadastramento(QStringLiteral("zeca@destino.test"), outra,
                                             QDate(2026, 1, 5), QStringLiteral("teste")),
              1);

    // Sem janela.
    ConfiguracoesDescadastramento descadastramento;
    descadastramento.loadConfigs();
    SaidaGuardada saida;
    NotificadorTerminal notificador(saida, 100);
    OpcoesEnvio opcoes;
    opcoes.projeto = QStringLiteral("campanha.zip");
    EnvioSemJanela semJanela(opcoes, listas, descadastramento, nullptr, notificador, saida);
    // The terminal notifier is installed only around the terminal call, and the test notifier is
    // restored before the window route runs.
    instalarNotificador(&notificador);
    const std::optional<EntradaPreparacao> terminal = semJanela.entradaPreparacao(projeto);
    instalarNotificador(&gNotif);
    // On failure, the collected terminal lines explain why no entry was produced.
    ASSERT_TRUE(terminal.has_value()) << saida.linhas.join(QLatin1Char('\n')).toStdString();

    // Na janela: o projeto na página da mensagem e na campanha, e o diálogo "Enviar
    // e-mail" como ele abre, com o que guardou.
    FonteMensagemProjeto fonte(projeto);
    p.envio->setFonteMensagem(&fonte);
    Campanha::instancia().definir(campos);
    TfrmEnviar::Dados dados;
    dados.assunto = campos.assunto;
    dados.total = 2;
    dados.contas = 1;
    // The dialog is offered every list name, but its choice must still pick only the saved
    // "Clientes antigos".
    for (const RegistroLista& l : listas.listas())
        dados.listasExclusao << l.nome;
    dados.rastreamento = ConfigRastreamento::ler();
    dados.usarDescadastramento = true;
    TfrmEnviar dialogo(dados);
    // The window route takes the dialog's choice plus a fresh snapshot of the campaign fields set
    // just above.
    const EntradaPreparacao janela =
        p.envio->entradaPreparacao(dialogo.escolha(), Campanha::instancia().instantaneo());

    const EntradaPreparacao& t = *terminal;
    // The routes are compared field by field; the exclusion set is compared by size and by one
    // member, not element by element.
    EXPECT_EQ(janela.html, t.html);
    EXPECT_EQ(janela.versaoTexto, t.versaoTexto);
    EXPECT_EQ(janela.anexos, t.anexos);
    EXPECT_EQ(janela.converterAcentos, t.converterAcentos);
    EXPECT_EQ(janela.assunto, t.assunto);
    EXPECT_EQ(janela.formato, t.formato);
    EXPECT_EQ(janela.nomeRemetente, t.nomeRemetente);
    EXPECT_EQ(janela.emailResposta, t.emailResposta);
    EXPECT_EQ(janela.semRemetente, t.semRemetente);
    EXPECT_EQ(janela.usarDescadastramento, t.usarDescadastramento);
    EXPECT_EQ(janela.codigoDescadastramento, t.codigoDescadastramento);
    EXPECT_EQ(janela.textoDescadastramento, t.textoDescadastramento);
    EXPECT_EQ(janela.paginaDescadastramento, t.paginaDescadastramento);
    EXPECT_EQ(janela.rastreamento.ativo, t.rastreamento.ativo);
    EXPECT_EQ(janela.rastreamento.user, t.rastreamento.user);
    EXPECT_EQ(janela.rastreamento.incluirEmail, t.rastreamento.incluirEmail);
    EXPECT_EQ(janela.rastreamento.incluirNome, t.rastreamento.incluirNome);
    EXPECT_EQ(janela.rastreamento.campoNome, t.rastreamento.campoNome);
    EXPECT_EQ(janela.rastreamento.incluirCampanha, t.rastreamento.incluirCampanha);
    EXPECT_EQ(janela.rastreamento.campanha, t.rastreamento.campanha);
    EXPECT_EQ(janela.baseRastreamento, t.baseRastreamento);
    EXPECT_EQ(janela.segredoRastreamento, t.segredoRastreamento);
    EXPECT_EQ(janela.usarExclusao, t.usarExclusao);
    EXPECT_EQ(janela.exclusao.tamanho(), t.exclusao.tamanho());
    EXPECT_EQ(janela.exclusao.contem(QStringLiteral("bia@destino.test")),
              t.exclusao.contem(QStringLiteral("bia@destino.test")));

    // E a entrada é a do projeto, não duas entradas vazias iguais.
    EXPECT_TRUE(t.html.contains(QLatin1String("Promo&ccedil;&atilde;o para #nome!")))
        << t.html.toStdString();
    EXPECT_EQ(t.versaoTexto, QStringLiteral("Olá [[nome]], veja a promoção."));
    // Only the real file is listed; the cid: image entry is not an attachment.
    EXPECT_EQ(t.anexos, QStringList{anexo});
    EXPECT_EQ(t.assunto, campos.assunto);
    EXPECT_EQ(t.nomeRemetente, campos.nomeRemetente);
    EXPECT_TRUE(t.usarDescadastramento);
    EXPECT_EQ(t.codigoDescadastramento, QStringLiteral("ABC123"));
    // The page is the unsubscribe service link with "/sair" appended.
    EXPECT_EQ(t.paginaDescadastramento, QStringLiteral("https://sair.loja.test/sair"));
    EXPECT_TRUE(t.rastreamento.ativo);
    // The name field that was saved empty is filled with "nome".
    EXPECT_EQ(t.rastreamento.campoNome, QStringLiteral("nome"));
    EXPECT_EQ(t.rastreamento.campanha, QStringLiteral("Natal"));
    EXPECT_EQ(t.baseRastreamento, QStringLiteral("https://rastreio.loja.test"));
    EXPECT_EQ(t.segredoRastreamento, QStringLiteral("segredo-dos-cliques"));
    EXPECT_TRUE(t.usarExclusao);
    // One entry only: Bia from the chosen list, not Zeca from the other.
    EXPECT_EQ(t.exclusao.tamanho(), 1);
    EXPECT_TRUE(t.exclusao.contem(QStringLiteral("bia@destino.test")));
}

} // namespace
