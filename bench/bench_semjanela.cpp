// O envio sem janela ("vexilo enviar --esperar"): uma campanha de 10.000 mensagens, um
// destinatário cada, com personalização e texto aleatório, preparada e entregue a um
// servidor SMTP local (TLS, AUTH, sem gravar as mensagens), contra a preparação da rota da
// janela ("Enviar agora": PreparacaoCampanha sozinha, sem caixa de saída) na mesma
// execução. As duas rotas preparam a mesma coisa: a lista da janela é a do projeto,
// carregada pela mesma importação (com as mesmas colunas), e a entrada dela é a que o
// envio sem janela monta (EnvioCampanha::montarEntrada, com o mesmo rastreamento, rodapé e
// conversão de acentos). O núcleo é o mesmo: a preparação sem janela (sem --esperar) tem
// meta de razão ≈ 1. Ela inclui o que a janela já fez antes do clique (ler a lista do
// projeto e conferir): essa parte sai medida à parte, e a razão também sai sem ela. Com
// --esperar, o tempo é o da entrega (a vazão da caixa de saída, medida por
// bench_caixa_saida), e a razão sai só para registro.
//
// Cada medida é a mediana de algumas rodadas, alternando as rotas.
//
//   bench_semjanela [mensagens] [processos] [rodadas]   (padrão 10000, 10 e 3)

#include "../tests/peers/ServidorSmtp.h"
#include "compose/CLNegGrid.h"
#include "core/ArquivoTexto.h"
#include "core/NotificadorTerminal.h"
#include "core/Pasta.h"
#include "database/TdtmBanco.h"
#include "exclusion/ConfiguracoesDescadastramento.h"
#include "exclusion/TdtmUnsubscribe.h"
#include "lists/EscolhaArquivos.h"
#include "lists/HistoricoListas.h"
#include "lists/ImportacaoLista.h"
#include "lists/ListaTrabalho.h"
#include "projeto/EnvioSemJanela.h"
#include "records/CatalogoOutbox.h"
#include "records/LastConfigs.h"
#include "records/NegConfig.h"
#include "sending/CLConta.h"
#include "sending/CLNegEmail.h"
#include "sending/PreparacaoCampanha.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

class SaidaMuda : public SaidaTerminal {
public:
    void saida(const QString& l) override { ultima = l; }
    void erro(const QString& l) override { std::fprintf(stderr, "%s\n", qPrintable(l)); }
    QString ultima;
};

const QString kHtml =
    QStringLiteral("<html><body><p>{Olá|Oi} #nome,</p><p>Veja a {oferta|promoção} "
                   "de hoje em <a href=\"https://loja.exemplo.com.br/p?id=7\">"
                   "nossa loja</a>.</p></body></html>");

// Sem janelas de escolher arquivo: a lista vem do projeto.
class SemEscolha : public EscolhaArquivos {
public:
    QStringList abrir(const QString&, const QString&, const QStringList&, bool) override {
        return {};
    }
    QString salvar(const QString&, const QString&, const QStringList&) override { return {}; }
};

double mediana(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

void limparCaixa() {
    QDir d(Pasta::caixaSaida());
    for (const QString& n : d.entryList(QDir::Files))
        d.remove(n);
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const int total = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 10000;
    const int processos = argc > 2 ? QString::fromLocal8Bit(argv[2]).toInt() : 10;
    const int rodadas = std::max(1, argc > 3 ? QString::fromLocal8Bit(argv[3]).toInt() : 3);
    QTemporaryDir base;
    Pasta::definir(base.path());
    QDir().mkpath(base.filePath(QStringLiteral("config")));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(base.filePath(QStringLiteral("config"))));
    SaidaMuda saida;
    NotificadorTerminal notificador(saida, 1000000);
    instalarNotificador(&notificador);

    QString erro;
    const QString certs = base.filePath(QStringLiteral("certs"));
    QDir().mkpath(certs);
    if (!ServidorSmtp::gerarCertificados(certs, &erro)) {
        std::fprintf(stderr, "certificados: %s\n", qPrintable(erro));
        return 1;
    }
    ServidorSmtp smtp(base.filePath(QStringLiteral("smtp")), certs);
    OpcoesServidorSmtp o;
    o.modo = QStringLiteral("implicito");
    o.usuarios.insert(QStringLiteral("conta"), QStringLiteral("Senha-Do-Envio-7"));
    o.exigirAuth = true;
    o.descartar = true;
    o.limiteS = 3600;
    if (!smtp.iniciar(o)) {
        std::fprintf(stderr, "%s\n", qPrintable(smtp.erro()));
        return 1;
    }
    smtp.confiarNaCA();
    CLConta conta;
    conta.SalvarConta(QStringLiteral("loja@loja.test"), QStringLiteral("127.0.0.1"),
                      QString::number(smtp.porta()), QStringLiteral("conta"),
                      QStringLiteral("Senha-Do-Envio-7"), {}, {}, {}, {}, {}, {}, 1000000, 1000000,
                      0, 0, QStringLiteral("Disponível"), CLConta::dataZero(), QStringLiteral("-1"),
                      {});
    NegConfig cfg;
    CatalogoOutbox::abrir(cfg);
    CatalogoOutbox::ajustaConfigs(cfg);
    cfg.setConfigById(QStringLiteral("1"), QString::number(processos));
    cfg.setConfigById(QStringLiteral("2"), CatalogoOutbox::textoEstado(false));
    cfg.setConfigById(QStringLiteral("3"), QStringLiteral("0"));

    TdtmBanco banco;
    banco.DataModuleCreate();
    TdtmUnsubscribe listas;
    ConfiguracoesDescadastramento descadastramento;

    // O projeto.
    ConteudoProjeto projeto;
    projeto.mensagemHtml = kHtml.toUtf8();
    QByteArray lista = "*;#email;#nome\r\n";
    for (int i = 1; i <= total; ++i)
        lista += QStringLiteral(";cliente%1@destino.test;Cliente %1\r\n").arg(i).toUtf8();
    projeto.destinatarios = lista;
    CamposCampanha campos;
    campos.assunto = QStringLiteral("{Oferta|Promoção} para [[nome]]");
    campos.nomeRemetente = QStringLiteral("Loja");
    campos.formatoMensagem = 0;
    const QString arq = base.filePath(QStringLiteral("lastconfigs-projeto.txt"));
    LastConfigs::gravar(campos, arq);
    QFile f(arq);
    f.open(QIODevice::ReadOnly);
    projeto.configuracoes = f.readAll();

    // A rota da janela começa com o projeto já aberto: a lista na grade (a mesma
    // importação, as mesmas colunas) e a entrada que "Enviar agora" monta para esta
    // campanha, que é a que o envio sem janela monta.
    ListaTrabalho listaJanela;
    {
        HistoricoListas historico;
        SemEscolha escolha;
        ImportacaoLista importacao(listaJanela, historico, escolha);
        listaJanela.gridZerar();
        importacao.colarCheck(ArquivoTexto::decodificar(projeto.destinatarios));
    }
    OpcoesEnvio op;
    op.projeto = QStringLiteral("bench.zip");
    std::optional<EntradaPreparacao> entrada;
    {
        EnvioSemJanela montagem(op, listas, descadastramento, nullptr, notificador, saida);
        entrada = montagem.entradaPreparacao(projeto);
    }
    if (!entrada || listaJanela.RowCount() - 1 != total) {
        std::fprintf(stderr, "a entrada da rota da janela não pôde ser montada\n");
        return 1;
    }

    // Rodadas alternadas: 1. a rota da janela, só a preparação; 2. sem janela, só montar a
    // entrada (ler a lista do projeto e conferir); 3. sem janela, tudo sem --esperar.
    std::vector<double> janela, soEntrada, soPreparacao;
    for (int k = 0; k < rodadas; ++k) {
        QElapsedTimer t;
        t.start();
        {
            PreparacaoCampanha p(listaJanela, nullptr, CLNegGrid::instancia());
            p.EnviaParaOutbox(*entrada, 1);
            p.esperar();
            if (p.ultimoResumo().mensagens != total) {
                std::fprintf(stderr, "a rota da janela preparou %d mensagens, não %d\n",
                             p.ultimoResumo().mensagens, total);
                return 1;
            }
        }
        janela.push_back(double(t.nsecsElapsed()) / 1e9);
        limparCaixa();
        // A preparação marca o status das linhas: a próxima rodada começa igual.
        listaJanela.iniciarLote();
        for (int r = 1; r < listaJanela.RowCount(); ++r)
            listaJanela.setCelula(r, ListaTrabalho::colStatus, QString());
        listaJanela.terminarLote();

        t.restart();
        {
            EnvioSemJanela montagem(op, listas, descadastramento, nullptr, notificador, saida);
            if (!montagem.entradaPreparacao(projeto))
                return 1;
        }
        soEntrada.push_back(double(t.nsecsElapsed()) / 1e9);

        t.restart();
        {
            EnvioSemJanela soFila(op, listas, descadastramento, nullptr, notificador, saida);
            if (soFila.executar(projeto, QStringLiteral("bench.zip")) != 0 ||
                soFila.resumo().mensagens != total) {
                std::fprintf(stderr, "sem janela: %d mensagens, não %d\n",
                             soFila.resumo().mensagens, total);
                return 1;
            }
        }
        soPreparacao.push_back(double(t.nsecsElapsed()) / 1e9);
        limparCaixa();
    }
    const double tJanela = mediana(janela);
    const double tEntrada = mediana(soEntrada);
    const double tSemJanela = mediana(soPreparacao);

    // 4. Sem janela: preparação e entrega (uma vez: o tempo é o da entrega).
    op.esperar = true;
    EnvioSemJanela envio(op, listas, descadastramento, nullptr, notificador, saida);
    QElapsedTimer t;
    t.start();
    const int codigo = envio.executar(projeto, QStringLiteral("bench.zip"));
    const double semJanela = double(t.nsecsElapsed()) / 1e9;
    const ResumoEnvio& r = envio.resumo();
    qint64 desde = 0;
    const int chegadas = int(smtp.chegadas(&desde).size());

    std::printf("mensagens: %d, processos: %d, mediana de %d rodadas\n", total, processos, rodadas);
    std::printf("preparação da janela (Enviar agora):     %.2f s\n", tJanela);
    std::printf("sem janela, só a preparação:             %.2f s (razão %.2f, meta ≈ 1)\n",
                tSemJanela, tSemJanela / tJanela);
    std::printf("  dela, ler a lista do projeto e conferir: %.2f s; sem isso, %.2f s (razão "
                "%.2f)\n",
                tEntrada, tSemJanela - tEntrada, (tSemJanela - tEntrada) / tJanela);
    std::printf("sem janela, preparação + entrega:       %.2f s (código %d; enviados %d, "
                "aguardando %d, falhas %d; o servidor contou %d)\n",
                semJanela, codigo, r.enviados, r.aguardando, r.falhas, chegadas);
    std::printf("razão sem janela com entrega / preparação da janela: %.2f (%.0f mensagens/s "
                "entregues)\n",
                semJanela / tJanela, total / semJanela);
    instalarNotificador(nullptr);
    return codigo == 0 && r.enviados == total ? 0 : 1;
}
