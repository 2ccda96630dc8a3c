#pragma once

#include "Processos.h"
#include "Relogio.h"

#include <QStringList>
#include <functional>
#include <utility>

// Tabela de processos de mentira: nada é encerrado nem iniciado de verdade; tudo o que
// o verificador pede vai para as listas e, se houver, para o rastro comum.
class ProcessosFalsos : public Processos {
public:
    // O usuário "deste programa" na tabela falsa.
    static constexpr qint64 kUid = 1000;

    explicit ProcessosFalsos(QStringList* rastro = nullptr) : gRastro(rastro) {}

    void adicionar(qint64 pid, const QString& executavel, const QString& pasta, qint64 uid = kUid) {
        lista.append({pid, executavel, pasta, uid});
    }

    QList<Processo> listar() const override { return lista; }
    qint64 uidProprio() const override { return kUid; }

    void encerrar(qint64 pid) override {
        if (aoEncerrar)
            aoEncerrar(pid);
        encerrados.append(pid);
        if (gRastro)
            gRastro->append(QStringLiteral("encerrar %1").arg(pid));
    }

    bool iniciarDestacado(const QString& executavel, const QString& pasta) override {
        iniciados.append({executavel, pasta});
        if (gRastro)
            gRastro->append(QStringLiteral("iniciar %1 em %2").arg(executavel, pasta));
        return true;
    }

    QList<Processo> lista;
    QList<qint64> encerrados;
    QList<std::pair<QString, QString>> iniciados;
    std::function<void(qint64)> aoEncerrar;

private:
    QStringList* gRastro;
};

// Relógio que só anda quando o verificador espera.
class RelogioFalso : public Relogio {
public:
    explicit RelogioFalso(const QDateTime& inicio, QStringList* rastro = nullptr)
        : gAgora(inicio), gRastro(rastro) {}

    QDateTime agora() const override { return gAgora; }

    void esperar(int ms) override {
        gAgora = gAgora.addMSecs(ms);
        if (gRastro)
            gRastro->append(QStringLiteral("espera %1").arg(ms));
    }

private:
    QDateTime gAgora;
    QStringList* gRastro;
};
