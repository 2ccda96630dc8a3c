// Os campos personalizados: as duas formas, maiúsculas, "#nome" vazio, o nome mais
// comprido primeiro, "[[data]]" e "[[random]]", e o menu "Campo personalizado".

#include "compose/Personalizacao.h"

#include <gtest/gtest.h>

using namespace Personalizacao;

namespace {

// This is the header row of the contact sheet. The first two columns ("" and "*") are not fields,
// and each "#"-prefixed header names a field.
const QStringList kCab = {"", "*", "#email", "#nome", "#nome-completo", "#cidade"};

struct CasoCampo {
    const char* nome;
    QStringList valores;
    QString msg;
    QString esperado;
};
// Lets gtest print the case name when a parameter is reported, instead of the struct's raw bytes.
void PrintTo(const CasoCampo& c, std::ostream* os) {
    *os << c.nome;
}

class CamposCasos : public ::testing::TestWithParam<CasoCampo> {};

TEST_P(CamposCasos, trocaNoCorpoNoAssuntoENoTexto) {
    const CasoCampo& c = GetParam();
    // The same text goes in as body, subject and plain text. The date and random number are fixed
    // (4242), so every expectation is deterministic.
    const Textos t = personalizarMsg(c.msg, c.msg, c.msg, camposDaLinha(kCab, c.valores),
                                     QStringLiteral("17/12/2026"), 4242);
    EXPECT_EQ(t.msgAlterada, c.esperado);
    EXPECT_EQ(t.assuntoAlterado, c.esperado);
    EXPECT_EQ(t.versaoTexto, c.esperado);
}

// Values line up column by column with kCab. The padded " Ana " must come out trimmed.
const QStringList kAna = {"", "", "ana@x.com.br", " Ana ", "Ana Lima", "Campinas"};

INSTANTIATE_TEST_SUITE_P(
    Casos, CamposCasos,
    ::testing::Values(
        CasoCampo{"duasFormas", kAna, "Olá #nome, [[nome]]!", "Olá Ana, Ana!"},
        CasoCampo{"ignoraMaiusculas", kAna, "#NOME [[Nome]] #Cidade", "Ana Ana Campinas"},
        CasoCampo{"endereco", kAna, "[[email]] / #email", "ana@x.com.br / ana@x.com.br"},
        CasoCampo{"nomeVazioViraEndereco",
                  {"", "", " bia@x.com ", "  ", "", "Rio"},
                  "Oi #nome e [[nome]]",
                  "Oi bia@x.com e bia@x.com"},
        // O nome mais comprido vai primeiro: nada de "Ana-completo".
        CasoCampo{"nomeMaisCompridoPrimeiro", kAna, "#nome-completo / #nome / [[nome-completo]]",
                  "Ana Lima / Ana / Ana Lima"},
        CasoCampo{"fixos", kAna, "[[DATA]] [[random]] [[Random]]", "17/12/2026 4242 4242"},
        CasoCampo{"semMarcadores", kAna, "Nada aqui {a|b}", "Nada aqui {a|b}"}),
    [](const ::testing::TestParamInfo<CasoCampo>& i) { return std::string(i.param.nome); });

// The blank "  " header yields no field even though its column holds a value, leaving only email
// and cidade.
TEST(Personalizacao, cabecalhoEmBrancoNaoViraCampo) {
    const QList<Campo> c =
        camposDaLinha({"", "*", "#email", "  ", "#cidade"}, {"", "", "a@x.com", "lixo", "Rio"});
    ASSERT_EQ(c.size(), 2);
    // Subject and plain text are empty; only the body is checked.
    const Textos t = personalizarMsg("a b #cidade", {}, {}, c, "d", 1);
    EXPECT_EQ(t.msgAlterada, "a b Rio");
}

TEST(Personalizacao, dataNoFormatoBrasileiro) {
    EXPECT_EQ(textoData(QDate(2026, 3, 5)), "05/03/2026");
}

// The menu lists the "#" headers in column order, then a "-" separator and the two fixed items.
TEST(Personalizacao, menuDeCamposEMarcadores) {
    EXPECT_EQ(itensMenuCampos(kCab), (QStringList{"#email", "#nome", "#nome-completo", "#cidade",
                                                  "-", "número aleatório", "data"}));
    EXPECT_EQ(marcadorDoItem("#nome"), "[[nome]]");
    // Leading "#" and the "&" accelerator are stripped. The fixed menu labels map to the [[data]]
    // and [[random]] markers.
    EXPECT_EQ(marcadorDoItem("#&cidade"), "[[cidade]]");
    EXPECT_EQ(marcadorDoItem("&data"), "[[data]]");
    EXPECT_EQ(marcadorDoItem("número &aleatório"), "[[random]]");
    // Only one leading "#" is removed, so the second survives into the marker.
    EXPECT_EQ(marcadorDoItem("##dois"), "[[#dois]]");
}

} // namespace
