#pragma once

class ResumoCaixaSaida;
class TfrmCaixaSaida;
class TfrmMain;

// Leva o resumo da caixa de saída para a janela principal: legenda e cor do botão
// "Caixa de saída" e os textos dos nós "Caixa de saída (N)" e "Log de envio (N)" da
// árvore. Só muda o que está diferente (chamado a cada meio segundo).
void aplicarResumoNaJanelaPrincipal(TfrmMain* frmMain, const ResumoCaixaSaida& resumo);

// Liga a janela da caixa à principal: o resumo a cada atualização e "Configurar contas"
// mostrando a aba de contas.
void ligarCaixaSaidaNaJanelaPrincipal(TfrmMain* frmMain, TfrmCaixaSaida* frmCaixaSaida);
