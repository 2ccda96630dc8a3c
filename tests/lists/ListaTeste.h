#pragma once

#include "PastaTeste.h"
#include "lists/ListaTrabalho.h"

#include <QAbstractItemModelTester>
#include <QString>
#include <QStringList>
#include <algorithm>
#include <memory>
#include <ostream>

// Substitui os dados da lista por estas linhas; cada linha traz as células a partir da
// coluna 0 (marca, status, endereço, nome, ...). Colunas a mais são criadas.
inline void carregarLinhas(ListaTrabalho& l, const QList<QStringList>& linhas) {
    l.gridStart();
    int largura = l.ColCount();
    for (const QStringList& c : linhas)
        largura = std::max(largura, int(c.size()));
    while (l.ColCount() < largura)
        l.inserirColuna(QStringLiteral("#campo") + QString::number(l.ColCount()), 100);
    l.iniciarLote();
    for (const QStringList& c : linhas) {
        const int r = l.acrescentarLinha();
        for (int i = 0; i < c.size(); ++i)
            l.setCelula(r, i, c.at(i));
    }
    l.terminarLote();
    l.removerLinha(1); // a linha vazia da lista nova
    l.gEditou = false;
}

// Base dos testes da lista de trabalho: pasta do programa temporária, notificador de
// roteiro e o verificador de modelos do Qt ligado à lista (qualquer incoerência entre o
// que a lista anuncia e o que ela tem derruba o teste).
class ListaTeste : public PastaTeste {
protected:
    void SetUp() override {
        PastaTeste::SetUp();
        gLista = std::make_unique<ListaTrabalho>();
        gVerificador = std::make_unique<QAbstractItemModelTester>(
            gLista.get(), QAbstractItemModelTester::FailureReportingMode::Fatal);
    }
    void TearDown() override {
        gVerificador.reset();
        gLista.reset();
        PastaTeste::TearDown();
    }

    void carregar(const QList<QStringList>& linhas) { carregarLinhas(*gLista, linhas); }
    // Só endereços (marca e status vazios).
    void enderecos(const QStringList& e) {
        QList<QStringList> linhas;
        for (const QString& s : e)
            linhas.append({QString(), QString(), s});
        carregar(linhas);
    }

    QStringList coluna(int c) const {
        QStringList v;
        for (int l = 1; l < gLista->RowCount(); ++l)
            v << gLista->celula(l, c);
        return v;
    }
    QStringList linha(int l) const { return gLista->valoresLinha(l); }
    QStringList todasAsLinhas() const {
        QStringList v;
        for (int l = 1; l < gLista->RowCount(); ++l)
            v << gLista->valoresLinha(l).join(QLatin1Char('|'));
        return v;
    }

    std::unique_ptr<ListaTrabalho> gLista;
    std::unique_ptr<QAbstractItemModelTester> gVerificador;
};
