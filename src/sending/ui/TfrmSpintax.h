#pragma once

#include <QDialog>

class CLNegGrid;
class QPlainTextEdit;
class QPushButton;

// "Testar Spintax": cola-se um texto com blocos {a|b} e "Testar" mostra uma expansão,
// com a mesma última escolha que a preparação do envio usa.
class TfrmSpintax : public QDialog {
    Q_OBJECT
public:
    static inline const QString kExemplo = QStringLiteral(
        "{Olá|Oi|Como vai?}. Com o Vexilo você pode {mandar|enviar} mensagens para {todos os "
        "seus contatos|sua lista de contatos|seus clientes} {com facilidade|de forma prática}. "
        "Envie emails e realize múltiplas ações de comunicação. {Aproveite|Não perca} esta "
        "{oportunidade|chance}!");

    // valor: um texto não vazio substitui o exemplo.
    TfrmSpintax(CLNegGrid& grid, const QString& valor = {}, QWidget* parent = nullptr);

    // testarSpinax: abre a janela (modal) e a libera ao fechar.
    static void testarSpinax(CLNegGrid& grid, const QString& valor, QWidget* parent = nullptr);

    static QString textoAjuda();

    QPlainTextEdit* mmoSource = nullptr;
    QPlainTextEdit* mmoTeste = nullptr;
    QPushButton* btnTestar = nullptr;
    QPushButton* btnCopiar = nullptr;
    QPushButton* btnAjuda = nullptr;

private:
    CLNegGrid& gGrid;
};
