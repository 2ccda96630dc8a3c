/*
 * Wraps GMime for the sending code: one-time library start, creating and parsing messages, writing
 * them with CR LF line ends, and reading or replacing addresses and the sender. serializar and
 * cabecalho pass GMime's header block through reorganizarCabecalho. That function reads the block
 * into fields, unfolds some of them and puts From, Subject and To or Bcc in the first three lines.
 * Each writer uses a memory stream over a GByteArray that the stream does not own, so the bytes
 * outlive the stream and are freed afterwards. The functions that create, parse or write call
 * iniciar first; those that read or change an existing message's addresses do not.
 */
#include "MensagemMime.h"

#include "sending/IncluiGMime.h"

#include <mutex>
#include <utility>
#include <vector>

namespace MensagemMime {

namespace {

// Os valores de TipoEndereco são os mesmos da GMime.
GMimeAddressType tipoGMime(TipoEndereco tipo) {
    // A plain cast: it holds only while each TipoEndereco value equals its GMime counterpart.
    return GMimeAddressType(int(tipo));
}

const char* nomeCampo(TipoEndereco tipo) {
    switch (tipo) {
    case TipoEndereco::Remetente:
        return "From";
    case TipoEndereco::ResponderPara:
        return "Reply-To";
    case TipoEndereco::Para:
        return "To";
    case TipoEndereco::Cc:
        return "Cc";
    case TipoEndereco::Cco:
        return "Bcc";
    }
    // Reached only with a value outside the listed cases.
    return "";
}

void juntarCaixas(InternetAddressList* lista, QStringList& saida) {
    const int n = internet_address_list_length(lista);
    for (int i = 0; i < n; ++i) {
        InternetAddress* a = internet_address_list_get_address(lista, i);
        // Groups are flattened recursively into their member mailboxes, and mailboxes with a null
        // or empty address are skipped.
        if (INTERNET_ADDRESS_IS_MAILBOX(a)) {
            const char* e = internet_address_mailbox_get_addr(INTERNET_ADDRESS_MAILBOX(a));
            if (e && *e)
                saida << QString::fromUtf8(e);
        } else if (INTERNET_ADDRESS_IS_GROUP(a)) {
            juntarCaixas(internet_address_group_get_members(INTERNET_ADDRESS_GROUP(a)), saida);
        }
    }
}

// Um campo do cabeçalho como a GMime escreveu: o nome em minúsculas e o texto inteiro
// (com as linhas de continuação, sem o CR LF final).
struct Campo {
    QByteArray nome;
    QByteArray texto;
};

bool ehEspaco(char c) {
    return c == ' ' || c == '\t';
}

// Junta as linhas de continuação numa só. Desdobrar é tirar a quebra; a tabulação que a
// GMime põe no começo da continuação vira espaço, que é o mesmo espaço para quem lê.
QByteArray desdobrar(const QByteArray& texto) {
    if (!texto.contains('\n'))
        return texto;
    QByteArray r;
    r.reserve(texto.size());
    for (qsizetype i = 0; i < texto.size(); ++i) {
        const char c = texto.at(i);
        if (c == '\r')
            continue;
        if (c == '\n') {
            // LF followed by tab turns into one space. LF followed by a space is dropped and the
            // space kept, so "To: a@x,\r\n\tb@y" becomes "To: a@x, b@y".
            if (i + 1 < texto.size() && texto.at(i + 1) == '\t') {
                r += ' ';
                ++i;
            }
            continue;
        }
        r += c;
    }
    return r;
}

std::vector<Campo> lerCampos(const char* dados, qsizetype tamanho) {
    std::vector<Campo> campos;
    qsizetype i = 0;
    while (i < tamanho) {
        qsizetype fim = i;
        // O campo vai até a quebra que não é seguida de espaço (continuação).
        while (true) {
            // A field ends at the first LF whose next byte is not a space or tab; the loop extends
            // over each continuation line.
            while (fim < tamanho && dados[fim] != '\n')
                ++fim;
            if (fim + 1 < tamanho && ehEspaco(dados[fim + 1])) {
                ++fim;
                continue;
            }
            break;
        }
        qsizetype fimTexto = fim;
        // The stored text keeps the inner CR LF of continuations but loses its final CR and LF. A
        // line with no colon gets its whole text, lowercased, as the name.
        if (fimTexto > i && dados[fimTexto - 1] == '\r')
            --fimTexto;
        QByteArray texto(dados + i, fimTexto - i);
        const qsizetype doisPontos = texto.indexOf(':');
        campos.push_back({(doisPontos >= 0 ? texto.left(doisPontos) : texto).trimmed().toLower(),
                          std::move(texto)});
        i = fim + 1;
    }
    return campos;
}

bool valorVazio(const Campo& c) {
    const qsizetype doisPontos = c.texto.indexOf(':');
    // Empty means no colon, or only whitespace after it. reorganizarCabecalho uses this so that an
    // empty To does not take the third line.
    return doisPontos < 0 || c.texto.mid(doisPontos + 1).trimmed().isEmpty();
}

} // namespace

void iniciar() {
    static std::once_flag uma;
    // call_once makes g_mime_init run one time even when several threads start together.
    std::call_once(uma, [] { g_mime_init(); });
}

void LiberaObjeto::operator()(void* objeto) const {
    // Null is accepted, so an empty Mensagem can be destroyed.
    if (objeto)
        g_object_unref(objeto);
}

Mensagem nova() {
    iniciar();
    return Mensagem(g_mime_message_new(FALSE));
}

namespace {

GMimeFormatOptions* opcoesCrLf() {
    GMimeFormatOptions* opcoes = g_mime_format_options_new();
    // The DOS format makes GMime write CR LF line ends.
    g_mime_format_options_set_newline_format(opcoes, GMIME_NEWLINE_FORMAT_DOS);
    return opcoes;
}

// Põe From, Subject e To (ou Bcc) nas três primeiras linhas, cada um numa linha só;
// os outros campos seguem na ordem em que vieram, e o Bcc também desdobrado.
QByteArray reorganizarCabecalho(const char* dados, qsizetype tamanho) {
    const std::vector<Campo> campos = lerCampos(dados, tamanho);
    const Campo* de = nullptr;
    const Campo* assunto = nullptr;
    const Campo* para = nullptr;
    const Campo* cco = nullptr;
    for (const Campo& c : campos) {
        // Only the first field of each name is picked. Later duplicates and empty To or Bcc fields
        // stay in their original positions.
        if (!de && c.nome == "from")
            de = &c;
        else if (!assunto && c.nome == "subject")
            assunto = &c;
        else if (!para && c.nome == "to" && !valorVazio(c))
            para = &c;
        else if (!cco && c.nome == "bcc" && !valorVazio(c))
            cco = &c;
    }
    const Campo* terceiro = para ? para : cco;

    QByteArray saida;
    saida.reserve(tamanho + 64);
    auto linha = [&saida](const QByteArray& texto) {
        saida += texto;
        saida += "\r\n";
    };
    // A missing From or Subject still gets an empty line, so the first two lines are always these
    // two fields.
    linha(de ? desdobrar(de->texto) : QByteArray("From: "));
    linha(assunto ? desdobrar(assunto->texto) : QByteArray("Subject: "));
    if (terceiro)
        linha(desdobrar(terceiro->texto));
    for (const Campo& c : campos) {
        if (&c == de || &c == assunto || &c == terceiro)
            continue;
        // Other Bcc fields are unfolded too; every other field is copied as GMime wrote it.
        linha(c.nome == "bcc" ? desdobrar(c.texto) : c.texto);
    }
    return saida;
}

} // namespace

QByteArray serializar(GMimeMessage* mensagem) {
    iniciar();
    GMimeFormatOptions* opcoes = opcoesCrLf();
    GByteArray* bruto = g_byte_array_sized_new(64 * 1024);
    GMimeStream* fluxo = g_mime_stream_mem_new_with_byte_array(bruto);
    // The stream does not own the array, so releasing the stream below leaves bruto alive until
    // g_byte_array_free.
    g_mime_stream_mem_set_owner(GMIME_STREAM_MEM(fluxo), FALSE);
    g_mime_object_write_to_stream(GMIME_OBJECT(mensagem), opcoes, fluxo);
    g_object_unref(fluxo);
    g_mime_format_options_free(opcoes);

    const char* dados = reinterpret_cast<const char*>(bruto->data);
    const qsizetype tamanho = qsizetype(bruto->len);
    qsizetype fimCabecalho = QByteArrayView(dados, tamanho).indexOf(QByteArrayView("\r\n\r\n"));
    // The header block ends after the CR LF of its last field, and the blank line stays with the
    // body. Example: with "\r\n\r\n" found at offset 120, bytes 0 to 121 are reordered and the
    // body copy starts at 122 with the blank line's CR LF. Without a blank line, everything is
    // treated as header.
    fimCabecalho = fimCabecalho < 0 ? tamanho : fimCabecalho + 2;
    QByteArray saida = reorganizarCabecalho(dados, fimCabecalho);
    saida.append(dados + fimCabecalho, tamanho - fimCabecalho);
    g_byte_array_free(bruto, TRUE);
    return saida;
}

QByteArray cabecalho(GMimeMessage* mensagem) {
    iniciar();
    GMimeFormatOptions* opcoes = opcoesCrLf();
    GByteArray* bruto = g_byte_array_new();
    GMimeStream* fluxo = g_mime_stream_mem_new_with_byte_array(bruto);
    g_mime_stream_mem_set_owner(GMIME_STREAM_MEM(fluxo), FALSE);
    GMimeHeaderList* lista = g_mime_object_get_header_list(GMIME_OBJECT(mensagem));
    g_mime_header_list_write_to_stream(lista, opcoes, fluxo);
    g_object_unref(fluxo);
    g_mime_format_options_free(opcoes);
    QByteArray saida =
        reorganizarCabecalho(reinterpret_cast<const char*>(bruto->data), qsizetype(bruto->len));
    g_byte_array_free(bruto, TRUE);
    // Writing only the header list can leave out MIME-Version, so it is added when the message
    // lacks it.
    if (!g_mime_header_list_contains(lista, "MIME-Version"))
        saida += "MIME-Version: 1.0\r\n";
    return saida;
}

QByteArray serializarParte(GMimeObject* parte) {
    iniciar();
    GMimeFormatOptions* opcoes = opcoesCrLf();
    GByteArray* bruto = g_byte_array_new();
    GMimeStream* fluxo = g_mime_stream_mem_new_with_byte_array(bruto);
    g_mime_stream_mem_set_owner(GMIME_STREAM_MEM(fluxo), FALSE);
    g_mime_object_write_to_stream(parte, opcoes, fluxo);
    g_object_unref(fluxo);
    g_mime_format_options_free(opcoes);
    // No reordering here: the part's bytes are returned as GMime wrote them.
    QByteArray saida(reinterpret_cast<const char*>(bruto->data), qsizetype(bruto->len));
    g_byte_array_free(bruto, TRUE);
    return saida;
}

Mensagem interpretar(const QByteArray& bytes) {
    iniciar();
    // Empty input returns an empty Mensagem without creating a parser. A failed parse also gives
    // an empty one, since the null result is wrapped as it is.
    if (bytes.isEmpty())
        return {};
    GMimeStream* fluxo = g_mime_stream_mem_new_with_buffer(bytes.constData(), size_t(bytes.size()));
    GMimeParser* leitor = g_mime_parser_new_with_stream(fluxo);
    g_object_unref(fluxo);
    GMimeMessage* m = g_mime_parser_construct_message(leitor, nullptr);
    g_object_unref(leitor);
    return Mensagem(m);
}

QStringList enderecos(GMimeMessage* mensagem, TipoEndereco tipo) {
    QStringList r;
    // A null message gives an empty list.
    if (mensagem)
        juntarCaixas(g_mime_message_get_addresses(mensagem, tipoGMime(tipo)), r);
    return r;
}

QString textoEnderecos(GMimeMessage* mensagem, TipoEndereco tipo) {
    return enderecos(mensagem, tipo).join(QLatin1String(", "));
}

void trocarEnderecos(GMimeMessage* mensagem, TipoEndereco tipo, const QString& texto) {
    InternetAddressList* lista = g_mime_message_get_addresses(mensagem, tipoGMime(tipo));
    // The old addresses are cleared first. Text that is empty or fails to parse leaves the list
    // empty, and the header is then removed.
    internet_address_list_clear(lista);
    const QByteArray utf8 = texto.trimmed().toUtf8();
    if (!utf8.isEmpty()) {
        InternetAddressList* novos = internet_address_list_parse(nullptr, utf8.constData());
        if (novos) {
            const int n = internet_address_list_length(novos);
            for (int i = 0; i < n; ++i)
                internet_address_set_charset(internet_address_list_get_address(novos, i), "UTF-8");
            internet_address_list_append(lista, novos);
            g_object_unref(novos);
        }
    }
    // Lista vazia: o campo sai do cabeçalho (a GMime gravaria um campo sem valor).
    if (internet_address_list_length(lista) == 0)
        g_mime_object_remove_header(GMIME_OBJECT(mensagem), nomeCampo(tipo));
}

void definirRemetente(GMimeMessage* mensagem, const QString& nome, const QString& email) {
    InternetAddressList* lista = g_mime_message_get_from(mensagem);
    // The From list is replaced by exactly one mailbox; the email is trimmed and the name kept as
    // given.
    internet_address_list_clear(lista);
    InternetAddress* caixa = internet_address_mailbox_new(nome.toUtf8().constData(),
                                                          email.trimmed().toUtf8().constData());
    internet_address_set_charset(caixa, "UTF-8");
    internet_address_list_add(lista, caixa);
    g_object_unref(caixa);
}

QString nomeRemetente(GMimeMessage* mensagem) {
    if (!mensagem)
        return {};
    InternetAddressList* lista = g_mime_message_get_from(mensagem);
    // When GMime parsed a From address, the name comes from the first one, and a missing name
    // gives an empty string.
    if (internet_address_list_length(lista) > 0) {
        const char* nome = internet_address_get_name(internet_address_list_get_address(lista, 0));
        return nome ? QString::fromUtf8(nome) : QString();
    }
    // "From: Nome <>" (o arquivo é gravado antes de se saber a conta): a GMime não vê
    // endereço nenhum. O nome é lido do texto cru com um endereço de mentira no lugar do
    // vazio, para que aspas, barras e palavras codificadas sejam entendidas como ela
    // entende as de qualquer endereço ("Loja, Ltda", Zé "Bom" Preço).
    GMimeHeaderList* cabecalho = g_mime_object_get_header_list(GMIME_OBJECT(mensagem));
    GMimeHeader* campo = g_mime_header_list_get_header(cabecalho, "From");
    const char* cru = campo ? g_mime_header_get_raw_value(campo) : nullptr;
    if (!cru)
        return {};
    QByteArray texto = QByteArray(cru).trimmed();
    // A trailing "<>" is cut off, and a placeholder address is appended whether or not it was
    // there.
    if (texto.endsWith("<>"))
        texto.chop(2);
    texto = texto.trimmed() + " <nome@remetente.invalid>";
    InternetAddressList* lida = internet_address_list_parse(nullptr, texto.constData());
    QString nome;
    // The name is accepted only when the rewritten text parses to exactly one address; any other
    // result gives an empty string.
    if (lida && internet_address_list_length(lida) == 1) {
        const char* n = internet_address_get_name(internet_address_list_get_address(lida, 0));
        nome = n ? QString::fromUtf8(n) : QString();
    }
    if (lida)
        g_object_unref(lida);
    return nome;
}

} // namespace MensagemMime
