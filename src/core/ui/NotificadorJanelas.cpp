/*
 * Shows every notification in the program's own windows. The single-instance windows live in
 * unique_ptr members; each accessor creates its window on first use and reuses it afterwards, and
 * most Notificador calls just forward to one of them. Messages, questions and input dialogs are
 * instead built on the stack and run modally with exec(), so the call blocks until the user
 * answers. The progress window also holds the cancel flag that cancelou() and setCancelou() share.
 */
#include "NotificadorJanelas.h"

#include "TfrmError.h"
#include "TfrmFade.h"
#include "TfrmGetValue.h"
#include "TfrmHelp.h"
#include "TfrmInput.h"
#include "TfrmInputBox.h"
#include "TfrmMsg.h"
#include "TfrmProgress.h"
#include "TfrmTarja.h"

#include <QPushButton>

NotificadorJanelas::NotificadorJanelas() = default;

NotificadorJanelas::~NotificadorJanelas() {
    // Se ainda estiver instalado, as funções livres voltam ao silencioso em vez de
    // apontar para janelas destruídas.
    if (notificadorAtual() == this)
        instalarNotificador(nullptr);
}

void NotificadorJanelas::criarJanelas() {
    progress();
    fade();
    tarja();
    help();
    error();
    input();
}

TfrmProgress* NotificadorJanelas::progress() {
    // The window is created only while the member is null, so repeated calls and criarJanelas()
    // all return the same window.
    if (!gProgress)
        gProgress = std::make_unique<TfrmProgress>();
    return gProgress.get();
}

TfrmFade* NotificadorJanelas::fade() {
    if (!gFade)
        gFade = std::make_unique<TfrmFade>();
    return gFade.get();
}

TfrmTarja* NotificadorJanelas::tarja() {
    if (!gTarja)
        gTarja = std::make_unique<TfrmTarja>();
    return gTarja.get();
}

TfrmHelp* NotificadorJanelas::help() {
    if (!gHelp)
        gHelp = std::make_unique<TfrmHelp>();
    return gHelp.get();
}

TfrmError* NotificadorJanelas::error() {
    if (!gError)
        gError = std::make_unique<TfrmError>();
    return gError.get();
}

TfrmInput* NotificadorJanelas::input() {
    if (!gInput)
        gInput = std::make_unique<TfrmInput>();
    return gInput.get();
}

NotificadorJanelas* NotificadorJanelas::instalado() {
    // dynamic_cast yields nullptr when the installed notifier is of another type.
    return dynamic_cast<NotificadorJanelas*>(notificadorAtual());
}

int NotificadorJanelas::exibirMensagem(const QString& texto, int tipoMSG, int tempoSeg, int altura,
                                       const QString& idDica) {
    // Sem dono: a mensagem tem o próprio botão na barra de tarefas e aparece mesmo com
    // a janela principal minimizada.
    TfrmMsg janela;
    // Set before showTip or exibirMensagem prepares the window.
    janela.gAltura = altura;
    if (!idDica.isEmpty()) {
        // When showTip returns false, the window is never run and the call answers mrCancel at
        // once.
        if (!janela.showTip(idDica, texto, tipoMSG))
            return mrCancel;
    } else {
        janela.exibirMensagem(texto, tipoMSG, tempoSeg);
    }
    // exec() blocks until the message closes, and its result becomes the return value.
    return janela.exec();
}

int NotificadorJanelas::exibirPergunta(const QString& texto, const QString& botaoSim,
                                       const QString& botaoNao) {
    TfrmMsg janela;
    // Prepared as the question type with time 0, before the two button captions are set.
    janela.exibirMensagem(texto, msgTipoPergunta, 0);
    janela.definirBotoes(botaoSim, botaoNao);
    return janela.exec();
}

void NotificadorJanelas::showFade(const QString& mensagem, int tempo) {
    fade()->showFade(mensagem, tempo);
}

void NotificadorJanelas::showTarja(const QString& mensagem, int altura, int tempo) {
    tarja()->showTarja(mensagem, altura, tempo);
}

void NotificadorJanelas::setProgress(const QString& aOperacao, int aValorMax,
                                     const QString& aLegenda1, const QString& aLegenda2,
                                     const QString& aLegenda3) {
    progress()->setProgress(aOperacao, aValorMax, aLegenda1, aLegenda2, aLegenda3);
}

void NotificadorJanelas::stepProgress(const QString& aLegenda1, const QString& aLegenda2,
                                      const QString& aLegenda3) {
    progress()->stepProgress(aLegenda1, aLegenda2, aLegenda3);
}

void NotificadorJanelas::zerarLegendas() {
    progress()->zerarLegendas();
}

void NotificadorJanelas::fecharProgress() {
    progress()->close();
}

void NotificadorJanelas::setProgressTitulo(const QString& caption) {
    progress()->setWindowTitle(caption);
}

void NotificadorJanelas::setProgressBotao(const QString& caption, bool visivel) {
    progress()->btCancelar->setText(caption);
    progress()->btCancelar->setVisible(visivel);
}

void NotificadorJanelas::setProgressMaximo(qint64 maximo) {
    progress()->setMaximo(maximo);
}

void NotificadorJanelas::setProgressPosicao(qint64 posicao, const QString& aLegenda1) {
    progress()->setPosicao(posicao, aLegenda1);
}

bool NotificadorJanelas::cancelou() const {
    // Does not create the progress window: if none has been created yet, the answer is false.
    return gProgress && gProgress->gCancelou;
}

void NotificadorJanelas::setCancelou(bool valor) {
    // Unlike cancelou(), this creates the progress window if it does not exist yet.
    progress()->gCancelou = valor;
}

void NotificadorJanelas::exibirAjuda(const QString& titulo, const QString& texto,
                                     const QString& nomelink, const QString& link) {
    help()->exibirAjuda(titulo, texto, nomelink, link);
}

void NotificadorJanelas::appError(bool novo, const QString& mensagem) {
    error()->appError(novo, mensagem);
}

bool NotificadorJanelas::appInputBox(const QString& titulo, const QString& texto,
                                     QString& valorPadrao) {
    TfrmInputBox janela;
    janela.preparar(titulo, texto, valorPadrao);
    if (janela.exec() != QDialog::Accepted)
        return false;
    // valorPadrao is overwritten only on acceptance; a cancelled box leaves it as it was given and
    // returns false.
    valorPadrao = janela.valor();
    return true;
}

QString NotificadorJanelas::entradaTexto(const QString& titulo, const QString& textoInicial) {
    TfrmGetValue janela;
    janela.preparar(titulo, textoInicial);
    // A cancel and an accepted empty entry both come back as an empty string.
    return janela.exec() == QDialog::Accepted ? janela.resultado() : QString();
}

QString NotificadorJanelas::janelaTexto(const QString& titulo, const QString& descricao,
                                        const QString& texto, const QString& botao, bool modal) {
    // Non-modal calls reuse the single kept window, bring it to the front and return an empty
    // string at once; the text is not read back here.
    if (!modal) {
        TfrmInput* j = input();
        j->preparar(titulo, descricao, texto, botao);
        j->show();
        j->raise();
        j->activateWindow();
        return {};
    }
    // Modal calls use a fresh window, so an open non-modal window is left untouched.
    TfrmInput janela;
    janela.preparar(titulo, descricao, texto, botao);
    return janela.exec() == QDialog::Accepted ? janela.texto() : QString();
}
