#pragma once

#include "PastaTeste.h"
#include "sending/ArquivoContas.h"
#include "sending/CLConta.h"
#include "sending/ProtecaoSenha.h"

#include <QByteArray>
#include <QDateTime>
#include <QFile>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <ostream>

// Base dos testes de contas: além da pasta do programa temporária, uma pasta de
// configuração temporária (XDG_CONFIG_HOME) para a chave das senhas, que nunca cai
// na configuração de quem roda os testes.
class ContasTeste : public PastaTeste {
protected:
    void SetUp() override {
        PastaTeste::SetUp();
        ASSERT_TRUE(gConfig.isValid());
        gXdgAntes = qgetenv("XDG_CONFIG_HOME");
        gTinhaXdg = qEnvironmentVariableIsSet("XDG_CONFIG_HOME");
        apontarConfig(gConfig.path());
    }
    void TearDown() override {
        if (gTinhaXdg)
            qputenv("XDG_CONFIG_HOME", gXdgAntes);
        else
            qunsetenv("XDG_CONFIG_HOME");
        PastaTeste::TearDown();
    }

    static void apontarConfig(const QString& pasta) {
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(pasta));
    }

    // Uma conta completa com valores que não se confundem entre si.
    static bool salvar(const QString& email, const QString& senha = QStringLiteral("Segr3do-Forte"),
                       qint32 maxHora = 100, qint32 maxDia = 2400,
                       const QString& status = QStringLiteral("Disponível"),
                       const QString& ativa = QStringLiteral("-1"), qint32 consumoHora = 0,
                       qint32 consumoDia = 0) {
        CLConta c;
        return c.SalvarConta(email, QStringLiteral("smtp.exemplo.com.br"), QStringLiteral("587"),
                             email, senha, QString(), QString(), QString(), QString(), QString(),
                             QString(), maxHora, maxDia, consumoHora, consumoDia, status,
                             CLConta::dataZero(), ativa, QString());
    }

    // Uma linha pura do arquivo, com a senha em texto puro (como nos arquivos antigos).
    static QString linhaPura(const QString& email,
                             const QString& status = QStringLiteral("Disponível"),
                             const QString& ativa = QStringLiteral("-1"),
                             const QString& senha = QStringLiteral("antiga-123"), int maxHora = 100,
                             int maxDia = 2400, int consumoHora = 0, int consumoDia = 0) {
        const QStringList campos = {email,
                                    QStringLiteral("smtp.exemplo.com.br"),
                                    QStringLiteral("587"),
                                    email,
                                    senha,
                                    {},
                                    {},
                                    {},
                                    {},
                                    {},
                                    {},
                                    QString::number(maxHora),
                                    QString::number(maxDia),
                                    QString::number(consumoHora),
                                    QString::number(consumoDia),
                                    status,
                                    QStringLiteral("30/12/1899"),
                                    ativa,
                                    {}};
        return campos.join(QLatin1Char(';'));
    }

    // Grava o contas.txt em forma pura, linhas com CR LF.
    void gravarPuro(const QStringList& linhas) const {
        QString t;
        for (const QString& l : linhas)
            t += l + QStringLiteral("\r\n");
        gravar(QStringLiteral("contas.txt"), t.toUtf8());
    }

    // Desfaz o embaralhamento pela regra simples (descarta a linha "encoded;" e fica com
    // as posições ímpares), sem usar o código do programa.
    static QString posicoesImpares(const QByteArray& bruto) {
        const qsizetype fim = bruto.indexOf("\r\n");
        if (fim < 0)
            return {};
        QByteArray r;
        for (qsizetype i = fim + 2; i < bruto.size(); i += 2)
            r += bruto.at(i);
        return QString::fromUtf8(r);
    }

    // O campo de senha (o 5º) da linha da conta, como está no arquivo.
    static QString campoSenha(const QString& email) {
        const QStringList linhas = ArquivoContas::lerLinhas();
        const qsizetype i = ArquivoContas::indiceConta(linhas, email);
        return i < 0 ? QString() : linhas.at(i).section(QLatin1Char(';'), 4, 4);
    }

    // Tira a chave das senhas do lugar, como quem a apagou ou não a trouxe junto com a
    // pasta do programa; devolverChave a põe de volta, a mesma.
    static void esconderChave() {
        const QString chave = ProtecaoSenha::caminhoChave();
        ASSERT_TRUE(QFile::exists(chave));
        QFile::remove(chave + QStringLiteral(".guardada"));
        ASSERT_TRUE(QFile::rename(chave, chave + QStringLiteral(".guardada")));
    }
    static void devolverChave() {
        const QString chave = ProtecaoSenha::caminhoChave();
        // Uma chave nova criada nesse meio tempo sai para a antiga voltar.
        QFile::remove(chave);
        ASSERT_TRUE(QFile::rename(chave + QStringLiteral(".guardada"), chave));
    }

    QTemporaryDir gConfig;

private:
    QByteArray gXdgAntes;
    bool gTinhaXdg = false;
};
