#include "app/AbasNovoEmail.h"

#include "app/LigacaoLimpeza.h"
#include "compose/ui/PaginaMensagem.h"
#include "compose/ui/TfrHTMLEditor.h"
#include "compose/ui/TfrmMensagem.h"
#include "core/ui/CampoClicavel.h"
#include "core/ui/TfrmMain.h"
#include "exclusion/ui/TfrExclusao.h"
#include "images/ui/TfrmFTPImages.h"
#include "images/ui/TfrmImagens.h"
#include "lists/ui/LigacaoArquivosLista.h"
#include "lists/ui/TfrmLista.h"
#include "sending/ArquivoContas.h"
#include "sending/Campanha.h"
#include "sending/ui/TfrCamposCampanha.h"
#include "sending/ui/TfrContas.h"

#include <QBoxLayout>
#include <QFormLayout>

AbasNovoEmail::AbasNovoEmail(TfrmMain* frmMain, ControladorExclusao* exclusao,
                             DialogoConta* dialogoConta)
    : QObject(frmMain), gMain(frmMain) {
    montarMensagem();

    // Destinatários: a lista nasce quando a aba aparece pela primeira vez.
    connect(gMain, &TfrmMain::abaDestinatariosExibida, this,
            [this] { lista()->ExibirAbaDestinatarios(); });

    // Contas de envio: a grade acompanha toda gravação de conta, venha de onde vier (o
    // diálogo de conta, a caixa de saída...).
    gContas = new TfrContas(dialogoConta, gMain->tabContas);
    gMain->tabContas->layout()->addWidget(gContas);
    connect(&ArquivoContas::aviso(), &AvisoContas::contasMudaram, gContas,
            &TfrContas::carregarContasGrid);

    // Lista de exclusão: prepara (serviço, lista "geral", dica) cada vez que aparece.
    gExclusao = new TfrExclusao(exclusao, gMain->tabExclusao);
    gMain->tabExclusao->layout()->addWidget(gExclusao);
    connect(gMain, &TfrmMain::abaExclusaoExibida, gExclusao, &TfrExclusao::prepararExclusao);
    // O endereço do serviço de descadastramento fica nos "Serviços online".
    connect(gExclusao, &TfrExclusao::configurarServicosOnline, gMain,
            [m = gMain](const QString& chave) { m->mostrarServicosOnline(chave); });
}

void AbasNovoEmail::montarMensagem() {
    QWidget* aba = gMain->tabMensagem;
    aba->layout()->addWidget(new TfrCamposCampanha(aba));

    // "Para:": o resumo da lista de destinatários; um clique leva à lista
    auto* linhaPara = new QWidget(aba);
    auto* formPara = new QFormLayout(linhaPara);
    formPara->setContentsMargins(0, 0, 0, 0);
    gEdtPara = new CampoClicavel(linhaPara);
    gEdtPara->setObjectName(QStringLiteral("edtPara"));
    gEdtPara->setPlaceholderText(QStringLiteral("Clique aqui para informar os destinatários"));
    formPara->addRow(QStringLiteral("Para:"), gEdtPara);
    aba->layout()->addWidget(linhaPara);

    // O editor ocupa o resto da aba; os anexos ganham uma aba própria, depois das quatro.
    auto* abaAnexos = new QWidget(gMain->pgControlEmail);
    abaAnexos->setObjectName(QStringLiteral("tabAnexos"));
    (new QVBoxLayout(abaAnexos))->setContentsMargins(10, 10, 10, 10);
    gMain->pgControlEmail->addTab(abaAnexos, QStringLiteral("Arquivos anexos"));
    gMensagem = new PaginaMensagem(aba, abaAnexos, Campanha::instancia(), this);
    connect(gMensagem, &PaginaMensagem::pedirAbaAnexos, gMain,
            [m = gMain, abaAnexos] { m->pgControlEmail->setCurrentWidget(abaAnexos); });
    connect(gMensagem, &PaginaMensagem::pedirAbaMensagem, gMain,
            [m = gMain] { m->mostrarAba(TfrmMain::abaMensagem); });
    connect(gMensagem, &PaginaMensagem::pedirTutorial, gMain, &TfrmMain::abrirTutorial);
    // A janela guarda a sua cópia da lista de anexos (o que o envio leva).
    connect(&gMensagem->gListaAnexos, &ListaAnexos::alterada, gMain,
            [m = gMain, pm = gMensagem] { m->gListaAnexos = pm->gListaAnexos.lista(); });
    // "Editor de mensagem", "Novo e-mail": as abas do editor seguem o formato escolhido.
    gMain->cmdEditor.ligar(gMensagem, [pm = gMensagem] { pm->mostrarEditor(); });
    gMain->cmdTemplates.ligar(gMensagem, [this] { designer()->exibir(); });
    connect(gMensagem->frHTMLEditor1, &TfrHTMLEditor::pedirBlocosProntos, this,
            [this] { designer()->exibir(); });
    // Imagens na internet: a janela da base devolve o endereço, o editor põe a imagem.
    gMain->cmdBaseImagens.ligar(gMensagem, [this] { imagensServidor()->abrirParaEscolher(); });
    connect(gMensagem->frHTMLEditor1, &TfrHTMLEditor::pedirImagemDoServidor, this,
            [this] { imagensServidor()->abrirParaEscolher(); });
    gMain->cmdImagensFTP.ligar(gMensagem, [this] { imagensFtp()->gerenciar(); });
    connect(gMensagem->frHTMLEditor1, &TfrHTMLEditor::pedirImagemDoFtp, this,
            [this] { imagensFtp()->escolherImagem(); });

    connect(gMain, &TfrmMain::abaMensagemExibida, this, &AbasNovoEmail::updateCampoPara);
    connect(gEdtPara, &CampoClicavel::clicado, this, [this] {
        gMain->mostrarAba(TfrmMain::abaDestinatarios);
        lista()->edtParaClick();
    });
}

TfrmMensagem* AbasNovoEmail::designer() {
    if (!gDesigner) {
        gDesigner = new TfrmMensagem(Campanha::instancia(), gMensagem->frHTMLEditor1, gMain);
        connect(gDesigner, &TfrmMensagem::pedirAbaMensagem, gMain, [m = gMain] {
            m->mostrarPagina(TfrmMain::pgNovoEmail);
            m->mostrarAba(TfrmMain::abaMensagem);
        });
        connect(gDesigner, &TfrmMensagem::pedirTutorial, gMain, &TfrmMain::abrirTutorial);
    }
    return gDesigner;
}

TfrmImagens* AbasNovoEmail::imagensServidor() {
    if (!gImagens) {
        gImagens = new TfrmImagens(gMain);
        connect(gImagens, &TfrmImagens::imagemEscolhida, gMensagem->frHTMLEditor1,
                &TfrHTMLEditor::usarImagemViaURL);
    }
    return gImagens;
}

TfrmFTPImages* AbasNovoEmail::imagensFtp() {
    if (!gFtp) {
        gFtp = new TfrmFTPImages(gMain);
        connect(gFtp, &TfrmFTPImages::imagemEscolhida, gMensagem->frHTMLEditor1,
                &TfrHTMLEditor::usarImagemViaURL);
    }
    return gFtp;
}

TfrmLista* AbasNovoEmail::lista() {
    if (!gLista) {
        gLista = TfrmLista::openFrmLista(gMain->tabDestinatarios);
        ligarLimpezaLista(gLista);
        // A importação e a gravação (colagem, abrir, salvar, histórico, a última lista)
        // ligam os comandos da janela; a limpeza ligou os dela logo acima.
        // A última lista só carrega depois disso, quando há quem a carregue.
        gArquivos = new LigacaoArquivosLista(gLista);
        if (!gMain->gIgnorarLastFile)
            gLista->carregarUltimaLista();
    }
    return gLista;
}

void AbasNovoEmail::salvarDestinatarios() {
    if (gLista && gArquivos)
        gArquivos->salvarDestinatarios(false);
}

void AbasNovoEmail::updateCampoPara() {
    gEdtPara->setText(gLista ? gLista->textoPara() : QString());
}
