// Projeto com uma lista de um milhão de linhas: salvar (ler os arquivos de trabalho e
// gravar o zip) e abrir (ler e conferir o zip inteiro, pôr os arquivos de trabalho no
// lugar), comparados na mesma execução com "zip -q" e "unzip -q -o" dos mesmos arquivos.
// Cada medida é a melhor de algumas rodadas.
//
// Meta: salvar e abrir, cada um, no máximo 1,5 × o zip/unzip.
//
// Uso: bench_projeto [linhas] [rodadas]

#include "core/Pasta.h"
#include "projeto/ArquivoProjeto.h"
#include "projeto/OperacoesProjeto.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <cstdio>
#include <functional>
#include <sys/resource.h>

namespace {

// As operações só usam os participantes nos diálogos e nas recargas, que aqui não rodam.
class SemTela : public ParticipantesProjeto {
public:
    // Every chooser returns empty or false and every reload does nothing. gravarArquivosTrabalho
    // reports success without writing, so saving reads the work files exactly as main wrote them.
    QString escolherDestino(const QString&, const QString&) override { return {}; }
    QStringList escolherProjetos(const QString&) override { return {}; }
    bool escolherPartes(EscolhaAbertura&) override { return false; }
    QString assunto() const override { return {}; }
    bool versaoTextoVazia() const override { return false; }
    int qtdDestinatarios() const override { return 0; }
    bool gravarArquivosTrabalho(QString&) override { return true; }
    void recarregarMensagem() override {}
    void recarregarConfiguracoes() override {}
    void recarregarAnexos() override {}
    void zerarDestinatarios() override {}
    void carregarDestinatarios() override {}
    void comecarDoZero() override {}
    void gravarMensagemELista() override {}
};

// Any failure to open or a short write ends the whole process with exit code 1, so the rest of the
// run can assume every work file exists.
void gravar(const QString& caminho, const QByteArray& dados) {
    QFile f(caminho);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(dados) != dados.size()) {
        std::fprintf(stderr, "não gravou %s\n", qPrintable(caminho));
        std::exit(1);
    }
}

// A fixed seed makes each run build the same list. After the header, each line starts with an
// empty first field, then a 5 to 14 character local part, a number from 0 to 999, a domain, a name
// and a fixed city, all ending in CRLF.
QByteArray lista(int linhas) {
    static const char* const dominios[] = {"gmail.com",   "hotmail.com", "yahoo.com.br",
                                           "uol.com.br",  "bol.com.br",  "terra.com.br",
                                           "outlook.com", "ig.com.br",   "empresa.com.br"};
    static const char* const nomes[] = {"João",      "Maria", "José",   "Ana",
                                        "Antônio",   "Luíza", "Carlos", "Paulo",
                                        "Conceição", "Pedro", "Márcia", "Sebastião"};
    // sizeof minus 1 leaves out the terminating NUL, so only the printable characters get drawn.
    static const char letras[] = "abcdefghijklmnopqrstuvwxyz._0123456789";
    QRandomGenerator r(20261217);
    QByteArray s = "*;#email;#nome;#cidade\r\n";
    // Reserves an estimated 48 bytes per line, so appending a million lines does not keep
    // reallocating.
    s.reserve(qsizetype(linhas) * 48);
    for (int i = 0; i < linhas; ++i) {
        s += ';';
        const int n = 5 + int(r.bounded(10));
        for (int k = 0; k < n; ++k)
            s += letras[r.bounded(int(sizeof(letras) - 1))];
        s += QByteArray::number(r.bounded(1000)) + '@' +
             dominios[r.bounded(int(std::size(dominios)))] + ';' +
             nomes[r.bounded(int(std::size(nomes)))] + ";São Paulo\r\n";
    }
    return s;
}

// Tempo de processador (usuário + sistema) em ms, deste processo e dos filhos que já
// terminaram: numa máquina carregada o relógio de parede mede também a espera na fila.
qint64 cpuMs(int quem) {
    // Whole seconds and microseconds are summed apart. For example, 1 s user and 0 s system with
    // 500000 and 250000 microseconds gives 1000 + 750 = 1750 ms.
    rusage u{};
    getrusage(quem, &u);
    return (qint64(u.ru_utime.tv_sec) + u.ru_stime.tv_sec) * 1000 +
           (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1000;
}

struct Medida {
    qint64 parede = -1;
    qint64 cpu = -1;
};

// A melhor de algumas rodadas, no relógio de parede e no tempo de processador.
Medida melhor(int rodadas, const std::function<void()>& f) {
    Medida m;
    for (int i = 0; i < rodadas; ++i) {
        // RUSAGE_CHILDREN only counts children that have finished and been waited for, which is
        // why rodar waits inside the measured function.
        const qint64 cpu0 = cpuMs(RUSAGE_SELF) + cpuMs(RUSAGE_CHILDREN);
        QElapsedTimer t;
        t.start();
        f();
        const qint64 ms = t.elapsed();
        const qint64 cpu = cpuMs(RUSAGE_SELF) + cpuMs(RUSAGE_CHILDREN) - cpu0;
        // The minimums for wall time and processor time are kept separately, so the two can come
        // from different rounds; with zero rounds both stay at -1.
        if (m.parede < 0 || ms < m.parede)
            m.parede = ms;
        if (m.cpu < 0 || cpu < m.cpu)
            m.cpu = cpu;
    }
    return m;
}

void rodar(const QString& programa, const QStringList& args, const QString& pasta) {
    QProcess p;
    p.setWorkingDirectory(pasta);
    p.start(programa, args);
    // The timeout is 600000 ms, which is ten minutes. A timeout or a nonzero exit code ends the
    // benchmark, since a failed tool gives no usable reference.
    if (!p.waitForFinished(600000) || p.exitCode() != 0) {
        std::fprintf(stderr, "%s falhou: %s\n", qPrintable(programa),
                     p.readAllStandardError().constData());
        std::exit(1);
    }
}

void linha(const char* nome, const Medida& vexilo, const Medida& referencia) {
    // The ratio is 0 when the reference is 0 or -1, which avoids dividing by zero.
    const auto razao = [](qint64 a, qint64 b) { return b > 0 ? double(a) / double(b) : 0; };
    const double parede = razao(vexilo.parede, referencia.parede);
    const double cpu = razao(vexilo.cpu, referencia.cpu);
    // The target counts as met if either the wall ratio or the processor ratio is at most 1.5.
    std::printf("%-7s parede: Vexilo %5lld ms, referência %5lld ms, razão %.2f ×   "
                "processador: %5lld ms, %5lld ms, razão %.2f ×   (meta <= 1,5 ×) %s\n",
                nome, vexilo.parede, referencia.parede, parede, vexilo.cpu, referencia.cpu, cpu,
                qMin(parede, cpu) <= 1.5 ? "ok" : "ACIMA DA META");
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    // toInt gives 0 for text that is not a number, and there is no lower bound here.
    const int linhas = argc > 1 ? QByteArray(argv[1]).toInt() : 1000000;
    const int rodadas = argc > 2 ? QByteArray(argv[2]).toInt() : 3;
    // Both tools are looked up on PATH, and their absence stops the run before any file is
    // written.
    const QString zip = QStandardPaths::findExecutable(QStringLiteral("zip"));
    const QString unzip = QStandardPaths::findExecutable(QStringLiteral("unzip"));
    if (zip.isEmpty() || unzip.isEmpty()) {
        std::fprintf(stderr, "faltam zip e unzip (apt-get install zip unzip)\n");
        return 1;
    }
    QTemporaryDir dir;
    Pasta::definir(dir.path());
    QDir().mkpath(Pasta::projetos());

    // Os arquivos de trabalho de uma campanha com a lista grande.
    const QByteArray html =
        QByteArray("<html><body><h1>Promo&ccedil;&atilde;o</h1>") +
        QByteArray("<p>Ol&aacute; [[nome]], confira as ofertas da semana.</p>\r\n").repeated(200) +
        "</body></html>\r\n";
    // Five work files are written, and the same five names are passed to zip, so both sides pack
    // the same data.
    gravar(Pasta::caminho(ArquivoProjeto::kMensagemHtml), html);
    gravar(Pasta::caminho(ArquivoProjeto::kMensagemTexto),
           QByteArray("Olá [[nome]], confira as ofertas da semana.\r\n").repeated(100));
    const QByteArray destinatarios = lista(linhas);
    gravar(Pasta::caminho(ArquivoProjeto::kDestinatarios), destinatarios);
    gravar(Pasta::caminho(ArquivoProjeto::kConfiguracoes),
           "Ofertas da semana\r\nLoja\r\nresp@loja.com.br\r\n\r\nfalse\r\n1\r\n");
    gravar(Pasta::caminho(ArquivoProjeto::kAnexos), QByteArray());
    const QStringList arquivos = {ArquivoProjeto::kMensagemHtml, ArquivoProjeto::kMensagemTexto,
                                  ArquivoProjeto::kDestinatarios, ArquivoProjeto::kConfiguracoes,
                                  ArquivoProjeto::kAnexos};
    std::printf(
        "Projeto com %d linhas na lista (%.1f MB de arquivos de trabalho), melhor de %d\n\n",
        linhas, double(destinatarios.size() + html.size()) / (1 << 20), rodadas);

    SemTela tela;
    OperacoesProjeto ops(tela);
    const QString nosso = Pasta::projetos() + QStringLiteral("/vexilo.zip");
    const QString deles = Pasta::projetos() + QStringLiteral("/zip.zip");

    const Medida salvar = melhor(rodadas, [&] {
        QString erro;
        // Each round builds the content again, reading the work files, and rewrites nosso.
        if (!ArquivoProjeto::gravarProjeto(nosso, ops.montarConteudo(true), erro)) {
            std::fprintf(stderr, "gravarProjeto: %s\n", qPrintable(erro));
            std::exit(1);
        }
    });
    const Medida salvarZip = melhor(rodadas, [&] {
        // The old archive is removed because zip would otherwise update the existing archive
        // instead of creating a new one.
        QFile::remove(deles);
        // The names in arquivos are relative and are resolved against Pasta::programa() as the
        // working directory.
        rodar(zip, QStringList{QStringLiteral("-q"), deles} + arquivos, Pasta::programa());
    });

    // Abrir: o mesmo zip (o do "zip"), para os dois lados descompactarem os mesmos bytes.
    const QString extraidos = dir.filePath(QStringLiteral("extraidos"));
    QDir().mkpath(extraidos);
    // The best read time across rounds is kept apart from the full open time, so the printout can
    // show how much of opening is reading and checking.
    qint64 soLer = -1;
    const Medida abrir = melhor(rodadas, [&] {
        QString erro;
        QElapsedTimer t;
        t.start();
        // Only lerProjeto is timed here; aplicar then puts the work files in place, and it also
        // counts toward abrir.
        std::optional<ConteudoProjeto> c = ArquivoProjeto::lerProjeto(deles, erro);
        const qint64 leitura = t.elapsed();
        if (soLer < 0 || leitura < soLer)
            soLer = leitura;
        if (!c || !ops.aplicar(*c, deles, erro)) {
            std::fprintf(stderr, "abrir: %s\n", qPrintable(erro));
            std::exit(1);
        }
    });
    const Medida abrirUnzip = melhor(rodadas, [&] {
        // -o overwrites without asking, so later rounds do not stall on a prompt; the output goes
        // to a separate folder, away from the work files.
        rodar(unzip,
              {QStringLiteral("-q"), QStringLiteral("-o"), deles, QStringLiteral("-d"), extraidos},
              Pasta::programa());
    });

    // Sizes of the archives left by the last rounds, so the two compressors can be compared on
    // output size as well.
    std::printf("Tamanho: Vexilo %.1f MB, zip %.1f MB\n\n",
                double(QFileInfo(nosso).size()) / (1 << 20),
                double(QFileInfo(deles).size()) / (1 << 20));
    linha("Salvar", salvar, salvarZip);
    linha("Abrir", abrir, abrirUnzip);
    std::printf(
        "         (ler e conferir o zip: %lld ms; o resto é gravar os arquivos de trabalho)\n",
        soLer);
    return 0;
}
