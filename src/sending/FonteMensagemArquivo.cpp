/*
 * Reads the message the editor last saved in the program folder, joining the lines of the HTML and
 * text files with CR LF. Attachment entries are trimmed, and blank ones and "cid:" references (any
 * case) are dropped.
 */
#include "sending/FonteMensagemArquivo.h"

#include "core/ArquivoTexto.h"
#include "core/Pasta.h"

QString FonteMensagemArquivo::codigoFonte() {
    return ArquivoTexto::lerLinhas(Pasta::caminho(QStringLiteral("lastmsg.htm")))
        .join(QStringLiteral("\r\n"));
}

QString FonteMensagemArquivo::versaoTexto() {
    return ArquivoTexto::lerLinhas(Pasta::caminho(QStringLiteral("lastmsg.txt")))
        .join(QStringLiteral("\r\n"));
}

QStringList FonteMensagemArquivo::anexos() {
    QStringList r;
    for (const QString& l :
         ArquivoTexto::lerLinhas(Pasta::caminho(QStringLiteral("lastfiles.txt"))))
        if (!l.trimmed().isEmpty() &&
            !l.trimmed().startsWith(QLatin1String("cid:"), Qt::CaseInsensitive))
            r << l.trimmed();
    return r;
}
