#pragma once

#include <QUrl>

// Abre um endereço (página, pasta, arquivo) no programa que o sistema escolhe para ele.
// As janelas que abrem endereços recebem um na criação; os testes passam um que só anota,
// para nada abrir de verdade.
class AbridorEnderecos {
public:
    virtual ~AbridorEnderecos() = default;
    virtual void abrir(const QUrl& endereco) = 0;
};
