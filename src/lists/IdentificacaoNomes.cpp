/*
 * Fills a "#nome" column by finding known first names or surnames inside the local part of each
 * e-mail, and builds candidate addresses for each domain in a column. The dictionary is nomes.txt
 * and sobrenomes.txt from gPasta, plus an optional nomes_usuario.txt merged into the first names.
 * Each group is ordered longest first by sortByLength and paired with its chave, first names ahead
 * of surnames, so the first match in list order wins. identificarNomes writes inside an
 * iniciarLote/terminarLote pair, with progress and cancellation. gerarEnderecos collects addresses
 * without case duplicates, and gerarEmailPadrao passes them to gLista.novalinha, one per line.
 */
#include "lists/IdentificacaoNomes.h"

#include "core/ArquivoTexto.h"
#include "core/Notificador.h"
#include "core/Pasta.h"
#include "core/Util.h"
#include "lists/ListaTrabalho.h"
#include "lists/ProgressoLista.h"

#include <QCollator>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLocale>
#include <QMap>
#include <QSet>
#include <algorithm>

namespace {

QString numero(qint64 n) {
    return formatarMilharZero(n);
}

// Lines are trimmed; blank lines and lines starting with "#" are skipped.
QStringList palavrasDoArquivo(const QString& caminho, bool* ok) {
    QStringList r;
    const QStringList linhas = ArquivoTexto::lerLinhas(caminho, ok);
    for (const QString& l : linhas) {
        const QString p = l.trimmed();
        if (!p.isEmpty() && !p.startsWith(QLatin1Char('#')))
            r << p;
    }
    return r;
}

QList<IdentificacaoNomes::Palavra> ordenadas(const QStringList& palavras) {
    QList<IdentificacaoNomes::Palavra> r;
    // The words go through sortByLength as newline-joined text and come back split, with empty
    // pieces dropped.
    const QStringList linhas =
        IdentificacaoNomes::sortByLength(palavras.join(QLatin1Char('\n'))).split(QLatin1Char('\n'));
    for (const QString& p : linhas)
        if (!p.isEmpty())
            r.append({p, IdentificacaoNomes::chave(p)});
    return r;
}

bool cancelouAgora() {
    return progressCancelamentoConsumido();
}

} // namespace

IdentificacaoNomes::IdentificacaoNomes(ListaTrabalho& lista, const QString& pastaDicionario)
    : gLista(lista),
      gPasta(pastaDicionario.isEmpty() ? QCoreApplication::applicationDirPath() : pastaDicionario) {
}

QString IdentificacaoNomes::chave(const QString& palavra) {
    QString k = palavra.toLower();
    // Só estes acentos saem (nesta ordem): uma palavra com "ú" ou "â" só casa com um
    // endereço que tenha a letra acentuada.
    static const std::pair<char16_t, char16_t> trocas[] = {
        {u'á', u'a'}, {u'ç', u'c'}, {u'ã', u'a'}, {u'ô', u'o'},
        {u'é', u'e'}, {u'í', u'i'}, {u'ê', u'e'},
    };
    // The word is lowercased first, then only these seven letters are replaced. "João" becomes
    // "joao", but "Lúcia" stays "lúcia".
    for (const auto& [de, para] : trocas)
        k.replace(QChar(de), QChar(para));
    return k;
}

QString IdentificacaoNomes::sortByLength(const QString& texto) {
    const QString t = texto.trimmed();
    if (t.isEmpty())
        return {};
    QStringList linhas = ArquivoTexto::separarLinhas(t);
    for (QString& l : linhas)
        l = QStringLiteral("%1;").arg(l.size(), 4, 10, QLatin1Char('0')) + l;
    QCollator c(QLocale(QLocale::Portuguese, QLocale::Brazil));
    c.setCaseSensitivity(Qt::CaseInsensitive);
    std::stable_sort(linhas.begin(), linhas.end(),
                     [&c](const QString& a, const QString& b) { return c.compare(a, b) < 0; });
    QStringList r;
    // Walking the ascending order backwards yields the longest first, which lets "mariana" be
    // tested before "maria". The prefix is cut at the first ";".
    for (qsizetype i = linhas.size() - 1; i >= 0; --i)
        r << linhas.at(i).mid(linhas.at(i).indexOf(QLatin1Char(';')) + 1).trimmed();
    return r.join(QLatin1Char('\n'));
}

QList<IdentificacaoNomes::Palavra> IdentificacaoNomes::dicionario(QString* erro) const {
    bool okNomes = false;
    bool okSobrenomes = false;
    const QString arqNomes = QDir(gPasta).filePath(QStringLiteral("nomes.txt"));
    const QString arqSobrenomes = QDir(gPasta).filePath(QStringLiteral("sobrenomes.txt"));
    QStringList nomes = palavrasDoArquivo(arqNomes, &okNomes);
    const QStringList sobrenomes = palavrasDoArquivo(arqSobrenomes, &okSobrenomes);
    // Both dictionary files are required. The error names sobrenomes.txt only when nomes.txt was
    // read, and nomes.txt otherwise.
    if (!okNomes || !okSobrenomes) {
        if (erro)
            *erro = QStringLiteral("O dicionário de nomes não foi encontrado: ") +
                    (okNomes ? arqSobrenomes : arqNomes);
        return {};
    }
    bool okUsuario = false;
    const QString arqUsuario = Pasta::caminho(QStringLiteral("nomes_usuario.txt"));
    if (QFile::exists(arqUsuario))
        nomes += palavrasDoArquivo(arqUsuario, &okUsuario);
    // Exact duplicates between the user file and nomes.txt are removed. Surnames are not
    // deduplicated.
    nomes.removeDuplicates();
    return ordenadas(nomes) + ordenadas(sobrenomes);
}

int IdentificacaoNomes::identificarNomes(int coluna, bool usarNomeAmigavel) {
    // Only a data column from colBase up to the last column is accepted; anything else returns 0
    // and writes nothing.
    if (coluna < ListaTrabalho::colBase || coluna >= gLista.ColCount())
        return 0;
    QString erro;
    const QList<Palavra> palavras = dicionario(&erro);
    if (palavras.isEmpty()) {
        msgErro(erro);
        return 0;
    }
    const int colNome = gLista.criarColunaSeNaoExistir(QStringLiteral("#nome"), 150);
    const int n = gLista.RowCount() - 1;
    setProgress(QStringLiteral("Identificando os nomes dos contatos..."), n,
                QStringLiteral("Total de registros: ") + numero(n));
    ProgressoLista ritmo(10);
    int encontrados = 0;
    bool cancelou = false;
    gLista.iniciarLote();
    for (int l = 1; l <= n; ++l) {
        if (ritmo.vez(l)) {
            stepProgress({}, QStringLiteral("Analisados: ") + numero(l),
                         QStringLiteral("Encontrados: ") + numero(encontrados));
            if (cancelouAgora()) {
                cancelou = true;
                break;
            }
        }
        // Rows whose "#nome" is already non-blank keep it and are not counted in encontrados.
        if (!gLista.grade().embranco(l, colNome))
            continue; // quem já tem nome fica com ele
        const QString valor = gLista.celula(l, coluna);
        const qsizetype arroba = valor.indexOf(QLatin1Char('@'));
        // Only the text before the first "@" is searched. A value without "@" gives an empty local
        // part, which matches no dictionary word.
        const QString local = arroba < 0 ? QString() : valor.left(arroba);
        const QString minusculo = local.toLower();
        bool achou = false;
        // The first word whose chave occurs anywhere in the lowercased local part wins. The cell
        // receives the dictionary spelling, not the text from the address.
        for (const Palavra& p : palavras)
            if (minusculo.contains(p.chave)) {
                gLista.setCelula(l, colNome, p.palavra);
                achou = true;
                break;
            }
        if (!achou && usarNomeAmigavel) {
            // Fallback with usarNomeAmigavel: the local part prefixed by "@" stands in as the
            // name.
            gLista.setCelula(l, colNome, QLatin1Char('@') + local);
            achou = true;
        }
        encontrados += achou ? 1 : 0;
    }
    // The batch is closed even after a cancel, and the rows written before the cancel stay
    // written.
    gLista.terminarLote();
    if (cancelou) {
        msgInformacao(QStringLiteral("Operação cancelada"));
    } else {
        stepProgress({}, QStringLiteral("Analisados: ") + numero(n),
                     QStringLiteral("Encontrados: ") + numero(encontrados));
    }
    // gEditou is raised only when at least one cell was written.
    if (encontrados > 0)
        gLista.gEditou = true;
    showFade(QStringLiteral("Quantidade de registros que conseguimos atribuir um nome: ") +
                 numero(encontrados),
             1500);
    fecharProgress();
    gLista.showStatus();
    return encontrados;
}

QStringList IdentificacaoNomes::gerarEnderecos(int colunaEmail, const QString& listaPre,
                                               bool gerarPadrao, bool* cancelou) {
    if (cancelou)
        *cancelou = false;
    QStringList prefixos;
    for (const QString& p : ArquivoTexto::separarLinhas(listaPre))
        if (!p.trimmed().isEmpty())
            prefixos << p.trimmed();
    // Conjuntos ordenados sem diferença de maiúsculas: a chave é a forma minúscula, o
    // valor a primeira grafia.
    QMap<QString, QString> gerados;
    QSet<QString> vistos;
    const int n = gLista.RowCount() - 1;
    setProgress(QStringLiteral("Gerando e-mails..."), n,
                QStringLiteral("Total de registros: ") + numero(gLista.RowCount()));
    ProgressoLista ritmo(10);
    auto gerar = [&gerados](const QString& e) {
        const QString k = e.toLower();
        if (!gerados.contains(k))
            gerados.insert(k, e);
    };
    for (int l = 1; l <= n; ++l) {
        if (ritmo.vez(l)) {
            stepProgress({}, QStringLiteral("Processados: ") + numero(l),
                         QStringLiteral("E-mails gerados: ") + numero(gerados.size()));
            // On cancel, this method closes the progress itself and returns an empty list with
            // *cancelou set. Callers can then tell a cancel apart from finding nothing.
            if (cancelouAgora()) {
                fecharProgress();
                msgInformacao(QStringLiteral("Operação cancelada"));
                if (cancelou)
                    *cancelou = true;
                return {};
            }
        }
        // A value without "@" is taken whole as the domain. Each lowercased domain is processed
        // once, at its first occurrence.
        const QString valor = gLista.celula(l, colunaEmail).trimmed();
        const qsizetype arroba = valor.indexOf(QLatin1Char('@'));
        const QString dominio = (arroba < 0 ? valor : valor.mid(arroba + 1)).trimmed();
        if (dominio.isEmpty())
            continue;
        const QString chaveDominio = dominio.toLower();
        if (vistos.contains(chaveDominio))
            continue;
        vistos.insert(chaveDominio);
        const qsizetype ponto = dominio.indexOf(QLatin1Char('.'));
        if (gerarPadrao && ponto >= 0)
            gerar(dominio.left(ponto) + QLatin1Char('@') + dominio);
        for (const QString& p : prefixos)
            gerar(p + QLatin1Char('@') + dominio);
    }
    fecharProgress();
    return gerados.values();
}

void IdentificacaoNomes::gerarEmailPadrao(int colunaEmail, const QString& listaPre,
                                          bool gerarPadrao) {
    if (colunaEmail < ListaTrabalho::colBase || colunaEmail >= gLista.ColCount())
        return;
    bool cancelou = false;
    const QStringList gerados = gerarEnderecos(colunaEmail, listaPre, gerarPadrao, &cancelou);
    // A cancel adds nothing. Otherwise the list page is shown and the addresses are passed on,
    // even when none were generated.
    if (cancelou)
        return;
    gLista.paginaListaPedida();
    showFade(QStringLiteral("E-mails gerados: ") + numero(gerados.size()), 1000);
    gLista.novalinha(false, true, gerados.join(QLatin1Char('\n')));
}
