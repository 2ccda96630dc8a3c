#pragma once

#include <QList>
#include <QObject>
#include <QThread>
#include <functional>

// Trabalhos curtos (um pedido a um serviço) cada um na sua linha de execução, com o fim
// avisado na linha do dono. Ao destruir, espera os que ainda rodam (eles terminam pelos
// próprios tempos de espera) e esquece o resultado deles.
class LinhasAvulsas {
public:
    explicit LinhasAvulsas(QObject* dono) : gDono(dono) {}
    ~LinhasAvulsas() {
        for (QThread* t : std::as_const(gLinhas)) {
            QObject::disconnect(t, nullptr, gDono, nullptr);
            t->wait();
            delete t;
        }
    }
    LinhasAvulsas(const LinhasAvulsas&) = delete;
    LinhasAvulsas& operator=(const LinhasAvulsas&) = delete;

    void rodar(std::function<void()> trabalho, std::function<void()> aoTerminar) {
        QThread* t = QThread::create(std::move(trabalho));
        gLinhas.append(t);
        QObject::connect(t, &QThread::finished, gDono,
                         [this, t, aoTerminar = std::move(aoTerminar)] {
                             gLinhas.removeOne(t);
                             t->deleteLater();
                             aoTerminar();
                         });
        t->start();
    }
    bool vazia() const { return gLinhas.isEmpty(); }

private:
    QObject* gDono;
    QList<QThread*> gLinhas;
};
