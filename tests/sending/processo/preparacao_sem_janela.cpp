// A preparação da campanha sem janela, num processo à parte, para o teste que mata o
// programa no meio (kill -9) e confere que o próximo "Enviar agora" não manda de novo
// para quem já estava na caixa de saída.
//
//   preparacao_sem_janela --pasta DIR --linhas N
//
// Monta uma lista de N destinatários "pessoaI@lista.test" e prepara uma mensagem para
// cada um. Escreve "COMECOU" quando a preparação começou e sai quando ela termina.

#include "compose/CLNegGrid.h"
#include "core/Notificador.h"
#include "core/NotificadorRoteiro.h"
#include "core/Pasta.h"
#include "lists/ListaTrabalho.h"
#include "sending/MensagemMime.h"
#include "sending/PreparacaoCampanha.h"

#include <QCoreApplication>
#include <cstdio>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    const QString pasta = args.value(args.indexOf(QStringLiteral("--pasta")) + 1);
    const int linhas = args.value(args.indexOf(QStringLiteral("--linhas")) + 1).toInt();
    if (pasta.isEmpty() || linhas <= 0) {
        std::fprintf(stderr, "uso: preparacao_sem_janela --pasta DIR --linhas N\n");
        return 2;
    }
    Pasta::definir(pasta);
    NotificadorRoteiro notif;
    instalarNotificador(&notif);
    MensagemMime::iniciar();

    ListaTrabalho lista;
    lista.iniciarLote();
    for (int i = 1; i <= linhas; ++i) {
        const int r = lista.acrescentarLinha();
        lista.setCelula(r, ListaTrabalho::colBase, QStringLiteral("pessoa%1@lista.test").arg(i));
    }
    lista.terminarLote();
    lista.removerLinha(1); // a linha vazia da lista nova

    EntradaPreparacao e;
    e.html = QStringLiteral("<p>Olá #nome</p>");
    e.assunto = QStringLiteral("Queda");
    e.formato = 0;
    CLNegGrid grid(1);
    PreparacaoCampanha p(lista, nullptr, grid);
    QObject::connect(&p, &PreparacaoCampanha::terminou, &app, &QCoreApplication::quit);
    if (!p.EnviaParaOutbox(e, 1))
        return 1;
    std::printf("COMECOU\n");
    std::fflush(stdout);
    return app.exec();
}
