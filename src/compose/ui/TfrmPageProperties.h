#pragma once

#include "compose/PropriedadesPagina.h"
#include "core/ui/MolduraDialogo.h"

class DialogosEditor;
class QLineEdit;
class QToolButton;

// "Propriedades da página": as cores, a imagem de fundo e as margens da marca do corpo.
// Cada cor tem um quadradinho ao lado, que mostra a cor da caixa e abre o seletor de cor.
class TfrmPageProperties : public MolduraDialogo {
    Q_OBJECT
public:
    explicit TfrmPageProperties(DialogosEditor& dialogos, QWidget* parent = nullptr);

    // A marca "<body ...>" atual nos campos.
    void setConfig2(const QString& tagBody);
    // A marca nova a partir dos campos (os atributos que o diálogo não mostra continuam).
    QString getConfig2() const;

    QLineEdit* edtFundo = nullptr;
    QLineEdit* edtTexto = nullptr;
    QLineEdit* edtLinks = nullptr;
    QLineEdit* edtVisitados = nullptr;
    QLineEdit* edtAtivos = nullptr;
    QLineEdit* edtArquivo = nullptr;
    QLineEdit* edtEsquerda = nullptr;
    QLineEdit* edtTopo = nullptr;
    QToolButton* spFundo = nullptr;
    QToolButton* spTexto = nullptr;
    QToolButton* spLinks = nullptr;
    QToolButton* spVisitados = nullptr;
    QToolButton* spAtivos = nullptr;
    QPushButton* btnDefinir = nullptr;

private:
    QToolButton* amostra(const char* nome, QLineEdit* caixa);
    void pintar(QToolButton* sp, const QString& texto);

    DialogosEditor& gDialogos;
    PropriedadesPagina gLida;
};
