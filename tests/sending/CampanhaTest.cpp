/*
 * Tests for Campanha under three conditions. A reader thread takes snapshots while the main thread
 * replaces all fields at once, and every snapshot must hold fields from a single write. Setters
 * and definir must emit alterada only on a real change and must keep the current format when given
 * an invalid one. carregar and salvar must round-trip lastconfigs.txt, with Contador counting
 * alterada emissions without QSignalSpy.
 */
#include "sending/Campanha.h"

#include "PastaTeste.h"

#include <QThread>
#include <atomic>

namespace {
// Conta os avisos de alteração (sem depender do QtTest nesta suíte).
struct Contador {
    explicit Contador(Campanha& c) {
        // The connection has no context object and captures this, so the Contador must not be
        // destroyed or moved while the campaign can still emit.
        QObject::connect(&c, &Campanha::alterada, [this] { ++n; });
    }
    int count() const { return n; }
    int n = 0;
};
} // namespace

class CampanhaTest : public PastaTeste {};

TEST_F(CampanhaTest, fotografiaNuncaMisturaDuasVersoes) {
    Campanha c;
    std::atomic<bool> parar = false;
    std::atomic<int> lidas = 0;
    std::atomic<int> misturadas = 0;
    // A linha de envio lê sem parar enquanto a janela troca os campos todos juntos;
    // cada fotografia tem de trazer os cinco campos da mesma versão.
    QThread* leitor = QThread::create([&] {
        while (!parar) {
            const CamposCampanha f = c.instantaneo();
            // Every write puts the same number in the subject, sender and reply fields, and an odd
            // number sets semRemetente; for write 7 the snapshot must be "a7", "n7", "e7", true,
            // and any mismatch counts as mixed.
            const QString n = f.assunto.mid(1);
            if (f.nomeRemetente.mid(1) != n || f.emailResposta.mid(1) != n ||
                f.semRemetente != (n.toInt() % 2 == 1))
                ++misturadas;
            ++lidas;
        }
    });
    leitor->start();
    // At least 200000 writes are made, and writing goes on until the reader has taken 10000
    // snapshots, so the count check below cannot fail just because the reader thread started late.
    for (int i = 0; i < 200000 || lidas < 10000; ++i) {
        const QString n = QString::number(i);
        c.definir({"a" + n, "n" + n, "e" + n, i % 2 == 1, i % 3});
    }
    parar = true;
    leitor->wait();
    delete leitor;
    EXPECT_GE(lidas.load(), 10000);
    EXPECT_EQ(misturadas.load(), 0);
}

TEST_F(CampanhaTest, avisaSoQuandoMuda) {
    Campanha c;
    Contador spy(c);
    c.setAssunto("Oferta");
    c.setAssunto("Oferta");
    c.setSemRemetente(false); // já era
    // Formats 3 and -1 are rejected without a notice, so only the first setAssunto counted and the
    // format stays at its default of 0.
    c.setFormatoMensagem(3);  // não existe
    c.setFormatoMensagem(-1);
    EXPECT_EQ(spy.count(), 1);
    EXPECT_EQ(c.formatoMensagem(), 0);
    c.setFormatoMensagem(Campanha::fmSomenteTexto);
    EXPECT_EQ(spy.count(), 2);
    EXPECT_EQ(c.formatoMensagem(), 2);

    // The same subject, empty sender and reply fields and the invalid format 9 change nothing, so
    // no notice is emitted.
    c.definir({"Oferta", "", "", false, 9}); // formato inválido fica o atual
    EXPECT_EQ(c.formatoMensagem(), 2);
    EXPECT_EQ(spy.count(), 2);
}

TEST_F(CampanhaTest, carregarESalvarNoLastconfigs) {
    Campanha c;
    c.definir({"Assunto antigo", "Remetente antigo", "antigo@x.com", false, 1});
    EXPECT_FALSE(c.carregar()); // sem arquivo nada muda
    EXPECT_EQ(c.assunto(), QStringLiteral("Assunto antigo"));

    // A file with only two lines replaces just the subject and the sender; the reply address,
    // semRemetente and the format keep their values.
    gravar("lastconfigs.txt", "Novidades\r\nPadaria Pão Quente\r\n");
    Contador spy(c);
    ASSERT_TRUE(c.carregar());
    EXPECT_EQ(spy.count(), 1);
    const CamposCampanha esperado{"Novidades", "Padaria Pão Quente", "antigo@x.com", false, 1};
    EXPECT_EQ(c.instantaneo(), esperado);

    c.setSemRemetente(true);
    ASSERT_TRUE(c.salvar());
    // salvar writes six CRLF-terminated lines: subject, sender, reply address, an empty line,
    // semRemetente as "true", and the format.
    EXPECT_EQ(ler("lastconfigs.txt"),
              QByteArray("Novidades\r\nPadaria Pão Quente\r\nantigo@x.com\r\n\r\ntrue\r\n1\r\n"));

    Campanha outra;
    ASSERT_TRUE(outra.carregar());
    EXPECT_EQ(outra.instantaneo(), c.instantaneo());
}
