#include "TdtmExtrator.h"

#include "net/ClienteHttp.h"

#include <algorithm>

namespace {

constexpr int kMaxPassadas = 100;

const QLatin1String kInicio("href=");

// O que nunca vira link rastreado: scripts, folhas de estilo, documentos e imagens, e
// restos de tag que mostram que o corte pegou demais.
const char* const kProibidos[] = {"javascript", ".css", ".pdf", ".png", ".jpg",
                                  ".doc",       ".gif", ">",    "<"};

bool contemNaoVazio(const QString& texto, const QString& trecho) {
    return !trecho.isEmpty() && texto.contains(trecho);
}

} // namespace

TdtmExtrator& TdtmExtrator::instancia() {
    static TdtmExtrator unico;
    return unico;
}

QStringList TdtmExtrator::sitesExcluidosPadrao() {
    return {QStringLiteral("buscape"),   QStringLiteral("mercadolivre"), QStringLiteral("uol.com"),
            QStringLiteral("terra.com"), QStringLiteral("globo.com"),    QStringLiteral("dell.com"),
            QStringLiteral("wikipedia"), QStringLiteral("groupon")};
}

QString TdtmExtrator::baixarPagina(const QString& urlbase) const {
    ClienteHttp cliente;
    cliente.gAgente =
        QStringLiteral("Mozilla/5.0 (Windows NT 6.1; WOW64; rv:12.0) Gecko/20100101 Firefox/12.0");
    cliente.gTempoConexaoMs = 10000;
    cliente.gTempoLeituraMs = 10000;
    const RespostaHttp r = cliente.get(urlbase);
    if (!r.ok)
        return {};
    return r.texto();
}

QString TdtmExtrator::getPageLinks(const QString& urlbase, const QString& conteudo) {
    QString host;
    if (!urlbase.isEmpty()) {
        const qsizetype barras = urlbase.indexOf(QLatin1String("//"));
        host = barras >= 0 ? urlbase.mid(barras + 2) : urlbase;
        const qsizetype barra = host.indexOf(QLatin1Char('/'));
        if (barra >= 0)
            host.truncate(barra);
    }

    QString buffer = conteudo;
    if (buffer.isEmpty()) {
        if (urlbase.isEmpty())
            return {};
        buffer = baixarPagina(urlbase);
        if (buffer.isEmpty())
            return {};
    }

    QStringList resultado;
    const QString fins[] = {QStringLiteral("\">"), QStringLiteral("\" "), QStringLiteral(">")};
    for (const QString& fim : fins) {
        for (int passada = 0; passada < kMaxPassadas; ++passada) {
            const qsizetype inicio = buffer.indexOf(kInicio);
            if (inicio < 0)
                break;
            buffer.remove(0, inicio);

            // Sem marcador de fim depois do "href=", não há candidato nesta passada.
            const qsizetype posFim = buffer.indexOf(fim, kInicio.size());
            QString candidato =
                posFim >= 0 ? buffer.mid(kInicio.size(), posFim - kInicio.size()) : QString();

            // Marca o que já foi lido para a próxima passada chegar ao próximo link.
            const qsizetype h = buffer.indexOf(kInicio, 0, Qt::CaseInsensitive);
            if (h >= 0)
                buffer.replace(h, kInicio.size(), QLatin1String("***"));
            const qsizetype f = buffer.indexOf(fim, 0, Qt::CaseInsensitive);
            if (f >= 0)
                buffer.replace(f, fim.size(), QLatin1String("***"));

            candidato.remove(QLatin1Char('"'));
            candidato.remove(QLatin1Char('\''));
            candidato.remove(QLatin1Char('#'));
            candidato = candidato.trimmed();
            if (candidato.isEmpty())
                continue;
            bool pular = false;
            for (const char* proibido : kProibidos)
                if (candidato.contains(QLatin1String(proibido)))
                    pular = true;
            for (const QString& site : gSitesExcluidos)
                if (contemNaoVazio(candidato, site))
                    pular = true;
            if (pular)
                continue;

            // Link relativo: fica absoluto no host da página. Sem host (o caso do
            // rastreamento) vira "http:///...", que não existe no corpo e por isso nunca
            // é trocado.
            if (!contemNaoVazio(candidato, host) && !candidato.contains(QLatin1String("http:")) &&
                !candidato.contains(QLatin1String("https:"))) {
                QString absoluto = host + QLatin1Char('/') + candidato;
                const qsizetype duplas = absoluto.indexOf(QLatin1String("//"));
                if (duplas >= 0)
                    absoluto.replace(duplas, 2, QLatin1String("/"));
                candidato = QStringLiteral("http://") + absoluto;
            }

            candidato.replace(QLatin1String("../"), QLatin1String("/"));
            for (qsizetype espaco = candidato.indexOf(QLatin1Char(' ')); espaco >= 0;
                 espaco = candidato.indexOf(QLatin1Char(' ')))
                candidato = candidato.left(espaco).trimmed();

            if (gProcessados.join(QLatin1String("\r\n")).contains(candidato))
                continue;
            resultado << candidato;
            gProcessados << candidato;
        }
    }

    // A lista sai em ordem alfabética sem diferenciar maiúsculas, cada link uma vez.
    std::sort(resultado.begin(), resultado.end(), [](const QString& a, const QString& b) {
        const int c = QString::compare(a, b, Qt::CaseInsensitive);
        return c != 0 ? c < 0 : a < b;
    });
    resultado.erase(std::unique(resultado.begin(), resultado.end()), resultado.end());
    return resultado.join(QLatin1String("\r\n")).trimmed();
}
