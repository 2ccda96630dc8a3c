/*
 * Reads and writes the unsubscribe-service user file, kept in the program folder, as name=value
 * lines. ler takes each line apart at its first "=", and gravar writes the fields back in a fixed
 * order. The secret line is written only when there is a secret. apagar treats a file that is
 * already gone as success, so callers can clear the user without checking first.
 */
#include "exclusion/ConfigUnsubscribe.h"

#include "core/ArquivoTexto.h"
#include "core/Pasta.h"
#include "core/Util.h"

#include <QFile>
#include <QFileInfo>
#include <QStringList>

QString ConfigUnsubscribe::caminho() {
    return Pasta::caminho(QLatin1String(kArquivo));
}

bool ConfigUnsubscribe::existe() {
    return QFileInfo(caminho()).isFile();
}

ConfigUnsubscribe ConfigUnsubscribe::ler(bool* ok) {
    ConfigUnsubscribe c;
    bool lido = false;
    const QStringList linhas = ArquivoTexto::lerLinhas(caminho(), &lido);
    if (ok)
        *ok = lido;
    // When the read fails, the caller gets a default object with everything empty and useLink off,
    // and ok is false when it was asked for.
    if (!lido)
        return c;
    for (const QString& linha : linhas) {
        // Só o primeiro "=" separa: o texto do bloco tem "=" no endereço do link.
        const qsizetype igual = linha.indexOf(QLatin1Char('='));
        if (igual < 0)
            continue;
        const QString nome = linha.left(igual).trimmed();
        // Only the text block keeps its value untrimmed, so leading or trailing spaces in the
        // footer survive. A key that repeats takes its last value, and unknown keys are ignored.
        const QString valor = linha.mid(igual + 1);
        if (nome == QLatin1String("coduser"))
            c.coduser = valor.trimmed();
        else if (nome == QLatin1String("email"))
            c.email = valor.trimmed();
        else if (nome == QLatin1String("use_link"))
            c.useLink = lerSimNao(valor.trimmed());
        else if (nome == QLatin1String("segredo"))
            c.segredo = valor.trimmed();
        else if (nome == QLatin1String("unsubscribe_text")) {
            c.unsubscribeText = valor;
            // This is set even for "unsubscribe_text=" with nothing after it, so a reader can tell
            // an empty text from a missing key.
            c.temUnsubscribeText = true;
        }
    }
    return c;
}

bool ConfigUnsubscribe::gravar() const {
    // Line breaks are removed, not replaced, so "a\r\nb" is saved as "ab". Left in, they would
    // split the text and the rest would be read back as separate lines.
    QString texto = unsubscribeText;
    texto.remove(QLatin1Char('\r'));
    texto.remove(QLatin1Char('\n'));
    QStringList linhas = {
        QStringLiteral("coduser=") + coduser,
        QStringLiteral("email=") + email,
        QStringLiteral("use_link=") + gravarSimNao(useLink),
        QStringLiteral("unsubscribe_text=") + texto,
    };
    // Index 2 puts the secret after email, which gives the order coduser, email, segredo,
    // use_link, unsubscribe_text.
    if (!segredo.isEmpty())
        linhas.insert(2, QStringLiteral("segredo=") + segredo);
    return ArquivoTexto::gravarLinhas(caminho(), linhas);
}

bool ConfigUnsubscribe::apagar() {
    return !existe() || QFile::remove(caminho());
}
