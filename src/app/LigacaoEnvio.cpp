/*
 * Links the "Mensagem" tab to campaign sending: it adds the "Campo personalizado", "Texto
 * aleatório" and "Enviar agora" buttons and a processing panel to the tab, and sends each campaign
 * through `enviarEmails`, `selecionarEnvio` and `entradaPreparacao`. `enviarEmails` checks the
 * list, the campaign and the active accounts. `selecionarEnvio` shows the `TfrmEnviar` dialog,
 * saves its options and, on "Enviar", builds a `PreparacaoCampanha` that feeds the outbox through
 * `gCaixaPreparacao`. `entradaPreparacao` picks the message source and the exclusion choices for
 * that preparation.
 */
#include "app/LigacaoEnvio.h"

#include "app/AbasNovoEmail.h"
#include "compose/CLNegGrid.h"
#include "compose/FormatosMensagem.h"
#include "compose/ui/PaginaMensagem.h"
#include "core/Notificador.h"
#include "core/ui/TfrmMain.h"
#include "exclusion/ModuloExclusao.h"
#include "lists/ListaTrabalho.h"
#include "lists/ui/TfrmLista.h"
#include "sending/Campanha.h"
#include "sending/ControladorCaixaSaida.h"
#include "sending/PreparacaoCampanha.h"
#include "sending/ui/MenuCampos.h"
#include "sending/ui/PainelProcessamento.h"
#include "sending/ui/TfrmCaixaSaida.h"
#include "sending/ui/TfrmEnviar.h"
#include "sending/ui/TfrmSpintax.h"

#include <QBoxLayout>
#include <QMenu>
#include <QPushButton>

namespace {

// A página "Mensagem" do editor como fonte da mensagem para a preparação.
class FonteMensagemPagina : public FonteMensagem {
public:
    // Adapts the editor page to `FonteMensagem`: HTML body, plain text version, attachment list
    // and the accent converter.
    explicit FonteMensagemPagina(PaginaMensagem* pagina) : gPagina(pagina) {}
    QString codigoFonte() override { return gPagina->corpoHtml(); }
    QString versaoTexto() override { return gPagina->corpoTexto(); }
    QStringList anexos() override {
        // Sem as imagens embutidas que uma preparação anterior tenha deixado.
        gPagina->gListaAnexos.updateAnexos();
        return gPagina->gListaAnexos.lista();
    }
    EntradaPreparacao::Conversor conversorAcentos() const override {
        return &FormatosMensagem::convertToHTML;
    }

private:
    PaginaMensagem* gPagina;
};

} // namespace

LigacaoEnvio::LigacaoEnvio(TfrmMain* frmMain, AbasNovoEmail* abas, TfrmCaixaSaida* caixa,
                           ModuloExclusao* exclusao)
    : QObject(frmMain), gMain(frmMain), gAbas(abas), gCaixa(caixa), gExclusao(exclusao) {
    // Built once from the outbox controller and reused by every preparation this object creates.
    gCaixaPreparacao = std::make_unique<CaixaPreparacaoControlador>(*gCaixa->controlador());

    QWidget* aba = gMain->tabMensagem;
    auto* linha = new QWidget(aba);
    auto* h = new QHBoxLayout(linha);
    h->setContentsMargins(0, 0, 0, 0);
    btnCustom = new QPushButton(QStringLiteral("Campo personalizado"), linha);
    btnCustom->setToolTip(QStringLiteral("Personalize cada mensagem (ex: Olá Fulano...)"));
    btnSpintax = new QPushButton(QStringLiteral("Texto aleatório"), linha);
    btnSendNow = new QPushButton(QStringLiteral("Enviar agora"), linha);
    btnSendNow->setObjectName(QStringLiteral("btnSendNow"));
    h->addWidget(btnCustom);
    h->addWidget(btnSpintax);
    h->addStretch(1);
    h->addWidget(btnSendNow);
    painel = new PainelProcessamento(aba);
    painel->setMaximumHeight(140);
    // O registro do processamento só aparece quando há o que mostrar: até lá, o espaço é
    // do editor.
    painel->hide();
    // If the last item is a spacer, the row and panel go just before it; otherwise they are
    // appended. For example, with 3 items where the last is a spacer, they land at positions 2 and
    // 3.
    auto* layout = static_cast<QBoxLayout*>(aba->layout());
    // Antes do espaço elástico do fim da aba, quando há um.
    const int pos = layout->count() > 0 && layout->itemAt(layout->count() - 1)->spacerItem()
                        ? layout->count() - 1
                        : layout->count();
    layout->insertWidget(pos, linha);
    layout->insertWidget(pos + 1, painel);

    connect(btnSendNow, &QPushButton::clicked, this, &LigacaoEnvio::enviarEmails);
    connect(btnCustom, &QPushButton::clicked, this, &LigacaoEnvio::btnCustomClick);
    connect(btnSpintax, &QPushButton::clicked, this,
            [this] { TfrmSpintax::testarSpinax(CLNegGrid::instancia(), {}, gMain); });
}

LigacaoEnvio::~LigacaoEnvio() = default;

void LigacaoEnvio::btnCustomClick() {
    // `formDestinatarios` does not create the list, so before the first visit to the recipients
    // tab the user is sent there instead.
    TfrmLista* lista = gAbas->formDestinatarios();
    if (!lista) {
        msgErro(MenuCampos::kSemLista);
        gMain->mostrarAba(TfrmMain::abaDestinatarios);
        return;
    }
    // Without a destination for the inserted fields, only a warning is shown.
    if (!gDestino) {
        msgAviso(QStringLiteral("A inserção de campos no editor ainda não está disponível."));
        return;
    }
    // The menu offers the list's column headers; it opens just below the button and is deleted
    // later because `exec` blocks until it closes.
    QMenu* menu = MenuCampos::montar(btnCustom, lista->lista().cabecalhos(), *gDestino);
    menu->exec(btnCustom->mapToGlobal(QPoint(0, btnCustom->height())));
    menu->deleteLater();
}

void LigacaoEnvio::enviarEmails() {
    // A second click while a preparation is still running is ignored, so the running one is never
    // replaced.
    if (gPreparacao && gPreparacao->emAndamento())
        return;
    TfrmLista* lista = gAbas->formDestinatarios();
    // `conferir` gets a null list when none was created yet; its result may name a tab to show and
    // says whether to go on.
    const EnvioCampanha::Conferencia c =
        EnvioCampanha::conferir(lista ? &lista->lista() : nullptr, Campanha::instancia(),
                                gCaixa->controlador()->qtdContasAtivas());
    if (c.aba != EnvioCampanha::abaNenhuma)
        gMain->mostrarAba(int(c.aba));
    if (!c.prosseguir)
        return;
    selecionarEnvio();
}

void LigacaoEnvio::selecionarEnvio() {
    // `lista()` creates the recipients form if needed, although `enviarEmails` has already checked
    // it.
    ListaTrabalho& lista = gAbas->lista()->lista();
    const CamposCampanha campos = Campanha::instancia().instantaneo();
    TfrmEnviar::Dados d;
    d.assunto = campos.assunto;
    // Row count minus one, e.g. 101 rows give a total of 100.
    d.total = lista.RowCount() - 1;
    d.contas = gCaixa->controlador()->qtdContasAtivas();
    d.nomeRemetente = campos.nomeRemetente;
    d.formato = Campanha::legendasFormato().value(campos.formatoMensagem);
    for (const RegistroLista& l : gExclusao->listas.listas())
        d.listasExclusao << l.nome;
    d.rastreamento = ConfigRastreamento::ler();
    d.usarDescadastramento = gExclusao->configuracoes.gUsarLink;

    TfrmEnviar dlg(d, gMain);
    // While a schedule is active the main window stays hidden, and it comes back when the schedule
    // ends.
    connect(&dlg, &TfrmEnviar::agendamentoIniciado, gMain, &QWidget::hide);
    connect(&dlg, &TfrmEnviar::agendamentoEncerrado, gMain, &QWidget::show);
    dlg.exec();
    const TfrmEnviar::Escolha e = dlg.escolha();

    // As opções ficam, qualquer que seja o botão.
    e.config.gravar();
    e.rastreamento.gravar();
    gExclusao->configuracoes.gUsarLink = e.usarDescadastramento;
    gExclusao->configuracoes.salvarConfigs();

    // "Revisar contas" opens the accounts tab and "Configurações" triggers the statistics command;
    // any other result except "Enviar" stops here.
    switch (e.resultado) {
    case TfrmEnviar::Resultado::RevisarContas:
        gMain->mostrarAba(TfrmMain::abaContas);
        return;
    case TfrmEnviar::Resultado::Configuracoes:
        gMain->cmdEstatisticas.acionar();
        return;
    case TfrmEnviar::Resultado::Enviar:
        break;
    default:
        return;
    }

    EntradaPreparacao en = entradaPreparacao(e, campos);
    // Replaces any earlier, finished preparation; its progress goes to the panel, and a request to
    // show the recipients switches tabs.
    gPreparacao =
        std::make_unique<PreparacaoCampanha>(lista, gCaixaPreparacao.get(), CLNegGrid::instancia());
    connect(gPreparacao.get(), &PreparacaoCampanha::processamento, painel,
            &PainelProcessamento::setProc);
    connect(gPreparacao.get(), &PreparacaoCampanha::mostrarDestinatarios, gMain,
            [this] { gMain->mostrarAba(TfrmMain::abaDestinatarios); });
    // The outbox window opens only when the preparation reports success.
    if (gPreparacao->EnviaParaOutbox(std::move(en), e.agrupamento))
        gCaixa->exibir();
}

EntradaPreparacao LigacaoEnvio::entradaPreparacao(const TfrmEnviar::Escolha& e,
                                                  const CamposCampanha& campos) {
    // The page adapter is local, so it exists only during this call and only when no `gFonte` was
    // set.
    std::unique_ptr<FonteMensagemPagina> daPagina;
    if (!gFonte && gAbas->mensagem())
        daPagina = std::make_unique<FonteMensagemPagina>(gAbas->mensagem());
    // Source precedence: `gFonte` first, then the editor page, then `gFonteArquivo` as the last
    // resort.
    FonteMensagem* escolhida = gFonte;
    if (!escolhida)
        escolhida = daPagina ? static_cast<FonteMensagem*>(daPagina.get()) : &gFonteArquivo;
    EscolhasEnvio escolhas;
    escolhas.rastreamento = e.rastreamento;
    escolhas.usarDescadastramento = e.usarDescadastramento;
    escolhas.usarExclusao = e.usarExclusao;
    // The exclusion list id is looked up by name only when exclusion was chosen; otherwise
    // `idExclusao` keeps its default.
    if (e.usarExclusao)
        escolhas.idExclusao = gExclusao->listas.getIDBlackList(e.nomeExclusao);
    return EnvioCampanha::montarEntrada(*escolhida, campos, escolhas, gExclusao->configuracoes,
                                        gExclusao->listas);
}
