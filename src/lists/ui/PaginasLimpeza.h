#pragma once

#include "lists/VerificadorDominios.h"

#include <QObject>
#include <QPointer>

class ConjuntoExclusao;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QWidget;
class TfrmLista;

// De onde vêm as listas de exclusão para "Eliminar os que estão em listas de exclusão":
// o banco, na partida do programa; um conjunto pronto, nos testes.
class FonteListasExclusao {
public:
    virtual ~FonteListasExclusao() = default;
    // Todas as listas de exclusão, carregadas de uma vez.
    virtual ConjuntoExclusao carregarTodas() = 0;
};

// As páginas das ferramentas de limpeza e de nomes dentro da janela da lista, e a
// ligação dos comandos do menu "Utilitários", do painel lateral e do menu da coluna.
// Só repassa: quem limpa é LimpezaLista, quem acha nomes é IdentificacaoNomes.
class PaginasLimpeza : public QObject {
    Q_OBJECT
public:
    // fonte pode ser nula (o comando das listas de exclusão então avisa que não há banco).
    PaginasLimpeza(TfrmLista* frm, FonteListasExclusao* fonte, VerificadorDominios::Opcoes dns = {},
                   const QString& pastaDicionario = {});

    // Páginas e controles (os testes e as capturas de tela usam).
    QWidget* pgRepetidos = nullptr;
    QListWidget* lstRepetidos = nullptr;
    QWidget* pgSintaxe = nullptr;
    QListWidget* lstSintaxe = nullptr;
    QWidget* pgViaArquivo = nullptr;
    QListWidget* lstViaArquivo = nullptr;
    QPushButton* btnSelecionarArquivos = nullptr;
    QWidget* pgSeletiva = nullptr;
    QLineEdit* edtMaximo = nullptr;
    QPlainTextEdit* memTermos = nullptr;
    QCheckBox* chkGratuitos = nullptr;
    QPushButton* btnSeletiva = nullptr;
    QWidget* pgSubstituir = nullptr;
    QListWidget* lstSubstituirColuna = nullptr;
    QWidget* pnlAcoes = nullptr;
    QComboBox* cmbAcao = nullptr;
    QWidget* pnlEntradas = nullptr;
    QLabel* lblTexto = nullptr;
    QLineEdit* edtTexto = nullptr;
    QLabel* lblPor = nullptr;
    QLineEdit* edtPor = nullptr;
    QPushButton* btnAplicarSubstituir = nullptr;
    QWidget* pgNomes = nullptr;
    QListWidget* lstNomes = nullptr;
    QRadioButton* rbDeixarEmBranco = nullptr;
    QRadioButton* rbAmigavel = nullptr;
    QWidget* pgGerar = nullptr;
    QListWidget* lstGerar = nullptr;
    QPlainTextEdit* memPrefixos = nullptr;
    QCheckBox* chkPadrao = nullptr;

    // Arquivos escolhidos em "Selecionar arquivos..." (a janela de abrir, trocável nos
    // testes por um roteiro).
    class EscolhaArquivos {
    public:
        virtual ~EscolhaArquivos() = default;
        virtual QStringList escolher(QWidget* pai) = 0;
    };
    void setEscolhaArquivos(EscolhaArquivos* e) { gEscolha = e; }

    // As ações das páginas (os botões chamam estas).
    void aplicarRepetidos();
    void aplicarSintaxe();
    void selecionarArquivos();
    void executarSeletiva();
    void aplicarSubstituir();
    void aplicarNomes();
    void gerarEmails();
    void eliminarListasExclusao();
    void excluirDominiosInacessiveis();
    void contarDominios();
    // "Validação avançada online": a janela da validação, modal.
    void abrirValidacaoOnline();

private:
    QWidget* novaPagina(const QString& nome, const QString& titulo, QWidget*& pagina);
    QListWidget* listaColunas(QWidget* pai, const QString& nome);
    void mostrar(QWidget* pagina, QListWidget* colunas, bool primeiraEscolhida);
    void preencherColunas(QListWidget* lista, bool primeiraEscolhida);
    // Coluna da grade escolhida na lista (-1 e a mensagem quando nenhuma).
    int colunaEscolhida(QListWidget* lista) const;
    void criarPaginas();
    void ligarComandos();
    void acaoEscolhida();

    QPointer<TfrmLista> gFrm;
    FonteListasExclusao* gFonte;
    VerificadorDominios::Opcoes gDns;
    QString gPastaDicionario;
    EscolhaArquivos* gEscolha = nullptr;
};
