/*
 * Runs an online validation of the list's addresses in two phases against a remote service.
 * executarValidacao reads the service settings (registering this computer when no token or secret
 * is stored), zips the address column, gets a "true" reply from the service, uploads the zip and
 * then polls until the service reports DONE, leaving the per-category counts in gContagens and the
 * processed count in gProcessados. processarValidacao runs afterwards with the filters the user
 * picked: it downloads the rejected addresses, marks them in the ListaTrabalho, asks the service
 * to drop the data, logs the result and condemns lines. Both share gConfig and gCancelar, and
 * esperar is where a cancellation is noticed between network calls.
 */
#include "lists/ValidacaoOnline.h"

#include "core/ArquivoTexto.h"
#include "core/Links.h"
#include "core/Notificador.h"
#include "core/Pasta.h"
#include "core/ServicosOnline.h"
#include "core/Util.h"
#include "database/LogAtividade.h"
#include "database/TiposLog.h"
#include "lists/ListaTrabalho.h"
#include "net/ClienteHttp.h"
#include "sending/ProtecaoSenha.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QUrl>
#include <QUrlQuery>
#include <zip.h>

namespace {

// Keys under which Links keeps the token and the protected secret; cadastrar writes them and
// lerConfig reads them.
const QString kChaveToken = QStringLiteral("token_validacao");
const QString kChaveSegredo = QStringLiteral("segredo_validacao");

// Splits the reply body into lines, trims a trailing '\r' (CRLF replies) and drops trailing empty
// lines, so "a\r\nb\r\n\r\n" gives ["a", "b"]; callers index from the first line.
QStringList linhasResposta(const RespostaHttp& r) {
    QStringList l = r.texto().split(QLatin1Char('\n'));
    for (QString& s : l)
        if (s.endsWith(QLatin1Char('\r')))
            s.chop(1);
    while (!l.isEmpty() && l.last().isEmpty())
        l.removeLast();
    return l;
}

// The result query takes booleans as "true"/"false"; only considerInternational uses "1"/"0"
// instead.
QString simNao(bool v) {
    return v ? QStringLiteral("true") : QStringLiteral("false");
}

// Percent-encodes token and secret so that characters such as '&' or '=' in them cannot split the
// query string.
QString codificado(const QString& v) {
    return QString::fromLatin1(QUrl::toPercentEncoding(v));
}

} // namespace

ValidacaoOnline::ValidacaoOnline(ListaTrabalho& lista, QObject* parent)
    : QObject(parent), gLista(lista) {}

// Trailing slashes are stripped because every caller appends "/proc.jsp"; a base ending in '/'
// would give "//proc.jsp". Only an empty base is reported as an error: a missing token or secret
// is left for executarValidacao, which registers.
ValidacaoOnline::Config ValidacaoOnline::lerConfig(QString* erro) {
    Config c;
    c.base = Links::valor(ServicosOnline::kServicoValidacao);
    while (c.base.endsWith(QLatin1Char('/')))
        c.base.chop(1);
    c.token = Links::valor(kChaveToken);
    const QString gravado = Links::valor(kChaveSegredo);
    if (!gravado.isEmpty())
        c.segredo = ProtecaoSenha::abrir(gravado).senha;
    if (erro) {
        erro->clear();
        if (c.base.isEmpty())
            *erro = ServicosOnline::textoNaoConfigurado(ServicosOnline::kServicoValidacao);
    }
    return c;
}

// Registration succeeds only when the reply has at least two non-blank lines: the first is kept as
// the token, the second as the secret.
bool ValidacaoOnline::cadastrar(const QString& base, QString* erro) {
    ClienteHttp http;
    http.gAgente = QString::fromLatin1(kAgenteNavegador);
    const RespostaHttp r = http.postMultipart(
        base + QStringLiteral("/proc.jsp"),
        {CampoFormulario::texto(QStringLiteral("actionID"), QStringLiteral("41"))});
    const QStringList l = linhasResposta(r);
    if (!r.ok || l.size() < 2 || l.at(0).trimmed().isEmpty() || l.at(1).trimmed().isEmpty()) {
        if (erro)
            *erro = QStringLiteral("Não foi possível cadastrar este computador no serviço de "
                                   "validação") +
                    (r.erro.isEmpty() ? QString() : QStringLiteral(": ") + r.erro);
        return false;
    }
    // The secret is protected before anything is written, so an empty protected value aborts with
    // neither key stored; a failure writing the secret can still leave the new token written.
    const QString protegido = ProtecaoSenha::proteger(l.at(1).trimmed());
    if (protegido.isEmpty() || !Links::definir(kChaveToken, l.at(0).trimmed()) ||
        !Links::definir(kChaveSegredo, protegido)) {
        if (erro)
            *erro = QStringLiteral("Não foi possível guardar o cadastro do serviço de validação");
        return false;
    }
    return true;
}

void ValidacaoOnline::definirStatus(const QString& s) {
    gStatus = s;
    emit statusMudou(s);
}

// Waits in slices of at most 20 ms through aguardar, checking gCancelar between slices: for ms =
// 50 the slices are 20, 20 and 10. Returns false when cancelled; with ms <= 0 it just returns
// !gCancelar.
bool ValidacaoOnline::esperar(int ms) {
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms) {
        if (gCancelar)
            return false;
        aguardar(std::min<qint64>(20, ms - t.elapsed()));
    }
    return !gCancelar;
}

QString ValidacaoOnline::consulta(const Config& c, int action) const {
    return c.base + QStringLiteral("/proc.jsp?actionID=") + QString::number(action) +
           QStringLiteral("&token=") + codificado(c.token) + QStringLiteral("&segredo=") +
           codificado(c.segredo);
}

// Adds only the counts whose filter is on: with repetidos 3 and sintaxe 5 and only sintaxe
// checked, the total is 5.
int ValidacaoOnline::totalInvalidos(const Contagens& c, const Filtros& f) {
    return (f.repetidos ? c.repetidos : 0) + (f.empirico ? c.empirico : 0) +
           (f.sintaxe ? c.sintaxe : 0) + (f.internacional ? c.internacional : 0) +
           (f.armadilhas ? c.armadilhas : 0) + (f.dominios ? c.dominios : 0);
}

QString ValidacaoOnline::urlResultado(const Config& c, const Filtros& f) const {
    return consulta(c, 38) + QStringLiteral("&considerRepeateds=") + simNao(f.repetidos) +
           QStringLiteral("&considerInvalids=") + simNao(f.sintaxe) +
           QStringLiteral("&considerEmpiric=") + simNao(f.empirico) +
           QStringLiteral("&considerFiltered=") + simNao(f.armadilhas) +
           QStringLiteral("&considerInternational=") +
           (f.internacional ? QStringLiteral("1") : QStringLiteral("0")) +
           QStringLiteral("&considerInvalidDomain=") + simNao(f.dominios);
}

// "tmpQuelvaro.txt" com a coluna de endereços, sozinho e comprimido em "quelvaro.zip".
bool ValidacaoOnline::gerarArquivo() {
    // The address column goes out as UTF-8; any old zip is removed first and ZIP_TRUNCATE also
    // empties one that stays.
    const QString txt = Pasta::caminho(QStringLiteral("tmpQuelvaro.txt"));
    const QString zip = Pasta::caminho(QStringLiteral("quelvaro.zip"));
    const QByteArray dados = gLista.getTextoColuna(ListaTrabalho::colBase).toUtf8();
    if (!ArquivoTexto::gravarBytes(txt, dados))
        return false;
    QFile::remove(zip);
    int erro = 0;
    zip_t* z = zip_open(QFile::encodeName(zip).constData(), ZIP_CREATE | ZIP_TRUNCATE, &erro);
    if (!z)
        return false;
    // When zip_file_add is not reached or fails, the source still belongs to this code and is
    // freed here; zip_discard drops the archive without writing it.
    zip_source_t* fonte = zip_source_file(z, QFile::encodeName(txt).constData(), 0, -1);
    const zip_int64_t indice =
        fonte ? zip_file_add(z, "tmpQuelvaro.txt", fonte, ZIP_FL_ENC_UTF_8) : -1;
    if (indice < 0) {
        if (fonte)
            zip_source_free(fonte);
        zip_discard(z);
        return false;
    }
    // libzip writes the archive only in zip_close, so the compression choice must be made before
    // it and the result of zip_close decides success.
    zip_set_file_compression(z, zip_uint64_t(indice), ZIP_CM_DEFLATE, 0);
    return zip_close(z) == 0;
}

bool ValidacaoOnline::executarValidacao() {
    // Every run starts from zero counts and a cleared cancel flag, so the screen never shows
    // numbers left from an earlier analysis.
    gCancelar = false;
    gContagens = {};
    gProcessados = 0;
    QString erro;
    gConfig = lerConfig(&erro);
    if (!erro.isEmpty()) {
        msgErro(erro);
        return false;
    }
    if (gConfig.token.isEmpty() || gConfig.segredo.isEmpty()) {
        definirStatus(QStringLiteral("Cadastrando este computador no serviço de validação..."));
        if (!cadastrar(gConfig.base, &erro)) {
            definirStatus({});
            msgErro(erro);
            return false;
        }
        // Reread after registering so token and secret come from what was actually stored, in the
        // same form as on later runs.
        gConfig = lerConfig();
    }
    if (!gerarArquivo()) {
        msgErro(QStringLiteral("Não foi possível gerar o arquivo da lista para a validação"));
        return false;
    }

    // Common exit for every failure after the file is generated: closes the progress window, shows
    // the generic message, clears the status and returns false.
    auto falhar = [this] {
        fecharProgress();
        msgErro(QStringLiteral("Houve um erro durante o procedimento ou a operação foi cancelada"));
        definirStatus({});
        return false;
    };

    definirStatus(QStringLiteral("Verificando permissão para uso do validador..."));
    ClienteHttp navegador;
    navegador.gAgente = QString::fromLatin1(kAgenteNavegador);
    navegador.gTempoLeituraMs = gTempoRespostaMs;
    // The reply must read exactly "true" after trimming; a network error shows its own message
    // first and then the permission message as well.
    const RespostaHttp permissao = navegador.get(consulta(gConfig, 39));
    if (!permissao.ok && !permissao.erro.isEmpty())
        msgErro(permissao.erro);
    const QString resposta = permissao.ok ? permissao.texto().trimmed() : QString();
    if (resposta != QLatin1String("true")) {
        msgErro(QStringLiteral("A permissão para validação falhou. Caso o problema persista, "
                               "favor entrar em contato"));
        definirStatus({});
        return false;
    }
    definirStatus(QStringLiteral("Permissão concedida!!"));
    if (!esperar(gPausaMs))
        return falhar();

    definirStatus(QStringLiteral("Enviando dados para o servidor de validação. Aguarde..."));
    setProgress(QStringLiteral("Enviando arquivo para análise..."), 0);
    ClienteHttp envio;
    envio.gAgente = QString::fromLatin1(kAgenteNavegador);
    envio.gTempoLeituraMs = gTempoRespostaMs;
    const RespostaHttp enviado = envio.postMultipart(
        gConfig.base + QStringLiteral("/proc.jsp"),
        {CampoFormulario::texto(QStringLiteral("actionID"), QStringLiteral("1")),
         CampoFormulario::texto(QStringLiteral("soft"), QStringLiteral("true")),
         CampoFormulario::texto(QStringLiteral("token"), gConfig.token),
         CampoFormulario::texto(QStringLiteral("segredo"), gConfig.segredo),
         CampoFormulario::arquivo(QStringLiteral("file"),
                                  Pasta::caminho(QStringLiteral("quelvaro.zip")),
                                  QStringLiteral("quelvaro.zip"))});
    fecharProgress();
    // Um envio que falhou não para a análise: o progresso diz o que o serviço tem.
    if (!enviado.ok)
        msgErro(enviado.erro.isEmpty() ? QStringLiteral("Falha no envio da lista") : enviado.erro);

    definirStatus(QStringLiteral("Efetuando a validação dos e-mails..."));
    ClienteHttp consultas;
    consultas.gTempoLeituraMs = gTempoRespostaMs;
    // Polling uses its own client with the progress window off, so the repeated requests do not
    // open one.
    consultas.gUsarProgresso = false;
    QString ultimo;
    QElapsedTimer silencio;
    silencio.start();
    for (;;) {
        if (gCancelar)
            return falhar();
        const RespostaHttp r = consultas.get(consulta(gConfig, 37));
        if (!r.ok || gCancelar)
            return falhar();
        const QStringList l = linhasResposta(r);
        if (l.size() < 12)
            return falhar(); // resposta curta ou "ERRO: ..." do serviço
        qint64 v[12] = {};
        for (int i = 1; i < 12; ++i) {
            bool ok = false;
            v[i] = l.at(i).trimmed().toLongLong(&ok);
            if (!ok)
                return falhar();
        }
        emit progresso(v[1], v[2]);
        gContagens = {int(v[4]), int(v[5]), int(v[6]), int(v[7]), int(v[10]), int(v[11])};
        gProcessados = int(v[3]);
        emit analiseMudou();
        // The counts of the final DONE reply are stored and announced before leaving the loop, so
        // gContagens holds the service's last numbers.
        if (l.at(0).trimmed() == QLatin1String("DONE"))
            break;
        const QString estado =
            l.at(0).trimmed() + QLatin1Char(';') + l.at(1) + QLatin1Char(';') + l.at(3);
        if (estado != ultimo) {
            ultimo = estado;
            silencio.restart();
        } else if (silencio.elapsed() > gSilencioMaxMs) {
            return falhar(); // o serviço parou de andar
        }
        if (!esperar(gIntervaloPollMs))
            return falhar();
    }
    definirStatus(QStringLiteral("A análise foi concluída. Selecione os filtros que deseja usar"));
    emit analiseMudou();
    msgInformacao(QStringLiteral("A análise da lista foi concluída. Selecione os filtros que "
                                 "você deseja aplicar, e em seguida clique no botão \"Processar "
                                 "a validação\""));
    return true;
}

void ValidacaoOnline::apagarDoServico(const Config& c) {
    definirStatus(QStringLiteral("Apagando lista original e demais dados do servidor..."));
    ClienteHttp http;
    http.gAgente = QString::fromLatin1(kAgenteCompartilhado);
    http.gTempoLeituraMs = gTempoRespostaMs;
    const RespostaHttp r = http.get(consulta(c, 40)); // erro aqui não muda nada
    // Only the status text depends on the reply ("true" in any case); a failed request still lets
    // the pause and the final message run.
    definirStatus(r.ok && r.texto().trimmed().compare(QLatin1String("true"), Qt::CaseInsensitive) ==
                              0
                      ? QStringLiteral("Operação concluída")
                      : QStringLiteral("Dados apagados do servidor..."));
    esperar(gPausaDownloadMs);
    definirStatus(QStringLiteral("A validação de sua lista de e-mails foi concluída!"));
}

int ValidacaoOnline::processarValidacao(const Filtros& filtros) {
    gCancelar = false;
    if (gConfig.base.isEmpty()) {
        QString erro;
        gConfig = lerConfig(&erro);
        if (!erro.isEmpty()) {
            msgErro(erro);
            return -1;
        }
    }
    ClienteHttp http;
    http.gAgente = QString::fromLatin1(kAgenteCompartilhado);
    http.gTempoLeituraMs = gTempoRespostaMs;

    definirStatus(QStringLiteral("Obtendo informações de download..."));
    const RespostaHttp resultado = http.get(urlResultado(gConfig, filtros));
    if (!resultado.ok) {
        msgErro(QStringLiteral("Houve um erro durante o procedimento ou a operação foi cancelada"));
        definirStatus({});
        return -1;
    }
    // An empty result body means nothing was rejected: the service data is dropped and 0 is
    // returned without touching the list or the activity log.
    if (resultado.texto().trimmed().isEmpty()) {
        msgInformacao(QStringLiteral("Não foram detectados e-mails inválidos na lista enviada."));
        apagarDoServico(gConfig);
        return 0;
    }
    const QStringList l = linhasResposta(resultado);
    // The fourth line (index 3) is where the file of rejected addresses is.
    if (l.size() < 4 || l.at(3).trimmed().isEmpty()) {
        msgErro(QStringLiteral("Houve um erro durante o procedimento ou a operação foi cancelada"));
        definirStatus({});
        return -1;
    }
    // O endereço do arquivo pode vir relativo ao serviço.
    const QString origem =
        QUrl(gConfig.base + QLatin1Char('/')).resolved(QUrl(l.at(3).trimmed())).toString();

    definirStatus(QStringLiteral("Baixando lista de e-mails para filtrar..."));
    setProgress(QStringLiteral("Baixando lista de e-mails para filtrar..."), 0);
    const RespostaHttp baixado = http.get(origem);
    fecharProgress();
    if (!baixado.ok) {
        msgErro(QStringLiteral("Houve um erro durante o procedimento ou a operação foi cancelada"));
        definirStatus({});
        return -1;
    }
    definirStatus(QStringLiteral("Download concluído..."));
    esperar(gPausaDownloadMs);
    definirStatus(QStringLiteral("Atualizando sua lista de emails..."));
    setProgress(QStringLiteral("Atualizando sua lista de e-mails..."), 0,
                QStringLiteral("Aguarde..."));
    const QString texto = baixado.texto();
    // The count is taken from the non-blank lines of the download, and invalidarEstesEmails gets
    // the whole text with an empty default message.
    int baixados = 0;
    if (!texto.trimmed().isEmpty()) {
        for (const QString& linha : ArquivoTexto::separarLinhas(texto))
            baixados += linha.trimmed().isEmpty() ? 0 : 1;
        gLista.invalidarEstesEmails(texto, {});
    }
    fecharProgress();
    if (baixados > 0)
        msgInformacao(QStringLiteral("Sua lista de e-mails foi atualizada. ") +
                      QString::number(baixados) +
                      QStringLiteral(" e-mails inválidos foram identificados na sua lista!"));
    apagarDoServico(gConfig);
    // RowCount includes the header row, hence the minus one.
    const int total = gLista.RowCount() - 1;
    tbLogInsert(TiposLog::REMOCAO_VALIDACAO_ONLINE, QDateTime::currentDateTime(), baixados, {},
                formatarMilhar(total) + QStringLiteral(" e-mails processados"));
    // Os rejeitados já estão condenados; as linhas que o usuário marcou como inválidas
    // (status 2) vão junto. Sem nenhuma, nada mais se condena (nem a linha atual).
    if (totalInvalidos(gContagens, filtros) != 0) {
        // gContagens is from the last poll of executarValidacao; the status-2 lines are condemned
        // only when selecionarPorStatus selected at least one.
        if (gLista.selecionarPorStatus(ListaTrabalho::stInvalido) > 0)
            gLista.deleteSelected();
        // Stops at the first condemned line; one is enough to show the deletion bar.
        for (int r = 1; r < gLista.RowCount(); ++r)
            if (gLista.temStatus(r, ListaTrabalho::stExcluido)) {
                gLista.mostrarBarraExclusao(true);
                break;
            }
    }
    gLista.showStatus();
    return baixados;
}
