// Vazão da caixa de saída no programa de verdade: o executável vexilo (build/bin/vexilo),
// com a janela principal e a da caixa de saída abertas (tela offscreen), o log de
// atividades ligado e a lista de autoridades do sistema, entregando N arquivos de um
// destinatário a um servidor SMTP rápido. Referência na mesma execução: as mesmas
// mensagens enviadas por `xargs -P N curl` com o mesmo paralelismo.
//
// O servidor: vários processos de tests/peers/servidor_smtp.py na mesma porta
// (SO_REUSEPORT), TLS desde o primeiro byte, AUTH obrigatório, sem gravar as mensagens
// (só a hora de chegada de cada uma). A medição confere que ele não é o limite: a CPU que
// usou, de cada processo e no total, sai na tabela.
//
// A pasta do programa é preparada antes de ele abrir: uma conta em contas.txt (a chave
// das senhas na mesma XDG_CONFIG_HOME que o programa recebe), config-outbox.txt com o
// número de processos e sem pausa, outbox-temp-config.txt pedindo a janela da caixa de
// saída visível, e os N arquivos na caixa de saída (gravados por CLNegEmail, como a
// preparação da campanha grava). A certificadora de teste vai no fim de uma cópia de
// /etc/ssl/certs/ca-certificates.crt, dada por VEXILO_CA_BUNDLE. A caixa começa 10 s
// depois do programa; o relógio começa na primeira mensagem que o servidor recebe. No
// fim o programa recebe SIGTERM (fecha como o usuário fecharia) e a rodada confere que
// cada mensagem chegou uma vez só e que o log (bd.sdb, tbLog) tem uma linha por mensagem.
//
// Por rodada: msg/s nos primeiros e nos últimos 20% das mensagens (pela hora de chegada
// no servidor), msg/s no todo e a razão Vexilo / curl, segundos de CPU por 1.000
// mensagens (do processo vexilo entre a primeira e a última chegada; do curl, a soma dos
// processos filhos do xargs) e o pico de memória do vexilo (VmHWM).
//
// Metas: razão >= 1 em todo tamanho de conjunto, sem queda entre o começo e o fim, CPU
// por mensagem <= a do curl, e memória com 30 processos longe dos 101 MB de antes.
//
//   bench_caixa_saida [--rapido] [--arquivos 2000,10000] [--processos 1,10,30]
//                     [--servidores K] [--vexilo CAMINHO] [--vexilo-antes CAMINHO]
//                     [--so-vexilo] [--so-curl] [--curl-ate N]
//                     [--janela-escondida] [--manter] [--detalhes] [--perf BASE]
//                     [--heaptrack BASE]
//
//   --rapido             300 arquivos, conjuntos de 1 e 10 (cerca de um minuto)
//   --servidores K       processos do servidor (padrão: metade dos núcleos, ao menos 2)
//   --so-vexilo/--so-curl  só um dos lados (para perfilar)
//   --curl-ate N         a referência manda no máximo N das mensagens (as primeiras), e
//                        a mesma medida vale para as linhas com o mesmo tamanho de
//                        conjunto: cada curl é um processo novo que não sabe quantas
//                        vieram antes, e a vazão dele não muda com o total; numa máquina
//                        ocupada, 10.000 mensagens por curl levam quase uma hora
//   --vexilo-antes OUTRO  mede também outro executável (linha "antes"), logo antes do
//                        atual e nas mesmas condições: para comparar uma mudança
//   --janela-escondida   a janela da caixa de saída fica escondida, como na partida
//   --manter             não apaga a pasta temporária (mostra onde ficou)
//   --detalhes           memória residente do vexilo ao longo da rodada
//   --perf BASE          perf record (cpu-clock, espaço do usuário) no vexilo de cada
//                        rodada, em BASE-<msgs>x<processos>.data
//   --heaptrack BASE     heaptrack preso ao vexilo de cada rodada logo depois da partida
//                        (antes da caixa começar), em BASE-<msgs>x<processos>.zst: de onde
//                        vem a memória que cresce durante o envio

#include "../tests/peers/ServidorSmtp.h"
#include "core/Pasta.h"
#include "records/CatalogoOutbox.h"
#include "records/NegConfig.h"
#include "sending/CLConta.h"
#include "sending/CLNegEmail.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <QTime>
#include <algorithm>
#include <csignal>
#include <cstdio>
#include <memory>
#include <sqlite3.h>
#include <sys/resource.h>
#include <unistd.h>
#include <vector>

namespace {

const QString kConta = QStringLiteral("envio@loja.test");
const QString kUsuario = QStringLiteral("envio");
const QString kSenha = QStringLiteral("Senha-Do-Bench-9");
const QString kAutoridadesSistema = QStringLiteral("/etc/ssl/certs/ca-certificates.crt");
// Sem nenhuma chegada nova por este tempo, a rodada desiste.
constexpr qint64 kSemProgressoMs = 120 * 1000;
// A caixa de saída começa 10 s depois do programa abrir.
constexpr qint64 kPrimeiraChegadaMs = 90 * 1000;

struct Opcoes {
    QList<int> arquivos = {2000, 10000};
    QList<int> processos = {1, 10, 30};
    int servidores = 0;
    QString vexilo;
    QString vexiloAntes; // outro executável, medido na mesma execução (linha "antes")
    bool soVexilo = false;
    bool soCurl = false;
    int curlAte = 0; // 0: a referência manda todas as mensagens da linha
    bool janelaVisivel = true;
    bool manter = false;
    bool detalhes = false;
    QString perf;      // base do nome dos arquivos do perf record (vazio: sem perf)
    QString heaptrack; // base do nome dos arquivos do heaptrack (vazio: sem heaptrack)
};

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

// Os arquivos como a preparação grava, guardados fora de qualquer caixa: cada rodada do
// Vexilo copia os primeiros N para a caixa dela, e o curl lê daqui.
std::vector<Modelo> gerarModelos(int qtd, const QString& base, qint64* bytes) {
    std::vector<Modelo> r;
    const QString pasta = base + QStringLiteral("/modelos");
    QDir().mkpath(pasta);
    Pasta::definir(base + QStringLiteral("/preparacao"));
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

// Segundos de CPU de um processo (usuário + sistema, todas as linhas), por /proc.
double cpuProcesso(qint64 pid) {
    QFile f(QStringLiteral("/proc/%1/stat").arg(pid));
    if (pid <= 0 || !f.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray s = f.readAll();
    const QList<QByteArray> campos = s.mid(s.lastIndexOf(')') + 2).split(' ');
    if (campos.size() < 13)
        return 0;
    // Depois do nome: estado é o campo 3; utime e stime são os campos 14 e 15.
    return double(campos.at(11).toLongLong() + campos.at(12).toLongLong()) /
           double(sysconf(_SC_CLK_TCK));
}

// Um campo de memória de /proc/PID/status ("VmHWM", "VmRSS") em MB.
double memoriaMb(qint64 pid, const QByteArray& campo) {
    QFile f(QStringLiteral("/proc/%1/status").arg(pid));
    if (pid <= 0 || !f.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& l : f.readAll().split('\n'))
        if (l.startsWith(campo + ':'))
            return l.mid(campo.size() + 1).trimmed().split(' ').value(0).toDouble() / 1024.0;
    return 0;
}

double cpuFilhos() {
    rusage u{};
    getrusage(RUSAGE_CHILDREN, &u);
    return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
           double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

// O servidor rápido: K processos do servidor de teste na mesma porta.
class Sorvedouro {
public:
    bool iniciar(const QString& pasta, const QString& certs, int qtd, QString* erro) {
        for (int k = 0; k < qtd; ++k) {
            OpcoesServidorSmtp o;
            o.modo = QStringLiteral("implicito");
            o.usuarios = {{kUsuario, kSenha}};
            o.exigirAuth = true;
            o.limiteS = 6 * 3600;
            o.reuseport = true;
            o.descartar = true;
            o.porta = k == 0 ? 0 : gServidores.front()->porta();
            auto s = std::make_unique<ServidorSmtp>(pasta + QStringLiteral("/servidor-%1").arg(k),
                                                    certs);
            if (!s->iniciar(o)) {
                *erro = s->erro();
                return false;
            }
            gServidores.push_back(std::move(s));
            gLidos.push_back(0);
        }
        return true;
    }
    int porta() const { return gServidores.front()->porta(); }
    int qtdProcessos() const { return int(gServidores.size()); }

    // Lê as linhas novas de cada processo.
    void coletar() {
        for (size_t k = 0; k < gServidores.size(); ++k)
            gChegadas += gServidores[k]->chegadas(&gLidos[k]);
    }
    const QList<ChegadaSmtp>& chegadas() const { return gChegadas; }

    std::vector<double> cpu() const {
        std::vector<double> r;
        for (const auto& s : gServidores)
            r.push_back(cpuProcesso(s->pid()));
        return r;
    }

private:
    std::vector<std::unique_ptr<ServidorSmtp>> gServidores;
    std::vector<qint64> gLidos;
    QList<ChegadaSmtp> gChegadas;
};

struct Medida {
    bool ok = true;
    QStringList falhas;
    int chegadas = 0;
    double taxa = 0;
    double taxaInicio = 0;
    double taxaFim = 0;
    double cpuPorMil = 0;
    double memoriaMb = 0;
    double servidorTotal = 0; // fração dos núcleos dos K processos
    double servidorMaior = 0; // fração de um núcleo, o processo mais ocupado
    int retomadas = 0;
    // Memória residente do vexilo (VmRSS) com 25, 50, 75 e 100% das mensagens entregues.
    QList<double> memoriaQuartos;

    void falhar(const QString& motivo) {
        ok = false;
        falhas << motivo;
    }
};

// Taxas pela hora de chegada no servidor: a do todo, a dos primeiros e a dos últimos 20%.
void calcularTaxas(const QList<ChegadaSmtp>& chegadas, Medida& m) {
    std::vector<double> t;
    t.reserve(size_t(chegadas.size()));
    for (const ChegadaSmtp& c : chegadas)
        t.push_back(c.instante);
    std::sort(t.begin(), t.end());
    const size_t n = t.size();
    m.chegadas = int(n);
    if (n < 10)
        return;
    const size_t k = std::max<size_t>(2, n / 5);
    auto taxa = [](size_t qtd, double segundos) {
        return segundos > 0 ? double(qtd - 1) / segundos : 0.0;
    };
    m.taxa = taxa(n, t[n - 1] - t[0]);
    m.taxaInicio = taxa(k, t[k - 1] - t[0]);
    m.taxaFim = taxa(k, t[n - 1] - t[n - k]);
}

// Cada destinatário esperado exatamente uma vez, do remetente da conta.
void conferirChegadas(const QList<ChegadaSmtp>& chegadas, const std::vector<Modelo>& modelos,
                      int qtd, Medida& m) {
    QHash<QString, int> vezes;
    for (const ChegadaSmtp& c : chegadas) {
        if (c.remetente != kConta)
            m.falhar(QStringLiteral("remetente inesperado: %1").arg(c.remetente));
        for (const QString& d : c.destinatarios)
            ++vezes[d];
        if (c.retomada)
            ++m.retomadas;
    }
    int faltam = 0;
    int repetidas = 0;
    for (int i = 0; i < qtd; ++i) {
        const int v = vezes.value(modelos[size_t(i)].destinatario);
        faltam += v == 0;
        repetidas += v > 1;
    }
    if (faltam || repetidas || chegadas.size() != qtd)
        m.falhar(QStringLiteral("chegaram %1 de %2 mensagens; %3 faltando, %4 repetidas")
                     .arg(chegadas.size())
                     .arg(qtd)
                     .arg(faltam)
                     .arg(repetidas));
}

struct Amostra {
    double relogio = 0; // segundos, relógio da medição
    double cliente = 0; // CPU do vexilo (0 para o curl)
    std::vector<double> servidor;
};

// Espera todas as chegadas, tirando amostras de CPU na primeira e na última. cliente:
// o processo que envia; false quando desistiu (vexilo morto, sem progresso).
bool esperarChegadas(Sorvedouro& s, int total, QProcess& cliente, bool clienteTermina,
                     Amostra& inicio, Amostra& fim, Medida& m) {
    QElapsedTimer relogio;
    relogio.start();
    qint64 ultimoProgresso = 0;
    int vistas = 0;
    bool comecou = false;
    bool terminou = false;
    auto amostrar = [&](Amostra& a) {
        a.relogio = double(relogio.nsecsElapsed()) / 1e9;
        a.cliente = clienteTermina ? 0 : cpuProcesso(cliente.processId());
        a.servidor = s.cpu();
    };
    while (true) {
        if (!terminou && cliente.waitForFinished(20))
            terminou = true;
        else if (terminou)
            QThread::msleep(20);
        s.coletar();
        const int qtd = int(s.chegadas().size());
        if (!clienteTermina)
            while (m.memoriaQuartos.size() < 4 &&
                   qtd * 4 >= total * int(m.memoriaQuartos.size() + 1))
                m.memoriaQuartos << memoriaMb(cliente.processId(), "VmRSS");
        if (qtd > 0 && !comecou) {
            comecou = true;
            amostrar(inicio);
        }
        if (qtd >= total) {
            amostrar(fim);
            return true;
        }
        if (qtd != vistas) {
            vistas = qtd;
            ultimoProgresso = relogio.elapsed();
        }
        const qint64 limite = comecou ? kSemProgressoMs : kPrimeiraChegadaMs;
        if (relogio.elapsed() - ultimoProgresso > limite) {
            m.falhar(QStringLiteral("%1 de %2 mensagens chegaram; nada mais em %3 s")
                         .arg(qtd)
                         .arg(total)
                         .arg(limite / 1000));
            amostrar(fim);
            return false;
        }
        if (terminou && !clienteTermina) {
            m.falhar(QStringLiteral("o vexilo terminou antes da hora (código %1)")
                         .arg(cliente.exitCode()));
            amostrar(fim);
            return false;
        }
        // O xargs terminou: as últimas linhas chegam ao disco em até 200 ms.
        if (terminou && relogio.elapsed() - ultimoProgresso > 3000) {
            m.falhar(QStringLiteral("o xargs terminou com %1 de %2 mensagens entregues")
                         .arg(qtd)
                         .arg(total));
            amostrar(fim);
            return false;
        }
    }
}

void ocupacaoServidor(const Amostra& a, const Amostra& b, Medida& m) {
    const double dt = b.relogio - a.relogio;
    if (dt <= 0 || a.servidor.size() != b.servidor.size() || a.servidor.empty())
        return;
    double total = 0;
    for (size_t k = 0; k < a.servidor.size(); ++k) {
        const double uso = (b.servidor[k] - a.servidor[k]) / dt;
        total += uso;
        m.servidorMaior = std::max(m.servidorMaior, uso);
    }
    m.servidorTotal = total / double(a.servidor.size());
}

// Linhas de tbLog de um código, e quantos itens distintos.
bool contarLog(const QString& banco, int codigo, int* linhas, int* itens) {
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(QFile::encodeName(banco).constData(), &db, SQLITE_OPEN_READONLY, nullptr) !=
        SQLITE_OK) {
        sqlite3_close(db);
        return false;
    }
    sqlite3_stmt* st = nullptr;
    bool ok = sqlite3_prepare_v2(db,
                                 "SELECT count(*), count(DISTINCT item) FROM tbLog WHERE "
                                 "codigo_log = ?1",
                                 -1, &st, nullptr) == SQLITE_OK;
    if (ok) {
        sqlite3_bind_int(st, 1, codigo);
        ok = sqlite3_step(st) == SQLITE_ROW;
        if (ok) {
            *linhas = sqlite3_column_int(st, 0);
            *itens = sqlite3_column_int(st, 1);
        }
    }
    sqlite3_finalize(st);
    sqlite3_close(db);
    return ok;
}

QProcessEnvironment ambienteVexilo(const QString& base, const QString& autoridades) {
    QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
    e.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    e.insert(QStringLiteral("VEXILO_CA_BUNDLE"), autoridades);
    // A chave das senhas e o resto da configuração ficam na pasta temporária.
    e.insert(QStringLiteral("XDG_CONFIG_HOME"), base + QStringLiteral("/config"));
    e.insert(QStringLiteral("XDG_CACHE_HOME"), base + QStringLiteral("/cache"));
    e.insert(QStringLiteral("XDG_DATA_HOME"), base + QStringLiteral("/dados-usuario"));
    e.insert(QStringLiteral("QTWEBENGINE_DISABLE_SANDBOX"), QStringLiteral("1"));
    e.insert(QStringLiteral("QTWEBENGINE_CHROMIUM_FLAGS"), QStringLiteral("--disable-gpu"));
    e.remove(QStringLiteral("VEXILO_PASTA"));
    return e;
}

bool prepararPrograma(const QString& prog, int porta, int processos, bool janelaVisivel,
                      const std::vector<Modelo>& modelos, int qtd, QString* erro) {
    Pasta::definir(prog);
    QDir().mkpath(Pasta::caixaSaida());
    CLConta conta;
    if (!conta.SalvarConta(kConta, QStringLiteral("127.0.0.1"), QString::number(porta), kUsuario,
                           kSenha, QString(), QString(), QString(), QString(), QString(), QString(),
                           0, 0, 0, 0, QStringLiteral("Disponível"), CLConta::dataZero(),
                           QStringLiteral("-1"), QString())) {
        *erro = QStringLiteral("contas.txt não foi gravado");
        return false;
    }
    NegConfig cfg;
    if (!CatalogoOutbox::abrir(cfg) ||
        !cfg.setConfigById(QStringLiteral("1"), QString::number(processos)) ||
        !cfg.setConfigById(QStringLiteral("2"), CatalogoOutbox::textoEstado(false))) {
        *erro = QStringLiteral("config-outbox.txt não foi gravado");
        return false;
    }
    if (janelaVisivel) {
        // O recado que o programa lê na partida: a janela da caixa de saída aberta, como
        // quem acompanha o envio.
        QFile recado(Pasta::caminho(QStringLiteral("outbox-temp-config.txt")));
        if (!recado.open(QIODevice::WriteOnly) ||
            recado.write(QStringLiteral("minuto=%1\ncxVisivel=1\n")
                             .arg(QTime::currentTime().minute())
                             .toUtf8()) < 0) {
            *erro = QStringLiteral("outbox-temp-config.txt não foi gravado");
            return false;
        }
    }
    for (int i = 0; i < qtd; ++i) {
        const QString& origem = modelos[size_t(i)].arquivo;
        if (!QFile::copy(origem,
                         Pasta::caixaSaida() + QLatin1Char('/') + QFileInfo(origem).fileName())) {
            *erro = QStringLiteral("não foi possível copiar %1").arg(origem);
            return false;
        }
    }
    return true;
}

Medida rodarVexilo(const Opcoes& op, const QString& executavel, int qtd, int processos,
                   const std::vector<Modelo>& modelos, const QString& base, const QString& rodada,
                   const QString& certs, const QString& autoridades) {
    Medida m;
    Sorvedouro s;
    QString erro;
    if (!s.iniciar(rodada, certs, op.servidores, &erro)) {
        m.falhar(QStringLiteral("servidor: ") + erro);
        return m;
    }
    const QString prog = rodada + QStringLiteral("/programa");
    if (!prepararPrograma(prog, s.porta(), processos, op.janelaVisivel, modelos, qtd, &erro)) {
        m.falhar(erro);
        return m;
    }

    QProcess vexilo;
    vexilo.setProcessEnvironment(ambienteVexilo(base, autoridades));
    vexilo.setStandardOutputFile(rodada + QStringLiteral("/vexilo-saida.txt"));
    vexilo.setStandardErrorFile(rodada + QStringLiteral("/vexilo-erros.txt"));
    vexilo.setWorkingDirectory(rodada);
    vexilo.start(executavel, {QStringLiteral("--pasta"), prog});
    if (!vexilo.waitForStarted(10000)) {
        m.falhar(QStringLiteral("o vexilo não abriu: ") + vexilo.errorString());
        return m;
    }
    const qint64 pid = vexilo.processId();
    // O perfil do programa em execução, amostrado por tempo de CPU (só o espaço do usuário:
    // é o que o sistema deixa sem privilégios).
    QProcess perf;
    if (!op.perf.isEmpty()) {
        const QString arquivo = op.perf + QStringLiteral("-%1x%2.data").arg(qtd).arg(processos);
        perf.setStandardOutputFile(QProcess::nullDevice());
        perf.setStandardErrorFile(rodada + QStringLiteral("/perf-erros.txt"));
        perf.start(QStringLiteral("perf"),
                   {QStringLiteral("record"), QStringLiteral("-e"), QStringLiteral("cpu-clock:u"),
                    QStringLiteral("--call-graph"), QStringLiteral("dwarf,8192"),
                    QStringLiteral("-F"), QStringLiteral("199"), QStringLiteral("-p"),
                    QString::number(pid), QStringLiteral("-o"), arquivo});
        perf.waitForStarted(10000);
    }
    QProcess heaptrack;
    if (!op.heaptrack.isEmpty()) {
        const QString arquivo = op.heaptrack + QStringLiteral("-%1x%2").arg(qtd).arg(processos);
        heaptrack.setStandardOutputFile(rodada + QStringLiteral("/heaptrack-saida.txt"));
        heaptrack.setStandardErrorFile(rodada + QStringLiteral("/heaptrack-erros.txt"));
        // -o antes de -p: o heaptrack para de ler opções depois do -p.
        heaptrack.start(QStringLiteral("heaptrack"), {QStringLiteral("-o"), arquivo,
                                                      QStringLiteral("-p"), QString::number(pid)});
        heaptrack.waitForStarted(10000);
    }
    Amostra inicio, fim;
    const bool chegou = esperarChegadas(s, qtd, vexilo, false, inicio, fim, m);
    m.memoriaMb = memoriaMb(pid, "VmHWM");
    if (perf.state() != QProcess::NotRunning) {
        ::kill(pid_t(perf.processId()), SIGINT);
        perf.waitForFinished(60000);
    }
    const int depoisDaPrimeira = int(s.chegadas().size()) - 1;
    if (chegou && depoisDaPrimeira > 0)
        m.cpuPorMil = (fim.cliente - inicio.cliente) / depoisDaPrimeira * 1000.0;
    ocupacaoServidor(inicio, fim, m);

    // Fecha como o fim de sessão fecharia: o log que falta é gravado antes de sair.
    if (vexilo.state() != QProcess::NotRunning) {
        ::kill(pid_t(pid), SIGTERM);
        if (!vexilo.waitForFinished(120000)) {
            m.falhar(QStringLiteral("o vexilo não fechou em 120 s depois do SIGTERM"));
            vexilo.kill();
            vexilo.waitForFinished(10000);
        } else if (vexilo.exitStatus() != QProcess::NormalExit || vexilo.exitCode() != 0) {
            m.falhar(QStringLiteral("o vexilo fechou com o código %1").arg(vexilo.exitCode()));
        }
    }
    // O heaptrack termina junto com o programa (o arquivo dele se fecha na saída).
    if (heaptrack.state() != QProcess::NotRunning && !heaptrack.waitForFinished(120000))
        heaptrack.kill();
    s.coletar();
    calcularTaxas(s.chegadas(), m);
    conferirChegadas(s.chegadas(), modelos, qtd, m);

    int linhas = 0;
    int itens = 0;
    if (!contarLog(prog + QStringLiteral("/bd.sdb"), 8, &linhas, &itens))
        m.falhar(QStringLiteral("bd.sdb não pôde ser lido"));
    else if (linhas != qtd || itens != qtd)
        m.falhar(QStringLiteral("tbLog: %1 linhas de envio (%2 destinatários distintos) para %3 "
                                "mensagens")
                     .arg(linhas)
                     .arg(itens)
                     .arg(qtd));
    int erros = 0;
    if (contarLog(prog + QStringLiteral("/bd.sdb"), 81, &erros, &itens) && erros > 0)
        m.falhar(QStringLiteral("tbLog: %1 linhas de erro de envio").arg(erros));
    const QStringList restam = QDir(prog + QStringLiteral("/dados/caixa de saída"))
                                   .entryList({QStringLiteral("*.email")}, QDir::Files);
    if (!restam.isEmpty())
        m.falhar(QStringLiteral("%1 arquivos ficaram na caixa de saída").arg(restam.size()));
    return m;
}

Medida rodarCurl(const Opcoes& op, int qtd, int paralelos, const std::vector<Modelo>& modelos,
                 const QString& rodada, const QString& certs, const QString& autoridades) {
    Medida m;
    Sorvedouro s;
    QString erro;
    if (!s.iniciar(rodada, certs, op.servidores, &erro)) {
        m.falhar(QStringLiteral("servidor: ") + erro);
        return m;
    }
    // Quatro argumentos por mensagem, separados por NUL (os nomes têm espaços e acentos).
    const QString lista = rodada + QStringLiteral("/argumentos");
    {
        QFile f(lista);
        if (!f.open(QIODevice::WriteOnly)) {
            m.falhar(QStringLiteral("não foi possível gravar ") + lista);
            return m;
        }
        QByteArray bytes;
        for (int i = 0; i < qtd; ++i) {
            const Modelo& mo = modelos[size_t(i)];
            bytes += "--mail-rcpt";
            bytes += '\0';
            bytes += mo.destinatario.toUtf8();
            bytes += '\0';
            bytes += "--upload-file";
            bytes += '\0';
            bytes += QFile::encodeName(mo.arquivo);
            bytes += '\0';
        }
        f.write(bytes);
    }
    // O caminho da URL é o nome do EHLO; sem ele o curl usaria o nome do arquivo (com
    // espaços e acentos), que o servidor recusa.
    const QString url = QStringLiteral("smtps://127.0.0.1:%1/bench.localdomain").arg(s.porta());
    QProcess xargs;
    xargs.setStandardOutputFile(QProcess::nullDevice());
    xargs.setStandardErrorFile(rodada + QStringLiteral("/curl-erros.txt"));
    const double cpu0 = cpuFilhos();
    xargs.start(QStringLiteral("xargs"),
                {QStringLiteral("-0"), QStringLiteral("-a"), lista, QStringLiteral("-P"),
                 QString::number(paralelos), QStringLiteral("-n"), QStringLiteral("4"),
                 QStringLiteral("curl"), QStringLiteral("--silent"), QStringLiteral("--show-error"),
                 QStringLiteral("--ssl-reqd"), QStringLiteral("--cacert"), autoridades,
                 QStringLiteral("--url"), url, QStringLiteral("--mail-from"), kConta,
                 QStringLiteral("--user"), kUsuario + QLatin1Char(':') + kSenha});
    if (!xargs.waitForStarted(10000)) {
        m.falhar(QStringLiteral("o xargs não abriu: ") + xargs.errorString());
        return m;
    }
    Amostra inicio, fim;
    esperarChegadas(s, qtd, xargs, true, inicio, fim, m);
    ocupacaoServidor(inicio, fim, m);
    if (xargs.state() != QProcess::NotRunning && !xargs.waitForFinished(120000)) {
        m.falhar(QStringLiteral("o xargs não terminou"));
        xargs.kill();
        xargs.waitForFinished(10000);
    }
    if (xargs.exitCode() != 0)
        m.falhar(QStringLiteral("algum curl falhou (xargs saiu com %1)").arg(xargs.exitCode()));
    // O xargs espera cada curl, e esta medição espera o xargs: a CPU de todos eles está
    // nos filhos deste processo (os servidores ainda vivem e não entram na conta).
    const double cpu = cpuFilhos() - cpu0;
    s.coletar();
    calcularTaxas(s.chegadas(), m);
    conferirChegadas(s.chegadas(), modelos, qtd, m);
    if (m.chegadas > 0)
        m.cpuPorMil = cpu / m.chegadas * 1000.0;
    return m;
}

QList<int> lista(const QString& texto) {
    QList<int> r;
    for (const QString& p : texto.split(QLatin1Char(','), Qt::SkipEmptyParts))
        if (const int n = p.trimmed().toInt(); n > 0)
            r << n;
    return r;
}

bool lerOpcoes(const QStringList& args, Opcoes& op) {
    for (qsizetype i = 1; i < args.size(); ++i) {
        const QString& a = args.at(i);
        const QString valor = args.value(i + 1);
        if (a == QLatin1String("--rapido")) {
            op.arquivos = {300};
            op.processos = {1, 10};
        } else if (a == QLatin1String("--arquivos") && !valor.isEmpty()) {
            op.arquivos = lista(valor);
            ++i;
        } else if (a == QLatin1String("--processos") && !valor.isEmpty()) {
            op.processos = lista(valor);
            ++i;
        } else if (a == QLatin1String("--servidores") && !valor.isEmpty()) {
            op.servidores = valor.toInt();
            ++i;
        } else if (a == QLatin1String("--vexilo") && !valor.isEmpty()) {
            op.vexilo = valor;
            ++i;
        } else if (a == QLatin1String("--vexilo-antes") && !valor.isEmpty()) {
            op.vexiloAntes = QFileInfo(valor).absoluteFilePath();
            ++i;
        } else if (a == QLatin1String("--so-vexilo")) {
            op.soVexilo = true;
        } else if (a == QLatin1String("--so-curl")) {
            op.soCurl = true;
        } else if (a == QLatin1String("--curl-ate") && valor.toInt() > 0) {
            op.curlAte = valor.toInt();
            ++i;
        } else if (a == QLatin1String("--janela-escondida")) {
            op.janelaVisivel = false;
        } else if (a == QLatin1String("--manter")) {
            op.manter = true;
        } else if (a == QLatin1String("--detalhes")) {
            op.detalhes = true;
        } else if (a == QLatin1String("--perf") && !valor.isEmpty()) {
            op.perf = QFileInfo(valor).absoluteFilePath();
            ++i;
        } else if (a == QLatin1String("--heaptrack") && !valor.isEmpty()) {
            op.heaptrack = QFileInfo(valor).absoluteFilePath();
            ++i;
        } else {
            std::fprintf(stderr, "opção desconhecida: %s\n", qPrintable(a));
            return false;
        }
    }
    if (op.vexilo.isEmpty())
        op.vexilo = QCoreApplication::applicationDirPath() + QStringLiteral("/../bin/vexilo");
    op.vexilo = QFileInfo(op.vexilo).absoluteFilePath();
    if (op.servidores <= 0)
        op.servidores = std::max(2, int(sysconf(_SC_NPROCESSORS_ONLN)) / 2);
    return !op.arquivos.isEmpty() && !op.processos.isEmpty();
}

QByteArray numero(double v, int casas = 1) {
    return QByteArray::number(v, 'f', casas);
}

void imprimirLinha(int qtd, int processos, const char* quem, const Medida& m,
                   const QByteArray& razao, const QByteArray& memoria) {
    std::printf(
        "%6d %5d %-7s %8s %8s %8s %6s %10s %8s %6s/%-5s %7s %s\n", qtd, processos, quem,
        numero(m.taxa).constData(), numero(m.taxaInicio).constData(), numero(m.taxaFim).constData(),
        razao.constData(), numero(m.cpuPorMil, 2).constData(), memoria.constData(),
        numero(100 * m.servidorTotal, 0).constData(), numero(100 * m.servidorMaior, 0).constData(),
        numero(m.chegadas > 0 ? 100.0 * m.retomadas / m.chegadas : 0, 0).constData(),
        m.ok ? "ok" : "FALHOU");
    for (const QString& f : m.falhas)
        std::printf("  !! %s\n", qPrintable(f));
    std::fflush(stdout);
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    Opcoes op;
    if (!lerOpcoes(app.arguments(), op))
        return 1;
    if (!op.soCurl && !QFileInfo(op.vexilo).isExecutable()) {
        std::fprintf(stderr, "executável do vexilo não encontrado: %s (use --vexilo)\n",
                     qPrintable(op.vexilo));
        return 1;
    }

    QTemporaryDir dir;
    if (!dir.isValid())
        return 1;
    dir.setAutoRemove(!op.manter);
    const QString base = dir.path();
    // A chave das senhas gravadas aqui é a que o programa vai ler (mesma XDG_CONFIG_HOME).
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(base + QStringLiteral("/config")));

    const QString certs = base + QStringLiteral("/certs");
    QDir().mkpath(certs);
    QString erro;
    if (!ServidorSmtp::gerarCertificados(certs, &erro)) {
        std::fprintf(stderr, "certificados: %s\n", qPrintable(erro));
        return 1;
    }
    // A lista do sistema com a certificadora de teste no fim: o cliente lê a lista inteira,
    // como leria a do sistema.
    const QString autoridades = base + QStringLiteral("/autoridades.pem");
    {
        QFile sistema(kAutoridadesSistema);
        QFile ca(certs + QStringLiteral("/ca.pem"));
        QFile saida(autoridades);
        if (!sistema.open(QIODevice::ReadOnly) || !ca.open(QIODevice::ReadOnly) ||
            !saida.open(QIODevice::WriteOnly)) {
            std::fprintf(stderr, "não foi possível montar a lista de autoridades a partir de %s\n",
                         qPrintable(kAutoridadesSistema));
            return 1;
        }
        QByteArray bytes = sistema.readAll();
        if (!bytes.endsWith('\n'))
            bytes += '\n';
        saida.write(bytes + ca.readAll());
    }

    const int maior = *std::max_element(op.arquivos.begin(), op.arquivos.end());
    qint64 bytes = 0;
    const std::vector<Modelo> modelos = gerarModelos(maior, base, &bytes);
    if (int(modelos.size()) != maior) {
        std::fprintf(stderr, "não foi possível gerar os arquivos\n");
        return 1;
    }
    std::printf("Mensagens de %.1f KB; servidor: %d processos do servidor de teste na mesma "
                "porta, TLS implícito e AUTH; %ld núcleos; lista de autoridades do sistema "
                "(%lld KB); janela da caixa de saída %s\n",
                double(bytes) / maior / 1024.0, op.servidores, sysconf(_SC_NPROCESSORS_ONLN),
                QFileInfo(autoridades).size() / 1024, op.janelaVisivel ? "visível" : "escondida");
    std::printf(
        "msg/s: no todo, nos primeiros e nos últimos 20%% (hora de chegada no servidor); "
        "CPU s/1000: segundos de CPU por 1.000 mensagens; servidor: CPU usada, média "
        "dos processos / o mais ocupado (%% de um núcleo); TLS ret.: mensagens em sessões TLS "
        "retomadas (cada processo do servidor tem as suas chaves de sessão)\n");
    std::printf("%6s %5s %-7s %8s %8s %8s %6s %10s %8s %12s %7s\n", "msgs", "proc.", "quem",
                "msg/s", "1º 20%", "últ. 20%", "razão", "CPU s/1000", "VmHWM MB", "servidor %",
                "TLS ret.%");
    std::fflush(stdout);

    int rodada = 0;
    // As medidas do curl já feitas, por (mensagens, conjunto): com --curl-ate, linhas de
    // tamanhos diferentes usam a mesma.
    QHash<QPair<int, int>, Medida> medidasCurl;
    bool falhou = false;
    bool servidorNoLimite = false;
    for (const int qtd : std::as_const(op.arquivos)) {
        for (const int n : std::as_const(op.processos)) {
            Medida a, v, c;
            if (!op.vexiloAntes.isEmpty()) {
                const QString pasta = base + QStringLiteral("/rodada-%1").arg(++rodada);
                a = rodarVexilo(op, op.vexiloAntes, qtd, n, modelos, base, pasta, certs,
                                autoridades);
            }
            if (!op.soCurl) {
                const QString pasta = base + QStringLiteral("/rodada-%1").arg(++rodada);
                v = rodarVexilo(op, op.vexilo, qtd, n, modelos, base, pasta, certs, autoridades);
            }
            const int qtdCurl = op.curlAte > 0 ? std::min(qtd, op.curlAte) : qtd;
            if (!op.soVexilo) {
                const QPair<int, int> chave{qtdCurl, n};
                if (medidasCurl.contains(chave)) {
                    c = medidasCurl.value(chave);
                } else {
                    const QString pasta = base + QStringLiteral("/rodada-%1").arg(++rodada);
                    c = rodarCurl(op, qtdCurl, n, modelos, pasta, certs, autoridades);
                    medidasCurl.insert(chave, c);
                }
            }
            const QByteArray razao =
                !op.soCurl && !op.soVexilo && c.taxa > 0 ? numero(v.taxa / c.taxa, 2) : "-";
            if (!op.vexiloAntes.isEmpty())
                imprimirLinha(qtd, n, "antes", a,
                              !op.soVexilo && c.taxa > 0 ? numero(a.taxa / c.taxa, 2) : "-",
                              numero(a.memoriaMb));
            if (!op.soCurl) {
                imprimirLinha(qtd, n, "vexilo", v, razao, numero(v.memoriaMb));
                if (op.detalhes) {
                    QStringList q;
                    for (double mb : std::as_const(v.memoriaQuartos))
                        q << QString::number(mb, 'f', 1);
                    std::printf("  vexilo: VmRSS com 25/50/75/100%% entregues: %s MB\n",
                                qPrintable(q.join(QLatin1Char('/'))));
                }
            }
            if (!op.soVexilo)
                imprimirLinha(qtdCurl, n, "curl", c, "", "-");
            falhou = falhou || !a.ok || !v.ok || !c.ok;
            for (const Medida* m : {&a, &v, &c})
                servidorNoLimite = servidorNoLimite || m->servidorMaior > 0.8;
        }
    }
    if (servidorNoLimite)
        std::printf("!! algum processo do servidor passou de 80%% de um núcleo: ele pode ter "
                    "sido o limite (use --servidores)\n");
    else
        std::printf("O servidor não foi o limite: nenhum processo dele passou de 80%% de um "
                    "núcleo.\n");
    if (op.manter)
        std::printf("Pasta mantida: %s\n", qPrintable(base));
    return falhou ? 2 : 0;
}
