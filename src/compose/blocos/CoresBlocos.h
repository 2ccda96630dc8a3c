#pragma once

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

// As cores do designer de blocos. Os modelos dos blocos não trazem cores: trazem marcas
// ("[fundo1]", "[botao1]"...) que viram o texto da caixa de cada cor quando o bloco é
// colocado ou repintado. A mensagem inteira tem ainda a cor de fundo ("[fundomsg]").
namespace CoresBlocos {

struct Cor {
    QString rotulo; // "Fundo 1:"
    QString nome;   // nome da caixa (edtpfundo1)
    QString marca;  // "[fundo1]"
    QString padrao; // "#FFFFFF"
};

// As cores do padrão, na ordem em que a troca é feita (e em que as caixas aparecem).
const QList<Cor>& padrao();
// A cor de fundo da mensagem (aba "Detalhes").
const Cor& fundoMensagem();

// Como a caixa de uma cor se pinta a partir do texto dela.
struct Aparencia {
    quint32 fundo = 0;        // 0xRRGGBB
    bool textoBranco = false; // texto branco sobre fundos escuros
};
Aparencia aparencia(const QString& texto);

// O texto da caixa lido como cor: sem o "#" do começo; qualquer coisa que não sejam seis
// caracteres é preto; cada par que não for hexadecimal conta zero.
quint32 ConvertHtmlHexToTColor(const QString& texto);
// "#RRGGBB" em maiúsculas.
QString TColorToHex(quint32 rgb);
// Sem o "#" inicial.
QString CheckHexForHash(const QString& texto);
// Texto branco quando vermelho + verde + azul somam no máximo 384.
bool setTextColor(quint32 rgb);

} // namespace CoresBlocos

// Os valores atuais das cores (as caixas das abas "Cores" e "Detalhes").
class PaletaBlocos {
public:
    PaletaBlocos();

    QString valor(const QString& marca) const;
    void definir(const QString& marca, const QString& texto);
    // Todas as marcas, a do fundo da mensagem primeiro.
    QStringList marcas() const;

    // O modelo com cada marca trocada pelo texto da sua caixa, sem diferenciar maiúsculas,
    // em todo lugar: o fundo da mensagem primeiro, depois as cores na ordem do padrão.
    QString replaceColorBlock(const QString& html) const;
    // As marcas de cor (sem a do fundo da mensagem) que aparecem no modelo dado: só as
    // caixas delas mexem nesse bloco.
    static QStringList filterColors(const QString& modelo);

    // Texto que muda sempre que alguma cor muda (chave das figuras guardadas).
    QString assinatura() const;

private:
    QMap<QString, QString> gValores; // marca em minúsculas -> texto da caixa
};
