#pragma once

#include <QApplication>

// A aplicação do Vexilo: toda exceção que escapa de um tratador de evento termina em
// GlobalExceptionManager em vez de derrubar o programa.
class VexiloApplication : public QApplication {
    Q_OBJECT
public:
    VexiloApplication(int& argc, char** argv);
    bool notify(QObject* receptor, QEvent* evento) override;
};
