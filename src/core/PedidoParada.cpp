/*
 * Turns SIGTERM and SIGINT into a call made from the event loop, using a socket pair. The signal
 * handler only writes one byte into one end. A QSocketNotifier owned by dono watches the other
 * end, reads the byte and calls aoPedir.
 */
#include "core/PedidoParada.h"

#include <QSocketNotifier>
#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

namespace {

int gParSinal[2] = {-1, -1};

void aoSinal(int) {
    // A single write() is all the handler does, since write() may be called from a signal handler
    // and most other calls may not. Its result is ignored.
    const char c = 1;
    [[maybe_unused]] const ssize_t n = ::write(gParSinal[0], &c, 1);
}

} // namespace

void PedidoParada::ligar(QObject* dono, std::function<void()> aoPedir) {
    // The socket pair is made only on the first call; later calls reuse it. If socketpair fails,
    // no handlers are installed and the signals keep their previous behaviour.
    if (gParSinal[0] < 0 && ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, gParSinal) != 0)
        return;
    auto* notificador = new QSocketNotifier(gParSinal[1], QSocketNotifier::Read, dono);
    QObject::connect(notificador, &QSocketNotifier::activated, dono,
                     [aoPedir = std::move(aoPedir)] {
                         char c;
                         // One byte is read for each activation, so each signal leads to one
                         // aoPedir call.
                         [[maybe_unused]] const ssize_t n = ::read(gParSinal[1], &c, 1);
                         aoPedir();
                     });
    struct sigaction sa {};
    sa.sa_handler = aoSinal;
    sigemptyset(&sa.sa_mask);
    // With SA_RESTART, a system call cut short by the signal resumes instead of failing with
    // EINTR.
    sa.sa_flags = SA_RESTART;
    sigaction(SIGTERM, &sa, nullptr);
    sigaction(SIGINT, &sa, nullptr);
}
