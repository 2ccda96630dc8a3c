#pragma once

#include <QList>
#include <QString>

// Um processo em execução: o identificador e o caminho completo do executável.
struct Processo {
    qint64 pid = 0;
    QString executavel;
};

// Acesso do verificador aos processos do sistema. Os testes trocam por uma tabela
// falsa, ou restrita aos substitutos que eles mesmos iniciaram, para nunca tocar em
// processos alheios.
class Processos {
public:
    virtual ~Processos() = default;
    // Instantâneo dos processos cujo executável se pode ler.
    virtual QList<Processo> listar() const = 0;
    // Encerra à força; o resultado não importa a quem chama.
    virtual void encerrar(qint64 pid) = 0;
    // Inicia sem argumentos, destacado, com `pasta` como pasta de trabalho.
    virtual bool iniciarDestacado(const QString& executavel, const QString& pasta) = 0;
};

// Processos de verdade: /proc, kill(2) e QProcess::startDetached. Nunca um shell.
class ProcessosSistema : public Processos {
public:
    QList<Processo> listar() const override;
    void encerrar(qint64 pid) override;
    bool iniciarDestacado(const QString& executavel, const QString& pasta) override;
};
