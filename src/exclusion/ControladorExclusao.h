#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

class ClienteDescadastramento;
class ConfiguracoesDescadastramento;
class TdtmUnsubscribe;

// A lógica da aba "Lista de exclusão" (TfrExclusao): o que cada botão faz, com as
// perguntas ao usuário e os avisos, sobre as listas, as configurações e o cliente do
// serviço recebidos na construção. Guarda também o registro da aba (mmoLogUnsub), onde
// as três partes escrevem pelos seus sinais `registro`.
//
// Roda na linha da interface.
class ControladorExclusao : public QObject {
    Q_OBJECT
public:
    ControladorExclusao(TdtmUnsubscribe& listas, ConfiguracoesDescadastramento& config,
                        ClienteDescadastramento& cliente, QObject* parent = nullptr);

    TdtmUnsubscribe& listas() const { return gListas; }
    ConfiguracoesDescadastramento& config() const { return gConfig; }
    ClienteDescadastramento& cliente() const { return gCliente; }

    QStringList gLinhasLog; // mmoLogUnsub
    // Espera depois de apagar o arquivo do usuário, antes de seguir.
    int gEsperaAposApagarMs = 1000;

    // ---- listas e endereços ---------------------------------------------------------
    // Pergunta o nome e cria; devolve o id da nova lista, 0 quando não criou.
    qint64 novaLista();
    bool renomearLista(qint64 id_blacklist);
    bool apagarLista(qint64 id_blacklist);
    // Pede os e-mails colados e põe na lista com origem "manual". Devolve quantos entraram.
    int adicionarEmails(qint64 id_blacklist);
    bool excluirEntrada(qint64 id_blacklist_det);

    // ---- a aba e o serviço ----------------------------------------------------------
    // Abrir a aba: confirma o usuário, garante "geral", oferece a dica.
    void abrirAba();
    // Garante um usuário no serviço: confirma o que está gravado ou cria um novo.
    void checkuser();
    void btnSincronizarClick();
    // "Apagar": esquece o usuário do serviço.
    void btnSalvarSairClick();

    // ---- configurações --------------------------------------------------------------
    // ckbLinkDescadastramento clicado.
    void marcarLinkDescadastramento(bool marcado);
    // "Salvar" do texto de descadastramento.
    void salvarTexto(const QString& texto);
    void restaurarPadrao();
    void mostrarAjuda();

    // ---- registro na aba ------------------------------------------------------------
    void addlog(const QString& texto);
    void apagarLog();

signals:
    // Uma linha pronta do registro, com a hora.
    void linhaLog(const QString& linha);

private:
    // O usuário gravado, perguntado ao serviço; quando o serviço não o conhece, oferece
    // criar outro.
    void confirmarUsuario(const QString& email, const QString& coduser);

    TdtmUnsubscribe& gListas;
    ConfiguracoesDescadastramento& gConfig;
    ClienteDescadastramento& gCliente;
    bool gAvisouSemServico = false;
};
