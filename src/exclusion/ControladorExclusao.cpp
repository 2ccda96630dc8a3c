/*
 * Turns the exclusion tab's actions into calls on the lists store, the unsubscribe settings and
 * the service client, asking the user through input boxes and showing errors around each call. The
 * tab log lives here: lines from the three parts' registro signals and from this code all pass
 * through addlog, which adds the time, keeps the line and sends it on as linhaLog. The service
 * user flow is checkuser, which reloads the settings and then confirms the saved user or creates
 * one. confirmarUsuario can forget that user and call checkuser again.
 */
#include "exclusion/ControladorExclusao.h"

#include "core/Notificador.h"
#include "core/Util.h"
#include "exclusion/ClienteDescadastramento.h"
#include "exclusion/ConfigUnsubscribe.h"
#include "exclusion/ConfiguracoesDescadastramento.h"
#include "exclusion/TdtmUnsubscribe.h"

#include <QRegularExpression>
#include <QTime>

namespace {

// entradaTexto devolve o texto de um memo; um nome ou um e-mail é a primeira linha útil.
QString primeiraLinha(const QString& texto) {
    // Splits on runs of CR/LF, so blank lines never count; returns the first non-blank line
    // trimmed, or an empty string, which callers read as a cancel.
    for (const QString& l : texto.split(QRegularExpression(QStringLiteral("[\r\n]+"))))
        if (!l.trimmed().isEmpty())
            return l.trimmed();
    return {};
}

const QString kDicaAba = QStringLiteral(
    "As listas de exclusão guardam os e-mails que não devem mais receber as suas mensagens: "
    "quem se descadastrou pelo link das mensagens, os endereços com erro permanente de envio "
    "e os que você cadastrar aqui.\\n\\nNa hora de enviar, marque \"Não enviar para emails que "
    "estiverem na lista de exclusão:\" e escolha a lista. Para trazer os descadastramentos "
    "feitos pelo link, clique em \"Sincronizar online\".");

const QString kAjuda = QStringLiteral(
    "Para bloquear um domínio inteiro de receber suas mensagens, cadastre o domínio da "
    "seguinte forma: \\n*@dominio.com.br\\n\\nUsando um asterisco (*) para representar o "
    "prefixo do e-mail, qualquer endereço com o domínio informado será descartado se a lista "
    "de exclusão for usada");

// Colagens maiores que isto andam sob a janela de progresso.
constexpr qsizetype kColagemGrande = 500;

} // namespace

ControladorExclusao::ControladorExclusao(TdtmUnsubscribe& listas,
                                         ConfiguracoesDescadastramento& config,
                                         ClienteDescadastramento& cliente, QObject* parent)
    : QObject(parent), gListas(listas), gConfig(config), gCliente(cliente) {
    // As três partes escrevem no registro da aba.
    connect(&gListas, &TdtmUnsubscribe::registro, this, &ControladorExclusao::addlog);
    connect(&gConfig, &ConfiguracoesDescadastramento::registro, this, &ControladorExclusao::addlog);
    connect(&gCliente, &ClienteDescadastramento::registro, this, &ControladorExclusao::addlog);
}

// ---- listas e endereços ----------------------------------------------------------------

qint64 ControladorExclusao::novaLista() {
    // An empty name ends with 0, the same value returned for every failure, so callers can't tell
    // a cancel from an error.
    const QString nome = primeiraLinha(entradaTexto(QStringLiteral("Informe o nome da lista:")));
    if (nome.isEmpty())
        return 0;
    if (!gListas.bancoPronto()) {
        msgErro(QStringLiteral("O banco de dados não está disponível."));
        return 0;
    }
    // Duas listas com o mesmo nome deixariam a escolha por nome (no envio) ambígua.
    if (gListas.getIDBlackList(nome) != 0) {
        msgAviso(QStringLiteral("Já existe uma lista chamada \"%1\".").arg(nome));
        return 0;
    }
    QString erro;
    // criarLista returns id 0 on failure and fills erro, which is appended to the message.
    const qint64 id = gListas.criarLista(nome, QString(), &erro);
    if (id == 0)
        msgErro(QStringLiteral("Não foi possível criar a lista.\\n\\n") + erro);
    return id;
}

bool ControladorExclusao::renomearLista(qint64 id_blacklist) {
    // Loads the list into gListas.gBlackList; an empty record means the id names no list, so
    // nothing is asked.
    gListas.getBlackList(id_blacklist);
    if (gListas.gBlackList.vazio())
        return false;
    const QString atual = gListas.gBlackList.nome;
    const QString nome =
        primeiraLinha(entradaTexto(QStringLiteral("Informe o nome da lista:"), atual));
    // A cancelled or unchanged name returns false without touching the database.
    if (nome.isEmpty() || nome == atual)
        return false;
    return gListas.renomearLista(id_blacklist, nome);
}

bool ControladorExclusao::apagarLista(qint64 id_blacklist) {
    // Only apagada returns true; falhou leaves the switch and falls through to the generic error
    // message below.
    switch (gListas.apagarLista(id_blacklist)) {
    case TdtmUnsubscribe::ResultadoApagar::apagada:
        return true;
    case TdtmUnsubscribe::ResultadoApagar::temEntradas:
        msgErro(QStringLiteral("Antes de apagar uma lista, exclua os e-mails que estão "
                               "cadastrados nela"));
        return false;
    case TdtmUnsubscribe::ResultadoApagar::falhou:
        break;
    }
    msgErro(QStringLiteral("Houve um problema para excluir. Por favor tente novamente"));
    return false;
}

int ControladorExclusao::adicionarEmails(qint64 id_blacklist) {
    gListas.getBlackList(id_blacklist);
    if (gListas.gBlackList.vazio()) {
        msgAviso(QStringLiteral("Selecione antes a lista que vai receber os e-mails."));
        return 0;
    }
    const QString texto = entradaTexto(
        QStringLiteral("Cole os e-mails que deseja inserir na lista (um em cada linha): ") +
        gListas.gBlackList.nome);
    QStringList linhas;
    for (const QString& l : texto.split(QRegularExpression(QStringLiteral("\r\n|\n|\r")))) {
        const QString t = l.trimmed();
        if (!t.isEmpty() && t.contains(QLatin1Char('@')))
            linhas << t;
    }
    // Nothing usable or no database gives 0 without any message.
    if (linhas.isEmpty() || !gListas.bancoPronto())
        return 0;

    // The progress window opens only above 500 lines: 501 pasted lines open it with a total of
    // 501, 500 lines don't.
    const bool grande = linhas.size() > kColagemGrande;
    if (grande)
        setProgress(QStringLiteral("Inserindo e-mails na lista de exclusão"), int(linhas.size()),
                    QStringLiteral("Total: ") + formatarMilhar(linhas.size()));
    const TdtmUnsubscribe::ResultadoInsercao r = gListas.inserirDescadastramentos(
        linhas, id_blacklist, QDate::currentDate(), QLatin1String(TdtmUnsubscribe::kOrigemManual),
        [grande](qsizetype feitos) {
            if (!grande)
                return true;
            // The step text changes only on multiples of 100; the other steps pass an empty text.
            stepProgress(feitos % 100 == 0
                             ? QStringLiteral("Processados: ") + formatarMilhar(feitos)
                             : QString());
            return !progressCancelou(); // o que entrou até aqui fica
        });
    if (grande)
        fecharProgress();
    if (r.falhou)
        msgErro(QStringLiteral("Alguns e-mails não puderam ser gravados na lista."));
    // The count the store reports, which can be below the number of lines after a cancel or a
    // failure.
    return r.inseridos;
}

bool ControladorExclusao::excluirEntrada(qint64 id_blacklist_det) {
    // A null email means the entry was not found, so nothing is logged or deleted. The log line is
    // written before the delete, so it stays even when the delete fails.
    const QString email = gListas.emailDaEntrada(id_blacklist_det);
    if (email.isNull())
        return false;
    addlog(QStringLiteral("Excluído: ") + email);
    if (gListas.excluirEntrada(id_blacklist_det))
        return true;
    msgErro(QStringLiteral("Houve um problema para excluir. Por favor tente novamente"));
    return false;
}

// ---- a aba e o serviço -----------------------------------------------------------------

void ControladorExclusao::abrirAba() {
    // Runs only while the client can't use the service. With no service address, the warning is
    // logged once per controller through gAvisouSemServico; otherwise checkuser may ask questions
    // right at tab opening.
    if (!gCliente.gPodeUsar) {
        if (ConfiguracoesDescadastramento::enderecoServico().isEmpty()) {
            // Abrir a aba não é pedir o serviço: fica registrado, sem janela a cada vez.
            if (!gAvisouSemServico)
                addlog(ConfiguracoesDescadastramento::msgServicoNaoConfigurado());
            gAvisouSemServico = true;
        } else {
            checkuser();
        }
    }
    // Makes sure the general list exists every time the tab opens.
    gListas.garantirLista(QLatin1String(TdtmUnsubscribe::kListaGeral));
    msgDica(QStringLiteral("230425"), kDicaAba, 250);
}

void ControladorExclusao::checkuser() {
    // Settings are reloaded first so the saved email and code are current before choosing between
    // confirming and creating.
    gConfig.loadConfigs();
    if (ConfiguracoesDescadastramento::enderecoServico().isEmpty()) {
        const QString aviso = ConfiguracoesDescadastramento::msgServicoNaoConfigurado();
        addlog(aviso);
        msgAviso(aviso);
        return;
    }
    // Both email and code must be set; with only one of them a new user is requested.
    if (!gConfig.gEmailUser.isEmpty() && !gConfig.gCodUser.isEmpty()) {
        confirmarUsuario(gConfig.gEmailUser, gConfig.gCodUser);
        return;
    }
    addlog(QStringLiteral("Necessário cadastrar um usuário para usar o serviço de "
                          "descadastramento"));
    const QString resposta =
        primeiraLinha(entradaTexto(QStringLiteral("Informe seu email para criarmos um ID único:")));
    // A minimal check: the answer must contain "@" and "."; otherwise nothing is sent to the
    // server.
    if (!resposta.contains(QLatin1Char('@')) || !resposta.contains(QLatin1Char('.'))) {
        addlog(QStringLiteral("Usuário não cadastrado."));
        return;
    }
    addlog(QStringLiteral("Inserindo um usuário no servidor..."));
    const QString codigo = gCliente.serverInsertUser(resposta);
    if (codigo.isEmpty()) {
        addlog(QStringLiteral("Usuário não cadastrado."));
        return;
    }
    // The new user and the secret from the creation are saved before the confirmation call.
    gConfig.definirUsuario(resposta, codigo, gCliente.segredoCriado());
    addlog(QStringLiteral("Usuário inserido. ID: ") + codigo);
    confirmarUsuario(resposta, codigo);
    msgInformacao(QStringLiteral(
        "Seu ID único foi criado para o serviço de descadastramento automático (listas de "
        "exclusão). Clique no botão \"Configurações\" na aba \"Lista de exclusão\" para mais "
        "informações"));
}

void ControladorExclusao::confirmarUsuario(const QString& email, const QString& coduser) {
    // Only the naoExiste answer acts; every other result returns silently.
    if (gCliente.serverGetUser(email, coduser) != ClienteDescadastramento::Confirmacao::naoExiste)
        return;
    msgErro(QStringLiteral("O usuário ") + email + QStringLiteral(", ID: ") + coduser +
            QStringLiteral(" não existe no serviço online do software Vexilo"));
    if (msgPergunta(QStringLiteral("Você deseja cadstrar um usuário agora?")) != mrSim)
        return;
    // If the file could not be deleted nothing changed, so calling checkuser would reload the same
    // user and ask the same question again.
    if (!gConfig.esquecerUsuario()) {
        msgErro(QStringLiteral("Não foi possível apagar o arquivo config_unsubscribe.txt."));
        return;
    }
    // Pending events are handled and then the code waits gEsperaAposApagarMs (1000 by default)
    // before checkuser starts over; each round needs another "Sim" from the user.
    processarEventos();
    aguardar(gEsperaAposApagarMs);
    checkuser();
}

void ControladorExclusao::btnSincronizarClick() {
    // The address check comes first, then the account; sync runs only when the client can already
    // use the service.
    if (ConfiguracoesDescadastramento::enderecoServico().isEmpty()) {
        msgAviso(ConfiguracoesDescadastramento::msgServicoNaoConfigurado());
        return;
    }
    if (!gCliente.gPodeUsar) {
        if (msgPergunta(QStringLiteral(
                "É necessário ter uma conta no serviço de descadastramento do Vexilo para poder "
                "usar esta função. Deseja fazer o cadastro agora?")) == mrSim)
            checkuser();
        return;
    }
    gCliente.ServerGetUserLog(false);
}

void ControladorExclusao::btnSalvarSairClick() {
    if (msgPergunta(QStringLiteral(
            "Se você apagar seus dados, depois precisará gerar um novo código único de "
            "descadastramento. Não será possível obter futuros descadastramentos que ocorram com "
            "os links atuais que tiverem sido distribuídos nas mensagens. Deseja mesmo "
            "continuar?")) != mrSim)
        return;
    // With no file there, it returns without clearing the client or the settings in memory.
    if (!ConfigUnsubscribe::existe())
        return;
    // A failed delete stops before anything in memory is forgotten.
    if (!ConfigUnsubscribe::apagar()) {
        msgErro(QStringLiteral("Não foi possível apagar o arquivo config_unsubscribe.txt."));
        return;
    }
    processarEventos();
    aguardar(gEsperaAposApagarMs);
    // O cliente primeiro: quem mostra as configurações já não o vê confirmado.
    gCliente.esquecerUsuario();
    gConfig.esquecerUsuario();
}

// ---- configurações ---------------------------------------------------------------------

void ControladorExclusao::marcarLinkDescadastramento(bool marcado) {
    // Each click is saved right away, whether or not a block can be built yet.
    gConfig.gUsarLink = marcado;
    gConfig.salvarConfigs();
    // A caixa fica marcada e o texto gravado com a marca do link; o que faltar (o
    // serviço, o ID) só precisa estar lá na hora do envio. Mas quem marcou fica sabendo
    // que, por enquanto, as mensagens saem sem o link.
    if (!marcado)
        return;
    // A block for a sample address is built only to learn whether it would be empty; this reads
    // the settings file on the interface thread.
    const BlocoDescadastramento b =
        gConfig.blocoDescadastramento(QStringLiteral("cliente@exemplo.com.br"));
    if (b.vazio())
        addlog(QStringLiteral("O link de descadastramento ainda não vai nas mensagens: ") +
               b.explicacao);
}

void ControladorExclusao::salvarTexto(const QString& texto) {
    // The text is saved exactly as given, with no check of its links.
    gConfig.gTextoDescadastramento = texto;
    gConfig.salvarConfigs();
    msgInformacao(QStringLiteral("Mensagem de descadastramento salva"), 1);
}

void ControladorExclusao::restaurarPadrao() {
    gConfig.restaurarTextoPadrao();
}

void ControladorExclusao::mostrarAjuda() {
    msgAjuda(kAjuda);
}

// ---- registro na aba -------------------------------------------------------------------

void ControladorExclusao::addlog(const QString& texto) {
    // Each line is "HH:mm", two spaces and the text; the same string is stored and emitted.
    const QString linha =
        QTime::currentTime().toString(QStringLiteral("HH:mm")) + QStringLiteral("  ") + texto;
    gLinhasLog << linha;
    emit linhaLog(linha);
}

void ControladorExclusao::apagarLog() {
    // Only the stored lines are cleared; no signal is sent, so the view clears itself.
    gLinhasLog.clear();
}
