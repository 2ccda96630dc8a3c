#pragma once

#include "lists/LeitorPlanilha.h"

#include <QString>
#include <QStringList>

class GradeTexto;

// A importação de planilhas para a lista: a primeira planilha do arquivo, linha 1 com os
// nomes das colunas (até a primeira célula vazia), linhas 2 … com os dados (até a
// primeira com a coluna A vazia); a coluna A da planilha vai para a coluna do endereço
// (2) da lista, a B para a 3, e assim por diante.
//
// Lê tudo, sem o teto de linhas e colunas que a automação do Excel impunha por lentidão;
// só os limites de sanidade de LimitesPlanilha valem, e o que ficar de fora por eles (ou
// depois de uma linha com a coluna A vazia) é contado e avisado, nunca cortado calado.
class CLNegOffice {
public:
    explicit CLNegOffice(const LimitesPlanilha& limites = {}) : gLimites(limites) {}

    // Monta em aGrid a tabela inteira (cabeçalho, marca e status vazios, dados). false
    // quando não leu: erro explica (vazio quando o usuário cancelou).
    bool openExcelToGrid(const QString& aFileName, GradeTexto& aGrid, QString& erro);

    // Avisos da última leitura para mostrar depois (o que ficou de fora e por quê).
    const QStringList& avisos() const { return gAvisos; }

private:
    LimitesPlanilha gLimites;
    QStringList gAvisos;
};
