#pragma once

#include "lists/ColacaoLista.h"
#include "lists/GradeTexto.h"

#include <QAbstractTableModel>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

class ListaTrabalho;

// Quem transforma um texto colado em linhas da lista: o leitor de textos da importação.
class LeitorColagem {
public:
    virtual ~LeitorColagem() = default;
    virtual void colarCheck(ListaTrabalho& lista, const QString& texto) = 0;
};

// A lista de trabalho: a tabela de destinatários da campanha. Tudo o que precisa de
// destinatários (preparação da campanha, limpeza, validação, projetos) lê e escreve
// aqui; ninguém guarda cópia da lista.
//
// Os índices de linha e coluna das operações são os da grade: a linha 0 é o cabeçalho,
// a coluna 0 a marca ("1" = marcada), a coluna 1 o status (1 "Disponível", 2 "Inválido",
// 3 "Caixa de saída", 5 "Erro", 6 "Excluído"; vazio vale 1), a coluna 2 o endereço
// (cabeçalho gColunaBase), as demais os campos de personalização ("#nome", ...).
// Todas as células são texto.
//
// Como modelo do Qt, a linha de modelo r é a linha de grade r + 1 e o cabeçalho sai em
// headerData. Operações em massa avisam a tela uma vez só (um reset, uma faixa), nunca
// linha por linha: a lista pode ter um milhão de linhas.
//
// Só da linha da interface.
class ListaTrabalho : public QAbstractTableModel {
    Q_OBJECT
public:
    static constexpr int colMarca = 0;
    static constexpr int colStatus = 1;
    static constexpr int colBase = 2;
    static constexpr int larguraFixa = 24;
    static constexpr int larguraBase = 200;

    enum Status {
        stDisponivel = 1,
        stInvalido = 2,
        stCaixaSaida = 3,
        stErro = 5,
        stExcluido = 6,
    };

    enum Papel {
        PapelMarcado = Qt::UserRole + 1, // bool: marca "1"
        PapelStatus,                     // QString: o código de status como está
    };

    explicit ListaTrabalho(QObject* parent = nullptr);
    ~ListaTrabalho() override;

    // Estado da lista de trabalho.
    QString gColunaBase = QStringLiteral("#email");
    int gMarcados = 0;    // o "Marcados:" da barra de status
    QString gArquivo;     // de onde a lista veio ou para onde foi salva; vazio = não salva
    QString gLastFile;    // para onde "Salvar" grava; vazio desabilita o botão
    bool gEditou = false; // mudou desde que foi aberta ou salva
    int gSortedColumn = 0;
    int gSelectedRow = -1; // âncora de uma seleção com Shift

    // --- A grade ---
    int RowCount() const { return gGrade.linhas(); }
    int ColCount() const { return gGrade.colunas(); }
    QString celula(int linha, int coluna) const { return gGrade.celula(linha, coluna); }
    QString cabecalho(int coluna) const { return gGrade.celula(0, coluna); }
    // Escreve uma célula e avisa a tela (dentro de um lote, avisa ao fechar o lote).
    // Não marca gEditou: quem edita pela tela passa por setData.
    void setCelula(int linha, int coluna, const QString& valor);
    void setCelula(int linha, int coluna, QStringView valor);
    const GradeTexto& grade() const { return gGrade; }
    bool marcada(int linha) const { return gGrade.igual(linha, colMarca, '1'); }
    bool temStatus(int linha, int status) const;

    // Largura de cada coluna na tela (a lógica cria colunas com largura definida).
    int largura(int coluna) const;
    void setLargura(int coluna, int largura);
    // O texto mais comprido da coluna (em bytes), para dimensionar sem medir tudo.
    QString maiorTexto(int coluna) const;
    // Pede à tela para ajustar as larguras ao conteúdo.
    void autoDimensionar() { emit autoDimensionamentoPedido(); }

    // Cursor da grade (linha e coluna atuais). A tela informa com definirCursor quando o
    // usuário se move; irPara move e avisa a tela.
    int linhaAtual() const { return gLinhaAtual; }
    int colunaAtual() const { return gColunaAtual; }
    void definirCursor(int linha, int coluna);
    void irPara(int linha, int coluna = -1);

    // --- Lote: várias alterações, um aviso só ---
    // Entre iniciarLote e terminarLote, as linhas acrescentadas e as células escritas
    // não são anunciadas; terminarLote anuncia tudo de uma vez (um rowsInserted, um
    // dataChanged). Pode aninhar.
    void iniciarLote();
    void terminarLote();
    // Acrescenta uma linha de dados vazia no fim e devolve o índice dela na grade.
    int acrescentarLinha();
    void removerLinha(int linha);
    // Troca a tabela inteira por outra já montada (cabeçalho na linha 0, marca, status,
    // dados), com um só aviso à tela: a importação de planilhas lê tudo à parte e só
    // então substitui a lista, para que um arquivo estragado não leve a lista atual.
    // Larguras voltam ao padrão, cursor na linha 1, nada marcado.
    void carregarGrade(GradeTexto&& nova);

    // --- Colunas ---
    // Acrescenta (posicao -1) ou insere uma coluna; devolve o índice. Marca gEditou.
    int inserirColuna(const QString& nome, int largura, int posicao = -1);
    void excluirColuna(int coluna);
    void moverColuna(int de, int para);
    void renomearColuna(int coluna, const QString& nome);
    // Nome de coluna digitado pelo usuário: brancos viram "-", minúsculas, "#" na frente e
    // "##" vira "#" numa passada. Vazio quando sobra só "#" (a ação é abandonada).
    static QString normalizarNomeColuna(const QString& nome);
    // Exclui as colunas a partir da 2 cujas células (cabeçalho incluído) estão todas em
    // branco.
    void excluirColunasVazias();

    // --- Operações da lista ---
    void gridStart();
    void gridZerar();
    void marcarLinhaStatus(int linha, int status);
    void marcarSelecionados(int status);
    void selecionarLinha(int aLinha, bool amarcar);
    int selecionarPorStatus(int status);
    void marcarTudo();
    void desmarcarTudo();
    void inverterMarcacao();
    void cancelarMarcados();
    // Clique na célula da marca: inverte e ajusta gMarcados.
    void alternarMarca(int linha);
    // Shift + clique: marca da âncora até a linha, as duas incluídas.
    void marcarIntervalo(int de, int ate);

    // Exclusão em duas fases: deleteSelected condena (status 6, rosa); depois o usuário
    // confirma (confirmarExclusao) ou cancela (cancelarExclusao).
    void deleteSelected();
    void cancelaDeletados();
    void cancelarExclusao();
    void confirmarExclusao();

    QString getFieldValue(const QString& nomeColuna, int linha) const;
    QString getTextoColuna(int coluna) const;
    int invalidarEstesEmails(const QString& aLista, const QString& mensagemPadrao);
    int criarColunaSeNaoExistir(const QString& nomeColuna, int largura);
    void novalinha(bool irColuna1, bool abrirInput, const QString& aTextoInicial = {});
    void SortStringGrid(int ThatCol, bool desc);
    void showStatus() { emit statusMudou(); }

    // Os cabeçalhos e os valores de uma linha (o que a personalização da mensagem lê).
    QStringList valoresLinha(int linha) const;
    QStringList cabecalhos() const;

    // Texto colado (Ctrl+V): vira linhas pelo leitor de textos da importação, que a
    // partida do programa liga aqui quando ela existir. Sem leitor, nada acontece (e a
    // janela deixa "Colar" desabilitado).
    void setLeitorColagem(LeitorColagem* leitor);
    bool podeColar() const { return gLeitorColagem != nullptr; }
    void colar(const QString& texto);

    // --- Barras da janela (estado, para que a lógica seja testada sem tela) ---
    bool barraExclusaoVisivel() const { return gBarraExclusao; }
    bool barraMarcadosVisivel() const { return gBarraMarcados; }
    void mostrarBarraExclusao(bool visivel);
    // atrasar: a tela mostra um segundo depois (depois de um clique de marcação).
    void mostrarBarraMarcados(bool visivel, bool atrasar = false);

    // --- QAbstractTableModel ---
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    const ColacaoLista& colacao() const;

signals:
    void statusMudou();
    void cursorMovido(int linha, int coluna);
    void barraExclusaoMudou(bool visivel);
    void barraMarcadosMudou(bool visivel, bool atrasar);
    // Esconder as páginas de ferramentas e mostrar a lista.
    void paginaListaPedida();
    void autoDimensionamentoPedido();
    void largurasMudaram();
    void leitorColagemMudou(bool podeColar);

private:
    // Avisa a tela de que as colunas [c0, c1] de todas as linhas mudaram.
    void avisarTudo(int c0 = 0, int c1 = -1);
    void avisarCelula(int linha, int coluna);
    void publicarPendentes();
    void escreverSilencioso(int linha, int coluna, QStringView valor) {
        gGrade.setCelula(linha, coluna, valor);
    }
    void resetarGrade(const std::function<void()>& mudar);
    int contarMarcadas() const;
    void ordenarSemAviso(int coluna, bool desc);

    GradeTexto gGrade;
    LeitorColagem* gLeitorColagem = nullptr;
    QList<int> gLarguras;
    mutable std::unique_ptr<ColacaoLista> gColacao;
    int gLinhaAtual = 1;
    int gColunaAtual = colBase;
    bool gBarraExclusao = false;
    bool gBarraMarcados = false;

    // lote
    int gLote = 0;
    int gLinhasPublicadas = 1; // RowCount que a tela conhece
    int gAlteradaMin = -1;     // faixa de linhas de dados alteradas dentro do lote
    int gAlteradaMax = -1;
};
