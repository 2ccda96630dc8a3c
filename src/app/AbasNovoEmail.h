#pragma once

#include "lists/ui/TfrmLista.h"

#include <QObject>
#include <QPointer>

class CampoClicavel;
class ControladorExclusao;
class PaginaMensagem;
class DialogoConta;
class LigacaoArquivosLista;
class TfrContas;
class TfrExclusao;
class TfrmMain;
class TfrmFTPImages;
class TfrmImagens;
class TfrmMensagem;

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
    // O designer de blocos ("Templates", o botão dos blocos do editor): criado no
    // primeiro uso e só escondido ao fechar, para o layout ficar.
    TfrmMensagem* designer();
    // As bases de imagens na internet, criadas no primeiro uso e guardadas: a do serviço
    // ("Usar servidor do Vexilo (fácil)", "Base de imagens" da árvore) e a pasta do site
    // do usuário via FTP ("Usar sua base de imagens (via FTP)", "Base de imagens" do menu).
    TfrmImagens* imagensServidor();
    TfrmFTPImages* imagensFtp();

    // Grava a lista em "lastrecipients.txt" (ao fechar; antes de preparar uma campanha),
    // para que ela volte na próxima execução. Sem lista criada, nada a gravar.
    void salvarDestinatarios();

    // O resumo da lista na caixa "Para:" (updateCampoPara).
    void updateCampoPara();

private:
    void montarMensagem();

    TfrmMain* gMain;
    CampoClicavel* gEdtPara = nullptr;
    QPointer<TfrmLista> gLista;
    LigacaoArquivosLista* gArquivos = nullptr; // filho de gLista
    TfrContas* gContas = nullptr;
    TfrExclusao* gExclusao = nullptr;
    PaginaMensagem* gMensagem = nullptr;
    QPointer<TfrmMensagem> gDesigner;
    QPointer<TfrmImagens> gImagens;
    QPointer<TfrmFTPImages> gFtp;
};
