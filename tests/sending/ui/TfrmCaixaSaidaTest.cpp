/*
 * Tests the main outbox window end to end, built through janela() with fast periods, the fixture
 * clock, and an opener that only records URLs. Notifier messages, text prompts and yes/no answers
 * go to the scripted gRoteiro. The window is normally started right away with operacoesIniciais();
 * a test can delay that to wire things up first. Small helpers click table cells and list items at
 * their on-screen rectangles, read model cells, find a configuration's row by its id, and count
 * notifier messages. The tests cover the process-count field, painting and editing of the
 * configuration grid, the pause banner, real deliveries to local SMTP servers, the status blink,
 * the actions window, campaign priority, the main-window summary, persisted checkboxes, and the
 * help, folder and Esc buttons.
 */
#include "sending/ui/TfrmCaixaSaida.h"

#include "../ControladorCaixaSaidaTeste.h"
#include "../RoteiroCaixaSaida.h"
#include "core/AbridorEnderecos.h"
#include "core/ui/TfrmMain.h"
#include "records/ModeloConfig.h"
#include "sending/ui/DelegadoConfig.h"
#include "sending/ui/ResumoNaJanelaPrincipal.h"
#include "sending/ui/TfrmCaixaSaidaAction.h"

#include <QCheckBox>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTableView>
#include <QTableWidget>
#include <QTest>
#include <QTreeWidgetItem>
#include <QUrl>

namespace {
// Anota o que a janela mandaria abrir, sem abrir nada.
class AbridorAnotado : public AbridorEnderecos {
public:
    QList<QUrl> urls;
    // Records each URL the window asks to open, so tests can check the folder button without
    // launching anything.
    void abrir(const QUrl& u) override { urls << u; }
};
} // namespace

class TfrmCaixaSaidaTeste : public CaixaSaidaTeste {
protected:
    void SetUp() override {
        CaixaSaidaTeste::SetUp();
        // Installed before any window exists, so even the first messages from operacoesIniciais()
        // land in gRoteiro.
        instalarNotificador(&gRoteiro);
    }
    void TearDown() override {
        gJanela.reset();
        CaixaSaidaTeste::TearDown();
    }

    // A janela à vista; iniciar faz a partida atrasada na hora.
    TfrmCaixaSaida& janela(bool iniciar = true) {
        // The clock lambda reads gRelogio at call time, so times the window shows come from the
        // fixture clock.
        gJanela = std::make_unique<TfrmCaixaSaida>(
            nullptr, periodosRapidos(), [this] { return gRelogio.agora(); }, nullptr, &gAbridor);
        gJanela->resize(1000, 680);
        gJanela->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(gJanela.get()));
        // janela(false) leaves the start to the test, which resumoNaJanelaPrincipal uses to
        // connect the main window and override the log counter before the first status update.
        if (iniciar)
            gJanela->controlador()->operacoesIniciais();
        return *gJanela;
    }

    // Clicks the centre of the cell's visual rectangle in viewport coordinates. This needs the
    // window shown and laid out, which janela() ensures.
    void clicarCelula(int linha, int coluna) {
        QTableView* g = gJanela->gridConfig;
        const QRect r = g->visualRect(g->model()->index(linha, coluna));
        QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, r.center());
    }
    // Requires exactly one exact match. A failed ASSERT inside this void helper only returns from
    // the helper, so the calling test continues and reports the failure.
    void clicarOpcao(const QString& texto) {
        QListWidget* l = gJanela->lbxOpcoes;
        const auto achados = l->findItems(texto, Qt::MatchExactly);
        ASSERT_EQ(achados.size(), 1) << texto.toStdString();
        QTest::mouseClick(l->viewport(), Qt::LeftButton, {},
                          l->visualItemRect(achados.first()).center());
    }
    QString celula(int linha, int coluna) const {
        return gJanela->modeloConfig()->index(linha, coluna).data().toString();
    }
    // Looks rows up by the id stored under ModeloConfig::PapelId rather than by position, because
    // missing configurations are appended at the end. Returns -1 when no row has that id.
    int linhaDaConfig(const QString& id) const {
        ModeloConfig* m = gJanela->modeloConfig();
        for (int r = 0; r < m->rowCount(); ++r)
            if (m->index(r, 0).data(ModeloConfig::PapelId).toString() == id)
                return r;
        return -1;
    }
    // Counts messages matching both type and exact text, so tests can tell that a help or warning
    // appeared exactly once.
    int mensagensDoTipo(int tipo, const QString& texto) const {
        int n = 0;
        for (const auto& m : gRoteiro.mensagens)
            if (m.tipo == tipo && m.texto == texto)
                ++n;
        return n;
    }
    QStringList linhas(QListWidget* l) const {
        QStringList r;
        for (int i = 0; i < l->count(); ++i)
            r << l->item(i)->text();
        return r;
    }

    RoteiroCaixaSaida gRoteiro;
    AbridorAnotado gAbridor;
    // Bound to gAbridor's list; this is valid only because gAbridor is declared, and so
    // constructed, earlier.
    QList<QUrl>& gUrls = gAbridor.urls;
    std::unique_ptr<TfrmCaixaSaida> gJanela;
};

TEST_F(TfrmCaixaSaidaTeste, maximoDeProcessosSoDe1a30) {
    catalogo(2);
    TfrmCaixaSaida& j = janela();
    ASSERT_EQ(j.edtMaxProcessos->text(), "2");
    ASSERT_EQ(j.controlador()->qtdProcessos(), 2);
    EXPECT_FALSE(j.btnAplicar->isEnabled());

    // Each rejected text is typed over the whole field, which enables Apply. Each rejection adds
    // exactly one message and resets the field to "1", while the controller and catalog entry "1"
    // keep 2.
    for (const char* recusado : {"0", "31", "dez"}) {
        j.edtMaxProcessos->selectAll();
        QTest::keyClicks(j.edtMaxProcessos, QString::fromUtf8(recusado));
        ASSERT_TRUE(j.btnAplicar->isEnabled()) << recusado;
        const int antes = int(gRoteiro.mensagens.size());
        QTest::mouseClick(j.btnAplicar, Qt::LeftButton);
        ASSERT_EQ(gRoteiro.mensagens.size(), antes + 1) << recusado;
        EXPECT_EQ(gRoteiro.mensagens.last().texto,
                  "Você precisa definir um valor entre 1 e 30 neste campo")
            << recusado;
        EXPECT_EQ(j.edtMaxProcessos->text(), "1") << recusado;
        EXPECT_EQ(j.controlador()->qtdProcessos(), 2) << recusado;
        EXPECT_EQ(valorCatalogo("1"), "2") << recusado;
    }

    j.edtMaxProcessos->selectAll();
    QTest::keyClicks(j.edtMaxProcessos, QStringLiteral("30"));
    QTest::mouseClick(j.btnAplicar, Qt::LeftButton);
    EXPECT_EQ(j.controlador()->qtdProcessos(), 30);
    EXPECT_EQ(valorCatalogo("1"), "30");
    EXPECT_FALSE(j.btnAplicar->isEnabled());
    // A lista de processos acompanha (a janela está à vista).
    ASSERT_TRUE(QTest::qWaitFor([&] { return j.lbxProcessos->count() == 30; }, 5000));
    EXPECT_TRUE(j.lbxProcessos->item(29)->text().startsWith("Processo 30 \t"));

    j.edtMaxProcessos->selectAll();
    QTest::keyClicks(j.edtMaxProcessos, QStringLiteral("1"));
    // Return in the field applies the value the same way as the Apply button.
    QTest::keyClick(j.edtMaxProcessos, Qt::Key_Return);
    EXPECT_EQ(j.controlador()->qtdProcessos(), 1);
    ASSERT_TRUE(QTest::qWaitFor([&] { return j.lbxProcessos->count() == 1; }, 5000));
}

TEST_F(TfrmCaixaSaidaTeste, gradeDeConfiguracoesPintadaPelosPapeis) {
    // The file has the title, ids 1 and 2, a dashed separator line and id 4, but no id 3.
    gravar(QStringLiteral("config-outbox.txt"),
           "#CONFIGURAÇÕES DA CAIXA DE SAÍDA:\r\n"
           "[id]1;[config]Quantidade de processos simultâneos;[value]1;[options]{p};[notes]n1;\r\n"
           "[id]2;[config]Estado da caixa de saída;[value]disponível;[options]disponível,pausada;"
           "[notes]n2;\r\n"
           "--------\r\n"
           "[id]4;[config]Evitar travamentos;[value]sim;[options]sim,não;[notes]n4;\r\n");
    TfrmCaixaSaida& j = janela();
    j.pgControl->setCurrentIndex(TfrmCaixaSaida::abaConfiguracoes);
    ModeloConfig* m = j.modeloConfig();
    // A configuração 3 que faltava entrou no fim.
    ASSERT_EQ(m->rowCount(), 6);
    // Rows come out as 0 title, 1 and 2 for ids 1 and 2, 3 separator, 4 for id 4. The missing id 3
    // is appended as row 5, six rows in total.
    ASSERT_EQ(linhaDaConfig("3"), 5);
    // O título é uma faixa nas duas colunas.
    EXPECT_EQ(j.gridConfig->columnSpan(0, 0), 2);
    EXPECT_EQ(j.gridConfig->columnSpan(1, 0), 1);

    const QColor prata(0xC0, 0xC0, 0xC0), face(0xF0, 0xF0, 0xF0), verde(0x00, 0x80, 0x00),
        vermelho(0xFF, 0x00, 0x00), preto(Qt::black), branco(Qt::white), selecao(0x00, 0x78, 0xD7);
    struct Caso {
        int linha, coluna;
        bool selecionada;
        QColor fundo, texto;
        bool negrito;
        const char* mostrado;
    };
    const Caso casos[] = {
        {0, 0, false, prata, preto, true, "CONFIGURAÇÕES DA CAIXA DE SAÍDA:"},
        {0, 0, true, prata, preto, true, "CONFIGURAÇÕES DA CAIXA DE SAÍDA:"},
        {2, 1, false, face, preto, false, "disponível"},
        {3, 0, false, face, preto, false, ""}, // separador "-": vazio
        {4, 1, false, face, verde, true, "sim"},
        {4, 1, true, selecao, branco, true, "sim"},
        {1, 0, true, selecao, branco, false, "Quantidade de processos simultâneos"},
    };
    for (const Caso& c : casos) {
        // estiloCelula is checked directly for each case: background, text colour, bold flag and
        // displayed text, with and without selection. The title keeps silver even when selected;
        // "sim" turns white on the selection colour but stays bold.
        const auto e = DelegadoConfig::estiloCelula(m->index(c.linha, c.coluna), c.selecionada);
        const std::string onde = std::to_string(c.linha) + "," + std::to_string(c.coluna) +
                                 (c.selecionada ? " selecionada" : "");
        EXPECT_EQ(e.fundo, c.fundo) << onde;
        EXPECT_EQ(e.texto, c.texto) << onde;
        EXPECT_EQ(e.negrito, c.negrito) << onde;
        EXPECT_EQ(e.textoMostrado, QString::fromUtf8(c.mostrado)) << onde;
    }

    // Na tela: fundo prata no título, cor de botão nas outras linhas, cor de seleção na
    // linha selecionada e letras verdes no "sim".
    auto imagem = [&] { return j.gridConfig->viewport()->grab().toImage(); };
    // Samples one pixel four pixels in from the cell's right edge at mid-height, away from the
    // text. The logical point is scaled by the image's device pixel ratio, because grab() returns
    // device pixels.
    auto corEm = [&](const QImage& img, int linha, int coluna) {
        const QRect r = j.gridConfig->visualRect(m->index(linha, coluna));
        return img.pixelColor(QPoint(r.right() - 4, r.center().y()) * img.devicePixelRatio());
    };
    // Letras têm bordas suavizadas: vale um pixel do mesmo matiz, bem saturado (ou, para
    // o branco, bem claro sobre a cor de seleção).
    auto parecida = [](const QColor& p, const QColor& cor) {
        // A colour with zero saturation, such as white, is matched by any pixel with saturation
        // under 40 and value over 215. Other colours need saturation over 160 and a hue within 12
        // degrees.
        if (cor.hsvSaturation() == 0)
            return p.hsvSaturation() < 40 && p.value() > 215;
        return p.hsvSaturation() > 160 && std::abs(p.hsvHue() - cor.hsvHue()) <= 12;
    };
    // Scans every pixel of the cell and stops at the first that passes parecida, so a single
    // well-coloured glyph pixel is enough.
    auto temCor = [&](const QImage& img, int linha, int coluna, const QColor& cor) {
        const QRect r = j.gridConfig->visualRect(m->index(linha, coluna));
        const qreal dpr = img.devicePixelRatio();
        for (int y = r.top(); y <= r.bottom(); ++y)
            for (int x = r.left(); x <= r.right(); ++x)
                if (parecida(img.pixelColor(QPoint(x, y) * dpr), cor))
                    return true;
        return false;
    };
    // Cleared first so no selection colour hides the silver and button-face backgrounds sampled
    // next.
    j.gridConfig->clearSelection();
    QImage img = imagem();
    EXPECT_EQ(corEm(img, 0, 1), prata);
    EXPECT_EQ(corEm(img, 2, 1), face);
    EXPECT_TRUE(temCor(img, 4, 1, verde));
    EXPECT_FALSE(temCor(img, 2, 1, verde));
    j.gridConfig->selectRow(2);
    img = imagem();
    EXPECT_EQ(corEm(img, 2, 0), selecao);
    EXPECT_TRUE(temCor(img, 2, 1, branco));

    // "não" em vermelho, sem negrito.
    ASSERT_TRUE(j.controlador()->catalogo().setConfigById("4", "não"));
    j.controlador()->setConfigs();
    ASSERT_EQ(celula(4, 1), "não");
    const auto e = DelegadoConfig::estiloCelula(m->index(4, 1), false);
    EXPECT_EQ(e.texto, vermelho);
    EXPECT_FALSE(e.negrito);
    j.gridConfig->clearSelection();
    EXPECT_TRUE(temCor(imagem(), 4, 1, vermelho));
}

TEST_F(TfrmCaixaSaidaTeste, valorLivrePeloPedidoDeTexto) {
    catalogo(2, 0);
    TfrmCaixaSaida& j = janela();
    j.pgControl->setCurrentIndex(TfrmCaixaSaida::abaConfiguracoes);
    const int linha1 = linhaDaConfig("1");
    const int linha3 = linhaDaConfig("3");
    ASSERT_GE(linha1, 0);
    ASSERT_GE(linha3, 0);

    // Queued before the click, because clicking a free-value cell opens a text prompt that
    // consumes this answer immediately.
    gRoteiro.entradas << QStringLiteral("5");
    clicarCelula(linha1, 1);
    ASSERT_EQ(gRoteiro.pedidos.size(), 1);
    EXPECT_EQ(gRoteiro.pedidos[0].titulo, "Definir configuração");
    EXPECT_EQ(gRoteiro.pedidos[0].rotulo, "Quantidade de processos simultâneos");
    // The prompt's title, label and initial value come from the configuration row. The accepted
    // answer is written to the catalog, the cell and the max-processes field at once.
    EXPECT_EQ(gRoteiro.pedidos[0].valorInicial, "2");
    EXPECT_EQ(valorCatalogo("1"), "5");
    EXPECT_EQ(celula(linha1, 1), "5");
    EXPECT_EQ(j.gridConfig->selectionModel()->selectedRows().value(0).row(), 0);
    // Aplicado na hora: o campo mostra o valor novo.
    EXPECT_EQ(j.edtMaxProcessos->text(), "5");
    EXPECT_FALSE(j.pnValor->isVisible());

    // De volta à primeira aba, o número de processos passa a valer.
    j.pgControl->setCurrentIndex(TfrmCaixaSaida::abaProcessos);
    // Only after returning to the processes tab does the controller pick up the new count of 5.
    EXPECT_EQ(j.controlador()->qtdProcessos(), 5);

    // Pedido fechado sem resposta: o valor que estava fica.
    j.pgControl->setCurrentIndex(TfrmCaixaSaida::abaConfiguracoes);
    // An empty answer stands for a closed prompt; config 3 keeps its previous value "0".
    gRoteiro.entradas << QString();
    clicarCelula(linha3, 1);
    ASSERT_EQ(gRoteiro.pedidos.size(), 2);
    EXPECT_EQ(gRoteiro.pedidos[1].rotulo, "Pausa entre conexões (em segundos)");
    EXPECT_EQ(gRoteiro.pedidos[1].valorInicial, "0");
    EXPECT_EQ(valorCatalogo("3"), "0");

    // Clique no nome não pede nada.
    clicarCelula(linha3, 0);
    // Clicking the name column never opens a prompt.
    EXPECT_EQ(gRoteiro.pedidos.size(), 2);
}

TEST_F(TfrmCaixaSaidaTeste, listaDeOpcoesGuardaEAplica) {
    catalogo(1);
    TfrmCaixaSaida& j = janela();
    j.pgControl->setCurrentIndex(TfrmCaixaSaida::abaConfiguracoes);
    const int linha2 = linhaDaConfig("2");
    const int linha4 = linhaDaConfig("4");

    // A configuration with a fixed set of options shows the options panel instead of a prompt. The
    // current value is preselected and its notes are shown as the description.
    clicarCelula(linha2, 1);
    EXPECT_TRUE(j.pnValor->isVisible());
    EXPECT_EQ(linhas(j.lbxOpcoes), (QStringList{"disponível", "pausada"}));
    EXPECT_EQ(j.lbxOpcoes->currentRow(), 0);
    EXPECT_TRUE(j.lbDescricao->text().startsWith("Se estiver disponível, sempre que"));
    EXPECT_TRUE(gRoteiro.pedidos.isEmpty());

    // Choosing an option saves it, hides the panel and applies it right away. For config 2,
    // "pausada" pauses the controller and shows the red banner.
    clicarOpcao(QStringLiteral("pausada"));
    EXPECT_EQ(valorCatalogo("2"), "pausada");
    EXPECT_EQ(celula(linha2, 1), "pausada");
    EXPECT_FALSE(j.pnValor->isVisible());
    // O controlador aplicou: a caixa está pausada e a faixa apareceu.
    EXPECT_TRUE(j.controlador()->pausado());
    EXPECT_TRUE(j.pnPausa->isVisible());
    EXPECT_EQ(j.btnPausar->text(), "Tirar pausa");

    clicarCelula(linha4, 1);
    EXPECT_EQ(linhas(j.lbxOpcoes), (QStringList{"sim", "não"}));
    // Config 4 starts on its second option, "não", and choosing "sim" also ticks the anti-freeze
    // checkbox.
    EXPECT_EQ(j.lbxOpcoes->currentRow(), 1);
    clicarOpcao(QStringLiteral("sim"));
    EXPECT_EQ(valorCatalogo("4"), "sim");
    EXPECT_TRUE(j.ckbAntiTravamento->isChecked());

    // Clique na coluna do nome esconde o painel; o título não abre nada.
    clicarCelula(linha2, 1);
    ASSERT_TRUE(j.pnValor->isVisible());
    clicarCelula(linha2, 0);
    EXPECT_FALSE(j.pnValor->isVisible());
    // Row 0 is the title row, so clicking its value column opens neither the panel nor a prompt.
    clicarCelula(0, 1);
    EXPECT_FALSE(j.pnValor->isVisible());
    EXPECT_TRUE(gRoteiro.pedidos.isEmpty());
}

TEST_F(TfrmCaixaSaidaTeste, faixaEBotaoDePausaSeguemOControlador) {
    catalogo(1);
    TfrmCaixaSaida& j = janela();
    // The pause button starts disabled and only becomes usable some time after start, so the test
    // waits for it.
    ASSERT_TRUE(QTest::qWaitFor([&] { return j.btnPausar->isEnabled(); }, 5000));
    EXPECT_FALSE(j.pnPausa->isVisible());
    EXPECT_EQ(j.btnPausar->text(), "Pausar");

    QTest::mouseClick(j.btnPausar, Qt::LeftButton);
    EXPECT_TRUE(j.controlador()->pausado());
    EXPECT_EQ(valorCatalogo("2"), "pausada");
    EXPECT_TRUE(j.pnPausa->isVisible());
    EXPECT_EQ(j.pnPausa->text(), "O envio está pausado. Clique aqui para tirar a pausa");
    EXPECT_EQ(j.btnPausar->text(), "Tirar pausa");
    // Desligado até o distribuidor ver a mudança.
    EXPECT_FALSE(j.btnPausar->isEnabled());
    ASSERT_TRUE(QTest::qWaitFor([&] { return j.btnPausar->isEnabled(); }, 5000));

    // A faixa vermelha também tira a pausa.
    QTest::mouseClick(j.pnPausa, Qt::LeftButton);
    // Clicking the banner unpauses exactly like the button, and writes "disponível" back to config
    // 2.
    EXPECT_FALSE(j.controlador()->pausado());
    EXPECT_EQ(valorCatalogo("2"), "disponível");
    EXPECT_FALSE(j.pnPausa->isVisible());
    EXPECT_EQ(j.btnPausar->text(), "Pausar");
    ASSERT_TRUE(QTest::qWaitFor([&] { return j.btnPausar->isEnabled(); }, 5000));

    // A pausa gravada vale na próxima partida.
    QTest::mouseClick(j.btnPausar, Qt::LeftButton);
    // A new window reads the pause saved in config 2 at start, so it opens already paused.
    gJanela.reset();
    TfrmCaixaSaida& outra = janela();
    EXPECT_TRUE(outra.pnPausa->isVisible());
    EXPECT_EQ(outra.btnPausar->text(), "Tirar pausa");
}

TEST_F(TfrmCaixaSaidaTeste, enviosEErrosDeUmaEntregaDeVerdade) {
    // Both local SMTP servers need the shared certificates; the test stops here if there are none.
    ASSERT_FALSE(ServidorSmtp::certificadosCompartilhados().isEmpty());
    ServidorSmtp& bom = servidor();
    // This server is started with the rcpt=550 option. Account b uses it, and its delivery ends in
    // the error list while account a's is listed as sent.
    ServidorSmtp& ruim = servidor({QStringLiteral("rcpt=550")});
    salvarConta('a', bom, 100, 1000);
    salvarConta('b', ruim, 100, 1000);
    catalogo(1);
    arquivo(QStringLiteral("Oferta de maio"));
    arquivo(QStringLiteral("Oferta de maio"));

    TfrmCaixaSaida& j = janela();
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            // Waits up to 20 seconds for one sent line and one error line, since both deliveries
            // go through real network connections.
            return j.lbxEnvios->model()->rowCount() == 1 && j.lbxErros->model()->rowCount() == 1;
        },
        20000));
    const QString envio = j.lbxEnvios->model()->index(0, 0).data().toString();
    EXPECT_TRUE(envio.startsWith("10:25 - De a@loja.test, para: cliente@destino.test - "
                                 "Mensagem enviada!"))
        << envio.toStdString();
    const QString erro = j.lbxErros->model()->index(0, 0).data().toString();
    EXPECT_TRUE(erro.startsWith("10:25 - De b@loja.test, para: cliente@destino.test Erro: "))
        << erro.toStdString();
    // Non-empty sent and error lists add their count to the tab titles.
    EXPECT_EQ(j.pgControl->tabText(TfrmCaixaSaida::abaEnvios), "Envios: 1");
    EXPECT_EQ(j.pgControl->tabText(TfrmCaixaSaida::abaErros), "Erros: 1");

    // A grade de contas com os contadores de cada uma.
    ASSERT_TRUE(QTest::qWaitFor([&] { return j.gridContas->rowCount() == 2; }, 5000));
    EXPECT_EQ(j.gridContas->horizontalHeaderItem(3)->text(), "Enviados (hora)");
    EXPECT_EQ(j.gridContas->horizontalHeaderItem(5)->text(), "Situação");
    EXPECT_EQ(j.gridContas->item(0, 5)->text(), "Disponível");
    EXPECT_EQ(j.gridContas->item(0, 0)->text(), "a@loja.test");
    // Account figures are formatted with a dot as the thousands separator: 1000 is shown as
    // "1.000".
    EXPECT_EQ(j.gridContas->item(0, 2)->text(), "1.000");
    EXPECT_EQ(j.gridContas->item(0, 3)->text(), "1");
    EXPECT_EQ(j.lbContasAtivas->text(), "2");
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return j.lbStatus->text() == "Não há mensagens para enviar..."; }, 5000));
    EXPECT_EQ(linhas(j.lbxProcessos).value(0).left(11), "Processo 1 ");

    // Each reset button clears only its own list and removes the count from its tab title; errors
    // stay until their own reset.
    QTest::mouseClick(j.btnZerarEnvios, Qt::LeftButton);
    EXPECT_EQ(j.lbxEnvios->model()->rowCount(), 0);
    EXPECT_EQ(j.pgControl->tabText(TfrmCaixaSaida::abaEnvios), "Envios");
    EXPECT_EQ(j.lbxErros->model()->rowCount(), 1);
    QTest::mouseClick(j.btnZerarErros, Qt::LeftButton);
    EXPECT_EQ(j.lbxErros->model()->rowCount(), 0);
    EXPECT_EQ(j.pgControl->tabText(TfrmCaixaSaida::abaErros), "Erros");
}

TEST_F(TfrmCaixaSaidaTeste, semContaComLugarPiscaEOfereceAjuda) {
    ASSERT_FALSE(ServidorSmtp::certificadosCompartilhados().isEmpty());
    ServidorSmtp& s = servidor();
    salvarConta('a', s, 1, 1000);
    catalogo(1);
    arquivo(QStringLiteral("Primeira"));
    arquivo(QStringLiteral("Segunda"));

    // With these account settings and two messages, the only account runs out of room, and the
    // status switches to waiting for accounts.
    TfrmCaixaSaida& j = janela();
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return j.lbStatus->text() == "Aguardando disponibilidade das contas ativas"; },
        20000));
    // The help button next to the status appears only while this waiting status is shown.
    EXPECT_TRUE(j.btnAjudaStatus->isVisible());
    // O texto pisca: vermelho e preto se alternam.
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return j.lbStatus->styleSheet().contains("#d40000"); }, 3000));
    // The blink is observed by waiting for the status stylesheet to contain each of the two
    // alternating colours.
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return j.lbStatus->styleSheet().contains("#000000"); }, 3000));

    QTest::mouseClick(j.btnAjudaStatus, Qt::LeftButton);
    EXPECT_EQ(mensagensDoTipo(
                  msgTipoAjuda,
                  "Se todas as contas ativas tiverem atingido o limite horário que você "
                  "configurou, a caixa de saída pausa o envio automaticamente e continuará "
                  "assim que o próximo ciclo horário começar. Havendo dúvida, se informe com "
                  "seu provedor de hospedagem qual é o seu limite de envio horário de e-mails e "
                  "configure isso na seção de \"Contas de envio\""),
              1);
    // Clicking the help shows its text once and hides the button.
    EXPECT_FALSE(j.btnAjudaStatus->isVisible());
}

TEST_F(TfrmCaixaSaidaTeste, gerenciarSoComACaixaPausada) {
    catalogo(1);
    arquivo(QStringLiteral("Um"));
    arquivo(QStringLiteral("Dois"));
    TfrmCaixaSaida& j = janela();

    // The manage button refuses to open the actions window while the outbox is not paused; it only
    // shows a warning.
    QTest::mouseClick(j.btnGerenciar, Qt::LeftButton);
    EXPECT_EQ(mensagensDoTipo(msgTipoAviso, "Para usar esta opção é necessário clicar no botão "
                                            "\"Pausar\" antes"),
              1);
    EXPECT_EQ(j.janelaAcoes(), nullptr);

    QTest::mouseClick(j.btnPausar, Qt::LeftButton);
    // Um arquivo que o distribuidor tinha acabado de pegar volta para a caixa.
    ASSERT_TRUE(QTest::qWaitFor([&] { return j.controlador()->qtdReservados() == 0; }, 3000));
    // The window is opened only after the reserved count reaches zero, so all files are back in
    // the outbox.
    QTest::mouseClick(j.btnGerenciar, Qt::LeftButton);
    QPointer<TfrmCaixaSaidaAction> acoes = j.janelaAcoes();
    ASSERT_NE(acoes, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(acoes.data()));
    // The actions window disables the outbox window for as long as it is open.
    EXPECT_FALSE(j.isEnabled());
    EXPECT_EQ(acoes->lbQtdTotal->text(), "2");

    gRoteiro.respostas << mrSim;
    QTest::mouseClick(acoes->btnApagarTodas, Qt::LeftButton);
    EXPECT_TRUE(naCaixa().isEmpty());
    QTest::mouseClick(acoes->btnFechar, Qt::LeftButton);
    // Closing the actions window re-enables the outbox window and recounts the files, here down to
    // zero.
    EXPECT_TRUE(j.isEnabled());
    // A caixa recontou ao fechar.
    EXPECT_EQ(j.lbQtdTotal->text(), "0");
    ASSERT_TRUE(QTest::qWaitFor([&] { return acoes.isNull(); }, 3000));
}

TEST_F(TfrmCaixaSaidaTeste, campanhasEPrioridade) {
    // Pausada: o distribuidor não segura nenhum arquivo enquanto a caixa é contada.
    catalogo(1, 0, false, true);
    // Three files in two campaigns: the total is 3 and the message count is 2, one per distinct
    // campaign id.
    arquivo(QStringLiteral("Maio"), QStringLiteral("1111"));
    arquivo(QStringLiteral("Maio"), QStringLiteral("1111"));
    arquivo(QStringLiteral("Junho"), QStringLiteral("2222"));
    TfrmCaixaSaida& j = janela();
    EXPECT_EQ(j.lbQtdTotal->text(), "3");
    EXPECT_EQ(j.lbQtdMsg->text(), "2");
    ASSERT_EQ(j.lbxProjetos->count(), 2);
    EXPECT_TRUE(j.btnPriorizar->isEnabled());
    EXPECT_FALSE(j.btnRemoverPrioridade->isEnabled());

    QTest::mouseClick(j.btnPriorizar, Qt::LeftButton);
    // Prioritizing with no campaign selected only warns and changes nothing.
    EXPECT_EQ(mensagensDoTipo(msgTipoAviso, "Favor selecionar uma mensagem acima"), 1);

    const auto junho = j.lbxProjetos->findItems(QStringLiteral("2222-"), Qt::MatchStartsWith);
    ASSERT_EQ(junho.size(), 1);
    j.lbxProjetos->setCurrentItem(junho.first());
    QTest::mouseClick(j.btnPriorizar, Qt::LeftButton);
    // The priority stored in the controller is the campaign id "2222". Both labels copy the full
    // text of the selected list item.
    EXPECT_EQ(j.controlador()->prioridade(), "2222");
    EXPECT_EQ(j.lbPrioridade->text(), junho.first()->text());
    EXPECT_EQ(j.lbPrioridadeTopo->text(), junho.first()->text());
    EXPECT_TRUE(j.btnRemoverPrioridade->isEnabled());

    QTest::mouseClick(j.btnRemoverPrioridade, Qt::LeftButton);
    // Removing the priority empties the id, resets both labels to "(sem prioridade)" and disables
    // the remove button again.
    EXPECT_EQ(j.controlador()->prioridade(), "");
    EXPECT_EQ(j.lbPrioridade->text(), "(sem prioridade)");
    EXPECT_EQ(j.lbPrioridadeTopo->text(), "(sem prioridade)");
    EXPECT_FALSE(j.btnRemoverPrioridade->isEnabled());
}

TEST_F(TfrmCaixaSaidaTeste, resumoNaJanelaPrincipal) {
    catalogo(1, 0, false, true);
    for (int i = 0; i < 12; ++i)
        arquivo(QStringLiteral("Lote"));
    TfrmMain principal;
    TfrmCaixaSaida& j = janela(false);
    // Overrides the log counter before start, so the tree shows a known count of 20000.
    j.resumo().contarLog = [] { return qint64(20000); };
    // The main window is connected before operacoesIniciais(), so the first update already reaches
    // its button and tree.
    ligarCaixaSaidaNaJanelaPrincipal(&principal, &j);
    j.controlador()->operacoesIniciais();

    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return principal.btnCaixaSaida->text() == "Caixa de saída | 12"; }, 5000));
    EXPECT_EQ(principal.noArvore(8)->text(0), "Caixa de saída (12)");
    EXPECT_EQ(principal.noArvore(9)->text(0), "Log de envio (20.000)");
    // Pisca em vermelho a cada atualização.
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return !principal.btnCaixaSaida->styleSheet().isEmpty(); }, 3000));
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return principal.btnCaixaSaida->styleSheet().isEmpty(); }, 3000));
    // The tip with this id must appear exactly once across updates; the second check after
    // emptying the outbox confirms it was not shown again.
    int dicas = 0;
    for (const auto& m : gRoteiro.mensagens)
        dicas += m.tipo == msgTipoDica && m.idDica == "200120";
    EXPECT_EQ(dicas, 1);

    // "Configurar contas" leva à aba de contas da janela principal.
    j.pgControl->setCurrentIndex(TfrmCaixaSaida::abaContas);
    QTest::mouseClick(j.btnConfigurarContas, Qt::LeftButton);
    EXPECT_EQ(principal.PageControl->currentIndex(), int(TfrmMain::pgNovoEmail));
    EXPECT_EQ(principal.pgControlEmail->currentIndex(), int(TfrmMain::abaContas));
    // a árvore da janela principal acompanha a aba mostrada
    ASSERT_NE(principal.treeMain->currentItem(), nullptr);
    EXPECT_EQ(principal.treeMain->currentItem()->text(0), "Contas de envio");
    EXPECT_TRUE(principal.treeMain->currentItem()->isSelected());

    // Caixa vazia: legenda normal, cor normal, contagem zero na árvore.
    for (const QString& nome : naCaixa())
        QFile::remove(QDir(Pasta::caixaSaida()).filePath(nome));
    // The files were removed behind the controller's back, so updateStatus() is called to force a
    // recount.
    j.controlador()->updateStatus();
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return principal.btnCaixaSaida->text() == "Caixa de saída"; }, 5000));
    EXPECT_TRUE(principal.btnCaixaSaida->styleSheet().isEmpty());
    EXPECT_EQ(principal.noArvore(8)->text(0), "Caixa de saída (0)");
    dicas = 0;
    for (const auto& m : gRoteiro.mensagens)
        dicas += m.tipo == msgTipoDica && m.idDica == "200120";
    EXPECT_EQ(dicas, 1);
}

TEST_F(TfrmCaixaSaidaTeste, caixasDeMarcarGravamOndeDevem) {
    catalogo(1);
    gravar(QStringLiteral("config_outbox.txt"), "save_errors=True\r\n");
    TfrmCaixaSaida& j = janela();
    EXPECT_TRUE(j.ckbSalvarErros->isChecked());
    QTest::mouseClick(j.ckbSalvarErros, Qt::LeftButton);
    // Checkbox changes are written straight to config_outbox.txt: unchecking writes 0, checking
    // writes -1. The earlier "True" still reads as checked.
    EXPECT_EQ(ler(QStringLiteral("config_outbox.txt")).trimmed(), "save_errors=0");
    QTest::mouseClick(j.ckbSalvarErros, Qt::LeftButton);
    EXPECT_EQ(ler(QStringLiteral("config_outbox.txt")).trimmed(), "save_errors=-1");

    EXPECT_FALSE(j.ckbAntiTravamento->isChecked());
    QTest::mouseClick(j.ckbAntiTravamento, Qt::LeftButton);
    // The anti-freeze checkbox writes catalog config 4 as "sim" or "não" rather than a separate
    // file.
    EXPECT_EQ(valorCatalogo("4"), "sim");
    QTest::mouseClick(j.ckbAntiTravamento, Qt::LeftButton);
    EXPECT_EQ(valorCatalogo("4"), "não");

    // Mostrar de novo relê o arquivo mudado por fora.
    j.hide();
    gravar(QStringLiteral("config_outbox.txt"), "save_errors=0\r\n");
    // exibir() re-reads config_outbox.txt, so the value written while the window was hidden
    // unticks the box.
    j.exibir();
    EXPECT_FALSE(j.ckbSalvarErros->isChecked());
}

TEST_F(TfrmCaixaSaidaTeste, botoesDeAjudaPastaEEsc) {
    catalogo(1);
    TfrmCaixaSaida& j = janela();
    QTest::mouseClick(j.btnAjudaAntiTravamento, Qt::LeftButton);
    EXPECT_EQ(mensagensDoTipo(msgTipoAjuda, "Marque esta caixa se você estiver recebendo erros "
                                            "de estouro de memória ou travamentos"),
              1);
    QTest::mouseClick(j.btnAjudaSalvarErros, Qt::LeftButton);
    EXPECT_EQ(
        mensagensDoTipo(msgTipoAjuda,
                        "E-mails com erros permanentes (ex: e-mail não existe) serão "
                        "cadastrados em uma lista de exclusão chamada \"erros de "
                        "envio\".\\n\\nIsso permitirá que esses e-mails não sejam mais "
                        "processados em futuras listas de envio. Tudo de forma automática :)"),
        1);

    // Opening the folder hands the outbox path to the opener as a local-file URL, hides the window
    // and shows one fade message.
    QTest::mouseClick(j.btnAbrirPasta, Qt::LeftButton);
    ASSERT_EQ(gUrls.size(), 1);
    EXPECT_EQ(gUrls[0], QUrl::fromLocalFile(Pasta::caixaSaida()));
    EXPECT_FALSE(j.isVisible());
    EXPECT_EQ(gRoteiro.fades, QStringList{"Abrindo pasta."});

    j.exibir();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&j));
    // Esc only hides the window; the controller stays started with its process count unchanged.
    QTest::keyClick(&j, Qt::Key_Escape);
    EXPECT_FALSE(j.isVisible());
    // Esconder não para nada: o controlador continua.
    EXPECT_TRUE(j.controlador()->iniciado());
    EXPECT_EQ(j.controlador()->qtdProcessos(), 1);
}
