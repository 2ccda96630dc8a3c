/*
 * Collects log lines in a string under one mutex and leaves the writing to standard output to a
 * background thread, so callers only append. The thread wakes every 200 ms, or sooner once more
 * than 1 MiB has piled up. It takes the whole buffer and writes it without holding the lock. aviso
 * skips the queue by flushing and writing while it holds the lock. encerrar sets the stop flag,
 * wakes the thread and joins it after the last flush.
 */
#include "Registro.h"

#include "Util.h"

#include <chrono>
#include <unistd.h>

namespace {
void escreverTudo(const std::string& s) {
    size_t feito = 0;
    while (feito < s.size()) {
        const ssize_t n = ::write(STDOUT_FILENO, s.data() + feito, s.size() - feito);
        if (n <= 0)
            return; // saída fechada: o registro se perde, o serviço não
        feito += size_t(n);
    }
}
} // namespace

Registro::Registro() {
    // The loop exits only after a pass that saw the stop flag and found the buffer still empty
    // once the write ended. Lines appended during that final write get one more pass.
    gLinha = std::thread([this] {
        std::unique_lock<std::mutex> trava(gTrava);
        for (;;) {
            gAcordar.wait_for(trava, std::chrono::milliseconds(200));
            std::string saida;
            saida.swap(gBuffer);
            const bool parar = gParar;
            trava.unlock();
            escreverTudo(saida);
            trava.lock();
            if (parar && gBuffer.empty())
                return;
        }
    });
}

Registro::~Registro() {
    encerrar();
}

void Registro::linha(const std::string& texto) {
    std::lock_guard<std::mutex> trava(gTrava);
    gBuffer += texto;
    gBuffer += '\n';
    // Muito acumulado: descarrega antes do tempo, para o buffer não crescer sem fim.
    if (gBuffer.size() > (1u << 20))
        gAcordar.notify_one();
}

void Registro::aviso(const std::string& texto) {
    std::lock_guard<std::mutex> trava(gTrava);
    // Writing under the lock puts the lines already queued ahead of the warning, and keeps the
    // background thread from interleaving its own output.
    escreverTudo(gBuffer);
    gBuffer.clear();
    escreverTudo(util::isoUtcAgora() + " " + texto + "\n");
}

void Registro::encerrar() {
    {
        std::lock_guard<std::mutex> trava(gTrava);
        gParar = true;
    }
    gAcordar.notify_one();
    if (gLinha.joinable())
        gLinha.join();
}
