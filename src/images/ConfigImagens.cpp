/*
 * Keeps config_img.txt as name=value lines. ler parses the file into the WhatsApp number and a map
 * of still-protected secrets keyed by "iduser_idhd", callers change that map through
 * definirSegredo, and gravar rewrites the whole file from these fields. Secrets stay protected in
 * memory and are opened only when asked for, in segredo and segredoIlegivel.
 */
#include "images/ConfigImagens.h"

#include "core/ArquivoTexto.h"
#include "core/Pasta.h"
#include "sending/ProtecaoSenha.h"

#include <QStringList>

namespace {
const QLatin1String kPrefixoSegredo("segredo_");
}

QString ConfigImagens::caminho() {
    return Pasta::caminho(QLatin1String(kArquivo));
}

QString ConfigImagens::chave(const QString& iduser, const QString& idhd) {
    return iduser + QLatin1Char('_') + idhd;
}

ConfigImagens ConfigImagens::ler(bool* ok) {
    ConfigImagens c;
    bool lido = false;
    const QStringList linhas = ArquivoTexto::lerLinhas(caminho(), &lido);
    if (ok)
        *ok = lido;
    for (const QString& linha : linhas) {
        // Splits at the first '=', so a value may itself contain '='; lines without any '=' are
        // skipped.
        const qsizetype igual = linha.indexOf(QLatin1Char('='));
        if (igual < 0)
            continue;
        const QString nome = linha.left(igual).trimmed();
        const QString valor = linha.mid(igual + 1).trimmed();
        // Only "whatsapp" and "segredo_" names are kept. Because gravar writes back nothing else,
        // any other line is lost on the next write. The prefix is cut to recover the key:
        // "segredo_5511_77=vx1:..." is stored under "5511_77".
        if (nome == QLatin1String("whatsapp"))
            c.whatsapp = valor;
        else if (nome.startsWith(kPrefixoSegredo) && !valor.isEmpty())
            c.segredosGravados.insert(nome.mid(kPrefixoSegredo.size()), valor);
    }
    return c;
}

bool ConfigImagens::gravar() const {
    QStringList linhas = {QStringLiteral("whatsapp=") + whatsapp};
    for (auto i = segredosGravados.cbegin(); i != segredosGravados.cend(); ++i)
        if (!i.value().isEmpty())
            linhas << kPrefixoSegredo + i.key() + QLatin1Char('=') + i.value();
    return ArquivoTexto::gravarLinhas(caminho(), linhas);
}

QString ConfigImagens::segredo(const QString& iduser, const QString& idhd) const {
    const QString g = segredosGravados.value(chave(iduser, idhd));
    // A missing key gives an empty result without calling ProtecaoSenha; segredoIlegivel tells a
    // stored but unopenable secret apart from a missing one.
    return g.isEmpty() ? QString() : ProtecaoSenha::abrir(g).senha;
}

bool ConfigImagens::segredoIlegivel(const QString& iduser, const QString& idhd) const {
    const QString g = segredosGravados.value(chave(iduser, idhd));
    return !g.isEmpty() && ProtecaoSenha::abrir(g).ilegivel;
}

bool ConfigImagens::definirSegredo(const QString& iduser, const QString& idhd,
                                   const QString& segredoClaro) {
    if (segredoClaro.isEmpty()) {
        segredosGravados.remove(chave(iduser, idhd));
        return true;
    }
    const QString protegido = ProtecaoSenha::proteger(segredoClaro);
    // An empty protected text means protection failed; returning before the insert leaves the map
    // unchanged.
    if (protegido.isEmpty())
        return false;
    segredosGravados.insert(chave(iduser, idhd), protegido);
    return true;
}
