// O processo de envio de ponta a ponta: arquivos gravados pela preparação, entregues por
// ThEmail a um servidor SMTP de verdade (tests/peers/servidor_smtp.py) em 127.0.0.1, com
// TLS conferido pela CA de teste e autenticação, e o destino de cada arquivo decidido
// pelo que o servidor respondeu.

#include "../peers/ServidorSmtp.h"
#include "ContasTeste.h"
#include "LeituraMimeTeste.h"
#include "TravaArquivo.h"
#include "core/Pasta.h"
#include "sending/AgendaTentativas.h"
#include "sending/ArquivoSaida.h"
#include "sending/CLNegEmail.h"
#include "sending/Campanha.h"
#include "sending/ControladorEnvio.h"
#include "sending/ListaReservas.h"
#include "sending/TSSLEmail.h"
#include "sending/ThEmail.h"

#include <QDir>
#include <QFileInfo>
#include <QMutex>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

namespace {

// Account address used for both the saved account and the expected envelope sender; kSenha is also
// checked never to appear in any report line.
const QString kConta = QStringLiteral("envio@loja.test");
const QString kUsuario = QStringLiteral("envio");
const QString kSenha = QStringLiteral("Senha-Do-Envio-7");

// Converts to std::string so that gtest prints readable text for failed comparisons and streamed
// messages.
std::string s(const QString& t) {
    return t.toStdString();
}

// Records one afastarConta call: which account was put on hold, for what reason, and the server
// response that caused it.
struct Afastamento {
    QString conta;
    MotivoAfastamento motivo;
    QString resposta;
};

// Uma caixa de saída mínima: anota os relatos, as devoluções de conta, os afastamentos
// e os arquivos liberados, com o registro de entregas e a agenda de verdade.
class ControladorTeste : public ControladorEnvio {
public:
    // Opens the real delivery register at construction, before any ThEmail can query it; the retry
    // schedule file lives inside the outbox folder, so the outbox must exist first.
    ControladorTeste()
        : gEntregues(Pasta::caminho(RegistroEntregues::kNomeArquivo)),
          gAgenda(QDir(Pasta::caixaSaida()).filePath(AgendaTentativas::kNomeArquivo)) {
        gEntregues.abrir();
    }
    // Hands out gTrava, which is a separate mutex from gTravaAnotacoes, so ThEmail's use of this
    // lock never contends with the recording methods.
    QMutex& trava() override { return gTrava; }
    // The clock is frozen at 10:00, so retry times are predictable: a one-minute retry shows up as
    // "Nova tentativa às 10:01" in the failure cases.
    QDateTime agora() const override { return gAgora; }
    // ThEmail runs on its own thread (start()) while the test thread polls relatos(), so every
    // recording method locks gTravaAnotacoes.
    void relatar(const RelatoEnvio& r) override {
        QMutexLocker l(&gTravaAnotacoes);
        gRelatos << r;
    }
    // Adds up the reserved quantity returned; for example, a group of 10 with two recipients not
    // accepted leaves gDevolvido at 2.
    void devolverConta(const ReservaConta& r) override {
        QMutexLocker l(&gTravaAnotacoes);
        gDevolvido += r.qtd;
    }
    // Always reports the hold as new and returns a release time 600 s after the frozen clock
    // (10:10), recording the call for the case table to inspect.
    QDateTime afastarConta(const QString& conta, MotivoAfastamento motivo, const QString& resposta,
                           bool* novo) override {
        QMutexLocker l(&gTravaAnotacoes);
        if (novo)
            *novo = true;
        gAfastamentos.append({conta, motivo, resposta});
        return gAgora.addSecs(600);
    }
    void readmitirConta(const QString& conta) override {
        QMutexLocker l(&gTravaAnotacoes);
        gReadmitidas << conta;
    }
    RegistroEntregues& entregues() override { return gEntregues; }
    AgendaTentativas& agenda() override { return gAgenda; }
    // Records every released path; the tests expect each handed-in file to be released, whether it
    // was delivered, failed or had vanished.
    void liberarArquivo(const QString& a) override {
        QMutexLocker l(&gTravaAnotacoes);
        gLiberados << a;
    }
    void reaplicarProcessos() override {}

    // Returns a copy taken under the lock, so the polling lambda in entregarEEsperar never reads
    // the list while the worker thread appends.
    QList<RelatoEnvio> relatos() const {
        QMutexLocker l(&gTravaAnotacoes);
        return gRelatos;
    }
    // Clears only the recorded calls; gEntregues and gAgenda keep their contents across cases,
    // which is why the response-table test forgets each schedule entry itself.
    void limpar() {
        QMutexLocker l(&gTravaAnotacoes);
        gRelatos.clear();
        gDevolvido = 0;
        gAfastamentos.clear();
        gReadmitidas.clear();
        gLiberados.clear();
    }

    QMutex gTrava;
    // Mutable so that the const relatos() can lock it.
    mutable QMutex gTravaAnotacoes;
    QDateTime gAgora = QDateTime(QDate(2024, 5, 10), QTime(10, 0));
    QList<RelatoEnvio> gRelatos;
    int gDevolvido = 0;
    QList<Afastamento> gAfastamentos;
    QStringList gReadmitidas;
    QStringList gLiberados;
    // Declared before gAgenda, matching the constructor's initialisation order.
    RegistroEntregues gEntregues;
    AgendaTentativas gAgenda;
};

} // namespace

// Each test gets a fresh controller, reservation list and lazily started ThEmail, talking to a
// local SMTP server restarted per case; ContasTeste supplies the account and file helpers.
class ThEmailEntrega : public ContasTeste {
protected:
    // SetUp refuses to run without the shared test certificates, creates the outbox, saves the TLS
    // timeouts and campaign so that TearDown can restore them, and writes the image the messages
    // embed.
    void SetUp() override {
        ContasTeste::SetUp();
        ASSERT_FALSE(ServidorSmtp::certificadosCompartilhados().isEmpty());
        ASSERT_TRUE(QDir().mkpath(Pasta::caixaSaida()));
        // Called in both SetUp and TearDown, so no TLS state from another test leaks into this
        // one.
        TSSLEmail::esquecerModosTls();
        gTemposAntes = TSSLEmail::tempos();
        // Um servidor mudo não pode prender o teste por minutos.
        TSSLEmail::definirTempos({3000, 3, 3});
        gCampanhaAntes = Campanha::instancia().instantaneo();
        // The display name and reply address set here are the ones the first test expects in the
        // From name and Reply-To of the campaign case.
        Campanha::instancia().definir(
            {QStringLiteral("ignorado"), QStringLiteral("Loja Exemplo Ação"),
             QStringLiteral("sac@loja.test"), false, Campanha::fmHtmlETexto});
        // 30 KiB with byte i set to i*7 truncated to a char (i=37 gives 259, stored as 3), so a
        // corrupted or truncated attachment cannot compare equal.
        gImagem = QByteArray(30 * 1024, '\0');
        for (int i = 0; i < gImagem.size(); ++i)
            gImagem[i] = char(i * 7);
        gravar(QStringLiteral("imagens/logo.png"), gImagem);
        // Created last because its constructor builds paths inside the outbox created above.
        gControlador = std::make_unique<ControladorTeste>();
    }
    // The ThEmail thread holds a reference to the controller and a pointer to gReservas, so it is
    // destroyed first, before the server and controller it talks to.
    void TearDown() override {
        gProcesso.reset();
        gServidor.reset();
        gControlador.reset();
        Campanha::instancia().definir(gCampanhaAntes);
        TSSLEmail::definirTempos(gTemposAntes);
        TSSLEmail::esquecerModosTls();
        // Clears the CA bundle variable, so that no later test inherits trust set up here.
        qunsetenv("VEXILO_CA_BUNDLE");
        ContasTeste::TearDown();
    }

    // Servidor com TLS desde o primeiro byte (a porta não é a 587) e a conta apontando
    // para ele.
    void iniciarServidor(const QStringList& falhas = {}) {
        // The old server is shut down first, and each server gets its own smtp-N directory from
        // the counter, so consecutive cases never share state or captured messages.
        gServidor.reset();
        OpcoesServidorSmtp o;
        o.modo = QStringLiteral("implicito");
        o.usuarios = {{kUsuario, kSenha}};
        // Authentication is mandatory, so a delivery can only succeed if ThEmail logs in with
        // kUsuario and kSenha.
        o.exigirAuth = true;
        o.falhas = falhas;
        gServidor =
            std::make_unique<ServidorSmtp>(caminho(QStringLiteral("smtp-%1").arg(++gServidores)),
                                           ServidorSmtp::certificadosCompartilhados());
        ASSERT_TRUE(gServidor->iniciar(o)) << s(gServidor->erro());
        gServidor->confiarNaCA();
        CLConta c;
        ASSERT_TRUE(c.SalvarConta(
            kConta, QStringLiteral("127.0.0.1"), QString::number(gServidor->porta()), kUsuario,
            kSenha, QString(), QString(), QString(), QString(), QString(), QString(), 100, 2400, 0,
            0, QStringLiteral("Disponível"), CLConta::dataZero(), QStringLiteral("-1"), QString()));
    }

    // Um arquivo da caixa de saída como a preparação grava.
    QString prepararArquivo(const QString& para, const QString& cco,
                            const QString& assunto = QStringLiteral("Oferta da semana")) {
        // Builds a multipart message whose HTML references cid:img0, mapped to the logo written in
        // SetUp; sendToOutbox writes the outbox file, and its path is returned for entregar.
        CLNegEmail neg(&gReservas);
        neg.newProjectCode();
        EXPECT_TRUE(neg.setMessageMultipart(
            QStringLiteral("<p>Olá!</p><img src=\"cid:img0\">"), QStringLiteral("Olá!"),
            {QStringLiteral("cid:img0=") + caminho(QStringLiteral("imagens/logo.png"))}));
        neg.setMessageConfig(QStringLiteral("Nome da preparação"), QString(), assunto, para, cco);
        EXPECT_TRUE(neg.sendToOutbox());
        return neg.ultimoArquivoGravado();
    }

    // Starts a single worker thread on first use and reuses it afterwards, so pausaAposErroMs only
    // takes effect if this is the first call in the test.
    ThEmail& processo(int pausaAposErroMs = 0) {
        if (!gProcesso) {
            gProcesso = std::make_unique<ThEmail>(*gControlador, &gReservas);
            gProcesso->gPausaAposErroMs = pausaAposErroMs;
            gProcesso->start();
        }
        return *gProcesso;
    }

    static ReservaConta reserva(int qtd) { return {kConta, qtd, 10, 10}; }

    // Entrega e espera o processo relatar e ficar livre de novo.
    void entregarEEsperar(const QString& arquivo, int qtd = 1) {
        gControlador->limpar();
        processo().entregar(arquivo, reserva(qtd));
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return !gControlador->relatos().isEmpty() && processo().livre(); }, 60000))
            << "o processo não relatou o envio";
    }

    static QString naCaixa(const QString& nome) { return QDir(Pasta::caixaSaida()).filePath(nome); }
    static QStringList arquivosNaCaixa() {
        return QDir(Pasta::caixaSaida()).entryList({QStringLiteral("*.email")}, QDir::Files);
    }

    std::unique_ptr<ServidorSmtp> gServidor;
    // Counter for the per-server directory names.
    int gServidores = 0;
    std::unique_ptr<ControladorTeste> gControlador;
    ListaReservas gReservas;
    std::unique_ptr<ThEmail> gProcesso;
    QByteArray gImagem;
    CamposCampanha gCampanhaAntes;
    TSSLEmail::Tempos gTemposAntes;
};

TEST_F(ThEmailEntrega, entregaComTlsEAutenticacaoERelataOEnvio) {
    // Ten addresses, cliente1 through cliente10, sent as one Bcc group.
    QStringList grupo;
    for (int i = 1; i <= 10; ++i)
        grupo << QStringLiteral("cliente%1@destino.test").arg(i);
    struct Caso {
        const char* nome;
        QString para;
        QString cco;
        bool propriaConta;
        QStringList envelope;
        QString responderPara;
    } casos[] = {
        {"grupo de dez em Cco", QString(), grupo.join(QLatin1String(", ")), false, grupo,
         QStringLiteral("sac@loja.test")},
        {"um destinatário, resposta para a própria conta",
         QStringLiteral("ana@destino.test"),
         QString(),
         true,
         {QStringLiteral("ana@destino.test")},
         kConta},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        // A fresh server per case, so mensagens() holds only this case's message.
        iniciarServidor();
        Campanha::instancia().setSemRemetente(c.propriaConta);
        const QString arquivo = prepararArquivo(c.para, c.cco);
        // The reserved quantity equals the envelope size (10 or 1), so a full success returns
        // nothing to the account.
        entregarEEsperar(arquivo, int(c.envelope.size()));

        const QList<MensagemSmtp> chegaram = gServidor->mensagens();
        ASSERT_EQ(chegaram.size(), 1);
        const MensagemSmtp& m = chegaram.first();
        EXPECT_EQ(m.remetente, kConta);
        EXPECT_EQ(m.destinatarios, c.envelope);
        EXPECT_EQ(m.tls, "implicito");
        EXPECT_EQ(m.usuario, kUsuario);
        // Cco vai só no envelope: ninguém vê a lista.
        for (const QByteArray& l : linhasCabecalho(m.conteudo))
            EXPECT_FALSE(l.toLower().startsWith("bcc:")) << l.constData();

        const MensagemMime::Mensagem lida = MensagemMime::interpretar(m.conteudo);
        ASSERT_TRUE(lida);
        EXPECT_EQ(MensagemMime::enderecos(lida.get(), MensagemMime::TipoEndereco::Remetente),
                  QStringList{kConta});
        EXPECT_EQ(MensagemMime::nomeRemetente(lida.get()), QStringLiteral("Loja Exemplo Ação"));
        EXPECT_EQ(MensagemMime::enderecos(lida.get(), MensagemMime::TipoEndereco::ResponderPara),
                  QStringList{c.responderPara});
        // The second part of the body must decode to exactly the 30 KiB image, proving that the
        // attachment survived encoding and transfer.
        EXPECT_EQ(conteudoDecodificado(parte(corpo(lida.get()), 1)), gImagem);

        const QList<RelatoEnvio> relatos = gControlador->relatos();
        ASSERT_EQ(relatos.size(), 1);
        const RelatoEnvio& r = relatos.first();
        EXPECT_FALSE(r.erro);
        // Code 8 marks a successful send in the log; the failure tests expect 81.
        EXPECT_EQ(r.log.codigo, 8);
        EXPECT_EQ(r.log.qtd, c.envelope.size());
        EXPECT_EQ(r.log.item, c.envelope.join(QLatin1String(", ")));
        EXPECT_EQ(s(r.log.descricao),
                  s(QStringLiteral("De ") + kConta + QStringLiteral(", para: ") +
                    c.envelope.join(QLatin1String(", ")) +
                    QStringLiteral(" - Mensagem enviada! ; assunto: Oferta da semana")));
        EXPECT_EQ(r.linha, r.log.descricao);
        // A entrega vai ao registro antes de tudo, e o relato a leva para ser marcada
        // quando o log a gravar.
        ASSERT_TRUE(r.temEntrega);
        EXPECT_EQ(r.entrega.arquivo, QFileInfo(arquivo).fileName());
        // Either check is accepted, because the delivery is marked concluded only when the log
        // records it, and by then the file may already be removed.
        EXPECT_TRUE(gControlador->gEntregues.jaConcluido(QFileInfo(arquivo).fileName()) ||
                    !QFile::exists(arquivo));
        EXPECT_TRUE(r.errosEnvio.isEmpty());
        EXPECT_EQ(gControlador->gDevolvido, 0);
        EXPECT_EQ(gControlador->gReadmitidas, QStringList{kConta});
        EXPECT_TRUE(gControlador->gLiberados.contains(arquivo));
        EXPECT_FALSE(QFile::exists(arquivo));
    }
}

// Cada resposta do servidor decide o destino do arquivo, a conta e o que vai para o log
// e para a lista "erros de envio".
TEST_F(ThEmailEntrega, cadaRespostaDoServidorDecideODestinoDoArquivo) {
    // Caixa means the file stays in the outbox, Falhas means it moved to falhas/, and Sumiu means
    // it is in neither.
    enum class Destino { Caixa, Falhas, Sumiu };
    struct Caso {
        const char* falha;
        Destino destino;
        const char* trecho; // no texto do erro
        bool afasta;        // a conta é posta em espera
        MotivoAfastamento motivo;
        bool agenda;         // nova tentativa marcada
        bool excluiEndereco; // vai para "erros de envio"
    } casos[] = {
        {"mail=550", Destino::Caixa, "could not deliver", true, MotivoAfastamento::Recusa, false,
         false},
        {"mail=553", Destino::Caixa, "could not deliver", true, MotivoAfastamento::Recusa, false,
         false},
        {"mail=554", Destino::Caixa, "could not deliver", true, MotivoAfastamento::Recusa, false,
         false},
        {"saudacao=421", Destino::Caixa, "socket", true, MotivoAfastamento::Conexao, false, false},
        {"auth=535", Destino::Caixa, "auth", true, MotivoAfastamento::Autenticacao, false, false},
        {"mudo", Destino::Caixa, "socket", true, MotivoAfastamento::Conexao, false, false},
        {"rcpt=450", Destino::Caixa, "450", false, {}, true, false},
        {"rcpt=451", Destino::Caixa, "451", false, {}, true, false},
        {"rcpt=452", Destino::Caixa, "452", false, {}, true, false},
        {"queda-dados", Destino::Caixa, "socket", false, {}, true, false},
        {"mudo-dados", Destino::Caixa, "socket", false, {}, true, false},
        {"dados=451", Destino::Caixa, "451", false, {}, true, false},
        {"rcpt=550", Destino::Sumiu, "5.1.1", false, {}, false, true},
        {"rcpt=553", Destino::Sumiu, "5.1.3", false, {}, false, true},
        {"dados=552", Destino::Falhas, "552", false, {}, false, false},
        {"dados=554", Destino::Falhas, "554", false, {}, false, false},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.falha);
        // The server is restarted with only this case's injected failure, while the same ThEmail
        // thread handles every case.
        iniciarServidor({QString::fromUtf8(c.falha)});
        const QString arquivo = prepararArquivo(QStringLiteral("bia@destino.test"), QString());
        const QString nome = QFileInfo(arquivo).fileName();
        // O mesmo processo atende todos os casos: uma falha não o derruba.
        entregarEEsperar(arquivo);

        EXPECT_TRUE(gServidor->mensagens().isEmpty());
        EXPECT_EQ(QFile::exists(arquivo), c.destino == Destino::Caixa);
        EXPECT_EQ(QFile::exists(naCaixa(QStringLiteral("falhas/") + nome)),
                  c.destino == Destino::Falhas);
        // Nada do que não foi aceito conta para a conta.
        EXPECT_EQ(gControlador->gDevolvido, 1);
        EXPECT_TRUE(gControlador->gReadmitidas.isEmpty());
        EXPECT_TRUE(gControlador->gLiberados.contains(arquivo));
        EXPECT_FALSE(gControlador->gEntregues.jaConcluido(nome));

        ASSERT_EQ(gControlador->gAfastamentos.size(), c.afasta ? 1 : 0);
        if (c.afasta) {
            EXPECT_EQ(gControlador->gAfastamentos.first().conta, kConta);
            EXPECT_EQ(gControlador->gAfastamentos.first().motivo, c.motivo);
        }
        // pronto() at the frozen 10:00 is false exactly when a retry was scheduled for later.
        EXPECT_EQ(gControlador->agenda().pronto(nome, gControlador->gAgora), !c.agenda);

        const QList<RelatoEnvio> relatos = gControlador->relatos();
        ASSERT_EQ(relatos.size(), 1);
        const RelatoEnvio& r = relatos.first();
        EXPECT_TRUE(r.erro);
        EXPECT_EQ(r.log.codigo, 81);
        EXPECT_FALSE(r.temEntrega);
        EXPECT_TRUE(r.linha.contains(QLatin1String(c.trecho))) << s(r.linha);
        EXPECT_FALSE(r.linha.contains(kSenha));
        if (c.afasta) {
            // A conta em espera é o assunto; o arquivo segue para outra conta.
            EXPECT_TRUE(r.linha.contains(QStringLiteral("posta em espera"))) << s(r.linha);
        } else {
            EXPECT_TRUE(r.linha.startsWith(QStringLiteral("De ") + kConta +
                                           QStringLiteral(", para: bia@destino.test Erro: ")))
                << s(r.linha);
            EXPECT_EQ(r.log.item, "bia@destino.test");
            EXPECT_EQ(r.log.qtd, 1);
        }
        if (c.agenda) {
            // 10:01 is one minute after the frozen clock.
            EXPECT_TRUE(r.linha.contains(QStringLiteral("Nova tentativa às 10:01"))) << s(r.linha);
        }
        EXPECT_EQ(r.errosEnvio, c.excluiEndereco ? QStringList{QStringLiteral("bia@destino.test")}
                                                 : QStringList{});
        // The schedule and any leftover file are cleared by hand, because limpar() does not reset
        // them and the next case reuses the same controller.
        gControlador->agenda().esquecer(nome);
        QFile::remove(arquivo);
    }
}

TEST_F(ThEmailEntrega, grupoEntregaAosAceitosESoORecusadoVaiParaErros) {
    QStringList grupo;
    for (int i = 1; i <= 10; ++i)
        grupo << QStringLiteral("x%1@destino.test").arg(i);
    // x5 is refused permanently (550) and x8 is deferred (450); the other eight recipients are
    // accepted.
    iniciarServidor({QStringLiteral("rcpt-para=x5@destino.test:550"),
                     QStringLiteral("rcpt-para=x8@destino.test:450")});
    const QString arquivo = prepararArquivo(QString(), grupo.join(QLatin1String(", ")));
    entregarEEsperar(arquivo, 10);

    QStringList aceitos = grupo;
    aceitos.removeAll(QStringLiteral("x5@destino.test"));
    aceitos.removeAll(QStringLiteral("x8@destino.test"));
    const QList<MensagemSmtp> chegaram = gServidor->mensagens();
    ASSERT_EQ(chegaram.size(), 1);
    EXPECT_EQ(chegaram.first().destinatarios, aceitos);
    EXPECT_FALSE(QFile::exists(arquivo));
    // Só os oito aceitos contam para a conta.
    EXPECT_EQ(gControlador->gDevolvido, 2);

    const QList<RelatoEnvio> relatos = gControlador->relatos();
    // Three reports, in order: the success for the eight accepted, then x5's permanent error, then
    // x8's deferral.
    ASSERT_EQ(relatos.size(), 3);
    EXPECT_FALSE(relatos.at(0).erro);
    EXPECT_EQ(relatos.at(0).log.qtd, 8);
    EXPECT_EQ(relatos.at(0).log.item, aceitos.join(QLatin1String(", ")));
    // O que não existe vai para "erros de envio"; o adiado não.
    EXPECT_TRUE(relatos.at(1).erro);
    EXPECT_EQ(relatos.at(1).log.item, QStringLiteral("x5@destino.test"));
    EXPECT_TRUE(relatos.at(1).linha.contains(QStringLiteral("5.1.1")));
    EXPECT_EQ(relatos.at(1).errosEnvio, QStringList{QStringLiteral("x5@destino.test")});
    EXPECT_EQ(relatos.at(2).log.item, QStringLiteral("x8@destino.test"));
    EXPECT_TRUE(relatos.at(2).errosEnvio.isEmpty());

    // O adiado ganhou um arquivo só dele, da mesma campanha, que segue na caixa.
    const QStringList resto = arquivosNaCaixa();
    ASSERT_EQ(resto.size(), 1);
    // The text before the first '-' matches, so the new file for x8 belongs to the same campaign.
    EXPECT_EQ(resto.first().section(QLatin1Char('-'), 0, 0),
              QFileInfo(arquivo).fileName().section(QLatin1Char('-'), 0, 0));
    CLNegEmail novo;
    ASSERT_TRUE(novo.loadOutboxMessage(naCaixa(resto.first())));
    EXPECT_EQ(novo.cco(), QStringList{QStringLiteral("x8@destino.test")});
}

TEST_F(ThEmailEntrega, assuntoLongoSaiDobradoEOServidorAceita) {
    iniciarServidor({QStringLiteral("linha-longa")});
    // The subject grows in 32-character chunks until it reaches at least 1200 characters, well
    // past the 998-character line limit of the mail format.
    QString assunto;
    while (assunto.size() < 1200)
        assunto += QStringLiteral("Promoção imperdível de inverno ");
    const QString arquivo = prepararArquivo(QStringLiteral("bia@destino.test"), QString(), assunto);
    // No arquivo o assunto fica numa linha só (as ações da caixa leem por posição).
    QFile f(arquivo);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The first line is skipped; the second holds the subject, which must stay unfolded in the
    // file.
    f.readLine();
    EXPECT_GT(f.readLine().size(), 998);
    f.close();
    entregarEEsperar(arquivo);
    ASSERT_EQ(gServidor->mensagens().size(), 1);
    for (const QByteArray& l : gServidor->mensagens().first().conteudo.split('\n'))
        EXPECT_LE(l.size(), 999);
    EXPECT_FALSE(QFile::exists(arquivo));
    EXPECT_FALSE(gControlador->relatos().first().erro);
}

TEST_F(ThEmailEntrega, arquivoEnviadoQueNaoSaiDaPastaNuncaVaiDeNovo) {
    iniciarServidor();
    const QString arquivo = prepararArquivo(QStringLiteral("bia@destino.test"), QString());
    // Holding the file open keeps it from being deleted after a successful send; the test is
    // skipped where that cannot be done.
    TravaArquivo trava(arquivo);
    if (!trava.travado())
        GTEST_SKIP() << "sem como impedir que o arquivo seja apagado aqui";
    entregarEEsperar(arquivo);
    ASSERT_EQ(gServidor->mensagens().size(), 1);
    EXPECT_TRUE(QFile::exists(arquivo));
    const QList<RelatoEnvio> relatos = gControlador->relatos();
    // One success report, then an error because the file could not be removed.
    ASSERT_EQ(relatos.size(), 2);
    EXPECT_FALSE(relatos.at(0).erro);
    EXPECT_TRUE(relatos.at(1).erro);
    EXPECT_TRUE(relatos.at(1).linha.contains(QStringLiteral("não pôde ser apagado")));

    // Entregue de novo (um distribuidor que não perguntasse): nada sai, e a reserva volta.
    gControlador->limpar();
    processo().entregar(arquivo, reserva(1));
    // The returned reservation shows up before the process is free again, so the two are waited
    // for in that order.
    ASSERT_TRUE(QTest::qWaitFor([&] { return gControlador->gDevolvido == 1; }, 10000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return processo().livre(); }, 10000));
    EXPECT_EQ(gServidor->mensagens().size(), 1);
    // Still one accepted connection: the resend was refused from the register without contacting
    // the server.
    EXPECT_EQ(gServidor->conexoesAceitas(), 1);
    // Nem depois de reiniciar: o registro diz que ele já foi.
    RegistroEntregues depois(Pasta::caminho(RegistroEntregues::kNomeArquivo));
    ASSERT_TRUE(depois.abrir());
    EXPECT_TRUE(depois.jaConcluido(QFileInfo(arquivo).fileName()));
}

TEST_F(ThEmailEntrega, arquivosIlegiveisVaoParaFalhasComOMotivo) {
    iniciarServidor();
    // An empty file, 22 bytes of binary junk, and a file with headers only.
    const QList<std::pair<QString, QByteArray>> casos = {
        {QStringLiteral("1-1-vazio.email"), QByteArray()},
        {QStringLiteral("1-2-lixo.email"), QByteArray("\x01\x02\xff\xfe lixo sem sentido", 22)},
        {QStringLiteral("1-3-cabecalho.email"), "From: x\r\nSubject: y\r\nTo: a@destino.test\r\n"},
    };
    for (const auto& [nome, bytes] : casos) {
        SCOPED_TRACE(s(nome));
        // Written straight into the outbox, so no preparation step validates it.
        gravar(QStringLiteral("dados/caixa de saída/") + nome, bytes);
        entregarEEsperar(naCaixa(nome));
        EXPECT_FALSE(QFile::exists(naCaixa(nome)));
        EXPECT_TRUE(QFile::exists(naCaixa(QStringLiteral("falhas/") + nome)));
        const RelatoEnvio r = gControlador->relatos().first();
        EXPECT_TRUE(r.erro);
        EXPECT_TRUE(r.linha.contains(nome)) << s(r.linha);
        EXPECT_EQ(r.log.item, nome);
        EXPECT_EQ(gControlador->gDevolvido, 1);
    }
    // No unreadable file ever reached the network.
    EXPECT_EQ(gServidor->conexoesAceitas(), 0);
}

TEST_F(ThEmailEntrega, senhaQueNaoAbreAfastaAContaSemTentarOServidor) {
    iniciarServidor();
    // The stored password is made unreadable before the file is prepared. The key is restored
    // before the assertions, so a failed ASSERT cannot leave it hidden.
    esconderChave();
    const QString arquivo = prepararArquivo(QStringLiteral("bia@destino.test"), QString());
    entregarEEsperar(arquivo);
    devolverChave();
    // The account is put on hold for authentication before any connection, and the file stays for
    // another account.
    EXPECT_EQ(gServidor->conexoesAceitas(), 0);
    EXPECT_TRUE(QFile::exists(arquivo));
    ASSERT_EQ(gControlador->gAfastamentos.size(), 1);
    EXPECT_EQ(gControlador->gAfastamentos.first().motivo, MotivoAfastamento::Autenticacao);
    EXPECT_TRUE(gControlador->relatos().first().linha.contains(CLConta::kMsgSenhaIlegivel));
}

TEST_F(ThEmailEntrega, depoisDeUmaFalhaOProcessoPausaAntesDoProximoArquivo) {
    iniciarServidor({QStringLiteral("rcpt=550")});
    // A 3000 ms pause after each error; this must be the test's first processo() call for the
    // pause to apply.
    ThEmail& th = processo(3000);
    th.entregar(prepararArquivo(QStringLiteral("bia@destino.test"), QString()), reserva(1));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !gControlador->relatos().isEmpty(); }, 60000));
    // Relatado o erro, o processo ainda segura o arquivo durante a pausa.
    EXPECT_FALSE(th.livre());
    // The status still carries the error text while the pause lasts.
    EXPECT_TRUE(th.status().contains(QLatin1String("could not deliver")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return th.livre(); }, 10000));
}

TEST_F(ThEmailEntrega, arquivoQueSumiuNaoEnviaNada) {
    iniciarServidor();
    const QString arquivo = prepararArquivo(QStringLiteral("bia@destino.test"), QString());
    // The file is deleted before being handed over.
    ASSERT_TRUE(QFile::remove(arquivo));
    ThEmail& th = processo();
    gControlador->limpar();
    th.entregar(arquivo, reserva(1));
    ASSERT_TRUE(QTest::qWaitFor([&] { return th.livre(); }, 10000));
    // Livre, a situação volta a ficar vazia.
    ASSERT_TRUE(QTest::qWaitFor([&] { return th.status().isEmpty(); }, 5000));
    // A missing file produces no report and no connection, only the returned reservation.
    EXPECT_TRUE(gControlador->relatos().isEmpty());
    EXPECT_EQ(gServidor->conexoesAceitas(), 0);
    EXPECT_EQ(gControlador->gDevolvido, 1);
}

TEST_F(ThEmailEntrega, pedidoDeParadaEsperaOArquivoEmAndamento) {
    iniciarServidor();
    ThEmail& th = processo();
    const QString arquivo = prepararArquivo(QStringLiteral("bia@destino.test"), QString());
    th.entregar(arquivo, reserva(1));
    // The close request comes right after the handover. The thread ends only after the file in
    // progress is delivered, reported with code 8 and removed.
    th.fechar();
    ASSERT_TRUE(QTest::qWaitFor([&] { return th.isFinished(); }, 60000));
    ASSERT_EQ(gControlador->relatos().size(), 1);
    EXPECT_EQ(gControlador->relatos().first().log.codigo, 8);
    EXPECT_EQ(gServidor->mensagens().size(), 1);
    EXPECT_FALSE(QFile::exists(arquivo));
}
