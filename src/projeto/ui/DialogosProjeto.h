#pragma once

#include "projeto/OperacoesProjeto.h"

#include <QString>
#include <QStringList>

class QWidget;

// Os diálogos dos projetos: salvar (saveDlg), abrir com seleção múltipla (openDlg) e a
// janela "Abrir um projeto". Os testes passam um que responde como mandado.
class DialogosProjeto {
public:
    virtual ~DialogosProjeto() = default;
    // Vazio: cancelado.
    virtual QString escolherDestino(QWidget* pai, const QString& pasta,
                                    const QString& proposto) = 0;
    virtual QStringList escolherProjetos(QWidget* pai, const QString& pasta) = 0;
    // False: não foi fechada com "Ok".
    virtual bool escolherPartes(QWidget* pai, EscolhaAbertura& escolha) = 0;
};

// Os diálogos de arquivo do Qt e a janela TfrmAbrirProjeto.
class DialogosProjetoPadrao : public DialogosProjeto {
public:
    QString escolherDestino(QWidget* pai, const QString& pasta, const QString& proposto) override;
    QStringList escolherProjetos(QWidget* pai, const QString& pasta) override;
    bool escolherPartes(QWidget* pai, EscolhaAbertura& escolha) override;
};
