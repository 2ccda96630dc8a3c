// Grade do log com 500.000 linhas: abrir o modelo e rolar até o fim e até o meio,
// comparado, na mesma execução, com um "SELECT ... LIMIT 100" puro (o mínimo que
// qualquer grade gasta para mostrar a primeira tela) e com a carga da tabela inteira
// (o que uma grade que lê tudo gastaria).
//
// Depois, a gravação de eventos na mesma tabela grande: o caminho antigo (chave numa
// transação, linha noutra, diário de reversão com sincronização completa) como
// referência, contra o de agora (WAL com synchronous=NORMAL, chave e linha num commit
// só) e contra o lote da caixa de saída (inserirLote).
//
// Uso: bench_log [linhas]   (padrão 500000)

#include "core/Pasta.h"
#include "database/FiltroLog.h"
#include "database/LogAtividade.h"
#include "database/ModeloLog.h"
#include "database/Sqlite.h"
#include "database/TdtmBanco.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QList>
#include <QTemporaryDir>
#include <QVector>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

constexpr int kTela = 40; // linhas visíveis numa grade de tamanho comum

double medir(const std::function<void()>& f) {
    QElapsedTimer t;
    t.start();
    f();
    return double(t.nsecsElapsed()) / 1e6;
}

// Mediana de várias voltas, para uma volta azarada não decidir o número.
double mediana(int voltas, const std::function<void()>& f) {
    std::vector<double> v;
    for (int i = 0; i < voltas; ++i)
        v.push_back(medir(f));
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// O que a grade pede para pintar uma tela: o texto de cada célula e os papéis de cor.
qint64 lerTela(ModeloLog& m, int primeira) {
    qint64 soma = 0;
    const int fim = std::min(m.rowCount(), primeira + kTela);
    for (int r = std::max(0, primeira); r < fim; ++r)
        for (int c = 0; c < ModeloLog::kQtdColunas; ++c) {
            const QModelIndex i = m.index(r, c);
            soma += m.data(i).toString().size();
            soma += m.data(i, ModeloLog::CorRole).isValid();
            soma += m.data(i, ModeloLog::NovoRole).toBool();
        }
    return soma;
}

void encher(Sqlite::Conexao& c, int qtd) {
    Sqlite::Transacao t(c);
    Sqlite::Comando ins = c.preparar(
        QStringLiteral("insert into tbLog (id_log, codigo_log, data_hora, qtd, item, descricao) "
                       "values (:id, :codigo, :dh, :qtd, :item, :descricao)"));
    static const int codigos[] = {8, 8, 8, 8, 8, 8, 81, 4, 41, 32, 11, 51};
    const QDateTime inicio(QDate(2025, 1, 1), QTime(8, 0));
    for (int i = 0; i < qtd; ++i) {
        ins.reset();
        ins.bind(QStringLiteral(":id"), i + 2);
        ins.bind(QStringLiteral(":codigo"), codigos[i % 12]);
        ins.bind(QStringLiteral(":dh"), inicio.addSecs(qint64(i) * 53));
        ins.bind(QStringLiteral(":qtd"), 1 + i % 5);
        ins.bind(QStringLiteral(":item"), QStringLiteral("cliente%1@exemplo.com.br").arg(i));
        ins.bind(QStringLiteral(":descricao"),
                 QStringLiteral("250 2.0.0 Ok: queued as %1 (servidor smtp.exemplo.com.br)")
                     .arg(i * 7919, 8, 16, QLatin1Char('0')));
        ins.step();
    }
    t.confirmar();
    Sqlite::Comando pk = c.preparar(QStringLiteral("insert into tbPK (id_pk) values (:id)"));
    pk.bind(QStringLiteral(":id"), qtd + 1);
    pk.step();
}

struct Resultado {
    const char* nome;
    double ms;
};

// Um evento de entrega como as linhas de envio gravam.
EventoLog entrega(int i) {
    return {8, QDateTime::currentDateTime(), 1, QStringLiteral("cliente%1@exemplo.com.br").arg(i),
            QStringLiteral("250 2.0.0 Ok: queued as %1").arg(i)};
}

// O caminho de antes: getNewPK confirma a chave numa transação e a linha entra noutra
// (cada comando sozinho é uma transação).
void gravarComoAntes(TdtmBanco& banco, int i) {
    const qint64 id = banco.getNewPK();
    const EventoLog e = entrega(i);
    Sqlite::Comando c = banco.conexao().preparar(
        QStringLiteral("INSERT INTO tbLog (id_log, codigo_log, data_hora, qtd, item, descricao) "
                       "VALUES (:id_log, :codigo_log, :data_hora, :qtd, :item, :descricao)"));
    c.bind(QStringLiteral(":id_log"), id);
    c.bind(QStringLiteral(":codigo_log"), e.codigo);
    c.bind(QStringLiteral(":data_hora"), e.data);
    c.bind(QStringLiteral(":qtd"), e.qtd);
    c.bind(QStringLiteral(":item"), e.item);
    c.bind(QStringLiteral(":descricao"), e.descricao);
    c.step();
}

// Eventos por segundo de um jeito de gravar: a mediana de algumas voltas de `n` eventos
// (o tempo de sincronizar o disco varia muito de uma gravação para outra).
double eventosPorSegundo(int voltas, int n, const std::function<void(int)>& gravar) {
    int i = 0;
    const double ms = mediana(voltas, [&] {
        for (int k = 0; k < n; ++k)
            gravar(i++);
    });
    return n / (ms / 1000.0);
}

void gravacao(TdtmBanco& banco) {
    Sqlite::Conexao& c = banco.conexao();
    auto modo = [&](const char* diario, const char* sincronia) {
        c.exec(QStringLiteral("PRAGMA journal_mode=") + QLatin1String(diario));
        c.exec(QStringLiteral("PRAGMA synchronous=") + QLatin1String(sincronia));
    };

    // Referência: como era, na mesma tabela (diário de reversão, sincronia completa).
    modo("DELETE", "FULL");
    const double antes = eventosPorSegundo(5, 40, [&](int i) { gravarComoAntes(banco, i); });
    modo("WAL", "NORMAL");
    const double soWal = eventosPorSegundo(5, 200, [&](int i) { gravarComoAntes(banco, i); });
    const double agora = eventosPorSegundo(5, 400, [&](int i) {
        const EventoLog e = entrega(i);
        tbLogInsert(e.codigo, e.data, e.qtd, e.item, e.descricao);
    });
    constexpr int kLote = 50;
    const double lote = eventosPorSegundo(5, 20,
                                          [&](int i) {
                                              QList<EventoLog> eventos;
                                              for (int k = 0; k < kLote; ++k)
                                                  eventos << entrega(i * kLote + k);
                                              LogAtividade::instancia()->inserirLote(eventos);
                                          }) *
                        kLote;

    std::printf("\n  gravação de eventos (tbLog com a tabela cheia)   eventos/s   x antes\n");
    std::printf("  %-46s %9.0f %9.1f\n", "antes: 2 commits, diário DELETE, FULL", antes, 1.0);
    std::printf("  %-46s %9.0f %9.1f\n", "2 commits, WAL, NORMAL", soWal, soWal / antes);
    std::printf("  %-46s %9.0f %9.1f\n", "tbLogInsert: 1 commit, WAL, NORMAL", agora,
                agora / antes);
    std::printf("  %-46s %9.0f %9.1f\n", "inserirLote, 50 por lote, WAL, NORMAL", lote,
                lote / antes);
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const int total = argc > 1 ? std::max(1000, atoi(argv[1])) : 500000;

    QTemporaryDir dir;
    Pasta::definir(dir.path());
    TdtmBanco banco;
    banco.DataModuleCreate();
    if (!banco.usavel()) {
        std::fprintf(stderr, "bd.sdb não abriu\n");
        return 1;
    }
    Sqlite::Conexao& c = banco.conexao();

    std::printf("bench_log: %d linhas em tbLog\n", total);
    const double tEncher = medir([&] { encher(c, total); });
    std::printf("  enchendo a tabela (uma transação) ......... %9.1f ms\n", tEncher);
    const double tIndice = medir([&] { ModeloLog::garantirIndice(c); });
    std::printf("  índice de data_hora, criado uma vez ........ %9.1f ms\n\n", tIndice);

    // Referência: a primeira tela de uma consulta pura, sem modelo.
    const double base = mediana(15, [&] {
        Sqlite::Comando q = c.preparar(QStringLiteral("SELECT * FROM TBLOG") + FiltroLog::ordem() +
                                       QStringLiteral(" LIMIT 100"));
        qint64 s = 0;
        while (q.next())
            for (int i = 0; i < q.numeroColunas(); ++i)
                s += q.valor(i).toString().size();
        (void)s;
    });

    std::vector<Resultado> r;
    // Sem filtro: criar o modelo e pintar uma tela. Com filtro: o clique no filtro com a
    // janela já aberta (trocar o filtro e pintar uma tela).
    auto abrirE = [&](const FiltroLog& f, std::function<int(int)> primeira) {
        if (f.vazio())
            return mediana(7, [&] {
                ModeloLog m(&banco);
                lerTela(m, primeira(m.rowCount()));
            });
        ModeloLog m(&banco);
        return mediana(7,
                       [&] {
                           m.setFiltro({});
                           lerTela(m, 0);
                           m.setFiltro(f);
                           lerTela(m, primeira(m.rowCount()));
                       }) -
               mediana(7, [&] {
                   m.setFiltro({});
                   lerTela(m, 0);
               });
    };
    auto fimDe = [](int n) { return n - kTela; };
    auto meioDe = [](int n) { return n / 2; };
    auto topo = [](int) { return 0; };

    r.push_back({"abrir + 1a tela", abrirE({}, topo)});
    r.push_back({"abrir + tela do fim", abrirE({}, fimDe)});
    r.push_back({"abrir + tela do meio", abrirE({}, meioDe)});

    // Rolagem contínua perto do fim: 3 linhas por passo da roda, 2.000 passos.
    {
        ModeloLog m(&banco);
        const int passos = 2000;
        const double t = medir([&] {
            for (int p = 0; p < passos; ++p)
                lerTela(m, m.rowCount() - kTela - p * 3);
        });
        r.push_back({"rolar no fim, por passo", t / passos});
    }
    // Saltos aleatórios pela barra de rolagem (páginas ainda não lidas).
    {
        ModeloLog m(&banco);
        const int saltos = 50;
        quint32 x = 12345;
        const double t = medir([&] {
            for (int s = 0; s < saltos; ++s) {
                x = x * 1664525u + 1013904223u;
                lerTela(m, int(x % quint32(m.rowCount())));
            }
        });
        r.push_back({"salto aleatório, por salto", t / saltos});
    }

    FiltroLog erros;
    erros.categorias = FiltroLog::categoriasErros();
    r.push_back({"filtro Erros + tela do fim", abrirE(erros, fimDe)});
    FiltroLog dia;
    dia.dia = QDate(2025, 6, 1);
    r.push_back({"filtro de dia + 1a tela", abrirE(dia, topo)});
    FiltroLog texto;
    texto.texto = QStringLiteral("CLIENTE4999");
    r.push_back({"filtro de texto + tela do fim", abrirE(texto, fimDe)});

    // Referência do filtro de texto: a mesma varredura só com funções do SQLite (que não
    // sabem de acentos nem do texto que a grade mostra).
    const double varredura = mediana(3, [&] {
        Sqlite::Comando q = c.preparar(QStringLiteral(
            "SELECT count(*) FROM TBLOG WHERE instr(ITEM, :X) > 0 OR instr(DESCRICAO, :X) > 0"));
        q.bind(QStringLiteral(":X"), QStringLiteral("cliente4999"));
        q.next();
    });
    const double soFiltro = mediana(3, [&] {
        Sqlite::Comando q = texto.preparar(c, QStringLiteral("SELECT count(*) FROM TBLOG"));
        q.next();
    });

    // O que custaria ler a tabela toda para a grade (a forma ingênua).
    const double tudo = mediana(3, [&] {
        struct L {
            qint64 id;
            int codigo;
            QString dh, item, descricao;
            qint64 qtd;
        };
        QVector<L> v;
        Sqlite::Comando q = c.preparar(
            QStringLiteral(
                "SELECT ID_LOG, CODIGO_LOG, DATA_HORA, QTD, ITEM, DESCRICAO FROM TBLOG") +
            FiltroLog::ordem());
        while (q.next())
            v.append({q.valor(0).toLongLong(), q.valor(1).toInt(), q.valor(2).toString(),
                      q.valor(4).toString(), q.valor(5).toString(), q.valor(3).toLongLong()});
    });

    std::printf("  %-34s %10s %12s\n", "operação", "ms", "x LIMIT 100");
    std::printf("  %-34s %10.3f %12s\n", "SELECT ... LIMIT 100 (referência)", base, "1.0");
    for (const Resultado& x : r)
        std::printf("  %-34s %10.3f %12.1f\n", x.nome, x.ms, x.ms / base);
    std::printf("  %-34s %10.3f %12.1f\n", "ler a tabela inteira (ingênuo)", tudo, tudo / base);
    std::printf("\n  filtro de texto, só a contagem: %.1f ms; varredura com instr() do SQLite: "
                "%.1f ms (razão %.2f)\n",
                soFiltro, varredura, soFiltro / varredura);

    gravacao(banco);
    return 0;
}
