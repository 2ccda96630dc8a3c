#include "exclusion/TdtmUnsubscribe.h"

#include "core/Links.h"
#include "core/Notificador.h"
#include "core/Util.h"
#include "database/TdtmBanco.h"
#include "exclusion/ConfigUnsubscribe.h"

#include <QCoreApplication>
#include <QHash>
#include <QRegularExpression>
#include <QThread>
#include <QTime>
#include <functional>

TdtmUnsubscribe* TdtmUnsubscribe::gInstancia = nullptr;

namespace {

const QString kTabelaDet = QStringLiteral("tbblacklist_det");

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

// entradaTexto devolve o texto de um memo; um nome ou um e-mail é a primeira linha útil.
QString primeiraLinha(const QString& texto) {
    for (const QString& l : texto.split(QRegularExpression(QStringLiteral("[\r\n]+"))))
        if (!l.trimmed().isEmpty())
            return l.trimmed();
    return {};
}

QStringList linhasDe(const QString& texto) {
    return texto.split(QRegularExpression(QStringLiteral("\r\n|\n|\r")));
}

Sqlite::Conexao& conexao() {
    return TdtmBanco::instancia()->conexao();
}

// Um código que vai para links e arquivos: uma palavra curta, sem espaços nem marcação.
// Uma página de erro entregue com status 200 não passa.
bool codigoAceitavel(const QString& codigo) {
    static const QRegularExpression valido(QStringLiteral("^[^\\s<>\"'&]{1,100}$"));
    return valido.match(codigo).hasMatch();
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

} // namespace

TdtmUnsubscribe::TdtmUnsubscribe(QObject* parent) : QObject(parent) {
    gInstancia = this;
    gTextoDescadastramento = textoPadraoDescadastramento();
}

// O reserva não se anuncia: o módulo de verdade, criado depois, é que vale.
TdtmUnsubscribe::TdtmUnsubscribe(Reserva) : QObject(nullptr) {
    gTextoDescadastramento = textoPadraoDescadastramento();
}

TdtmUnsubscribe::~TdtmUnsubscribe() {
    if (gInstancia == this)
        gInstancia = nullptr;
}

TdtmUnsubscribe* TdtmUnsubscribe::instancia() {
    static TdtmUnsubscribe reserva{Reserva{}};
    return gInstancia ? gInstancia : &reserva;
}

bool TdtmUnsubscribe::naLinhaPropria() const {
    return QThread::currentThread() == thread();
}

bool TdtmUnsubscribe::bancoPronto() {
    TdtmBanco* banco = TdtmBanco::instancia();
    if (!banco->usavel())
        return false;
    Sqlite::Conexao& c = banco->conexao();
    if (c.handle() != gHandle) {
        // Banco novo (partida, ou reaberto): índice e comandos preparados de novo.
        gHandle = c.handle();
        c.exec(QLatin1String(kSqlCriarIndiceEmail));
        gExisteNaLista = c.preparar(QLatin1String(kSqlExisteNaLista));
        gExisteEmTodas = c.preparar(QLatin1String(kSqlExisteEmTodas));
    }
    return gExisteNaLista.valido() && gExisteEmTodas.valido();
}

// ---- teste de exclusão ---------------------------------------------------------------

bool TdtmUnsubscribe::emailJaExiste(qint64 aIdlista, const QString& email) {
    if (!naLinhaPropria()) {
        bool r = false;
        QMetaObject::invokeMethod(
            this, [&] { r = emailJaExiste(aIdlista, email); }, Qt::BlockingQueuedConnection);
        return r;
    }
    if (!bancoPronto())
        return false;
    const bool todas = aIdlista == 0 || aIdlista == -1;
    Sqlite::Comando& c = todas ? gExisteEmTodas : gExisteNaLista;
    c.reset();
    c.bind(QStringLiteral(":email"), email);
    c.bind(QStringLiteral(":dominio"), ConjuntoExclusao::formaDominio(email));
    if (!todas)
        c.bind(QStringLiteral(":id_blacklist"), aIdlista);
    const bool achou = c.next();
    // Solta a leitura já: um comando parado no meio seguraria o arquivo.
    c.reset();
    return achou;
}

ConjuntoExclusao TdtmUnsubscribe::carregarConjunto(qint64 aIdlista) {
    ConjuntoExclusao conjunto;
    if (!bancoPronto())
        return conjunto;
    const bool todas = aIdlista == 0 || aIdlista == -1;
    Sqlite::Comando c = conexao().preparar(
        todas ? QStringLiteral("select email from tbblacklist_det")
              : QStringLiteral("select email from tbblacklist_det where id_blacklist = :id"));
    if (!todas)
        c.bind(QStringLiteral(":id"), aIdlista);
    while (c.next())
        conjunto.adicionar(c.valor(0).toString());
    return conjunto;
}

bool TdtmUnsubscribe::gravarEntrada(qint64 id_blacklist, const QString& email, const QString& data,
                                    const QString& origem, const QString& obs) {
    return TdtmBanco::instancia()->InserirTbRegistro(
        kTabelaDet, QList<QPair<QString, QString>>{
                        {QStringLiteral("id_blacklist"), QString::number(id_blacklist)},
                        {QStringLiteral("email"), email},
                        {QStringLiteral("data"), data},
                        {QStringLiteral("origem"), origem},
                        {QStringLiteral("obs"), obs},
                    });
}

int TdtmUnsubscribe::inserirSemAviso(const QString& email, qint64 id_blacklist, const QDate& aData,
                                     const QString& aOrigem, const QString& aObs) {
    static const QRegularExpression separadores(QStringLiteral("[\r\n,;]"));
    const QStringList itens = email.trimmed().split(separadores, Qt::SkipEmptyParts);
    const QString data = dataParaTexto(aData);
    int inseridos = 0;
    bool falhou = false;
    for (const QString& bruto : itens) {
        const QString item = bruto.trimmed();
        if (item.isEmpty())
            continue;
        if (emailJaExiste(id_blacklist, item))
            continue;
        if (gravarEntrada(id_blacklist, item, data, aOrigem, aObs)) {
            ++inseridos;
            addlog(QStringLiteral("Novo descadastramento: ") + item);
        } else {
            falhou = true;
        }
    }
    return falhou ? -1 : inseridos;
}

int TdtmUnsubscribe::inserirDescadastramento(const QString& email, qint64 id_blacklist,
                                             const QDate& aData, const QString& aOrigem,
                                             const QString& aObs) {
    if (!naLinhaPropria()) {
        int r = -1;
        QMetaObject::invokeMethod(
            this, [&] { r = inserirDescadastramento(email, id_blacklist, aData, aOrigem, aObs); },
            Qt::BlockingQueuedConnection);
        return r;
    }
    if (!bancoPronto())
        return -1;
    // Uma transação para o lote: sem ela cada endereço esperaria o disco sozinho.
    // Já dentro de uma (quem chamou abriu), esta não começa e tudo segue na de fora.
    Sqlite::Transacao transacao(conexao());
    const int r = inserirSemAviso(email, id_blacklist, aData, aOrigem, aObs);
    if (transacao.iniciada() && !transacao.confirmar())
        return -1;
    if (r != 0)
        emit entradasMudaram();
    return r;
}

// ---- listas --------------------------------------------------------------------------

RegistroLista TdtmUnsubscribe::lerLista(Sqlite::Comando& c) {
    RegistroLista r;
    r.id_blacklist = c.valor(QStringLiteral("id_blacklist")).toLongLong();
    r.nome = c.valor(QStringLiteral("nome")).toString();
    if (r.nome.isNull())
        r.nome = QLatin1String("");
    r.descricao = c.valor(QStringLiteral("descricao")).toString();
    return r;
}

qint64 TdtmUnsubscribe::criarLista(const QString& nome, const QString& descricao, QString* erro) {
    Sqlite::Comando c = conexao().preparar(
        QStringLiteral("insert into tbblacklist (nome, descricao) values (:nome, :descricao)"));
    c.bind(QStringLiteral(":nome"), nome);
    c.bind(QStringLiteral(":descricao"), descricao);
    if (!c.valido() || !c.step()) {
        if (erro)
            *erro = c.valido() ? c.erro() : conexao().ultimoErro();
        return 0;
    }
    return conexao().ultimoIdInserido();
}

bool TdtmUnsubscribe::insertBlackList(const QString& nome, const QString& descricao) {
    if (!bancoPronto()) {
        msgErro(QStringLiteral("O banco de dados não está disponível."));
        return false;
    }
    bool ok = true;
    if (getIDBlackList(nome) == 0) {
        QString erro;
        if (criarLista(nome, descricao, &erro) == 0) {
            msgErro(erro);
            ok = false;
        }
    }
    emit listasMudaram();
    return ok;
}

void TdtmUnsubscribe::getBlackList(qint64 id_blacklist) {
    gBlackList = {};
    if (!bancoPronto())
        return;
    Sqlite::Comando c = conexao().preparar(QStringLiteral(
        "select id_blacklist, nome, descricao from tbblacklist where id_blacklist = :id"));
    c.bind(QStringLiteral(":id"), id_blacklist);
    if (c.next())
        gBlackList = lerLista(c);
}

void TdtmUnsubscribe::getBlackListByName(const QString& nome) {
    gBlackList = {};
    if (!bancoPronto())
        return;
    Sqlite::Comando c = conexao().preparar(
        QStringLiteral("select id_blacklist, nome, descricao from tbblacklist where nome = :nome "
                       "order by id_blacklist limit 1"));
    c.bind(QStringLiteral(":nome"), nome);
    if (c.next())
        gBlackList = lerLista(c);
}

qint64 TdtmUnsubscribe::getIDBlackList(const QString& nome) {
    if (!bancoPronto())
        return 0;
    Sqlite::Comando c =
        conexao().preparar(QStringLiteral("select id_blacklist from tbblacklist where nome = :nome "
                                          "order by id_blacklist limit 1"));
    c.bind(QStringLiteral(":nome"), nome);
    return c.next() ? c.valor(0).toLongLong() : 0;
}

qint64 TdtmUnsubscribe::garantirLista(const QString& nome) {
    const qint64 id = getIDBlackList(nome);
    if (id != 0 || !bancoPronto())
        return id;
    insertBlackList(nome, QString());
    return getIDBlackList(nome);
}

QList<RegistroLista> TdtmUnsubscribe::listas() {
    QList<RegistroLista> r;
    if (!bancoPronto())
        return r;
    Sqlite::Comando c = TdtmBanco::instancia()->consultaBlackList();
    while (c.next())
        r << lerLista(c);
    return r;
}

qint64 TdtmUnsubscribe::contarEntradas(qint64 id_blacklist) {
    if (!bancoPronto())
        return -1;
    Sqlite::Comando c = conexao().preparar(
        QStringLiteral("select count(*) from tbblacklist_det where id_blacklist = :id"));
    c.bind(QStringLiteral(":id"), id_blacklist);
    return c.next() ? c.valor(0).toLongLong() : -1;
}

bool TdtmUnsubscribe::InserirTbRegistro(const QString& tabela, const QStringList& linhas) {
    return TdtmBanco::instancia()->InserirTbRegistro(tabela, linhas);
}

bool TdtmUnsubscribe::existeOutraLista(const QString& nome, qint64 menos) {
    Sqlite::Comando c = conexao().preparar(
        QStringLiteral("select 1 from tbblacklist where nome = :nome and id_blacklist <> :id"));
    c.bind(QStringLiteral(":nome"), nome);
    c.bind(QStringLiteral(":id"), menos);
    return c.next();
}

// ---- ações da aba --------------------------------------------------------------------

qint64 TdtmUnsubscribe::novaLista() {
    const QString nome = primeiraLinha(entradaTexto(QStringLiteral("Informe o nome da lista:")));
    if (nome.isEmpty())
        return 0;
    if (!bancoPronto()) {
        msgErro(QStringLiteral("O banco de dados não está disponível."));
        return 0;
    }
    // Duas listas com o mesmo nome deixariam a escolha por nome (no envio) ambígua.
    if (getIDBlackList(nome) != 0) {
        msgAviso(QStringLiteral("Já existe uma lista chamada \"%1\".").arg(nome));
        return 0;
    }
    QString erro;
    const qint64 id = criarLista(nome, QString(), &erro);
    if (id == 0)
        msgErro(QStringLiteral("Não foi possível criar a lista.\\n\\n") + erro);
    emit listasMudaram();
    return id;
}

bool TdtmUnsubscribe::alterarLista(qint64 id_blacklist, const QString& nome) {
    const QString novo = nome.trimmed();
    if (novo.isEmpty() || !bancoPronto())
        return false;
    if (existeOutraLista(novo, id_blacklist)) {
        msgAviso(QStringLiteral("Já existe uma lista chamada \"%1\".").arg(novo));
        return false;
    }
    Sqlite::Comando c = conexao().preparar(
        QStringLiteral("update tbblacklist set nome = :nome where id_blacklist = :id"));
    c.bind(QStringLiteral(":nome"), novo);
    c.bind(QStringLiteral(":id"), id_blacklist);
    if (!c.valido() || !c.step()) {
        msgErro(QStringLiteral("Não foi possível gravar a alteração.\\n\\n") +
                (c.valido() ? c.erro() : conexao().ultimoErro()));
        return false;
    }
    return true;
}

bool TdtmUnsubscribe::renomearLista(qint64 id_blacklist) {
    getBlackList(id_blacklist);
    if (gBlackList.vazio())
        return false;
    const QString atual = gBlackList.nome;
    const QString nome =
        primeiraLinha(entradaTexto(QStringLiteral("Informe o nome da lista:"), atual));
    if (nome.isEmpty() || nome == atual)
        return false;
    const bool ok = alterarLista(id_blacklist, nome);
    emit listasMudaram();
    return ok;
}

bool TdtmUnsubscribe::apagarLista(qint64 id_blacklist) {
    const qint64 qtd = contarEntradas(id_blacklist);
    if (qtd > 0) {
        msgErro(QStringLiteral("Antes de apagar uma lista, exclua os e-mails que estão "
                               "cadastrados nela"));
        return false;
    }
    bool ok = qtd == 0;
    if (ok) {
        Sqlite::Comando c =
            conexao().preparar(QStringLiteral("delete from tbblacklist where id_blacklist = :id"));
        c.bind(QStringLiteral(":id"), id_blacklist);
        ok = c.valido() && c.step();
    }
    if (!ok)
        msgErro(QStringLiteral("Houve um problema para excluir. Por favor tente novamente"));
    emit listasMudaram();
    return ok;
}

int TdtmUnsubscribe::adicionarEmails(qint64 id_blacklist) {
    getBlackList(id_blacklist);
    if (gBlackList.vazio()) {
        msgAviso(QStringLiteral("Selecione antes a lista que vai receber os e-mails."));
        return 0;
    }
    const QString texto = entradaTexto(
        QStringLiteral("Cole os e-mails que deseja inserir na lista (um em cada linha): ") +
        gBlackList.nome);
    QStringList linhas;
    for (const QString& l : linhasDe(texto)) {
        const QString t = l.trimmed();
        if (!t.isEmpty() && t.contains(QLatin1Char('@')))
            linhas << t;
    }
    if (linhas.isEmpty() || !bancoPronto())
        return 0;

    // Colagens grandes (milhares de linhas) andam sob a janela de progresso.
    const bool grande = linhas.size() > 500;
    if (grande)
        setProgress(QStringLiteral("Inserindo e-mails na lista de exclusão"), int(linhas.size()),
                    QStringLiteral("Total: ") + formatarMilhar(linhas.size()));
    const QDate hoje = QDate::currentDate();
    int total = 0;
    bool falhou = false;
    {
        Sqlite::Transacao transacao(conexao());
        for (qsizetype i = 0; i < linhas.size(); ++i) {
            const int n = inserirSemAviso(linhas.at(i), id_blacklist, hoje,
                                          QLatin1String(kOrigemManual), QString());
            if (n < 0)
                falhou = true;
            else
                total += n;
            if (grande) {
                stepProgress((i + 1) % 100 == 0
                                 ? QStringLiteral("Processados: ") + formatarMilhar(i + 1)
                                 : QString());
                if (progressCancelou())
                    break; // o que entrou até aqui fica
            }
        }
        if (transacao.iniciada() && !transacao.confirmar())
            falhou = true;
    }
    if (grande)
        fecharProgress();
    if (falhou)
        msgErro(QStringLiteral("Alguns e-mails não puderam ser gravados na lista."));
    emit entradasMudaram();
    return total;
}

bool TdtmUnsubscribe::excluirEntrada(qint64 id_blacklist_det) {
    if (!bancoPronto())
        return false;
    Sqlite::Comando ler = conexao().preparar(
        QStringLiteral("select email from tbblacklist_det where id_blacklist_det = :id"));
    ler.bind(QStringLiteral(":id"), id_blacklist_det);
    if (!ler.next())
        return false;
    const QString email = ler.valor(0).toString();
    ler.reset();
    addlog(QStringLiteral("Excluído: ") + email);
    Sqlite::Comando apagar = conexao().preparar(
        QStringLiteral("delete from tbblacklist_det where id_blacklist_det = :id"));
    apagar.bind(QStringLiteral(":id"), id_blacklist_det);
    const bool ok = apagar.valido() && apagar.step();
    if (!ok)
        msgErro(QStringLiteral("Houve um problema para excluir. Por favor tente novamente"));
    emit entradasMudaram();
    return ok;
}

bool TdtmUnsubscribe::alterarEntrada(qint64 id_blacklist_det, const QString& coluna,
                                     const QString& valor) {
    // A coluna vai para o texto do comando: só as três que a grade edita.
    static const QStringList editaveis = {QStringLiteral("email"), QStringLiteral("data"),
                                          QStringLiteral("origem")};
    if (!editaveis.contains(coluna) || !bancoPronto())
        return false;
    if (coluna == QLatin1String("email") && valor.trimmed().isEmpty())
        return false;
    Sqlite::Comando c = conexao().preparar(
        QStringLiteral("update tbblacklist_det set %1 = :valor where id_blacklist_det = :id")
            .arg(coluna));
    c.bind(QStringLiteral(":valor"), coluna == QLatin1String("email") ? valor.trimmed() : valor);
    c.bind(QStringLiteral(":id"), id_blacklist_det);
    if (!c.valido() || !c.step()) {
        msgErro(QStringLiteral("Não foi possível gravar a alteração.\\n\\n") +
                (c.valido() ? c.erro() : conexao().ultimoErro()));
        return false;
    }
    return true;
}

void TdtmUnsubscribe::abrirAba() {
    if (!gPodeUsar) {
        if (enderecoServico().isEmpty()) {
            // Abrir a aba não é pedir o serviço: fica registrado, sem janela a cada vez.
            if (!gAvisouSemServico)
                addlog(msgServicoNaoConfigurado());
            gAvisouSemServico = true;
        } else {
            checkuser();
        }
    }
    garantirLista(QLatin1String(kListaGeral));
    msgDica(QStringLiteral("230425"), kDicaAba, 250);
}

void TdtmUnsubscribe::btnSincronizarClick() {
    if (enderecoServico().isEmpty()) {
        msgAviso(msgServicoNaoConfigurado());
        return;
    }
    if (!gPodeUsar) {
        if (msgPergunta(QStringLiteral(
                "É necessário ter uma conta no serviço de descadastramento do Vexilo para poder "
                "usar esta função. Deseja fazer o cadastro agora?")) == mrSim)
            checkuser();
        return;
    }
    ServerGetUserLog(false);
    emit entradasMudaram();
}

void TdtmUnsubscribe::btnSalvarSairClick() {
    if (msgPergunta(QStringLiteral(
            "Se você apagar seus dados, depois precisará gerar um novo código único de "
            "descadastramento. Não será possível obter futuros descadastramentos que ocorram com "
            "os links atuais que tiverem sido distribuídos nas mensagens. Deseja mesmo "
            "continuar?")) != mrSim)
        return;
    if (!ConfigUnsubscribe::existe())
        return;
    if (!ConfigUnsubscribe::apagar()) {
        msgErro(QStringLiteral("Não foi possível apagar o arquivo config_unsubscribe.txt."));
        return;
    }
    processarEventos();
    aguardar(gEsperaAposApagarMs);
    gUsuario.clear();
    gPodeUsar = false;
    gCodUser.clear();
    gEmailUser.clear();
    emit configuracoesMudaram();
}

void TdtmUnsubscribe::salvarTexto(const QString& texto) {
    gTextoDescadastramento = texto;
    salvarConfigs();
    msgInformacao(QStringLiteral("Mensagem de descadastramento salva"), 1);
}

void TdtmUnsubscribe::restaurarPadrao() {
    gTextoDescadastramento = textoPadraoDescadastramento();
    emit configuracoesMudaram();
    salvarConfigs();
}

void TdtmUnsubscribe::mostrarAjuda() {
    msgAjuda(kAjuda);
}

// ---- registro na aba -----------------------------------------------------------------

void TdtmUnsubscribe::addlog(const QString& texto) {
    const QString linha =
        QTime::currentTime().toString(QStringLiteral("HH:mm")) + QStringLiteral("  ") + texto;
    gLinhasLog << linha;
    emit linhaLog(linha);
}

void TdtmUnsubscribe::apagarLog() {
    gLinhasLog.clear();
}

// ---- configurações -------------------------------------------------------------------

void TdtmUnsubscribe::loadConfigs() {
    if (!ConfigUnsubscribe::existe()) {
        addlog(QStringLiteral("A conta de usuário não foi encontrada"));
        return;
    }
    addlog(QStringLiteral("Usuário encontrado no servidor. Carregando conta.."));
    const ConfigUnsubscribe c = ConfigUnsubscribe::ler();
    gCodUser = c.coduser;
    gEmailUser = c.email;
    gUsarLink = c.useLink;
    // Um arquivo de versão antiga, sem o texto, fica com o padrão.
    gTextoDescadastramento =
        c.temUnsubscribeText ? c.unsubscribeText : textoPadraoDescadastramento();
    emit configuracoesMudaram();
    addlog(QStringLiteral("Usuário carregado: ") + gEmailUser + QStringLiteral("(") + gCodUser +
           QStringLiteral(")"));
}

void TdtmUnsubscribe::salvarConfigs() {
    ConfigUnsubscribe c;
    c.coduser = gCodUser;
    c.email = gEmailUser;
    c.useLink = gUsarLink;
    c.unsubscribeText = gTextoDescadastramento;
    if (!c.gravar()) {
        msgErro(QStringLiteral("Não foi possível gravar o arquivo config_unsubscribe.txt."));
        return;
    }
    addlog(QStringLiteral("Configurações de usuário salvas"));
}

QString TdtmUnsubscribe::textoPadraoDescadastramento() {
    return QStringLiteral("Para n&atilde;o receber mais nossas mensagens, <a href=\"") +
           enderecoServico() +
           QStringLiteral("/sair?action=4&email=[[email]]&idlista=1&coduser=#coduser\">"
                          "clique aqui</a> e efetue seu descadastramento");
}

QString TdtmUnsubscribe::blocoDescadastramento(const QString& email) const {
    const QString codigo = gCodUser.trimmed();
    if (!gUsarLink || codigo.isEmpty())
        return {};
    QString bloco = gTextoDescadastramento;
    bloco.replace(QLatin1String("#coduser"), codigo);
    bloco.replace(QLatin1String("[[email]]"), email);
    return bloco;
}

// ---- serviço de descadastramento -----------------------------------------------------

QString TdtmUnsubscribe::enderecoServico() {
    QString base = Links::valor(QLatin1String(kLinkServico)).trimmed();
    while (base.endsWith(QLatin1Char('/')))
        base.chop(1);
    if (!base.isEmpty() && !base.contains(QLatin1String("://")))
        base.prepend(QStringLiteral("https://"));
    return base;
}

QString TdtmUnsubscribe::msgServicoNaoConfigurado() {
    return QStringLiteral("O endereço do serviço de descadastramento não está configurado. "
                          "Informe-o na linha servico_descadastro= do arquivo config_links.txt, "
                          "na pasta do programa.");
}

bool TdtmUnsubscribe::servicoOuAviso() {
    if (!enderecoServico().isEmpty())
        return true;
    addlog(msgServicoNaoConfigurado());
    msgAviso(msgServicoNaoConfigurado());
    return false;
}

bool TdtmUnsubscribe::pedidoFalhou(const RespostaHttp& r, const QString& oQue) {
    if (r.ok)
        return false;
    addlog(oQue + QLatin1Char(' ') + r.erro);
    msgErro(oQue + QStringLiteral("\\n\\n") + r.erro);
    return true;
}

QString TdtmUnsubscribe::valorUsuario(const QString& chave) const {
    const QString prefixo = chave + QLatin1Char('=');
    for (const QString& l : gUsuario)
        if (l.startsWith(prefixo))
            return l.mid(prefixo.size()).trimmed();
    return {};
}

RespostaHttp TdtmUnsubscribe::IDHttpPost(const QString& url, const QString& dados) {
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
    cliente.gTempoConexaoMs = kTempoLimiteMs;
    cliente.gTempoLeituraMs = kTempoLimiteMs;
    return cliente.postMultipart(url, campos);
}

void TdtmUnsubscribe::checkuser() {
    loadConfigs();
    if (!servicoOuAviso())
        return;
    if (!gEmailUser.isEmpty() && !gCodUser.isEmpty()) {
        serverGetUser(gEmailUser, gCodUser);
        return;
    }
    addlog(QStringLiteral("Necessário cadastrar um usuário para usar o serviço de "
                          "descadastramento"));
    const QString resposta =
        primeiraLinha(entradaTexto(QStringLiteral("Informe seu email para criarmos um ID único:")));
    if (!resposta.contains(QLatin1Char('@')) || !resposta.contains(QLatin1Char('.'))) {
        addlog(QStringLiteral("Usuário não cadastrado."));
        return;
    }
    addlog(QStringLiteral("Inserindo um usuário no servidor..."));
    const QString codigo = serverInsertUser(resposta);
    if (codigo.isEmpty()) {
        addlog(QStringLiteral("Usuário não cadastrado."));
        return;
    }
    gEmailUser = resposta;
    gCodUser = codigo;
    emit configuracoesMudaram();
    salvarConfigs();
    addlog(QStringLiteral("Usuário inserido. ID: ") + codigo);
    serverGetUser(resposta, codigo);
    msgInformacao(QStringLiteral(
        "Seu ID único foi criado para o serviço de descadastramento automático (listas de "
        "exclusão). Clique no botão \"Configurações\" na aba \"Lista de exclusão\" para mais "
        "informações"));
}

QString TdtmUnsubscribe::serverInsertUser(const QString& email) {
    if (!servicoOuAviso())
        return {};
    const RespostaHttp r = IDHttpPost(enderecoServico() + QStringLiteral("/sair/user.php"),
                                      QStringLiteral("action=1\nemail=") + email);
    if (pedidoFalhou(r, QStringLiteral("Não foi possível criar o usuário no serviço de "
                                       "descadastramento.")))
        return {};
    const QString codigo = r.texto().trimmed();
    if (!codigoAceitavel(codigo)) {
        const QString erro = QStringLiteral("O serviço de descadastramento respondeu de um jeito "
                                            "inesperado e o usuário não foi criado.");
        addlog(erro);
        msgErro(erro);
        return {};
    }
    return codigo;
}

bool TdtmUnsubscribe::serverGetUser(const QString& email, const QString& coduser) {
    if (!servicoOuAviso())
        return false;
    const RespostaHttp r = IDHttpPost(enderecoServico() + QStringLiteral("/sair/user.php"),
                                      QStringLiteral("action=2\ncoduser=") + coduser +
                                          QStringLiteral("\nemail=") + email);
    if (pedidoFalhou(r, QStringLiteral("Não foi possível confirmar o usuário no serviço de "
                                       "descadastramento.")))
        return false;
    gUsuario.clear();
    for (const QString& l : linhasDe(r.texto()))
        if (!l.trimmed().isEmpty())
            gUsuario << l.trimmed();
    if (valorUsuario(QStringLiteral("erro")).isEmpty()) {
        gPodeUsar = true;
        return true;
    }
    gPodeUsar = false;
    msgErro(QStringLiteral("O usuário ") + email + QStringLiteral(", ID: ") + coduser +
            QStringLiteral(" não existe no serviço online do software Vexilo"));
    if (msgPergunta(QStringLiteral("Você deseja cadstrar um usuário agora?")) == mrSim) {
        gCodUser.clear();
        gEmailUser.clear();
        emit configuracoesMudaram();
        ConfigUnsubscribe::apagar();
        processarEventos();
        aguardar(gEsperaAposApagarMs);
        checkuser();
    }
    return true;
}

void TdtmUnsubscribe::setBaixando(bool valor) {
    if (gBaixando == valor)
        return;
    gBaixando = valor;
    emit baixandoMudou(valor);
}

bool TdtmUnsubscribe::ServerGetUserLog(bool silent) {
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

    // O serviço confirma o usuário com cod_user e email; sem eles, valem os da tela.
    const QString codigo = valorUsuario(QStringLiteral("cod_user")).isEmpty()
                               ? gCodUser
                               : valorUsuario(QStringLiteral("cod_user"));
    const QString email = valorUsuario(QStringLiteral("email")).isEmpty()
                              ? gEmailUser
                              : valorUsuario(QStringLiteral("email"));
    const QString urlProc = enderecoServico() + QStringLiteral("/sair/proc.php");
    const RespostaHttp r = IDHttpPost(urlProc, QStringLiteral("action=2\ncoduser=") + codigo +
                                                   QStringLiteral("\nemail=") + email);
    // Sem a lista baixada, nada é apagado no serviço: os pedidos continuam lá para a
    // próxima vez.
    if (pedidoFalhou(r, QStringLiteral("Não foi possível baixar os descadastramentos do serviço "
                                       "online.")))
        return false;
    if (!bancoPronto()) {
        msgErro(QStringLiteral("O banco de dados não está disponível: os descadastramentos não "
                               "foram baixados."));
        return false;
    }

    bool processou = false;
    bool falhou = false;
    {
        Sqlite::Transacao transacao(conexao());
        for (const QString& linha : linhasDe(r.texto())) {
            // Os nomes que vieram do serviço só servem para achar os três campos; nunca
            // chegam ao texto de um comando.
            QHash<QString, QString> campos;
            for (const QString& campo : linha.split(QStringLiteral(";;"))) {
                const qsizetype igual = campo.indexOf(QLatin1Char('='));
                if (igual > 0)
                    campos.insert(campo.left(igual).trimmed(), campo.mid(igual + 1).trimmed());
            }
            const QString endereco = campos.value(QStringLiteral("email"));
            if (endereco.isEmpty())
                continue;
            QString idTexto = campos.value(QStringLiteral("id_lista"));
            if (idTexto.isEmpty())
                idTexto = QStringLiteral("0");
            getBlackList(idTexto.toLongLong());
            const qint64 idLista = gBlackList.vazio() ? idListaGeral() : gBlackList.id_blacklist;
            processou = true;
            if (idLista == 0 && gBlackList.vazio()) {
                falhou = true; // nem "geral" pôde ser criada
                continue;
            }
            if (emailJaExiste(idLista, endereco))
                continue;
            if (gravarEntrada(idLista, endereco, campos.value(QStringLiteral("datahora")),
                              QLatin1String(kOrigemOnline), QString()))
                addlog(QStringLiteral("Novo descadastramento: ") + endereco);
            else
                falhou = true;
        }
        if (transacao.iniciada() && !transacao.confirmar())
            falhou = true;
    }
    if (!silent)
        msgInformacao(QStringLiteral("Base atualizada"), 1);

    // Apagar no serviço o que não ficou gravado aqui seria perder descadastramentos.
    if (falhou) {
        const QString erro = QStringLiteral("Alguns descadastramentos baixados não puderam ser "
                                            "gravados. Eles continuam no serviço online e virão "
                                            "de novo na próxima sincronização.");
        addlog(erro);
        msgErro(erro);
        return false;
    }
    if (processou) {
        const RespostaHttp apagar =
            IDHttpPost(urlProc, QStringLiteral("action=3\ncoduser=") + codigo);
        if (!pedidoFalhou(apagar, QStringLiteral("Os descadastramentos foram baixados, mas o "
                                                 "serviço online não confirmou a limpeza.")))
            addlog(QStringLiteral("A base online foi sincronizada"));
    }
    if (!gJaBaixouLogOnline) {
        gJaBaixouLogOnline = true;
        ServerDeleteOldLogs();
    }
    return true;
}

bool TdtmUnsubscribe::ServerDeleteOldLogs() {
    if (!servicoOuAviso())
        return false;
    const QString codigo = valorUsuario(QStringLiteral("cod_user")).isEmpty()
                               ? gCodUser
                               : valorUsuario(QStringLiteral("cod_user"));
    const RespostaHttp r = IDHttpPost(enderecoServico() + QStringLiteral("/sair/proc.php"),
                                      QStringLiteral("action=3\ncoduser=") + codigo);
    return !pedidoFalhou(r, QStringLiteral("Não foi possível limpar os registros antigos do "
                                           "serviço de descadastramento."));
}
