#include "exclusion/ClienteDescadastramento.h"

#include "core/Notificador.h"
#include "core/Util.h"
#include "exclusion/ConfiguracoesDescadastramento.h"
#include "exclusion/TdtmUnsubscribe.h"

#include <QHash>
#include <QRegularExpression>
#include <functional>

namespace {

// Roda o que foi dado ao sair do escopo, aconteça o que acontecer no meio.
class AoSair {
public:
    explicit AoSair(std::function<void()> f) : gF(std::move(f)) {}
    ~AoSair() {
        if (gF)
            gF();
    }
    AoSair(const AoSair&) = delete;
    AoSair& operator=(const AoSair&) = delete;

private:
    std::function<void()> gF;
};

QStringList linhasDe(const QString& texto) {
    return texto.split(QRegularExpression(QStringLiteral("\r\n|\n|\r")));
}

// Um código que vai para links e arquivos: uma palavra curta, sem espaços nem marcação.
// Uma página de erro entregue com status 200 não passa.
bool codigoAceitavel(const QString& codigo) {
    static const QRegularExpression valido(QStringLiteral("^[^\\s<>\"'&]{1,100}$"));
    return valido.match(codigo).hasMatch();
}

// O segredo que o serviço manda na segunda linha: hexadecimal, de tamanho razoável.
bool segredoAceitavel(const QString& segredo) {
    static const QRegularExpression valido(QStringLiteral("^[0-9A-Fa-f]{16,256}$"));
    return valido.match(segredo).hasMatch();
}

// Uma linha do download: campos nome=valor separados por ";;". Os nomes que vieram do
// serviço só servem para achar os três campos; nunca chegam ao texto de um comando.
DescadastramentoBaixado lerLinhaBaixada(const QString& linha) {
    QHash<QString, QString> campos;
    for (const QString& campo : linha.split(QStringLiteral(";;"))) {
        const qsizetype igual = campo.indexOf(QLatin1Char('='));
        if (igual > 0)
            campos.insert(campo.left(igual).trimmed(), campo.mid(igual + 1).trimmed());
    }
    return {campos.value(QStringLiteral("id_lista")), campos.value(QStringLiteral("email")),
            campos.value(QStringLiteral("datahora"))};
}

} // namespace

ClienteDescadastramento::ClienteDescadastramento(TdtmUnsubscribe& listas,
                                                 const ConfiguracoesDescadastramento& config,
                                                 const Tempos& tempos, QObject* parent)
    : QObject(parent), gListas(listas), gConfig(config), gTempos(tempos) {}

bool ClienteDescadastramento::servicoOuAviso() {
    if (!ConfiguracoesDescadastramento::enderecoServico().isEmpty())
        return true;
    const QString aviso = ConfiguracoesDescadastramento::msgServicoNaoConfigurado();
    emit registro(aviso);
    msgAviso(aviso);
    return false;
}

bool ClienteDescadastramento::pedidoFalhou(const RespostaHttp& r, const QString& oQue) {
    if (r.ok)
        return false;
    emit registro(oQue + QLatin1Char(' ') + r.erro);
    msgErro(oQue + QStringLiteral("\\n\\n") + r.erro);
    return true;
}

QString ClienteDescadastramento::valorUsuario(const QString& chave) const {
    const QString prefixo = chave + QLatin1Char('=');
    for (const QString& l : gUsuario)
        if (l.startsWith(prefixo))
            return l.mid(prefixo.size()).trimmed();
    return {};
}

// O serviço confirma o usuário com cod_user; sem ele, vale o das configurações.
QString ClienteDescadastramento::codigoUsuario() const {
    const QString codigo = valorUsuario(QStringLiteral("cod_user"));
    return codigo.isEmpty() ? gConfig.gCodUser : codigo;
}

// O segredo vai em todo pedido do usuário, depois dos outros campos. Sem segredo
// (usuário de um serviço que não os dá), o campo não vai.
QString ClienteDescadastramento::campoSegredo() const {
    return gConfig.gSegredo.isEmpty() ? QString() : QStringLiteral("\nsegredo=") + gConfig.gSegredo;
}

void ClienteDescadastramento::esquecerUsuario() {
    gUsuario.clear();
    gPodeUsar = false;
}

RespostaHttp ClienteDescadastramento::IDHttpPost(const QString& url, const QString& dados) {
    QList<CampoFormulario> campos;
    for (const QString& linha : linhasDe(dados.trimmed())) {
        if (linha.trimmed().isEmpty())
            continue;
        const qsizetype igual = linha.indexOf(QLatin1Char('='));
        const QString nome = (igual < 0 ? linha : linha.left(igual)).trimmed();
        const QString valor = igual < 0 ? QString() : linha.mid(igual + 1).trimmed();
        campos << CampoFormulario::texto(nome, valor);
    }
    ClienteHttp cliente;
    cliente.gTempoConexaoMs = gTempos.conexaoMs;
    cliente.gTempoLeituraMs = gTempos.leituraMs;
    return cliente.postMultipart(url, campos);
}

QString ClienteDescadastramento::serverInsertUser(const QString& email) {
    if (!servicoOuAviso())
        return {};
    const RespostaHttp r = IDHttpPost(ConfiguracoesDescadastramento::enderecoServico() +
                                          QStringLiteral("/sair/user.php"),
                                      QStringLiteral("action=1\nemail=") + email);
    if (pedidoFalhou(r, QStringLiteral("Não foi possível criar o usuário no serviço de "
                                       "descadastramento.")))
        return {};
    // Linha 1: o código; linha 2: o segredo (serviços antigos não mandam segredo).
    QStringList linhas;
    for (const QString& l : linhasDe(r.texto()))
        if (!l.trimmed().isEmpty())
            linhas << l.trimmed();
    const QString codigo = linhas.value(0);
    const QString segredo = linhas.value(1);
    gSegredoCriado.clear();
    if (!codigoAceitavel(codigo) || linhas.size() > 2 ||
        (!segredo.isEmpty() && !segredoAceitavel(segredo))) {
        const QString erro = QStringLiteral("O serviço de descadastramento respondeu de um jeito "
                                            "inesperado e o usuário não foi criado.");
        emit registro(erro);
        msgErro(erro);
        return {};
    }
    gSegredoCriado = segredo;
    return codigo;
}

ClienteDescadastramento::Confirmacao
ClienteDescadastramento::serverGetUser(const QString& email, const QString& coduser) {
    if (!servicoOuAviso())
        return Confirmacao::falhou;
    const RespostaHttp r = IDHttpPost(ConfiguracoesDescadastramento::enderecoServico() +
                                          QStringLiteral("/sair/user.php"),
                                      QStringLiteral("action=2\ncoduser=") + coduser +
                                          QStringLiteral("\nemail=") + email + campoSegredo());
    if (pedidoFalhou(r, QStringLiteral("Não foi possível confirmar o usuário no serviço de "
                                       "descadastramento.")))
        return Confirmacao::falhou;
    gUsuario.clear();
    for (const QString& l : linhasDe(r.texto()))
        if (!l.trimmed().isEmpty())
            gUsuario << l.trimmed();
    gPodeUsar = valorUsuario(QStringLiteral("erro")).isEmpty();
    return gPodeUsar ? Confirmacao::confirmado : Confirmacao::naoExiste;
}

void ClienteDescadastramento::setBaixando(bool valor) {
    if (gBaixando == valor)
        return;
    gBaixando = valor;
    emit baixandoMudou(valor);
}

bool ClienteDescadastramento::ServerGetUserLog(bool silent) {
    // Um segundo clique enquanto o primeiro pedido espera o servidor não começa outro.
    if (gOcupado || !servicoOuAviso())
        return false;
    gOcupado = true;
    processarEventos();
    setBaixando(true);
    // O indicador some em todo caminho de saída, também nas falhas.
    AoSair fim([this] {
        setBaixando(false);
        gOcupado = false;
    });

    const QString codigo = codigoUsuario();
    const QString emailServico = valorUsuario(QStringLiteral("email"));
    const QString email = emailServico.isEmpty() ? gConfig.gEmailUser : emailServico;
    const QString urlProc =
        ConfiguracoesDescadastramento::enderecoServico() + QStringLiteral("/sair/proc.php");
    const RespostaHttp r =
        IDHttpPost(urlProc, QStringLiteral("action=2\ncoduser=") + codigo +
                                QStringLiteral("\nemail=") + email + campoSegredo());
    // Sem a lista baixada, nada é apagado no serviço: os pedidos continuam lá para a
    // próxima vez.
    if (pedidoFalhou(r, QStringLiteral("Não foi possível baixar os descadastramentos do serviço "
                                       "online.")))
        return false;
    if (!gListas.bancoPronto()) {
        msgErro(QStringLiteral("O banco de dados não está disponível: os descadastramentos não "
                               "foram baixados."));
        return false;
    }

    QList<DescadastramentoBaixado> itens;
    for (const QString& linha : linhasDe(r.texto()))
        itens << lerLinhaBaixada(linha);
    const TdtmUnsubscribe::ResultadoBaixados gravados = gListas.gravarBaixados(itens);
    if (!silent)
        msgInformacao(QStringLiteral("Base atualizada"), 1);

    // Apagar no serviço o que não ficou gravado aqui seria perder descadastramentos.
    if (gravados.falhou) {
        const QString erro = QStringLiteral("Alguns descadastramentos baixados não puderam ser "
                                            "gravados. Eles continuam no serviço online e virão "
                                            "de novo na próxima sincronização.");
        emit registro(erro);
        msgErro(erro);
        return false;
    }
    if (gravados.processou) {
        const RespostaHttp apagar =
            IDHttpPost(urlProc, QStringLiteral("action=3\ncoduser=") + codigo + campoSegredo());
        if (!pedidoFalhou(apagar, QStringLiteral("Os descadastramentos foram baixados, mas o "
                                                 "serviço online não confirmou a limpeza.")))
            emit registro(QStringLiteral("A base online foi sincronizada"));
    }
    if (!gJaBaixouLogOnline) {
        gJaBaixouLogOnline = true;
        ServerDeleteOldLogs();
    }
    return true;
}

bool ClienteDescadastramento::ServerDeleteOldLogs() {
    if (!servicoOuAviso())
        return false;
    const RespostaHttp r = IDHttpPost(
        ConfiguracoesDescadastramento::enderecoServico() + QStringLiteral("/sair/proc.php"),
        QStringLiteral("action=3\ncoduser=") + codigoUsuario() + campoSegredo());
    return !pedidoFalhou(r, QStringLiteral("Não foi possível limpar os registros antigos do "
                                           "serviço de descadastramento."));
}
