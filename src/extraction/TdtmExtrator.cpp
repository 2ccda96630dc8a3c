#include "TdtmExtrator.h"

#include "core/Notificador.h"
#include "core/Util.h"
#include "net/ClienteHttp.h"

#include <QElapsedTimer>
#include <QSet>
#include <algorithm>
#include <utility>
#include <vector>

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

// --- endereços de e-mail

// A janela em volta de cada "@": até 100 caracteres antes dele, 200 ao todo.
constexpr qsizetype kAntesArroba = 100;
constexpr qsizetype kJanela = 200;

// O que separa um endereço do texto em volta. O espaço sem quebra (U+00A0) vem junto:
// texto copiado de página da web traz um em cada "E-mail:&nbsp;ana@...".
bool separador(QChar c) {
    switch (c.unicode()) {
    case u' ':
    case u'\r':
    case u'\n':
    case u'\t':
    case u'"':
    case u'<':
    case u'>':
    case u';':
    case u',':
    case 0x00A0:
        return true;
    default:
        return false;
    }
}

// Caracteres e trechos que nunca aparecem num endereço de verdade: quem os tem é código,
// expressão, número de versão ("v1.0.3@...") ou lixo de formatação.
bool temTrechoRecusado(QStringView c) {
    const qsizetype n = c.size();
    for (qsizetype i = 0; i < n; ++i) {
        switch (c[i].unicode()) {
        case u'!':
        case u'*':
        case u'}':
        case u'{':
        case u';':
        case u'%':
        case u')':
        case u'(':
        case u'[':
        case u']':
        case u'\\':
        case u'=':
        case u'|':
        case u'$':
        case u'/':
        case u'#':
            return true;
        case u'.':
            if (i + 2 < n && c[i + 2] == u'.' &&
                ((c[i + 1] >= u'0' && c[i + 1] <= u'9') || c[i + 1] == u'.'))
                return true; // ".0." … ".9." e "..."
            break;
        default:
            break;
        }
    }
    return false;
}

bool letraOuDigitoAscii(QChar c) {
    const char16_t u = c.unicode();
    return (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z') || (u >= u'0' && u <= u'9');
}

// Fins de domínio cortados no meio (a janela de 200 caracteres, uma quebra de linha no
// texto original): ".co" e ".c" viram ".com", ".b" vira ".br", ".ne" vira ".net". Só o
// último rótulo inteiro conta: "loja.online", "site.info" e "empresa.de" ficam como estão.
void completarFim(QString& c) {
    const qsizetype ponto = c.lastIndexOf(u'.');
    if (ponto < 0)
        return;
    const QStringView rotulo = QStringView(c).mid(ponto + 1);
    if (rotulo == u"co" || rotulo == u"c")
        c += rotulo.size() == 2 ? QStringLiteral("m") : QStringLiteral("om");
    else if (rotulo == u"b")
        c += u'r';
    else if (rotulo == u"ne")
        c += u't';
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

QString TdtmExtrator::enderecoCandidato(QStringView janela, qsizetype posicaoArroba) {
    // parte local: depois do último separador antes do "@"
    qsizetype ini = posicaoArroba;
    while (ini > 0 && !separador(janela[ini - 1]))
        --ini;
    // domínio: até o primeiro separador depois do "@"
    qsizetype fim = posicaoArroba + 1;
    while (fim < janela.size() && !separador(janela[fim]))
        ++fim;
    QString c = janela.mid(ini, fim - ini).toString();
    const qsizetype mailto = c.indexOf(QLatin1String("mailto:"), 0, Qt::CaseInsensitive);
    if (mailto >= 0)
        c.remove(mailto, 7);
    if (temTrechoRecusado(c))
        return {};
    c = c.trimmed();
    if (c.isEmpty() || c.startsWith(u'@'))
        return {};

    const qsizetype branco = c.indexOf(u' ');
    if (branco >= 0)
        c.truncate(branco);
    if (c.isEmpty() || !letraOuDigitoAscii(c.front()) || c.endsWith(u'@'))
        return {};
    while (!c.isEmpty() &&
           (c.endsWith(u'.') || c.endsWith(u',') || c.endsWith(u'\'') || c.endsWith(u'"')))
        c.chop(1);
    completarFim(c);
    const qsizetype interrogacao = c.indexOf(u'?');
    if (interrogacao >= 0)
        c.truncate(interrogacao);
    const qsizetype doisPontos = c.indexOf(u':');
    if (doisPontos >= 0)
        c.remove(0, doisPontos + 1);
    const qsizetype arroba = c.indexOf(u'@');
    if (arroba < 0 || c.indexOf(u'.', arroba) < 0)
        return {};
    return c.trimmed();
}

QString TdtmExtrator::getEmails(const QString& source) {
    const QStringView texto(source);
    const qsizetype total = texto.size();
    // chave sem diferença de maiúsculas -> o endereço como apareceu primeiro
    std::vector<std::pair<QString, QString>> achados;
    QSet<QString> vistos;

    QElapsedTimer relogio;
    relogio.start();
    bool primeira = true;
    auto avisar = [&](qsizetype consumidos) {
        // A janela de progresso e a fila de eventos a cada 40 ms, não a cada endereço:
        // num texto com centenas de milhares de "@", repintar a cada um custaria mais que
        // a extração.
        if (!primeira && relogio.elapsed() < 40)
            return false;
        primeira = false;
        relogio.restart();
        stepProgress({}, QStringLiteral("E-mails encontrados: ") +
                             formatarMilharZero(qint64(achados.size())));
        if (Notificador* n = notificadorAtual())
            n->setProgressPosicao(consumidos,
                                  QStringLiteral("Processados: ") + formatarMilharZero(consumidos));
        processarEventos();
        return progressCancelou();
    };

    qsizetype resto = 0; // começo do texto ainda não percorrido
    for (;;) {
        const qsizetype arroba = texto.indexOf(u'@', resto);
        if (arroba < 0)
            break;
        const bool ultima = avisar(resto);
        const qsizetype ini = std::max(resto, arroba - kAntesArroba);
        const QStringView janela = texto.mid(ini, std::min(kJanela, total - ini));
        const QString e = enderecoCandidato(janela, arroba - ini);
        if (!e.isEmpty()) {
            QString chave = e.toCaseFolded();
            if (!vistos.contains(chave)) {
                vistos.insert(chave);
                achados.emplace_back(std::move(chave), e);
            }
        }
        resto = arroba + 1;
        if (ultima)
            break;
    }

    std::sort(achados.begin(), achados.end());
    QString resultado;
    qsizetype tamanho = 0;
    for (const auto& a : achados)
        tamanho += a.second.size() + 2;
    resultado.reserve(tamanho);
    for (const auto& a : achados) {
        resultado += a.second;
        resultado += QLatin1String("\r\n");
    }
    return resultado;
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
