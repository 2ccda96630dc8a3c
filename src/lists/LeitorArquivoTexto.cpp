/*
 * Reads a text or CSV file in two passes. abrir rejects files that are missing, empty, over the
 * size limit, spreadsheets or binary. It also picks the encoding from a BOM, from the pattern of
 * zero bytes, or from a full UTF-8 validity scan, and counts the line breaks. percorrer then
 * rereads the file in blocks, decodes each block and pushes the text through AlimentadorLinhas,
 * which cuts it into lines even across block boundaries. percorrer and lerTudo depend on the path,
 * BOM skip and encoding that a successful abrir leaves in the members.
 */
#include "lists/LeitorArquivoTexto.h"

#include "core/Notificador.h"
#include "core/Util.h"

#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>
#include <algorithm>
#include <cstring>

namespace {

// 4 << 20 = 4,194,304 bytes per read, used by both passes and as the unit of the progress steps.
constexpr qint64 kBloco = qint64(4) << 20;

// An empty view also counts as blank, so a bare line break is a blank line here.
bool embranco(QStringView s) {
    for (QChar c : s)
        if (!c.isSpace())
            return false;
    return true;
}

// UTF-16 sem BOM: num texto de letras latinas, metade dos bytes é zero, sempre do mesmo
// lado de cada par.
ArquivoTexto::Codificacao detectarUtf16(const QByteArray& inicio, bool& achou) {
    achou = false;
    const qsizetype pares = inicio.size() / 2;
    // Fewer than 2 pairs (under 4 bytes) is too little evidence, so the result stays UTF-8 with
    // achou false.
    if (pares < 2)
        return ArquivoTexto::Codificacao::Utf8;
    qsizetype zerosPar = 0;
    qsizetype zerosImpar = 0;
    for (qsizetype i = 0; i + 1 < inicio.size(); i += 2) {
        zerosPar += inicio[i] == 0 ? 1 : 0;
        zerosImpar += inicio[i + 1] == 0 ? 1 : 0;
    }
    // Little-endian when at least 40% of pairs have a zero in the odd byte and at most 5% in the
    // even byte, in integer arithmetic. Example: 100 pairs, 45 odd zeros and 3 even zeros give 450
    // >= 400 and 60 <= 100.
    if (zerosImpar * 10 >= pares * 4 && zerosPar * 20 <= pares) {
        achou = true;
        return ArquivoTexto::Codificacao::Utf16LE;
    }
    // The same test with the sides swapped gives big-endian.
    if (zerosPar * 10 >= pares * 4 && zerosImpar * 20 <= pares) {
        achou = true;
        return ArquivoTexto::Codificacao::Utf16BE;
    }
    return ArquivoTexto::Codificacao::Utf8;
}

} // namespace

// ---------------------------------------------------------------- AlimentadorLinhas

bool AlimentadorLinhas::entregar(QStringView linha) {
    // Blank lines before the first non-blank line are dropped. Later blank lines are only counted
    // here and emitted as empty views when a non-blank line follows. Example: "", "a", "", "",
    // "b", "" yields "a", "", "", "b".
    if (embranco(linha)) {
        if (gComecou)
            ++gBrancasPendentes;
        return true;
    }
    gComecou = true;
    // If the output stops partway through the pending blanks, the remaining count stays in
    // gBrancasPendentes.
    for (; gBrancasPendentes > 0; --gBrancasPendentes) {
        ++gEntregues;
        if (!gSaida(QStringView()))
            return false;
    }
    ++gEntregues;
    return gSaida(linha);
}

bool AlimentadorLinhas::dar(QStringView pedaco) {
    const qsizetype n = pedaco.size();
    qsizetype ini = 0;
    // A CR that ended the previous piece is resolved here: an LF at the start of this piece is the
    // second half of the same CR LF and is skipped. An empty piece leaves the flag set.
    if (gCrPendente && n > 0) {
        gCrPendente = false;
        if (pedaco[0] == u'\n')
            ini = 1;
    }
    for (qsizetype i = ini; i < n; ++i) {
        const char16_t c = pedaco[i].unicode();
        if (c != u'\n' && c != u'\r')
            continue;
        bool seguir;
        // With nothing held from earlier pieces, the line is handed over as a view into pedaco
        // without building a string; otherwise the held start is completed, emitted and cleared.
        if (gResto.isEmpty()) {
            seguir = entregar(pedaco.mid(ini, i - ini));
        } else {
            gResto += pedaco.mid(ini, i - ini);
            seguir = entregar(gResto);
            gResto.clear();
        }
        if (!seguir)
            return false;
        // A CR followed by LF in the same piece consumes both characters. A CR at the very end of
        // the piece defers the decision to the next call through gCrPendente.
        if (c == u'\r') {
            if (i + 1 < n) {
                if (pedaco[i + 1] == u'\n')
                    ++i;
            } else {
                gCrPendente = true;
            }
        }
        ini = i + 1;
    }
    // Text after the last break is held in gResto until a later break or terminar completes it.
    if (ini < n)
        gResto += pedaco.mid(ini);
    return true;
}

bool AlimentadorLinhas::terminar() {
    bool r = true;
    // A final line without a terminator is still delivered here.
    if (!gResto.isEmpty())
        r = entregar(gResto);
    gResto.clear();
    gBrancasPendentes = 0; // as brancas do fim não viram linhas
    return r;
}

// ---------------------------------------------------------------- LeitorArquivoTexto

bool LeitorArquivoTexto::falhar(const QString& mensagem) {
    // a mensagem não pode ficar atrás de uma janela de progresso aberta
    fecharProgress();
    // The message is kept for erro(); returning false lets callers write return falhar(...).
    gErro = mensagem;
    return false;
}

bool LeitorArquivoTexto::abrir(const QString& caminho) {
    // State is reset first so a reused reader keeps no error, line count or BOM skip from an
    // earlier file.
    gCaminho = caminho;
    gNome = QFileInfo(caminho).fileName();
    gErro.clear();
    gLinhas = 0;
    gPular = 0;
    const QString aspas = QStringLiteral("\"") + gNome + QStringLiteral("\"");
    QFile f(caminho);
    if (!f.exists())
        return falhar(QStringLiteral("O arquivo ") + aspas +
                      QStringLiteral(" não foi encontrado."));
    if (!f.open(QIODevice::ReadOnly))
        return falhar(QStringLiteral("O arquivo ") + aspas +
                      QStringLiteral(" não pôde ser aberto: ") + f.errorString());
    gTamanho = f.size();
    if (gTamanho == 0)
        return falhar(QStringLiteral("O arquivo ") + aspas +
                      QStringLiteral(" está vazio: não há nada para carregar."));
    // The size is rounded up to whole MB for the message. Example: 600,000,000 bytes is 572.2 MB
    // and is shown as 573.
    if (gTamanho > gLimite)
        return falhar(QStringLiteral("O arquivo ") + aspas + QStringLiteral(" tem ") +
                      formatarMilharZero((gTamanho + (1 << 20) - 1) >> 20) +
                      QStringLiteral(" MB. O Vexilo abre listas de até ") +
                      formatarMilharZero(gLimite >> 20) +
                      QStringLiteral(" MB: divida o arquivo em partes menores."));

    // peek does not move the read position, so these bytes are read again by the scan below.
    const QByteArray inicio = f.peek(4096);
    // These are the zip and compound-file signatures that LeitorPlanilha::abrir also checks, so
    // such files are sent to the spreadsheet option instead.
    if (inicio.startsWith("PK\x03\x04") || inicio.startsWith("\xD0\xCF\x11\xE0"))
        return falhar(QStringLiteral("O arquivo ") + aspas +
                      QStringLiteral(" é uma planilha, não um arquivo de texto. Use a opção "
                                     "\"Abrir arquivo do Excel (.xls, .xlsx)\"."));
    bool utf16 = false;
    // A BOM decides the encoding, and gPular makes both passes start after its bytes.
    if (inicio.startsWith("\xEF\xBB\xBF")) {
        gCodificacao = ArquivoTexto::Codificacao::Utf8Bom;
        gPular = 3;
    } else if (inicio.startsWith("\xFF\xFE")) {
        gCodificacao = ArquivoTexto::Codificacao::Utf16LE;
        gPular = 2;
        utf16 = true;
    } else if (inicio.startsWith("\xFE\xFF")) {
        gCodificacao = ArquivoTexto::Codificacao::Utf16BE;
        gPular = 2;
        utf16 = true;
    } else {
        // Without a BOM, the result is UTF-16 only if the zero pattern matches; otherwise it is
        // UTF-8 for now and may become Windows-1252 after the scan.
        gCodificacao = detectarUtf16(inicio, utf16);
    }

    // Uma passada pelo arquivo: fins de linha, zeros (binário) e validade do UTF-8.
    QStringDecoder utf8(QStringConverter::Utf8);
    // Only the BOM-less UTF-8 guess is validated; a file with a UTF-8 BOM is not checked.
    const bool conferirUtf8 = gCodificacao == ArquivoTexto::Codificacao::Utf8;
    qint64 quebras = 0;
    // Starting at '\n' makes a file that is only a BOM count 0 lines, since no block is read.
    char ultimo = '\n';
    f.seek(gPular);
    // Um arquivo grande leva alguns segundos nesta conferência: a janela de progresso
    // mostra que algo acontece (a carga em si, depois, tem a sua).
    const bool comProgresso = gTamanho > 4 * kBloco;
    if (comProgresso)
        setProgress(QStringLiteral("Conferindo o arquivo..."), int(gTamanho / kBloco) + 1, gNome);
    while (!f.atEnd()) {
        if (comProgresso)
            stepProgress();
        const QByteArray bloco = f.read(kBloco);
        // An empty read with an error fails. An empty read without an error ends the loop, so it
        // cannot spin forever.
        if (bloco.isEmpty() && f.error() != QFileDevice::NoError)
            return falhar(QStringLiteral("Erro ao ler o arquivo ") + aspas + QStringLiteral(": ") +
                          f.errorString());
        if (bloco.isEmpty())
            break;
        const char* p = bloco.constData();
        const qsizetype n = bloco.size();
        quebras += std::count(p, p + n, '\n');
        ultimo = p[n - 1];
        // Zero bytes mean binary content only outside UTF-16, where they are expected.
        if (!utf16 && std::memchr(p, 0, std::size_t(n)))
            return falhar(QStringLiteral("O arquivo ") + aspas +
                          QStringLiteral(" não é um arquivo de texto (tem conteúdo binário). "
                                         "Escolha um arquivo .txt ou .csv."));
        // decode() só decodifica quando o resultado vira QString
        if (conferirUtf8 && !utf8.hasError())
            (void)QString(utf8.decode(bloco));
    }
    // One invalid sequence anywhere makes the whole file Windows-1252.
    if (conferirUtf8 && utf8.hasError())
        gCodificacao = ArquivoTexto::Codificacao::Windows1252;
    // Em UTF-16 a contagem pelos bytes 0x0A é aproximada; serve só à legenda.
    gLinhas = quebras + ((ultimo != '\n' && ultimo != 0) ? 1 : 0);
    return true;
}

bool LeitorArquivoTexto::percorrer(const std::function<bool(QStringView)>& f) {
    QFile arquivo(gCaminho);
    const QString aspas = QStringLiteral("\"") + gNome + QStringLiteral("\"");
    if (!arquivo.open(QIODevice::ReadOnly))
        return falhar(QStringLiteral("O arquivo ") + aspas +
                      QStringLiteral(" não pôde ser aberto: ") + arquivo.errorString());
    // Skips the BOM bytes measured by abrir.
    arquivo.seek(gPular);
    using C = ArquivoTexto::Codificacao;
    // The decoder object lives across blocks, so a character split between two reads is joined.
    // Utf8Bom uses the UTF-8 decoder because its BOM was already skipped.
    QStringDecoder decodificador(gCodificacao == C::Utf16LE   ? QStringConverter::Utf16LE
                                 : gCodificacao == C::Utf16BE ? QStringConverter::Utf16BE
                                                              : QStringConverter::Utf8);
    AlimentadorLinhas linhas(f);
    bool parou = false;
    while (!arquivo.atEnd()) {
        const QByteArray bloco = arquivo.read(kBloco);
        if (bloco.isEmpty()) {
            if (arquivo.error() != QFileDevice::NoError)
                return falhar(QStringLiteral("Erro ao ler o arquivo ") + aspas +
                              QStringLiteral(": ") + arquivo.errorString());
            break;
        }
        // Windows-1252 is one byte per character, so each block decodes on its own.
        const QString texto = gCodificacao == C::Windows1252
                                  ? ArquivoTexto::decodificarWindows1252(bloco)
                                  : QString(decodificador.decode(bloco));
        // When the output returns false, reading stops and terminar is skipped, so a held partial
        // line is not delivered.
        if (!linhas.dar(texto)) {
            parou = true;
            break;
        }
    }
    if (!parou && !linhas.terminar())
        parou = true;
    return !parou;
}

bool LeitorArquivoTexto::lerTudo(QString& texto) {
    texto.clear();
    // Every line, including the empty middle ones, gets CR LF appended, so a non-empty result
    // always ends in CR LF; leading and trailing blank lines are already gone.
    return percorrer([&texto](QStringView linha) {
        texto += linha;
        texto += QLatin1String("\r\n");
        return true;
    });
}
