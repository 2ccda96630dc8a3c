#pragma once

#include <QObject>
#include <QString>
#include <QTimer>

class Processos;
class Relogio;
struct Processo;

// O verificador anti-travamento: uma vez por minuto confere se o Vexilo ainda roda e
// se o batimento (memory_clean.txt) não envelheceu; com 5400 s ou mais, encerra o
// Vexilo, abre um novo e termina. O Vexilo novo apaga o batimento velho e inicia outro
// verificador, e o ciclo recomeça.
//
// "O Vexilo" é só o deste usuário que trabalha nesta pasta do programa: o Vexilo de
// outro usuário da máquina, ou uma segunda cópia com outra pasta, não tem nada com o
// nosso batimento, nem nos mantém vivos, nem é encerrado. Um processo que não se deixa
// examinar (dono ou pasta ilegíveis) também não.
class Verificador : public QObject {
    Q_OBJECT
public:
    // `pastaPrograma`: onde está o batimento e onde o Vexilo novo começa a trabalhar.
    // `executavelVexilo`: caminho completo do Vexilo a abrir no reinício.
    Verificador(const QString& pastaPrograma, const QString& executavelVexilo, Processos& processos,
                Relogio& relogio, QObject* parent = nullptr);

    // Nome do arquivo do Vexilo como aparece na tabela de processos.
    static QString nomeVexilo();
    static constexpr int idadeLimite = 5400; // segundos

    QString caminhoBatimento() const { return gCaminhoBatimento; }

    // Algum processo nosso (deste usuário, nesta pasta do programa) com esse nome de
    // arquivo, sem diferenciar maiúsculas.
    bool processExists(const QString& exeFileName) const;
    void logAdd(const QString& texto);
    void verificar();

    QTimer tmCheck;

signals:
    // O reinício começou: a janela aparece.
    void reinicioIniciado();
    // Uma linha pronta do registro, já com data e hora.
    void linhaLog(const QString& linha);
    // O verificador acabou o trabalho; quem o criou encerra o programa.
    void terminou();

private:
    bool ehNosso(const Processo& p, const QString& exeFileName) const;
    bool batimentoVencido() const;
    void reiniciarVexilo();
    void encerrarVexilos();
    void terminar();

    const QString gPastaPrograma;
    const QString gExecutavelVexilo;
    const QString gCaminhoBatimento;
    Processos& gProcessos;
    Relogio& gRelogio;
};
