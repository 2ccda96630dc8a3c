#include "compose/Personalizacao.h"

#include <QLocale>
#include <algorithm>

namespace Personalizacao {

QList<Campo> camposDaLinha(const QStringList& cabecalhos, const QStringList& valores) {
    QList<Campo> campos;
    const QString endereco = valores.value(2).trimmed();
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

namespace {
void trocar(Textos& t, const QString& de, const QString& para) {
    if (de.isEmpty())
        return;
    t.msgAlterada.replace(de, para, Qt::CaseInsensitive);
    t.assuntoAlterado.replace(de, para, Qt::CaseInsensitive);
    t.versaoTexto.replace(de, para, Qt::CaseInsensitive);
}
} // namespace

Textos personalizarMsg(const QString& aMsgOriginal, const QString& aAssuntoOriginal,
                       const QString& aVersaoTexto, const QList<Campo>& campos, const QString& data,
                       int aleatorio) {
    Textos t{aMsgOriginal, aAssuntoOriginal, aVersaoTexto};
    bool fixos = false;
    const auto trocarFixos = [&] {
        trocar(t, QStringLiteral("[[data]]"), data);
        trocar(t, QStringLiteral("[[random]]"), QString::number(aleatorio));
        fixos = true;
    };
    for (const Campo& c : campos) {
        trocar(t, c.nome, c.valor);
        trocar(t, marcadorColchetes(c.nome), c.valor);
        // Os fixos saem junto com o primeiro campo: um valor de campo que traga
        // "[[data]]" não é expandido pelos campos seguintes.
        if (!fixos)
            trocarFixos();
    }
    if (!fixos)
        trocarFixos();
    return t;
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
