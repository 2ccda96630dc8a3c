/*
 * Fixture for the windowless sending tests, layered on CaixaSaidaTeste. SetUp creates the database
 * module, the unsubscribe lists and the unsubscribe settings after the base is ready, and TearDown
 * destroys them in reverse order before the base tears down. projeto() and pessoas() build a
 * ConteudoProjeto in memory with no zip on disk. rodar() runs an EnvioSemJanela over it and keeps
 * its summary in gResumo. destinatariosNaCaixa() reads back what was queued, and SaidaAnotada
 * keeps what the run printed so tests can check text and exit code together.
 */
#pragma once

// Base dos testes do envio sem janela: a pasta do programa temporária com banco, contas e
// catálogo da caixa de saída (ver CaixaSaidaTeste), um servidor SMTP de teste e projetos
// montados na memória.

#include "../sending/ControladorCaixaSaidaTeste.h"
#include "core/NotificadorTerminal.h"
#include "database/TdtmBanco.h"
#include "exclusion/ConfiguracoesDescadastramento.h"
#include "exclusion/TdtmUnsubscribe.h"
#include "projeto/ConteudoProjeto.h"
#include "projeto/EnvioSemJanela.h"
#include "records/LastConfigs.h"
#include "sending/MensagemMime.h"

#include <QFile>
#include <QTemporaryDir>
#include <memory>

// Collects normal lines and error lines apart, so tests can look for a reason only among the
// errors.
class SaidaAnotada : public SaidaTerminal {
public:
    void saida(const QString& linha) override { linhas << linha; }
    void erro(const QString& linha) override { erros << linha; }
    // Normal lines first, then errors; used only to print the whole output when an expectation
    // fails.
    QString tudo() const { return (linhas + erros).join(QLatin1Char('\n')); }
    QStringList linhas;
    QStringList erros;
};

class EnvioSemJanelaTeste : public CaixaSaidaTeste {
protected:
    // The base runs first so the temporary program folder exists before the database module is
    // created in it.
    void SetUp() override {
        CaixaSaidaTeste::SetUp();
        gBanco = std::make_unique<TdtmBanco>();
        gBanco->DataModuleCreate();
        ASSERT_TRUE(gBanco->usavel());
        gListas = std::make_unique<TdtmUnsubscribe>();
        gDescadastramento = std::make_unique<ConfiguracoesDescadastramento>();
    }
    // Teardown runs in the reverse order of SetUp, so the lists and settings go before the
    // database they were built on.
    void TearDown() override {
        gDescadastramento.reset();
        gListas.reset();
        gBanco.reset();
        CaixaSaidaTeste::TearDown();
    }

    // Um projeto com a mensagem, o assunto e os destinatários dados (endereço;nome).
    static ConteudoProjeto
    projeto(const QStringList& destinatarios,
            const QString& assunto = QStringLiteral("Oferta de [[nome]]"),
            const QString& html = QStringLiteral("<html><body><p>Olá #nome!</p></body></html>")) {
        ConteudoProjeto p;
        p.mensagemHtml = html.toUtf8();
        p.mensagemTexto = QByteArray("Olá [[nome]]!");
        QByteArray lista = "*;#email;#nome\r\n";
        for (const QString& d : destinatarios)
            lista += ";" + d.toUtf8() + "\r\n";
        p.destinatarios = lista;
        CamposCampanha c;
        c.assunto = assunto;
        c.nomeRemetente = QStringLiteral("Loja do Projeto");
        c.emailResposta = QStringLiteral("resposta@projeto.test");
        c.formatoMensagem = 1;
        // The campaign fields are written through LastConfigs to a temporary file and read back as
        // raw bytes. The directory is deleted when the function returns, after the bytes are
        // copied. EXPECT is used because gtest's ASSERT macros only work in functions returning
        // void.
        QTemporaryDir tmp;
        const QString arq = tmp.filePath(QStringLiteral("lastconfigs.txt"));
        EXPECT_TRUE(LastConfigs::gravar(c, arq));
        QFile f(arq);
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        p.configuracoes = f.readAll();
        return p;
    }
    // Numbering starts at 1, so pessoas(3) yields pessoa1 to pessoa3 with the names "Pessoa 1" to
    // "Pessoa 3".
    static QStringList pessoas(int n, const QString& dominio = QStringLiteral("destino.test")) {
        QStringList r;
        for (int i = 1; i <= n; ++i)
            r << QStringLiteral("pessoa%1@%2;Pessoa %1").arg(i).arg(dominio);
        return r;
    }

    // A local notifier is installed only for the run. gNotif is put back before returning because
    // the local one is destroyed at the end of this function. The summary is copied into gResumo
    // before the EnvioSemJanela goes out of scope.
    int rodar(const OpcoesEnvio& o, const ConteudoProjeto& p) {
        NotificadorTerminal notificador(gSaida, 100);
        instalarNotificador(&notificador);
        EnvioSemJanela envio(o, *gListas, *gDescadastramento, &gRegistro, notificador, gSaida);
        envio.setPeriodos(periodosRapidos());
        envio.setIntervaloAndamentoMs(200);
        const int codigo = envio.executar(p, QStringLiteral("campanha.zip"));
        gResumo = envio.resumo();
        instalarNotificador(&gNotif);
        return codigo;
    }
    static OpcoesEnvio opcoes(bool esperar) {
        OpcoesEnvio o;
        o.projeto = QStringLiteral("campanha.zip");
        o.esperar = esperar;
        return o;
    }

    // Os destinatários (Para e Cco) dos arquivos da caixa de saída.
    static QStringList destinatariosNaCaixa() {
        QStringList r;
        for (const QString& a : CLNegEmail::arquivosCaixaSaida()) {
            ListaReservas reservas;
            CLNegEmail neg(&reservas);
            if (neg.loadOutboxMessage(a))
                r << neg.para() << neg.cco();
        }
        r.sort();
        return r;
    }

    std::unique_ptr<TdtmBanco> gBanco;
    std::unique_ptr<TdtmUnsubscribe> gListas;
    std::unique_ptr<ConfiguracoesDescadastramento> gDescadastramento;
    SaidaAnotada gSaida;
    ResumoEnvio gResumo;
};
