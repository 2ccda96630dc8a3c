// O envio sem janela ("vexilo enviar --esperar"): uma campanha de 10.000 mensagens, um
// destinatário cada, com personalização e texto aleatório, preparada e entregue a um
// servidor SMTP local (TLS, AUTH, sem gravar as mensagens), contra a preparação da rota da
// janela ("Enviar agora": PreparacaoCampanha sozinha, sem caixa de saída) na mesma
// execução, com a mesma lista e a mesma mensagem. O núcleo é o mesmo: a preparação sem
// janela (sem --esperar) tem meta de razão ≈ 1; com --esperar, o tempo é o da entrega (a
// vazão da caixa de saída, medida por bench_caixa_saida), e a razão sai só para registro.
//
//   bench_semjanela [mensagens] [processos]   (padrão 10000 e 10)

#include "../tests/peers/ServidorSmtp.h"
#include "compose/CLNegGrid.h"
#include "core/NotificadorTerminal.h"
#include "core/Pasta.h"
#include "database/TdtmBanco.h"
#include "exclusion/ConfiguracoesDescadastramento.h"
#include "exclusion/TdtmUnsubscribe.h"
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
#include <cstdio>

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

    // O projeto e a mesma lista para a rota da janela.
    ConteudoProjeto projeto;
    projeto.mensagemHtml = kHtml.toUtf8();
    QByteArray lista = "*;#email;#nome\r\n";
    ListaTrabalho listaJanela;
    listaJanela.iniciarLote();
    for (int i = 1; i <= total; ++i) {
        const QString email = QStringLiteral("cliente%1@destino.test").arg(i);
        const QString nome = QStringLiteral("Cliente %1").arg(i);
        lista += ";" + email.toUtf8() + ";" + nome.toUtf8() + "\r\n";
        const int r = listaJanela.acrescentarLinha();
        listaJanela.setCelula(r, ListaTrabalho::colBase, email);
    }
    listaJanela.terminarLote();
    listaJanela.removerLinha(1);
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

    // 1. A rota da janela: só a preparação.
    EntradaPreparacao e;
    e.html = kHtml;
    e.assunto = campos.assunto;
    e.nomeRemetente = campos.nomeRemetente;
    e.formato = 0;
    QElapsedTimer t;
    t.start();
    {
        PreparacaoCampanha p(listaJanela, nullptr, CLNegGrid::instancia());
        p.EnviaParaOutbox(e, 1);
        p.esperar();
    }
    const double janela = double(t.nsecsElapsed()) / 1e9;
    limparCaixa();

    // 2. Sem janela, só a preparação (sem --esperar): o mesmo núcleo, mais a leitura da
    // lista do projeto e as conferências.
    OpcoesEnvio op;
    op.projeto = QStringLiteral("bench.zip");
    t.restart();
    {
        EnvioSemJanela soFila(op, listas, descadastramento, nullptr, notificador, saida);
        soFila.executar(projeto, QStringLiteral("bench.zip"));
    }
    const double soPreparacao = double(t.nsecsElapsed()) / 1e9;
    limparCaixa();

    // 3. Sem janela: preparação e entrega.
    op.esperar = true;
    EnvioSemJanela envio(op, listas, descadastramento, nullptr, notificador, saida);
    t.restart();
    const int codigo = envio.executar(projeto, QStringLiteral("bench.zip"));
    const double semJanela = double(t.nsecsElapsed()) / 1e9;
    const ResumoEnvio& r = envio.resumo();
    qint64 desde = 0;
    const int chegadas = int(smtp.chegadas(&desde).size());

    std::printf("mensagens: %d, processos: %d\n", total, processos);
    std::printf("preparação da janela (Enviar agora): %.2f s\n", janela);
    std::printf("sem janela, só a preparação:         %.2f s (razão %.2f, meta ≈ 1)\n",
                soPreparacao, soPreparacao / janela);
    std::printf("sem janela, preparação + entrega:   %.2f s (código %d; enviados %d, aguardando "
                "%d, falhas %d; o servidor contou %d)\n",
                semJanela, codigo, r.enviados, r.aguardando, r.falhas, chegadas);
    std::printf("razão sem janela com entrega / preparação da janela: %.2f (%.0f mensagens/s "
                "entregues)\n",
                semJanela / janela, total / semJanela);
    instalarNotificador(nullptr);
    return codigo == 0 && r.enviados == total ? 0 : 1;
}
