/*
 * Tests TfrmMsg: how each user action becomes a modal result for each message type, the title,
 * buttons and icon of each type, literal backslash-n turned into line breaks, wheel scrolling,
 * focus on hover, and tips from msgDica that a tipfile.txt entry can suppress. Result cases are
 * parameterized: each runs exec() while a responder acts on the dialog. Tip tests use JanelasTeste
 * and write the tip file before calling msgDica.
 */
#include "core/ui/TfrmMsg.h"

#include "ApoioJanelas.h"
#include "core/Dicas.h"
#include "core/Notificador.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QWheelEvent>
#include <gtest/gtest.h>

namespace {

// Nenhuma does nothing, leaving the dialog's own timer as the only way out.
enum class Acao { ClicarSim, ClicarNao, Esc, Enter, FecharJanela, Nenhuma };

// tipo is a msgTipo constant, tempoSeg the seconds passed to exibirMensagem (0 in most cases), and
// esperado the value exec() must return.
struct CasoResultado {
    const char* nome;
    int tipo;
    int tempoSeg;
    Acao acao;
    int esperado;
};

// Lets gtest name a case by nome in failure output instead of dumping the struct's bytes.
void PrintTo(const CasoResultado& c, std::ostream* os) {
    *os << c.nome;
}

class TfrmMsgResultado : public ::testing::TestWithParam<CasoResultado> {};

// O Enter é mandado a cada controle que pode ter o foco: nenhum deles pode transformar
// o Enter num clique de botão.
void enterEmCadaControle(TfrmMsg* j) {
    // Targets are tried in order, and the loop stops once the dialog has closed, because for types
    // other than a question the first Enter is expected to end it with mrOk.
    for (QWidget* alvo : {alvoDoTeclado(j), static_cast<QWidget*>(j->btSim),
                          static_cast<QWidget*>(j->btNao), static_cast<QWidget*>(j->sbTexto)}) {
        if (!j->isVisible())
            return;
        QTest::keyClick(alvo, Qt::Key_Return);
    }
    // Keypad Enter is a different key from Return, so it is tried last if the dialog is still
    // open.
    if (j->isVisible())
        QTest::keyClick(alvoDoTeclado(j), Qt::Key_Enter, Qt::KeypadModifier);
}

} // namespace

TEST_P(TfrmMsgResultado, respostaDoUsuarioViraResultadoModal) {
    const CasoResultado c = GetParam();
    TfrmMsg janela;
    janela.exibirMensagem(QStringLiteral("Deseja continuar?"), c.tipo, c.tempoSeg);

    bool abertaDepoisDoEnter = false;
    AoAbrirModal<TfrmMsg> responder([&](TfrmMsg* j) {
        switch (c.acao) {
        case Acao::ClicarSim:
            QTest::mouseClick(j->btSim, Qt::LeftButton);
            break;
        case Acao::ClicarNao:
            QTest::mouseClick(j->btNao, Qt::LeftButton);
            break;
        case Acao::Esc:
            QTest::keyClick(alvoDoTeclado(j), Qt::Key_Escape);
            break;
        case Acao::Enter:
            enterEmCadaControle(j);
            // Recorded before Escape is sent, so the test can check that a question survives every
            // Enter while the other types do not.
            abertaDepoisDoEnter = j->isVisible();
            // Numa pergunta o Enter não fecha: sai com Esc para o teste seguir.
            if (j->isVisible())
                QTest::keyClick(alvoDoTeclado(j), Qt::Key_Escape);
            break;
        case Acao::FecharJanela:
            j->close();
            break;
        case Acao::Nenhuma:
            break;
        }
    });
    // The limit grows with tempoSeg: 4000 for the immediate cases and 5000 for the one-second
    // cases; disparou() must stay false.
    Salvaguarda salvaguarda(c.tempoSeg * 1000 + 4000);
    QElapsedTimer relogio;
    relogio.start();
    // exec() blocks until the responder or the dialog's timer ends it.
    const int resultado = janela.exec();

    EXPECT_TRUE(responder.rodou());
    EXPECT_FALSE(salvaguarda.disparou());
    EXPECT_EQ(resultado, c.esperado);
    if (c.acao == Acao::Enter) {
        EXPECT_EQ(abertaDepoisDoEnter, c.tipo == msgTipoPergunta);
    }
    if (c.acao == Acao::Nenhuma) {
        // The self-closing question may not end before tempoSeg seconds, allowing 100 ms of slack.
        EXPECT_GE(relogio.elapsed(), c.tempoSeg * 1000 - 100);
    }
}

// A question gives mrSim or mrNao for its buttons, mrCancel for Escape, Enter and the close
// button, and mrNao when unanswered; other types give mrSim for their button, mrOk for Enter, and
// mrCancel for Escape.
INSTANTIATE_TEST_SUITE_P(
    Casos, TfrmMsgResultado,
    ::testing::Values(
        CasoResultado{"perguntaSim", msgTipoPergunta, 0, Acao::ClicarSim, mrSim},
        CasoResultado{"perguntaNao", msgTipoPergunta, 0, Acao::ClicarNao, mrNao},
        CasoResultado{"perguntaEsc", msgTipoPergunta, 0, Acao::Esc, mrCancel},
        CasoResultado{"perguntaEnterNaoResponde", msgTipoPergunta, 0, Acao::Enter, mrCancel},
        CasoResultado{"perguntaFechadaNoX", msgTipoPergunta, 0, Acao::FecharJanela, mrCancel},
        CasoResultado{"perguntaSemRespostaFechaSozinha", msgTipoPergunta, 1, Acao::Nenhuma, mrNao},
        CasoResultado{"informacaoOk", msgTipoInformacao, 0, Acao::ClicarSim, mrSim},
        CasoResultado{"informacaoEnter", msgTipoInformacao, 0, Acao::Enter, mrOk},
        CasoResultado{"informacaoOkAntesDoTempo", msgTipoInformacao, 1, Acao::ClicarSim, mrSim},
        CasoResultado{"erroEsc", msgTipoErro, 0, Acao::Esc, mrCancel},
        CasoResultado{"avisoEnter", msgTipoAviso, 0, Acao::Enter, mrOk},
        CasoResultado{"dicaEnter", msgTipoDica, 0, Acao::Enter, mrOk},
        CasoResultado{"ajudaEnter", msgTipoAjuda, 0, Acao::Enter, mrOk}),
    [](const ::testing::TestParamInfo<CasoResultado>& i) { return std::string(i.param.nome); });

TEST(TfrmMsg, cadaTipoTemTituloBotoesEIconeProprios) {
    struct Caso {
        int tipo;
        const char* titulo;
        const char* esquerdo;
        bool direitoVisivel;
    } casos[] = {
        {msgTipoInformacao, "Informação", "Ok", false},
        {msgTipoErro, "Erro", "Ok", false},
        {msgTipoAviso, "Aviso", "Ok", false},
        {msgTipoPergunta, "Pergunta", "&Sim", true},
        {msgTipoDica, "Dica", "Ok", false},
        {msgTipoAjuda, "Ajuda", "Ok", false},
    };
    QList<QImage> icones;
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.tipo);
        TfrmMsg j;
        j.exibirMensagem(QStringLiteral("texto"), c.tipo, 0);
        EXPECT_EQ(j.windowTitle(), QString::fromUtf8(c.titulo));
        EXPECT_EQ(j.btSim->text(), QString::fromUtf8(c.esquerdo));
        // isHidden is used because the dialog is never shown here; only questions leave the
        // right-hand button unhidden.
        EXPECT_EQ(!j.btNao->isHidden(), c.direitoVisivel);
        if (c.direitoVisivel) {
            EXPECT_EQ(j.btNao->text(), QStringLiteral("&Não"));
        }
        // Hidden when exibirMensagem is called directly; the msgDica tests below expect it
        // visible.
        EXPECT_TRUE(j.ckNaoExibir->isHidden());
        // Do tamanho do texto (uma palavra), não mais os 740 × 249 fixos de antes.
        EXPECT_LT(j.width(), 740);
        EXPECT_LT(j.height(), 249);
        const QImage img = j.imIcone->pixmap().toImage();
        // Divided by the device pixel ratio, so the 80 by 80 check also holds on high-DPI screens.
        EXPECT_EQ(img.size() / img.devicePixelRatio(), QSize(80, 80));
        icones << img;
    }
    // Seis desenhos diferentes, um por tipo (um copiar e colar trocado aparece aqui).
    for (int a = 0; a < icones.size(); ++a)
        for (int b = a + 1; b < icones.size(); ++b)
            EXPECT_NE(icones[a], icones[b]) << "ícones " << a + 1 << " e " << b + 1;
}

TEST(TfrmMsg, barraInvertidaNViraQuebraDeLinha) {
    struct Caso {
        const char* entrada;
        // Both \n and \N break the line, other escapes such as \t stay literal, and a real CRLF
        // gives one break, not an empty line.
        QStringList linhas;
    } casos[] = {
        {R"(Arquivo salvo.\nDeseja abri-lo?)", {"Arquivo salvo.", "Deseja abri-lo?"}},
        {R"(Primeira.\NSegunda.)", {"Primeira.", "Segunda."}},
        {R"(a\n\nb)", {"a", "", "b"}},
        {R"(sem quebra)", {"sem quebra"}},
        {R"(tabulação \t fica como está)", {R"(tabulação \t fica como está)"}},
        {"quebra real\r\ncontinua", {"quebra real", "continua"}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.entrada);
        TfrmMsg j;
        j.exibirMensagem(QString::fromUtf8(c.entrada), msgTipoErro, 0);
        EXPECT_EQ(j.lbTexto->text().split(QLatin1Char('\n')), c.linhas);
    }
    // E as quebras aparecem mesmo na tela: oito linhas ocupam a altura de oito linhas
    // (um rótulo em rich text juntaria tudo numa linha só).
    TfrmMsg oito;
    oito.exibirMensagem(QStringLiteral(R"(a\nb\nc\nd\ne\nf\ng\nh)"), msgTipoErro, 0);
    EXPECT_GE(oito.lbTexto->heightForWidth(550), 8 * QFontMetrics(oito.lbTexto->font()).height());
}

TEST(TfrmMsg, rodaDoMouseRolaOGiroDivididoPorDezDentroDosLimites) {
    TfrmMsg j;
    QString longo;
    // Eighty lines, each ending in a literal backslash-n, make the text tall enough for a scroll
    // maximum above 200.
    for (int i = 1; i <= 80; ++i)
        longo += QStringLiteral("Linha %1 do relatório de importação\\n").arg(i);
    j.exibirMensagem(longo, msgTipoInformacao, 0);
    j.show();
    QApplication::processEvents();
    QScrollBar* barra = j.sbTexto->verticalScrollBar();
    ASSERT_GT(barra->maximum(), 200);

    // Sends a synthetic wheel event to the label rather than the scroll area, with delta as the
    // vertical angle; 120 is one notch.
    auto girar = [&](int delta) {
        QWidget* alvo = j.lbTexto;
        const QPointF pos(10, 10);
        QWheelEvent ev(pos, alvo->mapToGlobal(pos), QPoint(), QPoint(0, delta), Qt::NoButton,
                       Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(alvo, &ev);
    };
    girar(-120); // um dente para baixo
    // The scroll moves by minus delta divided by ten: -120 gives 12, -360 adds 36 to reach 48, and
    // 240 subtracts 24 to reach 24.
    EXPECT_EQ(barra->value(), 12);
    girar(-360);
    EXPECT_EQ(barra->value(), 48);
    girar(240);
    EXPECT_EQ(barra->value(), 24);
    // Results are clamped to 0 and to the scroll bar maximum.
    girar(1200); // passaria do topo
    EXPECT_EQ(barra->value(), 0);
    girar(-120000); // passaria do fim
    EXPECT_EQ(barra->value(), barra->maximum());
}

TEST(TfrmMsg, mouseSobreOTextoDaOFocoParaARolagem) {
    TfrmMsg j;
    j.exibirMensagem(QStringLiteral("Texto"), msgTipoPergunta, 0);
    j.show();
    QApplication::processEvents();
    // O cursor pode ter ficado sobre o texto desde o teste anterior: começa no botão.
    QTest::mouseMove(j.btSim, QPoint(5, 5));
    j.btSim->setFocus();
    QApplication::processEvents();
    ASSERT_EQ(j.focusWidget(), j.btSim);
    // Only moving the mouse over the label, with no click, must give focus to sbTexto.
    QTest::mouseMove(j.lbTexto, QPoint(5, 5));
    QApplication::processEvents();
    EXPECT_EQ(j.focusWidget(), j.sbTexto);
}

// As dicas, pelas funções livres, com as janelas de verdade.
class TfrmMsgDica : public JanelasTeste {};

TEST_F(TfrmMsgDica, soApareceQuandoOArquivoPermite) {
    struct Caso {
        const char* nome;
        const char* arquivo; // nullptr: sem tipfile.txt
        // The tip appears unless its id is set to true in the file; other ids and the value false
        // do not hide it.
        bool aparece;
    } casos[] = {
        {"sem arquivo", nullptr, true},
        {"id ausente", "221118=true\n", true},
        {"id false", "230425=false\n", true},
        {"id true", "221118=false\n230425=true\n", false},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        // Each case starts with no tip file, and the file is written only when the case gives
        // contents.
        QFile::remove(Dicas::caminhoArquivo());
        if (c.arquivo)
            gravar(QStringLiteral("tipfile.txt"), c.arquivo);

        QString titulo;
        bool caixaVisivel = false;
        int altura = 0;
        AoAbrirModal<TfrmMsg> responder(
            [&](TfrmMsg* j) {
                titulo = j->windowTitle();
                caixaVisivel = j->ckNaoExibir->isVisible();
                altura = j->height();
                QTest::mouseClick(j->btSim, Qt::LeftButton);
            },
            c.aparece ? 3000 : 0);
        Salvaguarda salvaguarda;
        // The third argument is the dialog height, checked through altura.
        msgDica(QStringLiteral("230425"), QStringLiteral("Arraste os arquivos para a lista."), 320);
        QApplication::processEvents();

        EXPECT_EQ(responder.rodou(), c.aparece);
        if (c.aparece) {
            EXPECT_EQ(titulo, QStringLiteral("Dica"));
            EXPECT_TRUE(caixaVisivel);
            EXPECT_EQ(altura, 320);
        }
    }
}

TEST_F(TfrmMsgDica, marcarEDesmarcarACaixaGravaNoArquivo) {
    gravar(QStringLiteral("tipfile.txt"), "221118=true\n");
    QByteArray depoisDeMarcar, depoisDeDesmarcar;
    AoAbrirModal<TfrmMsg> responder([&](TfrmMsg* j) {
        EXPECT_FALSE(j->ckNaoExibir->isChecked());
        // Each click writes the file at once: read back after checking it holds 230425=true, and
        // after unchecking 230425=false, with the 221118 entry kept.
        QTest::mouseClick(j->ckNaoExibir, Qt::LeftButton);
        depoisDeMarcar = ler(QStringLiteral("tipfile.txt"));
        QTest::mouseClick(j->ckNaoExibir, Qt::LeftButton);
        depoisDeDesmarcar = ler(QStringLiteral("tipfile.txt"));
        QTest::mouseClick(j->ckNaoExibir, Qt::LeftButton); // fica marcada ao fechar
        QTest::mouseClick(j->btSim, Qt::LeftButton);
    });
    Salvaguarda salvaguarda;
    msgDica(QStringLiteral("230425"), QStringLiteral("Dica de teste"));
    ASSERT_TRUE(responder.rodou());

    EXPECT_TRUE(depoisDeMarcar.contains("230425=true"));
    EXPECT_TRUE(depoisDeDesmarcar.contains("230425=false"));
    EXPECT_FALSE(depoisDeDesmarcar.contains("230425=true"));
    EXPECT_TRUE(depoisDeDesmarcar.contains("221118=true")); // as outras dicas ficam
    // The state left when the dialog closes is what Dicas::podeExibir reads.
    EXPECT_FALSE(Dicas::podeExibir(QStringLiteral("230425")));

    // Marcada, a dica não volta mais.
    AoAbrirModal<TfrmMsg> segunda([](TfrmMsg* j) { j->reject(); }, 0);
    // With the tip marked, msgDica opens no dialog, so the rejecting responder never runs.
    msgDica(QStringLiteral("230425"), QStringLiteral("Dica de teste"));
    QApplication::processEvents();
    EXPECT_FALSE(segunda.rodou());
}
