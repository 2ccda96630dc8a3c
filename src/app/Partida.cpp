#include "app/Partida.h"

#include "core/LimpadorMemoria.h"
#include "core/Notificador.h"
#include "core/Pasta.h"
#include "core/TdtmPrincipal.h"
#include "core/ui/Aparencia.h"
#include "core/ui/CampoClicavel.h"
#include "core/ui/NotificadorJanelas.h"
#include "core/ui/TfrmMain.h"
#include "core/ui/TfrmSplash.h"
#include "core/ui/VexiloApplication.h"
#include "database/LogAtividade.h"
#include "database/TdtmBanco.h"
#include "database/ui/TfrmLog.h"
#include "exclusion/ModuloExclusao.h"
#include "exclusion/ui/TfrExclusao.h"
#include "lists/ListaTrabalho.h"
#include "lists/ui/TfrmLista.h"
#include "sending/CLConta.h"
#include "sending/Campanha.h"
#include "sending/ControladorCaixaSaida.h"
#include "sending/RegistroCaixaSaidaBanco.h"
#include "sending/ui/ResumoNaJanelaPrincipal.h"
#include "sending/ui/TfrCamposCampanha.h"
#include "sending/ui/TfrContas.h"
#include "sending/ui/TfrmCaixaSaida.h"
#include "sending/ui/TfrmContas2.h"

#include <QBoxLayout>
#include <QFormLayout>
#include <QSocketNotifier>
#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

namespace {
// SIGTERM/SIGINT (fim de sessão, Ctrl+C no terminal) viram um pedido normal de fechar
// a janela principal, para que o encerramento salve o que precisa salvar.
int gParSinal[2] = {-1, -1};

void aoSinal(int) {
    const char c = 1;
    [[maybe_unused]] const ssize_t n = ::write(gParSinal[0], &c, 1);
}

void instalarSinais(TfrmMain* principal) {
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, gParSinal) != 0)
        return;
    auto* notificador = new QSocketNotifier(gParSinal[1], QSocketNotifier::Read, principal);
    QObject::connect(notificador, &QSocketNotifier::activated, principal, [principal] {
        char c;
        [[maybe_unused]] const ssize_t n = ::read(gParSinal[1], &c, 1);
        principal->close();
    });
    struct sigaction sa {};
    sa.sa_handler = aoSinal;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    sigaction(SIGTERM, &sa, nullptr);
    sigaction(SIGINT, &sa, nullptr);
}
} // namespace

struct Partida::Dados {
    std::unique_ptr<TfrmMain> frmMain;
    std::unique_ptr<TdtmBanco> dtmBanco;
    std::unique_ptr<ModuloExclusao> exclusao;
    std::unique_ptr<RegistroCaixaSaidaBanco> registroCaixa;
    std::unique_ptr<TdtmPrincipal> dtmPrincipal;
    std::unique_ptr<TfrmCaixaSaida> frmCaixaSaida;
    std::unique_ptr<NotificadorJanelas> notificador;
    std::unique_ptr<TfrmSplash> splash;
};

Partida::Partida(const QStringList& argumentos) : d(std::make_unique<Dados>()) {
    // 1. janela principal (a criação só cuida de si mesma)
    d->frmMain = std::make_unique<TfrmMain>();
    frmMain = d->frmMain.get();
    // 2. banco de dados, antes de qualquer módulo que leia as tabelas
    d->dtmBanco = std::make_unique<TdtmBanco>();
    dtmBanco = d->dtmBanco.get();
    dtmBanco->DataModuleCreate();
    // o registro de atividades e as listas de exclusão usam a mesma conexão
    LogAtividade::instancia()->lerConfig();
    // o selo do menu: uma a mais por linha gravada no log, zerado quando o usuário vê
    QObject::connect(LogAtividade::instancia(), &LogAtividade::inserido, frmMain,
                     [m = frmMain](const QList<qint64>& ids) {
                         for (qsizetype i = 0; i < ids.size(); ++i)
                             m->logInc();
                     });
    QObject::connect(LogAtividade::instancia(), &LogAtividade::zerado, frmMain,
                     &TfrmMain::logZerar);
    d->exclusao = std::make_unique<ModuloExclusao>();
    d->registroCaixa = std::make_unique<RegistroCaixaSaidaBanco>(d->exclusao->listas);
    // 3. tela de abertura, só quando reaberto pelo verificador
    try {
        if (TfrmSplash::pedida(argumentos)) {
            d->splash = std::make_unique<TfrmSplash>(frmMain);
            frmMain->frmSplash = d->splash.get();
        }
    } catch (...) {
    }
    // 4. módulo de aplicação e as janelas de aviso
    d->dtmPrincipal = std::make_unique<TdtmPrincipal>();
    dtmPrincipal = d->dtmPrincipal.get();
    d->notificador = std::make_unique<NotificadorJanelas>();
    notificador = d->notificador.get();
    notificador->criarJanelas();
    instalarNotificador(notificador);

    // a caixa de saída: janela escondida que já começa a trabalhar (partida atrasada)
    d->frmCaixaSaida = std::make_unique<TfrmCaixaSaida>(
        nullptr, PeriodosCaixaSaida{}, ControladorCaixaSaida::Relogio{}, d->registroCaixa.get());
    TfrmCaixaSaida* caixa = d->frmCaixaSaida.get();
    frmCaixaSaida = caixa;
    ligarCaixaSaidaNaJanelaPrincipal(frmMain, caixa);
    ControladorCaixaSaida* c = caixa->controlador();
    frmMain->ganchos.showCaixaSaida = [caixa] { caixa->exibir(); };
    frmMain->ganchos.salvarContasStatus = [c] { c->salvarContasStatus(); };
    c->setLimpadorMemoria(frmMain->limpador);
    // Toda gravação de conta (ativar, desativar, mudar limites) chega aos contadores.
    // Pela fila: quem grava pode estar no meio de outra coisa.
    CLConta::atualizarCaixaSaida = [c] {
        QMetaObject::invokeMethod(c, &ControladorCaixaSaida::contasAlteradas, Qt::QueuedConnection);
    };
    frmMain->limpador->statusCaixaSaida = [c] { return c->statusTexto(); };
    frmMain->limpador->pararTimer60 = [c] { c->pararTimer60(); };

    montarAbas();
}

// As abas da página "Novo email" e os passos de carregar e salvar de cada uma.
void Partida::montarAbas() {
    GanchosMain& g = frmMain->ganchos;

    auto* campos = new TfrCamposCampanha(frmMain->tabMensagem);
    frmMain->tabMensagem->layout()->addWidget(campos);

    // "Para:": o resumo da lista de destinatários; um clique leva à lista
    auto* linhaPara = new QWidget(frmMain->tabMensagem);
    auto* formPara = new QFormLayout(linhaPara);
    formPara->setContentsMargins(0, 0, 0, 0);
    auto* edtPara = new CampoClicavel(linhaPara);
    edtPara->setObjectName(QStringLiteral("edtPara"));
    edtPara->setPlaceholderText(QStringLiteral("Clique aqui para informar os destinatários"));
    formPara->addRow(QStringLiteral("Para:"), edtPara);
    frmMain->tabMensagem->layout()->addWidget(linhaPara);

    // a lista de destinatários nasce no primeiro uso
    TfrmMain* m = frmMain;
    auto lista = [m]() {
        if (!m->formDestinatarios)
            m->formDestinatarios =
                TfrmLista::openFrmLista(m->tabDestinatarios, !m->gIgnorarLastFile);
        return m->formDestinatarios;
    };
    g.ExibirAbaDestinatarios = [lista] { lista()->ExibirAbaDestinatarios(); };
    g.listaEditada = [m] { return m->formDestinatarios && m->formDestinatarios->listaEditada(); };
    g.updateCampoPara = [m, edtPara] {
        edtPara->setText(m->formDestinatarios ? m->formDestinatarios->textoPara() : QString());
    };
    QObject::connect(edtPara, &CampoClicavel::clicado, m, [m, lista] {
        m->mostrarAba(TfrmMain::abaDestinatarios);
        lista()->edtParaClick();
    });
    static_cast<QBoxLayout*>(frmMain->tabMensagem->layout())->addStretch(1);
    g.carregarUltimaCampanha = [] { Campanha::instancia().carregar(); };
    g.salvarCampanha = [] { Campanha::instancia().salvar(); };

    instalarDialogoConta();
    auto* contas = new TfrContas(frmMain->tabContas);
    frmMain->tabContas->layout()->addWidget(contas);
    g.carregarContas = [contas] { contas->carregarContasGrid(); };

    auto* exclusao = new TfrExclusao(&d->exclusao->controlador, frmMain->tabExclusao);
    frmMain->tabExclusao->layout()->addWidget(exclusao);
    g.prepararExclusao = [exclusao] { exclusao->prepararExclusao(); };
    g.loadConfigsExclusao = [c = &d->exclusao->configuracoes] { c->loadConfigs(); };

    g.showLog = [] { TfrmLog::exibir(); };
}

Partida::~Partida() {
    // primeiro a caixa de saída: as linhas de envio terminam o arquivo em mãos e ainda
    // registram no log, com o banco e os ganchos no lugar
    CLConta::atualizarCaixaSaida = nullptr;
    if (d->frmCaixaSaida) {
        frmMain->limpador->statusCaixaSaida = nullptr;
        frmMain->limpador->pararTimer60 = nullptr;
        frmCaixaSaida = nullptr;
        d->frmCaixaSaida.reset();
    }
    instalarNotificador(nullptr);
    TfrmLog::liberar();
    frmMain->frmSplash = nullptr;
    d->splash.reset();
    d->frmMain.reset();
    d->notificador.reset();
    d->dtmPrincipal.reset();
    d->registroCaixa.reset();
    d->exclusao.reset();
    d->dtmBanco.reset();
}

void Partida::mostrar() {
    frmMain->show();
}

int executarVexilo(int argc, char** argv) {
    VexiloApplication app(argc, argv);
    app.setApplicationName(QStringLiteral("Vexilo"));
    app.setOrganizationName(QStringLiteral("Vexilo"));
    // fechar a janela principal encerra o programa, mesmo com janelas de aviso escondidas
    app.setQuitOnLastWindowClosed(false);
    aplicarAparencia(app);
    const QStringList argumentos = app.arguments();
    Pasta::inicializar(argumentos);

    int codigo = 0;
    {
        Partida partida(argumentos);
        instalarSinais(partida.frmMain);
        partida.mostrar();
        codigo = app.exec();
    }
    return codigo;
}
