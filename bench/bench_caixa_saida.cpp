// Vazão da caixa de saída: 2.000 arquivos de cerca de 5 KB, uma conta com limites altos,
// conjuntos de 1, 10 e 30 processos, entregues ao servidor SMTP de teste
// (tests/peers/servidor_smtp.py) em 127.0.0.1 com TLS desde o primeiro byte e
// autenticação. Referência na mesma execução: os mesmos arquivos enviados por processos
// curl com o mesmo paralelismo. Imprime mensagens por segundo, a razão Vexilo / curl e
// quanto do tempo o servidor passou com a CPU ocupada (perto de 100% de um núcleo quer
// dizer que o gargalo é ele, não quem envia). Meta: com 30 processos, razão >= 1.
//
//   bench_caixa_saida [--arquivos N]

#include "../tests/peers/ServidorSmtp.h"
#include "core/Pasta.h"
#include "records/CatalogoOutbox.h"
#include "records/NegConfig.h"
#include "sending/CLConta.h"
#include "sending/CLNegEmail.h"
#include "sending/ControladorCaixaSaida.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <cstdio>
#include <deque>
#include <memory>
#include <sys/resource.h>
#include <unistd.h>
#include <vector>

namespace {

const QString kConta = QStringLiteral("envio@loja.test");
const QString kUsuario = QStringLiteral("envio");
const QString kSenha = QStringLiteral("Senha-Do-Bench-9");
constexpr int kLimiteRodadaMs = 15 * 60 * 1000;

struct Modelo {
    QString arquivo;
    QString destinatario;
};

QString htmlDe(int i) {
    QString h = QStringLiteral("<html><body><p>Olá, cliente %1! Promoção de inverno.</p>").arg(i);
    while (h.size() < 3300)
        h += QStringLiteral("<p>Ofertas imperdíveis em toda a loja, só nesta semana.</p>\n");
    return h + QStringLiteral("</body></html>");
}

QString textoDe(int i) {
    QString t = QStringLiteral("Olá, cliente %1! Promoção de inverno.\n").arg(i);
    while (t.size() < 900)
        t += QStringLiteral("Ofertas imperdíveis em toda a loja.\n");
    return t;
}

// Os arquivos como a preparação grava, guardados fora da caixa: cada rodada copia para a
// caixa (a entrega apaga) e o curl lê daqui.
std::vector<Modelo> gerarModelos(int qtd, const QString& pasta, qint64* bytes) {
    std::vector<Modelo> r;
    QDir().mkpath(pasta);
    CLNegEmail neg;
    neg.newProjectCode();
    *bytes = 0;
    for (int i = 0; i < qtd; ++i) {
        const QString para = QStringLiteral("cliente%1@destino.test").arg(i);
        neg.setMessageMultipart(htmlDe(i), textoDe(i), {});
        neg.setMessageConfig(QStringLiteral("Loja Exemplo"), QStringLiteral("sac@loja.test"),
                             QStringLiteral("Promoção de inverno"), para, QString());
        if (!neg.sendToOutbox())
            return {};
        const QString origem = neg.ultimoArquivoGravado();
        const QString destino = pasta + QLatin1Char('/') + QFileInfo(origem).fileName();
        if (!QFile::rename(origem, destino))
            return {};
        *bytes += QFileInfo(destino).size();
        r.push_back({destino, para});
    }
    return r;
}

bool copiarParaCaixa(const std::vector<Modelo>& modelos) {
    QDir().mkpath(Pasta::caixaSaida());
    for (const Modelo& m : modelos)
        if (!QFile::copy(m.arquivo,
                         Pasta::caixaSaida() + QLatin1Char('/') + QFileInfo(m.arquivo).fileName()))
            return false;
    return true;
}

// Segundos de CPU de um processo (usuário + sistema), por /proc.
double cpuProcesso(qint64 pid) {
    QFile f(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray s = f.readAll();
    const QList<QByteArray> campos = s.mid(s.lastIndexOf(')') + 2).split(' ');
    if (campos.size() < 13)
        return 0;
    // Depois do nome: estado é o campo 3; utime e stime são os campos 14 e 15.
    return double(campos.at(11).toLongLong() + campos.at(12).toLongLong()) /
           double(sysconf(_SC_CLK_TCK));
}

double cpuProprio() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
           double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

// O processo do servidor, achado pela pasta dele na linha de comando.
qint64 pidServidor(const QString& pasta) {
    const QStringList pids = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs);
    for (const QString& p : pids) {
        bool ok = false;
        const qint64 pid = p.toLongLong(&ok);
        if (!ok)
            continue;
        QFile f(QStringLiteral("/proc/%1/cmdline").arg(pid));
        if (f.open(QIODevice::ReadOnly) && f.readAll().contains(pasta.toUtf8() + '\0'))
            return pid;
    }
    return 0;
}

int recebidas(const ServidorSmtp& s) {
    return int(QDir(s.pasta() + QStringLiteral("/mensagens"))
                   .entryList({QStringLiteral("*.eml")}, QDir::Files)
                   .size());
}

struct Medida {
    double segundos = 0;
    int ok = 0;
    int erros = 0;
    double cpuServidor = 0;
    double cpuCliente = 0;
    int recebidas = 0;
};

std::unique_ptr<ServidorSmtp> subirServidor(const QString& pasta, const QString& certs) {
    OpcoesServidorSmtp o;
    o.modo = QStringLiteral("implicito");
    o.usuarios = {{kUsuario, kSenha}};
    o.exigirAuth = true;
    o.limiteS = 3600;
    auto s = std::make_unique<ServidorSmtp>(pasta, certs);
    if (!s->iniciar(o)) {
        std::fprintf(stderr, "%s\n", qPrintable(s->erro()));
        return nullptr;
    }
    s->confiarNaCA();
    return s;
}

Medida rodarVexilo(int processos, const std::vector<Modelo>& modelos, const QString& pastaSmtp,
                   const QString& certs) {
    Medida m;
    auto s = subirServidor(pastaSmtp, certs);
    if (!s || !copiarParaCaixa(modelos))
        return m;
    CLConta conta;
    conta.SalvarConta(kConta, QStringLiteral("127.0.0.1"), QString::number(s->porta()), kUsuario,
                      kSenha, QString(), QString(), QString(), QString(), QString(), QString(),
                      1000000, 10000000, 0, 0, QStringLiteral("Disponível"), CLConta::dataZero(),
                      QStringLiteral("-1"), QString());
    NegConfig cfg;
    CatalogoOutbox::abrir(cfg);
    cfg.setConfigById(QStringLiteral("1"), QString::number(processos));
    cfg.setConfigById(QStringLiteral("2"), CatalogoOutbox::textoEstado(false));

    const int total = int(modelos.size());
    PeriodosCaixaSaida p; // os do programa; só a partida é chamada direto
    p.iniciarMs = 24 * 3600 * 1000;
    auto caixa = std::make_unique<ControladorCaixaSaida>(nullptr, p);
    QEventLoop laco;
    auto conferir = [&] {
        if (m.ok + m.erros >= total)
            laco.quit();
    };
    QObject::connect(caixa.get(), &ControladorCaixaSaida::envioAdicionado, &laco, [&] {
        ++m.ok;
        conferir();
    });
    QObject::connect(caixa.get(), &ControladorCaixaSaida::erroAdicionado, &laco, [&] {
        ++m.erros;
        conferir();
    });
    QTimer::singleShot(kLimiteRodadaMs, &laco, &QEventLoop::quit);
    const qint64 pid = pidServidor(pastaSmtp);
    const double cpuS0 = cpuProcesso(pid);
    const double cpuC0 = cpuProprio();
    QElapsedTimer t;
    t.start();
    caixa->operacoesIniciais();
    laco.exec();
    m.segundos = double(t.nsecsElapsed()) / 1e9;
    m.cpuServidor = cpuProcesso(pid) - cpuS0;
    m.cpuCliente = cpuProprio() - cpuC0;
    caixa.reset();
    m.recebidas = recebidas(*s);
    // O que sobrou (rodada interrompida) não pode ir para a próxima.
    for (const QString& f : QDir(Pasta::caixaSaida()).entryList(QDir::Files))
        QFile::remove(Pasta::caixaSaida() + QLatin1Char('/') + f);
    return m;
}

Medida rodarCurl(int paralelos, const std::vector<Modelo>& modelos, const QString& pastaSmtp,
                 const QString& certs) {
    Medida m;
    auto s = subirServidor(pastaSmtp, certs);
    if (!s)
        return m;
    // O caminho da URL é o nome do EHLO; sem ele o curl usaria o nome do arquivo (com
    // espaços e acentos), que o servidor recusa.
    const QString url = QStringLiteral("smtps://127.0.0.1:%1/bench.localdomain").arg(s->porta());
    const QString usuario = kUsuario + QLatin1Char(':') + kSenha;
    std::deque<size_t> fila;
    for (size_t i = 0; i < modelos.size(); ++i)
        fila.push_back(i);
    std::vector<std::unique_ptr<QProcess>> rodando;
    QEventLoop laco;
    int terminados = 0;
    const int total = int(modelos.size());
    double cpuFilhos = 0;

    std::function<void()> iniciarProximo = [&] {
        if (fila.empty())
            return;
        const Modelo& mo = modelos.at(fila.front());
        fila.pop_front();
        auto* pr = new QProcess(&laco);
        pr->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        pr->setStandardOutputFile(QProcess::nullDevice());
        QObject::connect(pr, &QProcess::finished, &laco,
                         [&, pr](int codigo, QProcess::ExitStatus estado) {
                             if (estado == QProcess::NormalExit && codigo == 0)
                                 ++m.ok;
                             else
                                 ++m.erros;
                             ++terminados;
                             pr->deleteLater();
                             if (terminados >= total)
                                 laco.quit();
                             else
                                 iniciarProximo();
                         });
        pr->start(QStringLiteral("curl"),
                  {QStringLiteral("--silent"), QStringLiteral("--show-error"),
                   QStringLiteral("--ssl-reqd"), QStringLiteral("--cacert"), s->arquivoCA(),
                   QStringLiteral("--url"), url, QStringLiteral("--mail-from"), kConta,
                   QStringLiteral("--mail-rcpt"), mo.destinatario, QStringLiteral("--upload-file"),
                   mo.arquivo, QStringLiteral("--user"), usuario});
    };
    const qint64 pid = pidServidor(pastaSmtp);
    const double cpuS0 = cpuProcesso(pid);
    rusage f0{};
    getrusage(RUSAGE_CHILDREN, &f0);
    const double cpuC0 = cpuProprio();
    QElapsedTimer t;
    t.start();
    for (int i = 0; i < paralelos; ++i)
        iniciarProximo();
    QTimer::singleShot(kLimiteRodadaMs, &laco, &QEventLoop::quit);
    laco.exec();
    m.segundos = double(t.nsecsElapsed()) / 1e9;
    m.cpuServidor = cpuProcesso(pid) - cpuS0;
    rusage f1{};
    getrusage(RUSAGE_CHILDREN, &f1);
    cpuFilhos =
        double(f1.ru_utime.tv_sec - f0.ru_utime.tv_sec + f1.ru_stime.tv_sec - f0.ru_stime.tv_sec) +
        double(f1.ru_utime.tv_usec - f0.ru_utime.tv_usec + f1.ru_stime.tv_usec -
               f0.ru_stime.tv_usec) /
            1e6;
    // O servidor (filho deste processo) também entra em RUSAGE_CHILDREN só quando termina;
    // ele ainda está vivo aqui, então os filhos contados são os curl.
    m.cpuCliente = cpuFilhos + (cpuProprio() - cpuC0);
    m.recebidas = recebidas(*s);
    return m;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    int qtd = 2000;
    const QStringList args = app.arguments();
    const qsizetype i = args.indexOf(QStringLiteral("--arquivos"));
    if (i >= 0 && i + 1 < args.size())
        qtd = std::max(1, args.at(i + 1).toInt());

    QTemporaryDir dir;
    if (!dir.isValid())
        return 1;
    Pasta::definir(dir.path());
    // A chave das senhas fica na pasta temporária, nunca na configuração de quem roda.
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(dir.path() + QStringLiteral("/config")));
    const QString certs = dir.path() + QStringLiteral("/certs");
    QDir().mkpath(certs);
    QString erro;
    if (!ServidorSmtp::gerarCertificados(certs, &erro)) {
        std::fprintf(stderr, "certificados: %s\n", qPrintable(erro));
        return 1;
    }

    qint64 bytes = 0;
    const std::vector<Modelo> modelos =
        gerarModelos(qtd, dir.path() + QStringLiteral("/modelos"), &bytes);
    if (int(modelos.size()) != qtd) {
        std::fprintf(stderr, "não foi possível gerar os arquivos\n");
        return 1;
    }
    std::printf("%d arquivos, %.1f KB em média; servidor SMTP de teste com TLS implícito e "
                "AUTH; %ld núcleos\n",
                qtd, double(bytes) / qtd / 1024.0, sysconf(_SC_NPROCESSORS_ONLN));
    std::printf("%-6s %-8s %9s %8s %8s %12s %12s %6s\n", "proc.", "quem", "msg/s", "s", "erros",
                "CPU serv.%", "CPU cliente", "razão");

    int rodada = 0;
    bool falhou = false;
    for (const int n : {1, 10, 30}) {
        const Medida v =
            rodarVexilo(n, modelos, dir.path() + QStringLiteral("/smtp-%1").arg(++rodada), certs);
        const Medida c =
            rodarCurl(n, modelos, dir.path() + QStringLiteral("/smtp-%1").arg(++rodada), certs);
        const double vv = v.segundos > 0 ? v.ok / v.segundos : 0;
        const double vc = c.segundos > 0 ? c.ok / c.segundos : 0;
        auto linha = [&](const char* quem, const Medida& m, double taxa, const char* razao) {
            std::printf("%-6d %-8s %9.1f %8.2f %8d %11.0f%% %11.2fs %6s\n", n, quem, taxa,
                        m.segundos, m.erros,
                        m.segundos > 0 ? 100.0 * m.cpuServidor / m.segundos : 0, m.cpuCliente,
                        razao);
        };
        const QByteArray razao = QByteArray::number(vc > 0 ? vv / vc : 0, 'f', 2);
        linha("vexilo", v, vv, razao.constData());
        linha("curl", c, vc, "");
        if (v.recebidas != qtd || c.recebidas != qtd || v.ok != qtd || c.ok != qtd) {
            std::printf("  !! recebidas pelo servidor: vexilo %d, curl %d (esperado %d)\n",
                        v.recebidas, c.recebidas, qtd);
            falhou = true;
        }
        const double ocupacao = v.segundos > 0 ? v.cpuServidor / v.segundos : 0;
        if (ocupacao >= 0.85)
            std::printf("  servidor de teste com %.0f%% de um núcleo na rodada do Vexilo: o "
                        "gargalo é o servidor\n",
                        100 * ocupacao);
        std::fflush(stdout);
    }
    return falhou ? 2 : 0;
}
