#include "tracking/LinksRastreamento.h"

#include "core/Links.h"
#include "net/AssinaturaClique.h"
#include "tracking/ConfigRastreamento.h"

#include <algorithm>

namespace LinksRastreamento {

QString enderecoServico() {
    QString base = Links::valor(QStringLiteral("servico_rastreamento")).trimmed();
    while (base.endsWith(QLatin1Char('/')))
        base.chop(1);
    if (!base.isEmpty() && !base.contains(QLatin1String("://")))
        base.prepend(QStringLiteral("https://"));
    return base;
}

namespace {

// Os bytes que saem como %XX (o "?" é decidido à parte). Uma tabela: a codificação roda
// uma vez por link de cada mensagem, e procurar cada byte numa lista pesava.
struct TabelaEscape {
    bool escapar[256] = {};
    constexpr TabelaEscape() {
        for (int c = 0; c < 256; ++c)
            escapar[c] = c <= 0x20 || c >= 0x7f;
        for (const char* p = "%#<>\"\\^`{|}[]"; *p; ++p)
            escapar[static_cast<unsigned char>(*p)] = true;
    }
};
constexpr TabelaEscape kEscape;

} // namespace

QString codificar(const QString& endereco) {
    static const char* hexa = "0123456789ABCDEF";
    const QByteArray bytes = endereco.toUtf8();
    // O "?" da própria consulta: o primeiro depois do esquema e do servidor.
    const qsizetype primeiraInterrogacao = bytes.indexOf('?');
    QByteArray r;
    r.reserve(bytes.size() + bytes.size() / 4);
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(bytes.at(i));
        const bool escapar = kEscape.escapar[c] || (c == '?' && i != primeiraInterrogacao);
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

QString Reescritor::trechosHref(const QString& html) {
    // O mesmo que a expressão "href=[^>]*>?" sem diferenciar maiúsculas, sem o custo de
    // uma expressão a cada mensagem.
    // Procura cada "=" (a busca de um caractere só é a rápida) e confere o "href" antes
    // dele: o primeiro "=" que fecha um "href" a partir de i é o mesmo "href=" que a
    // leitura caractere a caractere acharia.
    static constexpr char16_t kHref[] = u"href";
    const QStringView t(html);
    const qsizetype n = t.size();
    QString chave;
    qsizetype i = 0;
    while (i + 5 <= n) {
        const qsizetype igual = t.indexOf(u'=', i + 4);
        if (igual < 0)
            break;
        bool achou = true;
        for (qsizetype k = 0; k < 4; ++k) {
            char16_t c = t[igual - 4 + k].unicode();
            if (c >= u'A' && c <= u'Z')
                c = char16_t(c + (u'a' - u'A'));
            if (c != kHref[k]) {
                achou = false;
                break;
            }
        }
        if (!achou) {
            i = igual - 3;
            continue;
        }
        i = igual - 4;
        qsizetype fim = t.indexOf(u'>', i + 5);
        fim = fim < 0 ? n : fim + 1;
        chave += t.mid(i, fim - i);
        chave += QChar(0);
        i = fim;
    }
    return chave;
}

QString Reescritor::addStatsLinks(const QString& tempCorpo, const QString& baseLink,
                                  const QString& segredo) {
    // O extrator só olha cada "href=" até o ">" da marca (o que ele pega além disso tem
    // ">" e é descartado): com os mesmos trechos, os mesmos links. Numa campanha os links
    // quase nunca mudam de uma mensagem para outra, e a varredura do extrator é o que mais
    // pesa na preparação.
    const QString chave = trechosHref(tempCorpo);
    if (chave.isEmpty())
        return tempCorpo;
    auto achado = gVarreduras.constFind(chave);
    if (achado == gVarreduras.cend()) {
        gExtrator.gProcessados.clear();
        QStringList links = gExtrator.getPageLinks(QString(), tempCorpo)
                                .split(QLatin1String("\r\n"), Qt::SkipEmptyParts);
        for (QString& l : links)
            l = l.trimmed();
        links.removeAll(QString());
        Varredura v;
        if (!links.isEmpty()) {
            QStringList ordem = links;
            std::stable_sort(ordem.begin(), ordem.end(), [](const QString& a, const QString& b) {
                return a.size() > b.size();
            });
            QStringList partes;
            for (const QString& l : ordem)
                partes << QRegularExpression::escape(l);
            v.expressao = QRegularExpression(partes.join(QLatin1Char('|')),
                                             QRegularExpression::CaseInsensitiveOption);
            v.expressao.optimize();
        }
        v.links = std::move(links);
        // Um link com um campo personalizado muda com o destinatário: guarda as últimas
        // variações, sem deixar a memória crescer com a lista.
        if (gVarreduras.size() >= kMaxVarreduras)
            gVarreduras.clear();
        achado = gVarreduras.insert(chave, std::move(v));
    }
    const QStringList& links = achado->links;
    if (links.isEmpty())
        return tempCorpo;
    const QRegularExpression& expressao = achado->expressao;

    if (!gAssinador || gAssinador->segredo() != segredo)
        gAssinador = std::make_unique<AssinaturaClique::Assinador>(segredo);
    // O mesmo link costuma aparecer várias vezes na mensagem (o "ver oferta" de cada
    // produto, o logotipo): com a mesma base, o endereço de clique é o mesmo, e a
    // assinatura e a codificação são feitas uma vez por link.
    QList<QPair<QString, QString>> prontos;
    QString r;
    r.reserve(tempCorpo.size() + tempCorpo.size() / 4);
    qsizetype pos = 0;
    for (auto it = expressao.globalMatch(tempCorpo); it.hasNext();) {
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
        const QString* endereco = nullptr;
        for (const auto& [destino, pronto] : std::as_const(prontos))
            if (destino == link) {
                endereco = &pronto;
                break;
            }
        if (!endereco) {
            prontos.append({link, codificar(gAssinador->enderecoAssinado(baseLink, link))});
            endereco = &prontos.constLast().second;
        }
        r += *endereco;
        pos = m.capturedEnd();
    }
    r += QStringView(tempCorpo).mid(pos);
    return r;
}

} // namespace LinksRastreamento
