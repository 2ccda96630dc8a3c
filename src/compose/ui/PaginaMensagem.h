#pragma once

#include "compose/ImportadorMensagem.h"
#include "compose/ListaAnexos.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <memory>

class AbridorArquivos;
class Campanha;
class DialogosEditor;
class QLabel;
class QPushButton;
class TfrHTMLEditor;
class TfrmAnexos;
class TfrmPageColor;

// A página "Mensagem" inteira do lado da composição: o editor (frHTMLEditor1), o botão
// "Ver", o botão dos anexos, "Limpar tudo" e "Selecionar tudo", a aba dos anexos, a
// última mensagem e a lista de anexos guardadas na pasta do programa, e a importação
// de mensagens do serviço online.
//
// A partida do programa cria uma destas com a aba "Mensagem" (onde os controles entram,
// depois dos que já estiverem lá) e a aba dos anexos, e chama os passos abaixo nos seus
// momentos. O que a janela principal precisa fazer (trocar de aba, abrir o tutorial)
// chega pelos sinais.
class PaginaMensagem : public QObject {
    Q_OBJECT
public:
    struct Opcoes {
        // Quem abre "tmpMsg.htm" no navegador (nulo: o do ambiente de trabalho).
        AbridorArquivos* abridor = nullptr;
        // Os diálogos do editor e dos anexos (nulo: os do Qt).
        DialogosEditor* dialogos = nullptr;
        ImportadorMensagem::Limites importacao;
        // Depois que a janela aparece, quanto esperar para subir o motor web (se a
        // página da mensagem não o pediu antes). Negativo: só quando pedido.
        int atrasoMotorMs = 800;
    };

    PaginaMensagem(QWidget* abaMensagem, QWidget* abaAnexos, Campanha& campanha,
                   QObject* parent = nullptr);
    PaginaMensagem(QWidget* abaMensagem, QWidget* abaAnexos, Campanha& campanha,
                   const Opcoes& opcoes, QObject* parent = nullptr);
    ~PaginaMensagem() override;

    TfrHTMLEditor* frHTMLEditor1 = nullptr;
    TfrmAnexos* frmAnexos = nullptr;
    ListaAnexos gListaAnexos;
    QPushButton* btnVisualizar = nullptr; // "Ver"
    QPushButton* btnAnexos = nullptr;
    QPushButton* btnCores = nullptr; // "Definir cores..."
    QLabel* lblLimparTudo = nullptr;
    QLabel* lblSelecionarTudo = nullptr;

    // --- passos da partida e do fechamento ---
    // Fontes do editor e o motor web, que sobe depois que a janela aparece.
    void iniciarEditor();
    // A última mensagem ("lastmsg.htm", "lastmsg.txt") no editor.
    void carregarUltimaMensagem();
    // Acerta as duas visões (o que se vê é o que fica guardado) e grava a mensagem.
    // Falso, com o motivo em erro, quando não conseguiu gravar.
    bool salvarMensagem(QString* erro = nullptr);
    // "lastfiles.txt": restaurar (ausente, a lista fica) e gravar.
    void carregarAnexos();
    bool salvarAnexos();
    // "Editor de mensagem" / "Novo e-mail": o formato aplicado às abas do editor.
    void mostrarEditor();

    // --- ações ---
    void btnVisualizarClick();
    // "Definir cores...": a janela das cores da página, nova a cada clique, por cima.
    void btnCoresClick();
    TfrmPageColor* janelaCores() const;
    void updateBtnAnexos();
    void limparTudo(); // pergunta antes
    void selecionarTudo();
    void importarMensagem(const QString& url);
    ImportadorMensagem& importador() { return gImportador; }

    // Os corpos como vão para o envio (as visões acertadas antes).
    QString corpoHtml();
    QString corpoTexto() const;

signals:
    // O botão dos anexos foi clicado: mostrar a aba dos anexos.
    void pedirAbaAnexos();
    // "Fechar" na aba dos anexos: voltar à aba da mensagem.
    void pedirAbaMensagem();
    void pedirTutorial();

protected:
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    void montar(QWidget* abaMensagem, QWidget* abaAnexos);
    void aoMudarCodigo();
    void aoImportar(const QString& url, const QString& html);
    void aplicarFormato();

    Campanha& gCampanha;
    Opcoes gOpcoes;
    // Os controles que esta página pôs nas abas: saem com ela, em qualquer ordem de
    // destruição (a aba dos anexos usa a lista, que é desta página).
    QList<QPointer<QWidget>> gControles;
    std::unique_ptr<AbridorArquivos> gAbridorProprio;
    std::unique_ptr<DialogosEditor> gDialogosProprios;
    ImportadorMensagem gImportador;
    QString gCodigoColado; // o código-fonte no momento em que o endereço foi colado
    int gFormatoAplicado = -1;
    bool gAguardandoJanela = false;
    QPointer<TfrmPageColor> gJanelaCores;
};
