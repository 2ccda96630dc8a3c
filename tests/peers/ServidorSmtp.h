#pragma once

// Servidor SMTP de verdade para os testes: tests/peers/servidor_smtp.py (aiosmtpd, no
// /usr/bin/python3), sempre em 127.0.0.1 numa porta livre, parado pelo destrutor.
//
//   #include "../peers/ServidorSmtp.h"
//
//   // Uma vez por suíte: autoridade de teste e certificados (ca.pem, servidor.*, outro.*).
//   QTemporaryDir certs;
//   ASSERT_TRUE(ServidorSmtp::gerarCertificados(certs.path()));
//
//   OpcoesServidorSmtp o;
//   o.modo = QStringLiteral("implicito");               // ou "starttls" (o padrão)
//   o.usuarios = {{QStringLiteral("ana"), QStringLiteral("segredo")}};
//   o.falhas = {QStringLiteral("rcpt=550")};             // ver a lista em OpcoesServidorSmtp
//   ServidorSmtp smtp(pastaDoTeste + "/smtp", certs.path());
//   ASSERT_TRUE(smtp.iniciar(o)) << qPrintable(smtp.erro());
//   smtp.confiarNaCA();                                  // VEXILO_CA_BUNDLE = ca.pem
//   ... enviar para 127.0.0.1, porta smtp.porta() ...
//   smtp.mensagens();        // o que chegou, byte a byte, com o envelope
//   smtp.conexoesAceitas();  // quantas conexões TCP o servidor aceitou
//   smtp.eventos(n);         // o que aconteceu na conexão n ("aceita", "aberta", ...);
//                            // "aberta" (implícito) e "starttls" dizem em dados["retomada"]
//                            // se o cliente retomou uma sessão TLS anterior
//
// O certificado "servidor" vale para 127.0.0.1 e localhost; "outro" só para
// outro.vexilo.invalid (o caso do nome errado). Nada aqui desliga a conferência do
// certificado: o cliente passa a confiar na CA de teste por VEXILO_CA_BUNDLE.
// O servidor também se encerra sozinho depois de limiteS segundos ou quando o processo
// do teste morre (a entrada padrão dele fecha).

#include "ProcessoPar.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

struct OpcoesServidorSmtp {
    QString modo = QStringLiteral("starttls");        // "starttls" | "implicito"
    QString certificado = QStringLiteral("servidor"); // "servidor" | "outro"
    QMap<QString, QString> usuarios;                  // usuário → senha
    // Mecanismos AUTH anunciados: PLAIN, LOGIN, CRAM-MD5 e XOAUTH2 (este sempre recusa).
    QStringList mecanismos = {QStringLiteral("PLAIN"), QStringLiteral("LOGIN"),
                              QStringLiteral("CRAM-MD5")};
    bool exigirAuth = false; // MAIL sem autenticação recebe 530
    // "saudacao=421"; "auth=535", "auth=454" (toda autenticação termina assim, mesmo com
    // a senha certa; "login-recusado" é auth=535); "mail=550", "mail=553", "mail=554"
    // (resposta ao MAIL FROM); "rcpt=450", "rcpt=550" (todo RCPT);
    // "rcpt-para=x@y.test:550" (repetível: só esse endereço); "dados=554", "dados=451"
    // (fim dos dados); "linha-longa" ("500 5.5.2 Line too long" ao fim dos dados quando
    // uma linha passa de 998 octetos; sem ela o servidor aceita qualquer tamanho);
    // "queda-dados" (cai no meio do DATA), "mudo" (nunca diz nada), "mudo-dados" (não
    // responde ao fim dos dados), "lento-dados=MS" (espera MS ms antes de responder ao fim
    // dos dados). O código pode vir com o texto inteiro:
    // "mail=550 5.4.5 Daily user sending quota exceeded".
    QStringList falhas;
    int limiteS = 60;
    // Para medir vazão (bench/): porta fixa (0 = uma livre), SO_REUSEPORT para vários
    // processos na mesma porta, e descartar = nada gravado por mensagem nem por conexão,
    // só uma linha por mensagem aceita em chegadas.txt (ver chegadas()).
    int porta = 0;
    bool reuseport = false;
    bool descartar = false;
};

// Uma linha de chegadas.txt (servidor com descartar).
struct ChegadaSmtp {
    double instante = 0; // segundos desde a época, no relógio do servidor
    int conexao = 0;
    bool retomada = false; // sessão TLS retomada
    QString remetente;
    QStringList destinatarios;
    qint64 tamanho = 0;
};

struct MensagemSmtp {
    QString arquivo; // "0001.eml"
    QString remetente;
    QStringList destinatarios;
    QByteArray conteudo; // exatamente o que chegou, sem os pontos de transparência
    int conexao = 0;
    QString tls;       // "starttls" | "implicito"
    QString mecanismo; // vazio sem autenticação
    QString usuario;
};

struct EventoSmtp {
    int conexao = 0;
    QString evento; // aceita, aberta, starttls, auth, mensagem, recusada, fechada
    QJsonObject dados;
};

class ServidorSmtp {
public:
    static QString script() {
        const QString aoLado = QFileInfo(QStringLiteral(__FILE__)).absolutePath() +
                               QStringLiteral("/servidor_smtp.py");
        if (QFileInfo::exists(aoLado))
            return aoLado;
        QString fontes = qEnvironmentVariable("VEXILO_FONTES_TESTE");
#ifdef VEXILO_FONTES_TESTE_PADRAO
        if (fontes.isEmpty())
            fontes = QStringLiteral(VEXILO_FONTES_TESTE_PADRAO);
#endif
        return fontes + QStringLiteral("/peers/servidor_smtp.py");
    }

    static QString python() {
        return ProcessoPar::python();
    }

    static bool gerarCertificados(const QString& pasta, QString* erro = nullptr) {
        QProcess p;
        p.start(python(), {script(), QStringLiteral("certificados"), pasta});
        const bool ok = p.waitForFinished(60000) && p.exitStatus() == QProcess::NormalExit &&
                        p.exitCode() == 0 && QFileInfo::exists(pasta + QStringLiteral("/ca.pem"));
        if (!ok) {
            if (p.state() != QProcess::NotRunning) {
                p.kill();
                p.waitForFinished(2000);
            }
            if (erro)
                *erro = QString::fromUtf8(p.readAllStandardError());
        }
        return ok;
    }

    // A CA e os certificados de teste, gerados uma só vez por processo (numa pasta
    // temporária que vive até o fim). Vazio quando a geração falhou (ver erro).
    static QString certificadosCompartilhados(QString* erro = nullptr) {
        static QTemporaryDir pasta;
        static QString motivo;
        static const bool ok = pasta.isValid() && gerarCertificados(pasta.path(), &motivo);
        if (!ok && erro)
            *erro = motivo.isEmpty() ? QStringLiteral("pasta temporária indisponível") : motivo;
        return ok ? pasta.path() : QString();
    }

    ServidorSmtp(const QString& pasta, const QString& pastaCertificados)
        : gPasta(pasta), gCertificados(pastaCertificados) {}
    ~ServidorSmtp() {
        parar();
    }
    ServidorSmtp(const ServidorSmtp&) = delete;
    ServidorSmtp& operator=(const ServidorSmtp&) = delete;

    // Inicia e espera a porta. Falso quando não subiu a tempo (ver erro()).
    bool iniciar(const OpcoesServidorSmtp& o = {}, int esperaMs = 60000) {
        parar();
        QDir().mkpath(gPasta);
        QStringList args = {script(),
                            QStringLiteral("servir"),
                            QStringLiteral("--pasta"),
                            gPasta,
                            QStringLiteral("--certificados"),
                            gCertificados,
                            QStringLiteral("--modo"),
                            o.modo,
                            QStringLiteral("--certificado"),
                            o.certificado,
                            QStringLiteral("--mecanismos"),
                            o.mecanismos.join(QLatin1Char(',')),
                            QStringLiteral("--limite"),
                            QString::number(o.limiteS)};
        for (auto u = o.usuarios.cbegin(); u != o.usuarios.cend(); ++u)
            args << QStringLiteral("--usuario") << u.key() + QLatin1Char(':') + u.value();
        for (const QString& f : o.falhas)
            args << QStringLiteral("--falha") << f;
        if (o.exigirAuth)
            args << QStringLiteral("--exigir-auth");
        if (o.porta > 0)
            args << QStringLiteral("--porta") << QString::number(o.porta);
        if (o.reuseport)
            args << QStringLiteral("--reuseport");
        if (o.descartar)
            args << QStringLiteral("--descartar");

        return gPar.iniciar(QStringLiteral("servidor SMTP"), args, esperaMs);
    }

    void parar() {
        gPar.parar();
    }

    int porta() const {
        return gPar.porta();
    }
    qint64 pid() const {
        return gPar.pid();
    }
    QString erro() const {
        return gPar.erro();
    }
    QString pasta() const {
        return gPasta;
    }
    QString arquivoCA() const {
        return gCertificados + QStringLiteral("/ca.pem");
    }
    void confiarNaCA() const {
        qputenv("VEXILO_CA_BUNDLE", QFile::encodeName(arquivoCA()));
    }

    QList<MensagemSmtp> mensagens() const {
        QList<MensagemSmtp> lista;
        const QDir dir(gPasta + QStringLiteral("/mensagens"));
        const QStringList nomes = dir.entryList({QStringLiteral("*.eml")}, QDir::Files, QDir::Name);
        for (const QString& nome : nomes) {
            MensagemSmtp m;
            m.arquivo = nome;
            QFile eml(dir.filePath(nome));
            if (eml.open(QIODevice::ReadOnly))
                m.conteudo = eml.readAll();
            QFile env(dir.filePath(QFileInfo(nome).completeBaseName() + QStringLiteral(".json")));
            if (env.open(QIODevice::ReadOnly)) {
                const QJsonObject o = QJsonDocument::fromJson(env.readAll()).object();
                m.remetente = o.value(QStringLiteral("remetente")).toString();
                for (const auto& d : o.value(QStringLiteral("destinatarios")).toArray())
                    m.destinatarios.append(d.toString());
                m.conexao = o.value(QStringLiteral("conexao")).toInt();
                m.tls = o.value(QStringLiteral("tls")).toString();
                m.mecanismo = o.value(QStringLiteral("mecanismo")).toString();
                m.usuario = o.value(QStringLiteral("usuario")).toString();
            }
            lista.append(m);
        }
        return lista;
    }

    // Todos os eventos, ou só os da conexão n (contadas a partir de 1, nesta pasta).
    QList<EventoSmtp> eventos(int conexao = 0) const {
        QList<EventoSmtp> lista;
        QFile f(gPasta + QStringLiteral("/conexoes.jsonl"));
        if (!f.open(QIODevice::ReadOnly))
            return lista;
        while (!f.atEnd()) {
            const QJsonObject o = QJsonDocument::fromJson(f.readLine()).object();
            if (o.isEmpty())
                continue;
            EventoSmtp e{o.value(QStringLiteral("conexao")).toInt(),
                         o.value(QStringLiteral("evento")).toString(), o};
            if (conexao == 0 || e.conexao == conexao)
                lista.append(e);
        }
        return lista;
    }

    // Só os nomes dos eventos da conexão n, em ordem: {"aceita", "aberta", "starttls", ...}.
    QStringList nomesEventos(int conexao) const {
        QStringList nomes;
        for (const EventoSmtp& e : eventos(conexao))
            nomes.append(e.evento);
        return nomes;
    }

    // Servidor com descartar: as chegadas a partir do byte desde (0 = todas); desde passa
    // a apontar para depois da última linha inteira lida. O servidor leva as linhas ao
    // disco a cada 200 ms.
    QList<ChegadaSmtp> chegadas(qint64* desde = nullptr) const {
        QList<ChegadaSmtp> lista;
        QFile f(gPasta + QStringLiteral("/chegadas.txt"));
        if (!f.open(QIODevice::ReadOnly))
            return lista;
        if (desde && !f.seek(*desde))
            return lista;
        const QByteArray bytes = f.readAll();
        qsizetype inicio = 0;
        for (qsizetype fim; (fim = bytes.indexOf('\n', inicio)) >= 0; inicio = fim + 1) {
            const QList<QByteArray> c = bytes.mid(inicio, fim - inicio).split('\t');
            if (c.size() < 6)
                continue;
            ChegadaSmtp m;
            m.instante = c.at(0).toDouble();
            m.conexao = c.at(1).toInt();
            m.retomada = c.at(2) == "1";
            m.remetente = QString::fromUtf8(c.at(3));
            m.destinatarios =
                QString::fromUtf8(c.at(4)).split(QLatin1Char(','), Qt::SkipEmptyParts);
            m.tamanho = c.at(5).toLongLong();
            lista.append(m);
        }
        if (desde)
            *desde += inicio;
        return lista;
    }

    int conexoesAceitas() const {
        int n = 0;
        for (const EventoSmtp& e : eventos())
            if (e.evento == QLatin1String("aceita"))
                ++n;
        return n;
    }

private:
    QString gPasta;
    QString gCertificados;
    ProcessoPar gPar;
};
