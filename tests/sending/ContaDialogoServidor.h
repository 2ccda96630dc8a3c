#pragma once

// Base dos testes do diálogo de conta que mandam a mensagem de teste de verdade: um
// servidor SMTP de teste (tests/peers) em 127.0.0.1, STARTTLS com a CA de teste, e
// portas fechadas para as tentativas que devem falhar.

#include "../peers/ServidorSmtp.h"
#include "ContasTeste.h"
#include "sending/NegContaDialogo.h"
#include "sending/TSSLEmail.h"

#include <QTemporaryDir>
#include <arpa/inet.h>
#include <memory>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

class ContaDialogoServidorTeste : public ContasTeste {
protected:
    static constexpr const char* kEmail = "ana@empresa.com.br";
    static constexpr const char* kSenha = "Segr3do-Forte";

    void SetUp() override {
        ContasTeste::SetUp();
        ASSERT_FALSE(ServidorSmtp::certificadosCompartilhados().isEmpty());
        gTemposAntes = TSSLEmail::tempos();
        // Nada aqui deve ficar mudo; se ficar, o teste falha em segundos, não em minutos.
        TSSLEmail::definirTempos({5000, 5, 5});
        TSSLEmail::definirPortaStarttls(587);
        TSSLEmail::esquecerModosTls();
    }
    void TearDown() override {
        TSSLEmail::definirTempos(gTemposAntes);
        TSSLEmail::esquecerModosTls();
        qunsetenv("VEXILO_CA_BUNDLE");
        gServidor.reset();
        ContasTeste::TearDown();
    }

    // O servidor com STARTTLS numa porta livre. Com o modo STARTTLS o cliente, que tenta
    // TLS implícito primeiro fora da 587, descobre o modo na hora, sem esperar tempo
    // esgotado. Usuários: nome → senha; falhas: as do servidor de teste (ServidorSmtp.h).
    ServidorSmtp& iniciarServidor(const QMap<QString, QString>& usuarios,
                                  const QStringList& falhas = {}) {
        OpcoesServidorSmtp o;
        o.usuarios = usuarios;
        o.falhas = falhas;
        o.limiteS = 120;
        // Pasta nova a cada servidor: o registro de eventos é acrescentado, nunca zerado.
        gServidor.reset();
        gServidor = std::make_unique<ServidorSmtp>(gDir.path() +
                                                       QStringLiteral("/smtp%1").arg(++gServidores),
                                                   ServidorSmtp::certificadosCompartilhados());
        EXPECT_TRUE(gServidor->iniciar(o)) << gServidor->erro().toStdString();
        gServidor->confiarNaCA();
        return *gServidor;
    }

    // Uma porta de 127.0.0.1 onde ninguém escuta: a conexão é recusada na hora.
    static int portaFechada() {
        const int s = ::socket(AF_INET, SOCK_STREAM, 0);
        if (s < 0)
            return 0;
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        a.sin_port = 0;
        socklen_t t = sizeof(a);
        int porta = 0;
        if (::bind(s, reinterpret_cast<sockaddr*>(&a), sizeof(a)) == 0 &&
            ::getsockname(s, reinterpret_cast<sockaddr*>(&a), &t) == 0)
            porta = ntohs(a.sin_port);
        ::close(s); // fechado sem listen: a porta fica livre e recusa conexões
        return porta;
    }

    // As tentativas de AUTH que chegaram ao servidor, na ordem: "usuário:ok" ou
    // "usuário:recusado".
    QStringList autenticacoes() const {
        QStringList r;
        for (const EventoSmtp& e : gServidor->eventos())
            if (e.evento == QLatin1String("auth"))
                r << e.dados.value(QStringLiteral("usuario")).toString() +
                         (e.dados.value(QStringLiteral("ok")).toBool()
                              ? QStringLiteral(":ok")
                              : QStringLiteral(":recusado"));
        return r;
    }

    // Corpo quoted-printable de volta a bytes (quebras suaves "=\r\n" incluídas).
    static QByteArray decodificarQp(const QByteArray& qp) {
        QByteArray r;
        for (qsizetype i = 0; i < qp.size(); ++i) {
            if (qp.at(i) == '=' && qp.mid(i + 1, 2) == "\r\n") {
                i += 2;
            } else if (qp.at(i) == '=' && i + 2 < qp.size()) {
                r += QByteArray::fromHex(qp.mid(i + 1, 2));
                i += 2;
            } else {
                r += qp.at(i);
            }
        }
        return r;
    }

    // Os campos de uma conta como o usuário a preencheria.
    void preencher(NegContaDialogo& n, const QString& senha, const QString& usuario,
                   const QString& servidor, const QString& porta) const {
        n.setCampo(NegContaDialogo::campoEmail, QString::fromLatin1(kEmail));
        n.setCampo(NegContaDialogo::campoSenha, senha);
        n.setCampo(NegContaDialogo::campoUsuario, usuario);
        n.setCampo(NegContaDialogo::campoServidor, servidor);
        n.setCampo(NegContaDialogo::campoPorta, porta);
    }

    std::unique_ptr<ServidorSmtp> gServidor;
    int gServidores = 0;
    TSSLEmail::Tempos gTemposAntes;
};
