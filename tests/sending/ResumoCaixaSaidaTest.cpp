/*
 * Tests the outbox summary. Each test builds a summary through novo, which injects a log counter
 * returning a fixed count and tallying its calls in gContagensLog. The tests then feed outbox
 * counts to updateQtd and check the legend, the two tree-node texts, the red flag and the tip
 * notifications gathered in gNotif.
 */
#include "sending/ResumoCaixaSaida.h"

#include "PastaTeste.h"

#include <gtest/gtest.h>

class ResumoCaixaSaidaTeste : public PastaTeste {
protected:
    ResumoCaixaSaida novo(qint64 linhasLog) {
        ResumoCaixaSaida r;
        // The lambda captures this, so a summary built here must not outlive the fixture.
        r.contarLog = [this, linhasLog] {
            ++gContagensLog;
            return linhasLog;
        };
        return r;
    }
    // Counts only tip notifications with id 200120 and the kDicaLog text, so other notifications
    // don't affect the tally.
    int dicas() const {
        int n = 0;
        for (const auto& m : gNotif.mensagens)
            if (m.tipo == msgTipoDica && m.idDica == "200120" &&
                m.texto == ResumoCaixaSaida::kDicaLog)
                ++n;
        return n;
    }
    int gContagensLog = 0;
};

TEST_F(ResumoCaixaSaidaTeste, legendaENosPelaContagem) {
    struct Caso {
        int qtd;
        const char* legenda;
        const char* no;
    };
    // The legend shows the count up to 999 and "999+" from 1000 on. The node always shows the full
    // count with a dot thousands separator, as in 25300 giving "(25.300)". Zero drops the "| n"
    // part.
    const Caso casos[] = {
        {12, "Caixa de saída | 12", "Caixa de saída (12)"},
        {999, "Caixa de saída | 999", "Caixa de saída (999)"},
        {1000, "Caixa de saída | 999+", "Caixa de saída (1.000)"},
        {25300, "Caixa de saída | 999+", "Caixa de saída (25.300)"},
        {0, "Caixa de saída", "Caixa de saída (0)"},
    };
    for (const Caso& c : casos) {
        ResumoCaixaSaida r = novo(1234);
        EXPECT_TRUE(r.updateQtd(c.qtd)) << c.qtd;
        EXPECT_EQ(r.gLegenda, QString::fromUtf8(c.legenda)) << c.qtd;
        EXPECT_EQ(r.gNoCaixaSaida, QString::fromUtf8(c.no)) << c.qtd;
        EXPECT_EQ(r.gNoLog, "Log de envio (1.234)") << c.qtd;
    }
    // Sem banco o nó fica sem número.
    ResumoCaixaSaida semBanco = novo(-1);
    semBanco.updateQtd(3);
    EXPECT_EQ(semBanco.gNoLog, "Log de envio");
}

TEST_F(ResumoCaixaSaidaTeste, botaoPiscaEnquantoHaMensagensEOLogSoEContadoNaMudanca) {
    ResumoCaixaSaida r = novo(10);
    // With messages waiting, each call flips gVermelho starting from true. Repeating 7 leaves the
    // log counted once.
    bool cores[4];
    for (bool& c : cores) {
        r.updateQtd(7);
        c = r.gVermelho;
    }
    EXPECT_TRUE(cores[0]);
    EXPECT_FALSE(cores[1]);
    EXPECT_TRUE(cores[2]);
    EXPECT_FALSE(cores[3]);
    EXPECT_EQ(gContagensLog, 1);

    // A caixa esvaziou: legenda normal, sem vermelho, e fica assim.
    EXPECT_TRUE(r.updateQtd(0));
    EXPECT_EQ(r.gLegenda, "Caixa de saída");
    EXPECT_FALSE(r.gVermelho);
    EXPECT_FALSE(r.updateQtd(0));
    EXPECT_FALSE(r.gVermelho);
    EXPECT_EQ(gContagensLog, 2);

    // Mensagens de novo: volta a contagem e o piscar.
    EXPECT_TRUE(r.updateQtd(2));
    EXPECT_EQ(r.gLegenda, "Caixa de saída | 2");
    EXPECT_TRUE(r.gVermelho);
}

TEST_F(ResumoCaixaSaidaTeste, dicaDoLogGrandeUmaVezSo) {
    // A log count of 20000 raises the tip, 19999 does not, and later updates never raise it again.
    ResumoCaixaSaida r = novo(20000);
    r.updateQtd(5);
    EXPECT_EQ(dicas(), 1);
    EXPECT_EQ(r.gNoLog, "Log de envio (20.000)");
    r.updateQtd(4);
    r.updateQtd(3);
    EXPECT_EQ(dicas(), 1);

    // No limite não avisa.
    ResumoCaixaSaida limite = novo(19999);
    limite.updateQtd(5);
    EXPECT_EQ(dicas(), 1);

    // Quem marcou "Não exibir mais essa mensagem" não vê de novo.
    gravar(QStringLiteral("tipfile.txt"), "200120=true\r\n");
    ResumoCaixaSaida silenciada = novo(50000);
    silenciada.updateQtd(5);
    EXPECT_EQ(dicas(), 1);
}
