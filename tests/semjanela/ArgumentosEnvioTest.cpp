// A linha de comando de "vexilo enviar": o que é aceito vira opções, o resto é recusado com
// a explicação do que está errado e onde.

#include "ImpressaoQt.h"
#include "projeto/EnvioSemJanela.h"

#include <gtest/gtest.h>

namespace {

// Splits on single spaces and drops empty parts, so an empty string gives an empty list; quoting
// is not handled.
QStringList partes(const char* linha) {
    return QString::fromUtf8(linha).split(QLatin1Char(' '), Qt::SkipEmptyParts);
}

} // namespace

// Options come both before and after the project path, in --opt value and --opt=value forms; the
// only non-option argument becomes the project.
TEST(ArgumentosEnvio, aceitaAsOpcoesEmQualquerOrdemENasDuasFormas) {
    QString erro;
    const auto o = ArgumentosEnvio::interpretar(
        partes("--esperar --lista /tmp/l.csv campanha.zip --agrupar=10 --pasta /x "
               "--lista-exclusao=geral --sem-rastreamento"),
        erro);
    // An empty result means refusal, and erro then holds the message printed here.
    ASSERT_TRUE(o) << erro.toStdString();
    EXPECT_EQ(o->projeto, "campanha.zip");
    EXPECT_EQ(o->lista, "/tmp/l.csv");
    EXPECT_EQ(o->agrupar, 10);
    ASSERT_TRUE(o->listaExclusao);
    EXPECT_EQ(*o->listaExclusao, "geral");
    EXPECT_TRUE(o->semRastreamento);
    EXPECT_TRUE(o->esperar);
}

// With only a project path, grouping is 1, there is no list or exclusion list, and both flags are
// off.
TEST(ArgumentosEnvio, semOpcoesValemOsPadroes) {
    QString erro;
    const auto o = ArgumentosEnvio::interpretar({QStringLiteral("p.zip")}, erro);
    ASSERT_TRUE(o) << erro.toStdString();
    EXPECT_EQ(o->agrupar, 1);
    EXPECT_TRUE(o->lista.isEmpty());
    EXPECT_FALSE(o->listaExclusao);
    EXPECT_FALSE(o->semRastreamento);
    EXPECT_FALSE(o->esperar);
}

// Each bad line must be refused with a message that contains the given fragment, so the wording is
// checked as well as the refusal.
TEST(ArgumentosEnvio, recusaCadaEntradaRuimDizendoOQue) {
    struct Caso {
        const char* linha;
        const char* trecho;
    };
    // An option followed by another option counts as missing its value. --agrupar accepts only
    // integers from 1 to 1000. An empty value after = and a repeated option each get their own
    // message, and flags refuse a value.
    const Caso casos[] = {
        {"", "Falta o arquivo do projeto"},
        {"--esperar", "Falta o arquivo do projeto"},
        {"a.zip b.zip", "Argumento a mais: \"b.zip\""},
        {"a.zip --depressa", "Opção desconhecida: \"--depressa\""},
        {"a.zip -x", "Opção desconhecida: \"-x\""},
        {"a.zip --agrupar", "Falta o valor da opção --agrupar"},
        {"a.zip --agrupar --esperar", "Falta o valor da opção --agrupar"},
        {"a.zip --agrupar 0",
         "--agrupar precisa de um número inteiro de 1 a 1.000 (recebido: \"0\")"},
        {"a.zip --agrupar dez", "(recebido: \"dez\")"},
        {"a.zip --agrupar 1001", "(recebido: \"1001\")"},
        {"a.zip --agrupar=-3", "(recebido: \"-3\")"},
        {"a.zip --lista", "Falta o valor da opção --lista"},
        {"a.zip --lista=", "O valor da opção --lista está vazio"},
        {"a.zip --lista-exclusao", "Falta o valor da opção --lista-exclusao"},
        {"a.zip --esperar --esperar", "A opção --esperar apareceu mais de uma vez"},
        {"a.zip --lista x.csv --lista y.csv", "A opção --lista apareceu mais de uma vez"},
        {"a.zip --esperar=sim", "A opção --esperar não leva valor"},
        {"a.zip --pasta", "Falta o valor da opção --pasta"},
    };
    for (const Caso& c : casos) {
        QString erro;
        const auto o = ArgumentosEnvio::interpretar(partes(c.linha), erro);
        EXPECT_FALSE(o) << c.linha;
        EXPECT_TRUE(erro.contains(QString::fromUtf8(c.trecho)))
            << c.linha << " -> " << erro.toStdString();
    }
}

// The help text must name every command form and option, plus the exit-code section.
TEST(ArgumentosEnvio, aAjudaListaOsComandosEAsOpcoes) {
    const QString a = ArgumentosEnvio::ajuda();
    for (const char* t :
         {"vexilo enviar PROJETO.zip", "--lista LISTA", "--agrupar N", "--lista-exclusao NOME",
          "--sem-rastreamento", "--esperar", "--pasta", "Códigos de saída"})
        EXPECT_TRUE(a.contains(QString::fromUtf8(t))) << t;
}
