#include "core/Comando.h"

#include "PastaTeste.h"

#include <QSignalSpy>
#include <memory>

class ComandoTest : public PastaTeste {};

// Sem quem o faça, o comando avisa numa linha que vem numa próxima versão; ligado, faz
// e não avisa; quando quem fazia some, volta a avisar.
TEST_F(ComandoTest, avisaAteSerLigadoEVoltaAAvisarQuandoQuemFazSome) {
    Comando c(QStringLiteral("Estatísticas"));
    QSignalSpy disponibilidade(&c, &Comando::disponibilidadeMudou);
    int feitos = 0;

    EXPECT_FALSE(c.disponivel());
    c.acionar();
    EXPECT_EQ(gNotif.fades,
              QStringList{QStringLiteral("\"Estatísticas\" chega numa próxima versão do Vexilo.")});
    EXPECT_TRUE(gNotif.mensagens.isEmpty());

    auto fazedor = std::make_unique<QObject>();
    c.ligar(fazedor.get(), [&] { ++feitos; });
    EXPECT_TRUE(c.disponivel());
    c.acionar();
    c.acionar();
    EXPECT_EQ(feitos, 2);
    EXPECT_EQ(gNotif.fades.size(), 1) << "ligado, não avisa mais";

    fazedor.reset();
    EXPECT_FALSE(c.disponivel());
    c.acionar();
    EXPECT_EQ(feitos, 2);
    EXPECT_EQ(gNotif.fades.size(), 2);

    ASSERT_EQ(disponibilidade.size(), 2);
    EXPECT_EQ(disponibilidade.at(0).at(0).toBool(), true);
    EXPECT_EQ(disponibilidade.at(1).at(0).toBool(), false);
}

// Um comando tem um só fazedor: ligar de novo troca o anterior, e desligar volta ao aviso.
TEST_F(ComandoTest, ligarDeNovoTrocaQuemFaz) {
    Comando c(QStringLiteral("Templates"));
    QObject a, b;
    QStringList feitos;
    c.ligar(&a, [&] { feitos << "a"; });
    c.ligar(&b, [&] { feitos << "b"; });
    c.acionar();
    EXPECT_EQ(feitos, QStringList{"b"});

    c.desligar();
    c.acionar();
    EXPECT_EQ(feitos, QStringList{"b"});
    EXPECT_EQ(gNotif.fades,
              QStringList{QStringLiteral("\"Templates\" chega numa próxima versão do Vexilo.")});
}
