#pragma once

#include "sending/CaixaPreparacaoControlador.h"
#include "sending/Campanha.h"
#include "sending/FonteMensagemArquivo.h"
#include "sending/ui/TfrmEnviar.h"

#include <QObject>
#include <memory>

class AbasNovoEmail;
class DestinoCampoPersonalizado;
class ModuloExclusao;
class PainelProcessamento;
class PreparacaoCampanha;
class QPushButton;
class TfrmCaixaSaida;
class TfrmMain;

// "Enviar agora" na página da mensagem: as conferências, o diálogo "Enviar e-mail" e a
// preparação, com o registro de processamento (setProc) logo abaixo. Também os botões
// "Campo personalizado" e "Texto aleatório".
//
// A mensagem vem da página do editor (ou de outra FonteMensagem dada com
// setFonteMensagem); sem página, do que ela gravou na pasta do programa. O menu de
// campos insere no DestinoCampoPersonalizado (o editor, na aba ativa); sem ele, o botão
// avisa que a inserção ainda não está disponível.
class LigacaoEnvio : public QObject {
    Q_OBJECT
public:
    LigacaoEnvio(TfrmMain* frmMain, AbasNovoEmail* abas, TfrmCaixaSaida* caixa,
                 ModuloExclusao* exclusao);
    ~LigacaoEnvio() override;

    void setFonteMensagem(FonteMensagem* fonte) { gFonte = fonte; }
    void setDestinoCampos(DestinoCampoPersonalizado* destino) { gDestino = destino; }

    QPushButton* btnSendNow = nullptr;
    QPushButton* btnCustom = nullptr;
    QPushButton* btnSpintax = nullptr;
    PainelProcessamento* painel = nullptr;

    void enviarEmails();
    void selecionarEnvio();
    // A entrada da preparação com as escolhas do diálogo "Enviar e-mail" e os campos da
    // campanha: a mensagem da fonte (a página do editor) e as configurações do programa.
    EntradaPreparacao entradaPreparacao(const TfrmEnviar::Escolha& e, const CamposCampanha& campos);
    void btnCustomClick();
    PreparacaoCampanha* preparacao() const { return gPreparacao.get(); }

private:
    TfrmMain* gMain;
    AbasNovoEmail* gAbas;
    TfrmCaixaSaida* gCaixa;
    ModuloExclusao* gExclusao;
    FonteMensagemArquivo gFonteArquivo;
    FonteMensagem* gFonte = nullptr;
    DestinoCampoPersonalizado* gDestino = nullptr;
    std::unique_ptr<CaixaPreparacaoControlador> gCaixaPreparacao;
    std::unique_ptr<PreparacaoCampanha> gPreparacao;
};
