#pragma once

#include <QList>
#include <QString>

// Um processo em execução, com o que o verificador precisa para decidir se é o Vexilo
// que ele vigia: o executável, a pasta do programa em que trabalha e o dono.
struct Processo {
    qint64 pid = 0;
    QString executavel; // caminho completo
    // Pasta do programa do processo, escolhida como o próprio Vexilo escolhe a sua:
    // "--pasta" na linha de comando, senão VEXILO_PASTA no ambiente com que começou,
    // senão a pasta do executável. Vazia quando não se pôde ler.
    QString pasta;
    qint64 uid = -1; // dono (uid real); -1 quando não se pôde ler
    // "vexilo enviar ..." ou "vexilo --help": roda sem janela e não escreve o batimento;
    // não é o Vexilo que o verificador vigia.
    bool semJanela = false;
};

// Acesso do verificador aos processos do sistema. Os testes trocam por uma tabela
// falsa, ou restrita aos substitutos que eles mesmos iniciaram, para nunca tocar em
// processos alheios.
class Processos {
public:
    virtual ~Processos() = default;
    // Instantâneo dos processos cujo executável se pode ler.
    virtual QList<Processo> listar() const = 0;
    // O usuário (uid real) deste programa: só processos dele são encerrados.
    virtual qint64 uidProprio() const = 0;
    // Encerra à força; o resultado não importa a quem chama.
    virtual void encerrar(qint64 pid) = 0;
    // Inicia sem argumentos, destacado, com `pasta` como pasta de trabalho e como
    // VEXILO_PASTA, para que o processo novo trabalhe nessa pasta do programa.
    virtual bool iniciarDestacado(const QString& executavel, const QString& pasta) = 0;
};

// Leitura de uma árvore no formato de /proc. O sistema usa a de verdade; os testes
// montam uma árvore falsa numa pasta temporária, com donos e pastas à vontade.
class LeitorProc {
public:
    explicit LeitorProc(const QString& raiz = QStringLiteral("/proc"));

    QList<Processo> listar() const;
    // Um processo só; pid 0 quando o executável não se pode ler (processo que já
    // saiu, thread do kernel, processo de outro usuário).
    Processo ler(qint64 pid) const;

private:
    QString gRaiz;
};

// Processos de verdade: /proc, kill(2) e QProcess::startDetached. Nunca um shell.
class ProcessosSistema : public Processos {
public:
    QList<Processo> listar() const override;
    qint64 uidProprio() const override;
    void encerrar(qint64 pid) override;
    bool iniciarDestacado(const QString& executavel, const QString& pasta) override;

private:
    LeitorProc gLeitor;
};
