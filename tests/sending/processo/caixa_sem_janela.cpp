// A caixa de saída do Vexilo sem janela, num processo à parte, para os testes que matam
// o programa no meio do envio (kill -9) e conferem o que sobrou no disco.
//
//   caixa_sem_janela --pasta DIR [--processos N]
//
// Usa o banco de verdade (bd.sdb na pasta), a lista de exclusão e o log de atividades, e
// os arquivos da pasta do programa (contas.txt, contas-status.txt, config-outbox.txt,
// caixa de saída). A CA do servidor de teste vem por VEXILO_CA_BUNDLE e a chave das
// senhas por XDG_CONFIG_HOME, do ambiente de quem o inicia. Escreve "PRONTO" quando a
// caixa começou a distribuir. Termina com SIGTERM (gravando o que tem) ou morre com
// SIGKILL (o caso que os testes querem).

#include "core/Pasta.h"
#include "database/LogAtividade.h"
#include "database/TdtmBanco.h"
#include "exclusion/TdtmUnsubscribe.h"
#include "sending/ControladorCaixaSaida.h"
#include "sending/RegistroCaixaSaidaBanco.h"

#include <QCoreApplication>
#include <QSocketNotifier>
#include <csignal>
#include <cstdio>
#include <sys/socket.h>
#include <unistd.h>

namespace {
int gPar[2] = {-1, -1};
void aoSinal(int) {
    const char c = 1;
    [[maybe_unused]] const ssize_t n = ::write(gPar[0], &c, 1);
}
} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    const QString pasta = args.value(args.indexOf(QStringLiteral("--pasta")) + 1);
    if (pasta.isEmpty()) {
        std::fprintf(stderr, "uso: caixa_sem_janela --pasta DIR\n");
        return 2;
    }
    Pasta::definir(pasta);

    TdtmBanco banco;
    banco.DataModuleCreate();
    LogAtividade::instancia()->lerConfig();
    TdtmUnsubscribe listas;
    RegistroCaixaSaidaBanco registro(listas);

    PeriodosCaixaSaida p;
    p.iniciarMs = 3600 * 1000; // a partida é chamada aqui mesmo
    p.exibicaoMs = 50;
    p.apoioOciosoMs = 50;
    p.apoioSemContaMs = 200;
    p.pastaMudouMs = 50;
    p.pausaAposErroMs = 0;
    p.aposFecharMs = 0;
    p.fecharProcessoMs = 20;
    ControladorCaixaSaida caixa(nullptr, p, {}, &registro);
    caixa.operacoesIniciais();
    std::printf("PRONTO\n");
    std::fflush(stdout);

    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, gPar) == 0) {
        auto* n = new QSocketNotifier(gPar[1], QSocketNotifier::Read, &app);
        QObject::connect(n, &QSocketNotifier::activated, &app, [] { QCoreApplication::quit(); });
        struct sigaction sa {};
        sa.sa_handler = aoSinal;
        sigemptyset(&sa.sa_mask);
        sigaction(SIGTERM, &sa, nullptr);
    }
    return app.exec();
}
