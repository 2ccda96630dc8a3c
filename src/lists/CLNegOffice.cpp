#include "lists/CLNegOffice.h"

#include "core/Notificador.h"
#include "core/Util.h"
#include "lists/GradeTexto.h"
#include "lists/ListaTrabalho.h"

#include <QElapsedTimer>

namespace {

// Acima disto, os nomes da linha 1 não viram colunas (e o usuário é avisado).
constexpr int kMaxColunas = 1500;

QString numero(qint64 n) {
    return formatarMilharZero(n);
}

} // namespace

bool CLNegOffice::openExcelToGrid(const QString& aFileName, GradeTexto& aGrid, QString& erro) {
    gAvisos.clear();
    erro.clear();
    setProgress(QStringLiteral("Abrindo arquivo..."), 0, QStringLiteral("Aguarde..."));
    std::unique_ptr<LeitorPlanilha> leitor = LeitorPlanilha::abrir(aFileName, erro, gLimites);
    if (!leitor) {
        fecharProgress();
        return false;
    }
    bool avisouPlanilhas = false;
    if (leitor->quantidadePlanilhas() > 1) {
        msgInformacao(QStringLiteral("Verificamos que o arquivo tem mais de uma planilha. Apenas "
                                     "a primeira planilha será importada"));
        avisouPlanilhas = true;
    }
    setProgress(QStringLiteral("identificando colunas..."), 0);

    aGrid = GradeTexto();
    // The first ListaTrabalho::colBase columns are reserved; sheet columns start after them, and
    // row 0 holds "*" in the status column.
    aGrid.redimensionar(1, ListaTrabalho::colBase);
    aGrid.setCelula(0, ListaTrabalho::colStatus, u"*");

    int colunas = -1;    // colunas do cabeçalho; -1 = ainda não leu a linha 1
    qint64 esperada = 2; // próxima linha de dados
    qint64 linhasLidas = 0;
    qint64 paradaEm = 0;       // linha com a coluna A vazia que encerrou os dados
    qint64 depoisDaParada = 0; // linhas com dados depois dela
    qint64 alemDoLimite = 0;
    qint64 maxLinhas = gLimites.maxLinhas;
    int colunasDeixadas = 0;
    bool cancelou = false;
    bool semCabecalho = false;
    QElapsedTimer relogio;
    relogio.start();

    auto linha = [&](qint64 n, const QStringList& celulas, qint64 repeticoes) -> bool {
        if (colunas < 0) {
            if (n != 1) {
                semCabecalho = true;
                return false;
            }
            int c = 0;
            while (c < celulas.size() && !celulas.at(c).trimmed().isEmpty())
                ++c;
            // Example: a header with 1,600 filled cells gives 1,500 columns and 100 left out. With
            // maxCelulas 1,000,000 and 20 columns, the row cap becomes 50,000 unless maxLinhas is
            // smaller.
            colunas = std::min(c, kMaxColunas);
            colunasDeixadas = c - colunas;
            aGrid.redimensionar(1, colunas + ListaTrabalho::colBase);
            maxLinhas =
                std::min(gLimites.maxLinhas, gLimites.maxCelulas / std::max<qint64>(1, colunas));
            for (int i = 0; i < colunas; ++i)
                aGrid.setCelula(0, i + ListaTrabalho::colBase, celulas.at(i));
            setProgress(QStringLiteral("Lendo dados..."), 0);
            if (--repeticoes == 0)
                return true;
            ++n;
        }
        if (paradaEm == 0) {
            if (n != esperada)
                paradaEm = esperada; // linha sem nada: coluna A vazia
            else if (celulas.value(0).trimmed().isEmpty())
                paradaEm = n;
        }
        // Once the stop is found, rows are no longer imported; repeated rows that have any
        // non-blank cell are only counted for the warning.
        if (paradaEm != 0) {
            bool temDados = false;
            for (const QString& c : celulas)
                temDados = temDados || !c.trimmed().isEmpty();
            if (temDados)
                depoisDaParada += repeticoes;
            return true;
        }
        for (qint64 r = 0; r < repeticoes; ++r) {
            // Example: with the cap at 100, 99 lines read and a row repeated 5 times, one copy is
            // added and 4 are counted as left out.
            if (linhasLidas >= maxLinhas) {
                alemDoLimite += repeticoes - r;
                break;
            }
            aGrid.acrescentarLinhas(1);
            const int l = aGrid.linhas() - 1;
            for (int c = 0; c < colunas && c < celulas.size(); ++c) {
                const QStringView v = QStringView(celulas.at(c)).trimmed();
                if (!v.isEmpty())
                    aGrid.setCelula(l, c + ListaTrabalho::colBase, v);
            }
            ++linhasLidas;
        }
        // The next line expected right after this row and its repeats, used to detect skipped
        // blank lines.
        esperada = n + repeticoes;
        if (relogio.elapsed() >= 40) {
            relogio.restart();
            stepProgress({}, QStringLiteral("Linhas lidas: ") + numero(n + repeticoes - 1));
            processarEventos();
            if (progressCancelou()) {
                cancelou = true;
                return false;
            }
        }
        return true;
    };

    const bool leu = leitor->percorrer(linha, erro);
    fecharProgress();
    if (!leu) {
        erro = QStringLiteral("A planilha não pôde ser lida: ") + erro + u'.';
        return false;
    }
    if (cancelou) {
        setProgressCancelou(false);
        erro.clear();
        return false;
    }
    if (semCabecalho || colunas <= 0) {
        erro = QStringLiteral("A primeira linha da planilha precisa ter os nomes das colunas, "
                              "começando pela coluna A, e ela está vazia.");
        return false;
    }
    if (!avisouPlanilhas && leitor->quantidadePlanilhas() > 1)
        msgInformacao(QStringLiteral("Verificamos que o arquivo tem mais de uma planilha. Apenas "
                                     "a primeira planilha será importada"));
    // Makes sure there is at least one data row below the header, even if the sheet had none.
    if (aGrid.linhas() < 2)
        aGrid.acrescentarLinhas(1);
    if (colunasDeixadas > 0)
        gAvisos << QStringLiteral("A linha 1 da planilha tem ") +
                       numero(colunasDeixadas + colunas) +
                       QStringLiteral(" colunas; só as primeiras ") + numero(colunas) +
                       QStringLiteral(" foram importadas.");
    if (alemDoLimite > 0)
        gAvisos << QStringLiteral("A planilha tem mais linhas do que o Vexilo lê de uma vez: ") +
                       numero(linhasLidas) + QStringLiteral(" linhas foram importadas e ") +
                       numero(alemDoLimite) + QStringLiteral(" ficaram de fora.");
    if (depoisDaParada > 0)
        gAvisos << QStringLiteral("A leitura parou na linha ") + numero(paradaEm) +
                       QStringLiteral(" da planilha, que está com a coluna A vazia; ") +
                       numero(depoisDaParada) +
                       (depoisDaParada == 1
                            ? QStringLiteral(" linha com dados depois dela não foi importada.")
                            : QStringLiteral(
                                  " linhas com dados depois dela não foram importadas."));
    return true;
}
