// Estatísticas do rastreamento com um tbTags grande (padrão: 1.000.000 de eventos em 90
// dias, 50 campanhas).
//
// 1. Redesenho dos painéis da janela para "30 dias" e para uma campanha, contra o SQL
//    puro das mesmas contas (API C do SQLite, mesmos índices) na mesma execução. Mede as
//    contas sozinhas (EstatisticasTags::calcular) e a janela inteira (atualizarGraficos,
//    com os gráficos e a grade, pintada na tela offscreen).
// 2. Download de 100.000 eventos numa resposta só (serviço local), gravados numa
//    transação, contra um INSERT puro em lote das mesmas linhas já separadas.
//
// Uso: bench_estatisticas [eventos] [eventos_download] [janela.png]

#include "../tests/peers/ServicoRastreamentoFalso.h"
#include "core/Links.h"
#include "core/Pasta.h"
#include "database/Sqlite.h"
#include "database/TdtmBanco.h"
#include "tracking/BancoTags.h"
#include "tracking/ControladorTags.h"
#include "tracking/EstatisticasTags.h"
#include "tracking/IndicesTags.h"
#include "tracking/ModeloTags.h"
#include "tracking/ui/TfrmTags.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QElapsedTimer>
#include <QGroupBox>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <random>
#include <sqlite3.h>
#include <vector>

namespace {

namespace E = EstatisticasTags;

// Runs f once and returns the elapsed wall time in milliseconds, taken from the nanosecond timer,
// so times under 1 ms keep their fraction.
double medir(const std::function<void()>& f) {
    QElapsedTimer t;
    t.start();
    f();
    return double(t.nsecsElapsed()) / 1e6;
}

// Runs f voltas times and returns the middle sample after sorting. With the 5 runs used below,
// that is index 5/2 = 2, the third fastest. voltas must be at least 1, because v[0] is read even
// when v is empty.
double mediana(int voltas, const std::function<void()>& f) {
    std::vector<double> v;
    for (int i = 0; i < voltas; ++i)
        v.push_back(medir(f));
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// gerar picks an entry with r() % 6, so that divisor must match the six entries here.
const char* kDispositivos[] = {"Desktop", "Android", "iPhone", "Tablet", "Proxy de e-mail", ""};

// Um evento como o serviço manda, sem o id_tag.
struct Linha {
    // Text fields are kept exactly as they are bound or sent, so the pure insert and the service
    // text produce the same row values.
    QString ip, data, dataHora, campanha, dispositivo, email;
    // Kept as integers so they bind to integer columns, and also repeated, zero-padded, inside
    // dataHora.
    int hora, minuto, segundo;
};

// The order of the r() calls fixes the data for a given seed. Reordering them changes every
// generated event, and with it the benchmark's numbers.
Linha gerar(std::mt19937& r, const QDate& hoje, int dias, int campanhas) {
    Linha l;
    // r() % dias gives 0..dias-1 days back. With 90, events fall in the last 90 days including
    // today; with 2, only today or yesterday.
    const QDate d = hoje.addDays(-int(r() % dias));
    l.hora = int(r() % 24);
    l.minuto = int(r() % 60);
    l.segundo = int(r() % 60);
    l.data = d.toString(Qt::ISODate);
    // Zero-padded to two digits. For example hora 7, minuto 5, segundo 30 gives "<data> 07:05:30".
    l.dataHora = QStringLiteral("%1 %2:%3:%4")
                     .arg(l.data)
                     .arg(l.hora, 2, 10, QLatin1Char('0'))
                     .arg(l.minuto, 2, 10, QLatin1Char('0'))
                     .arg(l.segundo, 2, 10, QLatin1Char('0'));
    // One pessoa always yields the same ip and email, so count(distinct ip) counts people rather
    // than events. Example: pessoa 70000 gives 70000>>16 = 1, (70000>>8)&255 = 17 and 70000&255 =
    // 112, so the ip is 10.1.17.112.
    const unsigned pessoa = r() % 200000;
    l.ip =
        QStringLiteral("10.%1.%2.%3").arg(pessoa >> 16).arg((pessoa >> 8) & 255).arg(pessoa & 255);
    // Campaign names run from 1 to campanhas and go into the idparam column. The benchmark later
    // filters on "campanha 17".
    l.campanha = QStringLiteral("campanha %1").arg(r() % campanhas + 1);
    l.dispositivo = QString::fromUtf8(kDispositivos[r() % 6]);
    l.email = QStringLiteral("cliente%1@exemplo.com.br").arg(pessoa);
    return l;
}

// Builds one event in the service's text form, key=value pairs joined by ";;". The constant fields
// are the same literals inserirPuro writes. The five-argument arg fills %2..%6 in one pass, and
// the later single arg calls fill %7..%10 in order.
QString textoServico(qint64 id, const Linha& l) {
    return QStringLiteral("id_tag=%1;;id_user=7;;ip=%2;;url_origem=;;url_acesso=;;data_hora=%3;;"
                          "data=%4;;email=%5;;phone=;;idparam=%6;;name=;;cidade=Recife;;uf=PE;;"
                          "pais=Brasil;;hora=%7;;minuto=%8;;segundo=%9;;navegador=Chrome;;"
                          "dispositivo=%10;;so=Android;;user_agent=Mozilla/5.0 (Linux; Android "
                          "13)")
        .arg(id)
        .arg(l.ip, l.dataHora, l.data, l.email, l.campanha)
        .arg(l.hora)
        .arg(l.minuto)
        .arg(l.segundo)
        .arg(l.dispositivo);
}

// O INSERT puro em lote: prepara uma vez, liga os 22 valores, uma transação.
void inserirPuro(sqlite3* db, qint64 primeiro, const std::vector<Linha>& linhas) {
    // A single transaction covers all rows. No return code is checked anywhere in this function.
    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    sqlite3_stmt* s = nullptr;
    // Prepared once and reused for every row. Only ten placeholders vary; the other columns are
    // literals.
    sqlite3_prepare_v2(
        db,
        "insert or ignore into tbTags (id_tag, id_user, ip, url_origem, url_acesso, data_hora, "
        "data, email, phone, idparam, name, cidade, uf, pais, hora, minuto, segundo, navegador, "
        "dispositivo, so, user_agent, oculto) values (?1, 7, ?2, '', '', ?3, ?4, ?5, '', ?6, '', "
        "'Recife', 'PE', 'Brasil', ?7, ?8, ?9, 'Chrome', ?10, 'Android', "
        "'Mozilla/5.0 (Linux; Android 13)', 0)",
        -1, &s, nullptr);
    // SQLITE_TRANSIENT makes SQLite copy the bytes, which is needed because b is destroyed when
    // the lambda returns.
    auto texto = [&](int i, const QString& v) {
        const QByteArray b = v.toUtf8();
        sqlite3_bind_text(s, i, b.constData(), int(b.size()), SQLITE_TRANSIENT);
    };
    // Ids are consecutive, starting at primeiro.
    qint64 id = primeiro;
    for (const Linha& l : linhas) {
        // Resetting lets the same statement step again. Each new bind replaces the previous row's
        // value.
        sqlite3_reset(s);
        sqlite3_bind_int64(s, 1, id++);
        texto(2, l.ip);
        texto(3, l.dataHora);
        texto(4, l.data);
        texto(5, l.email);
        texto(6, l.campanha);
        sqlite3_bind_int(s, 7, l.hora);
        sqlite3_bind_int(s, 8, l.minuto);
        sqlite3_bind_int(s, 9, l.segundo);
        texto(10, l.dispositivo);
        sqlite3_step(s);
    }
    sqlite3_finalize(s);
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
}

// As mesmas contas dos painéis, em SQL puro.
qint64 contasPuras(sqlite3* db, const QDate& d1, const QDate& d2, const QDate& hoje,
                   const QByteArray& campanha) {
    // The campaign filter adds ?3 on idparam. The other placeholders keep the same numbers, so the
    // binding code below serves both forms.
    const QByteArray w = campanha.isEmpty()
                             ? QByteArray("data >= ?1 and data <= ?2 and (oculto <> 1)")
                             : QByteArray("data >= ?1 and data <= ?2 and (oculto <> 1) and "
                                          "idparam = ?3");
    // One query per panel: totals, per hour, per day, per device and per campaign.
    const QByteArray consultas[] = {
        "select count(*), count(distinct ip) from tbTags where " + w,
        "select hora, count(*), count(distinct ip) from tbTags where " + w + " group by hora",
        "select data, count(*), count(distinct ip) from tbTags where " + w + " group by data",
        "select coalesce(dispositivo, '') g, count(*), count(distinct ip) from tbTags where " + w +
            " group by g",
        "select coalesce(idparam, '') g, count(*), count(distinct ip) from tbTags where " + w +
            " group by g",
    };
    // The sum is printed modulo 10 in main, so the query results are consumed.
    qint64 soma = 0;
    int n = 0;
    for (const QByteArray& sql : consultas) {
        sqlite3_stmt* s = nullptr;
        sqlite3_prepare_v2(db, sql.constData(), -1, &s, nullptr);
        // Only the second query (per hour) is true here. It binds hoje to both bounds, so the hour
        // counts cover today alone, while the others use d1..d2.
        const bool horas = n++ == 1;
        const QByteArray a = (horas ? hoje : d1).toString(Qt::ISODate).toUtf8();
        const QByteArray b = (horas ? hoje : d2).toString(Qt::ISODate).toUtf8();
        sqlite3_bind_text(s, 1, a.constData(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(s, 2, b.constData(), -1, SQLITE_TRANSIENT);
        if (!campanha.isEmpty())
            sqlite3_bind_text(s, 3, campanha.constData(), -1, SQLITE_TRANSIENT);
        while (sqlite3_step(s) == SQLITE_ROW)
            soma += sqlite3_column_int64(s, 1) + sqlite3_column_int64(s, 2);
        sqlite3_finalize(s);
    }
    return soma;
}

} // namespace

// The first argument is the number of events in the main fill, the second the number of download
// events, and the third an optional PNG path.
int main(int argc, char** argv) {
    // Set unconditionally, so the window is painted offscreen even when a display exists.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // A non-numeric argument makes atoi return 0.
    const int qtd = argc > 1 ? std::atoi(argv[1]) : 1000000;
    const int qtdDownload = argc > 2 ? std::atoi(argv[2]) : 100000;
    QTemporaryDir dir;
    Pasta::definir(dir.path());
    auto banco = std::make_unique<TdtmBanco>();
    banco->DataModuleCreate();
    Sqlite::Conexao& con = banco->conexao();
    // The raw handle of the same connection lets the pure SQL and the application code read the
    // same tables.
    sqlite3* db = con.handle();
    const QDate hoje = QDate::currentDate();

    // The fixed seed makes every run generate the same events.
    std::mt19937 r(42);
    std::vector<Linha> linhas;
    linhas.reserve(size_t(qtd));
    for (int i = 0; i < qtd; ++i)
        linhas.push_back(gerar(r, hoje, 90, 50));
    // The table is filled before the indexes exist; garantirIndices is then timed on its own.
    const double tEncher = medir([&] { inserirPuro(db, 1, linhas); });
    const double tIndices = medir([&] { BancoTags(con).garantirIndices(); });
    std::printf("tbTags: %d eventos em %.0f ms, índices em %.0f ms\n", qtd, tEncher, tIndices);
    // Frees the million generated rows before the window measurements.
    linhas.clear();
    linhas.shrink_to_fit();

    // ---- 1. redesenho ----------------------------------------------------------------
    // A partida com os índices prontos não pode pagar a criação deles de novo.
    std::unique_ptr<TfrmTags> dona;
    // The window is built after the indexes exist, and this line times that construction.
    const double tPartida = medir([&] { dona = std::make_unique<TfrmTags>(con); });
    TfrmTags& janela = *dona;
    std::printf("janela criada (índices já prontos) em %.1f ms; criando índices na partida: %s\n",
                tPartida, janela.indices()->criando() ? "sim" : "não");
    // Stopping both timers keeps background work from running inside the timed loops.
    janela.tmStart.stop();
    janela.controlador()->tmupdate.stop();
    janela.show();
    (void)QTest::qWaitForWindowExposed(&janela);
    // d1 and d2 are read from the date editors only after this click has set them.
    janela.rb30Dias->click();
    const QDate d1 = janela.data1->date(), d2 = janela.data2->date();
    const QString campanha = QStringLiteral("campanha 17");

    struct Caso {
        const char* nome;
        QString campanha;
    } casos[] = {{"30 dias", {}}, {"30 dias, uma campanha", campanha}};
    for (const Caso& c : casos) {
        // Index 0 stands for all campaigns. findText returns -1 if the name is absent.
        const int idx = c.campanha.isEmpty() ? 0 : janela.cbCampanha->findText(c.campanha);
        janela.cbCampanha->setCurrentIndex(idx);
        // setCurrentIndex does not emit activated, which Qt only emits on user interaction, so it
        // is emitted here by hand.
        emit janela.cbCampanha->activated(idx);
        qint64 soma = 0;
        // Both the pure SQL and the application computations feed soma, so neither result is
        // discarded.
        const double puro =
            mediana(5, [&] { soma += contasPuras(db, d1, d2, hoje, c.campanha.toUtf8()); });
        const double contas = mediana(5, [&] {
            soma += E::calcular(con, {d1, d2, c.campanha}, hoje).gerais.total;
        });
        // Covers the full recompute, a synchronous repaint and any pending events.
        const double tela = mediana(5, [&] {
            janela.atualizarGraficos();
            janela.repaint();
            QCoreApplication::processEvents();
        });
        // Times reloading the grid model on its own; the printed line reports it as the part of
        // the window time spent on the grid.
        const double grade = mediana(5, [&] { janela.modelo()->recarregar(); });
        std::printf("%-24s SQL puro %7.1f ms | contas %7.1f ms (%.2fx) | janela %7.1f ms "
                    "(%.2fx; meta 1,5x, < 300 ms; dos quais a grade %.1f ms)  [%lld]\n",
                    c.nome, puro, contas, contas / puro, tela, tela / puro, grade,
                    static_cast<long long>(soma % 10));
    }

    // A janela em "30 dias", todas as campanhas, num PNG (para olhar os gráficos).
    if (argc > 3) {
        // Going through 7 days first means the 30-day click actually changes the checked button.
        janela.cbCampanha->setCurrentIndex(0);
        emit janela.cbCampanha->activated(0);
        janela.rb7Dias->click();
        janela.rb30Dias->click();
        QCoreApplication::processEvents();
        // A janela como aparece, e a coluna de painéis inteira (a rolagem esconde a
        // pizza e as campanhas) ao lado, em "-paineis.png".
        const QString arquivo = QString::fromLocal8Bit(argv[3]);
        QString paineis = arquivo;
        // Only a trailing ".png" is removed: "janela.png" becomes "janela-paineis.png", while "x"
        // becomes "x-paineis.png".
        paineis.replace(QRegularExpression(QStringLiteral("\\.png$")), QString());
        paineis += QStringLiteral("-paineis.png");
        // The || short-circuits, so if the first save fails the panels image is not attempted.
        if (!janela.grab().save(arquivo) || !janela.pnGerais->parentWidget()->grab().save(paineis))
            std::printf("não foi possível gravar %s\n", argv[3]);
    }

    // ---- 2. download -----------------------------------------------------------------
    std::mt19937 r2(7);
    // Kept in step with textos, so the pure insert writes the same rows the service returns.
    std::vector<Linha> novas;
    ServicoRastreamentoFalso servico;
    if (!servico.iniciar()) {
        std::printf("serviço local não subiu\n");
        return 1;
    }
    // For the default fill, which uses ids 1..1,000,000, download ids sit above it, and apagar
    // removes exactly the rows from this threshold up.
    const qint64 base = 10000000;
    QStringList textos;
    for (int i = 0; i < qtdDownload; ++i) {
        novas.push_back(gerar(r2, hoje, 2, 50));
        textos << textoServico(base + i, novas.back());
        // Each event is registered with the local service under its own id.
        servico.acrescentar(base + i, textos.back().toStdString());
    }
    // Points the tracking service link at the local service, so the controller's download goes
    // there.
    Links::definir(QStringLiteral("servico_rastreamento"), servico.base());

    BancoTags tags(con);
    // Na ordem A B B A (gravação, puro, puro, gravação), com a média de cada: quem vem
    // primeiro acha o cache do banco num estado e quem vem depois, noutro, e com um
    // milhão de linhas e cinco índices essa diferença chega a ser maior que a medida.
    auto apagar = [&] {
        // Runs after every measured pass, so each pass inserts into the same table state.
        sqlite3_exec(db, "delete from tbTags where id_tag >= 10000000", nullptr, nullptr, nullptr);
    };
    // Each variant runs twice and is halved, giving the mean of its two passes.
    double tGravar = 0, tPuro = 0;
    for (int volta = 0; volta < 4; ++volta) {
        if (volta == 0 || volta == 3)
            tGravar += medir([&] { tags.gravarEventos(textos, {false, {}}); }) / 2;
        else
            tPuro += medir([&] { inserirPuro(db, base, novas); }) / 2;
        apagar();
    }

    // Asks for every id above base-1, which is all the download events, and reports when the count
    // differs.
    const double tHttp = medir([&] {
        const auto d = ClienteRastreamento(servico.base()).baixarEventos("7", {}, base - 1);
        if (d.linhas.size() != qtdDownload)
            std::printf("o pedido trouxe %lld linhas\n", static_cast<long long>(d.linhas.size()));
    });
    ControladorTags ctl(con);
    ctl.gUserId = QStringLiteral("7");
    ctl.gConfig.ignorarMeuIp = false;
    ctl.gMaiorIdMeuIp = base - 1;
    // Waits up to 120 s for the download to end. The wait's result is ignored, so a timeout still
    // records the elapsed time.
    double tDownload = medir([&] {
        ctl.iniciarDownload(ControladorTags::Origem::Automatica);
        (void)QTest::qWaitFor([&] { return !ctl.baixando(); }, 120000);
    });
    // Counts what the controller's download stored from base upward.
    qint64 gravados = 0;
    {
        Sqlite::Comando c =
            con.preparar(QStringLiteral("select count(*) from tbTags where id_tag >= :b"));
        c.bind(QStringLiteral(":b"), base);
        if (c.next())
            gravados = c.valor(0).toLongLong();
    }
    std::printf(
        "download de %d eventos: gravação (ler + gravar) %.0f ms | INSERT puro em lote "
        "%.0f ms (%.2fx; meta 2x) | só o pedido HTTP %.0f ms | pedido HTTP + gravação %.0f ms "
        "[%lld gravados]\n",
        qtdDownload, tGravar, tPuro, tGravar / tPuro, tHttp, tDownload,
        static_cast<long long>(gravados));
    (void)QTest::qWaitFor([&] { return ctl.ocioso(); }, 10000);
    return 0;
}
