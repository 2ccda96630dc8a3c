#pragma once

#include <QString>
#include <QStringList>

// As janelas de escolher arquivo (abrir, salvar). A lógica da lista pede por aqui; a
// tela dá as janelas do sistema e os testes dão respostas prontas.
class EscolhaArquivos {
public:
    virtual ~EscolhaArquivos() = default;

    // Arquivos escolhidos para abrir; vazio quando o usuário desistiu. filtros no formato
    // "Descrição (*.txt *.csv)"; o primeiro vem escolhido.
    virtual QStringList abrir(const QString& titulo, const QString& pasta,
                              const QStringList& filtros, bool varios) = 0;
    // Onde salvar; vazio quando o usuário desistiu. Não pergunta se pode sobrepor: quem
    // chama pergunta do jeito dele.
    virtual QString salvar(const QString& titulo, const QString& caminhoInicial,
                           const QStringList& filtros) = 0;
};
