#include "exclusion/ConfiguracoesDescadastramento.h"

#include "core/Links.h"
#include "core/Notificador.h"
#include "exclusion/ConfigUnsubscribe.h"

ConfiguracoesDescadastramento::ConfiguracoesDescadastramento(QObject* parent)
    : QObject(parent), gTextoDescadastramento(textoPadraoDescadastramento()) {}

void ConfiguracoesDescadastramento::loadConfigs() {
    if (!ConfigUnsubscribe::existe()) {
        emit registro(QStringLiteral("A conta de usuário não foi encontrada"));
        return;
    }
    emit registro(QStringLiteral("Usuário encontrado no servidor. Carregando conta.."));
    const ConfigUnsubscribe c = ConfigUnsubscribe::ler();
    gCodUser = c.coduser;
    gEmailUser = c.email;
    gUsarLink = c.useLink;
    // Um arquivo de versão antiga, sem o texto, fica com o padrão.
    gTextoDescadastramento =
        c.temUnsubscribeText ? c.unsubscribeText : textoPadraoDescadastramento();
    emit configuracoesMudaram();
    emit registro(QStringLiteral("Usuário carregado: ") + gEmailUser + QStringLiteral("(") +
                  gCodUser + QStringLiteral(")"));
}

void ConfiguracoesDescadastramento::salvarConfigs() {
    ConfigUnsubscribe c;
    c.coduser = gCodUser;
    c.email = gEmailUser;
    c.useLink = gUsarLink;
    c.unsubscribeText = gTextoDescadastramento;
    if (!c.gravar()) {
        msgErro(QStringLiteral("Não foi possível gravar o arquivo config_unsubscribe.txt."));
        return;
    }
    emit registro(QStringLiteral("Configurações de usuário salvas"));
}

void ConfiguracoesDescadastramento::definirUsuario(const QString& email, const QString& codigo) {
    gEmailUser = email;
    gCodUser = codigo;
    emit configuracoesMudaram();
    salvarConfigs();
}

bool ConfiguracoesDescadastramento::esquecerUsuario() {
    if (!ConfigUnsubscribe::apagar())
        return false;
    gCodUser.clear();
    gEmailUser.clear();
    emit configuracoesMudaram();
    return true;
}

void ConfiguracoesDescadastramento::restaurarTextoPadrao() {
    gTextoDescadastramento = textoPadraoDescadastramento();
    emit configuracoesMudaram();
    salvarConfigs();
}

QString ConfiguracoesDescadastramento::textoPadraoDescadastramento() {
    return QStringLiteral("Para n&atilde;o receber mais nossas mensagens, <a href=\"") +
           enderecoServico() +
           QStringLiteral("/sair?action=4&email=[[email]]&idlista=1&coduser=#coduser\">"
                          "clique aqui</a> e efetue seu descadastramento");
}

QString ConfiguracoesDescadastramento::blocoDescadastramento(const QString& email) const {
    const QString codigo = gCodUser.trimmed();
    if (!gUsarLink || codigo.isEmpty())
        return {};
    QString bloco = gTextoDescadastramento;
    bloco.replace(QLatin1String("#coduser"), codigo);
    bloco.replace(QLatin1String("[[email]]"), email);
    return bloco;
}

QString ConfiguracoesDescadastramento::enderecoServico() {
    QString base = Links::valor(QLatin1String(kLinkServico)).trimmed();
    while (base.endsWith(QLatin1Char('/')))
        base.chop(1);
    if (!base.isEmpty() && !base.contains(QLatin1String("://")))
        base.prepend(QStringLiteral("https://"));
    return base;
}

QString ConfiguracoesDescadastramento::msgServicoNaoConfigurado() {
    return QStringLiteral("O endereço do serviço de descadastramento não está configurado. "
                          "Informe-o na linha servico_descadastro= do arquivo config_links.txt, "
                          "na pasta do programa.");
}
