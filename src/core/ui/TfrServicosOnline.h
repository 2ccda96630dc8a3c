#pragma once

#include "core/ServicosOnline.h"

#include <QHash>
#include <QWidget>

class QLabel;
class QLineEdit;
class QPushButton;
class QScrollArea;

// A página "Serviços online" da janela principal: um campo por endereço que o programa
// usa na internet, com uma linha dizendo para que serve e, embaixo, o erro quando o que
// foi digitado não é um endereço. "Salvar" grava todos de uma vez em config_links.txt.
// A página só mostra e repassa: a lista, a conferência e a gravação são de ServicosOnline.
class TfrServicosOnline : public QWidget {
    Q_OBJECT
public:
    explicit TfrServicosOnline(QWidget* parent = nullptr);

    // Relê o arquivo (descarta o que não foi salvo).
    void recarregar();
    // Rola até o campo da chave e põe o cursor nele.
    void focar(const QString& chave);

    QLineEdit* campo(const QString& chave) const { return gCampos.value(chave); }
    QLabel* erro(const QString& chave) const { return gErros.value(chave); }
    const ServicosOnline& servicos() const { return gServicos; }

    void salvarClick();

    QScrollArea* sbCampos = nullptr;
    QPushButton* btnSalvar = nullptr;
    QPushButton* btnDesfazer = nullptr;
    QLabel* lbSituacao = nullptr;

protected:
    void showEvent(QShowEvent* e) override;

private:
    void campoEditado(const QString& chave, const QString& texto);
    void atualizarBotoes();

    ServicosOnline gServicos;
    QHash<QString, QLineEdit*> gCampos;
    QHash<QString, QLabel*> gErros;
};
