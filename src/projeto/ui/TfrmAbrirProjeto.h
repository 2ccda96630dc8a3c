#pragma once

#include "core/ui/MolduraDialogo.h"
#include "projeto/OperacoesProjeto.h"

class QCheckBox;
class QPushButton;

// "Abrir um projeto": quais partes do projeto carregar. Com mais de um arquivo escolhido
// as caixas vêm marcadas pela abertura e não mudam (a lista de cada um entra na grade).
class TfrmAbrirProjeto : public MolduraDialogo {
    Q_OBJECT
public:
    explicit TfrmAbrirProjeto(QWidget* parent = nullptr);

    void preparar(const EscolhaAbertura& escolha);
    EscolhaAbertura escolha() const;

    // Modal; false quando não foi fechada com "Ok" (a escolha fica como estava).
    static bool escolher(EscolhaAbertura& escolha, QWidget* parent);

    QCheckBox* ckbDestinatarios = nullptr;
    QCheckBox* ckbMensagem = nullptr;
    QCheckBox* ckbConfigs = nullptr;
    QCheckBox* ckbAnexos = nullptr;
    QCheckBox* ckbZerar = nullptr;
    QPushButton* btnOk = nullptr;
    QPushButton* btnCancelar = nullptr;

private:
    bool gPodeMudar = true;
};
