#include "compose/UltimaMensagem.h"

#include "PastaTeste.h"

#include <QDir>
#include <QFile>
#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

namespace {

class UltimaMensagemTest : public PastaTeste {};

TEST_F(UltimaMensagemTest, idaEVoltaComEmojiEAcentos) {
    const QString html = QStringLiteral("<html><body>\n<p>Olá, [[nome]]! 🎉 Promoção 😀</p>\n"
                                        "<p>日本 — ção</p></body></html>");
    const QString texto = QStringLiteral("Olá 🎉\nsegunda linha");
    ASSERT_TRUE(UltimaMensagem::salvarMensagem(html, texto));

    // No disco: UTF-8 sem BOM, toda linha com CR LF, inclusive a última.
    const QByteArray bytes = ler(QStringLiteral("lastmsg.htm"));
    EXPECT_FALSE(bytes.startsWith("\xEF\xBB\xBF"));
    EXPECT_TRUE(bytes.endsWith("</html>\r\n"));
    EXPECT_EQ(bytes.count("\r\n"), 3);
    EXPECT_EQ(bytes.count('\n'), 3);
    EXPECT_EQ(ler(QStringLiteral("lastmsg.txt")),
              QStringLiteral("Olá 🎉\r\nsegunda linha\r\n").toUtf8());

    const auto m = UltimaMensagem::carregarMensagem();
    ASSERT_TRUE(m.has_value());
    EXPECT_EQ(m->html, QString(html).replace(QLatin1String("\n"), QLatin1String("\r\n")) +
                           QStringLiteral("\r\n"));
    ASSERT_TRUE(m->texto.has_value());
    EXPECT_EQ(*m->texto, QStringLiteral("Olá 🎉\r\nsegunda linha\r\n"));
}

TEST_F(UltimaMensagemTest, arquivosDaVersaoWindowsEmWindows1252) {
    // "Promoção válida" e "Olá" em Windows-1252, sem BOM, como a versão Windows gravava.
    gravar(QStringLiteral("lastmsg.htm"), QByteArray("<html><body>Promo\xe7\xe3o v\xe1lida \x93"
                                                     "aspas\x94</body></html>\r\n"));
    gravar(QStringLiteral("lastmsg.txt"), QByteArray("Ol\xe1\r\n"));
    const auto m = UltimaMensagem::carregarMensagem();
    ASSERT_TRUE(m.has_value());
    EXPECT_EQ(m->html, QStringLiteral("<html><body>Promoção válida “aspas”</body></html>\r\n"));
    EXPECT_EQ(m->texto.value_or(QString()), QStringLiteral("Olá\r\n"));

    // Com BOM UTF-16 também.
    QByteArray utf16("\xff\xfe", 2);
    for (const QChar c : QStringLiteral("<p>ção</p>")) {
        utf16.append(char(c.unicode() & 0xff));
        utf16.append(char(c.unicode() >> 8));
    }
    gravar(QStringLiteral("lastmsg.htm"), utf16);
    EXPECT_EQ(UltimaMensagem::carregarMensagem()->html, QStringLiteral("<p>ção</p>"));
}

TEST_F(UltimaMensagemTest, htmlSaiSemCharsetUnicode) {
    ASSERT_TRUE(UltimaMensagem::salvarMensagem(
        QStringLiteral("<meta content=\"text/html; charset=unicode\"><p>x</p>"), QString()));
    EXPECT_EQ(ler(QStringLiteral("lastmsg.htm")),
              QByteArray("<meta content=\"text/html; \"><p>x</p>\r\n"));
}

TEST_F(UltimaMensagemTest, textoEmBrancoNaoApagaOAnterior) {
    ASSERT_TRUE(UltimaMensagem::salvarMensagem(QStringLiteral("<p>1</p>"),
                                               QStringLiteral("versão texto antiga")));
    ASSERT_TRUE(
        UltimaMensagem::salvarMensagem(QStringLiteral("<p>2</p>"), QStringLiteral("  \n\t ")));
    const auto m = UltimaMensagem::carregarMensagem();
    ASSERT_TRUE(m.has_value());
    EXPECT_EQ(m->html, QStringLiteral("<p>2</p>\r\n"));
    EXPECT_EQ(m->texto.value_or(QString()), QStringLiteral("versão texto antiga\r\n"));

    // Só o texto, sem HTML guardado: nada volta (nem o texto).
    QFile::remove(caminho(QStringLiteral("lastmsg.htm")));
    EXPECT_FALSE(UltimaMensagem::carregarMensagem().has_value());
}

TEST_F(UltimaMensagemTest, semTextoGuardadoOTextoFicaVazio) {
    gravar(QStringLiteral("lastmsg.htm"), "<p>so html</p>\r\n");
    const auto m = UltimaMensagem::carregarMensagem();
    ASSERT_TRUE(m.has_value());
    EXPECT_FALSE(m->texto.has_value());
}

TEST_F(UltimaMensagemTest, falhaAoGravarVoltaParaQuemChamou) {
    // Um "lastmsg.txt" que não pode ser trocado (é uma pasta): o HTML é gravado, o texto
    // não, e o motivo volta para quem chamou.
    ASSERT_TRUE(QDir().mkpath(caminho(QStringLiteral("lastmsg.txt"))));
    QString erro;
    EXPECT_FALSE(UltimaMensagem::salvarMensagem(QStringLiteral("<p>nova</p>"),
                                                QStringLiteral("texto novo"), &erro));
    EXPECT_EQ(erro, QStringLiteral("Não foi possível gravar o arquivo lastmsg.txt."));
    EXPECT_EQ(ler(QStringLiteral("lastmsg.htm")), QByteArray("<p>nova</p>\r\n"));

    ASSERT_TRUE(QFile::remove(caminho(QStringLiteral("lastmsg.htm"))));
    ASSERT_TRUE(QDir().mkpath(caminho(QStringLiteral("lastmsg.htm/x"))));
    EXPECT_FALSE(UltimaMensagem::salvarMensagem(QStringLiteral("<p>outra</p>"), QString(), &erro));
    EXPECT_EQ(erro, QStringLiteral("Não foi possível gravar o arquivo lastmsg.htm."));
}

// O programa morto no meio da gravação (queda, falta de luz no fechamento): o arquivo
// fica com a mensagem anterior inteira ou com a nova inteira, nunca com um pedaço.
TEST_F(UltimaMensagemTest, mortoNoMeioDaGravacaoNuncaDeixaMeioArquivo) {
    const QString antiga = QStringLiteral("<p>mensagem anterior</p>");
    ASSERT_TRUE(UltimaMensagem::salvarMensagem(antiga, QString()));
    const QByteArray bytesAntigos = ler(QStringLiteral("lastmsg.htm"));
    // Grande o bastante para a gravação levar dezenas de milissegundos.
    QString nova;
    for (int i = 0; i < 400000; ++i)
        nova += QStringLiteral("<p>linha %1 da promoção 🎉</p>\n").arg(i);
    const QByteArray bytesNovos =
        (QString(nova).replace(QLatin1String("\n"), QLatin1String("\r\n"))).toUtf8();
    for (int atrasoUs : {0, 2000, 10000, 30000, 80000}) {
        const pid_t filho = fork();
        ASSERT_GE(filho, 0);
        if (filho == 0) {
            UltimaMensagem::salvarMensagem(nova, QString());
            _exit(0);
        }
        usleep(useconds_t(atrasoUs));
        kill(filho, SIGKILL);
        int estado = 0;
        waitpid(filho, &estado, 0);
        const QByteArray agora = ler(QStringLiteral("lastmsg.htm"));
        EXPECT_TRUE(agora == bytesAntigos || agora == bytesNovos)
            << "atraso " << atrasoUs << " us: " << agora.size() << " bytes";
        // volta à antiga para a próxima rodada
        ASSERT_TRUE(UltimaMensagem::salvarMensagem(antiga, QString()));
    }
}

} // namespace
