#include "compose/CLNegGrid.h"

#include <QMutexLocker>
#include <QRegularExpression>

namespace {

std::uint64_t sementeDoSistema() {
    std::random_device rd;
    return (std::uint64_t(rd()) << 32) ^ std::uint64_t(rd());
}

} // namespace

CLNegGrid::CLNegGrid() : gGerador(sementeDoSistema()) {}

CLNegGrid::CLNegGrid(std::uint64_t semente) : gGerador(semente) {}

CLNegGrid& CLNegGrid::instancia() {
    static CLNegGrid unico;
    return unico;
}

int CLNegGrid::sortearSemTrava(int minimo, int maximo) {
    if (maximo <= minimo)
        return minimo;
    std::uniform_int_distribution<int> d(minimo, maximo);
    return d(gGerador);
}

int CLNegGrid::sortear(int minimo, int maximo) {
    QMutexLocker l(&gTrava);
    return sortearSemTrava(minimo, maximo);
}

int CLNegGrid::escolher(int n) {
    QMutexLocker l(&gTrava);
    int k = sortearSemTrava(0, n - 1);
    if (k == gUltimaEscolha)
        k = sortearSemTrava(0, n - 1);
    gUltimaEscolha = k;
    return k;
}

int CLNegGrid::ultimaEscolha() const {
    QMutexLocker l(&gTrava);
    return gUltimaEscolha;
}

QStringList CLNegGrid::alternativas(const QString& bloco) {
    QString t = bloco;
    t.remove(QLatin1Char('{'));
    t.remove(QLatin1Char('}'));
    // Uma quebra de linha no fim não abre alternativa nova; um "|" no fim abre ("{a|}"
    // escolhe entre "a" e nada).
    if (t.endsWith(QLatin1String("\r\n")))
        t.chop(2);
    else if (t.endsWith(QLatin1Char('\n')) || t.endsWith(QLatin1Char('\r')))
        t.chop(1);
    static const QRegularExpression separador(QStringLiteral("\\||\\r\\n|\\n|\\r"));
    QStringList r = t.split(separador);
    for (QString& a : r)
        a = a.trimmed();
    return r;
}

QString CLNegGrid::processSpintax(const QString& valor) {
    if (valor.trimmed().isEmpty())
        return {};
    QString saida;
    saida.reserve(valor.size());
    QString bloco;
    bool noBloco = false;
    for (const QChar ch : valor) {
        if (ch.unicode() == 0)
            continue;
        if (!noBloco) {
            if (ch == QLatin1Char('{'))
                noBloco = true;
            else
                saida += ch;
        }
        if (noBloco)
            bloco += ch;
        if (ch == QLatin1Char('}')) {
            noBloco = false;
            if (bloco.contains(QLatin1Char('|'))) {
                const QStringList alt = alternativas(bloco);
                saida += alt.at(escolher(int(alt.size())));
            } else {
                saida += bloco;
            }
            bloco.clear();
        }
    }
    // Um bloco aberto e nunca fechado passa como está.
    saida += bloco;
    return saida;
}
