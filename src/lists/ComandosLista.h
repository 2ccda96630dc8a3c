#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <functional>

class ListaTrabalho;

// Os comandos da janela da lista que não são só desenho: localizar, "Alterar status
// para:", "Selecionar com status...", copiar, os comandos de coluna, "Zerar status",
// "Nova lista", os textos da barra de status e o resumo "Para:" da aba Mensagem.
// A janela TfrmLista só repassa cliques e teclas para cá.
class ComandosLista {
public:
    explicit ComandosLista(ListaTrabalho& lista);

    ListaTrabalho& lista() const { return gLista; }

    // Códigos de status que o usuário escolhe, na ordem das listas da barra de busca.
    static const QList<int>& codigosStatus();
    // "Alterar status para:" (cmbMarcar) e "Selecionar com status..." (cmbSelecionar).
    static QString legendaAlterar(int codigo);
    static QString legendaSelecionar(int codigo);

    // Textos da barra de status.
    struct TextosStatus {
        QString itens;
        QString marcados;
        QString posicao;
        QString salvo;
        QString arquivo;
        bool salvarHabilitado = false;
    };
    TextosStatus textosStatus() const;
    // Resumo da caixa "Para:" da aba Mensagem (updateCampoPara).
    QString textoPara() const;

    // "Alterar status para:": o status nas linhas marcadas (ou na atual) e depois
    // desmarca tudo.
    void alterarStatus(int codigo);
    int selecionarComStatus(int codigo);
    // Busca que marca: limpa as marcas (se limparMarcas), marca as linhas cujo texto
    // (células unidas por quebras de linha) contém o texto, maiúsculas valendo, e põe as
    // marcadas em cima. Devolve quantas marcou.
    int localizar(const QString& texto, bool limparMarcas = true);
    // "Marcar linhas que tiverem o texto...": pergunta o texto e marca sem desmarcar.
    int marcarLinhasComTexto();
    // "Ir para linha...": pergunta o número.
    bool irParaLinha();
    bool zerarStatus();

    // Para onde vai o texto copiado (a tela liga na área de transferência).
    std::function<void(const QString&)> gAreaTransferencia;
    // Copiar tudo precisa de escolha só quando há marcados ("Copiar tudo" / "Copiar itens
    // marcados").
    bool copiaPedeEscolha() const;
    // Colunas 2 … de cada linha de dados unidas por ";", uma linha por registro.
    QString textoCopia(bool apenasMarcados) const;
    void copiar(bool apenasMarcados);
    void copiarColuna(int coluna);

    // Menu da coluna e página "Excluir coluna".
    bool excluirColuna(int coluna);
    bool excluirColunaEscolhida(int indice); // índice na lista de colunas; -1 = nenhuma
    bool renomearColuna(int coluna);         // pergunta o nome
    int inserirColuna();                     // F4: pergunta o nome; -1 quando desistiu
    void ordenar(int coluna);
    // Colunas 2 … como as páginas de ferramentas as listam.
    QStringList colunasParaEscolha() const;
    // Página "Renomear colunas": para cada coluna 2 …, o primeiro valor (ou "Coluna " +
    // índice) e o nome atual.
    QList<QPair<QString, QString>> linhasRenomear() const;
    void definirNomesColunas(const QStringList& nomes);

    bool novaLista();

    // Filtro das ferramentas do painel lateral: visível quando a legenda contém o texto
    // (sem diferença de maiúsculas); texto em branco mostra todas.
    static QList<bool> filtrarFerramentas(const QStringList& legendas, const QString& filtro);

private:
    ListaTrabalho& gLista;
};
