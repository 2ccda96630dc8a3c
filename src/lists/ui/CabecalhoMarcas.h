#pragma once

#include <QHeaderView>

class ListaTrabalho;

// As duas colunas fixas da lista (marca e status), desenhadas no cabeçalho vertical da
// grade: assim ficam paradas quando a grade rola para o lado e não são células que se
// editam. Clique na metade da marca inverte a marca; arrastar com o botão apertado
// marca cada linha por onde o mouse passa. Clique na metade do status só leva o cursor
// para a linha.
class CabecalhoMarcas : public QHeaderView {
    Q_OBJECT
public:
    CabecalhoMarcas(ListaTrabalho& lista, QWidget* parent);

    QSize sizeHint() const override;

signals:
    void linhaEscolhida(int linhaModelo);

protected:
    void paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;

private:
    ListaTrabalho& gLista;
    bool gArrastando = false;
    int gUltimaArrastada = -1;
};
