#pragma once

#include "lists/ui/TfrmLista.h"

#include <QObject>
#include <QPointer>

class CampoClicavel;
class ControladorExclusao;
class PaginaMensagem;
class DialogoConta;
class TfrContas;
class TfrExclusao;
class TfrmMain;

// As abas da página "Novo email" da janela principal, com o conteúdo de cada parte:
// "Mensagem" (campos da campanha, o resumo "Para:" e o editor da mensagem),
// "Destinatários (e-mails)" (a lista, criada no primeiro uso), "Contas de envio", "Lista
// de exclusão" e "Arquivos anexos". Liga as trocas de aba da janela ao que cada aba faz
// ao aparecer. Vive como filho da janela.
class AbasNovoEmail : public QObject {
    Q_OBJECT
public:
    AbasNovoEmail(TfrmMain* frmMain, ControladorExclusao* exclusao, DialogoConta* dialogoConta);

    // A lista de destinatários: criada (e com a última lista carregada) no primeiro uso.
    TfrmLista* lista();
    // A lista, se já foi criada.
    TfrmLista* formDestinatarios() const { return gLista; }
    TfrContas* contas() const { return gContas; }
    TfrExclusao* exclusao() const { return gExclusao; }
    // O editor da mensagem, a última mensagem e os anexos.
    PaginaMensagem* mensagem() const { return gMensagem; }

    // O resumo da lista na caixa "Para:" (updateCampoPara).
    void updateCampoPara();

private:
    void montarMensagem();

    TfrmMain* gMain;
    CampoClicavel* gEdtPara = nullptr;
    QPointer<TfrmLista> gLista;
    TfrContas* gContas = nullptr;
    TfrExclusao* gExclusao = nullptr;
    PaginaMensagem* gMensagem = nullptr;
};
