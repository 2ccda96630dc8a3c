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
#include "sending/CLConta.h"
#include "sending/CLNegEmail.h"
#include "sending/ThApoioEmail.h"
#include "sending/ThEmail.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFileSystemWatcher>
#include <QHash>
#include <QMutexLocker>
#include <QPointer>
#include <QThread>
#include <algorithm>

namespace {

const QString kEmail = QStringLiteral("email");
const QString kMaxHora = QStringLiteral("maxhora");
const QString kMaxDia = QStringLiteral("maxdia");
const QString kQtdHora = QStringLiteral("qtdhora");
const QString kQtdDia = QStringLiteral("qtddia");
const QString kHoraAtual = QStringLiteral("horaatual");
const QString kDiaAtual = QStringLiteral("diaatual");

// O controlador que responde ao gancho das contas. Um só por programa; nos testes, o
// mais novo.
QPointer<ControladorCaixaSaida> gDonoGancho;

// Endereço -> ativa, na ordem do contas.txt; vale a primeira linha de cada endereço,
// como em CLConta::carregarConta.
struct ContaLida {
    QString email;
    bool ativa = false;
    int maxHora = 0;
    int maxDia = 0;
};

QList<ContaLida> lerContas() {
    QList<ContaLida> r;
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
        r.append({email, c.ativa(), c.gMaxHora, c.gMaxDia});
    }
    return r;
}

QString registroNovo(const QString& email, int hora, int dia, int maxHora, int maxDia) {
    return QStringLiteral("[email]%1;[qtdhora]0;[qtddia]0;[horaatual]%2;[diaatual]%3;"
                          "[maxhora]%4;[maxdia]%5;")
        .arg(email)
        .arg(hora)
        .arg(dia)
        .arg(maxHora)
        .arg(maxDia);
}

int lerInt(const QString& texto, bool* ok) {
    return texto.trimmed().toInt(ok);
}

} // namespace

ControladorCaixaSaida::ControladorCaixaSaida(QObject* parent, const PeriodosCaixaSaida& periodos,
                                             Relogio relogio)
    : QObject(parent), tmIniciar(this), Timer1(this), timer60(this), tmRestart(this),
      tmTravamentoCheck(this), gPeriodos(periodos), gRelogio(std::move(relogio)),
      gTmPastaMudou(this) {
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
    connect(&tmIniciar, &QTimer::timeout, this, &ControladorCaixaSaida::tmIniciarTimer);
    connect(&Timer1, &QTimer::timeout, this, &ControladorCaixaSaida::Timer1Timer);
    connect(&timer60, &QTimer::timeout, this, &ControladorCaixaSaida::timer60Timer);
    connect(&tmRestart, &QTimer::timeout, this, &ControladorCaixaSaida::tmRestartTimer);
    connect(&tmTravamentoCheck, &QTimer::timeout, this,
            &ControladorCaixaSaida::tmTravamentoCheckTimer);
    connect(&gTmPastaMudou, &QTimer::timeout, this, &ControladorCaixaSaida::updateStatus);
    tmIniciar.start();
    Timer1.start();
    timer60.start();
    tmTravamentoCheck.start();

    // Toda gravação de conta (ativar, desativar, mudar limites) chega aqui e os contadores
    // acompanham. Pela fila: quem grava pode estar no meio de outra coisa.
    gDonoGancho = this;
    CLConta::atualizarCaixaSaida = [] {
        ControladorCaixaSaida* c = gDonoGancho.data();
        if (!c)
            return;
        QMetaObject::invokeMethod(
            c,
            [c] {
                if (!c->iniciado())
                    return; // a partida vai ler as contas de qualquer jeito
                c->setContasEnvio();
                c->showContasStatus();
                c->updateStatus();
                c->acordarApoio();
            },
            Qt::QueuedConnection);
    };
}

ControladorCaixaSaida::~ControladorCaixaSaida() {
    pararTudo();
    if (gDonoGancho.data() == this || gDonoGancho.isNull()) {
        CLConta::atualizarCaixaSaida = nullptr;
        gDonoGancho = nullptr;
    }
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
    processos.clear(); // o destrutor de ThEmail espera com a fila de eventos andando
    if (gIniciado)
        salvarContasStatus();
}

QDateTime ControladorCaixaSaida::agora() const {
    return gRelogio ? gRelogio() : QDateTime::currentDateTime();
}

// ---------------------------------------------------------------------------- partida

void ControladorCaixaSaida::tmIniciarTimer() {
    operacoesIniciais();
}

void ControladorCaixaSaida::operacoesIniciais() {
    if (gIniciado)
        return;
    gIniciado = true;
    tmIniciar.stop();

    checkReopen();
    updateStatus();
    loadContasStatus();
    setContasEnvio();
    showContasStatus();

    CatalogoOutbox::abrir(gNegConfig);
    setConfigs();
    processosIniciar();

    {
        QMutexLocker l(&gTrava);
        gMinuto = agora().time().minute();
    }

    QDir().mkpath(Pasta::caixaSaida());
    gVigiaPasta = new QFileSystemWatcher(this);
    gVigiaPasta->addPath(Pasta::caixaSaida());
    connect(gVigiaPasta, &QFileSystemWatcher::directoryChanged, this,
            &ControladorCaixaSaida::pastaMudou);

    gApoio->start();
    updateStatus();
    ajustaConfigs();
}

void ControladorCaixaSaida::checkReopen() {
    const std::optional<ConfigTemporariaOutbox::Recado> recado = ConfigTemporariaOutbox::ler();
    if (!recado)
        return;
    {
        QMutexLocker l(&gTrava);
        gMinuto = recado->minuto;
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
    if (garantirListaErrosEnvio) {
        try {
            gIdErrosBlacklist = garantirListaErrosEnvio();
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
        gPausaSegundos = CatalogoOutbox::pausaEntreConexoes(gNegConfig);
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
    // O caminho vem antes da leitura: sem arquivo, a primeira gravação o cria.
    NegFileData novo;
    novo.gFileDatapath = Pasta::caminho(kNomeContasStatus);
    novo.openFile(novo.gFileDatapath);
    QMutexLocker l(&gTrava);
    gContasAtivas = novo;
    if (gLastIndex >= gContasAtivas.gFileData.size())
        gLastIndex = 0;
}

void ControladorCaixaSaida::setContasEnvio() {
    const QList<ContaLida> contas = lerContas();
    const QDateTime dh = agora();
    const int hora = dh.time().hour();
    const int dia = dh.date().day();
    {
        QMutexLocker l(&gTrava);
        NegFileData& d = gContasAtivas;
        for (const ContaLida& c : contas) {
            int i = d.findLine(kEmail, c.email, true);
            if (!c.ativa) {
                if (i >= 0)
                    d.deleteLine(i);
                continue;
            }
            if (i < 0) {
                d.gFileData.append(registroNovo(c.email, hora, dia, c.maxHora, c.maxDia));
                i = int(d.gFileData.size()) - 1;
            } else if (d.getLineValue(i, kDiaAtual).isEmpty()) {
                d.editLine(i, kQtdHora, QStringLiteral("0"));
                d.editLine(i, kQtdDia, QStringLiteral("0"));
                d.editLine(i, kHoraAtual, QString::number(hora));
                d.editLine(i, kDiaAtual, QString::number(dia));
            }
            d.editLine(i, kMaxHora, QString::number(c.maxHora));
            d.editLine(i, kMaxDia, QString::number(c.maxDia));
        }
        if (gLastIndex >= d.gFileData.size())
            gLastIndex = 0;
    }
    salvarContasStatus();
}

void ControladorCaixaSaida::showContasStatus() {
    try {
        QHash<QString, bool> ativas;
        for (const ContaLida& c : lerContas())
            ativas.insert(c.email, c.ativa);
        {
            QMutexLocker l(&gTrava);
            NegFileData& d = gContasAtivas;
            for (int i = 0; i < d.gFileData.size();) {
                const QString email = d.getLineValue(i, kEmail).trimmed();
                if (!email.isEmpty() && ativas.value(email, false)) {
                    ++i;
                    continue;
                }
                d.deleteLine(i);
            }
            if (gLastIndex >= d.gFileData.size())
                gLastIndex = 0;
        }
        salvarContasStatus();
    } catch (...) {
        // A próxima atualização desenha de novo.
    }
    emitirContas();
}

void ControladorCaixaSaida::zeraGridContas() {
    emit contasMudaram({});
}

void ControladorCaixaSaida::zerarStatus(const QString& contaEmail) {
    const QDateTime dh = agora();
    {
        QMutexLocker l(&gTrava);
        const int i = gContasAtivas.findLine(kEmail, contaEmail.trimmed(), true);
        if (i >= 0) {
            gContasAtivas.editLine(i, kQtdHora, QStringLiteral("0"));
            gContasAtivas.editLine(i, kQtdDia, QStringLiteral("0"));
            gContasAtivas.editLine(i, kHoraAtual, QString::number(dh.time().hour()));
            gContasAtivas.editLine(i, kDiaAtual, QString::number(dh.date().day()));
        }
    }
    salvarContasStatus();
    loadContasStatus();
    setContasEnvio();
    showContasStatus();
    acordarApoio();
}

bool ControladorCaixaSaida::salvarContasStatus() {
    // Cópia sob a trava, gravação fora dela: o distribuidor não espera o disco. Todas as
    // gravações saem desta linha, uma depois da outra, então uma cópia velha nunca cobre
    // uma nova.
    NegFileData copia;
    {
        QMutexLocker l(&gTrava);
        copia = gContasAtivas;
    }
    if (copia.gFileDatapath.isEmpty())
        return false;
    return copia.saveFileData();
}

QList<LinhaContaStatus> ControladorCaixaSaida::linhasDosRegistros() const {
    QList<LinhaContaStatus> r;
    for (int i = 0; i < gContasAtivas.gFileData.size(); ++i) {
        LinhaContaStatus linha;
        linha.email = gContasAtivas.getLineValue(i, kEmail).trimmed();
        if (linha.email.isEmpty())
            continue;
        linha.maxHora = gContasAtivas.getLineValue(i, kMaxHora).trimmed().toInt();
        linha.maxDia = gContasAtivas.getLineValue(i, kMaxDia).trimmed().toInt();
        linha.qtdHora = gContasAtivas.getLineValue(i, kQtdHora).trimmed().toInt();
        linha.qtdDia = gContasAtivas.getLineValue(i, kQtdDia).trimmed().toInt();
        r.append(linha);
    }
    return r;
}

QList<LinhaContaStatus> ControladorCaixaSaida::linhasContas() const {
    QMutexLocker l(&gTrava);
    return linhasDosRegistros();
}

int ControladorCaixaSaida::qtdContasAtivas() const {
    return int(linhasContas().size());
}

void ControladorCaixaSaida::emitirContas() {
    emit contasMudaram(linhasContas());
}

QString ControladorCaixaSaida::textoMaximo(int maximo) {
    if (maximo == 0)
        return QStringLiteral("ilimitado");
    return formatarMilharZero(maximo);
}

// ------------------------------------------------------------------ escolha de conta

QString ControladorCaixaSaida::getContaEnvio(int qtdEmails) {
    QString conta;
    QList<LinhaContaStatus> linhas;
    {
        QMutexLocker l(&gTrava);
        conta = getContaEnvioTravado(qtdEmails);
        if (!conta.isEmpty())
            linhas = linhasDosRegistros();
    }
    // A grade mostra a contagem nova; pela fila, quando quem chamou é o distribuidor.
    if (!conta.isEmpty())
        naLinhaDaCaixa([this, linhas] { emit contasMudaram(linhas); });
    return conta;
}

void ControladorCaixaSaida::naLinhaDaCaixa(std::function<void()> acao) {
    if (QThread::currentThread() == thread())
        acao();
    else
        QMetaObject::invokeMethod(this, std::move(acao), Qt::QueuedConnection);
}

QString ControladorCaixaSaida::getContaEnvioTravado(int qtdEmails) {
    const QDateTime dh = agora();
    const int dia = dh.date().day();
    const int hora = dh.time().hour();
    const int minutoAgora = dh.time().minute();
    // A janela horária é nomeada pela hora em que começou: antes do minuto de virada
    // ainda vale a janela que começou na hora anterior.
    const int janela = minutoAgora >= gMinuto ? hora : (hora + 23) % 24;

    NegFileData& d = gContasAtivas;
    const int n = int(d.gFileData.size());
    if (gLastIndex >= n || gLastIndex < 0)
        gLastIndex = 0;
    for (int i = gLastIndex; i < n; ++i) {
        const QString email = d.getLineValue(i, kEmail).trimmed();
        if (email.isEmpty())
            continue;
        // Na pausa entre conexões: segue para a próxima conta. Não dorme aqui: com a
        // trava segura, dormir pararia os processos; o distribuidor é quem espera.
        if (contaEmPausa(email))
            continue;
        gLastIndex = i + 1;
        bool ok[6];
        const int maxHora = lerInt(d.getLineValue(i, kMaxHora), &ok[0]);
        const int maxDia = lerInt(d.getLineValue(i, kMaxDia), &ok[1]);
        int qtdHora = lerInt(d.getLineValue(i, kQtdHora), &ok[2]);
        int qtdDia = lerInt(d.getLineValue(i, kQtdDia), &ok[3]);
        int horaAtual = lerInt(d.getLineValue(i, kHoraAtual), &ok[4]);
        int diaAtual = lerInt(d.getLineValue(i, kDiaAtual), &ok[5]);
        // Um registro estragado não tranca as outras contas: fica de fora desta volta.
        if (!std::all_of(std::begin(ok), std::end(ok), [](bool b) { return b; }))
            continue;

        if (diaAtual != dia) {
            qtdHora = 0;
            qtdDia = 0;
            horaAtual = janela;
            diaAtual = dia;
        } else if (horaAtual != janela) {
            qtdHora = 0;
            horaAtual = janela;
        }

        // 0 é sem limite, como o diálogo de contas promete.
        const bool cabeDia = maxDia == 0 || maxDia >= qtdDia + qtdEmails;
        const bool cabeHora = maxHora == 0 || maxHora >= qtdHora + qtdEmails;
        if (!cabeDia || !cabeHora)
            continue; // as viradas só são gravadas junto com uma escolha

        d.editLine(i, kQtdHora, QString::number(qtdHora + qtdEmails));
        d.editLine(i, kQtdDia, QString::number(qtdDia + qtdEmails));
        d.editLine(i, kHoraAtual, QString::number(horaAtual));
        d.editLine(i, kDiaAtual, QString::number(diaAtual));

        const QString prefixo = email + QLatin1Char('=');
        const QString entrada = prefixo + dh.toString(Qt::ISODateWithMs);
        auto it = std::find_if(gListaPausa.begin(), gListaPausa.end(),
                               [&](const QString& e) { return e.startsWith(prefixo); });
        if (it != gListaPausa.end())
            *it = entrada;
        else
            gListaPausa.append(entrada);
        return email;
    }
    return {};
}

void ControladorCaixaSaida::devolverConta(const QString& conta, int qtdEmails) {
    const int i = gContasAtivas.findLine(kEmail, conta, true);
    if (i < 0)
        return;
    bool okH = false;
    bool okD = false;
    const int qtdHora = lerInt(gContasAtivas.getLineValue(i, kQtdHora), &okH);
    const int qtdDia = lerInt(gContasAtivas.getLineValue(i, kQtdDia), &okD);
    if (okH)
        gContasAtivas.editLine(i, kQtdHora, QString::number(std::max(0, qtdHora - qtdEmails)));
    if (okD)
        gContasAtivas.editLine(i, kQtdDia, QString::number(std::max(0, qtdDia - qtdEmails)));
}

bool ControladorCaixaSaida::contaEmPausa(const QString& conta) {
    gPausaEmSegundos = false;
    if (gPausaSegundos == 0)
        return false;
    const QString prefixo = conta + QLatin1Char('=');
    for (const QString& e : std::as_const(gListaPausa)) {
        if (!e.startsWith(prefixo))
            continue;
        const QDateTime ultima = QDateTime::fromString(e.mid(prefixo.size()), Qt::ISODateWithMs);
        if (!ultima.isValid())
            return false;
        if (ultima.secsTo(agora()) <= gPausaSegundos) {
            gPausaEmSegundos = true;
            return true;
        }
        return false;
    }
    return false;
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

void ControladorCaixaSaida::liberar(const QString& arquivo) {
    QMutexLocker l(&gTrava);
    gListaFiles.remove(arquivo);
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
        // Esperando com a fila de eventos andando: o processo pode estar pedindo à linha
        // da interface que grave o log dele.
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

void ControladorCaixaSaida::guardarEstado(bool pausadoAgora) {
    if (gNegConfig.gNegFileData.gFileDatapath.isEmpty())
        CatalogoOutbox::abrir(gNegConfig);
    gNegConfig.setConfigById(QStringLiteral("2"), CatalogoOutbox::textoEstado(pausadoAgora));
}

void ControladorCaixaSaida::pausar(bool aPausa) {
    {
        QMutexLocker l(&gTrava);
        gPausado = aPausa;
        gPausaMostrada = -1;
    }
    guardarEstado(aPausa);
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
    int qtdTotal = 0;
    int qtdMsg = 0;
    QStringList projetos;
    try {
        negEmail->getOutboxStatus(qtdTotal, qtdMsg, projetos);
    } catch (...) {
        return;
    }
    int contas = 0;
    {
        QMutexLocker l(&gTrava);
        // Os arquivos nas mãos de um processo ainda vão descontar um da espera quando
        // terminarem: contam junto, senão a espera chegaria a zero antes da hora.
        int emMaos = 0;
        for (const Processo& p : gListaProcessos)
            if (!p.th->gFileName.isEmpty())
                ++emMaos;
        gQtdAguardandoAtual = qtdTotal + emMaos;
        contas = int(linhasDosRegistros().size());
        gNovidade = true;
        gAcordarApoio.wakeAll();
    }
    emit statusCaixa(qtdTotal, qtdMsg, projetos, contas);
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
    return gPausaEmSegundos;
}

int ControladorCaixaSaida::minuto() const {
    QMutexLocker l(&gTrava);
    return gMinuto;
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
    // Um ciclo novo: a vigia e a gravação por minuto voltam (a limpeza de memória pode
    // tê-las desligado no ciclo anterior).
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
    ++gQtdEnvios;
    emit envioAdicionado(
        agora().toString(QStringLiteral("HH:mm")) + QStringLiteral(" - ") + mensagem, gQtdEnvios);
}

void ControladorCaixaSaida::logErroAdd(const QString& mensagem) {
    ++gQtdErrosLista;
    emit erroAdicionado(agora().toString(QStringLiteral("HH:mm")) + QStringLiteral(" - ") +
                            mensagem,
                        gQtdErrosLista);
}

void ControladorCaixaSaida::zerarLogEnvios() {
    gQtdEnvios = 0;
    emit enviosZerados();
}

void ControladorCaixaSaida::zerarLogErros() {
    gQtdErrosLista = 0;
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
    // Uma rajada de gravações ou de apagamentos vira uma contagem só.
    novoArquivo();
}

// --------------------------------------------------------------- temporizadores

void ControladorCaixaSaida::Timer1Timer() {
    bool piscar = false;
    {
        QMutexLocker l(&gTrava);
        piscar = gBlinkAguardando;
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
    int qtd = 0;
    {
        QMutexLocker l(&gTrava);
        qtd = gQtdAguardandoAtual;
    }
    const bool mudou = qtd != gLastQtd;
    if (mudou)
        gLastQtd = qtd;
    emit updateQtd(qtd, mudou);
}

void ControladorCaixaSaida::timer60Timer() {
    if (!gIniciado)
        return;
    salvarContasStatus();
    if (CatalogoOutbox::quantidadeProcessosValida(gMaximoProcessos))
        gNegConfig.setConfigById(QStringLiteral("1"), gMaximoProcessos.trimmed());
    processosIniciar();
    updateStatus();
}

void ControladorCaixaSaida::tmRestartTimer() {
    {
        QMutexLocker l(&gTrava);
        const bool algumOcupado =
            std::any_of(gListaProcessos.begin(), gListaProcessos.end(),
                        [](const Processo& p) { return !p.th->gFileName.isEmpty(); });
        if (algumOcupado)
            return;
        if (!gListaFiles.isEmpty()) {
            // Os arquivos que ficaram (autenticação, conexão) voltam a ser oferecidos.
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
        parado = qtd == gQtdAguardando && qtd != 0 && gEnviando && !gPausaEmSegundos;
    }
    if (parado) {
        tmTravamentoCheck.stop();
        ligarLimpezaMemoria();
    } else {
        gQtdAguardando = qtd;
    }
}
