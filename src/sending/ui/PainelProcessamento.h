#pragma once

#include <QWidget>

class QCheckBox;
class QTextEdit;

// O registro de processamento da janela principal (mmoProc): cada linha com a hora em
// prata e negrito, dois espaços e a mensagem na cor dada; rola até o fim quando
// "Scroll automático" está marcado.
class PainelProcessamento : public QWidget {
    Q_OBJECT
public:
    explicit PainelProcessamento(QWidget* parent = nullptr);

    QTextEdit* mmoProc = nullptr;
    QCheckBox* ckbScroll = nullptr;

    void setProc(const QString& mensagem, const QString& cor = QStringLiteral("black"));
};
