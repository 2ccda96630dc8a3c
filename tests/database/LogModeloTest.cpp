#include "LogApoio.h"
#include "database/ModeloLog.h"

#include <QSignalSpy>
#include <QTest>

class LogModeloTeste : public LogTeste {
protected:
    // O que a grade mostraria, lido de uma vez sem o modelo (referência).
    QList<qint64> todasEmOrdem(const FiltroLog& f = {}) { return idsDoFiltro(f); }
};

TEST_F(LogModeloTeste, CriaOIndiceDeDataHoraETiraOVelho) {
    // um banco de uma versão anterior, com o índice sem a chave
    ASSERT_TRUE(conexao().exec(
        QStringLiteral("CREATE INDEX idx_tblog_data_hora ON tbLog (data_hora, codigo_log)")));
    ModeloLog m(gBanco.get());
    Sqlite::Comando c = conexao().preparar(QStringLiteral(
        "select name, sql from sqlite_master where type = 'index' and tbl_name = 'tbLog'"));
    QStringList indices;
    while (c.next())
        indices << c.valor(0).toString() + QLatin1Char(' ') + c.valor(1).toString();
    EXPECT_EQ(indices, QStringList{QStringLiteral("idx_tblog_data_hora_id CREATE INDEX "
                                                  "idx_tblog_data_hora_id ON tbLog (data_hora, "
                                                  "id_log, codigo_log)")});
    // e as consultas da grade (sem filtro, e com o de tipo) usam só o índice, sem ordenar
    // nada na hora nem ler a tabela
    FiltroLog erros;
    erros.categorias = FiltroLog::categoriasErros();
    for (const FiltroLog& f : {FiltroLog{}, erros}) {
        Sqlite::Comando plano =
            f.preparar(conexao(), QStringLiteral("explain query plan SELECT ID_LOG FROM TBLOG"),
                       FiltroLog::ordem() + QStringLiteral(" LIMIT 10 OFFSET 100"));
        QString texto;
        while (plano.next())
            texto += plano.valor(3).toString() + QLatin1Char('\n');
        EXPECT_TRUE(texto.contains(QStringLiteral("COVERING INDEX idx_tblog_data_hora_id")))
            << texto.toStdString();
        EXPECT_FALSE(texto.contains(QStringLiteral("TEMP B-TREE"))) << texto.toStdString();
    }
}

// A hora é gravada só até o segundo. Vários eventos no mesmo segundo (uma rajada de
// entregas e erros) aparecem do mais novo para o mais velho em todo lugar que lista o
// log, seja qual for o tipo de cada um.
TEST_F(LogModeloTeste, MesmoSegundoOMaisNovoEmCima) {
    const QDateTime segundo(QDate(2026, 12, 15), QTime(9, 0, 7));
    const qint64 antes = evento(81, segundo.addSecs(-1), QStringLiteral("antes@x.com"));
    // Gravados do código maior para o menor: ordenar pelo tipo poria os velhos em cima.
    QList<qint64> doSegundo; // o mais novo primeiro
    for (int codigo : {81, 41, 11, 8, 4})
        doSegundo.prepend(evento(codigo, segundo, QStringLiteral("r%1@x.com").arg(codigo),
                                 QStringLiteral("rajada")));
    const qint64 depois = evento(4, segundo.addSecs(1), QStringLiteral("depois@x.com"));
    ASSERT_EQ(doSegundo.size(), 5);
    ASSERT_LT(doSegundo.last(), doSegundo.first());

    const QList<qint64> todas = QList<qint64>{depois} + doSegundo + QList<qint64>{antes};
    // a consulta fixa do módulo
    QList<qint64> fixa;
    for (Sqlite::Comando q = gBanco->consultaLog(); q.next();)
        fixa << q.valor(QStringLiteral("id_log")).toLongLong();
    EXPECT_EQ(fixa, todas);

    // os filtros, pelo SQL e pelo modelo da grade
    auto soOsDe = [&](const QList<qint64>& ids, const QList<qint64>& fora) {
        QList<qint64> r;
        for (qint64 id : ids)
            if (!fora.contains(id))
                r << id;
        return r;
    };
    FiltroLog semFiltro, erros, texto, dia, diaEErros;
    erros.categorias = FiltroLog::categoriasErros(); // 81 e 11
    texto.texto = QStringLiteral("RAJADA");
    dia.dia = segundo.date();
    diaEErros.dia = segundo.date();
    diaEErros.categorias = {81, 11, 41};
    const struct {
        const char* nome;
        FiltroLog filtro;
        QList<qint64> esperado;
    } casos[] = {
        {"sem filtro", semFiltro, todas},
        {"erros", erros, {doSegundo.at(2), doSegundo.at(4), antes}},
        {"texto", texto, doSegundo},
        {"dia", dia, todas},
        {"dia e tipo", diaEErros, soOsDe(todas, {depois, doSegundo.at(0), doSegundo.at(1)})},
    };
    ModeloLog m(gBanco.get());
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.nome);
        EXPECT_EQ(idsDoFiltro(caso.filtro), caso.esperado);
        m.setFiltro(caso.filtro);
        QList<qint64> naGrade;
        for (int r = 0; r < m.rowCount(); ++r)
            naGrade << m.idLog(r);
        EXPECT_EQ(naGrade, caso.esperado);
    }
}

TEST_F(LogModeloTeste, ColunasEPapeis) {
    evento(8, QDateTime(QDate(2026, 12, 15), QTime(9, 5, 1)), QStringLiteral("a@x.com"),
           QStringLiteral("250 OK"), 2);
    ASSERT_TRUE(conexao().exec(QStringLiteral(
        "insert into tbLog (id_log, codigo_log, data_hora, qtd, item, descricao) values "
        "(500, 77, '2026-12-14 08:00:00.000', null, 'x', 'código sem tipo')")));
    ModeloLog m(gBanco.get());
    ASSERT_EQ(m.rowCount(), 2);
    ASSERT_EQ(m.columnCount(), ModeloLog::kQtdColunas);
    auto celula = [&](int r, int c, int papel = Qt::DisplayRole) {
        return m.data(m.index(r, c), papel);
    };
    EXPECT_EQ(celula(0, ModeloLog::colIdLog).toString(), QStringLiteral("2"));
    EXPECT_EQ(celula(0, ModeloLog::colTipoLog).toString(), QStringLiteral("EMAIL_ENVIADO"));
    EXPECT_EQ(celula(0, ModeloLog::colDataHora).toString(), QStringLiteral("15/12/2026 09:05:01"));
    EXPECT_EQ(celula(0, ModeloLog::colQtd).toString(), QStringLiteral("2"));
    EXPECT_EQ(celula(0, ModeloLog::colItem).toString(), QStringLiteral("a@x.com"));
    EXPECT_EQ(celula(0, ModeloLog::colDescricao).toString(), QStringLiteral("250 OK"));
    EXPECT_EQ(celula(0, 0, ModeloLog::CorRole).toUInt(), 0xC5EDCAu);
    EXPECT_EQ(celula(0, 0, ModeloLog::CodigoRole).toInt(), 8);
    EXPECT_EQ(celula(0, 0, ModeloLog::DataHoraRole).toDateTime(),
              QDateTime(QDate(2026, 12, 15), QTime(9, 5, 1)));
    // código desconhecido: sem nome e sem cor; gravado pela versão Windows: data com ms
    EXPECT_TRUE(celula(1, ModeloLog::colTipoLog).toString().isEmpty());
    EXPECT_FALSE(celula(1, 0, ModeloLog::CorRole).isValid());
    EXPECT_EQ(celula(1, ModeloLog::colDataHora).toString(), QStringLiteral("14/12/2026 08:00:00"));
    EXPECT_TRUE(celula(1, ModeloLog::colQtd).toString().isEmpty());
    EXPECT_EQ(m.headerData(ModeloLog::colTipoLog, Qt::Horizontal).toString(),
              QStringLiteral("Tipo"));
}

TEST_F(LogModeloTeste, PaginasSobDemandaNaMesmaOrdemDaConsulta) {
    constexpr int kTotal = 3000;
    encher(kTotal);
    // duas linhas com a mesma data e hora: a chave desempata, sempre igual
    ASSERT_TRUE(conexao().exec(
        QStringLiteral("insert into tbLog (id_log, codigo_log, data_hora, item) values "
                       "(90001, 8, '2026-01-01 12:00:00', 'empate1'), (90002, 8, '2026-01-01 "
                       "12:00:00', 'empate2')")));
    const QList<qint64> referencia = todasEmOrdem();
    ModeloLog m(gBanco.get());
    ASSERT_EQ(m.rowCount(), kTotal + 2);
    EXPECT_EQ(m.paginasLidas(), 0); // abrir só conta
    // o fim, o meio e o começo, fora de ordem
    for (int r : {kTotal + 1, kTotal / 2, 0, 257, 255, 256, kTotal - 700})
        EXPECT_EQ(m.idLog(r), referencia.at(r)) << r;
    // percorrer tudo: a memória fica limitada
    for (int r = 0; r < m.rowCount(); ++r)
        ASSERT_EQ(m.idLog(r), referencia.at(r)) << r;
    EXPECT_LE(m.paginasEmMemoria(), ModeloLog::kMaxPaginas);
    // linha já em memória não volta ao banco
    const qint64 lidas = m.paginasLidas();
    m.data(m.index(kTotal, ModeloLog::colItem));
    m.data(m.index(kTotal + 1, ModeloLog::colItem));
    EXPECT_EQ(m.paginasLidas(), lidas);
}

TEST_F(LogModeloTeste, FiltrosNoModelo) {
    encher(2000);
    ModeloLog m(gBanco.get());
    FiltroLog f;
    f.categorias = FiltroLog::categoriasErros(); // 81 e 11 em encher()
    m.setFiltro(f);
    EXPECT_TRUE(m.listaDeChaves());
    QList<qint64> ref = todasEmOrdem(f);
    ASSERT_EQ(m.rowCount(), ref.size());
    EXPECT_EQ(m.rowCount(), 500);
    EXPECT_EQ(m.idLog(m.rowCount() - 1), ref.last());
    EXPECT_EQ(m.data(m.index(0, ModeloLog::colTipoLog)).toString(),
              QStringLiteral("ENVIO_INTERROMPIDO"));

    f.texto = QStringLiteral("CLIENTE19"); // cliente19, cliente190..199, cliente1900..1999
    m.setFiltro(f);
    EXPECT_TRUE(m.listaDeChaves());
    ref = todasEmOrdem(f);
    ASSERT_EQ(m.rowCount(), ref.size());
    for (int r = 0; r < m.rowCount(); ++r)
        EXPECT_EQ(m.idLog(r), ref.at(r));

    f = {};
    f.dia = QDate(2026, 1, 1);
    m.setFiltro(f);
    EXPECT_FALSE(m.listaDeChaves());
    EXPECT_EQ(m.rowCount(), todasEmOrdem(f).size());
    EXPECT_GT(m.rowCount(), 0);
    EXPECT_LT(m.rowCount(), 2000);
}

TEST_F(LogModeloTeste, ReleSozinhoDepoisDeUmEventoEMarcaONovo) {
    encher(10);
    ModeloLog m(gBanco.get());
    m.gAtrasoAtualizacaoMs = 0;
    QSignalSpy recarregado(&m, &ModeloLog::recarregado);
    // um evento mais novo que todos
    tbLogInsert(81, QDateTime(QDate(2027, 1, 1), QTime(10, 0)), 1, QStringLiteral("novo@x.com"),
                QStringLiteral("550"));
    tbLogInsert(8, QDateTime(QDate(2027, 1, 1), QTime(10, 0, 1)), 1, QStringLiteral("novo2@x.com"),
                QStringLiteral("ok"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return m.rowCount() == 12; }, 3000));
    // uma rajada vira uma releitura só
    QTest::qWait(20);
    EXPECT_EQ(recarregado.size(), 1);
    EXPECT_TRUE(recarregado.first().at(2).toBool());
    EXPECT_TRUE(m.data(m.index(0, 0), ModeloLog::NovoRole).toBool());
    EXPECT_TRUE(m.data(m.index(1, 0), ModeloLog::NovoRole).toBool());
    EXPECT_FALSE(m.data(m.index(2, 0), ModeloLog::NovoRole).toBool());

    QSignalSpy mudou(&m, &QAbstractItemModel::dataChanged);
    log()->zerar();
    ASSERT_EQ(mudou.size(), 1);
    EXPECT_TRUE(mudou.first().at(2).value<QList<int>>().contains(ModeloLog::NovoRole));
    EXPECT_FALSE(m.data(m.index(0, 0), ModeloLog::NovoRole).toBool());
}

TEST_F(LogModeloTeste, ParadoNaoReleEReleUmaVezAoVoltar) {
    encher(10);
    ModeloLog m(gBanco.get());
    m.gAtrasoAtualizacaoMs = 0;
    m.setAtualizacaoAutomatica(false);
    QSignalSpy recarregado(&m, &ModeloLog::recarregado);
    for (int i = 0; i < 3; ++i)
        tbLogInsert(8, QDateTime::currentDateTime(), 1, QStringLiteral("a@x.com"),
                    QStringLiteral("ok"));
    QTest::qWait(30);
    EXPECT_EQ(recarregado.size(), 0);
    EXPECT_EQ(m.rowCount(), 10);
    m.setAtualizacaoAutomatica(true);
    EXPECT_EQ(recarregado.size(), 1);
    EXPECT_EQ(m.rowCount(), 13);
}

TEST_F(LogModeloTeste, ExclusaoReleNaHora) {
    encher(30);
    ModeloLog m(gBanco.get());
    ASSERT_EQ(m.rowCount(), 30);
    log()->excluir(LogAtividade::Exclusao::Tudo, {}, {});
    EXPECT_EQ(m.rowCount(), 0);
}

TEST_F(LogModeloTeste, SemBancoFicaVazio) {
    gBanco.reset();
    ModeloLog m;
    EXPECT_EQ(m.rowCount(), 0);
    EXPECT_FALSE(m.data(m.index(0, 0)).isValid());
    gBanco = std::make_unique<TdtmBanco>();
    gBanco->DataModuleCreate();
}
