// "Enviar agora": as conferências antes do diálogo (lista, coluna dos e-mails, assunto,
// contas, "/" no assunto) e o config_send.txt com o agendamento.

#include "sending/EnvioCampanha.h"

#include "PreparacaoTeste.h"
#include "sending/Campanha.h"
#include "sending/ConfigEnvio.h"

using namespace EnvioCampanha;

// Each test gets its own Campanha, so the subject that conferir rewrites stays inside that test.
class EnvioCampanhaTeste : public PreparacaoTeste {
protected:
    Campanha gCampanha;
};

// Each failing check returns prosseguir false, names the tab to open and leaves its message in
// gNotif; the checks come in the order list, subject, accounts, recipients.
TEST_F(EnvioCampanhaTeste, listaNaoCarregadaSemAssuntoSemContaSemDestinatarios) {
    gCampanha.setAssunto(QStringLiteral("Oferta"));
    Conferencia c = conferir(nullptr, gCampanha, 1);
    EXPECT_FALSE(c.prosseguir);
    EXPECT_EQ(c.aba, abaDestinatarios);
    EXPECT_EQ(gNotif.ultimaMensagem(), kListaNaoCarregada);

    carregarPessoas(2);
    // A subject of only spaces counts as missing.
    gCampanha.setAssunto(QStringLiteral("   "));
    c = conferir(gLista.get(), gCampanha, 1);
    EXPECT_FALSE(c.prosseguir);
    EXPECT_EQ(c.aba, abaMensagem);
    EXPECT_EQ(gNotif.ultimaMensagem(), kSemAssunto);

    gCampanha.setAssunto(QStringLiteral("Oferta"));
    // The third argument is the number of accounts, and zero stops at the accounts tab.
    c = conferir(gLista.get(), gCampanha, 0);
    EXPECT_FALSE(c.prosseguir);
    EXPECT_EQ(c.aba, abaContas);
    EXPECT_EQ(gNotif.ultimaMensagem(), kSemConta);

    c = conferir(gLista.get(), gCampanha, 2);
    EXPECT_TRUE(c.prosseguir);

    // The #email column exists, but its only row has an empty cell, so nothing is left to send to.
    carregar({"#email", "#nome"}, {{"", "", "Sem"}});
    c = conferir(gLista.get(), gCampanha, 2);
    EXPECT_FALSE(c.prosseguir);
    EXPECT_EQ(gNotif.ultimaMensagem(), kSemDestinatarios);
}

// Each call fixes one problem and stops, so the same list needs three calls before it goes ahead.
TEST_F(EnvioCampanhaTeste, colunaDosEmailsTrocadaOuRenomeadaEParaDepoisSegue) {
    gCampanha.setAssunto(QStringLiteral("Oferta 1/2"));
    carregar({"#nome", "#cidade", "#contato"},
             {{"", "Ana", "Rio", "ana@x.test"}, {"", "Bia", "SP", "bia@x.test"}});
    Conferencia c = conferir(gLista.get(), gCampanha, 1);
    EXPECT_FALSE(c.prosseguir);
    EXPECT_EQ(gNotif.ultimaMensagem(), kColunaTrocada);
    // With the first two columns skipped, the address column traded places with the one at
    // position 2: #nome and #contato swap while #cidade stays.
    EXPECT_EQ(gLista->cabecalhos().mid(2), (QStringList{"#contato", "#cidade", "#nome"}));
    EXPECT_EQ(gLista->valoresLinha(1).mid(2), (QStringList{"ana@x.test", "Rio", "Ana"}));

    // A coluna 2 já tem os e-mails, mas não se chama "#email": renomeada, e para.
    c = conferir(gLista.get(), gCampanha, 1);
    EXPECT_FALSE(c.prosseguir);
    EXPECT_EQ(gNotif.ultimaMensagem(), kColunaRenomeada);
    EXPECT_EQ(gLista->cabecalho(2), "#email");

    // De novo: o "/" do assunto vira espaço, com o aviso, e segue.
    c = conferir(gLista.get(), gCampanha, 1);
    // The slash does not block sending: "Oferta 1/2" becomes "Oferta 1 2" with a warning.
    EXPECT_TRUE(c.prosseguir);
    EXPECT_EQ(gNotif.ultimaMensagem(), kBarraNoAssunto);
    EXPECT_EQ(gCampanha.assunto(), "Oferta 1 2");

    // Nenhuma coluna de e-mail.
    carregar({"#nome", "#cidade"}, {{"", "Ana", "Rio"}});
    c = conferir(gLista.get(), gCampanha, 1);
    EXPECT_FALSE(c.prosseguir);
    EXPECT_EQ(gNotif.ultimaMensagem(), kSemColunaEmail);
}

TEST_F(EnvioCampanhaTeste, configEnvioEAgendamento) {
    bool ok = true;
    // In a fresh folder there is no file, so ok turns false and usarExclusao keeps its default of
    // false.
    ConfigEnvio c = ConfigEnvio::ler(&ok);
    EXPECT_FALSE(ok);
    EXPECT_FALSE(c.usarExclusao);
    c.usarExclusao = true;
    c.nomeExclusao = QStringLiteral("clientes antigos");
    c.campanha = QString(50, QLatin1Char('c'));
    ASSERT_TRUE(c.gravar());
    // True is written as -1, lines end in CR LF, and the 50-character campaign is cut to 40.
    EXPECT_EQ(ler(QStringLiteral("config_send.txt")),
              "use_exclusion=-1\r\nexclusion_name=clientes antigos\r\ncampaign=" +
                  QByteArray(40, 'c') + "\r\n");
    const ConfigEnvio d = ConfigEnvio::ler(&ok);
    EXPECT_TRUE(ok);
    EXPECT_TRUE(d.usarExclusao);
    EXPECT_EQ(d.nomeExclusao, "clientes antigos");

    const QDateTime agora(QDate(2026, 12, 17), QTime(10, 10, 30));
    EXPECT_FALSE(AgendaEnvio::chegou(agora, QDate(2026, 12, 18), 9, 0));
    EXPECT_TRUE(AgendaEnvio::chegou(agora, QDate(2026, 12, 17), 9, 45));
    // At 10:10:30, a start at 10:10 the same day has arrived, but 10:11 has not.
    EXPECT_TRUE(AgendaEnvio::chegou(agora, QDate(2026, 12, 17), 10, 10));
    EXPECT_FALSE(AgendaEnvio::chegou(agora, QDate(2026, 12, 17), 10, 11));
    // The real gap is 2 days, 3 h, 24 min and 30 s, and the text shows 25 min.
    EXPECT_EQ(AgendaEnvio::contagem(agora, QDate(2026, 12, 19), 13, 35),
              "Iniciará em: 2 dia(s), 3 h e 25 min.");
    // A date already past shows zeros, never a negative countdown.
    EXPECT_EQ(AgendaEnvio::contagem(agora, QDate(2026, 12, 16), 0, 0),
              "Iniciará em: 0 dia(s), 0 h e 0 min.");
}
