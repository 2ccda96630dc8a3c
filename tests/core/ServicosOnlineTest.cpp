/*
 * Tests the online-services settings: per-type checking of typed addresses, the fixed list of keys
 * with their not-configured notices, and how ServicosOnline edits config_links.txt. An instance
 * reads the file when it is built, setValor records edits, alterado reports pending ones, and
 * gravar writes only when every value passes, keeping comments and unknown lines where they were.
 * After a successful write the new values are returned by Links::valor.
 */
#include "core/ServicosOnline.h"

#include "PastaTeste.h"
#include "core/Links.h"

#include <QDir>
#include <QRegularExpression>
#include <gtest/gtest.h>

namespace {

using Tipo = ServicosOnline::Tipo;

// Returns the first entry of the type so conferir gets real rules; the throw fails the test when
// no entry of that type exists.
const ServicosOnline::Endereco& doTipo(Tipo t) {
    for (const ServicosOnline::Endereco& e : ServicosOnline::enderecos())
        if (e.tipo == t)
            return e;
    throw std::logic_error("nenhum endereço do tipo");
}

class ServicosOnlineTeste : public PastaTeste {};

} // namespace

// Pagina and Servico need an http or https URL with a host and no spaces, and blank or all-space
// text means not configured; Servidor needs a bare host with a dot, no scheme, no path and no
// empty part between dots.
TEST(ServicosOnline, conferenciaDoQueOUsuarioDigita) {
    struct Caso {
        Tipo tipo;
        const char* valor;
        bool aceito;
    } casos[] = {
        {Tipo::Pagina, "", true}, // em branco: não configurado
        {Tipo::Pagina, "   ", true},
        {Tipo::Pagina, "https://www.exemplo.com.br/video", true},
        {Tipo::Pagina, "http://exemplo.com.br", true},
        {Tipo::Pagina, "  https://exemplo.com.br  ", true},
        {Tipo::Pagina, "www.exemplo.com.br", false},
        {Tipo::Pagina, "ftp://exemplo.com.br", false},
        {Tipo::Pagina, "https://", false},
        {Tipo::Pagina, "https://exem plo.com.br", false},
        {Tipo::Pagina, "javascript:alert(1)", false},
        {Tipo::Servico, "https://servicos.exemplo.com.br/", true},
        {Tipo::Servico, "https://servicos.exemplo.com.br/vexilo", true},
        {Tipo::Servico, "servicos.exemplo.com.br", false},
        {Tipo::Servidor, "smtp.exemplo.com.br", true},
        {Tipo::Servidor, "smtp-2.exemplo.com", true},
        {Tipo::Servidor, "https://smtp.exemplo.com.br", false},
        {Tipo::Servidor, "smtp.exemplo.com.br/x", false},
        {Tipo::Servidor, "smtp", false},
        {Tipo::Servidor, "smtp..exemplo.com", false},
    };
    for (const Caso& c : casos) {
        const QString erro = ServicosOnline::conferir(doTipo(c.tipo), QString::fromUtf8(c.valor));
        // An empty error means accepted; on failure the message is printed to show why.
        EXPECT_EQ(erro.isEmpty(), c.aceito) << c.valor << " -> " << erro.toStdString();
    }
}

TEST(ServicosOnline, chavesConhecidasEAvisoEmPortuguesClaro) {
    for (const QString& chave :
         {ServicosOnline::kTutorialVideo, ServicosOnline::kTutorialCaixaSaida,
          ServicosOnline::kServicoDescadastro, ServicosOnline::kServicoRastreamento,
          ServicosOnline::kServicoValidacao, ServicosOnline::kServicoImagens,
          ServicosOnline::kServicoMensagens}) {
        // A null result stops this key's checks through ASSERT_NE instead of dereferencing it.
        const ServicosOnline::Endereco* e = ServicosOnline::endereco(chave);
        ASSERT_NE(e, nullptr) << chave.toStdString();
        const QString aviso = ServicosOnline::textoNaoConfigurado(chave);
        // Diz o que falta pelo nome que o usuário conhece e onde informar; nada de nome de
        // arquivo nem de linha "chave=".
        EXPECT_TRUE(aviso.contains(e->titulo)) << aviso.toStdString();
        EXPECT_TRUE(aviso.contains(QStringLiteral("\"Serviços online\""))) << aviso.toStdString();
        EXPECT_FALSE(aviso.contains(QStringLiteral(".txt"))) << aviso.toStdString();
        EXPECT_FALSE(aviso.contains(chave)) << aviso.toStdString();
    }
    // Cada chave aparece uma vez só na página.
    QStringList chaves;
    for (const ServicosOnline::Endereco& e : ServicosOnline::enderecos())
        chaves << e.chave;
    // removeDuplicates returns how many entries it dropped, so 0 means no key repeats.
    EXPECT_EQ(chaves.removeDuplicates(), 0);
}

// The file has CRLF endings, a comment, a line with an unknown key and another known key; after
// gravar the old lines keep their order, the edited value is replaced in place, and the new key is
// appended last.
TEST_F(ServicosOnlineTeste, gravaSoOQueMudouEGuardaAsOutrasLinhas) {
    gravar("config_links.txt", "# endereços do Vexilo\r\n"
                               "tutorial_video=https://video.exemplo.com.br/antigo\r\n"
                               "linha_de_outra_versao=abc\r\n"
                               "smtp_gmail=smtp.gmail.com\r\n");
    ServicosOnline s;
    EXPECT_EQ(s.valor(ServicosOnline::kTutorialVideo),
              QStringLiteral("https://video.exemplo.com.br/antigo"));
    EXPECT_FALSE(s.alterado());

    s.setValor(ServicosOnline::kTutorialVideo,
               QStringLiteral(" https://video.exemplo.com.br/novo "));
    s.setValor(ServicosOnline::kServicoDescadastro, QStringLiteral("https://s.exemplo.com.br//"));
    // A key missing from the list is ignored; no line for it reaches the file.
    s.setValor(QStringLiteral("chave_que_nao_existe"), QStringLiteral("x"));
    EXPECT_TRUE(s.alterado());
    ASSERT_TRUE(s.gravar());
    EXPECT_FALSE(s.alterado());

    const QStringList linhas =
        QString::fromUtf8(ler("config_links.txt"))
            .split(QRegularExpression(QStringLiteral("\r?\n")), Qt::SkipEmptyParts);
    EXPECT_EQ(linhas, (QStringList{"# endereços do Vexilo",
                                   "tutorial_video=https://video.exemplo.com.br/novo",
                                   "linha_de_outra_versao=abc", "smtp_gmail=smtp.gmail.com",
                                   "servico_descadastro=https://s.exemplo.com.br"}));
    // Links::valor already returns the saved value right after the write.
    EXPECT_EQ(Links::valor(ServicosOnline::kServicoDescadastro),
              QStringLiteral("https://s.exemplo.com.br"));
}

// One invalid value blocks the whole save even though the other edit is valid; erro reports per
// key and the file bytes stay the same.
TEST_F(ServicosOnlineTeste, valorErradoNaoGravaNada) {
    const QByteArray antes = "tutorial_video=https://video.exemplo.com.br\n";
    gravar("config_links.txt", antes);
    ServicosOnline s;
    s.setValor(ServicosOnline::kServicoImagens, QStringLiteral("https://img.exemplo.com.br"));
    s.setValor(ServicosOnline::kTutorialVideo, QStringLiteral("video.exemplo.com.br"));
    EXPECT_FALSE(s.valido());
    EXPECT_FALSE(s.erro(ServicosOnline::kTutorialVideo).isEmpty());
    EXPECT_TRUE(s.erro(ServicosOnline::kServicoImagens).isEmpty());
    EXPECT_FALSE(s.gravar());
    EXPECT_EQ(ler("config_links.txt"), antes);
}

TEST_F(ServicosOnlineTeste, arquivoQueNaoSeDeixaLerNaoEReescrito) {
    // Uma pasta no lugar do arquivo: existe e não se lê. Gravar só as linhas novas
    // apagaria as outras.
    ASSERT_TRUE(QDir(gDir.path()).mkdir(QStringLiteral("config_links.txt")));
    ServicosOnline s;
    s.setValor(ServicosOnline::kTutorialVideo, QStringLiteral("https://video.exemplo.com.br"));
    // Fails because the existing path cannot be read as a file.
    EXPECT_FALSE(s.gravar());
    EXPECT_TRUE(s.alterado()); // o que o usuário digitou continua lá para tentar de novo
}
