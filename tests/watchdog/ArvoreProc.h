#pragma once

#include "Processos.h"

#include <QDir>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>
#include <unistd.h>

// Um /proc de mentira numa pasta temporária: para cada PID, os links exe e cwd e os
// arquivos cmdline, environ e status, como o kernel os mostra. Deixa montar o que uma
// máquina de verdade não deixa um teste fazer: processos de outros usuários, entradas
// que não se deixam ler, pastas que não existem.
struct EntradaProc {
    QString exe;
    QString cwd = QStringLiteral("/home/ana");
    QStringList argumentos; // argv inteiro; vazio: só o executável
    QStringList ambiente;   // "NOME=valor"
    qint64 uidReal = -1;    // -1: o do teste
    qint64 uidEfetivo = -1; // -1: igual ao real
    QStringList ilegiveis;  // arquivos que faltam: "exe", "cwd", "cmdline", "environ", "status"
};

class ArvoreProc {
public:
    static qint64 uidDoTeste() { return static_cast<qint64>(::getuid()); }

    QString raiz() const { return gDir.path(); }

    bool adicionar(qint64 pid, const EntradaProc& e) {
        QDir dir(gDir.path());
        const QString nome = QString::number(pid);
        if (!dir.mkdir(nome) || !dir.cd(nome))
            return false;
        const auto falta = [&](const char* arquivo) {
            return e.ilegiveis.contains(QLatin1String(arquivo));
        };
        bool ok = true;
        if (!falta("exe"))
            ok &= QFile::link(e.exe, dir.filePath("exe"));
        if (!falta("cwd"))
            ok &= QFile::link(e.cwd, dir.filePath("cwd"));
        if (!falta("cmdline")) {
            const QStringList argv = e.argumentos.isEmpty() ? QStringList{e.exe} : e.argumentos;
            ok &= gravar(dir.filePath("cmdline"), comNul(argv));
        }
        if (!falta("environ"))
            ok &= gravar(dir.filePath("environ"), comNul(e.ambiente));
        if (!falta("status")) {
            const qint64 real = e.uidReal < 0 ? uidDoTeste() : e.uidReal;
            const qint64 efetivo = e.uidEfetivo < 0 ? real : e.uidEfetivo;
            ok &= gravar(dir.filePath("status"),
                         QStringLiteral("Name:\tvexilo\nUmask:\t0022\nState:\tS (sleeping)\n"
                                        "Tgid:\t%1\nPid:\t%1\nPPid:\t1\nTracerPid:\t0\n"
                                        "Uid:\t%2\t%3\t%3\t%3\nGid:\t100\t100\t100\t100\n")
                             .arg(pid)
                             .arg(real)
                             .arg(efetivo)
                             .toUtf8());
        }
        return ok;
    }

    // Pastas que não são de processo, como as de verdade.
    bool adicionarOutra(const QString& nome) { return QDir(gDir.path()).mkdir(nome); }

private:
    static QByteArray comNul(const QStringList& partes) {
        QByteArray r;
        for (const QString& p : partes)
            r += p.toLocal8Bit() + '\0';
        return r;
    }
    static bool gravar(const QString& caminho, const QByteArray& dados) {
        QFile f(caminho);
        return f.open(QIODevice::WriteOnly) && f.write(dados) == dados.size();
    }

    QTemporaryDir gDir;
};

// Processos lidos de uma árvore falsa; encerrar e iniciar só anotam. O usuário deste
// programa é o do teste.
class ProcessosArvore : public Processos {
public:
    explicit ProcessosArvore(const QString& raiz) : gLeitor(raiz) {}

    QList<Processo> listar() const override { return gLeitor.listar(); }
    qint64 uidProprio() const override { return ArvoreProc::uidDoTeste(); }
    void encerrar(qint64 pid) override { encerrados.append(pid); }
    bool iniciarDestacado(const QString& executavel, const QString& pasta) override {
        iniciados.append({executavel, pasta});
        return true;
    }

    QList<qint64> encerrados;
    QList<std::pair<QString, QString>> iniciados;

private:
    LeitorProc gLeitor;
};
