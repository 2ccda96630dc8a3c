#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

// Limites de sanidade da leitura de planilhas: um arquivo estragado ou feito de má-fé
// (uma "bomba" de compactação, linhas repetidas um bilhão de vezes) não pode travar o
// programa nem esgotar a memória.
struct LimitesPlanilha {
    // Bytes descompactados de cada parte XML de um .xlsx ou .ods.
    qint64 maxBytesXml = qint64(1) << 30;
    // Linhas de dados lidas; as que passarem disso são contadas e avisadas.
    qint64 maxLinhas = 5'000'000;
    // Células (linhas × colunas do cabeçalho) guardadas: cada uma ocupa 8 bytes na lista,
    // e uma linha repetida um bilhão de vezes num .ods não pode pedir gigabytes.
    qint64 maxCelulas = 60'000'000;
};

// Lê planilhas sem programa de planilhas: .xls (FreeXL), .xlsx e .ods (libzip e
// QXmlStreamReader). O tipo vem do conteúdo do arquivo, não da extensão: um .xls que é
// na verdade um .xlsx (ou o contrário) abre do mesmo jeito.
//
// As células saem como texto, como a planilha as mostra: datas em dd/MM/aaaa, números
// inteiros sem ",0" (telefones, CPFs), zeros à esquerda quando o formato os pede,
// decimais com vírgula.
class LeitorPlanilha {
public:
    virtual ~LeitorPlanilha() = default;

    // nullptr com a explicação para o usuário em erro.
    static std::unique_ptr<LeitorPlanilha> abrir(const QString& caminho, QString& erro,
                                                 const LimitesPlanilha& limites = {});

    // Quantas planilhas o arquivo tem; -1 quando só se sabe depois de percorrer.
    virtual int quantidadePlanilhas() const = 0;

    // Cada linha da primeira planilha que tem alguma célula, em ordem: o número dela (1
    // = a primeira), as células (índice 0 = coluna A, vazias no meio incluídas, vazias
    // do fim cortadas) e quantas vezes ela se repete a partir dali (planilhas do
    // LibreOffice guardam linhas iguais seguidas uma vez só). f devolve false para
    // parar. Devolve false com erro quando o arquivo está estragado.
    using Linha = std::function<bool(qint64 numero, const QStringList& celulas, qint64 repeticoes)>;
    virtual bool percorrer(const Linha& f, QString& erro) = 0;

    // --- Formatação comum ---
    // Número como a célula o mostra com o formato dado (código de formato do Excel;
    // vazio = "Geral").
    static QString textoNumero(double valor, const QString& formato = {});
    // O formato é de data e/ou hora.
    static bool formatoDeData(const QString& formato, bool* temData = nullptr,
                              bool* temHora = nullptr, bool* temSegundos = nullptr);
    // Data (número de série do Excel) como dd/MM/aaaa, com hora quando pedida.
    static QString textoData(double serial, bool data1904, bool comData, bool comHora,
                             bool comSegundos);
};
