#pragma once

#include "PastaTeste.h"
#include "core/Links.h"
#include "database/TdtmBanco.h"
#include "exclusion/ModuloExclusao.h"

#include <QDate>
#include <memory>

// Base dos testes das listas de exclusão: pasta temporária, bd.sdb de verdade e as
// partes do módulo (listas, configurações, cliente do serviço e controlador da aba).
class ExclusaoTeste : public PastaTeste {
protected:
    // O serviço dos testes responde na hora; um pedido que demore isto já é defeito.
    static constexpr ClienteDescadastramento::Tempos kTempos{2000, 2000};

    void SetUp() override {
        PastaTeste::SetUp();
        gBanco = std::make_unique<TdtmBanco>();
        gBanco->DataModuleCreate();
        ASSERT_TRUE(gBanco->usavel());
        criarModulo();
    }
    void TearDown() override {
        gExclusao.reset();
        gBanco.reset();
        PastaTeste::TearDown();
    }

    void criarModulo() {
        gExclusao = std::make_unique<ModuloExclusao>(kTempos);
        gListas = &gExclusao->listas;
        gConfig = &gExclusao->configuracoes;
        gCliente = &gExclusao->cliente;
        gControlador = &gExclusao->controlador;
        // A espera de 1 s depois de apagar o arquivo do usuário não prova nada aqui.
        gControlador->gEsperaAposApagarMs = 0;
    }

    Sqlite::Conexao& con() { return gBanco->conexao(); }

    qint64 criarLista(const QString& nome) {
        Sqlite::Comando c =
            con().preparar(QStringLiteral("insert into tbblacklist (nome) values (:n)"));
        c.bind(QStringLiteral(":n"), nome);
        EXPECT_TRUE(c.step()) << c.erro().toStdString();
        return con().ultimoIdInserido();
    }

    void gravarEntrada(qint64 lista, const QString& email, const QString& data = {},
                       const QString& origem = QStringLiteral("manual")) {
        Sqlite::Comando c = con().preparar(
            QStringLiteral("insert into tbblacklist_det (id_blacklist, email, data, origem) "
                           "values (:l, :e, :d, :o)"));
        c.bind(QStringLiteral(":l"), lista);
        c.bind(QStringLiteral(":e"), email);
        c.bind(QStringLiteral(":d"), data.isEmpty() ? QStringLiteral("2024-01-10") : data);
        c.bind(QStringLiteral(":o"), origem);
        EXPECT_TRUE(c.step()) << c.erro().toStdString();
    }

    struct Entrada {
        qint64 lista = 0;
        QString email, data, origem, obs;
    };
    // Todas as entradas de uma lista (0: de todas), na ordem em que foram gravadas.
    QList<Entrada> entradas(qint64 lista = 0) {
        Sqlite::Comando c = con().preparar(
            lista == 0 ? QStringLiteral("select id_blacklist, email, data, origem, obs from "
                                        "tbblacklist_det order by id_blacklist_det")
                       : QStringLiteral("select id_blacklist, email, data, origem, obs from "
                                        "tbblacklist_det where id_blacklist = :l "
                                        "order by id_blacklist_det"));
        if (lista != 0)
            c.bind(QStringLiteral(":l"), lista);
        QList<Entrada> r;
        while (c.next())
            r.append({c.valor(0).toLongLong(), c.valor(1).toString(), c.valor(2).toString(),
                      c.valor(3).toString(), c.valor(4).toString()});
        return r;
    }
    QStringList emails(qint64 lista = 0) {
        QStringList r;
        for (const Entrada& e : entradas(lista))
            r << e.email;
        return r;
    }

    // Linhas do registro da aba, sem a hora na frente.
    QStringList registro() const {
        QStringList r;
        for (const QString& l : gControlador->gLinhasLog)
            r << l.mid(7); // "hh:mm" + dois espaços
        return r;
    }

    std::unique_ptr<TdtmBanco> gBanco;
    std::unique_ptr<ModuloExclusao> gExclusao;
    TdtmUnsubscribe* gListas = nullptr;
    ConfiguracoesDescadastramento* gConfig = nullptr;
    ClienteDescadastramento* gCliente = nullptr;
    ControladorExclusao* gControlador = nullptr;
};
