/*
 * Runs VerificadorDominios against a DnsLocal server started from a small zone text. It checks
 * that each kind of answer maps to recebe, naoRecebe or desconhecido, and that a silent domain or
 * an unreachable server is never condemned. It also checks that setting Controle::cancelar ends a
 * run whose queries are still waiting. The last test checks that LimpezaLista marks only the
 * addresses whose domain cannot receive mail. Each test gets a fresh server from SetUp, and
 * opcoes() points the verifier at it.
 */
#include "lists/VerificadorDominios.h"

#include "../peers/DnsLocal.h"
#include "ListaTeste.h"
#include "lists/LimpezaLista.h"

#include <QElapsedTimer>
#include <QTest>
#include <thread>

namespace {

using Estado = VerificadorDominios::Estado;

// commx has an MX, soa only an A record, v6 only AAAA, nulo an MX whose target is "." (a null MX),
// and sotxt only a TXT record.
const char* kZona = "mx-host=commx.teste,mail.commx.teste,10\n"
                    "host-record=mail.commx.teste,127.0.0.10\n"
                    "host-record=soa.teste,127.0.0.11\n"
                    "host-record=v6.teste,::1\n"
                    "mx-host=nulo.teste,.,0\n"
                    "txt-record=sotxt.teste,\"v=spf1 -all\"\n";

class VerificadorDominiosTeste : public ListaTeste {
protected:
    void SetUp() override {
        ListaTeste::SetUp();
        // The server answers for the "teste" zone and stays silent for mudo.teste, which is where
        // the desconhecido cases come from.
        ASSERT_TRUE(gDns.iniciar(QString::fromUtf8(kZona), {"teste"}, {"mudo.teste"}))
            << qPrintable(gDns.erro());
    }
    // One attempt and a 300 ms default timeout keep the silent cases quick. Four queries run at a
    // time.
    VerificadorDominios::Opcoes opcoes(int tempoMs = 300) const {
        VerificadorDominios::Opcoes o;
        o.servidor = gDns.endereco();
        o.tempoMs = tempoMs;
        o.tentativas = 1;
        o.paralelas = 4;
        return o;
    }
    DnsLocal gDns;
};

} // namespace

TEST_F(VerificadorDominiosTeste, RespostasDoDns) {
    const struct {
        const char* dominio;
        Estado estado;
    } casos[] = {
        {"commx.teste", Estado::recebe},          // MX
        {"soa.teste", Estado::recebe},            // sem MX, com A
        {"v6.teste", Estado::recebe},             // sem MX nem A, com AAAA
        {"nulo.teste", Estado::naoRecebe},        // MX nulo
        {"sotxt.teste", Estado::naoRecebe},       // existe, mas nem MX nem endereço
        {"inexistente.teste", Estado::naoRecebe}, // NXDOMAIN
        {"mudo.teste", Estado::desconhecido},     // o servidor não responde
        // rótulo de 64 letras: nem pode ser perguntado (nada de condenar por isso)
        {"aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa.teste",
         Estado::desconhecido},
    };
    QStringList dominios;
    for (const auto& c : casos)
        dominios << QString::fromUtf8(c.dominio);
    VerificadorDominios v(opcoes());
    VerificadorDominios::Controle controle;
    QString erro;
    // erro stays empty here: unknown domains are not errors.
    const auto r = v.verificar(dominios, controle, &erro);
    EXPECT_TRUE(erro.isEmpty()) << qPrintable(erro);
    for (const auto& c : casos)
        EXPECT_EQ(r.value(QString::fromUtf8(c.dominio)), c.estado) << c.dominio;
    // feitos counts every finished domain, including silent and unaskable ones, so it ends equal
    // to the input size.
    EXPECT_EQ(controle.feitos.load(), int(dominios.size()));
}

TEST_F(VerificadorDominiosTeste, ServidorForaDoArNaoCondenaNinguem) {
    VerificadorDominios::Opcoes o = opcoes();
    // A port with no listener makes every query fail. Even the NXDOMAIN and null-MX domains must
    // then come back desconhecido, not naoRecebe.
    o.servidor = QStringLiteral("127.0.0.1:%1").arg(DnsLocal::portaSemNinguem());
    VerificadorDominios v(o);
    VerificadorDominios::Controle controle;
    const auto r = v.verificar({"inexistente.teste", "nulo.teste"}, controle);
    EXPECT_EQ(r.value("inexistente.teste"), Estado::desconhecido);
    EXPECT_EQ(r.value("nulo.teste"), Estado::desconhecido);
}

TEST_F(VerificadorDominiosTeste, CancelarParaAsPerguntasNoAr) {
    // Tempo-limite longo: sem o cancelamento, o teste esperaria 30 s pelos mudos.
    VerificadorDominios v(opcoes(30000));
    QStringList dominios{"commx.teste"};
    for (int i = 0; i < 20; ++i)
        dominios << QStringLiteral("d%1.mudo.teste").arg(i);
    VerificadorDominios::Controle controle;
    QHash<QString, Estado> r;
    QElapsedTimer t;
    t.start();
    // verificar blocks, so it runs on its own thread while the main thread watches
    // controle.feitos.
    std::thread linha([&] { r = v.verificar(dominios, controle); });
    // O primeiro domínio responde; os mudos ficam no ar.
    EXPECT_TRUE(QTest::qWaitFor([&] { return controle.feitos.load() >= 1; }, 10000));
    // cancelar is set only once the answering domain has finished. The join must then return well
    // before the 30 s timeout, checked against 15 s.
    controle.cancelar = true;
    linha.join();
    EXPECT_LT(t.elapsed(), 15000);
    EXPECT_EQ(r.value("commx.teste"), Estado::recebe);
    // Domains still waiting when cancelled are left desconhecido.
    for (int i = 0; i < 20; ++i)
        EXPECT_EQ(r.value(QStringLiteral("d%1.mudo.teste").arg(i)), Estado::desconhecido);
}

TEST_F(VerificadorDominiosTeste, ListaCondenaSoOsQueNaoRecebem) {
    // Includes a mixed-case domain, an entry without @ and an empty entry, none of which may be
    // condemned.
    enderecos({"ana@commx.teste", "bia@COMMX.teste", "caio@nulo.teste", "davi@inexistente.teste",
               "eva@inexistente.teste", "fabio@mudo.teste", "gil@soa.teste", "semarroba",
               "h@sotxt.teste", ""});
    LimpezaLista limpeza(*gLista);
    VerificadorDominios v(opcoes());
    EXPECT_EQ(limpeza.excluirDominiosInacessiveis(v), 4);
    QStringList condenados;
    // Row 0 is the header. Condemned rows carry "6" in column 1.
    for (int l = 1; l < gLista->RowCount(); ++l)
        if (gLista->celula(l, 1) == "6")
            condenados << gLista->celula(l, 2);
    condenados.sort();
    EXPECT_EQ(condenados, QStringList({"caio@nulo.teste", "davi@inexistente.teste",
                                       "eva@inexistente.teste", "h@sotxt.teste"}));
    EXPECT_EQ(gLista->gMarcados, 4);
    EXPECT_TRUE(gLista->barraExclusaoVisivel());
    // o mudo ficou, e o usuário sabe que um domínio não pôde ser verificado
    EXPECT_EQ(gNotif.fades.last(), "1 domínios não puderam ser verificados e ficaram na lista");
    EXPECT_EQ(gNotif.progresso.last(), "Excluindo emails com domínio inacessível");
}
