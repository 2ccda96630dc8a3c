#pragma once

// O processo de um par de teste em Python: sobe com os argumentos dados, anuncia a porta
// numa linha "PORTA n" da saída padrão e sai sozinho quando a entrada padrão dele fecha.
// Os servidores de teste (SMTP, FTP) guardam um destes e só montam os argumentos.

#include <QByteArray>
#include <QElapsedTimer>
#include <QProcess>
#include <QString>
#include <QStringList>

class ProcessoPar {
public:
    ProcessoPar() = default;
    ~ProcessoPar() { parar(); }
    ProcessoPar(const ProcessoPar&) = delete;
    ProcessoPar& operator=(const ProcessoPar&) = delete;

    // O Python do sistema: é nele que o Debian instala aiosmtpd e pyftpdlib.
    static QString python() { return QStringLiteral("/usr/bin/python3"); }

    // Inicia e espera a porta anunciada. Falso quando não subiu a tempo; o erro diz quem
    // (o nome) e traz o que o processo escreveu na saída de erros.
    bool iniciar(const QString& nome, const QStringList& args, int esperaMs) {
        parar();
        gProcesso.start(python(), args);
        gPorta = 0;
        gErro.clear();
        QByteArray saida;
        QElapsedTimer relogio;
        relogio.start();
        while (gPorta == 0 && relogio.elapsed() < esperaMs &&
               gProcesso.state() != QProcess::NotRunning) {
            gProcesso.waitForReadyRead(200);
            saida += gProcesso.readAllStandardOutput();
            const qsizetype i = saida.indexOf("PORTA ");
            const qsizetype fim = i >= 0 ? saida.indexOf('\n', i) : -1;
            if (fim > i)
                gPorta = saida.mid(i + 6, fim - i - 6).trimmed().toInt();
        }
        if (gPorta == 0) {
            gErro = QStringLiteral("o ") + nome + QStringLiteral(" de teste não subiu: ") +
                    QString::fromUtf8(gProcesso.readAllStandardError());
            parar();
            return false;
        }
        return true;
    }

    void parar() {
        if (gProcesso.state() == QProcess::NotRunning)
            return;
        gProcesso.closeWriteChannel(); // o par vê o fim da entrada e sai
        if (!gProcesso.waitForFinished(3000)) {
            gProcesso.kill();
            gProcesso.waitForFinished(3000);
        }
    }

    int porta() const { return gPorta; }
    qint64 pid() const { return gProcesso.processId(); }
    QString erro() const { return gErro; }
    void definirErro(const QString& erro) { gErro = erro; }

private:
    QProcess gProcesso;
    int gPorta = 0;
    QString gErro;
};
