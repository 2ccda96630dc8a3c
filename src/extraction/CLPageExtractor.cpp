#include "CLPageExtractor.h"

namespace {

// Maiúsculas caractere a caractere: o texto em maiúsculas precisa manter o mesmo
// comprimento e as mesmas posições do original ("ß" viraria "SS" com toUpper()).
QString maiusculasMesmoTamanho(const QString& t) {
    // O ASCII (quase todo o HTML) sem a tabela Unicode; o resto caractere a caractere.
    QString u = t;
    for (QChar& c : u) {
        const char16_t v = c.unicode();
        if (v < 0x80) {
            if (v >= u'a' && v <= u'z')
                c = QChar(char16_t(v - (u'a' - u'A')));
        } else {
            c = c.toUpper();
        }
    }
    return u;
}

constexpr qsizetype kJanela = 500;

} // namespace

QString CLPageExtractor::seekLinks(const QString& url, const QString& tagLink) {
    Q_UNUSED(url);
    if (tagLink.isEmpty())
        return {};
    const QString t = pTextoOriginal.join(QLatin1String("\r\n"));
    const QString u = maiusculasMesmoTamanho(t);
    // O começo do texto ainda não consumido: a regra corta o texto lido a cada achado;
    // andar com a posição dá as mesmas janelas sem copiar o resto do texto a cada vez.
    qsizetype p = u.indexOf(tagLink);
    while (p >= 0) {
        const QStringView janela = QStringView(t).mid(p, kJanela);
        QString colhido;
        const qsizetype igual = janela.indexOf(QLatin1Char('='));
        if (igual >= 0) {
            int aspas = 0;
            int apostrofos = 0;
            qsizetype i = igual;
            for (; i < janela.size(); ++i) {
                const QChar c = janela.at(i);
                if (c == QLatin1Char('>'))
                    break;
                if (c == QLatin1Char('"') && ++aspas == 2)
                    break;
                if (c == QLatin1Char('\'') && ++apostrofos == 2)
                    break;
            }
            colhido = janela.mid(igual, i - igual).toString();
        }
        QString valor = limparLink(colhido);
        if (!valor.toLower().contains(QLatin1String("background-color")) && ehImagem(valor))
            gLinksInternos << valor;
        // Some com tudo até o fim do nome do atributo achado (a posição conta a partir
        // de 1 nesta regra: p + 2 caracteres a partir do primeiro), e segue adiante.
        p = u.indexOf(tagLink, p + 3);
    }
    return {};
}

QString CLPageExtractor::limparLink(const QString& texto) {
    QString s = texto;
    bool repetir = true;
    while (repetir) {
        repetir = false;

        s.remove(QLatin1Char('"'));
        s.remove(QLatin1Char('\''));

        const qsizetype http = s.indexOf(QLatin1String("http"), 0, Qt::CaseInsensitive);
        if (http >= 0) {
            s.remove(0, http);
            static const char* const pontosDuplos[][2] = {
                {"..jpg", ".jpg"}, {"..gif", ".gif"},   {"..JPG", ".JPG"},
                {"..GIF", ".GIF"}, {"..JPEG", ".JPEG"}, {"..jpeg", ".jpeg"},
            };
            for (const auto& par : pontosDuplos) {
                const QLatin1String de(par[0]);
                const qsizetype i = s.indexOf(de);
                if (i >= 0)
                    s.replace(i, de.size(), QLatin1String(par[1]));
            }
        }

        if (s.endsWith(QLatin1Char('.'))) {
            s.chop(1);
            repetir = true;
        }
        const qsizetype cerquilha = s.indexOf(QLatin1Char('#'));
        if (cerquilha >= 0) {
            s.truncate(cerquilha);
            repetir = true;
        }
        if (s.startsWith(QLatin1Char('='))) {
            s.remove(0, 1);
            repetir = true;
        }
        if (s.startsWith(QLatin1Char(' '))) {
            s.remove(0, 1);
            repetir = true;
        }

        s.replace(QLatin1String("../"), QLatin1String("/"));
        s.remove(QLatin1String("TARGET"), Qt::CaseInsensitive);
        s.remove(QLatin1String("CLASS"), Qt::CaseInsensitive);
        s.remove(QLatin1Char('\r'));
        s.remove(QLatin1Char('\n'));
        s.remove(QLatin1Char('\t'));

        int vezes = 0;
        while (s.contains(QLatin1String("  ")) && vezes < 100) {
            s.replace(QLatin1String("  "), QLatin1String(" "));
            ++vezes;
        }
        if (s.contains(QLatin1String("  "))) {
            const QString aparado = s.trimmed();
            if (aparado != s) {
                s = aparado;
                repetir = true;
            }
        }

        if (s.contains(QLatin1String("MAILTO"), Qt::CaseInsensitive)) {
            s.clear();
            repetir = true;
        }
    }
    return s;
}

bool CLPageExtractor::ehImagem(QString& texto) {
    static const QString extensoes = QStringLiteral(".jpg.jpeg.gif.bmp.png");
    const qsizetype tamanhoDado = texto.size();
    const qsizetype ponto = texto.indexOf(QLatin1Char('.'));
    QString e = (ponto >= 0 ? texto.mid(ponto) : texto).toLower();
    const qsizetype espaco = e.indexOf(QLatin1Char(' '));
    if (espaco >= 0) {
        e.truncate(espaco);
        texto = (ponto >= 0 ? texto.left(ponto) : QString()) + e;
        texto = texto.trimmed();
    }
    return tamanhoDado > 4 && !e.isEmpty() && extensoes.contains(e);
}
