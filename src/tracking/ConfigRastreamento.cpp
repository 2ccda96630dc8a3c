/*
 * Reads and writes the tracking options as name=value lines in a file in the program folder, and
 * keeps the service secret only in protected form. ler starts from a given base and overwrites
 * just the keys it recognises, so unknown keys, lines without '=' and unreadable booleans keep the
 * earlier values. gravar writes every field in a fixed order and adds the segredo line only when
 * one is stored. The secret is opened on demand by segredo() and segredoIlegivel(), and replaced
 * through definirSegredo, which protects it before storing.
 */
#include "tracking/ConfigRastreamento.h"

#include "core/ArquivoTexto.h"
#include "core/Pasta.h"
#include "core/Util.h"
#include "sending/ProtecaoSenha.h"

#include <QFileInfo>
#include <QStringList>

namespace {

// O booleano só muda quando o texto é um número ou true/false.
void lerBooleano(const QString& valor, bool& campo) {
    // Accepts any integer text, or true/false in any letter case. Anything else, such as "yes" or
    // an empty value, leaves campo untouched. The conversion itself is left to lerSimNao.
    const QString v = valor.trimmed();
    bool numero = false;
    v.toLongLong(&numero);
    if (numero || v.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0 ||
        v.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0)
        campo = lerSimNao(v);
}

} // namespace

QString ConfigRastreamento::caminho() {
    return Pasta::caminho(QLatin1String(kArquivo));
}

bool ConfigRastreamento::existe() {
    return QFileInfo(caminho()).isFile();
}

// Only the exact texts "1", "-1" and "30" are mapped; everything else, including "7", empty text
// or garbage, becomes SeteDias. textoDePeriodo writes the enum's integer, so each period
// round-trips, e.g. Ontem -> "-1" -> Ontem.
ConfigRastreamento::Periodo ConfigRastreamento::periodoDeTexto(const QString& valor) {
    const QString v = valor.trimmed();
    if (v == QLatin1String("1"))
        return Periodo::Hoje;
    if (v == QLatin1String("-1"))
        return Periodo::Ontem;
    if (v == QLatin1String("30"))
        return Periodo::TrintaDias;
    return Periodo::SeteDias;
}

QString ConfigRastreamento::textoDePeriodo(Periodo p) {
    return QString::number(int(p));
}

ConfigRastreamento ConfigRastreamento::ler(const ConfigRastreamento& base, bool* ok) {
    ConfigRastreamento c = base;
    bool lido = false;
    // If the file cannot be read, ok is false and base comes back unchanged.
    const QStringList linhas = ArquivoTexto::lerLinhas(caminho(), &lido);
    if (ok)
        *ok = lido;
    if (!lido)
        return c;
    for (const QString& linha : linhas) {
        // The line is cut at the first '=', so a value may itself contain '='. Only the name is
        // trimmed here; each key trims its own value. A repeated key is read again, so the last
        // one wins.
        const qsizetype igual = linha.indexOf(QLatin1Char('='));
        if (igual < 0)
            continue;
        const QString nome = linha.left(igual).trimmed();
        const QString valor = linha.mid(igual + 1);
        // The campaign name is also cut to kMaxCampanha (40) on read, so a longer hand-edited
        // value never gets in.
        if (nome == QLatin1String("user"))
            c.user = valor.trimmed();
        else if (nome == QLatin1String("stats_active"))
            lerBooleano(valor, c.ativo);
        else if (nome == QLatin1String("stats_email"))
            lerBooleano(valor, c.incluirEmail);
        else if (nome == QLatin1String("stats_name"))
            lerBooleano(valor, c.incluirNome);
        else if (nome == QLatin1String("stats_namefield"))
            c.campoNome = valor.trimmed();
        else if (nome == QLatin1String("stats_campaign"))
            lerBooleano(valor, c.incluirCampanha);
        else if (nome == QLatin1String("stats_campaignname"))
            c.campanha = valor.trimmed().left(kMaxCampanha);
        else if (nome == QLatin1String("stats_ignoremyip"))
            lerBooleano(valor, c.ignorarMeuIp);
        else if (nome == QLatin1String("intervalo"))
            c.periodo = periodoDeTexto(valor);
        else if (nome == QLatin1String("segredo"))
            c.segredoGravado = valor.trimmed();
    }
    return c;
}

// Text fields are trimmed and the campaign cut to 40 again on write. When no secret is stored, the
// segredo line is left out; reading such a file back keeps whatever secret the base held.
bool ConfigRastreamento::gravar() const {
    QStringList linhas = {
        QStringLiteral("user=") + user.trimmed(),
        QStringLiteral("stats_active=") + gravarSimNao(ativo),
        QStringLiteral("stats_email=") + gravarSimNao(incluirEmail),
        QStringLiteral("stats_name=") + gravarSimNao(incluirNome),
        QStringLiteral("stats_namefield=") + campoNome.trimmed(),
        QStringLiteral("stats_campaign=") + gravarSimNao(incluirCampanha),
        QStringLiteral("stats_campaignname=") + campanha.trimmed().left(kMaxCampanha),
        QStringLiteral("stats_ignoremyip=") + gravarSimNao(ignorarMeuIp),
        QStringLiteral("intervalo=") + textoDePeriodo(periodo),
    };
    if (!segredoGravado.isEmpty())
        linhas << QStringLiteral("segredo=") + segredoGravado;
    return ArquivoTexto::gravarLinhas(caminho(), linhas);
}

// Empty when nothing is stored. Otherwise it returns the senha that ProtecaoSenha::abrir gives for
// the stored text.
QString ConfigRastreamento::segredo() const {
    if (segredoGravado.isEmpty())
        return {};
    return ProtecaoSenha::abrir(segredoGravado).senha;
}

bool ConfigRastreamento::segredoIlegivel() const {
    return !segredoGravado.isEmpty() && ProtecaoSenha::abrir(segredoGravado).ilegivel;
}

// An empty secret clears the stored one and succeeds. If protection yields an empty text, the
// method returns false and keeps the previous stored value.
bool ConfigRastreamento::definirSegredo(const QString& segredoClaro) {
    if (segredoClaro.isEmpty()) {
        segredoGravado.clear();
        return true;
    }
    const QString protegido = ProtecaoSenha::proteger(segredoClaro);
    if (protegido.isEmpty())
        return false;
    segredoGravado = protegido;
    return true;
}

// Defaults are filled only when the matching option is on and the field is blank after trimming,
// so "  " becomes "nome". With incluirNome off, an empty field stays empty. The cut to
// kMaxCampanha always happens.
void ConfigRastreamento::normalizar() {
    if (incluirNome && campoNome.trimmed().isEmpty())
        campoNome = QStringLiteral("nome");
    if (incluirCampanha && campanha.trimmed().isEmpty())
        campanha = QStringLiteral("campanha");
    campanha = campanha.left(kMaxCampanha);
}
