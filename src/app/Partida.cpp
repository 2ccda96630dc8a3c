#include "app/Partida.h"

#include "app/AbasNovoEmail.h"
#include "app/LigacaoCaixaSaida.h"
#include "app/LigacaoEnvio.h"
#include "app/LigacaoProjeto.h"
#include "app/PassosVexilo.h"
#include "compose/ui/PaginaMensagem.h"
#include "compose/ui/TfrHTMLEditor.h"
#include "core/Notificador.h"
#include "core/Pasta.h"
#include "core/PedidoParada.h"
#include "core/TdtmPrincipal.h"
#include "core/TravaPasta.h"
#include "core/ui/Aparencia.h"
#include "core/ui/NotificadorJanelas.h"
#include "core/ui/TfrmMain.h"
#include "core/ui/TfrmSplash.h"
#include "core/ui/VexiloApplication.h"
#include "database/LogAtividade.h"
#include "database/TdtmBanco.h"
#include "database/ui/TfrmLog.h"
#include "exclusion/ModuloExclusao.h"
#include "sending/ModeloContas.h"
#include "sending/RegistroCaixaSaidaBanco.h"
#include "sending/ui/TfrContas.h"
#include "sending/ui/TfrmCaixaSaida.h"
#include "sending/ui/TfrmContas2.h"
#include "tracking/ui/TfrmTags.h"

#include <QLibraryInfo>
#include <QTranslator>
#include <cstdio>

struct Partida::Dados {
    PassosVexilo passos;
    DialogoContaJanela dialogoConta;
    std::unique_ptr<TfrmMain> frmMain;
    std::unique_ptr<TdtmBanco> dtmBanco;
    std::unique_ptr<ModuloExclusao> exclusao;
    std::unique_ptr<RegistroCaixaSaidaBanco> registroCaixa;
    std::unique_ptr<TdtmPrincipal> dtmPrincipal;
    std::unique_ptr<TfrmCaixaSaida> frmCaixaSaida;
    std::unique_ptr<LigacaoCaixaSaida> ligacaoCaixa;
    std::unique_ptr<NotificadorJanelas> notificador;
    std::unique_ptr<TfrmSplash> splash;
    std::unique_ptr<TfrmTags> frmTags;
    AbasNovoEmail* abas = nullptr; // filho da janela principal
    LigacaoEnvio* envio = nullptr; // filho da janela principal
};

Partida::Partida(const QStringList& argumentos, PassosJanelaPrincipal* passos)
    : d(std::make_unique<Dados>()) {
    // 1. janela principal (a criação só cuida de si mesma); os passos de carregar e
    // fechar ganham quem os faz à medida que as partes nascem, logo abaixo
    d->frmMain = std::make_unique<TfrmMain>(passos ? passos : &d->passos);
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
    frmMain->cmdLog.ligar(frmMain, [] { TfrmLog::exibir(); });
    d->exclusao = std::make_unique<ModuloExclusao>();
    d->registroCaixa = std::make_unique<RegistroCaixaSaidaBanco>(d->exclusao->listas);
    d->passos.configuracoesExclusao = &d->exclusao->configuracoes;
    // a janela de estatísticas nasce escondida e já conta o tempo da atualização
    d->frmTags = std::make_unique<TfrmTags>(dtmBanco->conexao());
    frmTags = d->frmTags.get();
    frmMain->cmdEstatisticas.ligar(frmTags, &TfrmTags::exibir);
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
    frmCaixaSaida = d->frmCaixaSaida.get();
    d->ligacaoCaixa = std::make_unique<LigacaoCaixaSaida>(frmMain, frmCaixaSaida);
    d->passos.caixa = frmCaixaSaida->controlador();

    // as abas da página "Novo email"
    d->abas = new AbasNovoEmail(frmMain, &d->exclusao->controlador, &d->dialogoConta);
    d->passos.abas = d->abas;
    // A grade de contas diz o que a caixa de saída sabe delas (em espera depois de uma
    // recusa, limite atingido).
    QObject::connect(frmCaixaSaida->controlador(), &ControladorCaixaSaida::contasMudaram,
                     d->abas->contas()->modelo(), &ModeloContas::setSituacoesCaixaSaida);
    // "Enviar agora": conferências, diálogo de envio e preparação, com a página do editor
    // como fonte da mensagem. O menu "Campo personalizado" insere no editor dela.
    d->envio = new LigacaoEnvio(frmMain, d->abas, frmCaixaSaida, d->exclusao.get());
    envio = d->envio;
    if (PaginaMensagem* pagina = d->abas->mensagem())
        envio->setDestinoCampos(pagina->frHTMLEditor1);
    // Projetos: os botões no alto da aba "Mensagem" e o item "Nova mensagem".
    projeto = new LigacaoProjeto(frmMain, d->abas);
}

Partida::~Partida() {
    // uma preparação em andamento termina antes da caixa de saída e da lista sumirem
    delete d->envio;
    d->envio = nullptr;
    envio = nullptr;
    // primeiro a caixa de saída: as linhas de envio terminam o arquivo em mãos e ainda
    // registram no log, com o banco e as ligações no lugar
    if (d->frmCaixaSaida) {
        d->passos.caixa = nullptr;
        d->ligacaoCaixa.reset();
        frmCaixaSaida = nullptr;
        d->frmCaixaSaida.reset();
    }
    instalarNotificador(nullptr);
    TfrmLog::liberar();
    frmMain->frmSplash = nullptr;
    d->splash.reset();
    d->passos.abas = nullptr;
    d->abas = nullptr;
    projeto = nullptr;
    frmTags = nullptr;
    d->frmTags.reset();
    d->frmMain.reset();
    d->notificador.reset();
    d->dtmPrincipal.reset();
    d->passos.configuracoesExclusao = nullptr;
    d->registroCaixa.reset();
    d->exclusao.reset();
    d->dtmBanco.reset();
}

void Partida::mostrar() {
    frmMain->show();
}

TfrmLista* Partida::formDestinatarios() const {
    return d->abas ? d->abas->formDestinatarios() : nullptr;
}

int executarVexilo(int argc, char** argv) {
    VexiloApplication app(argc, argv);
    app.setApplicationName(QStringLiteral("Vexilo"));
    app.setOrganizationName(QStringLiteral("Vexilo"));
    // fechar a janela principal encerra o programa, mesmo com janelas de aviso escondidas
    app.setQuitOnLastWindowClosed(false);
    aplicarAparencia(app);
    // Os diálogos do próprio Qt (abrir arquivo, cores, botões padrão) em português. Sem o
    // pacote das traduções, ficam em inglês e o resto segue igual.
    QTranslator traducaoQt;
    if (traducaoQt.load(QLocale(QLocale::Portuguese, QLocale::Brazil), QStringLiteral("qtbase"),
                        QStringLiteral("_"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        app.installTranslator(&traducaoQt);
    const QStringList argumentos = app.arguments();
    Pasta::inicializar(argumentos);
    // Um só Vexilo por pasta do programa: esta janela ou um envio sem janela.
    TravaPasta trava;
    if (!trava.tomar(Pasta::programa(), TravaPasta::Modo::Janela)) {
        std::fprintf(stderr, "%s\n", trava.motivo().toLocal8Bit().constData());
        NotificadorJanelas aviso;
        aviso.criarJanelas();
        aviso.exibirMensagem(trava.motivo(), msgTipoAviso, 0, 0, {});
        return 1;
    }

    int codigo = 0;
    {
        Partida partida(argumentos);
        // Fim de sessão ou Ctrl+C: fecha a janela, e o encerramento salva o que precisa.
        PedidoParada::ligar(partida.frmMain, [m = partida.frmMain] { m->close(); });
        partida.mostrar();
        codigo = app.exec();
    }
    return codigo;
}
