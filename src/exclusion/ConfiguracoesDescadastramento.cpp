/*
 * Keeps the unsubscribe user settings in memory, loads and saves them through ConfigUnsubscribe
 * and builds the HTML block added to the end of messages. The secret passes through ProtecaoSenha
 * on the way to and from disk, and a stored form that cannot be read is kept so that saving does
 * not lose it. montarBloco runs a series of checks and fills the markers in two ways: HTML-escaped
 * in plain text and percent-encoded inside href values. enderecoServico normalizes the configured
 * address, and both the unsubscribe page and the request URLs are built from it. Every change
 * emits configuracoesMudaram, and progress goes out through registro.
 */
#include "exclusion/ConfiguracoesDescadastramento.h"

#include "core/Links.h"
#include "core/Notificador.h"
#include "exclusion/ConfigUnsubscribe.h"
#include "sending/ProtecaoSenha.h"

#include <QRegularExpression>
#include <QUrl>

namespace {

using Motivo = BlocoDescadastramento::Motivo;

// Um valor que vai dentro de um endereço: tudo o que não é letra, algarismo, "-._~" ou
// "@" vira %XX. "cliente@x.com" fica como está; "a+b@x.com" não chega ao serviço como
// "a b@x.com".
QString paraEndereco(const QString& valor) {
    return QString::fromLatin1(QUrl::toPercentEncoding(valor, QByteArrayLiteral("@")));
}

// Endereço completo: http ou https, com servidor. O "&amp;" de um atributo HTML é "&".
bool linkCompleto(const QString& valor) {
    QString v = valor.trimmed();
    v.replace(QLatin1String("&amp;"), QLatin1String("&"));
    const QUrl url(v, QUrl::StrictMode);
    const QString esquema = url.scheme().toLower();
    return url.isValid() &&
           (esquema == QLatin1String("http") || esquema == QLatin1String("https")) &&
           !url.host().isEmpty();
}

} // namespace

// Starting from the default text means an object that never loaded a file still has a working
// template.
ConfiguracoesDescadastramento::ConfiguracoesDescadastramento(QObject* parent)
    : QObject(parent), gTextoDescadastramento(textoPadraoDescadastramento()) {}

void ConfiguracoesDescadastramento::loadConfigs() {
    // With no file, the fields keep the values they already had; only the log line tells the user.
    if (!ConfigUnsubscribe::existe()) {
        emit registro(QStringLiteral("A conta de usuário não foi encontrada"));
        return;
    }
    emit registro(QStringLiteral("Usuário encontrado no servidor. Carregando conta.."));
    const ConfigUnsubscribe c = ConfigUnsubscribe::ler();
    gCodUser = c.coduser;
    gEmailUser = c.email;
    gUsarLink = c.useLink;
    const ProtecaoSenha::SenhaLida segredo = ProtecaoSenha::abrir(c.segredo);
    gSegredo = segredo.senha;
    // An unreadable stored secret is kept exactly as it was in gSegredoIlegivel, so salvarConfigs
    // can write it back instead of dropping it.
    gSegredoIlegivel = segredo.ilegivel ? c.segredo : QString();
    // Um arquivo de versão antiga, sem o texto, fica com o padrão.
    const QString gravado =
        c.temUnsubscribeText ? c.unsubscribeText : textoPadraoDescadastramento();
    gTextoDescadastramento = repararLinkSemServidor(gravado);
    emit configuracoesMudaram();
    emit registro(QStringLiteral("Usuário carregado: ") + gEmailUser + QStringLiteral("(") +
                  gCodUser + QStringLiteral(")"));
    if (segredo.ilegivel)
        emit registro(QStringLiteral("O segredo do usuário de descadastramento não pôde ser lido "
                                     "neste computador; se o serviço recusar os pedidos, crie um "
                                     "usuário novo."));
    // Only the repair in the line above can make these differ, so the message appears only when a
    // server-less link was actually rewritten.
    if (gTextoDescadastramento != gravado)
        emit registro(QStringLiteral("O link de descadastramento gravado estava sem o endereço do "
                                     "serviço; agora ele usa o endereço configurado na hora do "
                                     "envio."));
}

void ConfiguracoesDescadastramento::salvarConfigs() {
    ConfigUnsubscribe c;
    c.coduser = gCodUser;
    c.email = gEmailUser;
    c.useLink = gUsarLink;
    c.unsubscribeText = gTextoDescadastramento;
    // When there is no readable secret, the unreadable stored form is written back, or nothing if
    // there is none. If proteger returns empty, gravar leaves out the secret line.
    c.segredo = gSegredo.isEmpty() ? gSegredoIlegivel : ProtecaoSenha::proteger(gSegredo);
    // Sem a chave de proteção o segredo não vai para o disco às claras: o resto é
    // gravado e o usuário fica sabendo.
    if (!gSegredo.isEmpty() && c.segredo.isEmpty())
        msgErro(QStringLiteral("Não foi possível proteger o segredo do serviço de "
                               "descadastramento: ele não foi gravado."));
    // When writing fails, "Configurações de usuário salvas" is not logged.
    if (!c.gravar()) {
        msgErro(QStringLiteral("Não foi possível gravar o arquivo config_unsubscribe.txt."));
        return;
    }
    emit registro(QStringLiteral("Configurações de usuário salvas"));
}

// A new secret replaces any unreadable one, which is why gSegredoIlegivel is cleared before the
// save.
void ConfiguracoesDescadastramento::definirUsuario(const QString& email, const QString& codigo,
                                                   const QString& segredo) {
    gEmailUser = email;
    gCodUser = codigo;
    gSegredo = segredo;
    gSegredoIlegivel.clear();
    emit configuracoesMudaram();
    salvarConfigs();
}

// Memory is cleared only after the file is gone. If removal fails, nothing changes. gUsarLink and
// the text are kept.
bool ConfiguracoesDescadastramento::esquecerUsuario() {
    if (!ConfigUnsubscribe::apagar())
        return false;
    gCodUser.clear();
    gEmailUser.clear();
    gSegredo.clear();
    gSegredoIlegivel.clear();
    emit configuracoesMudaram();
    return true;
}

void ConfiguracoesDescadastramento::restaurarTextoPadrao() {
    gTextoDescadastramento = textoPadraoDescadastramento();
    emit configuracoesMudaram();
    salvarConfigs();
}

// The href starts with kMarcaLink, so the service address is filled in at send time rather than
// stored in the text.
QString ConfiguracoesDescadastramento::textoPadraoDescadastramento() {
    return QStringLiteral("Para n&atilde;o receber mais nossas mensagens, <a href=\"") +
           QLatin1String(kMarcaLink) +
           QStringLiteral("?action=4&email=[[email]]&idlista=1&coduser=#coduser\">"
                          "clique aqui</a> e efetue seu descadastramento");
}

QString ConfiguracoesDescadastramento::repararLinkSemServidor(const QString& texto) {
    static const QRegularExpression semServidor(
        QStringLiteral("(\\bhref\\s*=\\s*[\"']?)/sair(?=[?#\"'\\s>]|$)"),
        QRegularExpression::CaseInsensitiveOption);
    QString r = texto;
    r.replace(semServidor, QStringLiteral("\\1") + QLatin1String(kMarcaLink));
    return r;
}

BlocoDescadastramento
ConfiguracoesDescadastramento::blocoDescadastramento(const QString& email) const {
    return montarBloco(gTextoDescadastramento, gUsarLink, gCodUser, paginaDescadastramento(),
                       email);
}

BlocoDescadastramento ConfiguracoesDescadastramento::montarBloco(const QString& texto,
                                                                 bool usarLink,
                                                                 const QString& codigo,
                                                                 const QString& pagina,
                                                                 const QString& email) {
    BlocoDescadastramento b;
    // Returns the block with its html empty, carrying only the reason and the explanation.
    const auto semBloco = [&b](Motivo motivo, const QString& explicacao) {
        b.motivo = motivo;
        b.explicacao = explicacao;
        return b;
    };
    // The checks run in order (link switched off, no code, no service, no link, incomplete link),
    // and the first one that fails is the one reported.
    if (!usarLink)
        return semBloco(Motivo::desligado,
                        QStringLiteral("A caixa \"Usar link de descadastramento nas mensagens "
                                       "enviadas\" não está marcada."));
    const QString id = codigo.trimmed();
    if (id.isEmpty())
        return semBloco(Motivo::semCodigo,
                        QStringLiteral("Ainda não há um ID único no serviço de "
                                       "descadastramento: crie-o na aba \"Lista de exclusão\"."));
    const QString modelo = repararLinkSemServidor(texto);
    const QLatin1String marcaLink(kMarcaLink);
    // A missing service address stops the block only when the template uses the marker, so a
    // template with a fixed full link still works.
    if (modelo.contains(marcaLink) && pagina.isEmpty())
        return semBloco(Motivo::semServico, msgServicoNaoConfigurado());

    // Fora dos links, as marcas viram texto; dentro, partes de endereço.
    const auto noTexto = [&](QString t) {
        t.replace(marcaLink, pagina.toHtmlEscaped());
        t.replace(QLatin1String(kMarcaEmail), email.toHtmlEscaped());
        t.replace(QLatin1String(kMarcaCodigo), id.toHtmlEscaped());
        return t;
    };
    // The three alternatives capture double-quoted, single-quoted and unquoted values. Group 1
    // keeps "href", the "=" and the spaces as written.
    static const QRegularExpression href(
        QStringLiteral("(\\bhref\\s*=\\s*)(?:\"([^\"]*)\"|'([^']*)'|([^\\s>\"']+))"),
        QRegularExpression::CaseInsensitiveOption);
    QString html;
    QString incompleto;
    int links = 0;
    qsizetype pos = 0;
    for (auto it = href.globalMatch(modelo); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        html += noTexto(modelo.mid(pos, m.capturedStart() - pos));
        // An alternative that did not take part has a capturedStart of -1, which is how the code
        // finds the one that matched.
        const int grupo = m.capturedStart(2) >= 0 ? 2 : m.capturedStart(3) >= 0 ? 3 : 4;
        const QString aspas = grupo == 2   ? QStringLiteral("\"")
                              : grupo == 3 ? QStringLiteral("'")
                                           : QString();
        QString valor = m.captured(grupo);
        // Inside a link the page goes in as it is, while the email and code are percent-encoded so
        // that characters such as "+" or "&" do not change the query.
        valor.replace(marcaLink, pagina);
        valor.replace(QLatin1String(kMarcaEmail), paraEndereco(email));
        valor.replace(QLatin1String(kMarcaCodigo), paraEndereco(id));
        ++links;
        if (incompleto.isNull() && !linkCompleto(valor))
            incompleto = valor;
        // The value is rebuilt with its original quote style, or with no quotes for an unquoted
        // value.
        html += m.captured(1) + aspas + valor + aspas;
        // Moving pos past the match sends the text between links, and after the last one, through
        // noTexto.
        pos = m.capturedEnd();
    }
    html += noTexto(modelo.mid(pos));
    if (links == 0)
        return semBloco(Motivo::semLink,
                        QStringLiteral("O texto de descadastramento não tem link: sem ele, quem "
                                       "recebe não tem como se descadastrar."));
    if (!incompleto.isNull())
        return semBloco(Motivo::linkInvalido,
                        QStringLiteral("O link de descadastramento \"%1\" não é um endereço "
                                       "completo, começando com https:// ou http://.")
                            .arg(incompleto));
    // html is set only after every check has passed.
    b.html = html;
    return b;
}

QString ConfiguracoesDescadastramento::enderecoServico() {
    QString base = Links::valor(QLatin1String(kLinkServico)).trimmed();
    while (base.endsWith(QLatin1Char('/')))
        base.chop(1);
    if (!base.isEmpty() && !base.contains(QLatin1String("://")))
        base.prepend(QStringLiteral("https://"));
    return base;
}

QString ConfiguracoesDescadastramento::paginaDescadastramento() {
    const QString base = enderecoServico();
    // With no base this returns a null string, which makes montarBloco report semServico when the
    // template uses kMarcaLink.
    return base.isEmpty() ? QString() : base + QStringLiteral("/sair");
}

QString ConfiguracoesDescadastramento::msgServicoNaoConfigurado() {
    return QStringLiteral("O endereço do serviço de descadastramento não está configurado. "
                          "Informe-o na linha servico_descadastro= do arquivo config_links.txt, "
                          "na pasta do programa.");
}
