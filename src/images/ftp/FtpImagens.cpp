/*
 * Runs the FTP side of the image folder on top of one ClienteFtp, for a caller that invokes it
 * away from the interface thread. Each public action stores the configuration it is given and
 * keeps ocupado raised for its whole run. It then goes through ftpConectar before listing,
 * uploading or deleting; ftpListFolderFiles, ftpUpload and ftpDelete also call ftpConectar
 * themselves. gFtpConectou is the shared state that showFiles2 and the actions check, and each
 * step reports progress through the registro signal.
 */
#include "images/ftp/FtpImagens.h"

#include "core/Notificador.h"

#include <QFileInfo>
#include <QScopeGuard>

namespace {

const QString kVerifique = QStringLiteral("VERIFIQUE AS CONFIGURAÇÕES!");

} // namespace

FtpImagens::FtpImagens(QObject* parent) : QObject(parent), gCliente(this) {
    // The entry and configuration types are registered so they can travel through queued signal
    // connections; the client's log lines are forwarded unchanged through registro.
    qRegisterMetaType<EntradaFtp>();
    qRegisterMetaType<QList<EntradaFtp>>();
    qRegisterMetaType<ConfigFtpImagens>();
    connect(&gCliente, &ClienteFtp::registro, this, &FtpImagens::registro);
}

void FtpImagens::cancelar() {
    gCliente.cancelar();
}

QString FtpImagens::enderecoImagem(const QString& url, const QString& nome) {
    QString base = url.trimmed();
    // All trailing slashes are removed, so "  base/img// " and "a.png" give "base/img/a.png".
    while (base.endsWith(QLatin1Char('/')))
        base.chop(1);
    return base + QLatin1Char('/') + nome;
}

bool FtpImagens::ftpConectar(bool force) {
    // Cleared first, so any failure below, including the silent return on an empty host, leaves
    // the flag false.
    gFtpConectou = false;
    if (gCliente.conectado()) {
        // Without force, a session that is already connected is reused and no options are applied
        // again.
        if (!force) {
            gFtpConectou = true;
            return true;
        }
        log(QStringLiteral("Encerrando conexão anterior..."));
        gCliente.desconectar();
    }
    const QString host = gConfig.servidor.trimmed();
    if (host.isEmpty())
        return false;

    // Each failure logs its reason, logs the settings warning and requests tab 1 before returning
    // false.
    auto falhou = [&](const QString& motivo) {
        log(QStringLiteral("Falha ao conectar - ") + host + QStringLiteral(" Erro: ") + motivo);
        log(kVerifique);
        emit abaPedida(1);
        return false;
    };
    bool numero = false;
    // The port is checked here so the error message can name it; aplicarOpcoes parses it again and
    // keeps the previous port when the text is not a number.
    const int porta = gConfig.porta.trimmed().toInt(&numero);
    if (!numero)
        return falhou(QStringLiteral("'%1' não é um número de porta válido").arg(gConfig.porta));
    // A senha salva não abriu neste computador: tentar sem ela só daria "senha errada".
    if (gConfig.senha.isEmpty() && !gConfig.senhaIlegivel.isEmpty())
        return falhou(QStringLiteral("a senha salva não pôde ser lida neste computador. Digite a "
                                     "senha de novo e clique em \"Testar e salvar "
                                     "configurações\"."));
    // The options are copied from gConfig into the client, and then the checked port is set
    // explicitly before connecting.
    aplicarOpcoes();
    OpcoesFtp o = gCliente.opcoes();
    o.porta = porta;
    gCliente.configurar(o);

    log(QStringLiteral("Conectando..."));
    const ResultadoFtp r = gCliente.conectar();
    if (!r.ok) {
        // When the server refuses explicit TLS, the message adds a note that the password was not
        // sent.
        if (r.tlsRecusado && o.tls == TlsFtp::Explicito)
            return falhou(r.erro + QStringLiteral(" A senha não foi enviada. Escolha outra "
                                                  "criptografia ou fale com seu provedor."));
        return falhou(r.erro);
    }
    log(QStringLiteral("Conectado! - ") + host);
    gFtpConectou = true;
    return true;
}

void FtpImagens::aplicarOpcoes() {
    OpcoesFtp o = gCliente.opcoes();
    o.servidor = gConfig.servidor.trimmed();
    o.usuario = gConfig.usuario;
    o.senha = gConfig.senha;
    o.tls = TlsFtp(qBound(0, gConfig.cript, 3));
    o.tempoConexaoMs = gTempoConexaoMs;
    o.tempoLeituraMs = gTempoLeituraMs;
    bool numero = false;
    const int porta = gConfig.porta.trimmed().toInt(&numero);
    if (numero)
        o.porta = porta;
    gCliente.configurar(o);
}

QList<EntradaFtp> FtpImagens::ftpListFolderFiles(const QString& aFolder) {
    if (!ftpConectar(false))
        return {};
    log(QStringLiteral("Obtendo lista de arquivos..."));
    // MLSD is requested only when the client reports the server supports it; otherwise lerListagem
    // parses the plain listing.
    ResultadoFtp r = gCliente.listar(aFolder, gCliente.temMlsd());
    if (r.ok) {
        log(QStringLiteral("Entrou com sucesso na pasta!"));
    } else if (r.pastaInexistente) {
        // msgPergunta waits for the answer from the interface thread; any answer other than mrSim
        // abandons the listing.
        const int resposta = msgPergunta(QStringLiteral("A pasta ") + aFolder +
                                         QStringLiteral(" não existe. Deseja criá-la em seu site "
                                                        "para usar como repositório de imagens?"));
        if (resposta != mrSim)
            return {};
        const ResultadoFtp criada = gCliente.criarPasta(aFolder);
        if (!criada.ok) {
            log(QStringLiteral("Não foi possível criar a pasta. Entre em contato com seu "
                               "provedor ou com o nosso suporte (") +
                criada.erro + QStringLiteral(")"));
            return {};
        }
        log(QStringLiteral("Pasta criada: ") + aFolder);
        // The new folder is listed again, because the first attempt returned no data.
        r = gCliente.listar(aFolder, gCliente.temMlsd());
        if (!r.ok) {
            log(QStringLiteral("Erro ao listar a pasta: ") + r.erro);
            return {};
        }
        log(QStringLiteral("Entrou com sucesso na pasta!"));
    } else {
        // Queda, tempo esgotado, servidor que recusa a listagem: nada a ver com a pasta
        // não existir, então nada de oferecer criá-la.
        log(QStringLiteral("Erro ao listar a pasta: ") + r.erro);
        // If the client lost the session, the flag is cleared so the next ftpConectar(false)
        // connects again instead of reusing it.
        if (!gCliente.conectado())
            gFtpConectou = false;
        return {};
    }
    // The raw listing is decoded as UTF-8 before it is parsed.
    return FtpImagensTexto::lerListagem(QString::fromUtf8(r.dados));
}

QList<EntradaFtp> FtpImagens::arquivosDe(const QList<EntradaFtp>& entradas) const {
    QList<EntradaFtp> r;
    for (const EntradaFtp& e : entradas)
        if (!e.pasta)
            r << e;
    return r;
}

void FtpImagens::showFiles2() {
    // Depends on an earlier successful ftpConectar and never connects by itself.
    if (!gFtpConectou) {
        log(QStringLiteral("O FTP não está conectado"));
        return;
    }
    // Folders are filtered out; a failed listing still emits listaCarregada, with an empty list.
    const QList<EntradaFtp> entradas = arquivosDe(ftpListFolderFiles(gConfig.pasta));
    log(QStringLiteral("Listando arquivos..."));
    emit listaCarregada(entradas);
    log(QStringLiteral("Sucesso!"));
}

bool FtpImagens::ftpUpload(const QString& aFilename) {
    if (!ftpConectar(false))
        return false;
    const QString original = QFileInfo(aFilename).fileName();
    // The remote name is the sanitized local name: "Foto Férias #1.JPG" is sent as
    // "Foto-Ferias-1.jpg".
    const QString nome = FtpImagensTexto::nomeSeguro(original);
    log(QStringLiteral("Enviando arquivo: ") + aFilename);
    if (nome != original)
        log(QStringLiteral("O arquivo \"%1\" vai com o nome \"%2\": endereços na internet não "
                           "aceitam espaços, acentos nem sinais como # e ?.")
                .arg(original, nome));
    const ResultadoFtp r =
        gCliente.enviar(aFilename, FtpImagensTexto::caminhoRemoto(gConfig.pasta, nome));
    if (!r.ok) {
        log(QStringLiteral("Erro no envio: ") + r.erro);
        return false;
    }
    log(QStringLiteral("Sucesso!"));
    return true;
}

bool FtpImagens::ftpDelete(const QString& aFilename) {
    if (!ftpConectar(false))
        return false;
    log(QStringLiteral("Excluindo arquivo: ") + aFilename);
    // The name is used as given, because it already comes from the remote listing.
    const ResultadoFtp r =
        gCliente.excluir(FtpImagensTexto::caminhoRemoto(gConfig.pasta, aFilename));
    if (!r.ok) {
        log(QStringLiteral("Erro ao excluir: ") + r.erro);
        return false;
    }
    log(QStringLiteral("Sucesso!"));
    return true;
}

void FtpImagens::testarESalvar(const ConfigFtpImagens& c) {
    emit ocupado(true);
    // The guard emits ocupado(false) on every return path, including early failures; the other
    // actions follow the same pattern.
    const auto fim = qScopeGuard([this] { emit ocupado(false); });
    definirConfiguracao(c);
    // A forced reconnect makes sure the new settings are what gets tested; nothing is saved if it
    // fails.
    if (!ftpConectar(true))
        return;
    QString erro;
    // A save failure is only logged: configuracaoGravada is still emitted and the listing still
    // runs. On success senhaIlegivel is cleared, because with an unreadable saved password
    // ftpConectar only passes when a password was typed.
    if (!gConfig.gravar(&erro))
        log(erro);
    else
        gConfig.senhaIlegivel.clear();
    emit configuracaoGravada();
    showFiles2();
    emit abaPedida(0);
}

void FtpImagens::conectarEListar(const ConfigFtpImagens& c) {
    emit ocupado(true);
    const auto fim = qScopeGuard([this] { emit ocupado(false); });
    definirConfiguracao(c);
    // Always reconnects, even when a session is open.
    if (ftpConectar(true))
        showFiles2();
}

void FtpImagens::atualizarLista(const ConfigFtpImagens& c) {
    emit ocupado(true);
    const auto fim = qScopeGuard([this] { emit ocupado(false); });
    definirConfiguracao(c);
    // Reuses an open session when there is one.
    if (ftpConectar(false))
        showFiles2();
}

void FtpImagens::enviarArquivos(const ConfigFtpImagens& c, const QStringList& arquivos) {
    emit ocupado(true);
    const auto fim = qScopeGuard([this] { emit ocupado(false); });
    definirConfiguracao(c);
    // Nothing connects before the loop: each ftpUpload calls ftpConectar itself, and paths that
    // are not files are skipped with a log line.
    for (const QString& a : arquivos) {
        if (!QFileInfo(a).isFile()) {
            log(QStringLiteral("Não é um arquivo: ") + a);
            continue;
        }
        ftpUpload(a);
    }
    if (gFtpConectou)
        log(QStringLiteral("Fim do envio. %1 arquivos processados").arg(arquivos.size()));
    showFiles2();
}

void FtpImagens::excluirArquivos(const ConfigFtpImagens& c, const QStringList& nomes) {
    emit ocupado(true);
    const auto fim = qScopeGuard([this] { emit ocupado(false); });
    definirConfiguracao(c);
    // Sem conexão nada foi excluído: a conta "N arquivos excluídos" só enganaria.
    if (!ftpConectar(false))
        return;
    log(QStringLiteral("Iniciando exclusão..."));
    // Each failure is logged by ftpDelete and does not stop the loop.
    for (const QString& n : nomes)
        ftpDelete(n);
    log(QStringLiteral("%1 arquivos excluídos").arg(nomes.size()));
    showFiles2();
}

void FtpImagens::listarPastas(const ConfigFtpImagens& c, const QString& caminho) {
    emit ocupado(true);
    const auto fim = qScopeGuard([this] { emit ocupado(false); });
    definirConfiguracao(c);
    if (!ftpConectar(false))
        return;
    // Lists the given path rather than the image folder and keeps only the entries that
    // nomesDePastas takes as folders.
    emit pastasListadas(FtpImagensTexto::nomesDePastas(ftpListFolderFiles(caminho)));
}
