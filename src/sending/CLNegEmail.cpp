#include "CLNegEmail.h"

#include "core/Pasta.h"
#include "core/Util.h"
#include "extraction/CLPageExtractor.h"
#include "sending/ArquivoSaida.h"
#include "sending/GravadorMime.h"
#include "sending/IncluiGMime.h"
#include "sending/ListaReservas.h"
#include "sending/TSSLEmail.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QSet>
#include <QUrl>
#include <QUuid>
#include <algorithm>

using MensagemMime::TipoEndereco;

namespace {

const QLatin1String kExtensao(".email");

// Os objetos da GMime têm contagem de referências: quem cria solta a sua depois de
// entregar o objeto a outro.
template <typename T> struct Ref {
    T* p;
    explicit Ref(T* objeto) : p(objeto) {}
    ~Ref() {
        if (p)
            g_object_unref(p);
    }
    Ref(const Ref&) = delete;
    Ref& operator=(const Ref&) = delete;
};

GMimeDataWrapper* embrulhar(const QByteArray& bytes, GMimeContentEncoding codificacao) {
    Ref<GMimeStream> fluxo(
        g_mime_stream_mem_new_with_buffer(bytes.constData(), size_t(bytes.size())));
    return g_mime_data_wrapper_new_with_stream(fluxo.p, codificacao);
}

// O texto vai em ISO-8859-1 quando cabe nele (o que os leitores antigos esperam) e em
// UTF-8 quando não cabe, para nenhum caractere se perder.
void preencherTexto(GMimeTextPart* parte, QString texto, bool latin1SeCouber) {
    // As quebras ficam LF aqui; a gravação as transforma em CR LF.
    texto.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    texto.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    const bool cabe = latin1SeCouber && std::all_of(texto.cbegin(), texto.cend(),
                                                    [](QChar c) { return c.unicode() <= 0xFF; });
    const QByteArray bytes = cabe ? texto.toLatin1() : texto.toUtf8();
    g_mime_text_part_set_charset(parte, cabe ? "ISO-8859-1" : "UTF-8");
    Ref<GMimeDataWrapper> conteudo(embrulhar(bytes, GMIME_CONTENT_ENCODING_DEFAULT));
    g_mime_part_set_content(GMIME_PART(parte), conteudo.p);
    g_mime_part_set_content_encoding(GMIME_PART(parte), GMIME_CONTENT_ENCODING_QUOTEDPRINTABLE);
}

GMimeTextPart* novaParteTexto(const char* subtipo, const QString& texto, bool latin1SeCouber) {
    GMimeTextPart* p = g_mime_text_part_new_with_subtype(subtipo);
    preencherTexto(p, texto, latin1SeCouber);
    return p;
}

// Base64 feito uma vez, na montagem: as mensagens seguintes da campanha (e a gravação de
// cada uma) só copiam o texto pronto.
QByteArray base64EmLinhas(const QByteArray& bytes) {
    const QByteArray b = bytes.toBase64();
    QByteArray r;
    r.reserve(b.size() + b.size() / 76 + 2);
    for (qsizetype i = 0; i < b.size(); i += 76) {
        r.append(b.constData() + i, std::min<qsizetype>(76, b.size() - i));
        r.append('\n');
    }
    return r;
}

// O nome do arquivo no fim do caminho, com barra de qualquer tipo.
QString nomeNoCaminho(const QString& caminho) {
    const qsizetype barra =
        std::max(caminho.lastIndexOf(QLatin1Char('/')), caminho.lastIndexOf(QLatin1Char('\\')));
    return caminho.mid(barra + 1);
}

// Caminhos relativos valem a partir da pasta do programa.
QString caminhoAbsoluto(const QString& caminho) {
    return QFileInfo(caminho).isAbsolute() ? caminho : Pasta::caminho(caminho);
}

bool lerArquivo(const QString& caminho, QByteArray& bytes, QString* erro) {
    QFile f(caminhoAbsoluto(caminho));
    if (!f.open(QIODevice::ReadOnly)) {
        if (erro)
            *erro = QStringLiteral("Não foi possível ler o arquivo \"%1\".").arg(caminho);
        return false;
    }
    bytes = f.readAll();
    return true;
}

bool ehLinhaImagem(const QString& linha) {
    for (const char* ext : {".png", ".gif", ".jpg", ".jpeg"})
        if (linha.contains(QLatin1String(ext), Qt::CaseInsensitive))
            return true;
    return false;
}

// Parte embutida de uma linha "cid:<nome>=<caminho>". nulo (com o erro) quando a
// imagem não pode ser lida.
GMimePart* novaImagem(const QString& linha, QString* erro) {
    const qsizetype igual = linha.indexOf(QLatin1Char('='));
    QString nome = linha.left(igual);
    nome.remove(QLatin1String("cid:"), Qt::CaseInsensitive);
    nome = nome.trimmed();
    QString caminho = CLNegEmail::convertHtmlFilePath(linha.mid(igual + 1).trimmed());
    caminho = QUrl::fromPercentEncoding(caminho.toUtf8());
    caminho = decodificarEntidades(caminho);

    QByteArray bytes;
    if (!lerArquivo(caminho, bytes, erro))
        return nullptr;

    const QString minusculo = caminho.toLower();
    const char* subtipo = "png";
    for (const auto& [ext, tipo] : {std::pair{".png", "png"}, std::pair{".gif", "gif"},
                                    std::pair{".jpg", "jpg"}, std::pair{".jpeg", "jpeg"}})
        if (minusculo.contains(QLatin1String(ext)))
            subtipo = tipo;

    GMimePart* parte = g_mime_part_new_with_type("image", subtipo);
    GMimeObject* objeto = GMIME_OBJECT(parte);
    g_mime_object_set_content_id(objeto, nome.toUtf8().constData());
    g_mime_object_set_disposition(objeto, "inline");
    g_mime_part_set_filename(parte, nomeNoCaminho(caminho).toUtf8().constData());
    g_mime_object_set_header(objeto, "X-Attachment-Id", nome.toUtf8().constData(), nullptr);
    Ref<GMimeDataWrapper> conteudo(embrulhar(base64EmLinhas(bytes), GMIME_CONTENT_ENCODING_BASE64));
    g_mime_part_set_content(parte, conteudo.p);
    g_mime_part_set_content_encoding(parte, GMIME_CONTENT_ENCODING_BASE64);
    return parte;
}

GMimePart* novoAnexo(const QString& caminho, QString* erro) {
    QByteArray bytes;
    if (!lerArquivo(caminho, bytes, erro))
        return nullptr;
    const QString nome = nomeNoCaminho(caminho);
    static const QMimeDatabase tipos;
    const QStringList tipo =
        tipos.mimeTypeForFile(nome, QMimeDatabase::MatchExtension).name().split(QLatin1Char('/'));
    const QByteArray principal =
        tipo.size() == 2 ? tipo.at(0).toLatin1() : QByteArray("application");
    const QByteArray sub = tipo.size() == 2 ? tipo.at(1).toLatin1() : QByteArray("octet-stream");
    GMimePart* parte = g_mime_part_new_with_type(principal.constData(), sub.constData());
    g_mime_object_set_disposition(GMIME_OBJECT(parte), "attachment");
    g_mime_part_set_filename(parte, nome.toUtf8().constData());
    Ref<GMimeDataWrapper> conteudo(embrulhar(base64EmLinhas(bytes), GMIME_CONTENT_ENCODING_BASE64));
    g_mime_part_set_content(parte, conteudo.p);
    g_mime_part_set_content_encoding(parte, GMIME_CONTENT_ENCODING_BASE64);
    return parte;
}

// Só o cabeçalho do arquivo (até a linha em branco): para contar destinatários não é
// preciso ler as imagens.
QByteArray lerCabecalho(const QString& caminho) {
    QFile f(caminho);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    QByteArray cab;
    while (!f.atEnd()) {
        cab += f.read(16 * 1024);
        qsizetype fim = cab.indexOf("\r\n\r\n");
        if (fim < 0)
            fim = cab.indexOf("\n\n");
        if (fim >= 0) {
            cab.truncate(fim);
            break;
        }
    }
    return cab + "\r\n\r\n";
}

} // namespace

CLNegEmail::CLNegEmail(ReservaArquivos* reservas)
    : gReservas(reservas ? reservas : &ListaReservas::caixaSaida()), gMessage(MensagemMime::nova()),
      gFronteiraRelacionadas(GravadorMime::novaFronteira()),
      gFronteiraAlternativas(GravadorMime::novaFronteira()) {}

CLNegEmail::~CLNegEmail() = default;

void CLNegEmail::newProjectCode() {
    // A data e hora como número de dias desde 30/12/1899 (com 15 dígitos significativos,
    // vírgula decimal); o código são os dígitos da fração sem o primeiro.
    const QDateTime agora = QDateTime::currentDateTime();
    const double dias = double(agora.date().toJulianDay() - QDate(1899, 12, 30).toJulianDay()) +
                        agora.time().msecsSinceStartOfDay() / 86400000.0;
    const QString texto =
        QString::number(dias, 'g', 15).replace(QLatin1Char('.'), QLatin1Char(','));
    const qsizetype virgula = texto.indexOf(QLatin1Char(','));
    gProjectCode = virgula >= 0 ? texto.mid(virgula + 2) : texto.mid(1);
    // Meio-dia em ponto daria um código vazio e nomes começando por "-".
    if (gProjectCode.isEmpty())
        gProjectCode = QStringLiteral("0");
}

void CLNegEmail::esquecerPartes() {
    gParteTexto = nullptr;
    gParteHtml = nullptr;
}

bool CLNegEmail::setMessageMultipart(const QString& aHtml, const QString& aText,
                                     const QStringList& aFiles, QString* aErro) {
    const bool temHtml = !aHtml.trimmed().isEmpty();
    const bool temTexto = !aText.trimmed().isEmpty();

    // As partes de texto só vão para a árvore da GMime quando alguém pede a mensagem
    // (sincronizarCorpo); o arquivo da caixa de saída é gravado direto da montagem.
    if (temHtml && !temTexto && aFiles.isEmpty()) {
        gForma = Forma::SoHtml;
        gHtml = aHtml;
        gCorpoAtrasado = true;
        esquecerPartes();
        return true;
    }
    if (temTexto && !temHtml && aFiles.isEmpty()) {
        gForma = Forma::SoTexto;
        gTexto = aText;
        gCorpoAtrasado = true;
        esquecerPartes();
        return true;
    }

    // Mensagens seguintes da mesma campanha: só os textos mudam; imagens e anexos ficam
    // como na primeira (e não são lidos nem codificados de novo).
    if (gNaoCodificarAnexos) {
        if (gForma != Forma::Relacionada)
            return true;
        if (temTexto && gParteTexto)
            gTexto = aText;
        if (temHtml && gParteHtml)
            gHtml = aHtml;
        gCorpoAtrasado = true;
        return true;
    }

    Ref<GMimeMultipart> relacionadas(g_mime_multipart_new_with_subtype("related"));
    g_mime_object_set_content_type_parameter(GMIME_OBJECT(relacionadas.p), "type",
                                             "multipart/alternative");
    Ref<GMimeMultipart> alternativas(g_mime_multipart_new_with_subtype("alternative"));
    GMimeTextPart* texto = nullptr;
    GMimeTextPart* html = nullptr;
    if (temTexto) {
        Ref<GMimeTextPart> p(novaParteTexto("plain", aText, true));
        g_mime_multipart_add(alternativas.p, GMIME_OBJECT(p.p));
        texto = p.p;
    }
    if (temHtml) {
        Ref<GMimeTextPart> p(novaParteTexto("html", aHtml, false));
        g_mime_multipart_add(alternativas.p, GMIME_OBJECT(p.p));
        html = p.p;
    }
    g_mime_multipart_add(relacionadas.p, GMIME_OBJECT(alternativas.p));

    QList<QByteArray> fixas;
    for (const QString& bruta : aFiles) {
        const QString linha = bruta.trimmed();
        if (linha.isEmpty())
            continue;
        // Uma imagem só é embutida quando vem na forma "cid:<nome>=<caminho>"; uma imagem
        // posta pelo usuário como anexo comum segue como anexo.
        const bool embutida = ehLinhaImagem(linha) &&
                              linha.startsWith(QLatin1String("cid:"), Qt::CaseInsensitive) &&
                              linha.contains(QLatin1Char('='));
        GMimePart* parte = embutida ? novaImagem(linha, aErro) : novoAnexo(linha, aErro);
        if (!parte)
            return false;
        Ref<GMimePart> dona(parte);
        g_mime_multipart_add(relacionadas.p, GMIME_OBJECT(parte));
        fixas << MensagemMime::serializarParte(GMIME_OBJECT(parte));
    }

    g_mime_message_set_mime_part(gMessage.get(), GMIME_OBJECT(relacionadas.p));
    gParteTexto = texto;
    gParteHtml = html;
    gPartesFixas = fixas;
    gTexto = temTexto ? aText : QString();
    gHtml = temHtml ? aHtml : QString();
    gForma = Forma::Relacionada;
    gCorpoAtrasado = false;
    gNaoCodificarAnexos = true;
    return true;
}

void CLNegEmail::sincronizarCorpo() const {
    if (!gCorpoAtrasado)
        return;
    gCorpoAtrasado = false;
    GMimeMessage* m = gMessage.get();
    switch (gForma) {
    case Forma::SoHtml: {
        Ref<GMimeTextPart> p(novaParteTexto("html", gHtml, false));
        g_mime_message_set_mime_part(m, GMIME_OBJECT(p.p));
        break;
    }
    case Forma::SoTexto: {
        Ref<GMimeTextPart> p(novaParteTexto("plain", gTexto, true));
        g_mime_message_set_mime_part(m, GMIME_OBJECT(p.p));
        break;
    }
    case Forma::Relacionada:
        if (gParteTexto)
            preencherTexto(gParteTexto, gTexto, true);
        if (gParteHtml)
            preencherTexto(gParteHtml, gHtml, false);
        break;
    case Forma::Nenhuma:
        break;
    }
}

GMimeMessage* CLNegEmail::mensagem() const {
    sincronizarCorpo();
    sincronizarCabecalho();
    return gMessage.get();
}

QList<QByteArray> CLNegEmail::gravacaoMontada() const {
    if (gForma == Forma::Nenhuma)
        return {MensagemMime::serializar(mensagem())};
    QByteArray inicio =
        gCarregada ? MensagemMime::cabecalho(gMessage.get()) : gEscritor.escrever(gCampos);
    switch (gForma) {
    case Forma::Nenhuma:
    case Forma::Relacionada:
        break;
    case Forma::SoHtml:
        GravadorMime::anexarParteTexto(inicio, "html", gHtml, false);
        return {inicio};
    case Forma::SoTexto:
        GravadorMime::anexarParteTexto(inicio, "plain", gTexto, true);
        return {inicio};
    }
    const QByteArray& r = gFronteiraRelacionadas;
    const QByteArray& a = gFronteiraAlternativas;
    inicio.reserve(inicio.size() + gHtml.size() * 2 + gTexto.size() * 2 + 512);
    inicio += "Content-Type: multipart/related; boundary=\"" + r +
              "\";\r\n\ttype=\"multipart/alternative\"\r\n\r\n";
    inicio += "--" + r + "\r\n";
    inicio += "Content-Type: multipart/alternative; boundary=\"" + a + "\"\r\n\r\n";
    if (gParteTexto) {
        inicio += "--" + a + "\r\n";
        GravadorMime::anexarParteTexto(inicio, "plain", gTexto, true);
    }
    if (gParteHtml) {
        inicio += "--" + a + "\r\n";
        GravadorMime::anexarParteTexto(inicio, "html", gHtml, false);
    }
    inicio += "--" + a + "--\r\n";
    // As partes fixas vão como estão, sem cópia: o arquivo é escrito aos pedaços.
    const QByteArray separador = "\r\n--" + r + "\r\n";
    QList<QByteArray> pedacos{inicio};
    for (const QByteArray& f : gPartesFixas)
        pedacos << separador << f;
    pedacos << "\r\n--" + r + "--\r\n";
    return pedacos;
}

void CLNegEmail::setMessageConfig(const QString& aFromName, const QString& aReplyEmail,
                                  const QString& aSubject, const QString& aPara,
                                  const QString& aCCo) {
    if (gCarregada) {
        GMimeMessage* m = gMessage.get();
        MensagemMime::definirRemetente(m, aFromName, gContaEmail.gEmail);
        MensagemMime::trocarEnderecos(m, TipoEndereco::ResponderPara, aReplyEmail);
        if (!aPara.isEmpty())
            MensagemMime::trocarEnderecos(m, TipoEndereco::Para, aPara);
        if (!aCCo.isEmpty())
            MensagemMime::trocarEnderecos(m, TipoEndereco::Cco, aCCo);
        if (!aSubject.isEmpty())
            g_mime_message_set_subject(m, aSubject.toUtf8().constData(), "UTF-8");
        return;
    }
    // Em montagem só guarda: a gravação escreve o cabeçalho direto destes campos.
    gCampos.nome = aFromName;
    gCampos.email = gContaEmail.gEmail;
    gCampos.resposta = aReplyEmail;
    if (!aPara.isEmpty())
        gCampos.para = aPara;
    if (!aCCo.isEmpty())
        gCampos.cco = aCCo;
    if (!aSubject.isEmpty())
        gCampos.assunto = aSubject;
    gCamposAtrasados = true;
}

void CLNegEmail::sincronizarCabecalho() const {
    if (!gCamposAtrasados)
        return;
    gCamposAtrasados = false;
    GMimeMessage* m = gMessage.get();
    MensagemMime::definirRemetente(m, gCampos.nome, gCampos.email);
    MensagemMime::trocarEnderecos(m, TipoEndereco::ResponderPara, gCampos.resposta);
    MensagemMime::trocarEnderecos(m, TipoEndereco::Para, gCampos.para);
    MensagemMime::trocarEnderecos(m, TipoEndereco::Cco, gCampos.cco);
    if (!gCampos.assunto.isEmpty())
        g_mime_message_set_subject(m, gCampos.assunto.toUtf8().constData(), "UTF-8");
}

QByteArray CLNegEmail::serializar() const {
    return MensagemMime::serializar(mensagem());
}

bool CLNegEmail::sendToOutbox() {
    // Montada aqui: grava direto da montagem; carregada de um arquivo: pela GMime.
    const QList<QByteArray> pedacos = gravacaoMontada();
    gUltimoGravado = ArquivoSaida::gravar(Pasta::caixaSaida(), gProjectCode, assunto(), pedacos);
    return !gUltimoGravado.isEmpty();
}

namespace {

// A janela de texto que o extrator de imagens lê a partir de cada atributo achado.
constexpr qsizetype kJanelaImagem = 500;

// A maiúscula que o extrator compara, caractere por caractere.
char16_t maiusculaExtrator(char16_t v) {
    if (v < 0x80)
        return v >= u'a' && v <= u'z' ? char16_t(v - (u'a' - u'A')) : v;
    return QChar(v).toUpper().unicode();
}

// As ocorrências de "SRC" e de "BACKGROUND" como o extrator de imagens as acha:
// comparando a maiúscula de cada caractere (um "ſ" vale "S"). O extrator procura a
// seguinte 3 caracteres adiante; nenhuma das duas palavras pode começar de novo dentro de
// si mesma, então isso é o mesmo que achar todas. Uma passada só pelas duas, com o ASCII
// decidido sem tabela: a busca sem diferenciar maiúsculas da Qt, caractere a caractere
// pela dobra de caixa, era o que mais pesava.
void ocorrenciasAtributos(QStringView h, QList<qsizetype>& src, QList<qsizetype>& background) {
    static constexpr char16_t kSrc[] = u"SRC";
    static constexpr char16_t kBackground[] = u"BACKGROUND";
    const auto confere = [&](qsizetype p, const char16_t* tag, qsizetype tam) {
        if (p + tam > h.size())
            return false;
        for (qsizetype k = 1; k < tam; ++k)
            if (maiusculaExtrator(h[p + k].unicode()) != tag[k])
                return false;
        return true;
    };
    // Fora do ASCII, só uns poucos caracteres têm "S" ou "B" como maiúscula (o "ſ"):
    // levantados uma vez, em vez de consultar a tabela do Unicode a cada acento do texto.
    static const QList<char16_t> kComecosLargos = [] {
        QList<char16_t> r;
        for (char32_t u = 0x80; u <= 0xFFFF; ++u) {
            const char16_t m = maiusculaExtrator(char16_t(u));
            if (m == u'S' || m == u'B')
                r << char16_t(u);
        }
        return r;
    }();
    const QChar* d = h.data();
    const qsizetype n = h.size();
    for (qsizetype p = 0; p < n; ++p) {
        const char16_t c = d[p].unicode();
        char16_t m;
        if (c < 0x80) {
            if ((c | 0x20) != u's' && (c | 0x20) != u'b')
                continue;
            m = char16_t(c & ~0x20);
        } else {
            if (!kComecosLargos.contains(c))
                continue;
            m = maiusculaExtrator(c);
        }
        if (m == u'S' && confere(p, kSrc, 3))
            src << p;
        else if (m == u'B' && confere(p, kBackground, 10))
            background << p;
    }
}

// O trecho que o extrator colhe numa ocorrência que começa em i: dentro da janela, do
// primeiro "=" até antes do ">" ou da segunda aspa (dupla ou simples). O extrator lê o
// texto com as quebras de linha trocadas por CR LF (uma LF sozinha ganha o CR; um CR no
// fim do texto some): a janela conta nesse texto, então a troca é refeita aqui, só no
// pedaço lido, em vez de copiar a mensagem inteira.
QString trechoAtributo(QStringView h, qsizetype i) {
    const qsizetype n = h.size();
    qsizetype lidos = 0;
    QString colhido;
    bool dentro = false;
    int aspas = 0;
    int apostrofos = 0;
    for (qsizetype k = i; k < n && lidos < kJanelaImagem; ++k) {
        const char16_t c = h[k].unicode();
        char16_t seq[2] = {c, 0};
        int m = 1;
        if (c == u'\n' && (k == 0 || h[k - 1].unicode() != u'\r')) {
            seq[0] = u'\r';
            seq[1] = u'\n';
            m = 2;
        } else if (c == u'\r' && k == n - 1) {
            m = 0;
        }
        for (int j = 0; j < m && lidos < kJanelaImagem; ++j, ++lidos) {
            const char16_t x = seq[j];
            if (!dentro) {
                if (x != u'=')
                    continue;
                dentro = true;
            } else if (x == u'>' || (x == u'"' && ++aspas == 2) ||
                       (x == u'\'' && ++apostrofos == 2)) {
                return colhido;
            }
            colhido += QChar(x);
        }
    }
    return colhido;
}

} // namespace

QString CLNegEmail::getImagePaths(const QString& conteudo) const {
    // Os mesmos achados do extrator de imagens (CLPageExtractor::seekLinks com "SRC" e
    // depois "BACKGROUND"), sem montar a mensagem linha a linha nem a cópia em
    // maiúsculas: só os trechos dos atributos são lidos, e cada trecho já limpo fica
    // guardado.
    QStringList achados;
    const QStringView h(conteudo);
    const auto colher = [&](qsizetype p) {
        const QString trecho = trechoAtributo(h, p);
        auto it = gImagensColhidas.find(trecho);
        if (it == gImagensColhidas.end()) {
            ImagemColhida c;
            c.valor = CLPageExtractor::limparLink(trecho);
            c.imagem = !c.valor.toLower().contains(QLatin1String("background-color")) &&
                       CLPageExtractor::ehImagem(c.valor);
            if (gImagensColhidas.size() >= kMaxImagensColhidas)
                gImagensColhidas.clear();
            it = gImagensColhidas.insert(trecho, c);
        }
        if (it->imagem)
            achados << it->valor;
    };
    QList<qsizetype> src, background;
    ocorrenciasAtributos(h, src, background);
    for (qsizetype p : std::as_const(src))
        colher(p);
    for (qsizetype p : std::as_const(background))
        colher(p);

    QStringList tomados;
    for (const QString& bruto : std::as_const(achados)) {
        const QString alvo = bruto.trimmed();
        if (alvo.startsWith(QLatin1String("http://"), Qt::CaseInsensitive) ||
            alvo.startsWith(QLatin1String("https://"), Qt::CaseInsensitive))
            continue;
#ifdef Q_OS_WIN
        // No Windows, "/pasta/x.png" é relativo à raiz do site de onde o HTML veio.
        tomados << (alvo.startsWith(QLatin1Char('/')) ? QStringLiteral("..") + alvo : alvo);
#else
        // Aqui "/..." é o caminho absoluto de um arquivo local, e fica como está.
        tomados << alvo;
#endif
    }
    std::sort(tomados.begin(), tomados.end());
    tomados.erase(std::unique(tomados.begin(), tomados.end()), tomados.end());

    QStringList r;
    for (const QString& t : std::as_const(tomados)) {
        if (t.contains(QLatin1String("http"), Qt::CaseInsensitive) && !ehLinhaImagem(t))
            continue;
        r << t;
    }
    return r.join(QLatin1Char('\n')).trimmed();
}

namespace {

QStringList nomesCaixaSaida(const QDir& dir) {
    return dir.entryList(QStringList{QStringLiteral("*") + kExtensao + QStringLiteral("*")},
                         QDir::Files | QDir::Hidden | QDir::CaseSensitive,
                         QDir::Name | QDir::IgnoreCase);
}

} // namespace

QStringList CLNegEmail::arquivosCaixaSaida() {
    const QDir dir(Pasta::caixaSaida());
    QStringList r = nomesCaixaSaida(dir);
    for (QString& nome : r)
        nome = dir.filePath(nome);
    return r;
}

int CLNegEmail::qtdEnderecos(const QString& arquivo) {
    const QByteArray cab = lerCabecalho(arquivo);
    if (cab.isEmpty())
        return -1;
    const MensagemMime::Mensagem m = MensagemMime::interpretar(cab);
    const int qtd = m ? int(MensagemMime::enderecos(m.get(), TipoEndereco::Para).size() +
                            MensagemMime::enderecos(m.get(), TipoEndereco::Cco).size())
                      : 0;
    // Um arquivo ilegível ou sem endereços conta como um: com zero, quem distribui acharia
    // a caixa vazia e nada mais sairia dela. Entregue, ele falha e a fila anda.
    return std::max(qtd, 1);
}

QStringList CLNegEmail::arquivosLivres(const QString& filtro, bool soOPrimeiro) const {
    QDir dir(Pasta::caixaSaida());
    const QStringList nomes = nomesCaixaSaida(dir);
    const QString f = filtro.toUpper();
    QStringList r;
    for (const QString& nome : nomes) {
        if (!f.isEmpty() && !nome.toUpper().contains(f))
            continue;
        const QString caminho = dir.filePath(nome);
        if (gReservas->jaPegou(caminho))
            continue;
        r << caminho;
        if (soOPrimeiro)
            break;
    }
    return r;
}

QString CLNegEmail::getNextMessage(const QString& filtro) {
    // Outra linha pode reservar entre a listagem e a reserva: a reserva confere de novo e
    // a busca segue para o próximo.
    for (int tentativa = 0; tentativa < 100; ++tentativa) {
        const QStringList livres = arquivosLivres(filtro, true);
        if (livres.isEmpty())
            return {};
        if (gReservas->reservar(livres.first()))
            return livres.first();
    }
    return {};
}

int CLNegEmail::getNextMessageQtd(const QString& filtro) const {
    const QStringList livres = arquivosLivres(filtro, true);
    if (livres.isEmpty())
        return 0;
    return std::max(qtdEnderecos(livres.first()), 1);
}

void CLNegEmail::getOutboxStatus(int& qtdTotal, int& qtdMsg, QStringList& listaAssuntos) const {
    const QStringList livres = arquivosLivres(QString(), false);
    qtdTotal = int(livres.size());
    QStringList nomes;
    nomes.reserve(livres.size());
    for (const QString& caminho : livres)
        nomes << QFileInfo(caminho).fileName();
    resumirCampanhas(nomes, qtdMsg, listaAssuntos);
}

void CLNegEmail::resumirCampanhas(const QStringList& nomes, int& qtdMsg,
                                  QStringList& listaAssuntos) {
    qtdMsg = 0;
    listaAssuntos.clear();
    QSet<QString> prefixos;
    for (const QString& nome : nomes) {
        const qsizetype traco1 = nome.indexOf(QLatin1Char('-'));
        const QString prefixo = traco1 >= 0 ? nome.left(traco1 + 1) : nome;
        if (prefixos.contains(prefixo))
            continue;
        prefixos.insert(prefixo);
        QString entrada = nome;
        if (traco1 >= 0) {
            const qsizetype traco2 = nome.indexOf(QLatin1Char('-'), traco1 + 1);
            entrada = prefixo + nome.mid((traco2 >= 0 ? traco2 : traco1) + 1);
        }
        listaAssuntos << entrada;
        ++qtdMsg;
    }
}

QString CLNegEmail::motivoIlegivel(const QByteArray& bytes) {
    if (bytes.trimmed().isEmpty())
        return QStringLiteral("o arquivo está vazio");
    const MensagemMime::Mensagem m = MensagemMime::interpretar(bytes);
    if (!m || !g_mime_message_get_mime_part(m.get()))
        return QStringLiteral("o arquivo não é uma mensagem de e-mail");
    // Toda mensagem da caixa tem cabeçalho, linha em branco e corpo. Sem a linha em
    // branco (arquivo cortado, só cabeçalho) a GMime leria uma mensagem vazia, e ela
    // sairia assim para o destinatário.
    qsizetype fim = bytes.indexOf("\r\n\r\n");
    qsizetype corpo = fim + 4;
    if (fim < 0) {
        fim = bytes.indexOf("\n\n");
        corpo = fim + 2;
    }
    if (fim < 0 || bytes.mid(corpo).trimmed().isEmpty())
        return QStringLiteral("o arquivo só tem o cabeçalho, sem o corpo da mensagem");
    if (MensagemMime::enderecos(m.get(), TipoEndereco::Para).isEmpty() &&
        MensagemMime::enderecos(m.get(), TipoEndereco::Cc).isEmpty() &&
        MensagemMime::enderecos(m.get(), TipoEndereco::Cco).isEmpty())
        return QStringLiteral("a mensagem não tem destinatários");
    return {};
}

bool CLNegEmail::loadOutboxMessage(const QString& filename, QString* motivo) {
    if (motivo)
        motivo->clear();
    QFile f(filename);
    if (!f.open(QIODevice::ReadOnly)) {
        // Sumido (apagado enquanto esperava) não é defeito de ninguém; existir e não abrir é.
        if (motivo && f.exists())
            *motivo = QStringLiteral("o arquivo não pode ser lido (%1)").arg(f.errorString());
        return false;
    }
    const QByteArray bytes = f.readAll();
    const QString defeito = motivoIlegivel(bytes);
    if (!defeito.isEmpty()) {
        if (motivo)
            *motivo = defeito;
        return false;
    }
    MensagemMime::Mensagem m = MensagemMime::interpretar(bytes);
    if (!m || !g_mime_message_get_mime_part(m.get()))
        return false;
    gMessage = std::move(m);
    gMessageFileName = filename;
    // As marcas "texto" e "html" e a montagem eram da mensagem anterior.
    esquecerPartes();
    gForma = Forma::Nenhuma;
    gCorpoAtrasado = false;
    gPartesFixas.clear();
    gNaoCodificarAnexos = false;
    gCarregada = true;
    gCamposAtrasados = false;
    gCampos = {};
    return true;
}

bool CLNegEmail::apagarArquivo() {
    if (gMessageFileName.isEmpty())
        return true;
    QFile f(gMessageFileName);
    if (!f.remove() && f.exists())
        return false;
    gMessageFileName.clear();
    return true;
}

QString CLNegEmail::gravarParaOsRestantes(const QStringList& destinatarios) {
    if (destinatarios.isEmpty() || gMessageFileName.isEmpty())
        return {};
    GMimeMessage* m = mensagem();
    // O resto do grupo vai em Cco, como a preparação grava os grupos; o Para de uma
    // mensagem de um só destinatário não tem resto.
    MensagemMime::trocarEnderecos(m, TipoEndereco::Para, QString());
    MensagemMime::trocarEnderecos(m, TipoEndereco::Cc, QString());
    MensagemMime::trocarEnderecos(m, TipoEndereco::Cco, destinatarios.join(QLatin1String(", ")));
    const QString nome = QFileInfo(gMessageFileName).fileName();
    const QString codigo = nome.section(QLatin1Char('-'), 0, 0);
    return ArquivoSaida::gravar(QFileInfo(gMessageFileName).absolutePath(), codigo, assunto(),
                                MensagemMime::serializar(m));
}

bool CLNegEmail::carregarConta(const QString& email) {
    gContaEmail = CLConta();
    if (gContaEmail.carregarConta(email))
        return true;
    gContaEmail = CLConta();
    return false;
}

ResultadoSmtp CLNegEmail::sendEmail(const std::function<void(const QStringList&)>& aoAceitar) {
    const QStringList destinatarios = para() + cc() + cco();
    bool portaOk = false;
    const int porta = gContaEmail.gPorta.trimmed().toInt(&portaOk);
    if (!portaOk) {
        // Defeito da conta: outra conta pode levar a mensagem.
        ResultadoSmtp r;
        r.fase = FaseSmtp::Conexao;
        r.erro = QStringLiteral("A porta \"%1\" da conta %2 não é um número: a conexão (socket) "
                                "não foi aberta.")
                     .arg(gContaEmail.gPorta, gContaEmail.gEmail);
        return r;
    }

    GMimeMessage* m = mensagem();
    // Data e identificação do momento do envio, não do dia em que o arquivo foi gravado.
    GDateTime* agora = g_date_time_new_now_local();
    g_mime_message_set_date(m, agora);
    g_date_time_unref(agora);
    const qsizetype arroba = gContaEmail.gEmail.indexOf(QLatin1Char('@'));
    const QString dominio = arroba >= 0 ? gContaEmail.gEmail.mid(arroba + 1).trimmed()
                                        : QStringLiteral("vexilo.localdomain");
    const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces) + QLatin1Char('@') +
                       (dominio.isEmpty() ? QStringLiteral("vexilo.localdomain") : dominio);
    g_mime_message_set_message_id(m, id.toUtf8().constData());

    TSSLEmail smtp(gContaEmail.gServidor.trimmed(), porta, gContaEmail.gNomeUsuario,
                   gContaEmail.gSenha);
    smtp.edSenderEmail = gContaEmail.gEmail;
    smtp.aoAceitar = aoAceitar;
    return smtp.SendEmail2(serializar(), destinatarios);
}

QString CLNegEmail::convertHtmlFilePath(const QString& aHtmlPath) {
    QString p = aHtmlPath;
    const bool eraUrl = p.contains(QLatin1String("file:///"), Qt::CaseInsensitive);
    p.remove(QLatin1String("file:///"), Qt::CaseInsensitive);
#ifdef Q_OS_WIN
    p.replace(QLatin1Char('/'), QLatin1Char('\\'));
#else
    // "file:///home/..." sem o prefixo perderia a barra da raiz.
    if (eraUrl && !p.startsWith(QLatin1Char('/')))
        p.prepend(QLatin1Char('/'));
#endif
    return p;
}

QString CLNegEmail::assunto() const {
    if (!gCarregada)
        return gCampos.assunto;
    const char* s = g_mime_message_get_subject(gMessage.get());
    return s ? QString::fromUtf8(s) : QString();
}

QString CLNegEmail::nomeRemetente() const {
    return MensagemMime::nomeRemetente(mensagem());
}

QStringList CLNegEmail::para() const {
    return MensagemMime::enderecos(mensagem(), TipoEndereco::Para);
}
QStringList CLNegEmail::cc() const {
    return MensagemMime::enderecos(mensagem(), TipoEndereco::Cc);
}
QStringList CLNegEmail::cco() const {
    return MensagemMime::enderecos(mensagem(), TipoEndereco::Cco);
}
QStringList CLNegEmail::responderPara() const {
    return MensagemMime::enderecos(mensagem(), TipoEndereco::ResponderPara);
}
