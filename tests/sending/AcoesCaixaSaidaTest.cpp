/*
 * Tests for AcoesCaixaSaida over an outbox in a temporary program folder. RoteiroCaixaSaida is
 * installed as the notifier: it feeds scripted answers to prompts (entradas), yes/no confirmations
 * (respostas) and an optional cancel point, and records the titles, labels, progress texts and
 * captions the actions show. Messages are written with CLNegEmail::serializar, the same assembly
 * the preparation uses, so the actions parse real headers. gReservas is shared with gAcoes, so a
 * file reserved in a test counts as held by another process. Emitted signals are captured with
 * QSignalSpy.
 */
#include "sending/AcoesCaixaSaida.h"

#include "PastaTeste.h"
#include "RoteiroCaixaSaida.h"
#include "core/Pasta.h"
#include "sending/CLNegEmail.h"
#include "sending/ListaReservas.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <gtest/gtest.h>

namespace {

// Returns a sorted copy, so comparisons do not depend on the order in which files were processed.
QStringList ordenada(QStringList l) {
    l.sort();
    return l;
}

} // namespace

class AcoesCaixaSaidaTeste : public PastaTeste {
protected:
    void SetUp() override {
        PastaTeste::SetUp();
        instalarNotificador(&gRoteiro);
        // The outbox folder must exist before messages are written into it by name.
        ASSERT_TRUE(QDir().mkpath(Pasta::caixaSaida()));
    }

    QString naCaixa(const QString& nome) const { return QDir(Pasta::caixaSaida()).filePath(nome); }

    // Um arquivo da caixa gravado pela mesma montagem que a preparação usa (assunto na
    // linha 2, Para ou Cco na linha 3).
    void mensagem(const QString& nome, const QString& assunto, const QString& para,
                  const QString& cco = {}) const {
        // Each message has a fixed body and sender; only the subject, Para and Cco vary, which are
        // the fields the actions filter on.
        CLNegEmail neg;
        ASSERT_TRUE(neg.setMessageMultipart(QStringLiteral("<p>Olá</p>"), QString(), {}));
        neg.setMessageConfig(QStringLiteral("Loja da Ana"), QString(), assunto, para, cco);
        QFile f(naCaixa(nome));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(neg.serializar());
    }

    // Only regular *.email files, sorted by name. Folders and symbolic links with that suffix are
    // left out, so the later checks on them are made separately.
    QStringList arquivos() const {
        return QDir(Pasta::caixaSaida())
            .entryList({QStringLiteral("*.email")}, QDir::Files | QDir::NoSymLinks, QDir::Name);
    }

    // Quatro mensagens: duas de um para um, duas agrupadas (destinatários no Cco).
    void quatroMensagens() const {
        mensagem(QStringLiteral("111-1-Oferta.email"), QStringLiteral("Oferta"),
                 QStringLiteral("Ana Souza <ana@loja.com.br>"));
        mensagem(QStringLiteral("111-2-Oferta.email"), QStringLiteral("Oferta"),
                 QStringLiteral("carla@exemplo.com"));
        mensagem(QStringLiteral("222-1-Grupo.email"), QStringLiteral("Grupo"), QString(),
                 QStringLiteral("dani@exemplo.com, bruno@outro.com"));
        mensagem(QStringLiteral("222-2-Grupo.email"), QStringLiteral("Grupo"), QString(),
                 QStringLiteral("eva@exemplo.com, fabio@outro.net"));
    }

    RoteiroCaixaSaida gRoteiro;
    ListaReservas gReservas;
    AcoesCaixaSaida gAcoes{&gReservas};
};

// The terms are split on commas, trimmed and compared without case. "ANA" matches 111-1 and
// "bruno" matches the Cco of 222-1, while "loja" hits 111-1 again without a second deletion. Two
// files remain, and the count is refreshed to 2.
TEST_F(AcoesCaixaSaidaTeste, apagaPorEnderecoComVariosTermosUmaVezPorArquivo) {
    quatroMensagens();
    // O arquivo agrupado tem o endereço na linha do Cco.
    ASSERT_TRUE(ler("dados/caixa de saída/222-1-Grupo.email").split('\n').at(2).startsWith("Bcc:"));

    gAcoes.gListar = true;
    QSignalSpy limpar(&gAcoes, &AcoesCaixaSaida::limparLista);
    QSignalSpy afetados(&gAcoes, &AcoesCaixaSaida::emailAfetado);
    // "loja" casa de novo com a mensagem da Ana: ela é tratada uma vez só.
    gRoteiro.entradas << QStringLiteral("ANA, bruno ,loja");
    ASSERT_TRUE(gAcoes.apagarPorEmail());

    ASSERT_EQ(gRoteiro.pedidos.size(), 1);
    EXPECT_EQ(gRoteiro.pedidos[0].titulo, "Eliminar se tiver no e-mail...");
    EXPECT_TRUE(
        gRoteiro.pedidos[0].rotulo.startsWith("Use vírgula se quiser definir mais de um termo ("));
    EXPECT_EQ(arquivos(), (QStringList{"111-2-Oferta.email", "222-2-Grupo.email"}));
    EXPECT_EQ(limpar.count(), 1);
    QStringList listados;
    for (const QList<QVariant>& a : afetados)
        listados << a.at(0).toString();
    // Minúsculos e sem o nome do campo.
    EXPECT_EQ(ordenada(listados),
              (QStringList{"ana souza <ana@loja.com.br>", "dani@exemplo.com, bruno@outro.com"}));
    EXPECT_TRUE(gRoteiro.textos().contains("Operação concluída"));
    EXPECT_FALSE(gRoteiro.progressoVisivel);
    // A contagem foi refeita depois de apagar.
    EXPECT_EQ(gAcoes.gQtdTotal, 2);
    EXPECT_FALSE(gAcoes.gRodando);
}

TEST_F(AcoesCaixaSaidaTeste, respostaEmBrancoOuDesistenciaNaoApagaNada) {
    quatroMensagens();
    const QStringList antes = arquivos();
    QSignalSpy limpar(&gAcoes, &AcoesCaixaSaida::limparLista);
    struct Caso {
        bool porEmail;
        QString resposta; // nulo: fechou o pedido
    };
    // A null answer means the prompt was closed. Empty, blank and comma-only answers leave no
    // usable term, so nothing runs.
    const Caso casos[] = {
        {true, QString()},
        {true, QStringLiteral("")},
        {true, QStringLiteral("   ")},
        {true, QStringLiteral(" , ,")},
        {false, QString()},
        {false, QStringLiteral("")},
        {false, QStringLiteral("  ")},
    };
    for (const Caso& c : casos) {
        gRoteiro.entradas = QStringList{c.resposta};
        const bool rodou = c.porEmail ? gAcoes.apagarPorEmail() : gAcoes.apagarPorAssunto();
        EXPECT_FALSE(rodou) << c.porEmail << " [" << c.resposta.toStdString() << "]";
        EXPECT_EQ(arquivos(), antes) << c.porEmail << " [" << c.resposta.toStdString() << "]";
    }
    EXPECT_EQ(limpar.count(), 0);
    EXPECT_TRUE(gRoteiro.progresso.isEmpty());
    // The last prompt comes from apagarPorAssunto, the final kind of case in the table.
    EXPECT_EQ(gRoteiro.pedidos.last().titulo, "Eliminar se tiver no assunto...");
    EXPECT_EQ(gRoteiro.pedidos.last().rotulo, "Defina o texto que deve ser filtrado no assunto:");
}

TEST_F(AcoesCaixaSaidaTeste, assuntoSemDiferencaDeMaiusculasNemCodificacao) {
    mensagem(QStringLiteral("111-1-Promo.email"), QStringLiteral("Promoção de Natal"),
             QStringLiteral("a@x.com"));
    mensagem(QStringLiteral("222-1-Novidades.email"), QStringLiteral("Novidades da semana"),
             QStringLiteral("b@x.com"));
    mensagem(QStringLiteral("333-1-Relampago.email"), QStringLiteral("PROMOÇÃO relâmpago"),
             QStringLiteral("c@x.com"));
    // O assunto acentuado está gravado em palavras codificadas.
    ASSERT_TRUE(ler("dados/caixa de saída/111-1-Promo.email").split('\n').at(1).contains("=?"));

    // "PROMOção" matches both "Promoção de Natal" and "PROMOÇÃO relâmpago" once the encoded
    // subject is decoded and case is ignored, so only Novidades remains.
    gRoteiro.entradas << QStringLiteral("PROMOção");
    ASSERT_TRUE(gAcoes.apagarPorAssunto());
    EXPECT_EQ(arquivos(), QStringList{"222-1-Novidades.email"});
}

TEST_F(AcoesCaixaSaidaTeste, listarComFiltroOuSemFiltroNaoApaga) {
    quatroMensagens();
    QSignalSpy marcar(&gAcoes, &AcoesCaixaSaida::listarMudou);
    QSignalSpy afetados(&gAcoes, &AcoesCaixaSaida::emailAfetado);

    // The first call uses an empty filter and lists all 4 messages. The second uses "@outro",
    // which matches only the two Cco lines at outro.com and outro.net.
    gRoteiro.entradas << QStringLiteral("") << QStringLiteral("@outro");
    ASSERT_TRUE(gAcoes.listarEmails());
    EXPECT_EQ(gRoteiro.pedidos[0].titulo, "Listar e-mails da caixa de saída");
    EXPECT_TRUE(gRoteiro.pedidos[0].rotulo.startsWith("Defina um filtro ("));
    EXPECT_TRUE(gRoteiro.pedidos[0].rotulo.endsWith(" ou deixe em branco para listar todos"));
    // listarMudou was emitted once, with true, after the first listing.
    ASSERT_EQ(marcar.count(), 1);
    EXPECT_TRUE(marcar[0][0].toBool());
    EXPECT_TRUE(gAcoes.gListar);
    EXPECT_EQ(afetados.count(), 4);

    afetados.clear();
    ASSERT_TRUE(gAcoes.listarEmails());
    QStringList listados;
    for (const QList<QVariant>& a : afetados)
        listados << a.at(0).toString();
    EXPECT_EQ(ordenada(listados), (QStringList{"dani@exemplo.com, bruno@outro.com",
                                               "eva@exemplo.com, fabio@outro.net"}));
    EXPECT_EQ(arquivos().size(), 4);
    EXPECT_FALSE(gRoteiro.textos().contains("Operação concluída"));
    EXPECT_TRUE(gRoteiro.progresso.contains("Analisando caixa de saída..."));

    // O caminho devolvido é o do arquivo na caixa.
    EXPECT_EQ(gAcoes.getOutboxFiles(QStringLiteral("carla"), {}, false),
              QStringList{naCaixa("111-2-Oferta.email")});
}

// Answering no keeps all 4 files. Answering yes deletes only the outbox messages: the notes file,
// the folder named like a message, the file outside the outbox and the symbolic link itself all
// survive.
TEST_F(AcoesCaixaSaidaTeste, apagarTodasSoComSimENuncaForaDaCaixa) {
    quatroMensagens();
    // Coisas que não são mensagens da caixa e não podem ser tocadas.
    gravar(QStringLiteral("dados/caixa de saída/notas.txt"), "anotações");
    gravar(QStringLiteral("dados/caixa de saída/999-1-pasta.email/dentro.email"), "x");
    gravar(QStringLiteral("fora.email"), "From: x\r\nSubject: y\r\nTo: z\r\n");
    ASSERT_TRUE(QFile::link(caminho(QStringLiteral("fora.email")),
                            naCaixa(QStringLiteral("888-1-atalho.email"))));

    gRoteiro.respostas << mrNao;
    EXPECT_FALSE(gAcoes.apagarTodas());
    EXPECT_EQ(arquivos().size(), 4);
    EXPECT_EQ(gRoteiro.mensagens.last().texto,
              "Nossa... Tem certeza de que quer apagar todas as mensagens pendentes da caixa de "
              "saída?");

    gRoteiro.respostas << mrSim;
    EXPECT_TRUE(gAcoes.apagarTodas());
    EXPECT_TRUE(arquivos().isEmpty());
    EXPECT_EQ(ler("dados/caixa de saída/notas.txt"), "anotações");
    EXPECT_EQ(ler("dados/caixa de saída/999-1-pasta.email/dentro.email"), "x");
    EXPECT_EQ(ler("fora.email"), "From: x\r\nSubject: y\r\nTo: z\r\n");
    EXPECT_TRUE(QFileInfo(naCaixa(QStringLiteral("888-1-atalho.email"))).isSymLink());
}

// 25 files, cancelled at the first progress step. Ten files were removed, leaving 15, while the
// last captions read 10 analyzed and 9 excluded.
TEST_F(AcoesCaixaSaidaTeste, cancelarParaNoMeioEGuardaOQueJaFoiFeito) {
    for (int i = 0; i < 25; ++i)
        mensagem(QStringLiteral("111-%1-Lote.email").arg(i), QStringLiteral("Lote"),
                 QStringLiteral("p%1@x.com").arg(i));
    // O usuário aperta "Cancelar" assim que o progresso anda a primeira vez (10 arquivos).
    gRoteiro.cancelarAposPassos = 1;
    gRoteiro.respostas << mrSim;
    ASSERT_TRUE(gAcoes.apagarTodas());

    EXPECT_EQ(arquivos().size(), 15);
    EXPECT_TRUE(gRoteiro.textos().contains("A operação foi interrompida."));
    EXPECT_FALSE(gRoteiro.textos().contains("Operação concluída"));
    EXPECT_EQ(gRoteiro.progresso,
              (QStringList{"Obtendo total de mensagens...", "Analisando caixa de saída..."}));
    EXPECT_EQ(gRoteiro.legendas.value(0), "Analisadas: 10");
    EXPECT_EQ(gRoteiro.legendas.value(1), "Excluídas: 9");
    EXPECT_FALSE(gRoteiro.progressoVisivel);
    // Depois de apagar, a contagem é refeita mesmo interrompida.
    EXPECT_EQ(gAcoes.gQtdTotal, 15);
}

TEST_F(AcoesCaixaSaidaTeste, contagemEListaDeAssuntos) {
    mensagem(QStringLiteral("111-1-Assunto A.email"), QStringLiteral("Assunto A"),
             QStringLiteral("a@x.com"));
    mensagem(QStringLiteral("111-2-Assunto A.email"), QStringLiteral("Assunto A"),
             QStringLiteral("b@x.com"));
    mensagem(QStringLiteral("222-1-Assunto B.email"), QStringLiteral("Assunto B"),
             QStringLiteral("c@x.com"));
    // Arquivo nas mãos de um processo não conta.
    ASSERT_TRUE(gReservas.reservar(naCaixa(QStringLiteral("111-2-Assunto A.email"))));

    QSignalSpy texto(&gAcoes, &AcoesCaixaSaida::mostrarTexto);
    QSignalSpy limpar(&gAcoes, &AcoesCaixaSaida::limparLista);
    // Lista ainda não montada: limpa, conta e mostra.
    gAcoes.listarAssuntos();
    EXPECT_EQ(limpar.count(), 1);
    EXPECT_EQ(gAcoes.gQtdTotal, 2);
    EXPECT_EQ(gAcoes.textoQtdTotal(), "2");
    // O primeiro sem código e sem ".email"; os outros como estão.
    ASSERT_EQ(texto.count(), 1);
    // Expected text: "Assunto A" from 111-1, then "222-Assunto B.email".
    EXPECT_EQ(texto[0][0].toString(), "Assunto A\n222-Assunto B.email");

    // Já montada: só mostra de novo, sem limpar.
    gAcoes.listarAssuntos();
    EXPECT_EQ(limpar.count(), 1);
    EXPECT_EQ(texto.count(), 2);
}
