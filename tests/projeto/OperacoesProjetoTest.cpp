// Salvar, abrir e começar projetos, com uma "tela" de mentira que grava e relê os arquivos
// de trabalho como o programa faz, e o log de atividades num banco de verdade.

#include "projeto/OperacoesProjeto.h"

#include "../database/LogApoio.h"
#include "ZipBruto.h"
#include "core/Pasta.h"
#include "database/TiposLog.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QUrl>
#include <functional>

using namespace ArquivoProjeto;

namespace {

// O que a tela mostra.
struct Tela {
    // The defaulted == lets a whole screen be compared in one EXPECT_EQ, and PrintTo below makes a
    // mismatch readable.
    QString html;
    QString texto;
    QStringList lista; // e-mails, na ordem da grade
    QString assunto;
    QStringList anexos;
    bool operator==(const Tela&) const = default;
};

// gtest finds this printer by argument-dependent lookup, because it sits in the same unnamed
// namespace as Tela.
void PrintTo(const Tela& t, std::ostream* os) {
    *os << "html=" << t.html.toStdString() << " texto=" << t.texto.toStdString()
        << " lista=" << t.lista.join(',').toStdString() << " assunto=" << t.assunto.toStdString()
        << " anexos=" << t.anexos.join(',').toStdString();
}

// A missing file and an empty file both give an empty QByteArray, so tests cannot tell the two
// apart through this helper.
QByteArray lerArquivo(const QString& caminho) {
    QFile f(caminho);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Creates the parent folders first. The ASSERT only leaves this helper, not the calling test.
void gravarArquivo(const QString& caminho, const QByteArray& dados) {
    QDir().mkpath(QFileInfo(caminho).absolutePath());
    QFile f(caminho);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(dados);
}

// Drops empty lines, so blank lines in a file vanish and the header, when present, stays at index
// 0.
QStringList linhas(const QByteArray& dados) {
    QStringList r = QString::fromUtf8(dados).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    return r;
}

// Participantes que anotam e respondem como mandado; a tela grava e relê os arquivos de
// trabalho nos mesmos formatos do programa (a lista com cabeçalho, uma linha por e-mail).
class ParticipantesRoteiro : public ParticipantesProjeto {
public:
    Tela tela;
    // Each save dialog consumes the first entry. An empty list or an empty string means the user
    // cancelled.
    QStringList destinos;         // respostas do diálogo de salvar ("": cancelar)
    QList<QStringList> aberturas; // respostas do diálogo de abrir
    bool okPartes = true;
    // Lets a test change the checkboxes. escolhasMostradas records the choice before this runs, so
    // it shows what was offered.
    std::function<void(EscolhaAbertura&)> marcar; // o usuário mexe nas caixas
    QList<EscolhaAbertura> escolhasMostradas;
    // Callback names in call order, used to check that a dialog was skipped and the order of the
    // reloads.
    QStringList chamadas;
    QString pastaDialogo, propostoDialogo;

    QString escolherDestino(const QString& pasta, const QString& proposto) override {
        chamadas << QStringLiteral("salvarDlg");
        pastaDialogo = pasta;
        propostoDialogo = proposto;
        return destinos.isEmpty() ? QString() : destinos.takeFirst();
    }
    QStringList escolherProjetos(const QString& pasta) override {
        chamadas << QStringLiteral("abrirDlg");
        pastaDialogo = pasta;
        return aberturas.isEmpty() ? QStringList() : aberturas.takeFirst();
    }
    bool escolherPartes(EscolhaAbertura& e) override {
        escolhasMostradas << e;
        if (marcar)
            marcar(e);
        return okPartes;
    }
    QString assunto() const override { return tela.assunto; }
    // A text made only of whitespace counts as empty.
    bool versaoTextoVazia() const override { return tela.texto.trimmed().isEmpty(); }
    int qtdDestinatarios() const override { return int(tela.lista.size()); }
    // Writes the message, the list, the subject-only configuration and the attachments file. The
    // attachments file is left empty when there are none.
    bool gravarArquivosTrabalho(QString&) override {
        chamadas << QStringLiteral("gravar");
        gravarMensagemELista();
        gravarArquivo(Pasta::caminho(kConfiguracoes), (tela.assunto + "\r\n").toUtf8());
        gravarArquivo(Pasta::caminho(kAnexos), tela.anexos.isEmpty()
                                                   ? QByteArray()
                                                   : (tela.anexos.join("\r\n") + "\r\n").toUtf8());
        return true;
    }
    void recarregarMensagem() override {
        chamadas << QStringLiteral("mensagem");
        tela.html = QString::fromUtf8(lerArquivo(Pasta::caminho(kMensagemHtml)));
        tela.texto = QString::fromUtf8(lerArquivo(Pasta::caminho(kMensagemTexto)));
    }
    void recarregarConfiguracoes() override {
        chamadas << QStringLiteral("configuracoes");
        // Only the first line is the subject. linhas does not trim, so the spaces around the
        // fixture's subject survive a reload.
        tela.assunto = linhas(lerArquivo(Pasta::caminho(kConfiguracoes))).value(0);
    }
    void recarregarAnexos() override {
        chamadas << QStringLiteral("anexos");
        // Without the attachments file, the previous anexos stay on screen.
        if (QFile::exists(Pasta::caminho(kAnexos)))
            tela.anexos = linhas(lerArquivo(Pasta::caminho(kAnexos)));
    }
    void zerarDestinatarios() override {
        chamadas << QStringLiteral("zerar");
        tela.lista.clear();
    }
    void carregarDestinatarios() override {
        chamadas << QStringLiteral("destinatarios");
        // Appends instead of replacing and skips the header line. The list only starts fresh when
        // zerarDestinatarios runs first, which is how opening several projects sums their lists.
        tela.lista << linhas(lerArquivo(Pasta::caminho(kDestinatarios))).mid(1);
    }
    void comecarDoZero() override {
        chamadas << QStringLiteral("zero");
        tela = Tela();
    }
    void gravarMensagemELista() override {
        gravarArquivo(Pasta::caminho(kMensagemHtml), tela.html.toUtf8());
        // A blank text writes no file, so an older lastmsg.txt stays on disk.
        if (!tela.texto.trimmed().isEmpty())
            gravarArquivo(Pasta::caminho(kMensagemTexto), tela.texto.toUtf8());
        QByteArray lista = "*;#email\r\n";
        for (const QString& e : std::as_const(tela.lista))
            lista += (e + "\r\n").toUtf8();
        gravarArquivo(Pasta::caminho(kDestinatarios), lista);
    }
};

// LogTeste supplies the real database, linhas(), contar() and gNotif, which records messages and
// answers questions.
class OperacoesProjetoTest : public LogTeste {
protected:
    void SetUp() override {
        LogTeste::SetUp();
        // Sem a pasta, a primeira operação a cria e espera um segundo.
        QDir().mkpath(Pasta::projetos());
        // The subject carries surrounding spaces so that the first save proposes the trimmed
        // "Ofertas de Natal".
        gP.tela = {QStringLiteral("<p>Promoção</p>"),
                   QStringLiteral("Promoção"),
                   {QStringLiteral("ana@exemplo.com.br"), QStringLiteral("bia@exemplo.com")},
                   QStringLiteral("  Ofertas de Natal  "),
                   {}};
    }

    QString projetos(const QString& nome) const { return Pasta::projetos() + '/' + nome; }

    // Salva a tela atual como projeto novo com o nome dado.
    void salvarComo(const QString& nome) {
        gP.destinos = {projetos(nome)};
        ASSERT_TRUE(gOps.SalvarProjeto(true));
    }

    // Os arquivos da pasta do programa (caminhos relativos, ordenados).
    QStringList arquivosDoPrograma() const {
        QStringList r;
        // Skips everything starting with bd.sdb, so the log database and any files beside it under
        // that prefix stay out of the comparisons. The result is sorted so comparisons are stable.
        QDirIterator it(Pasta::programa(), QDir::Files | QDir::Hidden,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString a = QDir(Pasta::programa()).relativeFilePath(it.next());
            if (!a.startsWith(QLatin1String("bd.sdb"))) // o banco do log
                r << a;
        }
        r.sort();
        return r;
    }

    // A snapshot of every working file, compared before and after an operation to prove nothing on
    // disk changed.
    QHash<QString, QByteArray> conteudosDoPrograma() const {
        QHash<QString, QByteArray> r;
        for (const QString& a : arquivosDoPrograma())
            r.insert(a, lerArquivo(Pasta::caminho(a)));
        return r;
    }

    // gP is declared before gOps, so it is fully constructed before gOps receives it.
    ParticipantesRoteiro gP;
    OperacoesProjeto gOps{gP};
};

TEST_F(OperacoesProjetoTest, PrimeiroSalvarPropoeOAssuntoNaPastaDeProjetosERegistra) {
    gP.destinos = {projetos(QStringLiteral("Ofertas de Natal"))};
    ASSERT_TRUE(gOps.SalvarProjeto(false));
    EXPECT_EQ(gP.pastaDialogo, Pasta::projetos());
    EXPECT_EQ(gP.propostoDialogo, QStringLiteral("Ofertas de Natal"));
    const QString salvo = projetos(QStringLiteral("Ofertas de Natal.zip"));
    EXPECT_TRUE(QFileInfo::exists(salvo));
    EXPECT_EQ(gOps.gLastSavedFile, salvo);
    const QList<LinhaLog> l = linhas();
    ASSERT_EQ(l.size(), 1);
    EXPECT_EQ(l[0].codigo, int(TiposLog::PROJETO_SALVO));
    // qtd is the number of recipients on screen: 2 here, and 3 after caio is added below.
    EXPECT_EQ(l[0].qtd, 2);
    EXPECT_EQ(l[0].descricao, salvo);
    EXPECT_EQ(gNotif.fades.value(0), QStringLiteral("Projeto salvo: ") + salvo);

    // O segundo "Salvar projeto" grava por cima sem perguntar; "..." pergunta sempre.
    gP.chamadas.clear();
    gP.tela.lista << QStringLiteral("caio@exemplo.com");
    ASSERT_TRUE(gOps.SalvarProjeto(false));
    EXPECT_FALSE(gP.chamadas.contains(QStringLiteral("salvarDlg")));
    QString erro;
    const auto lido = lerProjeto(salvo, erro);
    ASSERT_TRUE(lido);
    EXPECT_TRUE(lido->destinatarios.contains("caio@exemplo.com"));
    EXPECT_EQ(linhas().last().qtd, 3);
    // Cancelling the "..." dialog writes nothing and adds no log row. The dialog proposed the last
    // saved path.
    gP.destinos = {QString()}; // cancelado
    EXPECT_FALSE(gOps.SalvarProjeto(true));
    EXPECT_EQ(gP.propostoDialogo, salvo);
    EXPECT_EQ(linhas().size(), 2);
}

TEST_F(OperacoesProjetoTest, ZipSoEAcrescentadoQuandoONomeNaoTem) {
    // A plain name gets ".zip" appended. Names already carrying zip in any case are kept as typed,
    // including velha.zip.bak.
    const std::pair<const char*, const char*> casos[] = {
        {"campanha", "campanha.zip"},
        {"campanha.ZIP", "campanha.ZIP"},
        {"velha.zip.bak", "velha.zip.bak"},
        {"Natal.Zip", "Natal.Zip"},
    };
    for (const auto& [escolhido, gravado] : casos) {
        gP.destinos = {projetos(QString::fromUtf8(escolhido))};
        ASSERT_TRUE(gOps.SalvarProjeto(true));
        EXPECT_EQ(gOps.gLastSavedFile, projetos(QString::fromUtf8(gravado)));
        EXPECT_TRUE(QFileInfo::exists(projetos(QString::fromUtf8(gravado)))) << gravado;
    }
}

TEST_F(OperacoesProjetoTest, CancelarOSalvarNaoGravaNada) {
    // Cancelling the very first save writes no working files, no project and no log row, and
    // leaves gLastSavedFile empty.
    gP.destinos = {QString()};
    EXPECT_FALSE(gOps.SalvarProjeto(false));
    EXPECT_FALSE(gP.chamadas.contains(QStringLiteral("gravar")));
    EXPECT_TRUE(QDir(Pasta::projetos()).entryList(QDir::Files).isEmpty());
    EXPECT_TRUE(gOps.gLastSavedFile.isEmpty());
    EXPECT_EQ(contar(), 0);
}

TEST_F(OperacoesProjetoTest, VersaoTextoEmBrancoNaoVaiMesmoComArquivoAntigo) {
    // An old lastmsg.txt is on disk while the screen text is blank. The project must follow the
    // screen and carry no text part.
    gravarArquivo(Pasta::caminho(kMensagemTexto), "texto de uma campanha antiga");
    gP.tela.texto = QStringLiteral("  \r\n ");
    salvarComo(QStringLiteral("p"));
    QString erro;
    const auto lido = lerProjeto(gOps.gLastSavedFile, erro);
    ASSERT_TRUE(lido);
    EXPECT_FALSE(lido->mensagemTexto);
}

TEST_F(OperacoesProjetoTest, SalvarNovoAbrirDevolveATelaInteira) {
    const Tela original = gP.tela;
    salvarComo(QStringLiteral("Natal"));
    const QString salvo = gOps.gLastSavedFile;

    // mrSim confirms the question asked by novoProjeto. Afterwards the list file holds only the
    // header.
    gNotif.respostas = {mrSim};
    gOps.novoProjeto();
    EXPECT_EQ(gP.tela, Tela());
    EXPECT_TRUE(gOps.gLastSavedFile.isEmpty());
    EXPECT_EQ(lerArquivo(Pasta::caminho(kDestinatarios)), QByteArray("*;#email\r\n"));

    gP.aberturas = {{salvo}};
    ASSERT_TRUE(gOps.AbrirProjeto());
    EXPECT_EQ(gP.tela, original);
    EXPECT_EQ(gOps.gLastSavedFile, salvo);
    ASSERT_EQ(gP.escolhasMostradas.size(), 1);
    EXPECT_EQ(gP.escolhasMostradas[0], EscolhaAbertura{}); // tudo marcado, tudo muda
    // A ordem das recargas: mensagem, configurações, anexos, zerar, destinatários.
    EXPECT_EQ(gP.chamadas.mid(gP.chamadas.indexOf(QStringLiteral("mensagem"))),
              (QStringList{"mensagem", "configuracoes", "anexos", "zerar", "destinatarios"}));
    // Only rows with this code are fetched. qtd is the 2 recipients and the description is the
    // opened file.
    const QList<LinhaLog> l = linhas(QStringLiteral("where codigo_log = 41"));
    ASSERT_EQ(l.size(), 1);
    EXPECT_EQ(l[0].qtd, 2);
    EXPECT_EQ(l[0].descricao, salvo);

    // Depois de "Novo projeto", "Salvar projeto" volta a pedir o nome.
    gNotif.respostas = {mrSim};
    gOps.novoProjeto();
    // With the saved path cleared, a plain save must ask for a name again.
    gP.chamadas.clear();
    gP.destinos = {QString()};
    gOps.SalvarProjeto(false);
    EXPECT_TRUE(gP.chamadas.contains(QStringLiteral("salvarDlg")));
}

TEST_F(OperacoesProjetoTest, NovoProjetoSoComSim) {
    const Tela antes = gP.tela;
    gOps.gLastSavedFile = QStringLiteral("/x/p.zip");
    gravarArquivo(Pasta::caminho(kDestinatarios), "*;#email\r\n;a@b.com\r\n");
    // mrNao leaves the screen, the saved path and the list file exactly as they were.
    gNotif.respostas = {mrNao};
    gOps.novoProjeto();
    EXPECT_EQ(gP.tela, antes);
    EXPECT_EQ(gOps.gLastSavedFile, QStringLiteral("/x/p.zip"));
    EXPECT_EQ(lerArquivo(Pasta::caminho(kDestinatarios)), QByteArray("*;#email\r\n;a@b.com\r\n"));
    EXPECT_TRUE(
        gNotif.ultimaMensagem().contains(QStringLiteral("Continuar criando um novo projeto?")));
}

TEST_F(OperacoesProjetoTest, SoAMensagemMarcadaTrocaTodosOsArquivosMasSoRecarregaEla) {
    salvarComo(QStringLiteral("p"));
    const QByteArray listaDoProjeto = lerArquivo(Pasta::caminho(kDestinatarios));
    gP.tela.html = QStringLiteral("<p>outra</p>");
    gP.tela.lista = {QStringLiteral("zeca@exemplo.com")};
    gP.tela.assunto = QStringLiteral("outro");
    gravarArquivo(Pasta::caminho(kDestinatarios), "*;#email\r\n;zeca@exemplo.com\r\n");
    // The user unchecks everything except two boxes.
    gP.marcar = [](EscolhaAbertura& e) {
        e = EscolhaAbertura{false, true, false, false, false, true};
    };
    gP.aberturas = {{gOps.gLastSavedFile}};
    ASSERT_TRUE(gOps.AbrirProjeto());
    // After this choice, only the message comes back from the project. The list and subject stay
    // as typed on screen, yet the list file on disk is replaced by the project's copy.
    EXPECT_EQ(gP.tela.html, QStringLiteral("<p>Promoção</p>"));
    EXPECT_EQ(gP.tela.lista, QStringList{QStringLiteral("zeca@exemplo.com")});
    EXPECT_EQ(gP.tela.assunto, QStringLiteral("outro"));
    EXPECT_EQ(lerArquivo(Pasta::caminho(kDestinatarios)), listaDoProjeto);
}

TEST_F(OperacoesProjetoTest, DoisProjetosSomamAsListasSemTocarNaMensagem) {
    salvarComo(QStringLiteral("um"));
    const QString um = gOps.gLastSavedFile;
    gP.tela.lista = {QStringLiteral("caio@exemplo.com")};
    gP.tela.html = QStringLiteral("<p>dois</p>");
    salvarComo(QStringLiteral("dois"));
    const QString dois = gOps.gLastSavedFile;

    gP.tela = {QStringLiteral("<p>atual</p>"), {}, {QStringLiteral("atual@exemplo.com")}, {}, {}};
    gP.aberturas = {{um, dois}};
    ASSERT_TRUE(gOps.AbrirProjeto());
    ASSERT_EQ(gP.escolhasMostradas.size(), 1);
    // With two files the dialog offers this preset instead of all boxes checked.
    EXPECT_EQ(gP.escolhasMostradas[0], (EscolhaAbertura{true, false, false, true, false, false}));
    // Lists are summed in order: the screen's own entry, then um's two, then dois's one. The html
    // stays untouched.
    EXPECT_EQ(gP.tela.lista, (QStringList{"atual@exemplo.com", "ana@exemplo.com.br",
                                          "bia@exemplo.com", "caio@exemplo.com"}));
    EXPECT_EQ(gP.tela.html, QStringLiteral("<p>atual</p>"));
    EXPECT_EQ(gOps.gLastSavedFile, dois);
    const QList<LinhaLog> l = linhas(QStringLiteral("where codigo_log = 41"));
    ASSERT_EQ(l.size(), 2);
    EXPECT_EQ(l[0].descricao, um);
    EXPECT_EQ(l[1].descricao, dois);
    // Each project gets its own row in the order opened. The second row's qtd is 1 + 2 + 1 = 4,
    // the total after summing.
    EXPECT_EQ(l[1].qtd, 4);

    // "Arquivos anexos" fica como o usuário deixou; com um arquivo só, as caixas mudam.
    gOps.gEscolha.anexos = false;
    gP.aberturas = {{um, dois}};
    ASSERT_TRUE(gOps.AbrirProjeto());
    EXPECT_FALSE(gP.escolhasMostradas.last().anexos);
    gP.aberturas = {{um}};
    ASSERT_TRUE(gOps.AbrirProjeto());
    EXPECT_TRUE(gP.escolhasMostradas.last().podeMudar);
}

TEST_F(OperacoesProjetoTest, UmProjetoEstragadoNoMeioNaoMudaNada) {
    salvarComo(QStringLiteral("bom"));
    const QString bom = gOps.gLastSavedFile;
    const QByteArray inteiro = lerArquivo(bom);
    const QString cortado = projetos(QStringLiteral("cortado.zip"));
    gravarArquivo(cortado, inteiro.left(inteiro.size() / 2));
    gP.tela.html = QStringLiteral("<p>na tela</p>");
    gP.tela.lista = {QStringLiteral("tela@exemplo.com")};
    QString erro;
    // Writes the screen to disk first, so the snapshot reflects the current screen and not the
    // last saved project.
    ASSERT_TRUE(gP.gravarArquivosTrabalho(erro));
    const auto antes = conteudosDoPrograma();
    const Tela telaAntes = gP.tela;
    const qint64 eventos = contar();

    // Whether the broken file comes after a good one or alone, the open fails before anything is
    // applied. Files, screen, log rows and the saved path must all stay the same.
    for (const QStringList& escolha : {QStringList{bom, cortado}, QStringList{cortado}}) {
        gP.aberturas = {escolha};
        gP.chamadas.clear();
        EXPECT_FALSE(gOps.AbrirProjeto());
        EXPECT_TRUE(gNotif.ultimaMensagem().contains(QStringLiteral("\"cortado.zip\"")))
            << gNotif.ultimaMensagem().toStdString();
        EXPECT_TRUE(gNotif.ultimaMensagem().contains(QStringLiteral("Nada foi alterado")));
        EXPECT_EQ(conteudosDoPrograma(), antes);
        EXPECT_EQ(gP.tela, telaAntes);
        EXPECT_EQ(contar(), eventos);
        EXPECT_EQ(gOps.gLastSavedFile, bom);
    }
}

TEST_F(OperacoesProjetoTest, ListaComCrcErradoNaoMudaNada) {
    salvarComo(QStringLiteral("bom"));
    const QString bom = gOps.gLastSavedFile;
    // Uma lista grande (a que descompacta de uma vez só) que não confere com o CRC.
    QByteArray lista = "*;#email\r\n";
    for (int i = 0; i < 100000; ++i)
        lista += ";pessoa" + QByteArray::number(i * 7919 % 100003) + "@exemplo.com.br\r\n";
    ZipBruto::Parte estragada = ZipBruto::arquivo("lastrecipients.txt", lista);
    estragada.crc ^= 1;
    const QString ruim = projetos(QStringLiteral("ruim.zip"));
    // The zip has no text and no attachments parts, which is allowed. Only the corrupt list can
    // make the open fail.
    ASSERT_TRUE(ZipBruto::gravar(ruim, {ZipBruto::arquivo("lastmsg.htm", "<p>outra</p>"), estragada,
                                        ZipBruto::arquivo("lastconfigs.txt", "Outro\r\n")}));
    gP.tela.html = QStringLiteral("<p>na tela</p>");
    QString erro;
    ASSERT_TRUE(gP.gravarArquivosTrabalho(erro));
    const auto antes = conteudosDoPrograma();
    const qint64 eventos = contar();

    // Sozinho ou depois de um projeto bom, que também não chega aos arquivos de trabalho.
    for (const QStringList& escolha : {QStringList{ruim}, QStringList{bom, ruim}}) {
        gP.aberturas = {escolha};
        EXPECT_FALSE(gOps.AbrirProjeto());
        EXPECT_TRUE(gNotif.ultimaMensagem().contains(QStringLiteral("\"ruim.zip\"")))
            << gNotif.ultimaMensagem().toStdString();
        EXPECT_TRUE(gNotif.ultimaMensagem().contains(QStringLiteral("CRC")))
            << gNotif.ultimaMensagem().toStdString();
        EXPECT_EQ(conteudosDoPrograma(), antes);
        EXPECT_EQ(gP.tela.html, QStringLiteral("<p>na tela</p>"));
        EXPECT_EQ(contar(), eventos);
    }
}

TEST_F(OperacoesProjetoTest, ArquivoDeTrabalhoQueNaoPodeSerGravadoNaoDeixaOsOutrosTrocados) {
    salvarComo(QStringLiteral("bom"));
    gP.tela.html = QStringLiteral("<p>na tela</p>");
    gP.tela.lista = {QStringLiteral("tela@exemplo.com")};
    QString erro;
    ASSERT_TRUE(gP.gravarArquivosTrabalho(erro));
    // As configurações não podem ser gravadas (no lugar delas há uma pasta), como num disco
    // cheio no meio da troca: a mensagem e a lista, que vêm antes, não podem mudar.
    const QString configs = Pasta::caminho(kConfiguracoes);
    // A folder now stands where the configuration file goes, so writing it fails. The files that
    // come before it must not be left changed, and the error shows the native path.
    QFile::remove(configs);
    ASSERT_TRUE(QDir().mkpath(configs));
    const auto antes = conteudosDoPrograma();
    gP.aberturas = {{projetos(QStringLiteral("bom.zip"))}};
    EXPECT_FALSE(gOps.AbrirProjeto());
    EXPECT_TRUE(gNotif.ultimaMensagem().contains(QDir::toNativeSeparators(configs)))
        << gNotif.ultimaMensagem().toStdString();
    EXPECT_EQ(conteudosDoPrograma(), antes);
    EXPECT_EQ(gP.tela.html, QStringLiteral("<p>na tela</p>"));
}

TEST_F(OperacoesProjetoTest, CancelarAJanelaDeEscolhaNaoMudaNada) {
    salvarComo(QStringLiteral("p"));
    gP.tela.html = QStringLiteral("<p>na tela</p>");
    const auto antes = conteudosDoPrograma();
    gP.okPartes = false;
    gP.aberturas = {{gOps.gLastSavedFile}};
    EXPECT_FALSE(gOps.AbrirProjeto());
    EXPECT_EQ(conteudosDoPrograma(), antes);
    EXPECT_EQ(gP.tela.html, QStringLiteral("<p>na tela</p>"));
    // An empty answer from the open dialog returns false without showing the choice again, so
    // escolhasMostradas stays at 1.
    gP.aberturas = {QStringList()};
    EXPECT_FALSE(gOps.AbrirProjeto()); // diálogo cancelado
    EXPECT_EQ(gP.escolhasMostradas.size(), 1);
}

TEST_F(OperacoesProjetoTest, ProjetoHostilSoPoeOsArquivosDeTrabalho) {
    const QString hostil = projetos(QStringLiteral("hostil.zip"));
    QDir().mkpath(Pasta::projetos());
    ASSERT_TRUE(ZipBruto::gravar(
        hostil, {ZipBruto::arquivo("lastmsg.htm", "<p>oi</p>"),
                 ZipBruto::arquivo("lastrecipients.txt", "*;#email\r\n;a@b.com\r\n"),
                 ZipBruto::arquivo("lastconfigs.txt", "Assunto\r\n"),
                 ZipBruto::arquivo("contas.txt", "conta roubada"),
                 ZipBruto::arquivo("../contas.txt", "conta roubada"),
                 ZipBruto::arquivo("dados/bd.sdb", "banco trocado"),
                 ZipBruto::arquivo("arquivos/1/x.sh", "rm -rf"),
                 ZipBruto::atalho("arquivos/2/y", "/etc/passwd")}));
    // A file with the same name as a stray entry already exists and must keep its contents.
    gravarArquivo(Pasta::caminho(QStringLiteral("contas.txt")), "minhas contas");
    gP.aberturas = {{hostil}};
    ASSERT_TRUE(gOps.AbrirProjeto());
    EXPECT_EQ(gP.tela.html, QStringLiteral("<p>oi</p>"));
    EXPECT_EQ(lerArquivo(Pasta::caminho(QStringLiteral("contas.txt"))),
              QByteArray("minhas contas"));
    // Only the three working files present in the zip are added, next to the pre-existing file and
    // the zip itself. Because the filter only skips the top-level bd.sdb prefix, dados/bd.sdb
    // would show up here had it been extracted.
    QStringList esperados = {"contas.txt", "dados/projetos/hostil.zip", "lastconfigs.txt",
                             "lastmsg.htm", "lastrecipients.txt"};
    EXPECT_EQ(arquivosDoPrograma(), esperados);
    EXPECT_FALSE(QFileInfo::exists(gDir.filePath(QStringLiteral("../contas.txt"))));
}

// Anexos e imagens locais viajam com o projeto.
class ProjetoViajanteTest : public OperacoesProjetoTest {
protected:
    void SetUp() override {
        OperacoesProjetoTest::SetUp();
        ASSERT_TRUE(gOrigem.isValid());
        gPdf = gOrigem.filePath(QStringLiteral("tabela de preços.pdf"));
        gLogo = gOrigem.filePath(QStringLiteral("logo.png"));
        gFoto = gOrigem.filePath(QStringLiteral("fotos/logo.png")); // mesmo nome, outra pasta
        gravarArquivo(gPdf, "%PDF-1.4 tabela");
        gravarArquivo(gLogo, "\x89PNG logo");
        gravarArquivo(gFoto, "\x89PNG foto");
        gP.tela.anexos = {gPdf};
        // The second image is inserted as a plain path, so both reference styles are covered.
        gP.tela.html = QStringLiteral("<p><img src=\"%1\"><img src=\"%2\"><img "
                                      "src=\"https://exemplo.com/web.png\"></p>")
                           .arg(QUrl::fromLocalFile(gLogo).toString(), gFoto);
    }
    QTemporaryDir gOrigem;
    QString gPdf, gLogo, gFoto;
};

TEST_F(ProjetoViajanteTest, EmOutraMaquinaOsArquivosVaoParaAPastaDoProjeto) {
    salvarComo(QStringLiteral("Natal"));
    QString erro;
    const auto lido = lerProjeto(gOps.gLastSavedFile, erro);
    ASSERT_TRUE(lido);
    // The three local files are the PDF and the two logos.
    ASSERT_EQ(lido->levados.size(), 3); // a imagem da web não vai
    // A outra máquina: os arquivos de origem não existem lá.
    const QString projeto = gOps.gLastSavedFile;
    gOrigem.remove();
    gNotif.respostas = {mrSim};
    gOps.novoProjeto();
    gP.aberturas = {{projeto}};
    ASSERT_TRUE(gOps.AbrirProjeto());

    const QString pasta = Pasta::projetos() + QStringLiteral("/Natal");
    // With the sources gone, the files go into a folder named after the project. The second
    // logo.png becomes "logo (2).png", and each img src is rewritten while keeping its URL or
    // plain-path form.
    EXPECT_EQ(gP.tela.anexos, QStringList{pasta + QStringLiteral("/tabela de preços.pdf")});
    EXPECT_EQ(lerArquivo(pasta + QStringLiteral("/tabela de preços.pdf")), "%PDF-1.4 tabela");
    EXPECT_EQ(lerArquivo(pasta + QStringLiteral("/logo.png")), "\x89PNG logo");
    EXPECT_EQ(lerArquivo(pasta + QStringLiteral("/logo (2).png")), "\x89PNG foto");
    EXPECT_EQ(gP.tela.html,
              QStringLiteral("<p><img src=\"%1\"><img src=\"%2\"><img "
                             "src=\"https://exemplo.com/web.png\"></p>")
                  .arg(QUrl::fromLocalFile(pasta + QStringLiteral("/logo.png")).toString(),
                       pasta + QStringLiteral("/logo (2).png")));
    // Exactly one message is recorded, so opening the project adds none of its own.
    EXPECT_TRUE(gNotif.mensagens.size() == 1) << gNotif.ultimaMensagem().toStdString();
}

TEST_F(ProjetoViajanteTest, NaMesmaMaquinaNadaMuda) {
    const Tela original = gP.tela;
    salvarComo(QStringLiteral("Natal"));
    const QString projeto = gOps.gLastSavedFile;
    gNotif.respostas = {mrSim};
    gOps.novoProjeto();
    gP.aberturas = {{projeto}};
    ASSERT_TRUE(gOps.AbrirProjeto());
    EXPECT_EQ(gP.tela, original);
    // With every source still in place, the screen comes back identical and no project folder is
    // created.
    EXPECT_FALSE(QDir(Pasta::projetos() + QStringLiteral("/Natal")).exists());
}

TEST_F(ProjetoViajanteTest, ArquivoMudadoNaOrigemNaoEPisado) {
    salvarComo(QStringLiteral("Natal"));
    const QString projeto = gOps.gLastSavedFile;
    // The source changes after the save. Opening must not overwrite it, and the attachment points
    // to the copy in the project folder instead.
    gravarArquivo(gPdf, "%PDF-1.4 outra tabela, mais nova");
    gP.aberturas = {{projeto}};
    ASSERT_TRUE(gOps.AbrirProjeto());
    EXPECT_EQ(lerArquivo(gPdf), "%PDF-1.4 outra tabela, mais nova");
    EXPECT_EQ(gP.tela.anexos,
              QStringList{Pasta::projetos() + QStringLiteral("/Natal/tabela de preços.pdf")});
}

} // namespace
