#pragma once

#include <QObject>
#include <QString>

// As configurações do descadastramento: o usuário no serviço de descadastramento e o
// bloco que vai no fim das mensagens (config_unsubscribe.txt), mais o endereço do
// serviço (config_links.txt). A aba mostra os campos; quem muda pela tela chama
// salvarConfigs depois.
class ConfiguracoesDescadastramento : public QObject {
    Q_OBJECT
public:
    // Chave do endereço base do serviço em config_links.txt (esquema e servidor).
    static constexpr const char* kLinkServico = "servico_descadastro";

    explicit ConfiguracoesDescadastramento(QObject* parent = nullptr);

    // O que a aba mostra: edtUnsubCod, edtUnsubEmail, ckbLinkDescadastramento,
    // mmoDescadastramento.
    QString gCodUser;
    QString gEmailUser;
    bool gUsarLink = false;
    QString gTextoDescadastramento;

    void loadConfigs();
    void salvarConfigs();
    // O usuário que o serviço acabou de criar: vai para os campos e para o arquivo.
    void definirUsuario(const QString& email, const QString& codigo);
    // Apaga config_unsubscribe.txt e esvazia o usuário. False quando o arquivo não
    // pôde ser apagado (e então nada muda).
    bool esquecerUsuario();

    // "restaurar padrão": o texto padrão volta e é gravado.
    void restaurarTextoPadrao();

    // Texto padrão do bloco, com o endereço do serviço configurado.
    static QString textoPadraoDescadastramento();
    // O bloco para um destinatário: vazio quando a caixa não está marcada ou não há código.
    QString blocoDescadastramento(const QString& email) const;

    static QString enderecoServico(); // sem "/" no fim; vazio = não configurado
    static QString msgServicoNaoConfigurado();

signals:
    // Uma linha para o registro da aba, ainda sem a hora.
    void registro(const QString& texto);
    void configuracoesMudaram();
};
