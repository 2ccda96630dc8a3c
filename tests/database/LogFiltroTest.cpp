/*
 * Tests the reading side of the activity log: FiltroLog's day, category and free-text conditions
 * as run in SQL, the date text the grid shows, deletion before a date, by filter or of everything,
 * and the "Listar e-mails" export. The fixture writes eight events around 15/12/2026, with times
 * right at the day's edges. idsDoFiltro returns keys newest first, so the expected lists are
 * written in reverse insertion order. The last test runs the SQL text filter and FiltroLog::passa
 * over unusual stored dates and requires the same rows from both.
 */
#include "LogApoio.h"
#include "core/ArquivoTexto.h"

#include <QSignalSpy>

namespace {

// All dates fall in December 2026; dh(15, 0, 0, 0) is the midnight that opens the 15th.
QDateTime dh(int dia, int h, int m, int s) {
    return QDateTime(QDate(2026, 12, dia), QTime(h, m, s));
}

} // namespace

// Eventos em volta do dia 15/12/2026, com a chave de cada um.
class LogFiltroTeste : public LogTeste {
protected:
    void SetUp() override {
        LogTeste::SetUp();
        // Events are written in rising date order, so key order and date order agree; this is why
        // "newest first" and "highest key first" give the same lists here.
        vespera = evento(8, dh(14, 23, 59, 59), QStringLiteral("v@x.com"), QStringLiteral("ok"));
        meiaNoite = evento(8, dh(15, 0, 0, 0), QStringLiteral("m@x.com"), QStringLiteral("ok"));
        cedo = evento(8, dh(15, 0, 0, 1), QStringLiteral("cedo@x.com"), QStringLiteral("ok"));
        erro = evento(81, dh(15, 12, 0, 0), QStringLiteral("erro@x.com"),
                      QStringLiteral("FALHA NA ENTREGA: CAIXA CHEIA"));
        interrompido = evento(11, dh(15, 23, 59, 59), QString(),
                              QStringLiteral("Envio interrompido pelo usuário"));
        seguinte = evento(8, dh(16, 0, 0, 0), QStringLiteral("s@x.com"), QStringLiteral("ok"));
        whatsapp = evento(51, dh(16, 9, 0, 0), QString(), QStringLiteral("AÇÃO CANCELADA"));
        projeto = evento(4, dh(16, 10, 0, 0), QString(), QStringLiteral("Projeto salvo"));
    }

    qint64 vespera, meiaNoite, cedo, erro, interrompido, seguinte, whatsapp, projeto;
};

TEST_F(LogFiltroTeste, SemFiltroTodasAsLinhasMaisNovasPrimeiro) {
    EXPECT_EQ(idsDoFiltro({}), (QList<qint64>{projeto, whatsapp, seguinte, interrompido, erro, cedo,
                                              meiaNoite, vespera}));
}

TEST_F(LogFiltroTeste, DiaSoOsEventosDaqueleDiaSemAMeiaNoiteQueOAbre) {
    FiltroLog f;
    f.dia = QDate(2026, 12, 15);
    // The day matches times strictly after its 00:00:00 and before the next 00:00:00: meiaNoite
    // and seguinte both drop out, and 23:59:59 stays.
    EXPECT_EQ(idsDoFiltro(f), (QList<qint64>{interrompido, erro, cedo}));
}

TEST_F(LogFiltroTeste, ErrosSoOsCodigos81_51_11) {
    FiltroLog f;
    f.categorias = FiltroLog::categoriasErros();
    // Only codes 81, 51 and 11 count as errors; the code-8 events make up the sent category, and
    // projeto (code 4) falls in neither.
    EXPECT_EQ(idsDoFiltro(f), (QList<qint64>{whatsapp, interrompido, erro}));
    f.categorias = FiltroLog::categoriasEnviados();
    EXPECT_EQ(idsDoFiltro(f), (QList<qint64>{seguinte, cedo, meiaNoite, vespera}));
}

TEST_F(LogFiltroTeste, TipoEDiaJuntos) {
    FiltroLog f;
    f.categorias = FiltroLog::categoriasErros();
    f.dia = QDate(2026, 12, 15);
    // The day and category conditions are combined, so whatsapp (error, but on the 16th) drops
    // out.
    EXPECT_EQ(idsDoFiltro(f), (QList<qint64>{interrompido, erro}));
}

struct CasoTexto {
    const char* texto;
    QList<int> indices; // posições em ids() abaixo
};

TEST_F(LogFiltroTeste, TextoLivreSemDiferenciarMaiusculas) {
    const QList<qint64> ids = {vespera,      meiaNoite, cedo,     erro,
                               interrompido, seguinte,  whatsapp, projeto};
    const CasoTexto casos[] = {
        {"falha", {3}},              // minúsculas acham MAIÚSCULAS
        {"  caixa cheia  ", {3}},    // aparado
        {"ação", {6}},               // acentos também
        {"email_erro", {3}},         // o nome do tipo
        {"PROJETO_SALVO", {7}},      //
        {"15/12/2026 12:00", {3}},   // a data como a grade mostra
        {"16/12/2026", {5, 6, 7}},   //
        {"@X.COM", {0, 1, 2, 3, 5}}, // o item
        {"erro@x.com falha", {3}},   // item, espaço, descrição
        {"nada disso", {}},          //
        {"%", {}},                   // sem curingas do LIKE
    };
    for (const CasoTexto& c : casos) {
        SCOPED_TRACE(c.texto);
        FiltroLog f;
        f.texto = QString::fromUtf8(c.texto);
        QList<qint64> esperado;
        for (int i : c.indices)
            esperado.prepend(ids.at(i));
        EXPECT_EQ(idsDoFiltro(f), esperado);
    }
}

TEST_F(LogFiltroTeste, TextoComDiaETipo) {
    FiltroLog f;
    f.dia = QDate(2026, 12, 16);
    f.categorias = FiltroLog::categoriasErros();
    f.texto = QStringLiteral("cancelada");
    EXPECT_EQ(idsDoFiltro(f), (QList<qint64>{whatsapp}));
}

TEST_F(LogFiltroTeste, ExcluirAntesDaData) {
    QSignalSpy alterado(log(), &LogAtividade::alterado);
    // Only rows dated strictly before 15/12 00:00:00 go, which here is vespera alone; alterado is
    // emitted once for the whole deletion.
    ASSERT_TRUE(log()->excluir(LogAtividade::Exclusao::AntesDaData, QDate(2026, 12, 15), {}));
    // a meia-noite do dia escolhido não é menor do que ela mesma
    EXPECT_EQ(idsDoFiltro({}),
              (QList<qint64>{projeto, whatsapp, seguinte, interrompido, erro, cedo, meiaNoite}));
    EXPECT_EQ(alterado.size(), 1);
}

TEST_F(LogFiltroTeste, ExcluirSoOsFiltrados) {
    FiltroLog f;
    f.dia = QDate(2026, 12, 15);
    f.texto = QStringLiteral("x.com");
    // The day plus "x.com" matches only cedo and erro; meiaNoite is outside the day by the same
    // rule as in the day filter.
    ASSERT_TRUE(log()->excluir(LogAtividade::Exclusao::Filtrados, QDate(), f));
    EXPECT_EQ(idsDoFiltro({}),
              (QList<qint64>{projeto, whatsapp, seguinte, interrompido, meiaNoite, vespera}));
}

TEST_F(LogFiltroTeste, ExcluirFiltradosSemFiltroDeConteudoNaoApagaNada) {
    FiltroLog f;
    f.categorias = FiltroLog::categoriasErros();
    // A filter with only categories, or an empty one, is refused: excluir returns false and
    // deletes nothing.
    EXPECT_FALSE(log()->excluir(LogAtividade::Exclusao::Filtrados, QDate(), f));
    EXPECT_FALSE(log()->excluir(LogAtividade::Exclusao::Filtrados, QDate(), {}));
    EXPECT_EQ(contar(), 8);
}

TEST_F(LogFiltroTeste, LimparTudo) {
    ASSERT_TRUE(log()->excluir(LogAtividade::Exclusao::Tudo, QDate(), {}));
    EXPECT_EQ(contar(), 0);
    // as chaves continuam de onde estavam
    const qint64 id = evento(8, dh(20, 10, 0, 0), QStringLiteral("a@x.com"));
    // Keys are not reused after clearing: the next event gets projeto + 1.
    EXPECT_EQ(id, projeto + 1);
}

TEST(FiltroLogTexto, DataEHoraComoAGradeMostra) {
    // textoDataHora accepts stored text with or without a fractional part or a T separator,
    // date-only text, and numbers as a Julian day or a TDateTime day count. Unreadable text comes
    // back unchanged, and a null value gives an empty string.
    EXPECT_EQ(FiltroLog::textoDataHora(QStringLiteral("2026-12-15 08:05:09")),
              QStringLiteral("15/12/2026 08:05:09"));
    // como a versão Windows gravava
    EXPECT_EQ(FiltroLog::textoDataHora(QStringLiteral("2026-12-15 08:05:09.123")),
              QStringLiteral("15/12/2026 08:05:09"));
    EXPECT_EQ(FiltroLog::textoDataHora(QStringLiteral("2026-12-15T08:05")),
              QStringLiteral("15/12/2026 08:05:00"));
    EXPECT_EQ(FiltroLog::textoDataHora(QStringLiteral("2026-12-15")), QStringLiteral("15/12/2026"));
    EXPECT_EQ(FiltroLog::textoDataHora(2461389.5),
              QStringLiteral("15/12/2026 00:00:00")); // juliano
    EXPECT_EQ(FiltroLog::textoDataHora(46371.5),
              QStringLiteral("15/12/2026 12:00:00")); // TDateTime
    EXPECT_EQ(FiltroLog::textoDataHora(QStringLiteral("ontem")), QStringLiteral("ontem"));
    EXPECT_EQ(FiltroLog::textoDataHora(QVariant()), QString());
    EXPECT_EQ(FiltroLog::lerDataHora(QStringLiteral("2026-12-15 08:05:09")),
              QDateTime(QDate(2026, 12, 15), QTime(8, 5, 9)));
}

TEST(FiltroLogTexto, TextoDoRegistro) {
    // textoRegistro joins type name, grid date, item and description with single spaces.
    EXPECT_EQ(FiltroLog::textoRegistro(8, QStringLiteral("2026-12-15 08:05:09"),
                                       QStringLiteral("a@x.com"), QStringLiteral("250 OK")),
              QStringLiteral("EMAIL_ENVIADO 15/12/2026 08:05:09 a@x.com 250 OK"));
    FiltroLog f;
    // passa matches the trimmed text against that line without regard to case: " enviado 15/12 "
    // is found in "EMAIL_ENVIADO 15/12/2026 ...", but code 81's name does not contain "enviado".
    f.texto = QStringLiteral(" enviado 15/12 ");
    EXPECT_TRUE(f.passa(8, QStringLiteral("2026-12-15 08:05:09"), {}, {}));
    EXPECT_FALSE(f.passa(81, QStringLiteral("2026-12-15 08:05:09"), {}, {}));
}

// ---------------------------------------------------------------- "Listar e-mails"

class LogExportacaoTeste : public LogTeste {
protected:
    QStringList exportado() {
        // Reads the file that listarEmails writes into the test folder.
        return ArquivoTexto::lerLinhas(caminho(QStringLiteral("log-export.txt")));
    }
};

TEST_F(LogExportacaoTeste, EntradaDeUmItem) {
    EXPECT_EQ(LogAtividade::entradaExportacao(QStringLiteral(" a@x.com , b @y.com,c@z.com ")),
              QStringLiteral("a@x.com\nb@y.com\nc@z.com"));
    EXPECT_EQ(LogAtividade::entradaExportacao(QStringLiteral(",a@x.com,,")),
              QStringLiteral("a@x.com"));
    EXPECT_EQ(LogAtividade::entradaExportacao(QStringLiteral("  ")), QString());
}

TEST_F(LogExportacaoTeste, MesmoParDeEnderecosUmaVezSo) {
    const QDateTime t(QDate(2026, 12, 15), QTime(9, 0));
    // These three events hold the same pair, differing only in spacing and case; the upper-case
    // repeat adds nothing to the export, and the code-4 row with no item contributes nothing
    // either.
    evento(8, t, QStringLiteral("ana@x.com, bia@y.com"));
    evento(8, t.addSecs(1), QStringLiteral("ana@x.com,bia@y.com"));
    evento(8, t.addSecs(2), QStringLiteral("ANA@X.COM, BIA@Y.COM")); // o mesmo, em maiúsculas
    evento(81, t.addSecs(3), QStringLiteral("carlos@z.com"));
    evento(4, t.addSecs(4), QString(), QStringLiteral("Projeto salvo"));
    // The scripted notifier answers the confirmation question with yes.
    gNotif.respostas = {mrSim};

    ASSERT_EQ(log()->listarEmails({}), LogAtividade::Exportacao::Gravada);
    EXPECT_EQ(gNotif.ultimaMensagem(),
              QStringLiteral("Os e-mails de destino relacionados no log serão exibidos. "
                             "Deseja continuar?"));
    EXPECT_EQ(exportado(), (QStringList{QStringLiteral("ana@x.com"), QStringLiteral("bia@y.com"),
                                        QStringLiteral("carlos@z.com")}));
    // Progress is opened once with this caption and closed again by the end.
    ASSERT_EQ(gNotif.progresso, QStringList{QStringLiteral("Obtendo e-mails")});
    EXPECT_FALSE(gNotif.progressoVisivel); // fechado no fim
}

TEST_F(LogExportacaoTeste, SoAsLinhasQueOFiltroMostra) {
    const QDateTime t(QDate(2026, 12, 15), QTime(9, 0));
    evento(8, t, QStringLiteral("enviado@x.com"));
    evento(81, t, QStringLiteral("falhou@x.com"));
    gNotif.respostas = {mrSim};
    FiltroLog f;
    f.categorias = FiltroLog::categoriasErros();
    ASSERT_EQ(log()->listarEmails(f), LogAtividade::Exportacao::Gravada);
    EXPECT_EQ(exportado(), QStringList{QStringLiteral("falhou@x.com")});
}

TEST_F(LogExportacaoTeste, RespostaNaoNaoGravaNada) {
    evento(8, QDateTime::currentDateTime(), QStringLiteral("a@x.com"));
    gNotif.respostas = {mrNao};
    // Answering no returns Recusada before any progress is shown or any file is written.
    EXPECT_EQ(log()->listarEmails({}), LogAtividade::Exportacao::Recusada);
    EXPECT_FALSE(QFile::exists(caminho(QStringLiteral("log-export.txt"))));
    EXPECT_TRUE(gNotif.progresso.isEmpty());
}

namespace {
// Cancela a janela de progresso depois de alguns passos, como o usuário faria.
class NotificadorQueCancela : public NotificadorRoteiro {
public:
    int cancelarNoPasso = 3;
    // The base class counts steps in passos; once that count reaches cancelarNoPasso, the cancel
    // flag is raised, as a user pressing cancel would.
    void stepProgress(const QString& l1, const QString& l2, const QString& l3) override {
        NotificadorRoteiro::stepProgress(l1, l2, l3);
        if (passos >= cancelarNoPasso)
            gCancelou = true;
    }
};
} // namespace

TEST_F(LogExportacaoTeste, CancelarNaoGravaEAvisa) {
    // 100 rows give a progress maximum of 10, one step per 10 rows, so cancelling at step 3
    // happens after 30 rows have been processed.
    encher(100);
    NotificadorQueCancela n;
    n.respostas = {mrSim};
    instalarNotificador(&n);
    EXPECT_EQ(log()->listarEmails({}), LogAtividade::Exportacao::Cancelada);
    // n lives only in this test, so gNotif is put back right after the call, before any check can
    // end the test.
    instalarNotificador(&gNotif);
    EXPECT_FALSE(QFile::exists(caminho(QStringLiteral("log-export.txt"))));
    EXPECT_EQ(n.ultimaMensagem(), QStringLiteral("O processamento foi interrompido."));
    EXPECT_EQ(n.passos, 3);
    EXPECT_EQ(n.maximo, 10); // 100 linhas / 10
    EXPECT_EQ(n.legendas.value(0), QStringLiteral("Total de itens: 100"));
    EXPECT_EQ(n.legendas.value(2), QStringLiteral("Processados: 30"));
    EXPECT_FALSE(n.progressoVisivel);
}

// O filtro de texto no SQL (com o caminho rápido em bytes para texto ASCII) escolhe
// exatamente as linhas que o texto da grade contém.
TEST_F(LogExportacaoTeste, FiltroDeTextoNoSqlIgualAoDaGrade) {
    // Rows with keys from 100 up carry odd stored values: a fractional time, all nulls, unreadable
    // date text, a real Julian day, a T separator, a real TDateTime day count and an unknown code.
    ASSERT_TRUE(conexao().exec(QStringLiteral(
        "insert into tbLog (id_log, codigo_log, data_hora, qtd, item, descricao) values "
        "(100, 8, '2026-12-15 08:05:09', 1, 'José@Exemplo.com', 'Ação concluída'), "
        "(101, 81, '2026-12-15 08:05:09.250', 1, 'ANA@X.COM', 'Falha: CAIXA CHEIA'), "
        "(102, null, null, null, null, null), "
        "(103, 77, 'ontem à noite', 1, 'x', 'código desconhecido'), "
        "(104, 4, 2461389.75, 2, '', 'Projeto salvo'), "
        "(105, 41, '2026-12-15T23:10', 3, 'b@y.com', 'PROJETO_ABERTO manual'), "
        "(106, 32, 46371.25, 9, 'c@z.com', 'removidos na validação')")));
    // The needles mix accents in both cases, date and time pieces, and spans that cross from item
    // to description ("x.com fal") or from date to item ("09 ANA").
    const char* agulhas[] = {"ação",
                             "AÇÃO",
                             "josé@exemplo",
                             "JOSÉ",
                             "caixa cheia",
                             "x.com fal",
                             "email_",
                             "15/12/2026 08:05:09",
                             "23:10:00",
                             "projeto",
                             "ontem",
                             "15/12/2026 06:00",
                             "06:00:00 c@z",
                             "Ç",
                             "e",
                             "validação",
                             "nada",
                             "09 ANA"};
    QList<LinhaLog> todas;
    {
        Sqlite::Comando c = conexao().preparar(
            QStringLiteral("select id_log, codigo_log, data_hora, item, descricao from tbLog"));
        while (c.next())
            todas.append({c.valor(0).toLongLong(),
                          c.valor(1).toInt(),
                          {},
                          0,
                          c.valor(3).toString(),
                          c.valor(4).toString()});
    }
    // The raw data_hora is kept as a QVariant so passa sees the stored type, text or real, just as
    // the SQL side does.
    QHash<qint64, QVariant> datas;
    {
        Sqlite::Comando c =
            conexao().preparar(QStringLiteral("select id_log, data_hora from tbLog"));
        while (c.next())
            datas.insert(c.valor(0).toLongLong(), c.valor(1));
    }
    for (const char* a : agulhas) {
        SCOPED_TRACE(a);
        FiltroLog f;
        f.texto = QString::fromUtf8(a);
        QSet<qint64> esperado;
        for (const LinhaLog& l : todas)
            if (f.passa(l.codigo, datas.value(l.id), l.item, l.descricao))
                esperado.insert(l.id);
        const QList<qint64> doSql = idsDoFiltro(f);
        // Compared as sets, because only the chosen rows matter here, not their order.
        EXPECT_EQ(QSet<qint64>(doSql.begin(), doSql.end()), esperado);
    }
    // alguns casos conferidos à mão
    FiltroLog f;
    // dia juliano ,75 e TDateTime ,25 são 6 da manhã
    f.texto = QStringLiteral("15/12/2026 06:00:00");
    EXPECT_EQ(idsDoFiltro(f), (QList<qint64>{104, 106}));
    // "validação" também contém "ação"; textos vêm antes de números na ordem do SQLite
    f.texto = QStringLiteral("AÇÃO");
    EXPECT_EQ(idsDoFiltro(f), (QList<qint64>{100, 106}));
}
