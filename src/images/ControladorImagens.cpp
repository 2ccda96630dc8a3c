/*
 * Runs the image service requests for the window and turns their results into signals, log lines
 * and model updates. Each operation queues a Pedido: a job run on a worker thread through gLinhas,
 * and a completion run back on the interface thread. proximo starts one request at a time. It
 * reads the current identity from config_img.txt and, when no secret exists yet, registers the
 * pair first inside the same worker run. The completion saves any new secret and then starts the
 * next request, so requests never overlap and finish in the order they were queued.
 */
#include "images/ControladorImagens.h"

#include "core/Notificador.h"
#include "core/Pasta.h"
#include "images/ConfigImagens.h"
#include "images/IdentificacaoDisco.h"
#include "images/ModeloImagens.h"

#include <QFileInfo>
#include <QThread>

// Shared through a shared_ptr by the worker lambda, which fills it, and the completion lambda,
// which reads it after the worker returns.
struct ControladorImagens::Saida {
    ClienteImagens::Resposta resposta;
    // O cadastro feito nesta linha de trabalho (o segredo a guardar) e de quem.
    QString segredoNovo;
    QString iduser;
    QString idhd;
    // Nem chegou a pedir: sem identidade, ou o serviço não respondeu.
    bool semIdentidade = false;
};

// gIdhd is computed once, for the program folder, and reused by every later request.
ControladorImagens::ControladorImagens(QObject* parent)
    : QObject(parent), gIdhd(IdentificacaoDisco::idhd(Pasta::programa())),
      gModelo(new ModeloImagens(this)) {}

ControladorImagens::~ControladorImagens() {
    // Queued requests that have not started are dropped, so none of their completions run.
    gFila.clear();
    // Um pedido em andamento termina pelos tempos de espera; gLinhas o espera e esquece.
}

// ---- configuração ---------------------------------------------------------------------

void ControladorImagens::lerConfig() {
    gWhatsapp = RegrasImagens::getPhoneFromText(ConfigImagens::ler().whatsapp);
}

bool ControladorImagens::gravarConfig(const QString& textoWhatsapp) {
    gWhatsapp = RegrasImagens::getPhoneFromText(textoWhatsapp);
    ConfigImagens c = ConfigImagens::ler();
    // Writes only when something changes or the file does not exist yet. When the file is missing,
    // ler returns an empty number, so typing nothing would otherwise skip creating it.
    if (c.whatsapp == gWhatsapp && QFileInfo::exists(ConfigImagens::caminho()))
        return true;
    c.whatsapp = gWhatsapp;
    return c.gravar();
}

void ControladorImagens::logAdd(const QString& texto) {
    emit logAdicionado(RegrasImagens::linhaLog(gAgora(), texto));
}

// ---- fila de pedidos ------------------------------------------------------------------

void ControladorImagens::enfileirar(Trabalho trabalho, Conclusao conclusao) {
    // ocupadoMudou(true) fires only on the idle-to-busy transition; proximo emits false once the
    // queue empties.
    const bool estava = ocupado();
    gFila.append({std::move(trabalho), std::move(conclusao)});
    if (!estava)
        emit ocupadoMudou(true);
    proximo();
}

void ControladorImagens::proximo() {
    // While a request runs, new ones only wait in gFila; the running request's completion calls
    // proximo again.
    if (gAndando)
        return;
    if (gFila.isEmpty()) {
        emit ocupadoMudou(false);
        return;
    }
    const Pedido p = gFila.takeFirst();
    // O WhatsApp, o disco e o segredo de agora: um cadastro feito por um pedido anterior
    // já está gravado quando este começa.
    const ConfigImagens cfg = ConfigImagens::ler();
    auto id = std::make_shared<ClienteImagens::Identidade>(
        ClienteImagens::Identidade{gWhatsapp, gIdhd, cfg.segredo(gWhatsapp, gIdhd)});
    auto s = std::make_shared<Saida>();
    s->iduser = id->iduser;
    s->idhd = id->idhd;
    // An unreadable secret fails locally, with no registration and no request. gAndando is set
    // during the completion so that anything it queues waits instead of re-entering proximo. The
    // queue is cleared because every later request would fail the same way.
    if (id->segredo.isEmpty() && cfg.segredoIlegivel(gWhatsapp, gIdhd)) {
        s->resposta.erro = QStringLiteral(
            "O segredo do serviço de imagens guardado no config_img.txt não abre neste "
            "computador (a pasta do programa veio de outro usuário ou de outra máquina).");
        s->semIdentidade = true;
        gAndando = true;
        gFila.clear();
        p.conclusao(*s);
        gAndando = false;
        proximo();
        return;
    }
    // A fresh client per request picks up the current service address; it is copied into the
    // worker lambda.
    const ClienteImagens cliente(ClienteImagens::enderecoServico(), gTempos);
    gAndando = true;
    gLinhas.rodar(
        [cliente, id, s, trabalho = p.trabalho] {
            // Registration happens on the worker just before the job. If it fails, the job is not
            // run and only the error reaches the completion.
            if (id->segredo.isEmpty()) {
                const ClienteImagens::Cadastro c = cliente.registrar(id->iduser, id->idhd);
                if (!c.ok) {
                    s->resposta.erro = c.erro;
                    s->semIdentidade = true;
                    return;
                }
                s->segredoNovo = c.segredo;
                // The job must use the new secret in this same run, because the file is written
                // only later, on the interface thread.
                id->segredo = c.segredo;
            }
            trabalho(cliente, *id, *s);
        },
        [this, s, conclusao = p.conclusao] {
            // The secret is stored here on the interface thread, before the next proximo reads the
            // file again. A failure is only logged, and the next request registers again.
            if (!s->segredoNovo.isEmpty()) {
                ConfigImagens c = ConfigImagens::ler();
                if (!c.definirSegredo(s->iduser, s->idhd, s->segredoNovo) || !c.gravar())
                    logAdd(QStringLiteral("Não foi possível guardar o segredo do serviço de "
                                          "imagens neste computador."));
            }
            // Os pedidos seguintes dariam no mesmo (sem identidade, ou o serviço fora do
            // ar): um aviso só basta.
            if (s->semIdentidade || (!s->resposta.ok && s->resposta.status == 0))
                gFila.clear();
            conclusao(*s);
            // gAndando is cleared only after the completion, so requests it queues wait and then
            // start through the proximo call that follows.
            gAndando = false;
            proximo();
        });
}

// avisar picks a dialog or a log line. carregarInicio passes false, so opening the window without
// configuration only writes to the log, while user actions show a dialog.
bool ControladorImagens::podePedir(bool avisar) {
    if (!ClienteImagens(ClienteImagens::enderecoServico()).configurado()) {
        logAdd(ClienteImagens::msgServicoNaoConfigurado());
        if (avisar)
            msgAviso(ClienteImagens::msgServicoNaoConfigurado());
        return false;
    }
    if (gWhatsapp.isEmpty()) {
        if (avisar) {
            msgErro(RegrasImagens::msgWhatsappObrigatorio());
            emit pedirConfiguracoes();
        } else
            logAdd(QStringLiteral("Informe o seu Whatsapp na aba Configurações para ver as suas "
                                  "imagens online."));
        return false;
    }
    return true;
}

void ControladorImagens::falhou(const QString& erro) {
    logAdd(erro);
    msgErro(erro);
}

// ---- operações ------------------------------------------------------------------------

void ControladorImagens::carregarInicio() {
    // The three requests queue in this order and run one after another.
    if (!podePedir(false))
        return;
    exibirListaArquivos();
    atualizarTotais();
    atualizarUltimoUso();
}

bool ControladorImagens::enviarImagem(const QString& aFileName) {
    // The limit is checked against the totals from the last atualizarTotais, before any request is
    // made.
    if (RegrasImagens::limiteAtingido(gTotalFiles, gTotalSize)) {
        msgErro(RegrasImagens::msgLimite(gTotalFiles, gTotalSize));
        return false;
    }
    if (gWhatsapp.isEmpty()) {
        msgErro(RegrasImagens::msgWhatsappObrigatorio());
        emit pedirConfiguracoes();
        return false;
    }
    const QFileInfo info(aFileName);
    if (!RegrasImagens::extensaoSuportada(info.suffix())) {
        msgErro(RegrasImagens::msgFormatoNaoSuportado());
        return false;
    }
    if (!podePedir(true))
        return false;
    if (!info.isFile()) {
        msgErro(QStringLiteral("Não foi possível ler o arquivo %1.").arg(info.fileName()));
        return false;
    }
    gFileName = aFileName;
    // The file id is generated here on the interface thread from gAgora and gSortear, so tests can
    // fix it.
    const QString idfile = RegrasImagens::gerarChaveUnica(gAgora(), gSortear);
    logAdd(QStringLiteral("Enviando arquivo: ") + info.fileName());
    enfileirar(
        [arquivo = aFileName, idfile](const ClienteImagens& c, ClienteImagens::Identidade& id,
                                      Saida& s) { s.resposta = c.enviar(id, arquivo, idfile); },
        [this](const Saida& s) {
            if (s.resposta.ok) {
                logAdd(s.resposta.texto);
                msgInformacao(s.resposta.texto);
            } else
                falhou(s.resposta.erro);
            emit envioTerminou(s.resposta.ok);
        });
    // Queued behind the upload, so the list and totals reflect it once it finishes.
    exibirListaArquivos();
    atualizarTotais();
    return true;
}

void ControladorImagens::exibirListaArquivos() {
    logAdd(QStringLiteral("Carregando lista de imagens online..."));
    enfileirar([](const ClienteImagens& c, ClienteImagens::Identidade& id,
                  Saida& s) { s.resposta = c.listar(id); },
               [this](const Saida& s) {
                   if (!s.resposta.ok) {
                       falhou(s.resposta.erro);
                       return;
                   }
                   // Uses the raw body, because lerLista must decode each value after splitting it
                   // from its name.
                   gModelo->showFiles(ClienteImagens::lerLista(s.resposta.bruto));
                   logAdd(QStringLiteral("Lista de arquivos carregada."));
                   emit listaCarregada();
               });
}

void ControladorImagens::atualizarTotais() {
    enfileirar([](const ClienteImagens& c, ClienteImagens::Identidade& id,
                  Saida& s) { s.resposta = c.totais(id); },
               [this](const Saida& s) {
                   if (!s.resposta.ok) {
                       falhou(s.resposta.erro);
                       return;
                   }
                   // O número que não se lê fica como estava.
                   const ClienteImagens::Totais t = ClienteImagens::lerTotais(s.resposta.bruto);
                   // A negative value means the field was unreadable, so the previous total stays.
                   if (t.arquivos >= 0)
                       gTotalFiles = t.arquivos;
                   if (t.kb >= 0)
                       gTotalSize = t.kb;
                   logAdd(QStringLiteral("Total de arquivos: ") + QString::number(gTotalFiles));
                   logAdd(QStringLiteral("Tamanho total usado: ") + QString::number(gTotalSize));
                   emit totaisMudaram(gTotalFiles, gTotalSize);
               });
}

bool ControladorImagens::excluirLinha(int linha) {
    if (linha < 0 || linha >= gModelo->rowCount())
        return false;
    if (msgPergunta(QStringLiteral("Excluir o arquivo selecionado?")) != mrSim)
        return false;
    // The id and extension are copied into the request before the model can be reset by a later
    // list reload.
    const ImagemOnline& m = gModelo->imagem(linha);
    excluirArquivo(m.id, m.extensao);
    return true;
}

void ControladorImagens::excluirArquivo(const QString& idfile, const QString& extensao) {
    if (!podePedir(true))
        return;
    logAdd(QStringLiteral("Excluindo arquivo: ") + idfile);
    enfileirar([idfile, extensao](const ClienteImagens& c, ClienteImagens::Identidade& id,
                                  Saida& s) { s.resposta = c.excluir(id, idfile, extensao); },
               [this, idfile](const Saida& s) {
                   // The image chosen for messages is cleared only if the server confirmed the
                   // deletion. With idfile "AB12", "…/img/get/AB12.jpg" matches, but
                   // "…/img/get/AB123.jpg" does not, thanks to the trailing '.'.
                   if (s.resposta.ok)
                       logAdd(QStringLiteral("Resultado: ") + s.resposta.texto);
                   else
                       falhou(s.resposta.erro);
                   // A imagem usada numa mensagem deixa de existir: não fica escolhida.
                   if (s.resposta.ok &&
                       gImgURL.contains(QStringLiteral("/img/get/") + idfile + QLatin1Char('.')))
                       gImgURL.clear();
                   emit exclusaoTerminou(s.resposta.ok);
               });
    // Queued behind the deletion, so the reload no longer shows the deleted image.
    exibirListaArquivos();
    atualizarTotais();
}

void ControladorImagens::atualizarUltimoUso() {
    enfileirar([](const ClienteImagens& c, ClienteImagens::Identidade& id,
                  Saida& s) { s.resposta = c.ultimoUso(id); },
               [this](const Saida& s) {
                   if (!s.resposta.ok) {
                       falhou(s.resposta.erro);
                       return;
                   }
                   logAdd(QStringLiteral("Registro de atividade: ") + s.resposta.texto);
               });
}

QString ControladorImagens::enderecoDe(int linha) const {
    if (linha < 0 || linha >= gModelo->rowCount())
        return {};
    const ImagemOnline& m = gModelo->imagem(linha);
    // The address is built from the current service address each time, not from a stored value.
    return RegrasImagens::enderecoImagem(base(), m.id, m.extensao);
}

QString ControladorImagens::showImage(int linha) {
    if (linha < 0 || linha >= gModelo->rowCount())
        return {};
    // Without a WhatsApp number the preview is not requested; the window opens the settings tab
    // instead.
    if (gWhatsapp.isEmpty()) {
        msgErro(RegrasImagens::msgWhatsappObrigatorio());
        emit pedirConfiguracoes();
        return {};
    }
    const ImagemOnline& m = gModelo->imagem(linha);
    const QString endereco = enderecoDe(linha);
    logAdd(QStringLiteral("Exibindo imagem ") + m.id + QLatin1Char('.') + m.extensao +
           QStringLiteral("..."));
    // A prévia busca a imagem como um leitor de e-mail faria; uma falha só a deixa vazia.
    const ClienteImagens cliente(base(), gTempos);
    auto dados = std::make_shared<QByteArray>();
    // Runs on gLinhas outside the queue, so it neither waits for nor delays queued requests and
    // needs no identity. A failed download leaves the bytes empty, and previaCarregada fires
    // either way.
    gLinhas.rodar(
        [cliente, endereco, dados] {
            const ClienteImagens::Imagem i = cliente.baixar(endereco);
            if (i.ok)
                *dados = i.dados;
        },
        [this, endereco, dados] { emit previaCarregada(endereco, *dados); });
    logAdd(QStringLiteral("Código carregado!"));
    // Returns the address at once, before the download finishes; the bytes arrive later through
    // previaCarregada.
    return endereco;
}
