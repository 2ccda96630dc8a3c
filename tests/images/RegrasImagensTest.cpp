// As regras do módulo de imagens online: o WhatsApp só com algarismos, a decodificação
// das respostas, o id das imagens novas, os campos do envio e a página da prévia.

#include "images/RegrasImagens.h"

#include <QRegularExpression>
#include <gtest/gtest.h>

namespace R = RegrasImagens;

namespace {

struct Caso {
    const char* entrada;
    const char* esperado;
};

// getPhoneFromText keeps only ASCII digits and removes one 0, either at the start or right after a
// leading 55, which is put back in front. A lone 0 becomes empty and a bare 55 stays.
TEST(TelefoneWhatsapp, ficaSoComAlgarismosSemOZeroDaFrente) {
    const Caso casos[] = {
        {"(012) 3456-7890", "1234567890"},
        {"+55 12 3456-7890", "551234567890"},
        {"(11) 98765-4321", "11987654321"},
        // O zero que vem depois do 55 sai; o 55 volta na frente.
        {"+55 (011) 98765-4321", "5511987654321"},
        // Só um zero sai.
        {"0011 2345", "0112345"},
        // Só o 55 do começo é o do país.
        {"11 5555-1234", "1155551234"},
        {"55", "55"},
        {"0", ""},
        {"sem número", ""},
        {"", ""},
        // Algarismos de outras escritas não contam.
        {"١٢٣ 11 2222-3333", "1122223333"},
    };
    for (const Caso& c : casos)
        EXPECT_EQ(R::getPhoneFromText(QString::fromUtf8(c.entrada)), QString::fromUtf8(c.esperado))
            << c.entrada;
}

// convertEncoded replaces =XX only when XX is uppercase hex naming one of the listed accented
// letters. Lowercase hex, other codes and truncated escapes stay as text, and an extra = before a
// valid escape survives, so c==E9 gives c=é.
TEST(DecodificacaoResposta, soAsLetrasAcentuadasDoPortugues) {
    const Caso casos[] = {
        {"Arquivo enviado com sucesso =E0s 10h", "Arquivo enviado com sucesso às 10h"},
        {"=C1=C9=CD=D3=DA=E1=E9=ED=F3=FA=C7=E7=C0=C8=CC=D2=D9=E0=E8=EC=F2=F9=C3=D5=CA=D4=E3=F5"
         "=EA=F4",
         "ÁÉÍÓÚáéíóúÇçÀÈÌÒÙàèìòùÃÕÊÔãõêô"},
        {"Promo=E7=E3o de ver=E3o.png", "Promoção de verão.png"},
        // Hexadecimal minúsculo, letras fora da lista, escapes cortados: ficam.
        {"=e0 =F1 =41 =4 =", "=e0 =F1 =41 =4 ="},
        {"a=b;c==E9", "a=b;c=é"},
        {"id_file=X;nome_original=S=E3o Jo=E3o", "id_file=X;nome_original=São João"},
    };
    for (const Caso& c : casos)
        EXPECT_EQ(R::convertEncoded(QString::fromUtf8(c.entrada)), QString::fromUtf8(c.esperado))
            << c.entrada;
}

// The injected picker receives 7, the size of letrasChave(), once per letter. Returning 0 to 6 and
// then 0 spells the whole alphabet plus its first letter. The date part prints each field without
// zero padding, so 2026-03-07 09:05:04 becomes 202637954.
TEST(ChaveUnica, oitoLetrasDasSeteEDataSemZeros) {
    const QDateTime agora(QDate(2026, 3, 7), QTime(9, 5, 4));
    int vez = 0;
    const QString chave = R::gerarChaveUnica(agora, [&](int n) {
        EXPECT_EQ(n, 7);
        return vez++ % n;
    });
    const QString letras = R::letrasChave();
    ASSERT_EQ(letras.size(), 7);
    EXPECT_EQ(chave, letras + letras.left(1) + QStringLiteral("202637954"));
    // Com o sorteio de verdade: sempre do alfabeto e do tamanho certo.
    static const QRegularExpression forma(QStringLiteral("^[%1]{8}20261231235959$").arg(letras));
    // The overload without a picker draws at random, so only the shape is checked: eight letters
    // from the alphabet, then the date digits.
    for (int i = 0; i < 50; ++i)
        EXPECT_TRUE(
            forma.match(R::gerarChaveUnica(QDateTime(QDate(2026, 12, 31), QTime(23, 59, 59))))
                .hasMatch());
}

// Bytes are divided by 1000 with truncation and the result is raised to at least 1, so 2500 gives
// 2 and 999 gives 1.
TEST(CamposEnvio, tamanhoEmKbParaBaixoNoMinimoUm) {
    EXPECT_EQ(R::tamanhoKb(0), 1);
    EXPECT_EQ(R::tamanhoKb(500), 1);
    EXPECT_EQ(R::tamanhoKb(999), 1);
    EXPECT_EQ(R::tamanhoKb(2500), 2);
    EXPECT_EQ(R::tamanhoKb(10999999), 10999);
}

// Extensions are compared without case and only jpg, jpeg, png and gif pass; jpg and jpeg share
// the image/jpeg content type.
TEST(CamposEnvio, formatosAceitosETipoDoConteudo) {
    for (const char* e : {"jpg", "JPG", "jpeg", "Jpeg", "png", "PNG", "gif", "GiF"})
        EXPECT_TRUE(R::extensaoSuportada(QString::fromLatin1(e))) << e;
    for (const char* e : {"bmp", "webp", "", "jpgx", "svg", "tif"})
        EXPECT_FALSE(R::extensaoSuportada(QString::fromLatin1(e))) << e;
    EXPECT_EQ(R::tipoConteudo(QStringLiteral("JPG")), QStringLiteral("image/jpeg"));
    EXPECT_EQ(R::tipoConteudo(QStringLiteral("jpeg")), QStringLiteral("image/jpeg"));
    EXPECT_EQ(R::tipoConteudo(QStringLiteral("png")), QStringLiteral("image/png"));
    EXPECT_EQ(R::tipoConteudo(QStringLiteral("Gif")), QStringLiteral("image/gif"));
}

// The limit is reached at 20 files or above 10999 kb. msgLimite holds literal backslash-n pairs
// rather than newlines and writes the size with a dot as the thousands separator.
TEST(Limites, vinteImagensOuMaisDe10999kb) {
    EXPECT_FALSE(R::limiteAtingido(19, 10999));
    EXPECT_TRUE(R::limiteAtingido(20, 0));
    EXPECT_TRUE(R::limiteAtingido(3, 11000));
    EXPECT_EQ(R::msgLimite(20, 10999),
              QStringLiteral("Total de arquivos: 20\\nEspaço total: 10.999 kb\\nVocê atingiu o "
                             "limite máximo de imagens (20) ou o tamanho total de armazenamento "
                             "(10 mb)"));
}

// The URL appears twice, once as visible text and once as the img src. The last check passes a
// quote and angle brackets to show the URL is not inserted verbatim.
TEST(Previa, paginaCentralizadaComOEnderecoEAImagem) {
    const QString p = R::paginaPreview(QStringLiteral("https://s.exemplo.com.br/img/get/AB1.png"));
    EXPECT_TRUE(p.startsWith(QStringLiteral("<!-- Imagem centralizada -->")));
    EXPECT_TRUE(p.contains(QStringLiteral("#FFFFFD")));
    EXPECT_TRUE(p.contains(QStringLiteral("Arial")));
    EXPECT_TRUE(p.contains(QStringLiteral("https://s.exemplo.com.br/img/get/AB1.png</font><br><br>"
                                          "<img src=\"https://s.exemplo.com.br/img/get/AB1.png\" "
                                          "style=\"MAX-WIDTH: 100%\">")));
    // Um endereço com aspas não quebra a página.
    EXPECT_FALSE(
        R::paginaPreview(QStringLiteral("x\"><script>")).contains(QStringLiteral("<script>")));
}

// The time is zero-padded as HH:mm:ss, followed by a space, a dash, a space and the text.
TEST(Registro, horaTracoTexto) {
    EXPECT_EQ(R::linhaLog(QDateTime(QDate(2026, 1, 2), QTime(8, 7, 6)), QStringLiteral("Oi")),
              QStringLiteral("08:07:06 - Oi"));
}

} // namespace
