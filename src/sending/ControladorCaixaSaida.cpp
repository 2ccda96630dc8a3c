#include "sending/ControladorCaixaSaida.h"

#include "core/LimpadorMemoria.h"
#include "core/Notificador.h"
#include "core/Pasta.h"
#include "core/Util.h"
#include "core/plataforma.h"
#include "records/CatalogoOutbox.h"
#include "records/ConfigOutbox.h"
#include "records/ConfigTemporariaOutbox.h"
#include "sending/ArquivoContas.h"
#include "sending/ArquivoSaida.h"
#include "sending/CLConta.h"
#include "sending/CLNegEmail.h"
#include "sending/EsperaCondicao.h"
#include "sending/ThApoioEmail.h"
#include "sending/ThEmail.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QHash>
#include <QMutexLocker>
#include <QThread>
#include <algorithm>

namespace {

// As contas de contas.txt, na ordem do arquivo; vale a primeira linha de cada endereço,
// como em CLConta::carregarConta. A impressão muda quando servidor, porta, usuário ou
// senha mudam: uma conta editada volta na hora, mesmo se estava em espera.
QList<ContaAtiva> lerContas() {
    QList<ContaAtiva> r;
    QSet<QString> vistos;
    for (const QString& linha : ArquivoContas::lerLinhas()) {
        const QString email = ArquivoContas::primeiroCampo(linha);
        if (email.isEmpty() || vistos.contains(email))
            continue;
        vistos.insert(email);
        CLConta c;
        // Uma linha com um campo que não converte carrega só até ali, como na leitura da
        // conta pelo endereço: vale o que foi lido.
        c.carregarLinha(linha);
        ContaAtiva a;
        a.email = email;
        a.ativa = c.ativa();
        a.maxHora = c.gMaxHora;
        a.maxDia = c.gMaxDia;
        QCryptographicHash h(QCryptographicHash::Sha256);
        for (const QString& campo : {c.gServidor, c.gPorta, c.gNomeUsuario, c.gSenha}) {
            h.addData(campo.toUtf8());
            h.addData(QByteArrayView("\0", 1));
        }
        a.impressao = h.result();
        r.append(a);
    }
    return r;
}

QString quandoCurto(const QDateTime& quando, const QDateTime& agora) {
    return quando.toString(quando.date() == agora.date() ? QStringLiteral("HH:mm")
                                                         : QStringLiteral("dd/MM HH:mm"));
}

} // namespace

ControladorCaixaSaida::ControladorCaixaSaida(QObject* parent, const PeriodosCaixaSaida& periodos,
                                             Relogio relogio, RegistroCaixaSaida* registro)
    : QObject(parent), tmIniciar(this), Timer1(this), timer60(this), tmRestart(this),
      tmTravamentoCheck(this), gPeriodos(periodos), gRelogio(std::move(relogio)),
      gRegistro(registro), gRodizio(gRelogio),
      gEntregues(Pasta::caminho(RegistroEntregues::kNomeArquivo)),
      gAgenda(QDir(Pasta::caixaSaida()).filePath(AgendaTentativas::kNomeArquivo)),
      gTmPastaMudou(this), gTmRelatos(this), gTmGravarEstado(this), gModeloEnvios(1000, this),
      gModeloErros(1000, this) {
    qRegisterMetaType<LinhaContaStatus>();
    qRegisterMetaType<QList<LinhaContaStatus>>();

    negEmail = std::make_unique<CLNegEmail>(this);
    gApoio = std::make_unique<ThApoioEmail>(*this);
    loadConfig();

    tmIniciar.setSingleShot(true);
    tmIniciar.setInterval(gPeriodos.iniciarMs);
    Timer1.setInterval(gPeriodos.exibicaoMs);
    timer60.setInterval(gPeriodos.minutoMs);
    tmRestart.setInterval(gPeriodos.restartMs);
    tmTravamentoCheck.setInterval(gPeriodos.travamentoMs);
    gTmPastaMudou.setSingleShot(true);
    gTmPastaMudou.setInterval(gPeriodos.pastaMudouMs);
    gTmRelatos.setInterval(gPeriodos.relatosMs);
    gTmGravarEstado.setSingleShot(true);
    connect(&tmIniciar, &QTimer::timeout, this, &ControladorCaixaSaida::tmIniciarTimer);
    connect(&Timer1, &QTimer::timeout, this, &ControladorCaixaSaida::Timer1Timer);
    connect(&timer60, &QTimer::timeout, this, &ControladorCaixaSaida::timer60Timer);
    connect(&tmRestart, &QTimer::timeout, this, &ControladorCaixaSaida::tmRestartTimer);
    connect(&tmTravamentoCheck, &QTimer::timeout, this,
            &ControladorCaixaSaida::tmTravamentoCheckTimer);
    connect(&gTmPastaMudou, &QTimer::timeout, this, &ControladorCaixaSaida::updateStatus);
    connect(&gTmRelatos, &QTimer::timeout, this, &ControladorCaixaSaida::gravarRelatos);
    connect(&gTmGravarEstado, &QTimer::timeout, this, &ControladorCaixaSaida::gravarEstado);
    tmIniciar.start();
    Timer1.start();
    timer60.start();
    tmTravamentoCheck.start();
    gTmRelatos.start();
    gDesdeGravacao.start();
}

ControladorCaixaSaida::~ControladorCaixaSaida() {
    pararTudo();
}

void ControladorCaixaSaida::pararTudo() {
    gEncerrando = true;
    tmIniciar.stop();
    Timer1.stop();
    timer60.stop();
    tmRestart.stop();
    tmTravamentoCheck.stop();
    gTmPastaMudou.stop();
    if (gApoio) {
        gApoio->parar();
        gApoio->wait();
    }
    // Cada processo termina o arquivo que tem; os que não foram pegos ficam na pasta para
    // a próxima vez.
    std::vector<Processo> processos;
    {
        QMutexLocker l(&gTrava);
        processos.swap(gListaProcessos);
    }
    for (Processo& p : processos)
        p.th->fechar();
    processos.clear();
    gTmRelatos.stop();
    gravarRelatos();
    gTmGravarEstado.stop();
    if (gIniciado)
        gravarEstado();
}

QDateTime ControladorCaixaSaida::agora() const {
    return gRelogio ? gRelogio() : QDateTime::currentDateTime();
}

// ---------------------------------------------------------------------------- partida

void ControladorCaixaSaida::tmIniciarTimer() {
    operacoesIniciais();
}

void ControladorCaixaSaida::abrirRegistros() {
    const QString pasta = Pasta::caixaSaida();
    QDir().mkpath(pasta);
    ArquivoSaida::removerTemporariosOrfaos(pasta);

    gEntregues.abrir();
    // O que foi aceito e ficou na pasta (o programa caiu entre o aceite e o apagar, ou o
    // arquivo não deixa apagar): tenta de novo; o que não sair fica anotado e nunca é
    // entregue de novo.
    const QDir dir(pasta);
    for (const QString& nome : gEntregues.aceitos()) {
        const QString caminho = dir.filePath(nome);
        if (!QFileInfo::exists(caminho)) {
            gEntregues.apagado(nome);
            continue;
        }
        if (QFile::remove(caminho)) {
            gEntregues.apagado(nome);
        } else {
            RelatoEnvio r;
            r.erro = true;
            r.linha = QStringLiteral("O arquivo \"%1\" já foi enviado, mas não pôde ser apagado "
                                     "da caixa de saída. Ele não será enviado de novo.")
                          .arg(nome);
            r.temLog = true;
            r.log = {ThEmail::kCodigoErro, agora(), 0, nome, r.linha};
            relatar(r);
        }
    }
    // Entregas que uma queda deixou fora do log: entram agora, uma vez só (o que já
    // chegou ao log antes da queda não entra de novo).
    const QList<RegistroEntregues::Entrega> fora = gEntregues.foraDoLog();
    if (!fora.isEmpty() && gRegistro) {
        QList<EventoLog> faltam;
        QHash<QString, int> vistas;
        for (const RegistroEntregues::Entrega& e : fora) {
            const QString chave = e.log.data.toString(Qt::ISODate) + QChar(0) + e.log.item +
                                  QChar(0) + e.log.descricao;
            const int jaNoLog = gRegistro->contarNoLog(e.log);
            if (++vistas[chave] > jaNoLog)
                faltam << e.log;
        }
        if (faltam.isEmpty() || gRegistro->registrarLog(faltam))
            gEntregues.marcarNoLog(fora);
    }
    gEntregues.compactar(pasta);

    gAgenda.carregar();
    const QStringList arquivos = CLNegEmail::arquivosCaixaSaida();
    QSet<QString> nomes;
    for (const QString& a : arquivos)
        nomes.insert(QFileInfo(a).fileName());
    gAgenda.podar(nomes);
    gAgenda.salvarSeMudou();
}

void ControladorCaixaSaida::operacoesIniciais() {
    if (gIniciado)
        return;
    gIniciado = true;
    tmIniciar.stop();

    abrirRegistros();
    checkReopen();
    loadContasStatus();
    setContasEnvio();
    showContasStatus();
    updateStatus();

    CatalogoOutbox::abrir(gNegConfig);
    setConfigs();
    processosIniciar();

    {
        QMutexLocker l(&gTrava);
        gRodizio.setMinuto(agora().time().minute());
    }

    gVigiaPasta = new QFileSystemWatcher(this);
    gVigiaPasta->addPath(Pasta::caixaSaida());
    connect(gVigiaPasta, &QFileSystemWatcher::directoryChanged, this,
            &ControladorCaixaSaida::pastaMudou);

    gApoio->start();
    emit agendaMudou();
    ajustaConfigs();
}

void ControladorCaixaSaida::checkReopen() {
    const std::optional<ConfigTemporariaOutbox::Recado> recado = ConfigTemporariaOutbox::ler();
    if (!recado)
        return;
    {
        QMutexLocker l(&gTrava);
        gRodizio.setMinuto(recado->minuto);
    }
    emit mostrarJanela(recado->cxVisivel);
    QTimer::singleShot(gPeriodos.apagarRecadoMs, this, [] { ConfigTemporariaOutbox::apagar(); });
}

void ControladorCaixaSaida::ajustaConfigs() {
    const CatalogoOutbox::Ajuste ajuste = CatalogoOutbox::ajustaConfigs(gNegConfig);
    if (ajuste.mudou())
        setConfigs();
}

// ------------------------------------------------------------------ config_outbox.txt

void ControladorCaixaSaida::loadConfig() {
    if (gRegistro) {
        try {
            gIdErrosBlacklist = gRegistro->idListaErrosEnvio();
        } catch (...) {
        }
    }
    emit saveErrorsMudou(ConfigOutbox::lerSaveErrors());
}

void ControladorCaixaSaida::saveConfig(bool saveErrors) {
    ConfigOutbox::gravarSaveErrors(saveErrors);
    loadConfig();
}

// ------------------------------------------------------------------------ catálogo

void ControladorCaixaSaida::setConfigs() {
    // Antes da partida o catálogo ainda não foi aberto (a pausa pode vir antes dela).
    if (gNegConfig.gNegFileData.gFileDatapath.isEmpty())
        CatalogoOutbox::abrir(gNegConfig);
    if (const std::optional<int> qtd = CatalogoOutbox::quantidadeProcessos(gNegConfig)) {
        gMaximoProcessos = QString::number(*qtd);
        emit maximoProcessosMudou(gMaximoProcessos);
    }
    const bool pausadaAgora = CatalogoOutbox::pausada(gNegConfig);
    const bool evitar = CatalogoOutbox::evitarTravamentos(gNegConfig);
    {
        QMutexLocker l(&gTrava);
        gPausado = pausadaAgora;
        gRodizio.setPausaEntreConexoes(CatalogoOutbox::pausaEntreConexoes(gNegConfig));
        gEvitarTravamentos = evitar;
        gNovidade = true;
        gAcordarApoio.wakeAll();
    }
    emit estadoPausa(pausadaAgora);
    emit antiTravamentoMudou(evitar);
    emit catalogoMudou();
}

void ControladorCaixaSaida::setAntiTravamento(bool marcado) {
    if (gNegConfig.gNegFileData.gFileDatapath.isEmpty())
        CatalogoOutbox::abrir(gNegConfig);
    gNegConfig.setConfigById(QStringLiteral("4"),
                             marcado ? QStringLiteral("sim") : QStringLiteral("não"));
    setConfigs();
}

// ------------------------------------------------------------------------ contadores

void ControladorCaixaSaida::loadContasStatus() {
    QMutexLocker l(&gTrava);
    // O caminho vem antes da leitura: sem arquivo, a primeira gravação o cria.
    gRodizio.carregar(Pasta::caminho(kNomeContasStatus));
    gContasMudaram = true;
}

void ControladorCaixaSaida::setContasEnvio() {
    const QList<ContaAtiva> contas = lerContas();
    {
        QMutexLocker l(&gTrava);
        gRodizio.alinhar(contas);
        gContasMudaram = true;
    }
    salvarContasStatus();
}

void ControladorCaixaSaida::showContasStatus() {
    try {
        const QList<ContaAtiva> contas = lerContas();
        {
            QMutexLocker l(&gTrava);
            gRodizio.removerSem(contas);
        }
        salvarContasStatus();
    } catch (...) {
        // A próxima atualização desenha de novo.
    }
    emitirContas();
}

void ControladorCaixaSaida::contasAlteradas() {
    if (!gIniciado)
        return; // a partida vai ler as contas de qualquer jeito
    setContasEnvio();
    showContasStatus();
    updateStatus();
    // Um máximo maior pode fazer caber um arquivo que estava sendo pulado.
    QMutexLocker l(&gTrava);
    gRelistar = true;
    gNovidade = true;
    gAcordarApoio.wakeAll();
}

void ControladorCaixaSaida::zeraGridContas() {
    emit contasMudaram({});
}

void ControladorCaixaSaida::zerarStatus(const QString& contaEmail) {
    {
        QMutexLocker l(&gTrava);
        gRodizio.zerar(contaEmail.trimmed());
    }
    salvarContasStatus();
    loadContasStatus();
    setContasEnvio();
    showContasStatus();
    acordarApoio();
}

bool ControladorCaixaSaida::salvarContasStatus() {
    // Cópia sob a trava, gravação fora dela: o distribuidor não espera o disco. As
    // gravações vão uma de cada vez (gTravaGravacao), cópia e gravação juntas, então uma
    // cópia velha nunca cobre uma nova, venha de que linha vier.
    QMutexLocker g(&gTravaGravacao);
    NegFileData copia;
    {
        QMutexLocker l(&gTrava);
        copia = gRodizio.registros();
    }
    if (copia.gFileDatapath.isEmpty())
        return false;
    gDesdeGravacao.restart();
    return copia.saveFileData();
}

void ControladorCaixaSaida::estadoMudou() {
    // Contadores e agenda vão ao disco logo, mas no máximo uma vez por intervalo: uma
    // mudança depois de um tempo quieto é gravada na hora, na linha de quem mudou (a
    // reserva de uma conta chega ao disco antes de o arquivo ir ao servidor, e um kill
    // logo depois do envio não a perde); as que vêm em rajada esperam o resto do
    // intervalo e vão juntas.
    if (gEstadoSujo.exchange(true))
        return;
    qint64 passou = 0;
    {
        QMutexLocker g(&gTravaGravacao);
        passou = gDesdeGravacao.elapsed();
    }
    if (passou >= gPeriodos.gravarEstadoMs) {
        gEstadoSujo = false;
        salvarContasStatus();
        // A agenda das tentativas é da linha da caixa.
        naLinhaDaCaixa([this] { gAgenda.salvarSeMudou(); });
        return;
    }
    naLinhaDaCaixa([this] {
        if (gTmGravarEstado.isActive())
            return;
        qint64 desde = 0;
        {
            QMutexLocker g(&gTravaGravacao);
            desde = gDesdeGravacao.elapsed();
        }
        if (desde >= gPeriodos.gravarEstadoMs)
            gravarEstado();
        else
            gTmGravarEstado.start(int(gPeriodos.gravarEstadoMs - desde));
    });
}

void ControladorCaixaSaida::gravarEstado() {
    gEstadoSujo = false;
    salvarContasStatus();
    if (gAgenda.salvarSeMudou())
        return;
}

QList<LinhaContaStatus> ControladorCaixaSaida::linhasDosRegistros() const {
    return gRodizio.linhas();
}

QList<LinhaContaStatus> ControladorCaixaSaida::linhasContas() const {
    QMutexLocker l(&gTrava);
    return linhasDosRegistros();
}

int ControladorCaixaSaida::qtdContasAtivas() const {
    QMutexLocker l(&gTrava);
    return gRodizio.qtdContas();
}

void ControladorCaixaSaida::emitirContas() {
    QList<LinhaContaStatus> linhas;
    {
        QMutexLocker l(&gTrava);
        gContasMudaram = false;
        linhas = linhasDosRegistros();
    }
    emit contasMudaram(linhas);
}

QString ControladorCaixaSaida::textoMaximo(int maximo) {
    if (maximo == 0)
        return QStringLiteral("ilimitado");
    return formatarMilharZero(maximo);
}

void ControladorCaixaSaida::naLinhaDaCaixa(std::function<void()> acao) {
    if (QThread::currentThread() == thread())
        acao();
    else
        QMetaObject::invokeMethod(this, std::move(acao), Qt::QueuedConnection);
}

// ------------------------------------------------------------------ contas dos processos

void ControladorCaixaSaida::devolverConta(const ReservaConta& reserva) {
    if (!reserva.valida() || reserva.qtd <= 0)
        return;
    {
        QMutexLocker l(&gTrava);
        gRodizio.devolver(reserva);
        gContasMudaram = true;
    }
    estadoMudou();
}

QDateTime ControladorCaixaSaida::afastarConta(const QString& conta, MotivoAfastamento motivo,
                                              const QString& resposta, bool* novo) {
    QDateTime ate;
    bool primeiro = false;
    {
        QMutexLocker l(&gTrava);
        primeiro = !gRodizio.afastada(conta);
        ate = gRodizio.afastar(conta, motivo, resposta);
        gContasMudaram = true;
        // O distribuidor procura outra conta na hora para o arquivo que voltou.
        gRelistar = true;
        gNovidade = true;
        gAcordarApoio.wakeAll();
    }
    if (novo)
        *novo = primeiro;
    estadoMudou();
    return ate;
}

void ControladorCaixaSaida::readmitirConta(const QString& conta) {
    {
        QMutexLocker l(&gTrava);
        // Quase sempre não há nada a readmitir: a linha só muda quando havia.
        if (!gRodizio.afastada(conta))
            return;
        gRodizio.readmitir(conta);
        gContasMudaram = true;
    }
    estadoMudou();
}

// -------------------------------------------------------------- arquivos pegos

bool ControladorCaixaSaida::jaPegou(const QString& filename) const {
    QMutexLocker l(&gTrava);
    return gListaFiles.contains(filename);
}

bool ControladorCaixaSaida::reservar(const QString& arquivo) {
    QMutexLocker l(&gTrava);
    if (gListaFiles.contains(arquivo))
        return false;
    gListaFiles.insert(arquivo);
    return true;
}

void ControladorCaixaSaida::liberarTodas() {
    QMutexLocker l(&gTrava);
    gListaFiles.clear();
    gRelistar = true;
    gNovidade = true;
    gAcordarApoio.wakeAll();
}

int ControladorCaixaSaida::qtdReservados() const {
    QMutexLocker l(&gTrava);
    return int(gListaFiles.size());
}

void ControladorCaixaSaida::liberarArquivo(const QString& arquivo) {
    QMutexLocker l(&gTrava);
    if (gListaFiles.remove(arquivo)) {
        // O distribuidor já passou por ele na fila: vai numa lista à parte, servida
        // primeiro, sem listar a pasta de novo.
        gDevolvidos << arquivo;
        gNovidade = true;
        gAcordarApoio.wakeAll();
    }
}

void ControladorCaixaSaida::arquivoSaiu(const QString& arquivo) {
    Q_UNUSED(arquivo)
    // A contagem de espera vem da pasta: a vigia dela também avisa, isto só adianta. O
    // distribuidor não precisa listar a pasta de novo por um arquivo que saiu: a fila dele
    // já passou por ele. Com milhares de arquivos, listar a cada envio pesava mais que o
    // próprio envio.
    recontarEmBreve();
}

void ControladorCaixaSaida::arquivoNovo(const QString& arquivo) {
    Q_UNUSED(arquivo)
    novoArquivo();
}

// ------------------------------------------------------------------- relatos

void ControladorCaixaSaida::relatar(const RelatoEnvio& relato) {
    bool pedir = false;
    {
        QMutexLocker l(&gTravaRelatos);
        gRelatos.append(relato);
        if (gRelatos.size() >= gPeriodos.relatosMaximo && !gGravacaoPedida) {
            gGravacaoPedida = true;
            pedir = true;
        }
    }
    if (relato.erro) {
        QMutexLocker l(&gTrava);
        ++gErros;
    }
    if (pedir)
        QMetaObject::invokeMethod(this, &ControladorCaixaSaida::gravarRelatos,
                                  Qt::QueuedConnection);
}

void ControladorCaixaSaida::gravarRelatos() {
    QList<RelatoEnvio> lote;
    {
        QMutexLocker l(&gTravaRelatos);
        lote.swap(gRelatos);
        gGravacaoPedida = false;
    }
    if (lote.isEmpty())
        return;
    const QDateTime agoraMesmo = agora();
    QStringList envios;
    QStringList erros;
    QList<EventoLog> log;
    QList<RegistroEntregues::Entrega> entregas;
    QStringList errosEnvio;
    for (const RelatoEnvio& r : std::as_const(lote)) {
        // A hora de quando aconteceu, não de quando o lote foi gravado.
        (r.erro ? erros : envios)
            << (r.temLog ? r.log.data : agoraMesmo).toString(QStringLiteral("HH:mm")) +
                   QStringLiteral(" - ") + r.linha;
        if (r.temLog)
            log << r.log;
        if (r.temEntrega)
            entregas << r.entrega;
        errosEnvio << r.errosEnvio;
    }
    if (!envios.isEmpty()) {
        gModeloEnvios.acrescentar(envios);
        emit enviosAdicionados(envios, gModeloEnvios.total());
    }
    if (!erros.isEmpty()) {
        gModeloErros.acrescentar(erros);
        emit errosAdicionados(erros, gModeloErros.total());
    }
    if (gRegistro) {
        try {
            // Um log que falhou não marca as entregas: a próxima partida as grava.
            if (!log.isEmpty() && gRegistro->registrarLog(log))
                gEntregues.marcarNoLog(entregas);
            if (!errosEnvio.isEmpty() && ConfigOutbox::lerSaveErrors())
                gRegistro->registrarErrosEnvio(errosEnvio);
        } catch (...) {
            // O banco que falhou não pode derrubar a caixa de saída.
        }
    } else {
        gEntregues.marcarNoLog(entregas);
    }
    if (gEntregues.tamanho() > RegistroEntregues::kCompactarAcimaDe)
        gEntregues.compactar(Pasta::caixaSaida());
    if (!erros.isEmpty())
        emit agendaMudou();
}

// ------------------------------------------------------------------- processos

void ControladorCaixaSaida::processoCriar(int qtd) {
    for (int k = 0; k < qtd; ++k) {
        auto th = std::make_unique<ThEmail>(*this, this);
        th->gPausaAposErroMs = gPeriodos.pausaAposErroMs;
        th->start();
        QMutexLocker l(&gTrava);
        gListaProcessos.push_back(
            {QStringLiteral("Processo %1").arg(++gContadorProcessos), std::move(th)});
    }
    emit qtdProcessosMudou(qtdProcessos());
    acordarApoio();
}

void ControladorCaixaSaida::processoDeletar(int qtd) {
    for (int k = 0; k < qtd; ++k) {
        ThEmail* th = nullptr;
        {
            QMutexLocker l(&gTrava);
            if (gListaProcessos.empty())
                break;
            th = gListaProcessos.front().th.get();
        }
        // O distribuidor não entrega nada a quem tem o pedido de parada; o arquivo que o
        // processo já tem ele termina antes de parar.
        th->fechar();
        const int fatia = std::clamp(gPeriodos.fecharProcessoMs, 1, 20);
        while (!th->wait(QDeadlineTimer(fatia)))
            QCoreApplication::processEvents();
        std::unique_ptr<ThEmail> fim;
        {
            QMutexLocker l(&gTrava);
            auto it = std::find_if(gListaProcessos.begin(), gListaProcessos.end(),
                                   [th](const Processo& p) { return p.th.get() == th; });
            if (it != gListaProcessos.end()) {
                fim = std::move(it->th);
                gListaProcessos.erase(it);
            }
        }
        fim.reset();
    }
    emit qtdProcessosMudou(qtdProcessos());
    if (gPeriodos.aposFecharMs > 0)
        aguardar(gPeriodos.aposFecharMs);
}

void ControladorCaixaSaida::processosIniciar() {
    // Esperar um processo terminar processa eventos, e outro ajuste pode chegar por eles
    // (timer60, "Aplicar"): ele é refeito quando este terminar.
    if (gEncerrando)
        return;
    if (gAjustandoPool) {
        gReajustar = true;
        return;
    }
    gAjustandoPool = true;
    do {
        gReajustar = false;
        int valor = 0;
        if (!CatalogoOutbox::quantidadeProcessosValida(gMaximoProcessos, &valor)) {
            msgAviso(CatalogoOutbox::kMsgQuantidadeProcessos);
            gMaximoProcessos = QStringLiteral("1");
            emit maximoProcessosMudou(gMaximoProcessos);
            break;
        }
        const int atual = qtdProcessos();
        if (valor < atual)
            processoDeletar(atual - valor);
        else if (valor > atual)
            processoCriar(valor - atual);
        emit aplicarHabilitado(false);
    } while (gReajustar);
    gAjustandoPool = false;
}

int ControladorCaixaSaida::qtdProcessos() const {
    QMutexLocker l(&gTrava);
    return int(gListaProcessos.size());
}

void ControladorCaixaSaida::setMaximoProcessos(const QString& texto) {
    if (texto == gMaximoProcessos)
        return;
    gMaximoProcessos = texto;
    emit aplicarHabilitado(true);
}

void ControladorCaixaSaida::aplicar() {
    // Só um número aceito vai para o catálogo: um valor recusado ficaria lá e voltaria
    // a ser recusado a cada partida.
    if (CatalogoOutbox::quantidadeProcessosValida(gMaximoProcessos)) {
        if (gNegConfig.gNegFileData.gFileDatapath.isEmpty())
            CatalogoOutbox::abrir(gNegConfig);
        if (gNegConfig.setConfigById(QStringLiteral("1"), gMaximoProcessos.trimmed()))
            emit catalogoMudou();
    }
    processosIniciar();
}

void ControladorCaixaSaida::limparMemoria() {
    plataforma::trimMemoria();
    processosIniciar();
}

QStringList ControladorCaixaSaida::linhasProcessos() const {
    QStringList r;
    QMutexLocker l(&gTrava);
    r.reserve(qsizetype(gListaProcessos.size()));
    int n = 0;
    for (const Processo& p : gListaProcessos)
        r << QStringLiteral("Processo %1 \t").arg(++n) + p.th->gLastStatus;
    return r;
}

void ControladorCaixaSaida::reaplicarProcessos() {
    QMetaObject::invokeMethod(
        this, [this] { processosIniciar(); }, Qt::QueuedConnection);
}

void ControladorCaixaSaida::processoLivre() {
    gNovidade = true;
    gAcordarApoio.wakeAll();
}

// --------------------------------------------------------------- pausa e prioridade

void ControladorCaixaSaida::pausar(bool aPausa) {
    {
        QMutexLocker l(&gTrava);
        gPausado = aPausa;
        gPausaMostrada = -1;
    }
    if (gNegConfig.gNegFileData.gFileDatapath.isEmpty())
        CatalogoOutbox::abrir(gNegConfig);
    gNegConfig.setConfigById(QStringLiteral("2"), CatalogoOutbox::textoEstado(aPausa));
    setConfigs();
}

void ControladorCaixaSaida::operacaoPausar() {
    pausar(!pausado());
    // O distribuidor habilita de novo quando tiver visto a mudança.
    emit botaoPausaHabilitado(false);
}

bool ControladorCaixaSaida::pausado() const {
    QMutexLocker l(&gTrava);
    return gPausado;
}

bool ControladorCaixaSaida::definirPrioridade(const QString& linhaProjeto) {
    const QString linha = linhaProjeto.trimmed();
    if (linha.isEmpty()) {
        msgAviso(kSelecioneMensagem);
        return false;
    }
    const QString codigo = linha.section(QLatin1Char('-'), 0, 0).trimmed();
    {
        QMutexLocker l(&gTrava);
        gIdPrioridade = codigo;
        gRelistar = true;
        gNovidade = true;
        gAcordarApoio.wakeAll();
    }
    gLegendaPrioridade = linha;
    emit prioridadeMudou(linha, true);
    return true;
}

void ControladorCaixaSaida::removerPrioridade() {
    {
        QMutexLocker l(&gTrava);
        gIdPrioridade.clear();
        gRelistar = true;
    }
    gLegendaPrioridade.clear();
    emit prioridadeMudou(kSemPrioridade, false);
}

QString ControladorCaixaSaida::prioridade() const {
    QMutexLocker l(&gTrava);
    return gIdPrioridade;
}

// ------------------------------------------------------------------------ situação

void ControladorCaixaSaida::updateStatus() {
    // A contagem de espera sai da pasta, sempre do mesmo jeito: as mensagens que ainda
    // vão sair, também as que estão nas mãos de um processo e as que esperam nova
    // tentativa; não as que já tiveram fim e ficaram presas na pasta.
    QStringList nomes;
    bool chegouNovo = false;
    try {
        const QStringList arquivos = CLNegEmail::arquivosCaixaSaida();
        QSet<QString> contados;
        contados.reserve(arquivos.size());
        for (const QString& a : arquivos) {
            const QString nome = QFileInfo(a).fileName();
            contados.insert(nome);
            chegouNovo = chegouNovo || !gNomesContados.contains(nome);
            if (!gEntregues.jaConcluido(nome))
                nomes << nome;
        }
        gNomesContados.swap(contados);
    } catch (...) {
        return;
    }
    int qtdMsg = 0;
    QStringList projetos;
    CLNegEmail::resumirCampanhas(nomes, qtdMsg, projetos);
    int contas = 0;
    {
        QMutexLocker l(&gTrava);
        gQtdAguardandoAtual = int(nomes.size());
        contas = gRodizio.qtdContas();
        if (chegouNovo)
            ++gGeracaoPasta;
        gNovidade = true;
        gAcordarApoio.wakeAll();
    }
    emit statusCaixa(int(nomes.size()), qtdMsg, projetos, contas);
}

int ControladorCaixaSaida::qtdAguardando() const {
    QMutexLocker l(&gTrava);
    return gQtdAguardandoAtual;
}

QString ControladorCaixaSaida::statusTexto() const {
    QMutexLocker l(&gTrava);
    return gStatus;
}

bool ControladorCaixaSaida::enviando() const {
    QMutexLocker l(&gTrava);
    return gEnviando;
}

bool ControladorCaixaSaida::pausaEmSegundos() const {
    QMutexLocker l(&gTrava);
    return gRodizio.pausaEmSegundos();
}

int ControladorCaixaSaida::minuto() const {
    QMutexLocker l(&gTrava);
    return gRodizio.minuto();
}

void ControladorCaixaSaida::setJanelaVisivel(bool visivel) {
    gJanelaVisivel = visivel;
    if (visivel) {
        gUltimasLinhasProcessos.clear();
        loadConfig();
    }
}

bool ControladorCaixaSaida::mudarStatus(const QString& texto) {
    if (gStatus == texto)
        return false;
    gStatus = texto;
    return true;
}

bool ControladorCaixaSaida::mudarBlink(bool ligado) {
    if (gBlinkAguardando == ligado)
        return false;
    gBlinkAguardando = ligado;
    return true;
}

void ControladorCaixaSaida::mostrarStatus(const QString& texto) {
    naLinhaDaCaixa([this, texto] { emit statusMudou(texto); });
}

void ControladorCaixaSaida::mostrarBlink(bool ligado) {
    naLinhaDaCaixa([this, ligado] {
        gCorVermelha = false;
        emit piscarStatus(ligado);
        if (!ligado)
            emit corStatus(false);
    });
}

void ControladorCaixaSaida::anotarEnvioLigado() {
    // Um ciclo novo: a vigia e o temporizador de um minuto voltam (a limpeza de memória
    // pode tê-los desligado no ciclo anterior).
    naLinhaDaCaixa([this] {
        if (!tmTravamentoCheck.isActive())
            tmTravamentoCheck.start();
        if (!timer60.isActive())
            timer60.start();
    });
}

void ControladorCaixaSaida::ligarLimpezaMemoria() {
    if (LimpadorMemoria* l = gLimpador.load())
        l->ligar();
}

void ControladorCaixaSaida::setLimpadorMemoria(LimpadorMemoria* limpador) {
    gLimpador = limpador;
}

void ControladorCaixaSaida::pararTimer60() {
    timer60.stop();
}

// ------------------------------------------------------------------ Envios e Erros

void ControladorCaixaSaida::logEnvioAdd(const QString& mensagem) {
    const QStringList linha{agora().toString(QStringLiteral("HH:mm")) + QStringLiteral(" - ") +
                            mensagem};
    gModeloEnvios.acrescentar(linha);
    emit enviosAdicionados(linha, gModeloEnvios.total());
}

void ControladorCaixaSaida::logErroAdd(const QString& mensagem) {
    const QStringList linha{agora().toString(QStringLiteral("HH:mm")) + QStringLiteral(" - ") +
                            mensagem};
    gModeloErros.acrescentar(linha);
    emit errosAdicionados(linha, gModeloErros.total());
}

void ControladorCaixaSaida::zerarLogEnvios() {
    gModeloEnvios.zerar();
    emit enviosZerados();
}

void ControladorCaixaSaida::zerarLogErros() {
    gModeloErros.zerar();
    emit errosZerados();
}

// ---------------------------------------------------------------------- acordar

void ControladorCaixaSaida::novoArquivo() {
    {
        QMutexLocker l(&gTrava);
        ++gGeracaoPasta;
        gNovidade = true;
        gAcordarApoio.wakeAll();
    }
    recontarEmBreve();
}

void ControladorCaixaSaida::recontarEmBreve() {
    QMetaObject::invokeMethod(
        this,
        [this] {
            if (!gTmPastaMudou.isActive())
                gTmPastaMudou.start();
        },
        Qt::QueuedConnection);
}

void ControladorCaixaSaida::acordarApoio() {
    QMutexLocker l(&gTrava);
    gNovidade = true;
    gAcordarApoio.wakeAll();
}

void ControladorCaixaSaida::pastaMudou() {
    // Uma rajada de gravações ou de apagamentos vira uma contagem só; é a contagem que
    // vê se chegou arquivo novo (a vigia avisa igual para o que entra e o que sai, e
    // quase sempre é um envio que saiu).
    recontarEmBreve();
}

// ---------------------------------------------------------------- distribuidor

ControladorCaixaSaida::Volta ControladorCaixaSaida::comecarVolta() {
    ++gVoltas;
    Volta v;
    QMutexLocker l(&gTrava);
    v.parar = gParar;
    v.pausado = gPausado;
    v.mostrarPausa = gPausaMostrada != int(gPausado);
    gPausaMostrada = int(gPausado);
    if (v.parar || v.pausado)
        return v;
    for (const Processo& p : gListaProcessos)
        if (p.th->gFileName.isEmpty() && !p.th->gFechar)
            v.livres << p.th.get();
    v.prioridade = gIdPrioridade;
    v.relistar = gRelistar;
    gRelistar = false;
    v.geracaoPasta = gGeracaoPasta;
    v.devolvidos.swap(gDevolvidos);
    return v;
}

void ControladorCaixaSaida::acordarParaParar() {
    QMutexLocker l(&gTrava);
    gParar = true;
    gAcordarApoio.wakeAll();
}

void ControladorCaixaSaida::soltar(const QString& arquivo) {
    QMutexLocker l(&gTrava);
    gListaFiles.remove(arquivo);
}

bool ControladorCaixaSaida::esperarNovidade(int ms) {
    QMutexLocker l(&gTrava);
    if (gParar)
        return false;
    // Uma novidade que chegou enquanto a volta trabalhava não se perde: com ela
    // marcada, nem dorme.
    if (!gNovidade && ms > 0)
        esperarCondicao(gAcordarApoio, gTrava, QDeadlineTimer(ms));
    gNovidade = false;
    return !gParar;
}

ReservaConta ControladorCaixaSaida::escolherConta(int qtd) {
    ReservaConta r;
    {
        QMutexLocker l(&gTrava);
        r = gRodizio.escolher(qtd);
        if (r.valida())
            gContasMudaram = true;
    }
    if (r.valida())
        estadoMudou();
    return r;
}

bool ControladorCaixaSaida::cabeEmAlguma(int qtd) const {
    QMutexLocker l(&gTrava);
    return gRodizio.cabeEmAlguma(qtd);
}

bool ControladorCaixaSaida::arquivoPronto(const QString& arquivo) {
    const QString nome = QFileInfo(arquivo).fileName();
    return !gEntregues.jaConcluido(nome) && gAgenda.pronto(nome, agora());
}

void ControladorCaixaSaida::avisarNaoCabe(const QString& arquivo, int qtd) {
    const QString nome = QFileInfo(arquivo).fileName();
    {
        QMutexLocker l(&gTrava);
        if (gNaoCabem.value(nome, -1) == qtd)
            return;
        gNaoCabem.insert(nome, qtd);
    }
    RelatoEnvio r;
    r.erro = true;
    r.linha = QStringLiteral("A mensagem \"%1\" tem %2 destinatários, mais do que o máximo por "
                             "hora ou por dia de qualquer conta ativa: ela fica na caixa de saída "
                             "até uma conta poder levá-la (aumente o máximo de uma conta em "
                             "\"Contas de envio\"). As outras mensagens seguem.")
                  .arg(nome)
                  .arg(qtd);
    r.temLog = true;
    r.log = {ThEmail::kCodigoErro, agora(), qtd, nome, r.linha};
    relatar(r);
}

bool ControladorCaixaSaida::entregarAoProcesso(ThEmail* th, const QString& arquivo,
                                               const ReservaConta& reserva) {
    bool mudouStatus = false;
    bool mudouBlink = false;
    bool ligouEnvio = false;
    {
        QMutexLocker l(&gTrava);
        // O processo pode ter sido tirado do conjunto enquanto a conta era escolhida.
        const bool existe = std::any_of(gListaProcessos.begin(), gListaProcessos.end(),
                                        [th](const Processo& p) { return p.th.get() == th; });
        if (!existe || !th->gFileName.isEmpty() || th->gFechar)
            return false;
        mudouStatus = mudarStatus(kStatusEnviando);
        mudouBlink = mudarBlink(false);
        if (!gEnviando) {
            gErros = 0;
            ligouEnvio = true;
        }
        gEnviando = true;
        th->gConta = reserva.email;
        th->gReserva = reserva;
        th->gFileName = arquivo;
        th->gLastStatus = QStringLiteral("Mensagem obtida!");
        // Ainda com a trava: solto dela, o processo poderia terminar e ser apagado antes
        // de ser acordado.
        th->acordar();
    }
    if (mudouStatus)
        naLinhaDaCaixa([this] {
            emit ajudaVisivel(false);
            emit statusMudou(kStatusEnviando);
        });
    if (mudouBlink)
        mostrarBlink(false);
    if (ligouEnvio)
        anotarEnvioLigado();
    return true;
}

int ControladorCaixaSaida::semConta() {
    bool mudouStatus = false;
    bool mudouBlink = false;
    QDateTime proxima;
    {
        QMutexLocker l(&gTrava);
        mudouStatus = mudarStatus(kStatusAguardando);
        mudouBlink = mudarBlink(true);
        proxima = gRodizio.proximaMudanca();
    }
    // O "(ajuda)" aparece junto com o texto que ele explica.
    if (mudouStatus)
        naLinhaDaCaixa([this] {
            emit ajudaVisivel(true);
            emit statusMudou(kStatusAguardando);
        });
    if (mudouBlink)
        mostrarBlink(true);
    int espera = gPeriodos.apoioSemContaMs;
    if (proxima.isValid())
        espera = int(std::clamp<qint64>(agora().msecsTo(proxima) + 1, 1, espera));
    return espera;
}

void ControladorCaixaSaida::soTentativasMarcadas(const QDateTime& proxima) {
    const QString texto =
        kStatusTentativas.arg(proxima.isValid() ? quandoCurto(proxima, agora()) : QString());
    bool mudou = false;
    {
        QMutexLocker l(&gTrava);
        mudou = mudarStatus(texto);
    }
    if (mudou)
        mostrarStatus(texto);
}

void ControladorCaixaSaida::fimDaVolta() {
    bool limpar = false;
    bool reiniciar = false;
    QString novoStatus;
    {
        QMutexLocker l(&gTrava);
        // Todas as contas esperando o próximo ciclo: é a hora de limpar a memória
        // (com a opção ligada), mas não quando é só a pausa entre conexões.
        if (gEnviando && gStatus.contains(QLatin1String("Aguardando disponibilidade")) &&
            gEvitarTravamentos && !gRodizio.pausaEmSegundos()) {
            gEnviando = false;
            limpar = true;
        }
        if (gQtdAguardandoAtual == 0 && !gListaFiles.isEmpty()) {
            if (mudarStatus(kStatusSemMensagens))
                novoStatus = kStatusSemMensagens;
            reiniciar = gEnviando && gErros > 0;
        } else if (gQtdAguardandoAtual == 0) {
            if (mudarStatus(kStatusNadaParaEnviar))
                novoStatus = kStatusNadaParaEnviar;
        }
    }
    if (!novoStatus.isEmpty())
        mostrarStatus(novoStatus);
    if (limpar)
        ligarLimpezaMemoria();
    if (reiniciar)
        naLinhaDaCaixa([this] {
            if (!tmRestart.isActive())
                tmRestart.start();
        });
}

// --------------------------------------------------------------- temporizadores

void ControladorCaixaSaida::Timer1Timer() {
    bool piscar = false;
    bool contas = false;
    int qtd = 0;
    {
        QMutexLocker l(&gTrava);
        piscar = gBlinkAguardando;
        contas = gContasMudaram;
        qtd = gQtdAguardandoAtual;
    }
    if (piscar) {
        gCorVermelha = !gCorVermelha;
        emit corStatus(gCorVermelha);
    }
    if (gJanelaVisivel) {
        const QStringList linhas = linhasProcessos();
        if (linhas != gUltimasLinhasProcessos) {
            gUltimasLinhasProcessos = linhas;
            emit processosMudaram(linhas);
        }
    }
    // A grade de contas muda a cada mensagem; a tela acompanha no ritmo do relógio, não
    // no do envio.
    if (contas)
        emitirContas();
    const bool mudou = qtd != gLastQtd;
    if (mudou)
        gLastQtd = qtd;
    emit updateQtd(qtd, mudou);
}

void ControladorCaixaSaida::timer60Timer() {
    if (!gIniciado)
        return;
    // Os contadores já vão ao disco a cada mudança; a cada minuto a agenda também é
    // conferida (uma conta em espera que voltou aparece na grade).
    gravarEstado();
    if (CatalogoOutbox::quantidadeProcessosValida(gMaximoProcessos))
        gNegConfig.setConfigById(QStringLiteral("1"), gMaximoProcessos.trimmed());
    processosIniciar();
    updateStatus();
    {
        QMutexLocker l(&gTrava);
        gContasMudaram = true;
    }
    emit agendaMudou();
}

void ControladorCaixaSaida::tmRestartTimer() {
    // Rede de segurança: um arquivo pego que nenhum processo tem (o processo que o tinha
    // já o devolveu ou terminou) volta a ser oferecido.
    {
        QMutexLocker l(&gTrava);
        const bool algumOcupado =
            std::any_of(gListaProcessos.begin(), gListaProcessos.end(),
                        [](const Processo& p) { return !p.th->gFileName.isEmpty(); });
        if (algumOcupado)
            return;
        if (!gListaFiles.isEmpty()) {
            gListaFiles.clear();
            gRelistar = true;
            gNovidade = true;
            gAcordarApoio.wakeAll();
        }
    }
    tmRestart.stop();
    updateStatus();
}

void ControladorCaixaSaida::tmTravamentoCheckTimer() {
    bool parado = false;
    int qtd = 0;
    {
        QMutexLocker l(&gTrava);
        qtd = gQtdAguardandoAtual;
        parado = qtd == gQtdAguardando && qtd != 0 && gEnviando && !gRodizio.pausaEmSegundos();
    }
    if (parado) {
        tmTravamentoCheck.stop();
        ligarLimpezaMemoria();
    } else {
        gQtdAguardando = qtd;
    }
}
