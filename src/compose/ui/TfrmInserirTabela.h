#pragma once

#include "compose/TabelaHtml.h"
#include "core/ui/MolduraDialogo.h"

class QComboBox;
class QLineEdit;

// "Inserir tabela": linhas, colunas, largura (percentual ou pixels), borda, espaçamento e
// largura da borda. Os campos são texto livre: quem monta a tabela confere os números.
class TfrmInserirTabela : public MolduraDialogo {
    Q_OBJECT
public:
    explicit TfrmInserirTabela(QWidget* parent = nullptr);

    TabelaHtml pedido() const;

    QLineEdit* edtLinhas = nullptr;
    QLineEdit* edtColunas = nullptr;
    QLineEdit* edtLargura = nullptr;
    QComboBox* cbUnidade = nullptr; // "percentual", "pixels"
    QLineEdit* edtBorda = nullptr;
    QLineEdit* edtEspacamento = nullptr;
    QLineEdit* edtLarguraBorda = nullptr;
};
