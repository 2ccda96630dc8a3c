// Gravação da caixa de saída: 10.000 mensagens de um destinatário (HTML de 10 KB, versão
// texto, uma imagem embutida de 30 KB) montadas e gravadas como na preparação da
// campanha, contra a gravação simples (com buffer) do mesmo número de arquivos com os
// mesmos tamanhos, na mesma execução. Meta: razão de no máximo 3.

#include "core/Pasta.h"
#include "sending/CLNegEmail.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <cstdio>
#include <vector>

namespace {

constexpr int kMensagens = 10000;

QString htmlDe(int i) {
    QString h = QStringLiteral("<html><body><p>Olá, cliente %1! Promoção de verão.</p>"
                               "<img src=\"cid:img0\">")
                    .arg(i);
    while (h.size() < 10 * 1024)
        h += QStringLiteral("<p>Ofertas imperdíveis em toda a loja, só nesta semana. "
                            "Aproveite os descontos de até 50% em mais de mil produtos.</p>\n");
    return h + QStringLiteral("</body></html>");
}

QString textoDe(int i) {
    QString t = QStringLiteral("Olá, cliente %1! Promoção de verão.\n").arg(i);
    while (t.size() < 3 * 1024)
        t += QStringLiteral("Ofertas imperdíveis em toda a loja, só nesta semana.\n");
    return t;
}

struct Resultado {
    double segundos = 0;
    qint64 bytes = 0;
};

// Como a preparação: um objeto para a campanha toda, a primeira montagem cria as partes e
// as seguintes só trocam os textos.
Resultado gravarMensagens(const QString& imagem, std::vector<qint64>& tamanhos) {
    CLNegEmail neg;
    neg.newProjectCode();
    // Os textos são preparados antes: personalizar não é o que se mede aqui.
    std::vector<QString> htmls, textos;
    htmls.reserve(kMensagens);
    textos.reserve(kMensagens);
    for (int i = 0; i < kMensagens; ++i) {
        htmls.push_back(htmlDe(i));
        textos.push_back(textoDe(i));
    }
    const QStringList arquivos = {QStringLiteral("cid:img0=") + imagem};
    std::vector<QString> caminhos;
    caminhos.reserve(kMensagens);
    Resultado r;
    QElapsedTimer relogio;
    relogio.start();
    for (int i = 0; i < kMensagens; ++i) {
        if (!neg.setMessageMultipart(htmls[i], textos[i], arquivos)) {
            std::fprintf(stderr, "falha ao montar a mensagem %d\n", i);
            return r;
        }
        neg.setMessageConfig(QStringLiteral("Loja Exemplo"), QStringLiteral("sac@loja.test"),
                             QStringLiteral("Promoção de verão"),
                             QStringLiteral("cliente%1@destino.test").arg(i), QString());
        if (!neg.sendToOutbox()) {
            std::fprintf(stderr, "falha ao gravar a mensagem %d\n", i);
            return r;
        }
        caminhos.push_back(neg.ultimoArquivoGravado());
    }
    r.segundos = relogio.nsecsElapsed() / 1e9;
    // Os tamanhos são medidos depois, fora do tempo contado.
    for (const QString& c : caminhos)
        tamanhos.push_back(QFileInfo(c).size());
    for (qint64 t : tamanhos)
        r.bytes += t;
    return r;
}

// A referência: os mesmos tamanhos, gravados de uma vez com buffer, nomes do mesmo jeito.
Resultado gravarSimples(const QString& pasta, const std::vector<qint64>& tamanhos) {
    QDir().mkpath(pasta);
    qint64 maior = 0;
    for (qint64 t : tamanhos)
        maior = std::max(maior, t);
    QByteArray conteudo(maior, 'x');
    for (qint64 i = 0; i < maior; i += 78)
        conteudo[i] = '\n';
    Resultado r;
    QElapsedTimer relogio;
    relogio.start();
    for (size_t i = 0; i < tamanhos.size(); ++i) {
        QFile f(pasta + QStringLiteral("/123456789-%1-Promoção de verão.email").arg(i));
        if (!f.open(QIODevice::WriteOnly)) {
            std::fprintf(stderr, "falha ao gravar o arquivo simples %zu\n", i);
            return r;
        }
        f.write(conteudo.constData(), tamanhos[i]);
        r.bytes += tamanhos[i];
    }
    r.segundos = relogio.nsecsElapsed() / 1e9;
    return r;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    if (!dir.isValid())
        return 1;
    Pasta::definir(dir.path());

    QByteArray png(30 * 1024, '\0');
    for (int i = 0; i < png.size(); ++i)
        png[i] = char((i * 131) ^ (i >> 3));
    const QString imagem = dir.filePath(QStringLiteral("logo.png"));
    QFile f(imagem);
    if (!f.open(QIODevice::WriteOnly) || f.write(png) != png.size())
        return 1;
    f.close();

    std::vector<qint64> tamanhos;
    tamanhos.reserve(kMensagens);
    const Resultado vexilo = gravarMensagens(imagem, tamanhos);
    if (int(tamanhos.size()) != kMensagens)
        return 1;
    const Resultado simples = gravarSimples(dir.filePath(QStringLiteral("simples")), tamanhos);
    if (simples.segundos <= 0)
        return 1;

    const double porSegVexilo = kMensagens / vexilo.segundos;
    const double porSegSimples = kMensagens / simples.segundos;
    const double razao = vexilo.segundos / simples.segundos;
    std::printf("caixa de saída: %d mensagens, %.1f MB\n", kMensagens, vexilo.bytes / 1e6);
    std::printf("  montar e gravar (CLNegEmail): %8.3f s  %9.0f mensagens/s\n", vexilo.segundos,
                porSegVexilo);
    std::printf("  gravação simples com buffer:  %8.3f s  %9.0f arquivos/s\n", simples.segundos,
                porSegSimples);
    std::printf("  razão: %.2f (meta: no máximo 3) %s\n", razao, razao <= 3.0 ? "OK" : "ACIMA");
    return 0;
}
