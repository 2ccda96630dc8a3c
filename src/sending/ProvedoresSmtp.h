#pragma once

#include <QList>
#include <QString>
#include <optional>

// O que o diálogo de conta sabe de antemão sobre servidores SMTP: os valores prontos dos
// provedores conhecidos e a lista de combinações servidor/porta que a busca automática
// experimenta quando o usuário não sabe a configuração.
namespace ProvedoresSmtp {

// Valores prontos de um provedor. `aviso` e `endereco` vazios: nada de "Importante".
struct Predefinicao {
    QString provedor;
    QString servidor;
    int porta = 0;
    int maxHora = 0;
    int maxDia = 0;
    QString aviso;
    QString endereco;
};

// O primeiro provedor cujo nome vem logo depois da arroba e é seguido de ponto
// ("@gmail.", "@yahoo.", "@bol."), sem diferença de maiúsculas. Os servidores e as
// páginas vêm do config_links.txt quando estão lá, senão dos valores de fábrica.
std::optional<Predefinicao> predefinicao(const QString& email);

// Nomes das linhas do config_links.txt e os valores de fábrica de cada uma.
inline constexpr const char* kLinkSmtpYahoo = "smtp_yahoo";
inline constexpr const char* kLinkSmtpGmail = "smtp_gmail";
inline constexpr const char* kLinkSmtpBol = "smtp_bol";
inline constexpr const char* kLinkPaginaYahoo = "pagina_seguranca_yahoo";
inline constexpr const char* kLinkPaginaGmail = "pagina_apps_gmail";

// Uma tentativa da busca automática. `usuarioCortado`: o usuário vai sem o que vem a
// partir da arroba ("fulano" em vez de "fulano@dominio.com.br").
struct Candidato {
    QString servidor;
    int porta = 0;
    bool usuarioCortado = false;

    bool operator==(const Candidato&) const = default;
};

// As 16 tentativas da busca, em 4 grupos (um por prefixo: "mail.", "smtp.",
// "smtp.mail.", "smtps."). Em cada grupo: 465 e 587 com o usuário como digitado, depois
// 465 e 587 com o usuário cortado. A busca olha o botão "Cancelar" entre um grupo e outro.
QList<QList<Candidato>> candidatos(const QString& dominio);

// O texto antes da primeira arroba; vazio quando não há arroba.
QString antesDaArroba(const QString& texto);
// O texto depois da primeira arroba, aparado; vazio quando não há arroba.
QString dominio(const QString& email);

} // namespace ProvedoresSmtp
