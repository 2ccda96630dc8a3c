#pragma once

// Leitura dos arquivos gravados, pela própria GMime, para conferir a árvore MIME do jeito
// que um leitor de e-mail a vê.

#include "sending/IncluiGMime.h"
#include "sending/MensagemMime.h"

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QStringList>

inline QByteArray lerBytes(const QString& caminho) {
    QFile f(caminho);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

inline MensagemMime::Mensagem lerMensagem(const QString& caminho) {
    return MensagemMime::interpretar(lerBytes(caminho));
}

inline QString tipoDe(GMimeObject* o) {
    if (!o)
        return {};
    GMimeContentType* t = g_mime_object_get_content_type(o);
    return QString::fromUtf8(g_mime_content_type_get_media_type(t)) + QLatin1Char('/') +
           QString::fromUtf8(g_mime_content_type_get_media_subtype(t));
}

inline QString parametro(GMimeObject* o, const char* nome) {
    const char* v = g_mime_object_get_content_type_parameter(o, nome);
    return v ? QString::fromUtf8(v) : QString();
}

inline QString cabecalho(GMimeObject* o, const char* nome) {
    const char* v = g_mime_object_get_header(o, nome);
    return v ? QString::fromUtf8(v) : QString();
}

inline QString disposicao(GMimeObject* o) {
    const char* v = g_mime_object_get_disposition(o);
    return v ? QString::fromUtf8(v) : QString();
}

inline QString idConteudo(GMimeObject* o) {
    const char* v = g_mime_object_get_content_id(o);
    return v ? QString::fromUtf8(v) : QString();
}

inline QString nomeArquivoParte(GMimeObject* o) {
    const char* v = g_mime_part_get_filename(GMIME_PART(o));
    return v ? QString::fromUtf8(v) : QString();
}

// Os bytes da parte já decodificados (sem o base64 ou quoted-printable).
inline QByteArray conteudoDecodificado(GMimeObject* o) {
    GMimeDataWrapper* w = g_mime_part_get_content(GMIME_PART(o));
    if (!w)
        return {};
    GByteArray* ba = g_byte_array_new();
    GMimeStream* s = g_mime_stream_mem_new_with_byte_array(ba);
    g_mime_stream_mem_set_owner(GMIME_STREAM_MEM(s), FALSE);
    g_mime_data_wrapper_write_to_stream(w, s);
    g_object_unref(s);
    QByteArray r(reinterpret_cast<const char*>(ba->data), qsizetype(ba->len));
    g_byte_array_free(ba, TRUE);
    return r;
}

// O texto da parte convertido do seu charset, com as quebras como LF e sem a quebra que
// a codificação põe no fim da última linha.
inline QString textoDe(GMimeObject* o) {
    char* t = g_mime_text_part_get_text(GMIME_TEXT_PART(o));
    QString r = QString::fromUtf8(t);
    g_free(t);
    r.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    if (r.endsWith(QLatin1Char('\n')))
        r.chop(1);
    return r;
}

inline int qtdPartes(GMimeObject* o) {
    return GMIME_IS_MULTIPART(o) ? g_mime_multipart_get_count(GMIME_MULTIPART(o)) : 0;
}

inline GMimeObject* parte(GMimeObject* o, int i) {
    return g_mime_multipart_get_part(GMIME_MULTIPART(o), i);
}

inline GMimeObject* corpo(GMimeMessage* m) {
    return g_mime_message_get_mime_part(m);
}

// As linhas do cabeçalho, sem o CR LF.
inline QList<QByteArray> linhasCabecalho(const QByteArray& arquivo) {
    const QByteArray cab = arquivo.left(arquivo.indexOf("\r\n\r\n"));
    QList<QByteArray> r;
    qsizetype i = 0;
    while (i <= cab.size()) {
        qsizetype fim = cab.indexOf("\r\n", i);
        if (fim < 0)
            fim = cab.size();
        r << cab.mid(i, fim - i);
        i = fim + 2;
    }
    return r;
}
