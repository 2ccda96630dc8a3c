#pragma once

#include <QLineEdit>
#include <QMouseEvent>

// Caixa de texto só de leitura que age como botão (o resumo "Para:" da mensagem).
class CampoClicavel : public QLineEdit {
    Q_OBJECT
public:
    explicit CampoClicavel(QWidget* parent = nullptr) : QLineEdit(parent) {
        setReadOnly(true);
        setCursor(Qt::PointingHandCursor);
    }

signals:
    void clicado();

protected:
    void mousePressEvent(QMouseEvent* e) override {
        QLineEdit::mousePressEvent(e);
        if (e->button() == Qt::LeftButton)
            emit clicado();
    }
};
