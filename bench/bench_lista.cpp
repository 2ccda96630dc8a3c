// Lista de trabalho com um milhão de linhas × 4 colunas: preencher, ordenar pelo
// endereço, marcar tudo, condenar metade e confirmar a exclusão. Imprime o tempo de cada
// passo e o pico de memória (VmHWM). A ordenação é comparada com "sort -f" sobre os
// mesmos endereços gravados num arquivo, na mesma execução.
//
// Metas: pico abaixo de 400 MB; ordenação no máximo 2 × "sort -f"; o resto abaixo de 2 s.
//
// Uso: bench_lista [linhas]

#include "lists/ColacaoLista.h"
#include "lists/ListaTrabalho.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTextStream>
#include <cstdio>

namespace {

qint64 picoMemoriaKb() {
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    const QList<QByteArray> linhas = f.readAll().split('\n');
    for (const QByteArray& l : linhas)
        if (l.startsWith("VmHWM:"))
            return l.mid(6).trimmed().split(' ').value(0).toLongLong();
    return -1;
}

// Endereços parecidos com os de uma lista brasileira de verdade: letras, dígitos, pontos,
// maiúsculas de vez em quando, meia dúzia de provedores.
QString endereco(QRandomGenerator& r) {
    static const char* const dominios[] = {"gmail.com",   "hotmail.com",    "yahoo.com.br",
                                           "uol.com.br",  "bol.com.br",     "terra.com.br",
                                           "outlook.com", "empresa.com.br", "ig.com.br",
                                           "globo.com",   "live.com",       "escola.edu.br"};
    static const char letras[] = "abcdefghijklmnopqrstuvwxyz._0123456789";
    QString s;
    const int n = 5 + int(r.bounded(10));
    for (int i = 0; i < n; ++i)
        s += QLatin1Char(letras[r.bounded(int(sizeof(letras) - 1))]);
    if (r.bounded(10) < 3)
        s[0] = s[0].toUpper();
    s += QString::number(r.bounded(1000));
    s += QLatin1Char('@');
    s += QLatin1String(dominios[r.bounded(int(std::size(dominios)))]);
    return s;
}

QString nome(QRandomGenerator& r) {
    static const char* const nomes[] = {"João",  "Maria",  "José",     "Ana",   "Antônio",
                                        "Luíza", "Carlos", "Fernanda", "Paulo", "Conceição",
                                        "Pedro", "Márcia", "Lucas",    "Júlia", "Sebastião"};
    return QString::fromUtf8(nomes[r.bounded(int(std::size(nomes)))]);
}

void imprimir(const char* passo, qint64 ms, qint64 metaMs) {
    std::printf("%-34s %8lld ms   (meta < %lld ms) %s\n", passo, ms, metaMs,
                ms < metaMs ? "ok" : "ACIMA DA META");
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const int linhas = argc > 1 ? QByteArray(argv[1]).toInt() : 1000000;
    QRandomGenerator r(20240611);
    QElapsedTimer t;

    ListaTrabalho lista;
    std::printf("Lista de trabalho: %d linhas x 4 colunas\n\n", linhas);

    // 0. Só gerar os textos, para saber quanto do "preencher" é do próprio bench
    {
        QRandomGenerator g(20240611);
        t.start();
        qsizetype total = 0;
        for (int i = 0; i < linhas; ++i)
            total += endereco(g).size() + nome(g).size();
        std::printf("%-34s %8lld ms   (%lld caracteres; só o gerador do bench)\n",
                    "gerar os textos", t.elapsed(), static_cast<long long>(total));
    }

    // 1. Preencher (como uma importação: um lote, um aviso à tela)
    t.start();
    lista.iniciarLote();
    for (int i = 0; i < linhas; ++i) {
        const int l = lista.acrescentarLinha();
        lista.setCelula(l, ListaTrabalho::colBase, endereco(r));
        lista.setCelula(l, 3, nome(r));
    }
    lista.terminarLote();
    lista.removerLinha(1); // a linha vazia da lista nova
    const qint64 msPreencher = t.elapsed();
    imprimir("preencher", msPreencher, 2000);

    // 2. Referência: "sort -f" sobre os mesmos endereços
    QTemporaryDir pasta;
    const QString arquivo = pasta.filePath(QStringLiteral("enderecos.txt"));
    {
        QFile f(arquivo);
        if (!f.open(QIODevice::WriteOnly)) {
            std::fprintf(stderr, "não consegui gravar %s\n", qPrintable(arquivo));
            return 1;
        }
        QByteArray bloco;
        for (int l = 1; l < lista.RowCount(); ++l) {
            bloco += lista.celula(l, ListaTrabalho::colBase).toUtf8();
            bloco += '\n';
            if (bloco.size() > (1 << 20)) {
                f.write(bloco);
                bloco.clear();
            }
        }
        f.write(bloco);
    }
    // O melhor de três execuções: a referência fica o mais rápida possível (a razão
    // não melhora por um "sort" azarado).
    const QString sortExe = QStandardPaths::findExecutable(QStringLiteral("sort"));
    qint64 msSortF = -1;
    for (int vez = 0; vez < 3; ++vez) {
        QProcess sort;
        sort.setStandardOutputFile(QProcess::nullDevice());
        t.restart();
        sort.start(sortExe, {QStringLiteral("-f"), arquivo});
        if (!sort.waitForStarted() || !sort.waitForFinished(-1) || sort.exitCode() != 0) {
            std::fprintf(stderr, "sort -f falhou\n");
            return 1;
        }
        const qint64 ms = t.elapsed();
        msSortF = msSortF < 0 ? ms : std::min(msSortF, ms);
    }

    // 3. Ordenar pelo endereço
    t.restart();
    lista.SortStringGrid(ListaTrabalho::colBase, false);
    const qint64 msOrdenar = t.elapsed();
    std::printf("%-34s %8lld ms\n", "sort -f (referência)", msSortF);
    std::printf("%-34s %8lld ms   razão %.2f (meta <= 2.00) %s\n", "ordenar pelo endereço",
                msOrdenar, double(msOrdenar) / double(std::max<qint64>(1, msSortF)),
                msOrdenar <= 2 * msSortF ? "ok" : "ACIMA DA META");
    // Conferência: a ordem tem de ser a do QCollator (amostra de vizinhos).
    {
        const ColacaoLista& c = lista.colacao();
        int foraDeOrdem = 0;
        for (int l = 1; l + 1 < lista.RowCount(); l += 97)
            if (c.comparar(ColacaoLista::textoChave(lista.grade(), l, ListaTrabalho::colBase),
                           ColacaoLista::textoChave(lista.grade(), l + 1, ListaTrabalho::colBase)) >
                0)
                ++foraDeOrdem;
        std::printf("%-34s %8d %s\n", "vizinhos fora de ordem", foraDeOrdem,
                    foraDeOrdem == 0 ? "ok" : "ERRO");
    }

    // 4. Marcar tudo
    t.restart();
    lista.marcarTudo();
    const qint64 msMarcar = t.elapsed();
    imprimir("marcar tudo", msMarcar, 2000);

    // 5. Condenar metade (linhas pares marcadas) e confirmar
    t.restart();
    lista.cancelarMarcados();
    lista.iniciarLote();
    for (int l = 2; l < lista.RowCount(); l += 2)
        lista.selecionarLinha(l, true);
    lista.terminarLote();
    lista.deleteSelected();
    const qint64 msCondenar = t.elapsed();
    imprimir("condenar metade", msCondenar, 2000);

    const int antes = lista.RowCount() - 1;
    t.restart();
    lista.confirmarExclusao();
    const qint64 msConfirmar = t.elapsed();
    imprimir("confirmar a exclusão", msConfirmar, 2000);
    const int depois = lista.RowCount() - 1;
    std::printf("%-34s %8d -> %d %s\n", "linhas antes -> depois", antes, depois,
                depois == antes - antes / 2 ? "ok" : "ERRO");

    const qint64 pico = picoMemoriaKb();
    std::printf("\n%-34s %8lld MB   (meta < 400 MB) %s\n", "pico de memória (VmHWM)", pico / 1024,
                pico >= 0 && pico < 400 * 1024 ? "ok" : "ACIMA DA META");
    return 0;
}
