/*
 * Talks to the image service. Each service operation posts a multipart form to "/img/proc.php"
 * under the configured base through postar, which turns the HTTP answer into a Resposta holding
 * status, raw text, decoded text and an error message that starts with the caller's description.
 * registrar, enviar, listar, totais, excluir and ultimoUso differ only in the "action" number and
 * the fields they send. baixar is a plain GET that bypasses postar. lerLista and lerTotais turn
 * reply text into image records and totals. Each request builds a fresh ClienteHttp with the
 * stored timeouts.
 */
#include "images/ClienteImagens.h"

#include "core/ArquivoTexto.h"
#include "core/Links.h"
#include "core/ServicosOnline.h"
#include "core/Util.h"
#include "images/RegrasImagens.h"
#include "net/ClienteHttp.h"

#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>

namespace {

// A new client per request, with the timeouts from TemposImagens; the 32 MiB cap has to fit both
// the short service replies and the images fetched by baixar.
ClienteHttp clienteHttp(const TemposImagens& t) {
    ClienteHttp c;
    c.gTempoConexaoMs = t.conexaoMs;
    c.gTempoLeituraMs = t.leituraMs;
    // Roda numa linha de trabalho: os ganchos de progresso são da linha da interface.
    c.gUsarProgresso = false;
    // Uma resposta do serviço é texto curto; uma imagem, alguns megabytes.
    c.gTamanhoMaximo = 32 * 1024 * 1024;
    return c;
}

// Lines that are blank after trimming are dropped, but the kept lines stay untrimmed, so callers
// still trim each one before comparing or parsing it.
QStringList linhasNaoVazias(const QString& texto) {
    QStringList r;
    for (const QString& l : ArquivoTexto::separarLinhas(texto))
        if (!l.trimmed().isEmpty())
            r << l;
    return r;
}

// The three fields that actions 2 to 5 start with; callers append segredo and any per-action
// fields after them.
QList<CampoFormulario> identificacao(const QString& action, const ClienteImagens::Identidade& id) {
    return {CampoFormulario::texto(QStringLiteral("action"), action),
            CampoFormulario::texto(QStringLiteral("idhd"), id.idhd),
            CampoFormulario::texto(QStringLiteral("iduser"), id.iduser)};
}

// O texto de uma recusa do serviço serve de explicação quando é um texto curto (o serviço
// explica em português o que houve); uma página de erro qualquer não.
bool textoExplicativo(const RespostaHttp& h, const QString& texto) {
    // Example: status 403 with "text/plain; charset=utf-8" and a one-line reason is shown to the
    // user; a status 500 HTML page, or an empty or longer-than-2000-character body, falls back to
    // the HTTP layer's error.
    return h.status >= 400 && h.tipoConteudo.startsWith(QLatin1String("text/plain")) &&
           !texto.trimmed().isEmpty() && texto.size() <= 2000;
}

} // namespace

ClienteImagens::ClienteImagens(const QString& base, const TemposImagens& tempos)
    : gBase(base), gTempos(tempos) {}

QString ClienteImagens::enderecoServico() {
    QString base = Links::valor(ServicosOnline::kServicoImagens).trimmed();
    while (base.endsWith(QLatin1Char('/')))
        base.chop(1);
    if (!base.isEmpty() && !base.contains(QLatin1String("://")))
        base.prepend(QStringLiteral("https://"));
    return base;
}

QString ClienteImagens::msgServicoNaoConfigurado() {
    return ServicosOnline::textoNaoConfigurado(ServicosOnline::kServicoImagens);
}

// Without a configured service it returns at once with ok false and the not-configured message,
// leaving status at its default. Otherwise ok mirrors the HTTP layer's ok, and on failure erro is
// oQue, a space, then either the service's own explanation or the HTTP error.
ClienteImagens::Resposta ClienteImagens::postar(const QString& oQue,
                                                const QList<CampoFormulario>& campos) const {
    Resposta r;
    if (!configurado()) {
        r.erro = msgServicoNaoConfigurado();
        return r;
    }
    const RespostaHttp h =
        clienteHttp(gTempos).postMultipart(gBase + QStringLiteral("/img/proc.php"), campos);
    r.status = h.status;
    r.tempoEsgotado = h.tempoEsgotado;
    r.bruto = h.texto();
    // The decoded, trimmed text is what the parsers and error messages use; bruto keeps the reply
    // as received.
    r.texto = RegrasImagens::convertEncoded(r.bruto).trimmed();
    if (h.ok) {
        r.ok = true;
        return r;
    }
    if (textoExplicativo(h, r.texto))
        r.erro = oQue + QLatin1Char(' ') + r.texto;
    else
        r.erro = oQue + QLatin1Char(' ') + h.erro;
    return r;
}

ClienteImagens::Cadastro ClienteImagens::registrar(const QString& iduser,
                                                   const QString& idhd) const {
    Cadastro c;
    const Resposta r =
        postar(QStringLiteral("Não foi possível cadastrar este computador no serviço de imagens."),
               {CampoFormulario::texto(QStringLiteral("action"), QStringLiteral("6")),
                CampoFormulario::texto(QStringLiteral("iduser"), iduser),
                CampoFormulario::texto(QStringLiteral("idhd"), idhd)});
    if (!r.ok) {
        c.erro = r.erro;
        // Status 409 gets an extra hint that the secret for this registration is not in
        // config_img.txt in the program folder.
        if (r.status == 409)
            c.erro += QStringLiteral("\\nO segredo desse cadastro não está no config_img.txt "
                                     "desta pasta do programa.");
        return c;
    }
    // Success needs exactly two non-blank lines: the iduser echoed back and a hex string of 16 to
    // 256 digits, which becomes the secret; anything else fails even with status 200.
    const QStringList l = linhasNaoVazias(r.texto);
    static const QRegularExpression hex(QStringLiteral("^[0-9A-Fa-f]{16,256}$"));
    // Uma página qualquer entregue com status 200 não vira segredo.
    if (l.size() != 2 || l.at(0).trimmed() != iduser || !hex.match(l.at(1).trimmed()).hasMatch()) {
        c.erro = QStringLiteral("O serviço de imagens respondeu de um jeito inesperado ao "
                                "cadastro deste computador.");
        return c;
    }
    c.ok = true;
    c.segredo = l.at(1).trimmed();
    return c;
}

ClienteImagens::Resposta ClienteImagens::enviar(const Identidade& id, const QString& arquivo,
                                                const QString& idfile) const {
    // The extension comes from the lowercased suffix, so "Foto.JPG" sends extensao "jpg" and the
    // content type chosen for "jpg", while nomeoriginal keeps "Foto.JPG". securecode always goes
    // empty.
    const QFileInfo info(arquivo);
    const QString extensao = info.suffix().toLower();
    QList<CampoFormulario> campos = {CampoFormulario::arquivo(
        QStringLiteral("imagem"), arquivo, info.fileName(), RegrasImagens::tipoConteudo(extensao))};
    campos << CampoFormulario::texto(QStringLiteral("action"), QStringLiteral("1"))
           << CampoFormulario::texto(QStringLiteral("iduser"), id.iduser)
           << CampoFormulario::texto(QStringLiteral("idhd"), id.idhd)
           << CampoFormulario::texto(QStringLiteral("idfile"), idfile)
           << CampoFormulario::texto(QStringLiteral("nomeoriginal"), info.fileName())
           << CampoFormulario::texto(QStringLiteral("extensao"), extensao)
           << CampoFormulario::texto(QStringLiteral("securecode"), QString())
           << CampoFormulario::texto(QStringLiteral("tamanho"),
                                     QString::number(RegrasImagens::tamanhoKb(info.size())))
           << CampoFormulario::texto(QStringLiteral("segredo"), id.segredo);
    return postar(QStringLiteral("Não foi possível enviar a imagem %1.").arg(info.fileName()),
                  campos);
}

ClienteImagens::Resposta ClienteImagens::listar(const Identidade& id) const {
    // Action numbers as sent here: 1 upload, 2 list, 3 totals, 4 delete, 5 last use, 6 register;
    // all but registrar also send segredo.
    QList<CampoFormulario> c = identificacao(QStringLiteral("2"), id);
    c << CampoFormulario::texto(QStringLiteral("segredo"), id.segredo);
    return postar(QStringLiteral("Não foi possível carregar a lista de imagens."), c);
}

ClienteImagens::Resposta ClienteImagens::totais(const Identidade& id) const {
    QList<CampoFormulario> c = identificacao(QStringLiteral("3"), id);
    c << CampoFormulario::texto(QStringLiteral("segredo"), id.segredo);
    return postar(QStringLiteral("Não foi possível ler os totais da sua base de imagens."), c);
}

ClienteImagens::Resposta ClienteImagens::excluir(const Identidade& id, const QString& idfile,
                                                 const QString& extensao) const {
    QList<CampoFormulario> c = identificacao(QStringLiteral("4"), id);
    c << CampoFormulario::texto(QStringLiteral("idfile"), idfile)
      << CampoFormulario::texto(QStringLiteral("extensao"), extensao)
      << CampoFormulario::texto(QStringLiteral("segredo"), id.segredo);
    return postar(QStringLiteral("Não foi possível excluir a imagem %1.").arg(idfile), c);
}

ClienteImagens::Resposta ClienteImagens::ultimoUso(const Identidade& id) const {
    QList<CampoFormulario> c = identificacao(QStringLiteral("5"), id);
    c << CampoFormulario::texto(QStringLiteral("segredo"), id.segredo);
    return postar(QStringLiteral("Não foi possível registrar o uso do serviço de imagens."), c);
}

// Does not go through postar, so there is no configured-service check and no message prefix: any
// address is fetched with GET, the bytes land in dados, and erro is the HTTP layer's error alone.
ClienteImagens::Imagem ClienteImagens::baixar(const QString& endereco) const {
    Imagem r;
    const RespostaHttp h = clienteHttp(gTempos).get(endereco);
    if (!h.ok) {
        r.erro = h.erro;
        return r;
    }
    r.ok = true;
    r.dados = h.corpo;
    return r;
}

// Each line is ';'-separated "name=value" pairs. Names are trimmed, values trimmed and decoded
// with convertEncoded. Pairs with no '=' or starting with '=' are ignored, and a repeated name
// keeps its last value. A line is skipped when id_file fails the id pattern, extensao_imagem is
// not 1 to 8 letters or digits, or tamanho_kb is not an integer.
QList<ImagemOnline> ClienteImagens::lerLista(const QString& texto) {
    QList<ImagemOnline> r;
    for (const QString& linha : linhasNaoVazias(texto)) {
        QHash<QString, QString> campos;
        for (const QString& par : linha.split(QLatin1Char(';'))) {
            const qsizetype igual = par.indexOf(QLatin1Char('='));
            if (igual > 0)
                campos.insert(par.left(igual).trimmed(),
                              RegrasImagens::convertEncoded(par.mid(igual + 1).trimmed()));
        }
        ImagemOnline i;
        i.id = campos.value(QStringLiteral("id_file"));
        // Uma linha sem id (ou com um que não caberia num endereço) não é uma imagem que se
        // possa mostrar, usar ou excluir.
        static const QRegularExpression idValido(QStringLiteral("^[A-Za-z0-9_-]{1,128}$"));
        if (!idValido.match(i.id).hasMatch())
            continue;
        i.nomeOriginal = campos.value(QStringLiteral("nome_original"));
        i.extensao = campos.value(QStringLiteral("extensao_imagem"));
        static const QRegularExpression extValida(QStringLiteral("^[A-Za-z0-9]{1,8}$"));
        if (!extValida.match(i.extensao).hasMatch())
            continue;
        const QString cadastro = campos.value(QStringLiteral("cadastro"));
        // Only the first 10 characters of cadastro are parsed. A short, missing or unreadable date
        // becomes 2020-01-01 instead of dropping the line.
        i.cadastro = cadastro.size() >= 10 ? textoParaData(cadastro.left(10)) : QDate();
        if (!i.cadastro.isValid())
            i.cadastro = QDate(2020, 1, 1);
        bool ok = false;
        i.tamanhoKb = campos.value(QStringLiteral("tamanho_kb")).toLongLong(&ok);
        // Tamanho ilegível: a linha fica de fora, como as outras que não se leem.
        if (!ok)
            continue;
        r << i;
    }
    return r;
}

// Only "num" and "size" are read; other names, lines without '=', and non-numeric or negative
// values are skipped, and a later line overrides an earlier one. Example: "num=12" and "size=3400"
// give 12 files and 3400 KB; a missing one keeps Totais' default.
ClienteImagens::Totais ClienteImagens::lerTotais(const QString& texto) {
    Totais t;
    for (const QString& linha : linhasNaoVazias(texto)) {
        const qsizetype igual = linha.indexOf(QLatin1Char('='));
        if (igual < 0)
            continue;
        const QString nome = linha.left(igual).trimmed();
        bool ok = false;
        const qint64 v = linha.mid(igual + 1).trimmed().toLongLong(&ok);
        if (!ok || v < 0)
            continue;
        if (nome == QLatin1String("num"))
            t.arquivos = v;
        else if (nome == QLatin1String("size"))
            t.kb = v;
    }
    return t;
}
