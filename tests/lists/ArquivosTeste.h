#pragma once

#include "ListaTeste.h"
#include "lists/EscolhaArquivos.h"
#include "lists/GravacaoLista.h"
#include "lists/HistoricoListas.h"
#include "lists/ImportacaoLista.h"

#include <QList>
#include <QStringList>
#include <memory>

// Janelas de arquivo com respostas prontas: cada abrir/salvar tira a próxima da fila
// (fila vazia = o usuário desistiu) e anota o que foi pedido.
class EscolhaRoteiro : public EscolhaArquivos {
public:
    QList<QStringList> aberturas;
    QStringList salvamentos;
    QStringList pastasPedidas;
    QStringList filtrosPedidos;

    QStringList abrir(const QString&, const QString& pasta, const QStringList& filtros,
                      bool) override {
        pastasPedidas << pasta;
        filtrosPedidos = filtros;
        return aberturas.isEmpty() ? QStringList() : aberturas.takeFirst();
    }
    QString salvar(const QString&, const QString& inicial, const QStringList&) override {
        pastasPedidas << inicial;
        return salvamentos.isEmpty() ? QString() : salvamentos.takeFirst();
    }
};

// Base dos testes de importação e gravação: a lista, o histórico e os dois controladores
// ligados como na partida do programa.
class ArquivosTeste : public ListaTeste {
protected:
    void SetUp() override {
        ListaTeste::SetUp();
        gHistorico = std::make_unique<HistoricoListas>();
        gImportacao = std::make_unique<ImportacaoLista>(*gLista, *gHistorico, gEscolha);
        gGravacao = std::make_unique<GravacaoLista>(*gLista, *gHistorico, gEscolha);
        gLista->setLeitorColagem(gImportacao.get());
    }
    void TearDown() override {
        gLista->setLeitorColagem(nullptr);
        gGravacao.reset();
        gImportacao.reset();
        gHistorico.reset();
        ListaTeste::TearDown();
    }

    QStringList cabecalhos() const {
        QStringList c;
        for (int i = 0; i < gLista->ColCount(); ++i)
            c << gLista->cabecalho(i);
        return c;
    }
    // Linhas de dados a partir da coluna 1 (status), unidas por "|".
    QStringList dados() const {
        QStringList v;
        for (int l = 1; l < gLista->RowCount(); ++l) {
            QStringList c;
            for (int i = 1; i < gLista->ColCount(); ++i)
                c << gLista->celula(l, i);
            v << c.join(QLatin1Char('|'));
        }
        return v;
    }

    EscolhaRoteiro gEscolha;
    std::unique_ptr<HistoricoListas> gHistorico;
    std::unique_ptr<ImportacaoLista> gImportacao;
    std::unique_ptr<GravacaoLista> gGravacao;
};
