// Teste de exclusão em volume: o envio e a limpeza de listas perguntam, destinatário por
// destinatário, se o endereço está numa lista de exclusão.
//
// Mede, na mesma execução e no mesmo banco:
//   1. emailJaExiste, uma consulta por endereço (com o índice do e-mail);
//   2. a forma em lote: a lista carregada uma vez num ConjuntoExclusao;
//   3. a referência de antes do índice: a mesma consulta sem ele (poucas, é lenta).
// e imprime testes por segundo e as razões. Meta: a forma em lote testa 1.000.000 de
// endereços em menos de 2 s.
//
// Uso: bench_exclusao [quantidade de testes] [tamanho da lista]

#include "core/Pasta.h"
#include "database/TdtmBanco.h"
#include "exclusion/ConjuntoExclusao.h"
#include "exclusion/TdtmUnsubscribe.h"

#include <QCoreApplication>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <chrono>
#include <cstdio>

namespace {

using Relogio = std::chrono::steady_clock;

double segundosDesde(Relogio::time_point inicio) {
    return std::chrono::duration<double>(Relogio::now() - inicio).count();
}

QString endereco(int i) {
    return QStringLiteral("cliente%1@empresa%2.com.br")
        .arg(i, 7, 10, QLatin1Char('0'))
        .arg(i % 997);
}
QString dominio(int i) {
    return QStringLiteral("dominio%1.com.br").arg(i, 5, 10, QLatin1Char('0'));
}

bool gravarLista(Sqlite::Conexao& con, qint64 lista, int quantos, int inicio) {
    Sqlite::Transacao t(con);
    Sqlite::Comando c = con.preparar(QStringLiteral(
        "insert into tbblacklist_det (id_blacklist, email, data, origem) values (:l, :e, "
        "'2024-01-01', 'manual')"));
    // Um em cada vinte é um domínio inteiro, como numa lista real com bloqueios de domínio.
    for (int i = 0; i < quantos; ++i) {
        c.reset();
        c.bind(QStringLiteral(":l"), lista);
        c.bind(QStringLiteral(":e"),
               i % 20 == 0 ? QStringLiteral("*@") + dominio(inicio + i) : endereco(inicio + i));
        if (!c.step())
            return false;
    }
    return t.confirmar();
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const int testes = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 1000000;
    const int tamanho = argc > 2 ? QString::fromLocal8Bit(argv[2]).toInt() : 100000;

    QTemporaryDir pasta;
    if (!pasta.isValid())
        return 1;
    Pasta::definir(pasta.path());
    TdtmBanco banco;
    banco.DataModuleCreate();
    if (!banco.usavel()) {
        std::fprintf(stderr, "bd.sdb não abriu\n");
        return 1;
    }
    TdtmUnsubscribe modulo;
    const qint64 lista = modulo.garantirLista(QStringLiteral("clientes"));
    const qint64 outra = modulo.garantirLista(QStringLiteral("outra"));
    // A lista medida e uma vizinha, para a consulta por lista ter o que descartar.
    if (!gravarLista(banco.conexao(), lista, tamanho, 0) ||
        !gravarLista(banco.conexao(), outra, tamanho / 5, tamanho)) {
        std::fprintf(stderr, "não gravou a lista\n");
        return 1;
    }

    // 40% endereços da lista (metade com maiúsculas), 20% de domínios bloqueados,
    // 40% de fora (metade com domínio parecido com os bloqueados).
    QRandomGenerator gerador(20240101);
    QStringList enderecos;
    enderecos.reserve(testes);
    for (int i = 0; i < testes; ++i) {
        const int r = int(gerador.bounded(100));
        const int n = int(gerador.bounded(tamanho));
        if (r < 40) {
            const int k = n - n % 20 + 1; // um endereço (não domínio) da lista
            enderecos << (r < 20 ? endereco(k) : endereco(k).toUpper());
        } else if (r < 60) {
            enderecos << QStringLiteral("contato%1@").arg(i) + dominio(n - n % 20);
        } else if (r < 80) {
            enderecos << QStringLiteral("fulano%1@naoesta.com.br").arg(i);
        } else {
            enderecos << QStringLiteral("x@sub.") + dominio(n - n % 20);
        }
    }

    modulo.emailJaExiste(lista, enderecos.first()); // cria o índice e prepara os comandos

    auto inicio = Relogio::now();
    qint64 achadosConsulta = 0;
    for (const QString& e : enderecos)
        achadosConsulta += modulo.emailJaExiste(lista, e);
    const double tConsulta = segundosDesde(inicio);

    inicio = Relogio::now();
    const ConjuntoExclusao conjunto = modulo.carregarConjunto(lista);
    const double tCarga = segundosDesde(inicio);
    qint64 achadosLote = 0;
    for (const QString& e : enderecos)
        achadosLote += conjunto.contem(e);
    const double tLote = segundosDesde(inicio);

    // Referência: sem o índice (como o banco era criado). Cada teste varre a tabela.
    banco.conexao().exec(QStringLiteral("drop index idx_tbblacklist_det_email"));
    const int testesSemIndice = qMin(testes, 500);
    inicio = Relogio::now();
    qint64 achadosSemIndice = 0;
    for (int i = 0; i < testesSemIndice; ++i)
        achadosSemIndice += modulo.emailJaExiste(lista, enderecos.at(i));
    const double tSemIndice = segundosDesde(inicio);
    qint64 esperadoSemIndice = 0;
    for (int i = 0; i < testesSemIndice; ++i)
        esperadoSemIndice += conjunto.contem(enderecos.at(i));

    const double porSegConsulta = testes / tConsulta;
    const double porSegLote = testes / tLote;
    const double porSegSemIndice = testesSemIndice / tSemIndice;
    std::printf("Lista de %d entradas (mais %d em outra lista); %d testes, %lld na lista\n",
                tamanho, tamanho / 5, testes, static_cast<long long>(achadosConsulta));
    std::printf("  sem índice (referência)   %12.0f testes/s  (%d testes em %.3f s)\n",
                porSegSemIndice, testesSemIndice, tSemIndice);
    std::printf("  emailJaExiste com índice  %12.0f testes/s  (%.3f s)\n", porSegConsulta,
                tConsulta);
    std::printf("  em lote (ConjuntoExclusao)%12.0f testes/s  (%.3f s, carga %.3f s)\n", porSegLote,
                tLote, tCarga);
    std::printf("  razão índice / sem índice: %.1fx\n", porSegConsulta / porSegSemIndice);
    std::printf("  razão lote / emailJaExiste: %.1fx\n", porSegLote / porSegConsulta);
    const bool concordam = achadosConsulta == achadosLote && achadosSemIndice == esperadoSemIndice;
    std::printf("  as formas concordam: %s\n", concordam ? "sim" : "NÃO");
    const double metaLote = tLote * 1000000.0 / testes;
    std::printf("  meta (lote, 1.000.000 em menos de 2 s): %.3f s por milhão -> %s\n", metaLote,
                metaLote < 2.0 ? "atingida" : "NÃO atingida");
    return concordam ? 0 : 2;
}
