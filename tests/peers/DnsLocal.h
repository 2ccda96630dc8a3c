#pragma once

// Servidor de nomes de verdade para os testes: o dnsmasq (pacote dnsmasq-base) em
// 127.0.0.1 numa porta UDP livre, respondendo só pela zona dada (linhas de configuração
// do dnsmasq: mx-host, host-record, txt-record...). Os nomes dos domínios de `locais`
// que não estão na zona dão NXDOMAIN. `mudos` são domínios encaminhados a um soquete UDP
// do próprio teste que nunca responde (o caso do servidor que não atende).
//
//   DnsLocal dns;
//   ASSERT_TRUE(dns.iniciar(zona, {"teste"}, {"mudo.teste"})) << qPrintable(dns.erro());
//   ... servidor dns.endereco() ("127.0.0.1:porta") ...
//
// Parado pelo destrutor.

#include <QByteArray>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

class DnsLocal {
public:
    ~DnsLocal() {
        if (gSurdo >= 0)
            close(gSurdo);
        if (gProcesso.state() != QProcess::NotRunning) {
            gProcesso.terminate();
            if (!gProcesso.waitForFinished(5000))
                gProcesso.kill();
            gProcesso.waitForFinished(5000);
        }
    }

    bool iniciar(const QString& zona, const QStringList& locais, const QStringList& mudos = {}) {
        if (!QFile::exists(QStringLiteral("/usr/sbin/dnsmasq"))) {
            gErro = QStringLiteral("falta o /usr/sbin/dnsmasq (pacote dnsmasq-base)");
            return false;
        }
        gSurdo = soqueteUdp(&gPortaSurdo);
        // A porta escolhida pode ser tomada por outro teste (o dnsmasq também escuta TCP
        // nela) entre a escolha e o dnsmasq subir: tenta outra.
        for (int tentativa = 0; tentativa < 5; ++tentativa) {
            if (tentarIniciar(zona, locais, mudos))
                return true;
            if (!gErro.contains(QLatin1String("Address already in use")))
                return false;
        }
        return false;
    }

private:
    bool tentarIniciar(const QString& zona, const QStringList& locais, const QStringList& mudos) {
        // Porta livre para o dnsmasq: o sistema escolhe, o soquete fecha, o dnsmasq pega.
        const int livre = soqueteUdp(&gPorta);
        if (gSurdo < 0 || livre < 0) {
            gErro = QStringLiteral("sem soquete UDP");
            return false;
        }
        close(livre);
        QString conf = QStringLiteral("no-resolv\nno-hosts\nbind-interfaces\n"
                                      "listen-address=127.0.0.1\ncache-size=0\nport=%1\n")
                           .arg(gPorta);
        for (const QString& l : locais)
            conf += QStringLiteral("local=/%1/\n").arg(l);
        for (const QString& m : mudos)
            conf += QStringLiteral("server=/%1/127.0.0.1#%2\n").arg(m).arg(gPortaSurdo);
        conf += zona;
        const QString arquivo = gPasta.filePath(QStringLiteral("zona.conf"));
        QFile f(arquivo);
        if (!f.open(QIODevice::WriteOnly) || f.write(conf.toUtf8()) < 0) {
            gErro = QStringLiteral("não gravou a zona");
            return false;
        }
        f.close();
        QStringList args = {QStringLiteral("--keep-in-foreground"),
                            QStringLiteral("--conf-file=") + arquivo,
                            QStringLiteral("--pid-file=") + gPasta.filePath("dnsmasq.pid"),
                            QStringLiteral("--log-facility=-")};
        // Como root o dnsmasq trocaria para "nobody", que não lê a pasta do teste.
        if (getuid() == 0)
            args << QStringLiteral("--user=root");
        gProcesso.setProcessChannelMode(QProcess::MergedChannels);
        gProcesso.start(QStringLiteral("/usr/sbin/dnsmasq"), args);
        if (!gProcesso.waitForStarted(5000)) {
            gErro = gProcesso.errorString();
            return false;
        }
        QElapsedTimer t;
        t.start();
        QByteArray saida;
        while (t.elapsed() < 10000) {
            if (gProcesso.state() == QProcess::NotRunning)
                break;
            gProcesso.waitForReadyRead(200);
            saida += gProcesso.readAll();
            if (saida.contains("started, version"))
                return true;
        }
        gErro = QStringLiteral("o dnsmasq não subiu: ") + QString::fromUtf8(saida);
        if (gProcesso.state() != QProcess::NotRunning) {
            gProcesso.kill();
            gProcesso.waitForFinished(5000);
        }
        return false;
    }

public:
    QString endereco() const { return QStringLiteral("127.0.0.1:%1").arg(gPorta); }
    QString erro() const { return gErro; }

    // Uma porta UDP de 127.0.0.1 onde ninguém escuta (o servidor de nomes fora do ar).
    static quint16 portaSemNinguem() {
        quint16 p = 0;
        const int s = soqueteUdp(&p);
        if (s >= 0)
            close(s);
        return p;
    }

private:
    static int soqueteUdp(quint16* porta) {
        const int s = socket(AF_INET, SOCK_DGRAM, 0);
        if (s < 0)
            return -1;
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t n = sizeof a;
        if (bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 ||
            getsockname(s, reinterpret_cast<sockaddr*>(&a), &n) != 0) {
            close(s);
            return -1;
        }
        *porta = ntohs(a.sin_port);
        return s;
    }

    QTemporaryDir gPasta;
    QProcess gProcesso;
    int gSurdo = -1; // recebe e nunca responde
    quint16 gPortaSurdo = 0;
    quint16 gPorta = 0;
    QString gErro;
};
