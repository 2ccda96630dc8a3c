/*
 * Maps each log event code to its display name and row colour. tabela() holds the fixed list in a
 * function-local static. On the first lookup, an Indice builds three hashes keyed by code from
 * that list, so each later call to nome, nomeAscii or corRgb is one hash lookup. A code not in the
 * list yields an empty QString, an empty C string or -1.
 */
#include "TiposLog.h"

#include <QHash>

namespace TiposLog {

const QList<Tipo>& tabela() {
    // Built on the first call and kept for the whole run. Each entry pairs an enum code with its
    // name literal and its colour in the stored blue-green-red form, which the index converts
    // once.
    static const QList<Tipo> tipos = {
        {ENVIO_INICIADO, "ENVIO_INICIADO", 3459922},
        {ENVIO_CREDITO_INICIADO, "ENVIO_CREDITO_INICIADO", 16116687},
        {REMOCAO_REPETIDOS, "REMOCAO_REPETIDOS", 13892094},
        {PROJETO_SALVO, "PROJETO_SALVO", 11458559},
        {ENVIO_WHATSAPP_INICIADO, "ENVIO_WHATSAPP_INICIADO", 16375785},
        {BACKUP_EFETUADO, "BACKUP_EFETUADO", 15790320},
        {CONTATO_ADICIONADO, "CONTATO_ADICIONADO", 14740979},
        {EMAIL_ENVIADO, "EMAIL_ENVIADO", 13299141},
        {VEXILO_ABRIU, "VEXILO_ABRIU", 15263952},
        {ENVIO_INTERROMPIDO, "ENVIO_INTERROMPIDO", 10204897},
        {ENVIO_CONCLUIDO, "ENVIO_CONCLUIDO", 10870940},
        {REMOCAO_LISTA_EXCLUSAO, "REMOCAO_LISTA_EXCLUSAO", 11793405},
        {REMOCAO_VALIDACAO_ONLINE, "REMOCAO_VALIDACAO_ONLINE", 9170684},
        {REMOCAO_MARCADORES, "REMOCAO_MARCADORES", 3859194},
        {PROJETO_ABERTO, "PROJETO_ABERTO", 7978239},
        {ENVIO_WHATSAPP_INTERROMPIDO, "ENVIO_WHATSAPP_INTERROMPIDO", 12436980},
        {ENVIO_WHATSAPP_CONCLUIDO, "ENVIO_WHATSAPP_CONCLUIDO", 15974098},
        {ENVIO_WHATSAPP, "ENVIO_WHATSAPP", 15304620},
        {ENVIO_WHATSAPP_ERRO, "ENVIO_WHATSAPP_ERRO", 10193140},
        {BACKUP_RESTAURADO, "BACKUP_RESTAURADO", 14869218},
        {CONTATO_EXCLUIDO, "CONTATO_EXCLUIDO", 13488365},
        {CONTATO_IMPORTADO, "CONTATO_IMPORTADO", 13558508},
        {CONTATO_EXPORTADO, "CONTATO_EXPORTADO", 12244964},
        {EMAIL_ERRO_ENVIO, "EMAIL_ERRO_ENVIO", 12901614},
        {VEXILO_FECHOU, "VEXILO_FECHOU", 14277043},
    };
    return tipos;
}

namespace {
// O nome é pedido para cada linha pintada e para cada linha que o filtro de texto
// examina (centenas de milhares): uma busca na tabela por código, com os textos prontos.
struct Indice {
    QHash<int, QString> nomes;
    QHash<int, quint32> cores;
    QHash<int, const char*> ascii;
    // The list is walked once. QHash::insert replaces, so if a code appeared twice, its last entry
    // would win in all three hashes.
    Indice() {
        for (const Tipo& t : tabela()) {
            nomes.insert(t.codigo, QString::fromLatin1(t.nome));
            // The pointer to the name literal is stored as is. String literals live for the whole
            // program, so callers of nomeAscii may keep the pointer.
            ascii.insert(t.codigo, t.nome);
            cores.insert(t.codigo, rgbDeWindows(t.corWindows));
        }
    }
};
const Indice& indice() {
    static const Indice i;
    return i;
}
} // namespace

QString nome(int codigo) {
    return indice().nomes.value(codigo);
}

const char* nomeAscii(int codigo) {
    return indice().ascii.value(codigo, "");
}

qint64 corRgb(int codigo) {
    const auto& cores = indice().cores;
    auto it = cores.constFind(codigo);
    // Example: code 10 has no entry, so the lookup misses and the result is -1. Using qint64
    // leaves room for that value beside any 32-bit colour.
    return it == cores.constEnd() ? -1 : qint64(it.value());
}

} // namespace TiposLog
