#include "sending/ui/ResumoNaJanelaPrincipal.h"

#include "core/ui/Tema.h"
#include "core/ui/TfrmMain.h"
#include "sending/ResumoCaixaSaida.h"
#include "sending/ui/TfrmCaixaSaida.h"

#include <QPushButton>
#include <QTreeWidgetItem>

namespace {
// Vermelho que se lê sobre o azul do topo da janela principal.
const QString kEstiloVermelho =
    Tema::folha(QStringLiteral("QPushButton{color:@vermelhoNaFaixa;font-weight:bold;}"));

void textoDoNo(TfrmMain* frmMain, int no, const QString& texto) {
    if (texto.isEmpty())
        return;
    if (QTreeWidgetItem* item = frmMain->noArvore(no); item && item->text(0) != texto)
        item->setText(0, texto);
}
} // namespace

void aplicarResumoNaJanelaPrincipal(TfrmMain* frmMain, const ResumoCaixaSaida& resumo) {
    if (!frmMain)
        return;
    if (QPushButton* b = frmMain->btnCaixaSaida) {
        if (b->text() != resumo.gLegenda)
            b->setText(resumo.gLegenda);
        // O estilo do topo dá a cor normal; o vermelho vai por cima só no botão.
        const QString estilo = resumo.gVermelho ? kEstiloVermelho : QString();
        if (b->styleSheet() != estilo)
            b->setStyleSheet(estilo);
    }
    textoDoNo(frmMain, ResumoCaixaSaida::kNoCaixaSaida, resumo.gNoCaixaSaida);
    textoDoNo(frmMain, ResumoCaixaSaida::kNoLog, resumo.gNoLog);
}

void ligarCaixaSaidaNaJanelaPrincipal(TfrmMain* frmMain, TfrmCaixaSaida* frmCaixaSaida) {
    QObject::connect(
        frmCaixaSaida, &TfrmCaixaSaida::resumoAtualizado, frmMain,
        [frmMain](const ResumoCaixaSaida& r) { aplicarResumoNaJanelaPrincipal(frmMain, r); });
    QObject::connect(frmCaixaSaida, &TfrmCaixaSaida::configurarContas, frmMain, [frmMain] {
        // Primeiro tira do minimizado, depois troca a aba: assim nada do mostrar da
        // janela passa por cima da aba escolhida.
        if (frmMain->isMinimized())
            frmMain->showNormal();
        frmMain->mostrarAba(TfrmMain::abaContas);
        frmMain->raise();
        frmMain->activateWindow();
    });
}
