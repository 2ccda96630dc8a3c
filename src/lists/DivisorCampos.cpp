/*
 * Splits one line into fields, copying text only when it must. Each field is recorded as a Parte
 * that points either into the caller's line or into gBuffer, where quoted text and quote-stripped
 * text are rebuilt. escolherSeparador is a static pass over the first line. An instance keeps that
 * separator and reuses its buffer and field list across calls to dividir, so campo views last only
 * until the next call and only while the line exists.
 */
#include "lists/DivisorCampos.h"

namespace {

// Brancos antes das aspas de abertura: " \"Silva, Ana\"" ainda é um campo entre aspas.
bool brancoAntesDeAspas(QChar c, QChar sep) {
    // A tab counts as a leading blank only when it is not the separator; otherwise an empty tab
    // field would be skipped.
    return c == u' ' || (c == u'\t' && sep != u'\t');
}

} // namespace

// A ";" wins at once even if a tab or comma came earlier, so "a\tb;c" gives ";". Quotes open only
// at the start of a field, after separators and spaces, and "" inside quotes is an escaped quote.
// An empty QChar means no separator was found.
QChar DivisorCampos::escolherSeparador(QStringView linha) {
    bool temTab = false;
    bool temVirgula = false;
    bool dentro = false;
    bool inicioCampo = true;
    for (qsizetype i = 0; i < linha.size(); ++i) {
        const QChar c = linha[i];
        if (dentro) {
            if (c == u'"') {
                if (i + 1 < linha.size() && linha[i + 1] == u'"')
                    ++i;
                else
                    dentro = false;
            }
            continue;
        }
        if (c == u'"' && inicioCampo) {
            dentro = true;
            continue;
        }
        if (c == u';')
            return u';';
        if (c == u'\t')
            temTab = true;
        else if (c == u',')
            temVirgula = true;
        // Sem saber ainda o separador, qualquer um dos três abre um campo novo.
        if (c == u';' || c == u'\t' || c == u',')
            inicioCampo = true;
        else if (c != u' ')
            inicioCampo = false;
    }
    if (temTab)
        return u'\t';
    if (temVirgula)
        return u',';
    return QChar();
}

void DivisorCampos::campoSemAspas(QStringView linha, qsizetype ini, qsizetype fim) {
    const QStringView trecho = linha.mid(ini, fim - ini);
    // A field without quotes only points into the line. A field with stray quotes is copied into
    // gBuffer without them, so ab"c becomes abc.
    if (!trecho.contains(u'"')) {
        gPartes.push_back({false, ini, fim - ini});
        return;
    }
    const qsizetype inicio = gBuffer.size();
    for (QChar c : trecho)
        if (c != u'"')
            gBuffer += c;
    gPartes.push_back({true, inicio, gBuffer.size() - inicio});
}

bool DivisorCampos::dividir(QStringView linha, bool aspasAbertasSaoTexto) {
    gLinha = linha;
    gPartes.clear();
    // resize(0) keeps the buffer's capacity for the next line.
    gBuffer.resize(0);
    const qsizetype n = linha.size();
    const bool comSep = !gSep.isNull();
    auto proximoSep = [&](qsizetype de) {
        if (!comSep)
            return n;
        const qsizetype p = linha.indexOf(gSep, de);
        return p < 0 ? n : p;
    };

    qsizetype i = 0;
    for (;;) {
        qsizetype j = i;
        while (j < n && brancoAntesDeAspas(linha[j], gSep))
            ++j;
        qsizetype fim; // onde o campo termina (no separador ou no fim da linha)
        if (j < n && linha[j] == u'"') {
            const qsizetype inicio = gBuffer.size();
            qsizetype k = j + 1;
            bool fechou = false;
            while (k < n) {
                const QChar c = linha[k];
                if (c == u'"') {
                    if (k + 1 < n && linha[k + 1] == u'"') {
                        gBuffer += u'"';
                        k += 2;
                        continue;
                    }
                    fechou = true;
                    ++k;
                    break;
                }
                gBuffer += c;
                ++k;
            }
            // For a quote left open, the line is either reported as unfinished, or gBuffer is
            // rewound and the text is reread from i (leading blanks included) as an unquoted
            // field.
            if (!fechou) {
                if (!aspasAbertasSaoTexto)
                    return false;
                // aspas sem par: o campo é lido como se não houvesse aspas
                gBuffer.resize(inicio);
                fim = proximoSep(i);
                campoSemAspas(linha, i, fim);
            } else {
                // The search for the separator starts after the closing quote, so separators
                // inside quotes are skipped. Text up to the separator is appended without quotes:
                // "Ana" x;b gives "Ana x" as the first field.
                fim = proximoSep(k);
                for (; k < fim; ++k)
                    if (linha[k] != u'"')
                        gBuffer += linha[k];
                gPartes.push_back({true, inicio, gBuffer.size() - inicio});
            }
        } else {
            fim = proximoSep(i);
            campoSemAspas(linha, i, fim);
        }
        if (fim >= n)
            break;
        i = fim + 1;
        // "a;b;" gives three fields, the last one empty, while an empty line gives a single empty
        // field.
        if (i == n) { // separador no fim: um último campo vazio
            gPartes.push_back({false, n, 0});
            break;
        }
    }
    return true;
}

QStringView DivisorCampos::campo(qsizetype i) const {
    if (i < 0 || i >= qsizetype(gPartes.size()))
        return {};
    const Parte& p = gPartes[std::size_t(i)];
    if (p.noBuffer)
        return QStringView(gBuffer).mid(p.inicio, p.tamanho);
    return gLinha.mid(p.inicio, p.tamanho);
}
