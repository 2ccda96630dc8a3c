#pragma once

#include <QObject>
#include <QString>

// O bloco de descadastramento pronto para ir no fim do corpo HTML de uma mensagem, ou
// vazio com o motivo. Um bloco só sai com todos os links completos (http:// ou
// https:// com servidor): um link que não leva a lugar nenhum numa mensagem enviada
// não se conserta depois.
struct BlocoDescadastramento {
    enum class Motivo {
        nenhum,       // o bloco está pronto
        desligado,    // a caixa "Usar link de descadastramento..." não está marcada
        semCodigo,    // não há ID único no serviço
        semServico,   // o texto usa [[link_descadastro]] e o serviço não está configurado
        semLink,      // o texto não tem link nenhum
        linkInvalido, // algum link não é um endereço completo http:// ou https://
    };
    QString html;
    Motivo motivo = Motivo::nenhum;
    QString explicacao; // para o usuário, quando vazio

    bool vazio() const { return html.isEmpty(); }
};

// As configurações do descadastramento: o usuário no serviço de descadastramento e o
// bloco que vai no fim das mensagens (config_unsubscribe.txt), mais o endereço do
// serviço (config_links.txt). A aba mostra os campos; quem muda pela tela chama
// salvarConfigs depois.
class ConfiguracoesDescadastramento : public QObject {
    Q_OBJECT
public:
    // Chave do endereço base do serviço em config_links.txt (esquema e servidor).
    static constexpr const char* kLinkServico = "servico_descadastro";
    // Marcas do texto do bloco, trocadas na hora do envio: o endereço da página de
    // descadastramento do serviço (o endereço do serviço + "/sair", lido do
    // config_links.txt naquela hora), o e-mail do destinatário e o ID único.
    static constexpr const char* kMarcaLink = "[[link_descadastro]]";
    static constexpr const char* kMarcaEmail = "[[email]]";
    static constexpr const char* kMarcaCodigo = "#coduser";

    explicit ConfiguracoesDescadastramento(QObject* parent = nullptr);

    // O que a aba mostra: edtUnsubCod, edtUnsubEmail, ckbLinkDescadastramento,
    // mmoDescadastramento.
    QString gCodUser;
    QString gEmailUser;
    bool gUsarLink = false;
    QString gTextoDescadastramento;
    // O segredo que o serviço deu junto com o código: vai em todo pedido do usuário
    // (campo "segredo"). No disco fica protegido como as senhas das contas; nunca é
    // mostrado nem registrado.
    QString gSegredo;

    void loadConfigs();
    void salvarConfigs();
    // O usuário que o serviço acabou de criar: vai para os campos e para o arquivo.
    void definirUsuario(const QString& email, const QString& codigo, const QString& segredo = {});
    // Apaga config_unsubscribe.txt e esvazia o usuário. False quando o arquivo não
    // pôde ser apagado (e então nada muda).
    bool esquecerUsuario();

    // "restaurar padrão": o texto padrão volta e é gravado.
    void restaurarTextoPadrao();

    // Texto padrão do bloco. O link é a marca [[link_descadastro]], e não o endereço do
    // serviço de agora: assim o texto gravado vale para o endereço que estiver
    // configurado quando a mensagem for enviada.
    static QString textoPadraoDescadastramento();

    // O que a campanha chama na hora do envio, para cada destinatário: o bloco pronto
    // para o fim do corpo HTML, com o endereço do serviço lido agora, ou vazio com o
    // motivo (caixa desmarcada, sem ID, serviço não configurado, link incompleto).
    // Lê os campos e o config_links.txt: na linha da interface. Uma linha de preparação
    // copia os campos e o paginaDescadastramento() antes e chama o montarBloco.
    BlocoDescadastramento blocoDescadastramento(const QString& email) const;
    // A mesma montagem sobre dados dados, sem ler arquivo nenhum (prévia da aba, testes).
    // Nos links, o e-mail e o código vão codificados para endereço (um "+" ou um "&" no
    // e-mail não estragam o pedido); no resto do texto, escapados para HTML.
    static BlocoDescadastramento montarBloco(const QString& texto, bool usarLink,
                                             const QString& codigo, const QString& pagina,
                                             const QString& email);
    // Versões antigas gravavam o link "/sair?..." sem servidor quando a caixa era
    // marcada antes de o serviço estar configurado; esses links viram a marca.
    static QString repararLinkSemServidor(const QString& texto);

    static QString enderecoServico(); // sem "/" no fim; vazio = não configurado
    // A página de descadastramento do serviço; vazia quando o serviço não está
    // configurado.
    static QString paginaDescadastramento();
    static QString msgServicoNaoConfigurado();

signals:
    // Uma linha para o registro da aba, ainda sem a hora.
    void registro(const QString& texto);
    void configuracoesMudaram();

private:
    // O segredo protegido que não abre neste computador (chave de outro usuário ou de
    // outra máquina): gravado de volta como está, para voltar a valer com a chave certa.
    QString gSegredoIlegivel;
};
