#include "compose/CLNegGrid.h"

#include <QHash>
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
    if (QStringView(valor).trimmed().isEmpty())
        return {};
    // Caracteres nulos são pulados em qualquer ponto; tirá-los antes dá o mesmo texto.
    if (valor.contains(QChar(0))) {
        QString semNulos = valor;
        semNulos.remove(QChar(0));
        return expandir(semNulos);
    }
    return expandir(valor);
}

QString CLNegGrid::expandir(const QString& valor) {
    // Fora de bloco o texto passa como está (um "}" solto também): copia por trechos até
    // cada "{". Um bloco vai do "{" ao primeiro "}" (um "{" dentro dele é só texto). Copiar
    // caractere por caractere pesava numa campanha de 100 mil mensagens.
    const QStringView v(valor);
    QString saida;
    saida.reserve(valor.size());
    qsizetype pos = 0;
    while (pos < v.size()) {
        const qsizetype abre = v.indexOf(QLatin1Char('{'), pos);
        if (abre < 0) {
            saida += v.mid(pos);
            break;
        }
        saida += v.mid(pos, abre - pos);
        const qsizetype fecha = v.indexOf(QLatin1Char('}'), abre + 1);
        if (fecha < 0) {
            // Um bloco aberto e nunca fechado passa como está.
            saida += v.mid(abre);
            break;
        }
        const QStringView bloco = v.mid(abre, fecha - abre + 1);
        if (bloco.contains(QLatin1Char('|'))) {
            // Numa campanha os mesmos blocos voltam em toda mensagem: as alternativas de
            // cada um são separadas uma vez por linha de execução (o gerador é de todas;
            // a lembrança, não, para não disputar trava com a janela de teste).
            thread_local QHash<QString, QStringList> separados;
            const QString chave = bloco.toString();
            auto it = separados.constFind(chave);
            if (it == separados.cend()) {
                if (separados.size() >= 1024)
                    separados.clear();
                it = separados.insert(chave, alternativas(chave));
            }
            const QStringList& alt = *it;
            saida += alt.at(escolher(int(alt.size())));
        } else {
            saida += bloco;
        }
        pos = fecha + 1;
    }
    return saida;
}
