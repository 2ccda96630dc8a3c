/*
 * Exercises FtpImagens against a local ServidorFtp that runs inside the fixture's temporary
 * folder. The tests cover creating a missing remote folder after a yes/no question, uploading with
 * renamed files, listing over MLSD and LIST, deleting several files, connection failures, and
 * saving the settings with a protected password. FtpImagensServidor builds a ConfigFtpImagens
 * aimed at the running server and shortens the object's waits. It also copies every registro line
 * into gLog, so tests check log lines and the listaCarregada, abaPedida and pastasListadas signals
 * through QSignalSpy. Answers to questions come from gNotif.respostas, which must be filled before
 * the call that asks. The last test uses only the base fixture and works on the configuration file
 * alone.
 */
#include "images/ftp/FtpImagens.h"

#include "FtpImagensTeste.h"
#include "core/ArquivoTexto.h"
#include "sending/ProtecaoSenha.h"

#include <QDir>
#include <QFileInfo>
#include <QSignalSpy>
#include <functional>
#include <gtest/gtest.h>

namespace {

class FtpImagensServidor : public FtpImagensTeste {
protected:
    // porta comes from s.porta(), so each test reaches whatever port its own server bound. cript
    // defaults to 0, and the tests switch it to 1 or 2 to request encrypted connections.
    ConfigFtpImagens config(const ServidorFtp& s, int cript = 0) const {
        ConfigFtpImagens c;
        c.servidor = QStringLiteral("127.0.0.1");
        c.porta = QString::number(s.porta());
        c.usuario = QStringLiteral("ana");
        c.senha = QStringLiteral("segredo");
        c.cript = cript;
        c.pasta = QStringLiteral("/public_html/vexilo-img");
        c.url = QStringLiteral("http://www.exemplo.com.br/vexilo-img");
        return c;
    }

    // O objeto com os tempos curtos e o registro guardado.
    void preparar(FtpImagens& f) {
        // Five-second connect and read limits make a case where the server stops answering end in
        // about 5 s instead of hanging the test.
        f.gTempoConexaoMs = 5000;
        f.gTempoLeituraMs = 5000;
        // The lambda captures this, so each FtpImagens must not outlive the fixture. Every test
        // declares f after the fixture exists, so gLog receives the lines in the order they are
        // emitted.
        QObject::connect(&f, &FtpImagens::registro, [this](const QString& t) { gLog << t; });
    }
    // Counts lines that contain the fragment, not occurrences. A line holding it twice still adds
    // 1, which is what the "exactly once" asserts rely on.
    int contarLog(const QString& trecho) const {
        int n = 0;
        for (const QString& l : gLog)
            n += l.contains(trecho) ? 1 : 0;
        return n;
    }
    // Joined with newlines so a failed assert prints the whole log as its message.
    QString log() const { return gLog.join(QLatin1Char('\n')); }

    QStringList gLog;
};

// Sorting makes the comparison independent of the order in which the server lists the entries.
QStringList nomes(const QList<EntradaFtp>& entradas) {
    QStringList r;
    for (const EntradaFtp& e : entradas)
        r << e.nome;
    r.sort();
    return r;
}

} // namespace

TEST_F(FtpImagensServidor, pastaQueNaoExistePerguntaECriaSoComSim) {
    ServidorFtp s(gDir.filePath(QStringLiteral("ftp")));
    ASSERT_TRUE(s.iniciar()) << s.erro().toStdString();
    // Only the parent folder is created, so the configured folder is missing and the question has
    // to be asked.
    QDir(s.raiz()).mkpath(QStringLiteral("public_html"));
    FtpImagens f;
    preparar(f);
    QSignalSpy lista(&f, &FtpImagens::listaCarregada);

    // "Não": nada é criado e a lista fica vazia.
    gNotif.respostas = {mrNao};
    // Answering mrNao still emits listaCarregada once, with an empty list, so a refusal still
    // closes the listing cycle for the UI.
    f.conectarEListar(config(s));
    // gNotif counts add up over the whole test: 1 after this call, 2 after the next one.
    ASSERT_EQ(gNotif.contar(msgTipoPergunta), 1);
    EXPECT_EQ(gNotif.ultimaMensagem(),
              QStringLiteral("A pasta /public_html/vexilo-img não existe. Deseja criá-la em seu "
                             "site para usar como repositório de imagens?"));
    EXPECT_FALSE(QFileInfo::exists(s.raiz() + QStringLiteral("/public_html/vexilo-img")));
    ASSERT_EQ(lista.size(), 1);
    EXPECT_TRUE(lista.at(0).at(0).value<QList<EntradaFtp>>().isEmpty());

    // "Sim": a pasta é criada e listada (vazia).
    gNotif.respostas = {mrSim};
    // The same object asks again, so an earlier "no" is not remembered between calls.
    f.atualizarLista(config(s));
    EXPECT_EQ(gNotif.contar(msgTipoPergunta), 2);
    EXPECT_TRUE(QFileInfo(s.raiz() + QStringLiteral("/public_html/vexilo-img")).isDir());
    EXPECT_EQ(contarLog(QStringLiteral("Entrou com sucesso na pasta!")), 1) << log().toStdString();
    ASSERT_EQ(lista.size(), 2);
    EXPECT_TRUE(lista.at(1).at(0).value<QList<EntradaFtp>>().isEmpty());

    // Uma pasta que não pode ser criada (a de cima não existe): o aviso do registro.
    ConfigFtpImagens c = config(s);
    // The parent of this folder does not exist, so creation fails even after a "yes". The failure
    // shows up only as a log line.
    c.pasta = QStringLiteral("/nao/existe");
    gNotif.respostas = {mrSim};
    f.atualizarLista(c);
    EXPECT_EQ(contarLog(QStringLiteral("Não foi possível criar a pasta. Entre em contato com seu "
                                       "provedor ou com o nosso suporte")),
              1)
        << log().toStdString();
}

TEST_F(FtpImagensServidor, enviaComNomesSegurosListaEExcluiVarios) {
    // The same scenario runs twice, first with MLSD available and then with the server configured
    // by semMlsd. The last check confirms that MLSD was sent only in the first pass.
    for (const bool semMlsd : {false, true}) {
        SCOPED_TRACE(semMlsd ? "LIST" : "MLSD");
        // gLog is cleared per pass so that the "exactly once" counts do not include lines from the
        // previous pass.
        gLog.clear();
        // A separate root for each pass keeps the first pass's uploads out of the second pass's
        // listing.
        ServidorFtp s(gDir.filePath(semMlsd ? QStringLiteral("ftp-list") : QStringLiteral("ftp")));
        OpcoesServidorFtp os;
        os.semMlsd = semMlsd;
        ASSERT_TRUE(s.iniciar(os)) << s.erro().toStdString();
        QDir(s.raiz()).mkpath(QStringLiteral("public_html/vexilo-img"));
        FtpImagens f;
        preparar(f);
        QSignalSpy lista(&f, &FtpImagens::listaCarregada);

        // One name that is already acceptable, one with spaces, an accent, '#' and an upper-case
        // extension, and one with accents only.
        const QStringList locais = {QStringLiteral("logo.png"),
                                    QStringLiteral("foto de férias #2.JPG"),
                                    QStringLiteral("promoção.gif")};
        QStringList caminhos;
        for (const QString& l : locais) {
            // Each file has 1500 bytes so that the listed size can be checked as the exact text
            // "1500".
            gravar(QStringLiteral("fotos/") + l, QByteArray(1500, 'x'));
            caminhos << caminho(QStringLiteral("fotos/") + l);
        }
        // The missing path is still counted: the closing line reports 4 processed files for 3
        // uploads.
        caminhos << caminho(QStringLiteral("fotos/nao-existe.png"));
        f.enviarArquivos(config(s), caminhos);

        const QString pasta = s.raiz() + QStringLiteral("/public_html/vexilo-img/");
        // Worked example: "foto de férias #2.JPG" becomes "foto-de-ferias-2.jpg". The accent is
        // dropped, " #" collapses into one hyphen and the extension is lowercased.
        for (const char* remoto : {"logo.png", "foto-de-ferias-2.jpg", "promocao.gif"})
            EXPECT_TRUE(QFileInfo::exists(pasta + QString::fromLatin1(remoto))) << remoto;
        EXPECT_EQ(contarLog(QStringLiteral("vai com o nome \"foto-de-ferias-2.jpg\"")), 1)
            << log().toStdString();
        // Only two rename lines appear, because logo.png keeps its name and no line is logged for
        // it.
        EXPECT_EQ(contarLog(QStringLiteral("vai com o nome")), 2);
        EXPECT_EQ(contarLog(QStringLiteral("Fim do envio. 4 arquivos processados")), 1);
        // At least one listing follows the upload. The last one is the state that gets checked.
        ASSERT_GE(lista.size(), 1);
        const QList<EntradaFtp> depois = lista.last().at(0).value<QList<EntradaFtp>>();
        EXPECT_EQ(nomes(depois),
                  (QStringList{QStringLiteral("foto-de-ferias-2.jpg"), QStringLiteral("logo.png"),
                               QStringLiteral("promocao.gif")}));
        for (const EntradaFtp& e : depois) {
            EXPECT_EQ(e.tamanho, QStringLiteral("1500")) << e.nome.toStdString();
            // Dates must parse through FtpImagensTexto::lerData in both listing styles, so MLSD
            // and LIST produce the same date format.
            EXPECT_TRUE(FtpImagensTexto::lerData(e.data).isValid()) << e.data.toStdString();
        }

        // Três excluídos, um deles já não existe: uma linha de erro e a conta dos três.
        f.excluirArquivos(config(s), {QStringLiteral("logo.png"), QStringLiteral("sumiu.png"),
                                      QStringLiteral("promocao.gif")});
        // Deleting a name that no longer exists logs one error line, yet the closing total still
        // counts all three requested names.
        EXPECT_EQ(contarLog(QStringLiteral("Erro ao excluir: ")), 1) << log().toStdString();
        EXPECT_EQ(contarLog(QStringLiteral("3 arquivos excluídos")), 1);
        // The listing refreshed after the deletion shows only the renamed photo.
        EXPECT_EQ(nomes(lista.last().at(0).value<QList<EntradaFtp>>()),
                  QStringList{QStringLiteral("foto-de-ferias-2.jpg")});
        EXPECT_EQ(s.nomesComandos().contains(QLatin1String("MLSD")), !semMlsd);
    }
}

TEST_F(FtpImagensServidor, falhasDeConexaoVaoParaORegistroEParaAAbaDeConfiguracoes) {
    ServidorFtp s(gDir.filePath(QStringLiteral("ftp")));
    ASSERT_TRUE(s.iniciar()) << s.erro().toStdString();
    // The server runs without TLS here, so every case is expected to fail. confiarNaCA only keeps
    // certificate trust from being the cause of the failure.
    s.confiarNaCA();
    struct Caso {
        const char* nome;
        std::function<void(ConfigFtpImagens&)> mudar;
        const char* motivo;
    };
    // Each case changes one field of a working configuration. motivo is a fragment expected in the
    // failure line.
    const Caso casos[] = {
        {"porta com letras", [](ConfigFtpImagens& c) { c.porta = QStringLiteral("21a"); },
         "'21a' não é um número de porta válido"},
        {"senha errada", [](ConfigFtpImagens& c) { c.senha = QStringLiteral("errada"); },
         "Usuário ou senha recusados"},
        {"explícito num servidor sem TLS", [](ConfigFtpImagens& c) { c.cript = 1; },
         "A senha não foi enviada"},
        {"implícito num servidor sem TLS", [](ConfigFtpImagens& c) { c.cript = 2; }, "segura"},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        gLog.clear();
        FtpImagens f;
        preparar(f);
        QSignalSpy aba(&f, &FtpImagens::abaPedida);
        ConfigFtpImagens c = config(s);
        caso.mudar(c);
        // The configuration is set first and ftpConectar(true) is then called directly, so the
        // test does not depend on any listing flow.
        f.definirConfiguracao(c);
        EXPECT_FALSE(f.ftpConectar(true));
        EXPECT_FALSE(f.gFtpConectou);
        // A failure produces at least two lines. The next-to-last carries the host and the reason,
        // and the last is a fixed warning.
        ASSERT_GE(gLog.size(), 2);
        EXPECT_TRUE(gLog.at(gLog.size() - 2)
                        .startsWith(QStringLiteral("Falha ao conectar - 127.0.0.1 Erro: ")))
            << log().toStdString();
        EXPECT_TRUE(gLog.at(gLog.size() - 2).contains(QString::fromUtf8(caso.motivo)))
            << log().toStdString();
        EXPECT_EQ(gLog.last(), QStringLiteral("VERIFIQUE AS CONFIGURAÇÕES!"));
        ASSERT_EQ(aba.size(), 1);
        // Argument 1 is the tab requested after a failure. The save test below expects 0 after a
        // success.
        EXPECT_EQ(aba.at(0).at(0).toInt(), 1);
    }
    // A senha certa só chegou pelas conexões com a senha certa (nenhuma aqui).
    for (const ComandoFtp& c : s.comandos())
        EXPECT_FALSE(c.comando == QLatin1String("PASS") && c.argumento == QLatin1String("segredo"));

    // Host vazio: nada acontece e nada vai para o registro.
    gLog.clear();
    // An empty ConfigFtpImagens has no server, so no connection is attempted and nothing is
    // logged.
    FtpImagens f;
    preparar(f);
    f.definirConfiguracao(ConfigFtpImagens{});
    EXPECT_FALSE(f.ftpConectar(true));
    EXPECT_TRUE(gLog.isEmpty());
    // Listing without a connection logs exactly one line and nothing else.
    f.showFiles2();
    EXPECT_EQ(gLog, QStringList{QStringLiteral("O FTP não está conectado")});
}

TEST_F(FtpImagensServidor, testarESalvarGravaASenhaProtegidaEListaAsPastas) {
    ServidorFtp s(gDir.filePath(QStringLiteral("ftp")));
    OpcoesServidorFtp os;
    // The explicit mode pairs with cript 1 in the configuration that is saved below.
    os.modo = QStringLiteral("explicito");
    ASSERT_TRUE(s.iniciar(os)) << s.erro().toStdString();
    s.confiarNaCA();
    QDir(s.raiz()).mkpath(QStringLiteral("public_html/vexilo-img"));
    QDir(s.raiz()).mkpath(QStringLiteral("site.com.br"));
    gravar(QStringLiteral("x.png"), "x");
    // A plain file at the root must be left out of the folder list, while "site.com.br", which
    // contains dots, must be kept.
    QFile::copy(caminho(QStringLiteral("x.png")), s.raiz() + QStringLiteral("/leia.txt"));

    FtpImagens f;
    preparar(f);
    QSignalSpy aba(&f, &FtpImagens::abaPedida);
    QSignalSpy pastas(&f, &FtpImagens::pastasListadas);
    f.testarESalvar(config(s, 1));
    ASSERT_TRUE(ConfigFtpImagens::existe()) << log().toStdString();
    const QString texto = QString::fromUtf8(ler(QString::fromLatin1(ConfigFtpImagens::kArquivo)));
    // The password never appears in clear text. It is stored after "pass=" with the vx1: marker
    // instead.
    EXPECT_FALSE(texto.contains(QLatin1String("segredo")));
    EXPECT_TRUE(texto.contains(QLatin1String("pass=vx1:")));
    // Keys are written in a fixed order: server, port, user, pass, then cript, folder and url,
    // each ending with '\n'.
    EXPECT_TRUE(texto.startsWith(
        QStringLiteral("server=127.0.0.1\nport=%1\nuser=ana\npass=").arg(s.porta())));
    EXPECT_TRUE(texto.contains(QLatin1String(
        "\ncript=1\nfolder=/public_html/vexilo-img\nurl=http://www.exemplo.com.br/vexilo-img\n")));
    // Reading the file back recovers the original password, using the key kept in the temporary
    // configuration folder.
    EXPECT_EQ(ConfigFtpImagens::ler().senha, QStringLiteral("segredo"));
    ASSERT_FALSE(aba.isEmpty());
    // A successful test-and-save requests tab 0.
    EXPECT_EQ(aba.last().at(0).toInt(), 0);

    f.listarPastas(config(s, 1), QStringLiteral("/"));
    ASSERT_EQ(pastas.size(), 1);
    QStringList achadas = pastas.at(0).at(0).toStringList();
    achadas.sort();
    EXPECT_EQ(achadas, (QStringList{QStringLiteral("public_html"), QStringLiteral("site.com.br")}));
    // Tudo por TLS: nenhum comando às claras depois do AUTH.
    for (const ComandoFtp& c : s.comandos())
        EXPECT_TRUE(c.tls || c.comando == QLatin1String("AUTH")) << c.comando.toStdString();
}

TEST_F(FtpImagensTeste, arquivoDeConfiguracaoProtegeASenhaEGuardaAIlegivel) {
    const QString arquivo = QString::fromLatin1(ConfigFtpImagens::kArquivo);
    // Sem arquivo: os padrões das caixas.
    EXPECT_FALSE(ConfigFtpImagens::existe());
    // Without a file, a default ConfigFtpImagens has porta "21".
    EXPECT_EQ(ConfigFtpImagens().porta, QStringLiteral("21"));

    // Senha às claras (arquivo antigo): usada como está e protegida na próxima gravação.
    gravar(arquivo, "server=ftp.loja.com\nport=2121\nuser=loja\npass=s3nh@ clara\ncript=3\n"
                    "folder=/www/img\nurl=http://www.loja.com/img\n");
    ConfigFtpImagens c = ConfigFtpImagens::ler();
    EXPECT_EQ(c.senha, QStringLiteral("s3nh@ clara"));
    EXPECT_TRUE(c.senhaIlegivel.isEmpty());
    EXPECT_EQ(c.cript, 3);
    EXPECT_EQ(c.porta, QStringLiteral("2121"));
    // Saving a password that was read in clear text writes it back protected, and reading the file
    // again gives an equal object.
    ASSERT_TRUE(c.gravar());
    QString texto = QString::fromUtf8(ler(arquivo));
    EXPECT_FALSE(texto.contains(QLatin1String("s3nh@"))) << texto.toStdString();
    EXPECT_EQ(ConfigFtpImagens::ler(), c);

    // Protegida com outra chave (pasta vinda de outro computador): guardada byte a byte.
    const QString deOutro = ProtecaoSenha::proteger(QStringLiteral("outra"));
    // Removing the key file leaves a value protected earlier unreadable on this machine.
    QFile::remove(ProtecaoSenha::caminhoChave());
    // cript=9 is outside the list of choices and port is absent, which exercises both fallbacks.
    gravar(arquivo, ("server=a\npass=" + deOutro + "\ncript=9\n").toUtf8());
    c = ConfigFtpImagens::ler();
    EXPECT_TRUE(c.senha.isEmpty());
    EXPECT_EQ(c.senhaIlegivel, deOutro);
    EXPECT_EQ(c.cript, 0) << "um índice fora da lista é ignorado";
    EXPECT_TRUE(c.porta.isEmpty()) << "a chave que falta deixa a caixa vazia";
    // The unreadable value is written back unchanged, so the password is not lost when the file is
    // saved from this machine.
    ASSERT_TRUE(c.gravar());
    EXPECT_TRUE(QString::fromUtf8(ler(arquivo))
                    .contains(QStringLiteral("\npass=") + deOutro + QStringLiteral("\n")));

    // Quem tenta conectar com ela não tenta sem senha: pede para digitar de novo.
    FtpImagens f;
    QStringList registro;
    QObject::connect(&f, &FtpImagens::registro, [&](const QString& t) { registro << t; });
    c.porta = QStringLiteral("21");
    f.definirConfiguracao(c);
    // With only senhaIlegivel set, ftpConectar fails before any attempt, and the first log line
    // asks the user to type the password again.
    EXPECT_FALSE(f.ftpConectar(true));
    ASSERT_FALSE(registro.isEmpty());
    EXPECT_TRUE(registro.first().contains(QLatin1String("Digite a senha de novo")))
        << registro.join(QLatin1Char('\n')).toStdString();
}
