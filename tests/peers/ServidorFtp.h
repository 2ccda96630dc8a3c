#pragma once

// Servidor FTP de verdade para os testes: tests/peers/servidor_ftp.py (pyftpdlib, no
// /usr/bin/python3), sempre em 127.0.0.1 numa porta livre, parado pelo destrutor.
//
//   OpcoesServidorFtp o;
//   o.modo = QStringLiteral("explicito");     // "nenhum" (padrão), "explicito", "implicito"
//   o.semMlsd = true;                         // só LIST
//   o.semPassivo = true;                      // recusa EPSV e PASV
//   o.mudos = {QStringLiteral("MLSD")};       // nunca responde a esses comandos
//   ServidorFtp ftp(pastaDoTeste);
//   ASSERT_TRUE(ftp.iniciar(o)) << qPrintable(ftp.erro());
//   ftp.confiarNaCA();                        // VEXILO_CA_BUNDLE = ca.pem da CA de teste
//   ftp.raiz();                               // a pasta que o usuário vê como "/"
//   ftp.comandos();                           // o que o servidor recebeu, na ordem
//
// Os certificados são os da CA de teste de servidor_smtp.py ("servidor": 127.0.0.1 e
// localhost). Nada desliga a conferência do certificado no cliente.

#include "ServidorSmtp.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

struct OpcoesServidorFtp {
    QString modo = QStringLiteral("nenhum");
    QMap<QString, QString> usuarios = {{QStringLiteral("ana"), QStringLiteral("segredo")}};
    bool semMlsd = false;
    bool semPassivo = false;
    QStringList mudos;
    int limiteS = 120;
};

struct ComandoFtp {
    int conexao = 0;
    QString comando;
    QString argumento;
    bool tls = false;
};

class ServidorFtp {
public:
    static QString script() {
        return QFileInfo(ServidorSmtp::script()).absolutePath() +
               QStringLiteral("/servidor_ftp.py");
    }

    explicit ServidorFtp(const QString& pasta) : gPasta(pasta) {}
    ~ServidorFtp() { parar(); }
    ServidorFtp(const ServidorFtp&) = delete;
    ServidorFtp& operator=(const ServidorFtp&) = delete;

    bool iniciar(const OpcoesServidorFtp& o = {}, int esperaMs = 60000) {
        parar();
        QDir().mkpath(raiz());
        QFile::remove(arquivoRegistro());
        QString erroCertificados;
        const QString certificados = ServidorSmtp::certificadosCompartilhados(&erroCertificados);
        if (o.modo != QLatin1String("nenhum") && certificados.isEmpty()) {
            gPar.definirErro(QStringLiteral("sem certificados de teste: ") + erroCertificados);
            return false;
        }
        gCertificados = certificados;
        QStringList args = {script(),
                            QStringLiteral("--raiz"),
                            raiz(),
                            QStringLiteral("--registro"),
                            arquivoRegistro(),
                            QStringLiteral("--modo"),
                            o.modo,
                            QStringLiteral("--certificados"),
                            certificados,
                            QStringLiteral("--limite"),
                            QString::number(o.limiteS)};
        for (auto u = o.usuarios.cbegin(); u != o.usuarios.cend(); ++u)
            args << QStringLiteral("--usuario") << u.key() + QLatin1Char(':') + u.value();
        if (o.semMlsd)
            args << QStringLiteral("--sem-mlsd");
        if (o.semPassivo)
            args << QStringLiteral("--sem-passivo");
        for (const QString& m : o.mudos)
            args << QStringLiteral("--mudo") << m;

        return gPar.iniciar(QStringLiteral("servidor FTP"), args, esperaMs);
    }

    void parar() { gPar.parar(); }

    int porta() const { return gPar.porta(); }
    QString erro() const { return gPar.erro(); }
    QString raiz() const { return gPasta + QStringLiteral("/raiz"); }
    QString arquivoRegistro() const { return gPasta + QStringLiteral("/comandos.jsonl"); }
    void confiarNaCA() const {
        qputenv("VEXILO_CA_BUNDLE", QFile::encodeName(gCertificados + QStringLiteral("/ca.pem")));
    }

    QList<ComandoFtp> comandos() const {
        QList<ComandoFtp> lista;
        QFile f(arquivoRegistro());
        if (!f.open(QIODevice::ReadOnly))
            return lista;
        while (!f.atEnd()) {
            const QJsonObject o = QJsonDocument::fromJson(f.readLine()).object();
            if (o.isEmpty())
                continue;
            lista.append({o.value(QStringLiteral("conexao")).toInt(),
                          o.value(QStringLiteral("comando")).toString(),
                          o.value(QStringLiteral("argumento")).toString(),
                          o.value(QStringLiteral("tls")).toBool()});
        }
        return lista;
    }

    // Os nomes dos comandos recebidos, na ordem.
    QStringList nomesComandos() const {
        QStringList nomes;
        for (const ComandoFtp& c : comandos())
            nomes << c.comando;
        return nomes;
    }

private:
    QString gPasta;
    QString gCertificados;
    ProcessoPar gPar;
};
