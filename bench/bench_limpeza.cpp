// Limpeza de uma lista grande: repetidos, sintaxe e listas de exclusão num milhão de
// linhas, cada um contra uma referência de linha de comando ou de laço simples medida na
// mesma execução; e a verificação de domínios pelo DNS (um dnsmasq local) com as
// perguntas em paralelo contra uma por vez.
//
//   repetidos ........ LimpezaLista::excluirRepetidos   x  sort -f | uniq -d
//   sintaxe .......... LimpezaLista::excluirInvalidos   x  grep -cE (o mesmo padrão)
//   listas exclusão .. excluirEmListasExclusao (100.000 entradas)  x  laço com unordered_set
//   domínios ......... VerificadorDominios, N no ar     x  o mesmo com uma por vez
//
// Meta: razão <= 2 nas três primeiras. Uso: bench_limpeza [linhas] [domínios]

#include "../tests/peers/DnsLocal.h"
#include "core/Pasta.h"
#include "exclusion/ConjuntoExclusao.h"
#include "lists/LimpezaLista.h"
#include "lists/ListaTrabalho.h"
#include "lists/VerificadorDominios.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <chrono>
#include <cstdio>
#include <string>
#include <unordered_set>
#include <vector>

namespace {

using Relogio = std::chrono::steady_clock;

double segundosDesde(Relogio::time_point inicio) {
    return std::chrono::duration<double>(Relogio::now() - inicio).count();
}

// Um endereço de uma lista "suja": 1 em 4 repete um anterior (às vezes em outra caixa),
// 1 em 25 tem sintaxe ruim.
std::vector<std::string> gerarEnderecos(int n) {
    QRandomGenerator rng(20261217);
    std::vector<std::string> r;
    r.reserve(std::size_t(n));
    for (int i = 0; i < n; ++i) {
        if (i > 10 && rng.bounded(4) == 0) {
            std::string e = r[rng.bounded(quint32(i))];
            if (rng.bounded(3) == 0 && !e.empty())
                e[0] = char(std::toupper(static_cast<unsigned char>(e[0])));
            r.push_back(e);
            continue;
        }
        std::string e =
            "cliente" + std::to_string(i) + "@empresa" + std::to_string(i % 5003) + ".com.br";
        switch (rng.bounded(25)) {
        case 0:
            e += ".";
            break;
        case 1:
            e.insert(3, "@");
            break;
        default:
            break;
        }
        r.push_back(std::move(e));
    }
    return r;
}

void carregar(ListaTrabalho& l, const std::vector<std::string>& e) {
    l.gridStart();
    l.iniciarLote();
    for (const std::string& s : e) {
        const int r = l.acrescentarLinha();
        l.setCelula(r, ListaTrabalho::colBase, QString::fromStdString(s));
    }
    l.terminarLote();
    l.removerLinha(1);
}

double rodarShell(const QString& comando) {
    const auto t = Relogio::now();
    QProcess p;
    p.start(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), comando});
    p.waitForFinished(-1);
    return segundosDesde(t);
}

void razao(const char* nome, double nosso, double referencia) {
    std::printf("%-28s vexilo %.3f s  referência %.3f s  razão %.2f %s\n", nome, nosso, referencia,
                nosso / referencia, nosso / referencia <= 2.0 ? "(ok)" : "(ACIMA)");
}

std::string minusculas(std::string s) {
    for (char& c : s)
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    return s;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const int linhas = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 1000000;
    const int dominios = argc > 2 ? QString::fromLocal8Bit(argv[2]).toInt() : 10000;
    QTemporaryDir pasta;
    if (!pasta.isValid())
        return 1;
    Pasta::definir(pasta.path());

    const std::vector<std::string> enderecos = gerarEnderecos(linhas);
    const QString arquivo = pasta.filePath(QStringLiteral("lista.txt"));
    {
        QFile f(arquivo);
        if (!f.open(QIODevice::WriteOnly))
            return 1;
        for (const std::string& e : enderecos) {
            f.write(e.data(), qint64(e.size()));
            f.write("\n", 1);
        }
    }
    std::printf("%d linhas\n", linhas);
    ListaTrabalho lista;
    LimpezaLista limpeza(lista);

    // Repetidos
    carregar(lista, enderecos);
    auto t = Relogio::now();
    const int repetidos = limpeza.excluirRepetidos(ListaTrabalho::colBase);
    const double tRep = segundosDesde(t);
    const double tSort = rodarShell(
        QStringLiteral("LC_ALL=C.UTF-8 sort -f '%1' | uniq -d > /dev/null").arg(arquivo));
    std::printf("  repetidos condenados: %d\n", repetidos);
    razao("repetidos", tRep, tSort);

    // Sintaxe: a ferramenta inteira (que termina ordenando a lista pelo status, para o
    // usuário ver as condenadas em cima) e só a verificação (sem a ordenação).
    double tSin = 1e9;
    double tSinSo = 1e9;
    int invalidos = 0;
    for (int vez = 0; vez < 2; ++vez) {
        carregar(lista, enderecos);
        t = Relogio::now();
        invalidos = limpeza.excluirInvalidos(ListaTrabalho::colBase);
        tSin = std::min(tSin, segundosDesde(t));
        carregar(lista, enderecos);
        limpeza.gOrdenarAoFim = false;
        t = Relogio::now();
        limpeza.excluirInvalidos(ListaTrabalho::colBase);
        tSinSo = std::min(tSinSo, segundosDesde(t));
        limpeza.gOrdenarAoFim = true;
    }
    double tGrep = 1e9;
    for (int vez = 0; vez < 2; ++vez)
        tGrep = std::min(tGrep, rodarShell(QStringLiteral("LC_ALL=C.UTF-8 grep -cE "
                                                          "'^[a-zA-Z0-9_.+-]+@[a-zA-Z0-9-]+\\.["
                                                          "a-zA-Z0-9-.]*[a-zA-Z0-9]+$' '%1' > "
                                                          "/dev/null")
                                               .arg(arquivo)));
    std::printf("  inválidos condenados: %d\n", invalidos);
    razao("sintaxe (com a ordenação)", tSin, tGrep);
    razao("sintaxe (só a verificação)", tSinSo, tGrep);

    // Listas de exclusão: 100.000 entradas, metade delas da própria lista.
    ConjuntoExclusao conjunto;
    std::unordered_set<std::string> enderecosRef;
    std::unordered_set<std::string> dominiosRef;
    for (int i = 0; i < 100000; ++i) {
        const std::string e = i % 2 == 0 ? enderecos[std::size_t(i) * 7 % enderecos.size()]
                                         : "fora" + std::to_string(i) + "@outro.com.br";
        conjunto.adicionar(QString::fromStdString(e));
        enderecosRef.insert(minusculas(e));
    }
    for (int i = 0; i < 50; ++i) {
        const std::string d = "empresa" + std::to_string(i * 97) + ".com.br";
        conjunto.adicionar(QString::fromStdString("*@" + d));
        dominiosRef.insert(d);
    }
    double tExc = 1e9;
    double tExcSo = 1e9;
    int excluidos = 0;
    for (int vez = 0; vez < 2; ++vez) {
        carregar(lista, enderecos);
        t = Relogio::now();
        excluidos = limpeza.excluirEmListasExclusao(conjunto);
        tExc = std::min(tExc, segundosDesde(t));
        carregar(lista, enderecos);
        limpeza.gOrdenarAoFim = false;
        t = Relogio::now();
        limpeza.excluirEmListasExclusao(conjunto);
        tExcSo = std::min(tExcSo, segundosDesde(t));
        limpeza.gOrdenarAoFim = true;
    }
    double tRef = 1e9;
    int achadosRef = 0;
    for (int vez = 0; vez < 2; ++vez) {
        t = Relogio::now();
        achadosRef = 0;
        for (const std::string& e : enderecos) {
            const std::string m = minusculas(e);
            const std::size_t p = m.find('@');
            achadosRef += enderecosRef.count(m) ||
                          dominiosRef.count(p == std::string::npos ? m : m.substr(p + 1));
        }
        tRef = std::min(tRef, segundosDesde(t));
    }
    std::printf("  na lista de exclusão: %d (referência %d)\n", excluidos, achadosRef);
    razao("exclusão (com a ordenação)", tExc, tRef);
    razao("exclusão (só a verificação)", tExcSo, tRef);

    // Domínios pelo DNS: metade com MX, um quarto só com A, um quarto inexistente.
    QString zona;
    QStringList nomes;
    for (int i = 0; i < dominios; ++i) {
        const QString d = QStringLiteral("d%1.bench").arg(i);
        nomes << d;
        if (i % 4 < 2)
            zona += QStringLiteral("mx-host=%1,mail.%1,10\n").arg(d);
        else if (i % 4 == 2)
            zona += QStringLiteral("host-record=%1,127.0.0.1\n").arg(d);
    }
    DnsLocal dns;
    if (!dns.iniciar(zona, {QStringLiteral("bench")})) {
        std::printf("domínios: sem dnsmasq (%s)\n", qPrintable(dns.erro()));
        return 0;
    }
    VerificadorDominios::Opcoes o;
    o.servidor = dns.endereco();
    o.tempoMs = 2000;
    // Uma por vez só numa amostra espalhada (um em cada sete): o total levaria minutos com
    // um servidor de verdade. O dnsmasq local responde em microssegundos e sozinho, então
    // aqui o paralelo quase não ganha; o ganho é o tempo de ida e volta de um servidor
    // real, que as perguntas em paralelo sobrepõem.
    QStringList amostra;
    for (qsizetype i = 0; i < nomes.size(); i += 7)
        amostra << nomes.at(i);
    const struct {
        int paralelas;
        const QStringList* dominios;
    } rodadas[] = {{64, &nomes}, {64, &amostra}, {1, &amostra}};
    for (const auto& r : rodadas) {
        o.paralelas = r.paralelas;
        VerificadorDominios v(o);
        VerificadorDominios::Controle c;
        t = Relogio::now();
        const auto res = v.verificar(*r.dominios, c);
        const double s = segundosDesde(t);
        int nao = 0;
        for (auto it = res.cbegin(); it != res.cend(); ++it)
            nao += it.value() == VerificadorDominios::Estado::naoRecebe;
        std::printf("domínios (%2d no ar): %lld em %.3f s = %.0f domínios/s, %d não recebem\n",
                    r.paralelas, qlonglong(r.dominios->size()), s, double(r.dominios->size()) / s,
                    nao);
    }
    return 0;
}
