#include "app/AbasNovoEmail.h"

#include "compose/ui/PaginaMensagem.h"
#include "core/ui/CampoClicavel.h"
#include "core/ui/TfrmMain.h"
#include "exclusion/ui/TfrExclusao.h"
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

    connect(gMain, &TfrmMain::abaMensagemExibida, this, &AbasNovoEmail::updateCampoPara);
    connect(gEdtPara, &CampoClicavel::clicado, this, [this] {
        gMain->mostrarAba(TfrmMain::abaDestinatarios);
        lista()->edtParaClick();
    });
}

TfrmLista* AbasNovoEmail::lista() {
    if (!gLista) {
        gLista = TfrmLista::openFrmLista(gMain->tabDestinatarios);
        // A importação, a gravação e a limpeza da lista ligam aqui, quando chegarem, os
        // comandos da janela (gLista->comando(...).ligar(...)) e o leitor da colagem
        // (gLista->lista().setLeitorColagem(...)); até lá eles avisam que chegam depois.
        // A última lista só carrega depois disso, quando há quem a carregue.
        if (!gMain->gIgnorarLastFile)
            gLista->carregarUltimaLista();
    }
    return gLista;
}

void AbasNovoEmail::updateCampoPara() {
    gEdtPara->setText(gLista ? gLista->textoPara() : QString());
}
