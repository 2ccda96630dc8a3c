#pragma once

#include <QHash>
#include <QList>
#include <QString>

// Os endereços que o programa usa na internet, guardados em "config_links.txt" na pasta do
// programa (linhas nome=valor, lidas por Links): quais são, para que serve cada um, a
// conferência do que o usuário digita e a gravação de todos de uma vez. A página "Serviços
// online" só mostra e repassa; quem precisa de um endereço continua lendo Links::valor.
class ServicosOnline {
public:
    enum class Tipo {
        Pagina,  // uma página aberta no navegador: http:// ou https://
        Servico, // endereço base de um serviço: http(s)://servidor[/caminho], sem barra no fim
        Servidor // nome de um servidor SMTP (smtp.gmail.com): sem esquema e sem caminho
    };

    struct Endereco {
        QString chave;      // nome da linha em config_links.txt
        QString grupo;      // título do bloco na página
        QString titulo;     // como o usuário conhece o endereço
        QString explicacao; // uma linha: para que serve
        Tipo tipo = Tipo::Pagina;
        QString padrao; // o que vale quando o campo fica vazio (vazio: nada)
    };

    // Chaves que o núcleo lê por nome.
    static inline const QString kTutorialVideo = QStringLiteral("tutorial_video");
    static inline const QString kTutorialCaixaSaida = QStringLiteral("tutorial_caixa_saida");
    static inline const QString kServicoDescadastro = QStringLiteral("servico_descadastro");
    static inline const QString kServicoRastreamento = QStringLiteral("servico_rastreamento");
    static inline const QString kServicoValidacao = QStringLiteral("servico_validacao");
    static inline const QString kServicoImagens = QStringLiteral("servico_imagens");
    static inline const QString kServicoMensagens = QStringLiteral("servico_mensagens");

    // Todos os endereços, na ordem da página.
    static const QList<Endereco>& enderecos();
    // O endereço da chave (nulo quando a chave não é conhecida).
    static const Endereco* endereco(const QString& chave);

    // O que há de errado com o valor, numa frase para o usuário; vazio quando está bom.
    // Vazio também é bom: quer dizer "não configurado" (ou o valor de fábrica).
    static QString conferir(const Endereco& e, const QString& valor);
    // O valor como é gravado: sem espaços em volta e, nos serviços, sem a barra do fim.
    static QString normalizar(const Endereco& e, const QString& valor);

    // O aviso de um endereço que falta, em português claro, dizendo onde informá-lo.
    static QString textoNaoConfigurado(const QString& chave);

    // Lê config_links.txt.
    ServicosOnline();
    void recarregar();

    QString valor(const QString& chave) const;
    void setValor(const QString& chave, const QString& valor);
    // O erro do valor atual da chave (vazio quando está bom).
    QString erro(const QString& chave) const;
    bool valido() const;
    // Algum valor difere do que está gravado.
    bool alterado() const;

    // Grava todos numa só reescrita do arquivo. Não grava nada (e devolve false) quando
    // algum valor está errado ou o arquivo não pôde ser gravado.
    bool gravar();

private:
    QHash<QString, QString> gValores;
    QHash<QString, QString> gGravados;
};
