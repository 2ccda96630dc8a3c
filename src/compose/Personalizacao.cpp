/*
 * Replaces the recipient-grid field markers in the body, subject and plain-text version of a
 * message. camposDaLinha turns one grid row into name/value pairs. Personalizador compiles every
 * marker into one case-insensitive alternation, with a lowercase lookup table, and aplicar
 * rewrites a text in a single left-to-right pass. personalizarMsg builds a throwaway
 * Personalizador for each call. The menu helpers map menu captions to "[[...]]" markers.
 */
#include "compose/Personalizacao.h"

#include <QLocale>
#include <algorithm>

namespace Personalizacao {

QList<Campo> camposDaLinha(const QStringList& cabecalhos, const QStringList& valores) {
    QList<Campo> campos;
    // value() gives an empty string past the end, so a short row yields empty cells instead of
    // failing.
    const QString endereco = valores.value(2).trimmed();
    // Starting at column 2 makes the address column a field as well.
    for (qsizetype c = 2; c < cabecalhos.size(); ++c) {
        Campo campo{cabecalhos.at(c).trimmed(), valores.value(c).trimmed()};
        if (campo.nome.isEmpty())
            continue;
        if (campo.valor.isEmpty() &&
            campo.nome.compare(QLatin1String("#nome"), Qt::CaseInsensitive) == 0)
            campo.valor = endereco;
        campos << campo;
    }
    std::stable_sort(campos.begin(), campos.end(),
                     [](const Campo& a, const Campo& b) { return a.nome.size() > b.nome.size(); });
    return campos;
}

QString marcadorColchetes(const QString& nome) {
    QString n = nome;
    const qsizetype p = n.indexOf(QLatin1Char('#'));
    if (p >= 0)
        n.remove(p, 1);
    return QStringLiteral("[[") + n + QStringLiteral("]]");
}

QString textoData(const QDate& dia) {
    return QLocale(QLocale::Portuguese, QLocale::Brazil)
        .toString(dia, QStringLiteral("dd/MM/yyyy"));
}

Personalizador::Personalizador(const QStringList& nomes) {
    QStringList marcadores;
    const auto incluir = [&](const QString& marcador, int indice) {
        const QString chave = marcador.toLower();
        // The first marker registered for a lowercase key wins. A column named "#data" claims
        // "[[data]]" before the fixed date marker is added, so that marker then yields the
        // column's value instead of the date.
        if (marcador.isEmpty() || gIndice.contains(chave))
            return;
        gIndice.insert(chave, indice);
        marcadores << marcador;
    };
    for (int i = 0; i < nomes.size(); ++i) {
        incluir(nomes.at(i), i);
        incluir(marcadorColchetes(nomes.at(i)), i);
    }
    incluir(QStringLiteral("[[data]]"), -1);
    incluir(QStringLiteral("[[random]]"), -2);
    // O mais comprido primeiro: numa alternativa a primeira que casa vence.
    std::stable_sort(marcadores.begin(), marcadores.end(),
                     [](const QString& a, const QString& b) { return a.size() > b.size(); });
    QStringList partes;
    for (const QString& m : marcadores)
        partes << QRegularExpression::escape(m);
    gBusca = QRegularExpression(partes.join(QLatin1Char('|')),
                                QRegularExpression::CaseInsensitiveOption);
    gBusca.optimize();
}

QString Personalizador::aplicar(const QString& texto, const QStringList& valores,
                                const QString& data, const QString& aleatorio) const {
    QString r;
    qsizetype pos = 0;
    for (auto it = gBusca.globalMatch(texto); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        // The buffer is reserved only at the first match, so a text without markers allocates
        // nothing.
        if (r.isNull())
            r.reserve(texto.size() + texto.size() / 8);
        r += QStringView(texto).mid(pos, m.capturedStart() - pos);
        // The -3 fallback leaves an unknown match as written; an index beyond the end of valores
        // gives an empty string.
        const int i = gIndice.value(m.captured().toLower(), -3);
        // With names {"#nome-completo", "#nome"}, the text "Oi #NOME" matches "#NOME", whose key
        // "#nome" maps to 1, so valores[1] takes its place.
        r += i == -1 ? data : i == -2 ? aleatorio : i >= 0 ? valores.value(i) : m.captured();
        pos = m.capturedEnd();
    }
    // pos stays 0 only when nothing matched, because empty markers are never registered, so the
    // input comes back untouched.
    if (pos == 0)
        return texto;
    r += QStringView(texto).mid(pos);
    return r;
}

Textos Personalizador::aplicar(const QString& msg, const QString& assunto, const QString& texto,
                               const QStringList& valores, const QString& data,
                               int aleatorio) const {
    // The number is formatted once, so all three texts receive the same value.
    const QString numero = QString::number(aleatorio);
    return Textos{aplicar(msg, valores, data, numero), aplicar(assunto, valores, data, numero),
                  aplicar(texto, valores, data, numero)};
}

Textos personalizarMsg(const QString& aMsgOriginal, const QString& aAssuntoOriginal,
                       const QString& aVersaoTexto, const QList<Campo>& campos, const QString& data,
                       int aleatorio) {
    QStringList nomes, valores;
    for (const Campo& c : campos) {
        nomes << c.nome;
        valores << c.valor;
    }
    return Personalizador(nomes).aplicar(aMsgOriginal, aAssuntoOriginal, aVersaoTexto, valores,
                                         data, aleatorio);
}

QStringList itensMenuCampos(const QStringList& cabecalhos) {
    QStringList itens = cabecalhos.mid(2);
    itens << kSeparador << kItemAleatorio << kItemData;
    return itens;
}

QString marcadorDoItem(const QString& legenda) {
    QString n = legenda;
    n.remove(QLatin1Char('&'));
    if (n == kItemAleatorio)
        n = QStringLiteral("random");
    return marcadorColchetes(n);
}

} // namespace Personalizacao
