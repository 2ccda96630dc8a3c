// O processo de envio de ponta a ponta: arquivos gravados pela preparação, entregues por
// ThEmail a um servidor SMTP de verdade (tests/peers/servidor_smtp.py) em 127.0.0.1, com
// TLS conferido pela CA de teste e autenticação.

#include "../peers/ServidorSmtp.h"
#include "ContasTeste.h"
#include "LeituraMimeTeste.h"
#include "records/ConfigOutbox.h"
#include "sending/CLNegEmail.h"
#include "sending/Campanha.h"
#include "sending/ControladorEnvio.h"
#include "sending/ListaReservas.h"
#include "sending/TSSLEmail.h"
#include "sending/ThEmail.h"

#include <QCoreApplication>
#include <QMutex>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <gtest/gtest.h>
#include <memory>

namespace {

const QString kConta = QStringLiteral("envio@loja.test");
const QString kUsuario = QStringLiteral("envio");
const QString kSenha = QStringLiteral("Senha-Do-Envio-7");

std::string s(const QString& t) {
    return t.toStdString();
}

struct Registro {
    int codigo = 0;
    int qtd = 0;
    QString item;
    QString descricao;
    bool naLinhaPrincipal = false;
};

// Uma caixa de saída mínima: as contagens sob a trava e as listas "Envios" e "Erros".
class ControladorTeste : public ControladorEnvio {
public:
    QMutex& trava() override { return gTrava; }
    int qtdAguardando() const override { return gAguardando; }
    void setQtdAguardando(int qtd) override { gAguardando = qtd; }
    int qtdErros() const override { return gErros; }
    void setQtdErros(int qtd) override { gErros = qtd; }
    void reaplicarProcessos() override { ++gReaplicacoes; }
    void logEnvioAdd(const QString& m) override { gEnvios << m; }
    void logErroAdd(const QString& m) override { gListaErros << m; }

    QMutex gTrava;
    int gAguardando = 0;
    int gErros = 0;
    std::atomic<int> gReaplicacoes{0};
    QStringList gEnvios;
    QStringList gListaErros;
};

} // namespace

class ThEmailEntrega : public ContasTeste {
protected:
    void SetUp() override {
        ContasTeste::SetUp();
        ASSERT_FALSE(ServidorSmtp::certificadosCompartilhados().isEmpty());
        TSSLEmail::esquecerModosTls();
        gCampanhaAntes = Campanha::instancia().instantaneo();
        Campanha::instancia().definir(
            {QStringLiteral("ignorado"), QStringLiteral("Loja Exemplo Ação"),
             QStringLiteral("sac@loja.test"), false, Campanha::fmHtmlETexto});
        ThEmail::registrarLog = [this](int codigo, int qtd, const QString& item,
                                       const QString& descricao) {
            gRegistros.push_back(
                {codigo, qtd, item, descricao, QThread::currentThread() == qApp->thread()});
        };
        ThEmail::registrarErroEnvio = [this](const QString& d) { gErrosDeEnvio << d; };
        gImagem = QByteArray(30 * 1024, '\0');
        for (int i = 0; i < gImagem.size(); ++i)
            gImagem[i] = char(i * 7);
        gravar(QStringLiteral("imagens/logo.png"), gImagem);
    }
    void TearDown() override {
        gProcesso.reset();
        gServidor.reset();
        ThEmail::registrarLog = nullptr;
        ThEmail::registrarErroEnvio = nullptr;
        Campanha::instancia().definir(gCampanhaAntes);
        TSSLEmail::esquecerModosTls();
        qunsetenv("VEXILO_CA_BUNDLE");
        ContasTeste::TearDown();
    }

    // Servidor com TLS desde o primeiro byte (a porta não é a 587) e a conta apontando
    // para ele.
    void iniciarServidor(const QStringList& falhas = {}) {
        gServidor.reset();
        OpcoesServidorSmtp o;
        o.modo = QStringLiteral("implicito");
        o.usuarios = {{kUsuario, kSenha}};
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
        CLNegEmail neg(&gReservas);
        neg.newProjectCode();
        EXPECT_TRUE(neg.setMessageMultipart(
            QStringLiteral("<p>Olá!</p><img src=\"cid:img0\">"), QStringLiteral("Olá!"),
            {QStringLiteral("cid:img0=") + caminho(QStringLiteral("imagens/logo.png"))}));
        neg.setMessageConfig(QStringLiteral("Nome da preparação"), QString(), assunto, para, cco);
        EXPECT_TRUE(neg.sendToOutbox());
        return neg.ultimoArquivoGravado();
    }

    ThEmail& processo(int pausaAposErroMs = 0) {
        if (!gProcesso) {
            gProcesso = std::make_unique<ThEmail>(gControlador, &gReservas);
            gProcesso->gPausaAposErroMs = pausaAposErroMs;
            gProcesso->start();
        }
        return *gProcesso;
    }

    // Entrega e espera o processo relatar e ficar livre de novo.
    void entregarEEsperar(const QString& arquivo) {
        const size_t antes = gRegistros.size();
        processo().entregar(arquivo, kConta);
        ASSERT_TRUE(
            QTest::qWaitFor([&] { return gRegistros.size() > antes && processo().livre(); }, 60000))
            << "o processo não relatou o envio";
    }

    std::unique_ptr<ServidorSmtp> gServidor;
    int gServidores = 0;
    ControladorTeste gControlador;
    ListaReservas gReservas;
    std::unique_ptr<ThEmail> gProcesso;
    std::vector<Registro> gRegistros;
    QStringList gErrosDeEnvio;
    QByteArray gImagem;
    CamposCampanha gCampanhaAntes;
};

TEST_F(ThEmailEntrega, entregaComTlsEAutenticacaoERelataOEnvio) {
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
        iniciarServidor();
        gRegistros.clear();
        gControlador.gEnvios.clear();
        Campanha::instancia().setSemRemetente(c.propriaConta);
        {
            QMutexLocker l(&gControlador.gTrava);
            gControlador.gAguardando = 5;
        }
        const QString arquivo = prepararArquivo(c.para, c.cco);
        entregarEEsperar(arquivo);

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
        EXPECT_EQ(conteudoDecodificado(parte(corpo(lida.get()), 1)), gImagem);

        ASSERT_EQ(gRegistros.size(), 1u);
        const Registro& r = gRegistros.front();
        EXPECT_EQ(r.codigo, 8);
        EXPECT_EQ(r.qtd, c.envelope.size());
        EXPECT_EQ(r.item, c.envelope.join(QLatin1String(", ")));
        EXPECT_EQ(s(r.descricao), s(QStringLiteral("De ") + kConta + QStringLiteral(", para: ") +
                                    c.envelope.join(QLatin1String(", ")) +
                                    QStringLiteral(" - Mensagem enviada! ; assunto: Oferta da "
                                                   "semana")));
        EXPECT_TRUE(r.naLinhaPrincipal);
        EXPECT_EQ(gControlador.gEnvios, QStringList{r.descricao});
        EXPECT_TRUE(gControlador.gListaErros.isEmpty());
        EXPECT_EQ(gControlador.gAguardando, 4);
        EXPECT_EQ(gControlador.gErros, 0);
        EXPECT_FALSE(QFile::exists(arquivo));
        EXPECT_TRUE(gErrosDeEnvio.isEmpty());
    }
}

TEST_F(ThEmailEntrega, cadaFalhaMantemOuApagaOArquivo) {
    struct Caso {
        const char* falha;
        bool mantem;
        const char* trecho; // no texto do erro
    } casos[] = {
        {"login-recusado", true, "auth"},
        {"saudacao=421", true, "socket"},
        {"rcpt=450", true, "450"},
        {"rcpt=550", false, "could not deliver"},
        {"dados=554", false, "could not deliver"},
        {"queda-dados", true, "socket"},
    };
    int erros = 0;
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.falha);
        iniciarServidor({QString::fromUtf8(c.falha)});
        gRegistros.clear();
        gControlador.gListaErros.clear();
        const QString arquivo = prepararArquivo(QStringLiteral("bia@destino.test"), QString());
        // O mesmo processo atende todos os casos: uma falha não o derruba.
        entregarEEsperar(arquivo);
        ++erros;

        ASSERT_EQ(gRegistros.size(), 1u);
        const Registro& r = gRegistros.front();
        EXPECT_EQ(r.codigo, 81);
        EXPECT_EQ(r.qtd, 1);
        EXPECT_EQ(r.item, "bia@destino.test");
        EXPECT_TRUE(r.descricao.startsWith(QStringLiteral("De ") + kConta +
                                           QStringLiteral(", para: bia@destino.test Erro: ")))
            << s(r.descricao);
        EXPECT_TRUE(r.descricao.endsWith(QLatin1String("; assunto: Oferta da semana")));
        EXPECT_TRUE(r.descricao.contains(QLatin1String(c.trecho))) << s(r.descricao);
        EXPECT_FALSE(r.descricao.contains(kSenha));
        EXPECT_EQ(gControlador.gListaErros, QStringList{r.descricao});
        EXPECT_TRUE(gControlador.gEnvios.isEmpty());
        EXPECT_EQ(gControlador.gErros, erros);
        EXPECT_EQ(QFile::exists(arquivo), c.mantem);
        EXPECT_TRUE(gServidor->mensagens().isEmpty());
        // Sem save_errors, nada vai para a lista de exclusão.
        EXPECT_TRUE(gErrosDeEnvio.isEmpty());
    }
}

TEST_F(ThEmailEntrega, recusaPermanenteVaiParaErrosDeEnvioSoComSaveErrors) {
    struct Caso {
        const char* nome;
        bool saveErrors;
        const char* falha;
        QString assunto;
        bool cadastra;
    } casos[] = {
        {"recusa permanente, save_errors ligado", true, "rcpt=550", QStringLiteral("Oferta"), true},
        {"recusa permanente, save_errors desligado", false, "rcpt=550", QStringLiteral("Oferta"),
         false},
        {"recusa depois dos dados, ligado", true, "dados=554", QStringLiteral("Oferta"), true},
        // O assunto não conta: só o erro diz se a recusa é permanente.
        {"falha de login com o texto no assunto", true, "login-recusado",
         QStringLiteral("We COULD NOT DELIVER your order"), false},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        ASSERT_TRUE(ConfigOutbox::gravarSaveErrors(c.saveErrors));
        iniciarServidor({QString::fromUtf8(c.falha)});
        gErrosDeEnvio.clear();
        entregarEEsperar(prepararArquivo(
            QString(), QStringLiteral("x1@destino.test, x2@destino.test"), c.assunto));
        EXPECT_EQ(gRegistros.back().codigo, 81);
        EXPECT_EQ(gRegistros.back().qtd, 2);
        if (c.cadastra)
            EXPECT_EQ(gErrosDeEnvio,
                      QStringList{QStringLiteral("x1@destino.test, x2@destino.test")});
        else
            EXPECT_TRUE(gErrosDeEnvio.isEmpty());
    }
}

TEST_F(ThEmailEntrega, depoisDeUmaFalhaOProcessoPausaAntesDoProximoArquivo) {
    iniciarServidor({QStringLiteral("rcpt=550")});
    ThEmail& th = processo(3000);
    th.entregar(prepararArquivo(QStringLiteral("bia@destino.test"), QString()), kConta);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !gRegistros.empty(); }, 60000));
    // Relatado o erro, o processo ainda segura o arquivo durante a pausa.
    EXPECT_FALSE(th.livre());
    EXPECT_TRUE(th.status().contains(QLatin1String("could not deliver")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return th.livre(); }, 10000));
}

TEST_F(ThEmailEntrega, arquivoQueSumiuNaoEnviaNada) {
    iniciarServidor();
    {
        QMutexLocker l(&gControlador.gTrava);
        gControlador.gAguardando = 3;
    }
    const QString arquivo = prepararArquivo(QStringLiteral("bia@destino.test"), QString());
    ASSERT_TRUE(QFile::remove(arquivo));
    ThEmail& th = processo();
    th.entregar(arquivo, kConta);
    ASSERT_TRUE(QTest::qWaitFor([&] { return th.livre(); }, 10000));
    // Livre, a situação volta a ficar vazia.
    ASSERT_TRUE(QTest::qWaitFor([&] { return th.status().isEmpty(); }, 5000));
    EXPECT_TRUE(gRegistros.empty());
    EXPECT_EQ(gServidor->conexoesAceitas(), 0);
    EXPECT_EQ(gControlador.gAguardando, 3);
    EXPECT_EQ(gControlador.gErros, 0);
}

TEST_F(ThEmailEntrega, pedidoDeParadaEsperaOArquivoEmAndamento) {
    iniciarServidor();
    ThEmail& th = processo();
    const QString arquivo = prepararArquivo(QStringLiteral("bia@destino.test"), QString());
    th.entregar(arquivo, kConta);
    th.fechar();
    ASSERT_TRUE(QTest::qWaitFor([&] { return th.isFinished(); }, 60000));
    ASSERT_EQ(gRegistros.size(), 1u);
    EXPECT_EQ(gRegistros.front().codigo, 8);
    EXPECT_EQ(gServidor->mensagens().size(), 1);
    EXPECT_FALSE(QFile::exists(arquivo));
}
