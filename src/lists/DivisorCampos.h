#pragma once

#include <QChar>
#include <QString>
#include <QStringView>
#include <vector>

// Divide uma linha de texto colado ou de arquivo em campos.
//
// O separador é escolhido uma vez por texto, pela primeira linha: ";" quando ela tem um,
// senão tabulação, senão ",", senão nenhum (a linha inteira é um campo).
//
// Campos entre aspas seguem o CSV de sempre, porque é assim que planilhas e formulários
// da web exportam: um campo que começa com aspas (depois de brancos) vai até as aspas que
// o fecham, pode conter o separador, e aspas dobradas valem uma aspa. O que vier depois
// das aspas de fechamento, até o separador, entra no campo sem as aspas. Um campo que
// não começa com aspas é cortado no separador e perde todas as aspas que tiver, como a
// lista sempre fez: linhas sem campos entre aspas são lidas exatamente como antes.
// Na escolha do separador, o texto entre aspas não conta ("Silva, Ana";a@x é ";").
class DivisorCampos {
public:
    static QChar escolherSeparador(QStringView primeiraLinha);

    explicit DivisorCampos(QChar separador = QChar()) : gSep(separador) {}
    QChar separador() const { return gSep; }

    // Divide a linha. false quando ela termina dentro de um campo entre aspas (o campo
    // continua na linha seguinte); com aspasAbertasSaoTexto, essas aspas sem par valem
    // como texto comum (perdem-se, e o resto é cortado nos separadores) e o resultado é
    // sempre true.
    bool dividir(QStringView linha, bool aspasAbertasSaoTexto = false);

    qsizetype quantidade() const { return qsizetype(gPartes.size()); }
    // Vale até a próxima chamada de dividir (e enquanto a linha dividida existir).
    QStringView campo(qsizetype i) const;

private:
    struct Parte {
        bool noBuffer = false;
        qsizetype inicio = 0;
        qsizetype tamanho = 0;
    };
    void campoSemAspas(QStringView linha, qsizetype ini, qsizetype fim);

    QChar gSep;
    QStringView gLinha;
    QString gBuffer;
    std::vector<Parte> gPartes;
};
