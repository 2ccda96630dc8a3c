#include "net/AssinaturaClique.h"

#include <QMessageAuthenticationCode>
#include <gtest/gtest.h>

namespace {

// O vetor de teste do protocolo, o mesmo que os testes do vexilo-servicos conferem
// (calculado à parte, com o hmac do Python).
const QString kSegredo =
    QStringLiteral("3f1c9a7e5b2d4f608e1a3c5b7d9f0e2a4c6b8d0f1e3a5c7b9d2f4e6a8c0b1d3f");
const QString kConsulta =
    QStringLiteral("id=42&email=ana@exemplo.com.br&name=Ana Lúcia&idparam=campanha 1");
const QString kLink = QStringLiteral("https://loja.exemplo.com.br/ofertas?cat=7&utm=a b");
const QString kAssinatura =
    QStringLiteral("e29709e295f8ebb093f4e3b3eafca4eec12dea611c0f0ba7d0fadb0955eb7b7b");

TEST(AssinaturaClique, vetorDoProtocolo) {
    EXPECT_EQ(AssinaturaClique::assinatura(kSegredo, kConsulta, kLink), kAssinatura);
}

TEST(AssinaturaClique, enderecoAssinadoPoeAssinaturaAntesDoLink) {
    const QString base = QStringLiteral("https://servicos.exemplo.com.br/tag/link/?") + kConsulta;
    EXPECT_EQ(AssinaturaClique::enderecoAssinado(base, kLink, kSegredo),
              base + QStringLiteral("&ass=") + kAssinatura + QStringLiteral("&link=") + kLink);
}

TEST(AssinaturaClique, qualquerMudancaMudaAAssinatura) {
    struct Caso {
        const char* nome;
        QString segredo, consulta, link;
    };
    const Caso casos[] = {
        {"outro segredo", QString(kSegredo).replace(0, 1, QLatin1Char('4')), kConsulta, kLink},
        {"outro usuário", kSegredo,
         QString(kConsulta).replace(QLatin1String("id=42"), QLatin1String("id=43")), kLink},
        {"outro destino", kSegredo, kConsulta, kLink + QLatin1Char('x')},
    };
    for (const Caso& c : casos)
        EXPECT_NE(AssinaturaClique::assinatura(c.segredo, c.consulta, c.link), kAssinatura)
            << c.nome;
}

TEST(AssinaturaClique, semIdOuSemSegredoNaoAssina) {
    const QString link = QStringLiteral("https://a.com/");
    EXPECT_EQ(AssinaturaClique::enderecoAssinado(QStringLiteral("https://s/tag/link/?x=1"), link,
                                                 kSegredo),
              QStringLiteral("https://s/tag/link/?x=1&link=https://a.com/"));
    EXPECT_EQ(AssinaturaClique::enderecoAssinado(QStringLiteral("https://s/tag/link/?id=1"), link,
                                                 QString()),
              QStringLiteral("https://s/tag/link/?id=1&link=https://a.com/"));
}

TEST(AssinaturaClique, assinadorReaproveitadoDaOMesmoQueOHmacDeCadaVez) {
    // O assinador prepara a chave uma vez e assina link após link; cada assinatura tem de
    // ser a do HMAC calculado do zero. Segredos vazio, curto, do tamanho do bloco (64),
    // maior que o bloco (a chave é resumida antes) e com acentos.
    const QString segredos[] = {QString(), QStringLiteral("x"), kSegredo,
                                QString(100, QLatin1Char('z')), QStringLiteral("senha-ção")};
    for (const QString& segredo : segredos) {
        AssinaturaClique::Assinador assinador(segredo);
        for (int i = 0; i < 50; ++i) {
            const QString consulta = kConsulta + QString::number(i);
            const QString link = kLink + QString(i, QLatin1Char('/'));
            const QString esperada = QString::fromLatin1(
                QMessageAuthenticationCode::hash((consulta + link).toUtf8(), segredo.toUtf8(),
                                                 QCryptographicHash::Sha256)
                    .toHex());
            ASSERT_EQ(assinador.assinatura(consulta, link), esperada)
                << segredo.toStdString() << " " << i;
        }
    }
    AssinaturaClique::Assinador assinador(kSegredo);
    EXPECT_EQ(assinador.assinatura(kConsulta, kLink), kAssinatura);
}

} // namespace
