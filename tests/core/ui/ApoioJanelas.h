#pragma once

// Apoio dos testes das janelas: responder a janelas modais enquanto o teste está parado
// no exec() delas, e um notificador de janelas instalado sobre a pasta temporária.
// Esperas: ASSERT_TRUE(QTest::qWaitFor(...)). Os QTRY_* e QVERIFY do QtTest não avisam
// o gtest: quando falham, só saem do teste em silêncio e ele passa.

#include "PastaTeste.h"
#include "core/ui/NotificadorJanelas.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <functional>

// Age uma vez sobre a primeira janela modal do tipo T que aparecer (procura a cada 10 ms).
// Se nenhuma aparecer até o limite, desiste sem fazer nada: o teste vê rodou() == false.
template <typename T> class AoAbrirModal {
public:
    explicit AoAbrirModal(std::function<void(T*)> acao, int limiteMs = 3000)
        : gAcao(std::move(acao)), gLimite(limiteMs) {
        gRelogio.start();
        gTimer.setInterval(10);
        QObject::connect(&gTimer, &QTimer::timeout, [this] { procurar(); });
        gTimer.start();
    }
    ~AoAbrirModal() { gTimer.stop(); }
    AoAbrirModal(const AoAbrirModal&) = delete;
    AoAbrirModal& operator=(const AoAbrirModal&) = delete;

    bool rodou() const { return gRodou; }

private:
    void procurar() {
        if (auto* j = qobject_cast<T*>(QApplication::activeModalWidget()); j && j->isVisible()) {
            gTimer.stop();
            gRodou = true;
            gAcao(j);
            return;
        }
        if (gRelogio.elapsed() > gLimite)
            gTimer.stop();
    }

    std::function<void(T*)> gAcao;
    int gLimite;
    QTimer gTimer;
    QElapsedTimer gRelogio;
    bool gRodou = false;
};

// Se o teste ficar preso numa janela modal (o comportamento testado falhou), fecha tudo
// depois do limite para o teste terminar com falha em vez de travar.
class Salvaguarda {
public:
    explicit Salvaguarda(int limiteMs = 6000) {
        gTimer.setSingleShot(true);
        QObject::connect(&gTimer, &QTimer::timeout, [this] {
            gDisparou = true;
            for (int i = 0; i < 10 && QApplication::activeModalWidget(); ++i)
                QApplication::activeModalWidget()->close();
        });
        gTimer.start(limiteMs);
    }
    ~Salvaguarda() { gTimer.stop(); }
    bool disparou() const { return gDisparou; }

private:
    QTimer gTimer;
    bool gDisparou = false;
};

// A tecla vai para quem está com o foco na janela, como faria o teclado de verdade.
inline QWidget* alvoDoTeclado(QWidget* janela) {
    QWidget* f = QApplication::focusWidget();
    if (f && f->window() == janela)
        return f;
    return janela->focusWidget() ? janela->focusWidget() : janela;
}

// Pasta temporária com as janelas de verdade atendendo as funções livres.
class JanelasTeste : public PastaTeste {
protected:
    void SetUp() override {
        PastaTeste::SetUp();
        gJanelas = std::make_unique<NotificadorJanelas>();
        instalarNotificador(gJanelas.get());
    }
    void TearDown() override {
        instalarNotificador(nullptr);
        gJanelas.reset();
        PastaTeste::TearDown();
    }

    std::unique_ptr<NotificadorJanelas> gJanelas;
};
