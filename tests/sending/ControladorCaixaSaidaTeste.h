#pragma once

// Base dos testes da caixa de saída: pasta do programa temporária, relógio controlado
// pelo teste (nunca se espera uma hora de verdade), períodos curtos, servidor SMTP de
// verdade em 127.0.0.1 (TLS conferido pela CA de teste, autenticação) e as contas
// apontando para ele.

#include "../peers/ServidorSmtp.h"
#include "ContasTeste.h"
#include "core/LimpadorMemoria.h"
#include "core/Pasta.h"
#include "records/CatalogoOutbox.h"
#include "records/NegConfig.h"
#include "sending/CLNegEmail.h"
#include "sending/Campanha.h"
#include "sending/ControladorCaixaSaida.h"
#include "sending/ListaReservas.h"
#include "sending/TSSLEmail.h"
#include "sending/ThEmail.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QMutex>
#include <QMutexLocker>
#include <algorithm>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

// Relógio de parede falso, lido pelo distribuidor (outra linha) e mudado pelo teste.
class RelogioTeste {
public:
    void definir(const QDateTime& t) {
        QMutexLocker l(&gTrava);
        gAgora = t;
    }
    void avancarSegundos(qint64 s) {
        QMutexLocker l(&gTrava);
        gAgora = gAgora.addSecs(s);
    }
    QDateTime agora() const {
        QMutexLocker l(&gTrava);
        return gAgora;
    }

private:
    mutable QMutex gTrava;
    QDateTime gAgora;
};

// O log de atividades e a lista "erros de envio" da caixa, só anotados.
class RegistroTeste : public RegistroCaixaSaida {
public:
    bool registrarLog(const QList<EventoLog>& linhas) override {
        QMutexLocker l(&gTrava);
        if (gFalhar)
            return false;
        gLog << linhas;
        return true;
    }
    int contarNoLog(const EventoLog& linha) override {
        QMutexLocker l(&gTrava);
        return int(std::count(gLog.cbegin(), gLog.cend(), linha));
    }
    void registrarErrosEnvio(const QStringList& enderecos) override {
        QMutexLocker l(&gTrava);
        gErrosEnvio << enderecos;
    }
    int idListaErrosEnvio() override { return 7; }

    QList<EventoLog> log() const {
        QMutexLocker l(&gTrava);
        return gLog;
    }
    QStringList errosEnvio() const {
        QMutexLocker l(&gTrava);
        return gErrosEnvio;
    }

    mutable QMutex gTrava;
    QList<EventoLog> gLog;
    QStringList gErrosEnvio;
    bool gFalhar = false;
};

inline QDateTime dh(int dia, int hora, int minuto, int segundo = 0) {
    return QDateTime(QDate(2024, 5, dia), QTime(hora, minuto, segundo));
}

class CaixaSaidaTeste : public ContasTeste {
protected:
    void SetUp() override {
        ContasTeste::SetUp();
        TSSLEmail::esquecerModosTls();
        gCampanhaAntes = Campanha::instancia().instantaneo();
        Campanha::instancia().definir({QStringLiteral("ignorado"), QStringLiteral("Loja Exemplo"),
                                       QStringLiteral("sac@loja.test"), false,
                                       Campanha::fmHtmlETexto});
        gRelogio.definir(dh(10, 10, 25));
    }
    void TearDown() override {
        gCaixa.reset();
        gServidores.clear();
        Campanha::instancia().definir(gCampanhaAntes);
        TSSLEmail::esquecerModosTls();
        qunsetenv("VEXILO_CA_BUNDLE");
        ContasTeste::TearDown();
    }

    // Curto o bastante para o teste andar; a partida é chamada pelo teste.
    static PeriodosCaixaSaida periodosRapidos() {
        PeriodosCaixaSaida p;
        p.iniciarMs = 3600 * 1000;
        p.exibicaoMs = 20;
        p.minutoMs = 3600 * 1000;
        p.restartMs = 50;
        p.travamentoMs = 3600 * 1000;
        p.apoioOciosoMs = 50;
        p.apoioPausadoMs = 50;
        p.apoioSemContaMs = 100;
        p.apoioTentativaMs = 20;
        p.fecharProcessoMs = 20;
        p.aposFecharMs = 0;
        p.pausaAposErroMs = 0;
        p.pastaMudouMs = 30;
        p.apagarRecadoMs = 10;
        return p;
    }

    ControladorCaixaSaida& criar(const PeriodosCaixaSaida& p = periodosRapidos()) {
        gCaixa.reset();
        gStatus.clear();
        gEnvios.clear();
        gErros.clear();
        gCaixa = std::make_unique<ControladorCaixaSaida>(
            nullptr, p, [this] { return gRelogio.agora(); }, &gRegistro);
        ControladorCaixaSaida* c = gCaixa.get();
        QObject::connect(c, &ControladorCaixaSaida::statusMudou, c,
                         [this](const QString& s) { gStatus << s; });
        QObject::connect(c, &ControladorCaixaSaida::enviosAdicionados, c,
                         [this](const QStringList& l, qint64) { gEnvios << l; });
        QObject::connect(c, &ControladorCaixaSaida::errosAdicionados, c,
                         [this](const QStringList& l, qint64) { gErros << l; });
        // As gravações de conta chegam aos contadores (na aplicação, quem liga é a
        // partida do programa); a ligação cai junto com o controlador.
        QObject::connect(&ArquivoContas::aviso(), &AvisoContas::contasMudaram, c,
                         &ControladorCaixaSaida::contasAlteradas, Qt::QueuedConnection);
        return *c;
    }
    ControladorCaixaSaida& iniciar(const PeriodosCaixaSaida& p = periodosRapidos()) {
        ControladorCaixaSaida& c = criar(p);
        c.operacoesIniciais();
        return c;
    }

    // O catálogo antes da partida: processos, pausa entre conexões, anti-travamento e
    // estado.
    void catalogo(int processos, int pausaSegundos = 0, bool antiTravamento = false,
                  bool pausada = false) {
        NegConfig cfg;
        ASSERT_TRUE(CatalogoOutbox::abrir(cfg));
        CatalogoOutbox::ajustaConfigs(cfg);
        ASSERT_TRUE(cfg.setConfigById(QStringLiteral("1"), QString::number(processos)));
        ASSERT_TRUE(cfg.setConfigById(QStringLiteral("3"), QString::number(pausaSegundos)));
        ASSERT_TRUE(cfg.setConfigById(QStringLiteral("4"), antiTravamento ? QStringLiteral("sim")
                                                                          : QStringLiteral("não")));
        ASSERT_TRUE(cfg.setConfigById(QStringLiteral("2"), CatalogoOutbox::textoEstado(pausada)));
    }
    static QString valorCatalogo(const QString& id) {
        NegConfig cfg;
        if (!cfg.openConfig(CatalogoOutbox::kNomeArquivo))
            return {};
        return cfg.readConfigByID(id);
    }

    // Servidor TLS desde o primeiro byte, com um usuário por conta ("conta-a", ...).
    ServidorSmtp& servidor(const QStringList& falhas = {}) {
        OpcoesServidorSmtp o;
        o.modo = QStringLiteral("implicito");
        for (const QString& u :
             {QStringLiteral("conta-a"), QStringLiteral("conta-b"), QStringLiteral("conta-c")})
            o.usuarios.insert(u, kSenha);
        o.exigirAuth = true;
        o.falhas = falhas;
        o.limiteS = 120;
        auto s =
            std::make_unique<ServidorSmtp>(caminho(QStringLiteral("smtp-%1").arg(++gQtdServidores)),
                                           ServidorSmtp::certificadosCompartilhados());
        EXPECT_TRUE(s->iniciar(o)) << s->erro().toStdString();
        s->confiarNaCA();
        gServidores.push_back(std::move(s));
        return *gServidores.back();
    }

    // Conta "<letra>@loja.test" com usuário "conta-<letra>" no servidor dado.
    static QString conta(char letra) { return QStringLiteral("%1@loja.test").arg(QChar(letra)); }
    static void salvarConta(char letra, const ServidorSmtp& s, qint32 maxHora, qint32 maxDia,
                            bool ativa = true) {
        CLConta c;
        ASSERT_TRUE(c.SalvarConta(
            conta(letra), QStringLiteral("127.0.0.1"), QString::number(s.porta()),
            QStringLiteral("conta-%1").arg(QChar(letra)), kSenha, QString(), QString(), QString(),
            QString(), QString(), QString(), maxHora, maxDia, 0, 0, QStringLiteral("Disponível"),
            CLConta::dataZero(), ativa ? QStringLiteral("-1") : QStringLiteral("0"), QString()));
    }

    // Um arquivo da caixa de saída como a preparação grava.
    QString arquivo(const QString& assunto, const QString& codigo = QStringLiteral("1111"),
                    const QString& para = QStringLiteral("cliente@destino.test"),
                    const QString& cco = QString()) {
        ListaReservas reservas;
        CLNegEmail neg(&reservas);
        neg.gProjectCode = codigo;
        EXPECT_TRUE(
            neg.setMessageMultipart(QStringLiteral("<p>Olá!</p>"), QStringLiteral("Olá!"), {}));
        neg.setMessageConfig(QStringLiteral("Loja"), QString(), assunto, para, cco);
        EXPECT_TRUE(neg.sendToOutbox());
        gCriados.insert(QFileInfo(neg.ultimoArquivoGravado()).fileName(), assunto);
        return neg.ultimoArquivoGravado();
    }
    // Os assuntos dados na ordem em que o distribuidor os serve: a dos nomes dos arquivos
    // na pasta, que nem sempre é a da criação (o carimbo de tempo não tem zeros à esquerda).
    QStringList naOrdemDaPasta(const QStringList& assuntos) const {
        QStringList nomes;
        for (auto it = gCriados.cbegin(); it != gCriados.cend(); ++it)
            if (assuntos.contains(it.value()))
                nomes << it.key();
        std::sort(nomes.begin(), nomes.end(), [](const QString& a, const QString& b) {
            return a.compare(b, Qt::CaseInsensitive) < 0;
        });
        QStringList r;
        for (const QString& n : std::as_const(nomes))
            r << gCriados.value(n);
        return r;
    }
    // Espera o distribuidor começar duas voltas: a segunda já viu o que mudou antes.
    static void esperarVoltas(const ControladorCaixaSaida& c, int n = 2) {
        const quint64 antes = c.voltas();
        ASSERT_TRUE(QTest::qWaitFor([&] { return c.voltas() >= antes + quint64(n); }, 10000));
    }
    static QStringList naCaixa() {
        return QDir(Pasta::caixaSaida()).entryList({QStringLiteral("*.email")}, QDir::Files);
    }

    // Os assuntos e usuários do que o servidor recebeu, na ordem de chegada.
    static QString assuntoDe(const MensagemSmtp& m) {
        const qsizetype i = m.conteudo.indexOf("\nSubject: ");
        if (i < 0)
            return {};
        const qsizetype fim = m.conteudo.indexOf('\n', i + 1);
        return QString::fromUtf8(m.conteudo.mid(i + 10, fim - i - 10)).trimmed();
    }
    static QStringList assuntos(const ServidorSmtp& s) {
        QStringList r;
        for (const MensagemSmtp& m : s.mensagens())
            r << assuntoDe(m);
        return r;
    }
    static QStringList usuarios(const ServidorSmtp& s) {
        QStringList r;
        for (const MensagemSmtp& m : s.mensagens())
            r << m.usuario;
        return r;
    }

    LinhaContaStatus linhaDe(char letra) const {
        for (const LinhaContaStatus& l : gCaixa->linhasContas())
            if (l.email == conta(letra))
                return l;
        return {};
    }

    static inline const QString kSenha = QStringLiteral("Senha-Do-Envio-7");

    // O limpador vive mais que a caixa (a caixa guarda um ponteiro para ele).
    LimpadorMemoria gLimpador;
    RelogioTeste gRelogio;
    RegistroTeste gRegistro;
    std::vector<std::unique_ptr<ServidorSmtp>> gServidores;
    int gQtdServidores = 0; // cada servidor grava numa pasta sua
    std::unique_ptr<ControladorCaixaSaida> gCaixa;
    QStringList gStatus;
    QStringList gEnvios;
    QStringList gErros;
    CamposCampanha gCampanhaAntes;
    QHash<QString, QString> gCriados; // nome do arquivo -> assunto
};
