#pragma once

#include <QTableView>

class ListaTrabalho;

// A grade da lista (gridDados). Além do que a QTableView já faz: Enter desce uma linha
// (na última, cria outra), seta para baixo na última linha cria uma linha nova,
// Shift+seta marca a linha que o cursor deixa, Shift+clique marca da âncora até a linha
// clicada. As teclas da janela (Del, F3, F4, Esc, Ctrl+L, Ctrl+V) sobem para a janela.
class GradeDados : public QTableView {
    Q_OBJECT
public:
    GradeDados(ListaTrabalho& lista, QWidget* parent);

    bool editando() const { return state() == QAbstractItemView::EditingState; }
    // Linha de grade do cursor (1 …), ou 0 sem cursor.
    int linhaAtual() const;

signals:
    void colarPedido();

protected:
    void keyPressEvent(QKeyEvent* e) override;
    void keyReleaseEvent(QKeyEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;

private:
    void irParaLinha(int linhaModelo);
    ListaTrabalho& gLista;
};
