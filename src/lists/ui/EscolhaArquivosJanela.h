#pragma once

#include "lists/EscolhaArquivos.h"

#include <QPointer>
#include <QWidget>

// As janelas de escolher arquivo do sistema (QFileDialog), abertas sobre a janela dada.
class EscolhaArquivosJanela : public EscolhaArquivos {
public:
    explicit EscolhaArquivosJanela(QWidget* pai) : gPai(pai) {}

    QStringList abrir(const QString& titulo, const QString& pasta, const QStringList& filtros,
                      bool varios) override;
    // Sem extensão no nome digitado, a lista ganha ".txt" (o filtro é de .txt).
    QString salvar(const QString& titulo, const QString& caminhoInicial,
                   const QStringList& filtros) override;

private:
    QPointer<QWidget> gPai;
};
