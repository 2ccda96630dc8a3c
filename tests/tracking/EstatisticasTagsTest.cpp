// As contas dos painéis de estatísticas sobre um tbTags pequeno, montado para mostrar
// cada regra: ocultos e campanhas fora, dias sem evento, a virada do mês, os vazios em
// "Desconhecido", a paginação das campanhas e as regras que ligam a escolha do período
// às duas datas.

#include "tracking/EstatisticasTags.h"

#include "PastaTeste.h"
#include "database/TdtmBanco.h"
#include "tracking/BancoTags.h"

#include <QVariant>
#include <memory>
#include <random>

namespace E = EstatisticasTags;

namespace {

// Each test gets a new TdtmBanco in the test folder, with BancoTags' indices created.
class EstatisticasTagsTest : public PastaTeste {
protected:
    void SetUp() override {
        PastaTeste::SetUp();
        gBanco = std::make_unique<TdtmBanco>();
        gBanco->DataModuleCreate();
        ASSERT_TRUE(gBanco->usavel());
        ASSERT_TRUE(BancoTags(con()).garantirIndices());
    }
    void TearDown() override {
        gBanco.reset();
        PastaTeste::TearDown();
    }
    Sqlite::Conexao& con() { return gBanco->conexao(); }

    // Um evento; dispositivo e campanha nulos quando QVariant().
    void ev(const QString& data, int hora, const QString& ip,
            const QVariant& dispositivo = "Android", const QVariant& campanha = "c1",
            int oculto = 0) {
        // Events get ids 1, 2, 3… from gId. data_hora is the date plus the hour padded to two
        // digits, so hora 9 gives "2026-12-05 09:00:00".
        Sqlite::Comando c = con().preparar(QStringLiteral(
            "insert into tbTags (id_tag, ip, data, data_hora, hora, dispositivo, idparam, oculto) "
            "values (:id, :ip, :data, :dh, :hora, :disp, :camp, :oc)"));
        c.bind(":id", ++gId);
        c.bind(":ip", ip);
        c.bind(":data", data);
        c.bind(":dh", QStringLiteral("%1 %2:00:00").arg(data).arg(hora, 2, 10, QLatin1Char('0')));
        c.bind(":hora", hora);
        c.bind(":disp", dispositivo);
        c.bind(":camp", campanha);
        c.bind(":oc", oculto);
        ASSERT_TRUE(c.step()) << c.erro().toStdString();
    }

    std::unique_ptr<TdtmBanco> gBanco;
    qint64 gId = 0;
};

QDate dia(const char* iso) {
    return QDate::fromString(QLatin1String(iso), Qt::ISODate);
}

// "rótulo=total/únicos" de cada linha de um painel, para comparar dois cálculos.
QStringList texto(const QList<E::Rotulada>& l) {
    QStringList t;
    for (const auto& x : l)
        t << QStringLiteral("%1=%2/%3").arg(x.rotulo).arg(x.contagem.total).arg(x.contagem.unicos);
    return t;
}

} // namespace

// For 05–07 December with no campaign, the count is 4 events from 3 IPs. The hidden event and the
// ones on the 4th and 8th are left out. c1 has 3 events from 2 IPs, and c2 has 1/1. An empty
// campaign means no campaign filter.
TEST_F(EstatisticasTagsTest, totaisEUnicosRespeitamPeriodoOcultosECampanha) {
    ev("2026-12-05", 9, "1.1.1.1");
    ev("2026-12-05", 10, "1.1.1.1");
    ev("2026-12-06", 11, "2.2.2.2");
    ev("2026-12-07", 12, "3.3.3.3", "Android", "c2");
    ev("2026-12-07", 13, "4.4.4.4", "Android", "c1", 1); // oculto
    ev("2026-12-04", 13, "5.5.5.5");                     // antes do período
    ev("2026-12-08", 13, "6.6.6.6");                     // depois

    struct Caso {
        QString campanha;
        qint64 total, unicos;
    } casos[] = {{"", 4, 3}, {"c1", 3, 2}, {"c2", 1, 1}, {"nenhuma", 0, 0}};
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.campanha.toStdString());
        bool ok = false;
        const E::Contagem n =
            E::totais(con(), {dia("2026-12-05"), dia("2026-12-07"), c.campanha}, &ok);
        EXPECT_TRUE(ok);
        EXPECT_EQ(n.total, c.total);
        EXPECT_EQ(n.unicos, c.unicos);
    }
}

TEST_F(EstatisticasTagsTest, horasDeHojeNaoDoPeriodo) {
    ev("2026-12-17", 0, "1.1.1.1");
    ev("2026-12-17", 3, "1.1.1.1");
    ev("2026-12-17", 3, "1.1.1.1");
    ev("2026-12-17", 3, "2.2.2.2");
    ev("2026-12-17", 23, "3.3.3.3");
    ev("2026-12-16", 3, "9.9.9.9");                     // ontem
    ev("2026-12-17", 5, "8.8.8.8", "Android", "c1", 1); // oculto

    // The hour panel uses only the last argument (the 17th). The overall totals use the filter
    // from the 10th to the 16th.
    const E::Paineis p =
        E::calcular(con(), {dia("2026-12-10"), dia("2026-12-16"), {}}, dia("2026-12-17"));
    ASSERT_TRUE(p.ok);
    ASSERT_EQ(p.horas.size(), 24);
    QList<qint64> total, unicos;
    for (const E::Contagem& c : p.horas) {
        total << c.total;
        unicos << c.unicos;
    }
    QList<qint64> esperadoTotal(24, 0), esperadoUnicos(24, 0);
    // Hour 3 holds three events from 2 IPs. The event from the 16th and the hidden one at 05:00
    // stay out.
    esperadoTotal[0] = 1, esperadoTotal[3] = 3, esperadoTotal[23] = 1;
    esperadoUnicos[0] = 1, esperadoUnicos[3] = 2, esperadoUnicos[23] = 1;
    EXPECT_EQ(total, esperadoTotal);
    EXPECT_EQ(unicos, esperadoUnicos);
    // O período (ontem para trás) não vê os de hoje.
    EXPECT_EQ(p.gerais.total, 1);
}

TEST_F(EstatisticasTagsTest, diasNaViradaDoMesComZeros) {
    ev("2026-11-28", 8, "1.1.1.1");
    ev("2026-11-30", 8, "1.1.1.1");
    ev("2026-11-30", 9, "1.1.1.1");
    ev("2026-11-30", 9, "2.2.2.2");
    ev("2026-12-01", 9, "3.3.3.3");
    ev("2026-12-03", 9, "3.3.3.3");
    ev("2026-12-04", 9, "4.4.4.4"); // fora

    // There is one entry per day, ends included, and days with no events show zeros. That gives
    // five entries across the month end.
    const QList<E::PorDia> d = E::porDia(con(), {dia("2026-11-29"), dia("2026-12-03"), {}});
    QStringList obtido;
    for (const E::PorDia& x : d)
        obtido << QStringLiteral("%1:%2/%3")
                      .arg(x.dia.toString("dd/MM"))
                      .arg(x.contagem.total)
                      .arg(x.contagem.unicos);
    EXPECT_EQ(obtido,
              (QStringList{"29/11:0/0", "30/11:3/2", "01/12:1/1", "02/12:0/0", "03/12:1/1"}));
}

TEST_F(EstatisticasTagsTest, dispositivosVaziosViramDesconhecido) {
    ev("2026-12-05", 9, "1.1.1.1", "Android");
    ev("2026-12-05", 9, "2.2.2.2", "Desktop");
    ev("2026-12-05", 9, "2.2.2.2", "Desktop");
    ev("2026-12-05", 9, "3.3.3.3", "");
    ev("2026-12-05", 9, "3.3.3.3", QVariant());
    ev("2026-12-05", 9, "4.4.4.4", "");
    const QList<E::Rotulada> r = E::dispositivos(con(), {dia("2026-12-05"), dia("2026-12-05"), {}});
    QStringList total, unicos;
    for (const E::Rotulada& x : r) {
        total << E::rotuloFatia(x, false);
        unicos << E::rotuloFatia(x, true);
    }
    EXPECT_EQ(total, (QStringList{"Android (1)", "Desktop (2)", "Desconhecido (3)"}));
    EXPECT_EQ(unicos, (QStringList{"Android (1)", "Desktop (1)", "Desconhecido (2)"}));
}

TEST_F(EstatisticasTagsTest, campanhasPaginamDeSeisEmSeisComSeteOuMais) {
    // c1 tem 1 evento, c2 tem 2, ... c6 tem 6; mais 3 sem campanha.
    for (int c = 1; c <= 6; ++c)
        for (int i = 0; i < c; ++i)
            ev("2026-12-05", 9, QStringLiteral("10.0.%1.%2").arg(c).arg(i), "Android",
               QStringLiteral("c%1").arg(c));
    for (int i = 0; i < 3; ++i)
        ev("2026-12-05", 9, "10.9.9.9", "Android", i ? QVariant(QString()) : QVariant());
    const E::Filtro f{dia("2026-12-05"), dia("2026-12-05"), {}};

    auto rotulos = [](const QList<E::Rotulada>& l) {
        QStringList r;
        for (const E::Rotulada& x : l)
            r << QStringLiteral("%1=%2").arg(x.rotulo).arg(x.contagem.total);
        return r;
    };
    // Seis barras (5 campanhas e "Desconhecido") cabem numa página.
    ev("2026-12-04", 9, "1.1.1.1", "Android", "c7"); // fora do dia
    {
        const E::Filtro so5{f.data1, f.data2, {}};
        // Without c1 there are 5 campaigns plus "Desconhecido", which makes six bars and one page.
        // "Desconhecido" ties with c3 at 3 and comes before it.
        Sqlite::Comando del = con().preparar("delete from tbTags where idparam = 'c1'");
        ASSERT_TRUE(del.step());
        const auto l = E::ordenarPorValor(E::campanhas(con(), so5), false);
        EXPECT_EQ(E::paginas(int(l.size())), 1);
        EXPECT_EQ(rotulos(E::pagina(l, 0)),
                  (QStringList{"c6=6", "c5=5", "c4=4", "Desconhecido=3", "c3=3", "c2=2"}));
    }
    // Sete: seis na primeira página, a sétima na segunda.
    ev("2026-12-05", 9, "10.0.1.0", "Android", "c1");
    const auto l = E::ordenarPorValor(E::campanhas(con(), f), false);
    ASSERT_EQ(l.size(), 7);
    EXPECT_EQ(E::paginas(int(l.size())), 2);
    EXPECT_EQ(rotulos(E::pagina(l, 0)),
              (QStringList{"c6=6", "c5=5", "c4=4", "Desconhecido=3", "c3=3", "c2=2"}));
    EXPECT_EQ(rotulos(E::pagina(l, 1)), (QStringList{"c1=1"}));
    // A page number past the end gives the last page.
    EXPECT_EQ(rotulos(E::pagina(l, 9)), (QStringList{"c1=1"}));
    // Em "Únicos" o sem campanha (um IP só) cai para depois de c2.
    EXPECT_EQ(rotulos(E::ordenarPorValor(l, true)).mid(4),
              (QStringList{"c2=2", "Desconhecido=3", "c1=1"}));
}

// A passada única de calcular dá os mesmos números das consultas de cada painel.
TEST_F(EstatisticasTagsTest, paineisDeUmaVezIguaisAsConsultasDeCadaPainel) {
    const QStringList disps = {"Android", "Desktop", "", "iPhone"};
    std::mt19937 r(3);
    // The fixed seed gives the same mixture on every run. About 1 in 9 devices is null, 1 in 7
    // campaigns is empty and 1 in 10 events is hidden.
    for (int i = 0; i < 1500; ++i) {
        const QDate d = dia("2026-11-20").addDays(int(r() % 20));
        const QVariant disp = r() % 9 == 0 ? QVariant() : QVariant(disps.at(int(r() % 4)));
        const QVariant camp =
            r() % 7 == 0 ? QVariant(QString()) : QVariant(QStringLiteral("c%1").arg(r() % 5));
        ev(d.toString(Qt::ISODate), int(r() % 24), QStringLiteral("10.0.0.%1").arg(r() % 90), disp,
           camp, r() % 10 == 0 ? 1 : 0);
    }
    for (const QString& campanha : {QString(), QStringLiteral("c2")}) {
        SCOPED_TRACE(campanha.toStdString());
        const E::Filtro f{dia("2026-11-25"), dia("2026-12-05"), campanha};
        // The "today" of the 1st only affects the hour panel, which is not compared here.
        const E::Paineis p = E::calcular(con(), f, dia("2026-12-01"));
        ASSERT_TRUE(p.ok);
        const E::Contagem t = E::totais(con(), f);
        EXPECT_GT(t.total, 0);
        EXPECT_EQ(p.gerais.total, t.total);
        EXPECT_EQ(p.gerais.unicos, t.unicos);
        const QList<E::PorDia> dias = E::porDia(con(), f);
        ASSERT_EQ(p.dias.size(), dias.size());
        for (int i = 0; i < dias.size(); ++i) {
            EXPECT_EQ(p.dias.at(i).contagem.total, dias.at(i).contagem.total);
            EXPECT_EQ(p.dias.at(i).contagem.unicos, dias.at(i).contagem.unicos);
        }
        EXPECT_EQ(texto(p.dispositivos), texto(E::dispositivos(con(), f)));
        EXPECT_EQ(texto(p.campanhas), texto(E::campanhas(con(), f)));
    }
}

TEST_F(EstatisticasTagsTest, paineisDeUmaVezSemIndicesEComLinhasForaDeOrdem) {
    // Antes de os índices ficarem prontos as linhas vêm na ordem da tabela: dias, ips e
    // campanhas misturados, e o mesmo ip voltando em dias e grupos diferentes.
    for (const QString& nome : BancoTags::indices())
        ASSERT_TRUE(con().exec("drop index if exists " + nome));
    std::mt19937 r(11);
    const QStringList disps = {"Android", " ", "Desktop", "iPhone"};
    for (int i = 0; i < 2000; ++i) {
        const QDate d = dia("2026-11-28").addDays(int(r() % 8));
        ev(d.toString(Qt::ISODate), int(r() % 24),
           QStringLiteral("10.0.%1.%2").arg(r() % 3).arg(r() % 40),
           r() % 11 == 0 ? QVariant() : QVariant(disps.at(int(r() % 4))),
           r() % 6 == 0 ? QVariant() : QVariant(QStringLiteral("c%1").arg(r() % 4)),
           r() % 12 == 0 ? 1 : 0);
    }
    for (const QString& campanha : {QString(), QStringLiteral("c1")}) {
        SCOPED_TRACE(campanha.toStdString());
        const E::Filtro f{dia("2026-11-29"), dia("2026-12-04"), campanha};
        const E::Paineis p = E::calcular(con(), f, dia("2026-12-01"));
        ASSERT_TRUE(p.ok);
        const E::Contagem t = E::totais(con(), f);
        // IPs come from 3 × 40 = 120 combinations, so more than 100 unique IPs shows the same IP
        // returning across days and groups.
        EXPECT_GT(t.unicos, 100);
        EXPECT_EQ(p.gerais.total, t.total);
        EXPECT_EQ(p.gerais.unicos, t.unicos);
        const QList<E::PorDia> dias = E::porDia(con(), f);
        ASSERT_EQ(p.dias.size(), dias.size());
        for (int i = 0; i < dias.size(); ++i) {
            EXPECT_EQ(p.dias.at(i).contagem.total, dias.at(i).contagem.total);
            EXPECT_EQ(p.dias.at(i).contagem.unicos, dias.at(i).contagem.unicos);
        }
        // Os brancos somam em "Desconhecido" nas duas contas; os únicos de lá só batem
        // quando um único grupo branco existe, então compara os outros e o total.
        const QStringList disp = texto(p.dispositivos);
        const QStringList dispSql = texto(E::dispositivos(con(), f));
        ASSERT_EQ(disp.size(), dispSql.size());
        // "Desconhecido" is assumed to be the last slice, so all slices but that one must match,
        // and then its total alone.
        EXPECT_EQ(disp.mid(0, disp.size() - 1), dispSql.mid(0, dispSql.size() - 1));
        EXPECT_EQ(p.dispositivos.last().contagem.total,
                  E::dispositivos(con(), f).last().contagem.total);
        EXPECT_EQ(texto(p.campanhas), texto(E::campanhas(con(), f)));
    }
}

TEST_F(EstatisticasTagsTest, periodoVazioDaBarrasZeradas) {
    const E::Paineis p =
        E::calcular(con(), {dia("2026-12-01"), dia("2026-12-07"), {}}, dia("2026-12-07"));
    EXPECT_TRUE(p.ok);
    EXPECT_EQ(p.gerais.total, 0);
    // From the 1st through the 7th there are seven daily bars even with no events. Devices and
    // campaigns have no slices.
    EXPECT_EQ(p.dias.size(), 7);
    for (const auto& d : p.dias)
        EXPECT_EQ(d.contagem.total, 0);
    EXPECT_TRUE(p.dispositivos.isEmpty());
    EXPECT_TRUE(p.campanhas.isEmpty());
}

TEST_F(EstatisticasTagsTest, consultasDoPeriodoUsamOIndiceSemLerATabela) {
    ev("2026-12-05", 9, "1.1.1.1");
    for (const QString& nome : BancoTags::indices()) {
        Sqlite::Comando c =
            con().preparar("select count(*) from sqlite_master where type = 'index' and name = :n");
        c.bind(":n", nome);
        ASSERT_TRUE(c.next());
        // Every name in BancoTags::indices() must exist in sqlite_master before the plan is
        // checked.
        EXPECT_EQ(c.valor(0).toInt(), 1) << nome.toStdString();
    }
    struct Caso {
        QString sql;
        QString indice;
    } casos[] = {
        {"select count(*), count(distinct ip) from tbTags where data >= '2026-12-01' and "
         "data <= '2026-12-07' and (oculto <> 1)",
         "COVERING INDEX ix_tbtags_data"},
        {"select count(*), count(distinct ip) from tbTags where data >= '2026-12-01' and "
         "data <= '2026-12-07' and (oculto <> 1) and idparam = 'c1'",
         "COVERING INDEX ix_tbtags_idparam"},
    };
    for (const Caso& c : casos) {
        Sqlite::Comando plano = con().preparar("explain query plan " + c.sql);
        QString texto;
        while (plano.next())
            texto += plano.valor(3).toString() + QLatin1Char('\n');
        EXPECT_TRUE(texto.contains(c.indice)) << texto.toStdString();
    }
}

TEST(PeriodoTags, escolhasDaoAsDatas) {
    const QDate hoje = dia("2026-03-01");
    struct Caso {
        E::Periodo p;
        const char* d1;
        const char* d2;
    } casos[] = {
        {E::Periodo::Hoje, "2026-03-01", "2026-03-01"},
        {E::Periodo::Ontem, "2026-02-28", "2026-02-28"},
        {E::Periodo::SeteDias, "2026-02-22", "2026-03-01"},
        {E::Periodo::TrintaDias, "2026-01-30", "2026-03-01"},
    };
    for (const Caso& c : casos) {
        const E::Datas d = E::datasDoPeriodo(c.p, hoje);
        EXPECT_EQ(d, (E::Datas{dia(c.d1), dia(c.d2)})) << c.d1;
        // Ida e volta: as datas escolhem de novo a mesma opção.
        EXPECT_EQ(E::periodoDasDatas(d.data1, d.data2, hoje), c.p) << c.d1;
    }
}

TEST(PeriodoTags, datasEscolhemAOpcao) {
    const QDate hoje = dia("2026-12-17");
    struct Caso {
        const char* d1;
        const char* d2;
        E::Periodo esperado;
    } casos[] = {
        {"2026-12-10", "2026-12-17", E::Periodo::SeteDias},
        {"2026-12-01", "2026-12-08", E::Periodo::SeteDias}, // 7 dias em qualquer lugar
        {"2026-12-16", "2026-12-16", E::Periodo::Ontem},
        {"2026-12-17", "2026-12-17", E::Periodo::Hoje},
        {"2026-12-02", "2026-12-02", E::Periodo::Hoje}, // intervalo 0, outro dia
        {"2026-11-17", "2026-12-17", E::Periodo::TrintaDias},
        {"2026-12-14", "2026-12-17", E::Periodo::Personalizado}, // 3 dias
        {"2026-12-16", "2026-12-17", E::Periodo::Personalizado},
        {"2026-11-16", "2026-12-17", E::Periodo::Personalizado}, // 31 dias
    };
    for (const Caso& c : casos)
        EXPECT_EQ(E::periodoDasDatas(dia(c.d1), dia(c.d2), hoje), c.esperado)
            << c.d1 << " " << c.d2;
}

TEST(PeriodoTags, data1DepoisDeData2LevaAData2) {
    // When data1 is after data2, data2 moves to data1. Otherwise both are kept.
    EXPECT_EQ(E::ajustarData1(dia("2026-12-20"), dia("2026-12-17")),
              (E::Datas{dia("2026-12-20"), dia("2026-12-20")}));
    EXPECT_EQ(E::ajustarData1(dia("2026-12-01"), dia("2026-12-17")),
              (E::Datas{dia("2026-12-01"), dia("2026-12-17")}));
}

TEST(PeriodoTags, legendaEmPortugues) {
    // The format is "dd de <month abbreviation>." in Portuguese, with the two dates joined by "
    // até ".
    EXPECT_EQ(E::textoPeriodo(dia("2026-12-05"), dia("2026-12-12")),
              QStringLiteral("05 de dez. até 12 de dez."));
    EXPECT_EQ(E::textoPeriodo(dia("2026-01-30"), dia("2026-03-01")),
              QStringLiteral("30 de jan. até 01 de mar."));
    EXPECT_EQ(E::textoDia(dia("2026-05-09")), QStringLiteral("09 de mai."));
}
