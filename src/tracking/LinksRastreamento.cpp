#include "tracking/LinksRastreamento.h"

#include "core/Links.h"
#include "net/AssinaturaClique.h"
#include "tracking/ConfigRastreamento.h"

#include <algorithm>
#include <cstring>

namespace LinksRastreamento {

QString enderecoServico() {
    QString base = Links::valor(QStringLiteral("servico_rastreamento")).trimmed();
    while (base.endsWith(QLatin1Char('/')))
        base.chop(1);
    if (!base.isEmpty() && !base.contains(QLatin1String("://")))
        base.prepend(QStringLiteral("https://"));
    return base;
}

QString codificar(const QString& endereco) {
    static const char* hexa = "0123456789ABCDEF";
    const QByteArray bytes = endereco.toUtf8();
    // O "?" da própria consulta: o primeiro depois do esquema e do servidor.
    const qsizetype primeiraInterrogacao = bytes.indexOf('?');
    QByteArray r;
    r.reserve(bytes.size() + bytes.size() / 4);
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(bytes.at(i));
        const bool escapar = c <= 0x20 || c >= 0x7f ||
                             std::strchr("%#<>\"\\^`{|}[]", c) != nullptr ||
                             (c == '?' && i != primeiraInterrogacao);
        if (escapar) {
            r += '%';
            r += hexa[c >> 4];
            r += hexa[c & 15];
        } else {
            r += char(c);
        }
    }
    return QString::fromLatin1(r);
}

QString parametros(const ConfigRastreamento& config, const QString& email, const QString& nome,
                   bool agrupada) {
    QString p;
    if (!agrupada && config.incluirEmail)
        p += QStringLiteral("&email=") + email;
    if (!agrupada && config.incluirNome)
        p += QStringLiteral("&name=") + nome;
    if (config.incluirCampanha)
        p += QStringLiteral("&idparam=") + config.campanha;
    return p;
}

QString enderecoPixel(const QString& base, const QString& user, const QString& parametros) {
    return codificar(base + QStringLiteral("/tag/img/?id=") + user + parametros);
}

QString tagPixel(const QString& enderecoPixelCodificado) {
    return QStringLiteral("\r\n<img src=\"") + enderecoPixelCodificado + QStringLiteral("\">");
}

QString baseClique(const QString& base, const QString& user, const QString& parametros) {
    return base + QStringLiteral("/tag/link/?id=") + user + parametros;
}

QString enderecoClique(const QString& baseLink, const QString& link, const QString& segredo) {
    return codificar(AssinaturaClique::enderecoAssinado(baseLink, link, segredo));
}

QString Reescritor::addStatsLinks(const QString& tempCorpo, const QString& baseLink,
                                  const QString& segredo) {
    // O extrator só olha cada "href=" até o ">" da marca (o que ele pega além disso tem
    // ">" e é descartado): com os mesmos trechos, os mesmos links. Numa campanha os links
    // quase nunca mudam de uma mensagem para outra, e a varredura do extrator é o que mais
    // pesa na preparação.
    static const QRegularExpression trechos(QStringLiteral("href=[^>]*>?"),
                                            QRegularExpression::CaseInsensitiveOption);
    QString chave;
    for (auto it = trechos.globalMatch(tempCorpo); it.hasNext();) {
        chave += it.next().capturedView();
        chave += QChar(0);
    }
    if (chave.isEmpty())
        return tempCorpo;
    QStringList links;
    if (const auto achado = gVarreduras.constFind(chave); achado != gVarreduras.cend()) {
        links = achado.value();
    } else {
        gExtrator.gProcessados.clear();
        links = gExtrator.getPageLinks(QString(), tempCorpo)
                    .split(QLatin1String("\r\n"), Qt::SkipEmptyParts);
        for (QString& l : links)
            l = l.trimmed();
        links.removeAll(QString());
        // Um link com um campo personalizado muda com o destinatário: guarda as últimas
        // variações, sem deixar a memória crescer com a lista.
        if (gVarreduras.size() >= kMaxVarreduras)
            gVarreduras.clear();
        gVarreduras.insert(chave, links);
    }
    if (links.isEmpty())
        return tempCorpo;

    if (links != gUltimosLinks) {
        QStringList ordem = links;
        std::stable_sort(ordem.begin(), ordem.end(),
                         [](const QString& a, const QString& b) { return a.size() > b.size(); });
        QStringList partes;
        for (const QString& l : ordem)
            partes << QRegularExpression::escape(l);
        gExpressao = QRegularExpression(partes.join(QLatin1Char('|')),
                                        QRegularExpression::CaseInsensitiveOption);
        gExpressao.optimize();
        gUltimosLinks = links;
    }

    QString r;
    r.reserve(tempCorpo.size() + tempCorpo.size() / 4);
    qsizetype pos = 0;
    for (auto it = gExpressao.globalMatch(tempCorpo); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        r += QStringView(tempCorpo).mid(pos, m.capturedStart() - pos);
        // O texto achado pode diferir do link só nas maiúsculas; o destino é o link que o
        // extrator devolveu.
        QString link;
        for (const QString& l : links)
            if (l.size() == m.capturedLength() &&
                QStringView(tempCorpo)
                        .mid(m.capturedStart(), m.capturedLength())
                        .compare(l, Qt::CaseInsensitive) == 0) {
                link = l;
                break;
            }
        link.replace(QLatin1String("&amp;"), QLatin1String("&"));
        r += enderecoClique(baseLink, link, segredo);
        pos = m.capturedEnd();
    }
    r += QStringView(tempCorpo).mid(pos);
    return r;
}

} // namespace LinksRastreamento
