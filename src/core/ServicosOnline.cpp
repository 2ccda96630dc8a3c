/*
 * Holds the fixed catalogue of the program's web addresses and SMTP server names, and the checks
 * each one must pass. Each instance keeps two maps: what Links holds (gGravados) and the user's
 * edited copy (gValores). The constructor fills both. setValor changes only the copy, and erro,
 * valido and alterado examine it. gravar writes the changed entries back through Links and then
 * reloads both maps.
 */
#include "ServicosOnline.h"

#include "Links.h"

#include <QRegularExpression>
#include <QUrl>

namespace {

const QString kGrupoVideos = QStringLiteral("Vídeos de ajuda");
const QString kGrupoServicos = QStringLiteral("Serviços do Vexilo");
const QString kGrupoProvedores = QStringLiteral("Provedores de e-mail");

bool enderecoWeb(const QString& v) {
    const QUrl url(v, QUrl::StrictMode);
    const QString esquema = url.scheme().toLower();
    return url.isValid() &&
           (esquema == QLatin1String("http") || esquema == QLatin1String("https")) &&
           !url.host().isEmpty() && !v.contains(QLatin1Char(' '));
}

bool nomeDeServidor(const QString& v) {
    // Partes de letras, números e hífens separadas por pontos, com pelo menos um ponto.
    static const QRegularExpression nome(QStringLiteral(
        "^[A-Za-z0-9]([A-Za-z0-9-]{0,61}[A-Za-z0-9])?(\\.[A-Za-z0-9]([A-Za-z0-9-]{0,61}"
        "[A-Za-z0-9])?)+$"));
    // 253 is the overall length limit. The pattern limits each dot-separated label to 1 to 63
    // characters, starting and ending with a letter or digit. "smtp.gmail.com" matches;
    // "localhost" (no dot) and "-smtp.x.com" do not.
    return v.size() <= 253 && nome.match(v).hasMatch();
}

} // namespace

// Built once, on first use, and never changed. So the Endereco pointers returned by endereco()
// stay valid for the life of the program. Only the provider entries have a non-empty padrao.
const QList<ServicosOnline::Endereco>& ServicosOnline::enderecos() {
    // Os nomes das linhas são os que as outras partes leem (ProvedoresSmtp, a exclusão, a
    // caixa de saída); os testes do programa inteiro conferem que continuam batendo.
    static const QList<Endereco> lista = {
        {kTutorialVideo,
         kGrupoVideos,
         QStringLiteral("Tutorial em vídeo"),
         QStringLiteral("O vídeo aberto pelo item \"Tutorial em vídeo\" da janela principal."),
         Tipo::Pagina,
         {}},
        {kTutorialCaixaSaida,
         kGrupoVideos,
         QStringLiteral("Tutorial da caixa de saída"),
         QStringLiteral("O vídeo aberto pelo botão \"Tutorial em vídeo\" da caixa de saída."),
         Tipo::Pagina,
         {}},
        {kServicoDescadastro,
         kGrupoServicos,
         QStringLiteral("Descadastramento"),
         QStringLiteral("Recebe os pedidos de descadastramento feitos pelo link no fim das "
                        "mensagens."),
         Tipo::Servico,
         {}},
        {kServicoRastreamento,
         kGrupoServicos,
         QStringLiteral("Rastreamento"),
         QStringLiteral("Conta as aberturas das mensagens e os cliques nos links."),
         Tipo::Servico,
         {}},
        {kServicoValidacao,
         kGrupoServicos,
         QStringLiteral("Validação de listas"),
         QStringLiteral("Confere se os e-mails de uma lista existem antes do envio."),
         Tipo::Servico,
         {}},
        {kServicoImagens,
         kGrupoServicos,
         QStringLiteral("Hospedagem de imagens"),
         QStringLiteral("Guarda as imagens das mensagens num endereço público."),
         Tipo::Servico,
         {}},
        {kServicoMensagens,
         kGrupoServicos,
         QStringLiteral("Mensagens online"),
         QStringLiteral("De onde o editor importa uma mensagem pelo endereço dela."),
         Tipo::Servico,
         {}},
        {QStringLiteral("pagina_apps_gmail"), kGrupoProvedores,
         QStringLiteral("Página de acesso do Gmail"),
         QStringLiteral("A página que libera o envio por programas numa conta do Gmail."),
         Tipo::Pagina, QStringLiteral("https://myaccount.google.com/lesssecureapps")},
        {QStringLiteral("pagina_seguranca_yahoo"), kGrupoProvedores,
         QStringLiteral("Página de segurança do Yahoo"),
         QStringLiteral("A página que libera o envio por programas numa conta do Yahoo."),
         Tipo::Pagina, QStringLiteral("https://login.yahoo.com/account/security")},
        {QStringLiteral("smtp_gmail"), kGrupoProvedores, QStringLiteral("Servidor SMTP do Gmail"),
         QStringLiteral("Proposto ao cadastrar uma conta @gmail."), Tipo::Servidor,
         QStringLiteral("smtp.gmail.com")},
        {QStringLiteral("smtp_yahoo"), kGrupoProvedores, QStringLiteral("Servidor SMTP do Yahoo"),
         QStringLiteral("Proposto ao cadastrar uma conta @yahoo."), Tipo::Servidor,
         QStringLiteral("smtp.mail.yahoo.com")},
        {QStringLiteral("smtp_bol"), kGrupoProvedores, QStringLiteral("Servidor SMTP do BOL"),
         QStringLiteral("Proposto ao cadastrar uma conta @bol."), Tipo::Servidor,
         QStringLiteral("smtps.bol.com.br")},
    };
    return lista;
}

// Linear search over the catalogue. An unknown key returns null, and callers treat that as "not
// part of the catalogue".
const ServicosOnline::Endereco* ServicosOnline::endereco(const QString& chave) {
    for (const Endereco& e : enderecos())
        if (e.chave == chave)
            return &e;
    return nullptr;
}

QString ServicosOnline::normalizar(const Endereco& e, const QString& valor) {
    QString v = valor.trimmed();
    // A base de um serviço recebe os caminhos ("/tag/proc.php") logo depois: uma barra no
    // fim viraria "//tag/proc.php".
    if (e.tipo == Tipo::Servico)
        while (v.endsWith(QLatin1Char('/')))
            v.chop(1);
    return v;
}

QString ServicosOnline::conferir(const Endereco& e, const QString& valor) {
    // Normalising first means surrounding spaces or a trailing slash never count as errors.
    const QString v = normalizar(e, valor);
    if (v.isEmpty())
        return {};
    switch (e.tipo) {
    case Tipo::Pagina:
    case Tipo::Servico:
        if (!enderecoWeb(v))
            return QStringLiteral("Informe um endereço que comece com http:// ou https://, "
                                  "como https://www.exemplo.com.br");
        break;
    case Tipo::Servidor:
        // "://" is rejected up front so that a URL typed into a server field gets the server-name
        // message.
        if (v.contains(QLatin1String("://")) || !nomeDeServidor(v))
            return QStringLiteral("Informe só o nome do servidor, como smtp.exemplo.com.br "
                                  "(sem http:// e sem barras)");
        break;
    }
    return {};
}

QString ServicosOnline::textoNaoConfigurado(const QString& chave) {
    const Endereco* e = endereco(chave);
    // For a key outside the catalogue, the raw key is shown in place of a title.
    const QString nome = e ? e->titulo : chave;
    return QStringLiteral("O endereço \"%1\" ainda não foi informado.\\n\\nVocê pode informá-lo "
                          "em \"Serviços online\", no grupo Extras da janela principal.")
        .arg(nome);
}

ServicosOnline::ServicosOnline() {
    recarregar();
}

// Rereads every catalogue key through Links and resets the edited copy to match. As a result,
// alterado() returns false straight after a reload.
void ServicosOnline::recarregar() {
    gGravados.clear();
    for (const Endereco& e : enderecos())
        gGravados.insert(e.chave, Links::valor(e.chave));
    gValores = gGravados;
}

QString ServicosOnline::valor(const QString& chave) const {
    return gValores.value(chave);
}

void ServicosOnline::setValor(const QString& chave, const QString& valor) {
    // Keys outside the catalogue are ignored, so gValores only ever holds catalogue keys.
    if (endereco(chave))
        gValores.insert(chave, valor);
}

QString ServicosOnline::erro(const QString& chave) const {
    const Endereco* e = endereco(chave);
    // An unknown key reports no error.
    return e ? conferir(*e, valor(chave)) : QString();
}

bool ServicosOnline::valido() const {
    for (const Endereco& e : enderecos())
        if (!conferir(e, valor(e.chave)).isEmpty())
            return false;
    return true;
}

bool ServicosOnline::alterado() const {
    for (const Endereco& e : enderecos())
        if (normalizar(e, valor(e.chave)) != normalizar(e, gGravados.value(e.chave)))
            return true;
    return false;
}

bool ServicosOnline::gravar() {
    // Every value is checked before anything is written, so one bad field blocks the whole save.
    if (!valido())
        return false;
    QList<QPair<QString, QString>> novos;
    for (const Endereco& e : enderecos()) {
        const QString v = normalizar(e, valor(e.chave));
        // Só o que mudou: uma linha que o usuário não mexeu fica como estava no arquivo.
        if (v != normalizar(e, gGravados.value(e.chave)))
            novos.append({e.chave, v});
    }
    // When nothing changed, nothing is written, yet the call still reloads and returns true. If
    // Links::definir fails, the early return skips the reload, so the user's edits are kept.
    if (!novos.isEmpty() && !Links::definir(novos))
        return false;
    recarregar();
    return true;
}
