// Preparação da campanha: 100.000 destinatários com 3 colunas de personalização, uma
// mensagem por destinatário, texto aleatório (10 blocos), rastreamento ligado (todas as
// opções, cliques assinados), rodapé de descadastramento, duas imagens embutidas de 30 KB,
// formato HTML e texto. Mede o tempo de parede da preparação inteira (linha de preparação,
// status de volta à lista) e o quanto a memória residente sobe durante ela, contra a
// gravação simples (com buffer) dos mesmos bytes na mesma execução. Metas: razão de no
// máximo 3; a subida da memória não cresce com o tamanho da lista (nenhuma mensagem fica
// na memória depois de gravada): roda com um décimo da lista e compara.
//
//   bench_preparacao [destinatários]   (padrão 100000)

#include "compose/CLNegGrid.h"
#include "core/NotificadorRoteiro.h"
#include "core/Pasta.h"
#include "core/plataforma.h"
#include "lists/ListaTrabalho.h"
#include "sending/MensagemMime.h"
#include "sending/PreparacaoCampanha.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <cstdio>

namespace {

// Returns HTML that points at logo.png and foto.jpg by absolute path under pasta. It has ten
// paragraphs, one per spin block, and each holds a link whose query carries #produto. The padding
// loop checks the size before it appends, so the result can end up a little over 10*1024
// characters.
QString htmlCampanha(const QString& pasta) {
    QString h =
        QStringLiteral("<html><body><img src=\"%1/logo.png\"><p>Olá #nome, de [[cidade]]!</p>")
            .arg(pasta);
    // Ten alternative groups in {a|b|c} form, one per paragraph, which makes the random text have
    // ten blocks.
    const char* blocos[] = {
        "{Olá|Oi|Bom dia}",         "{oferta|promoção|ocasião}",     "{imperdível|única|especial}",
        "{hoje|agora|esta semana}", "{Aproveite|Não perca}",         "{descontos|preços baixos}",
        "{em toda a loja|no site}", "{frete grátis|entrega rápida}", "{Compre já|Garanta o seu}",
        "{Até logo|Abraços}"};
    for (const char* b : blocos)
        h += QStringLiteral("<p>%1 para #produto: <a href=\"https://loja.exemplo.com.br/p?id=7&amp;"
                            "c=#produto\">ver</a></p>\n")
                 .arg(QString::fromUtf8(b));
    while (h.size() < 10 * 1024)
        h += QStringLiteral("<p>Ofertas imperdíveis em toda a loja, só nesta semana. "
                            "Aproveite os descontos de até 50% em mais de mil produtos.</p>\n");
    return h + QStringLiteral("<img src=\"%1/foto.jpg\"></body></html>").arg(pasta);
}

// Writes a buffer whose bytes are computed from the index and the seed, so the two images built
// with seeds 1 and 2 differ. It returns false if the file does not open or if the write comes up
// short.
bool gravarBytes(const QString& caminho, int tamanho, int semente) {
    QByteArray b(tamanho, '\0');
    for (int i = 0; i < tamanho; ++i)
        b[i] = char((i * 131 + semente) ^ (i >> 3));
    QFile f(caminho);
    return f.open(QIODevice::WriteOnly) && f.write(b) == b.size();
}

struct Medida {
    double segundos = 0;
    qint64 bytes = 0;
    // Peak minus the reading taken before the run, not the final reading, so memory freed before
    // the end still counts.
    qint64 subidaMemoria = 0; // bytes acima do que havia antes de começar
    // Taken from the preparation's own summary; main checks it against n.
    int mensagens = 0;
};

// Builds an n-row list, times one full preparation from EnviaParaOutbox until esperar returns, and
// tracks peak resident memory, which is sampled every 20 ms and read once more at the end. On any
// failure it returns a Medida with every field zero, and main treats that as a failed run because
// mensagens will not equal n.
Medida preparar(int n, const QString& pasta) {
    ListaTrabalho lista;
    // Columns 2 to 5 are filled below; the two inserted here hold the city and product values.
    lista.inserirColuna(QStringLiteral("#cidade"), 100);
    lista.inserirColuna(QStringLiteral("#produto"), 100);
    // The rows are appended between iniciarLote and terminarLote, which brackets the bulk insert.
    lista.iniciarLote();
    for (int i = 1; i <= n; ++i) {
        const int r = lista.acrescentarLinha();
        lista.setCelula(r, 2, QStringLiteral("cliente%1@destino.test").arg(i));
        lista.setCelula(r, 3, QStringLiteral("Cliente %1").arg(i));
        // i % 500 and i % 97 repeat values, so only 500 cities and 97 products appear however long
        // the list is.
        lista.setCelula(r, 4, QStringLiteral("Cidade %1").arg(i % 500));
        lista.setCelula(r, 5, QStringLiteral("produto-%1").arg(i % 97));
    }
    lista.terminarLote();
    lista.removerLinha(1);

    EntradaPreparacao e;
    e.html = htmlCampanha(pasta);
    e.assunto = QStringLiteral("{Oferta|Promoção} para [[nome]]");
    e.versaoTexto = QStringLiteral("Olá [[nome]], {veja|confira} as ofertas de #produto.");
    e.formato = 1;
    e.nomeRemetente = QStringLiteral("Loja Exemplo");
    e.emailResposta = QStringLiteral("sac@loja.test");
    e.rastreamento.ativo = e.rastreamento.incluirEmail = e.rastreamento.incluirNome = true;
    e.rastreamento.incluirCampanha = true;
    e.rastreamento.user = QStringLiteral("42");
    e.baseRastreamento = QStringLiteral("https://servicos.exemplo.com.br");
    e.segredoRastreamento = QString(64, QLatin1Char('a'));
    e.usarDescadastramento = true;
    e.codigoDescadastramento = QStringLiteral("ABC123DEF456");
    e.textoDescadastramento =
        QStringLiteral("Para sair, <a href=\"[[link_descadastro]]?action=4&email=[[email]]&"
                       "idlista=1&coduser=#coduser\">clique aqui</a>");
    e.paginaDescadastramento = QStringLiteral("https://servicos.exemplo.com.br/sair");

    CLNegGrid grid(1);
    PreparacaoCampanha p(lista, nullptr, grid);
    // The baseline is taken after the list is built, so the list's own memory is not part of
    // subidaMemoria.
    const qint64 antes = plataforma::memoriaResidente();
    qint64 pico = antes;
    QTimer amostra;
    // The lambda captures pico by reference; it only runs when the timer fires while the wait
    // below lets timer events through.
    QObject::connect(&amostra, &QTimer::timeout,
                     [&] { pico = std::max(pico, plataforma::memoriaResidente()); });
    amostra.start(20);
    QElapsedTimer relogio;
    relogio.start();
    Medida m;
    if (!p.EnviaParaOutbox(e, 1) || !p.esperar())
        return m;
    m.segundos = relogio.nsecsElapsed() / 1e9;
    // A last reading catches growth after the final timer tick, which a short run may not get at
    // all.
    pico = std::max(pico, plataforma::memoriaResidente());
    m.subidaMemoria = pico - antes;
    m.mensagens = p.ultimoResumo().mensagens;
    return m;
}

// Every file is a prefix of one buffer sized to the largest message, with a newline every 78
// bytes. Building the buffer happens before the clock starts. It returns -1 if a file fails to
// open, and main's simples <= 0 check turns that into exit code 1.
double gravarSimples(const QString& pasta, const std::vector<qint64>& tamanhos, qint64& bytes) {
    const QString destino = pasta + QStringLiteral("/simples");
    QDir().mkpath(destino);
    qint64 maior = 0;
    for (qint64 t : tamanhos)
        maior = std::max(maior, t);
    QByteArray conteudo(maior, 'x');
    for (qint64 i = 0; i < maior; i += 78)
        conteudo[i] = '\n';
    bytes = 0;
    QElapsedTimer relogio;
    relogio.start();
    for (size_t i = 0; i < tamanhos.size(); ++i) {
        QFile f(destino + QStringLiteral("/123456789-%1-Oferta.email").arg(i));
        if (!f.open(QIODevice::WriteOnly))
            return -1;
        f.write(conteudo.constData(), tamanhos[i]);
        bytes += tamanhos[i];
    }
    return relogio.nsecsElapsed() / 1e9;
}

// Lists only *.email files in the outbox folder, with full paths.
QStringList arquivosCaixa() {
    QStringList r;
    const QDir d(Pasta::caixaSaida());
    for (const QString& n : d.entryList({QStringLiteral("*.email")}, QDir::Files))
        r << d.filePath(n);
    return r;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    // There is a floor of 100, so the small run has at least 10 recipients; a non-numeric argument
    // makes atoi return 0, which becomes 100.
    const int n = argc > 1 ? std::max(100, atoi(argv[1])) : 100000;
    NotificadorRoteiro notif;
    // The notifier and MensagemMime are set up once, before both runs share them.
    instalarNotificador(&notif);
    MensagemMime::iniciar();

    // Primeiro um décimo da lista, para comparar a subida da memória.
    Medida pequena;
    {
        // The small run gets its own temporary folder, which is deleted when the block ends,
        // before the full run starts in a fresh one.
        QTemporaryDir dir;
        Pasta::definir(dir.path());
        if (!gravarBytes(dir.filePath(QStringLiteral("logo.png")), 30 * 1024, 1) ||
            !gravarBytes(dir.filePath(QStringLiteral("foto.jpg")), 30 * 1024, 2))
            return 1;
        // Only its memory rise is used, and its message count is not checked.
        pequena = preparar(n / 10, dir.path());
    }
    QTemporaryDir dir;
    Pasta::definir(dir.path());
    if (!gravarBytes(dir.filePath(QStringLiteral("logo.png")), 30 * 1024, 1) ||
        !gravarBytes(dir.filePath(QStringLiteral("foto.jpg")), 30 * 1024, 2))
        return 1;
    const Medida m = preparar(n, dir.path());
    if (m.mensagens != n) {
        std::fprintf(stderr, "só %d de %d mensagens\n", m.mensagens, n);
        return 1;
    }
    // Os tamanhos, e a caixa sai do disco antes da referência (100 mil mensagens com duas
    // imagens são uns 10 GB).
    std::vector<qint64> tamanhos;
    qint64 bytes = 0;
    // Each outbox file is measured and then deleted right away, so the outbox and the reference
    // copy never sit on disk together.
    for (const QString& a : arquivosCaixa()) {
        tamanhos.push_back(QFileInfo(a).size());
        bytes += tamanhos.back();
        QFile::remove(a);
    }
    qint64 bytesSimples = 0;
    const double simples = gravarSimples(dir.path(), tamanhos, bytesSimples);
    if (simples <= 0)
        return 1;
    // A ratio over 3 prints ACIMA, but the exit code stays 0; the memory comparison below is
    // printed with no verdict.
    const double razao = m.segundos / simples;
    std::printf("preparação: %d destinatários, %.1f MB gravados\n", n, bytes / 1e6);
    std::printf("  preparar (linha à parte, status na lista): %8.3f s  %8.0f mensagens/s\n",
                m.segundos, n / m.segundos);
    std::printf("  gravação simples dos mesmos bytes:          %8.3f s  %8.0f arquivos/s\n",
                simples, n / simples);
    std::printf("  razão: %.2f (meta: no máximo 3) %s\n", razao, razao <= 3.0 ? "OK" : "ACIMA");
    std::printf("  subida da memória: %.1f MB com %d, %.1f MB com %d\n",
                pequena.subidaMemoria / 1e6, n / 10, m.subidaMemoria / 1e6, n);
    return 0;
}
