#pragma once

#include "projeto/OperacoesProjeto.h"
#include "projeto/ui/DialogosProjeto.h"

#include <QObject>

class AbasNovoEmail;
class QPushButton;
class TfrmMain;

// Os projetos ligados à janela principal: os botões "Novo projeto", "Abrir projeto",
// "Salvar projeto" e "..." no alto da aba "Mensagem", o item "Nova mensagem" da árvore, e
// a campanha da tela (editor, campos, lista de destinatários e anexos) como as operações
// a enxergam. Vive como filho da janela principal.
class LigacaoProjeto : public QObject, public ParticipantesProjeto {
    Q_OBJECT
public:
    LigacaoProjeto(TfrmMain* frmMain, AbasNovoEmail* abas);

    OperacoesProjeto& operacoes() { return gOperacoes; }
    // Outros diálogos (os testes); nulo volta aos do Qt.
    void setDialogos(DialogosProjeto* dialogos);

    QPushButton* btnNovoProjeto = nullptr;
    QPushButton* btnAbrirProjeto = nullptr;
    QPushButton* btnSalvarProjeto = nullptr;
    QPushButton* btnSalvarComo = nullptr; // "..."

    // Os cliques, com o que cada botão faz em volta da operação.
    void salvarProjetoClick(bool forcarDialog);
    void abrirProjetoClick();

    // ParticipantesProjeto
    QString escolherDestino(const QString& pasta, const QString& proposto) override;
    QStringList escolherProjetos(const QString& pasta) override;
    bool escolherPartes(EscolhaAbertura& escolha) override;
    QString assunto() const override;
    bool versaoTextoVazia() const override;
    int qtdDestinatarios() const override;
    bool gravarArquivosTrabalho(QString& erro) override;
    void recarregarMensagem() override;
    void recarregarConfiguracoes() override;
    void recarregarAnexos() override;
    void zerarDestinatarios() override;
    void carregarDestinatarios() override;
    void comecarDoZero() override;
    void gravarMensagemELista() override;

private:
    void montarBotoes();

    TfrmMain* gMain;
    AbasNovoEmail* gAbas;
    DialogosProjetoPadrao gDialogosPadrao;
    DialogosProjeto* gDialogos = &gDialogosPadrao;
    OperacoesProjeto gOperacoes;
};
