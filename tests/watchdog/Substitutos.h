#pragma once

#include "Processos.h"

#include <QStringList>
#include <QTemporaryDir>

// Processos de verdade (/proc, kill(2), QProcess), mas só os que executam um arquivo de
// dentro de `pasta`, isto é, os substitutos que o próprio teste copiou para lá. Um
// Vexilo de verdade aberto na máquina, ou o de outro teste, nunca aparece aqui e nunca
// é encerrado, por mais errado que esteja o verificador.
class ProcessosRestritos : public Processos {
public:
    explicit ProcessosRestritos(const QString& pasta);

    QList<Processo> listar() const override;
    qint64 uidProprio() const override { return gSistema.uidProprio(); }
    void encerrar(qint64 pid) override;
    bool iniciarDestacado(const QString& executavel, const QString& pasta) override;

private:
    bool dentro(const QString& caminho) const;

    QString gPrefixo;
    ProcessosSistema gSistema;
};

// Pasta temporária onde o teste copia o substituto do Vexilo com o nome que quiser e o
// inicia. Ao sair, encerra o que sobrou rodando dali.
class Substitutos {
public:
    // Como iniciar: pasta de trabalho (vazia: a pasta temporária), VEXILO_PASTA (vazia:
    // sem a variável, mesmo que o teste rode com ela) e argumentos.
    struct Inicio {
        QString pastaTrabalho;
        QString vexiloPasta;
        QStringList argumentos;
    };

    Substitutos();
    ~Substitutos();

    QString pasta() const { return gPasta; }
    QString caminho(const QString& nome) const;
    // Copia o substituto para a pasta com o nome dado (que pode ter subpastas) e devolve
    // o caminho.
    QString copiar(const QString& nome);
    // Copia, inicia destacado e espera aparecer em /proc. Devolve o PID, ou 0 se não deu.
    qint64 iniciar(const QString& nome, const Inicio& inicio = {});
    // PIDs vivos dos substitutos.
    QList<qint64> pids() const;
    // As linhas de iniciados.txt: "PID número-de-argumentos", uma por início.
    QStringList iniciados() const;
    void gravarBatimento(const QString& texto);

    ProcessosRestritos& processos() { return gProcessos; }

private:
    QTemporaryDir gDir;
    QString gPasta;
    ProcessosRestritos gProcessos;
};
