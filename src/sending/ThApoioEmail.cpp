#include "sending/ThApoioEmail.h"

#include "sending/CLNegEmail.h"
#include "sending/ControladorCaixaSaida.h"
#include "sending/EsperaCondicao.h"
#include "sending/ThEmail.h"

#include <QDeadlineTimer>
#include <QMetaObject>
#include <QMutexLocker>
#include <QSet>
#include <algorithm>

namespace {

const QString kMensagemObtida = QStringLiteral("Mensagem obtida!");

QString nomeArquivo(const QString& caminho) {
    return caminho.mid(caminho.lastIndexOf(QLatin1Char('/')) + 1);
}

} // namespace

ThApoioEmail::ThApoioEmail(ControladorCaixaSaida& controlador, QObject* parent)
    : QThread(parent), gControlador(controlador) {}

ThApoioEmail::~ThApoioEmail() {
    parar();
    wait();
}

void ThApoioEmail::parar() {
    QMutexLocker l(&gControlador.gTrava);
    gControlador.gParar = true;
    gControlador.gAcordarApoio.wakeAll();
}

void ThApoioEmail::run() {
    rodar();
}

bool ThApoioEmail::esperar(int ms) {
    QMutexLocker l(&gControlador.gTrava);
    if (gControlador.gParar)
        return false;
    // Uma novidade que chegou enquanto a volta trabalhava não se perde: com ela
    // marcada, nem dorme.
    if (!gControlador.gNovidade && ms > 0)
        esperarCondicao(gControlador.gAcordarApoio, gControlador.gTrava, QDeadlineTimer(ms));
    gControlador.gNovidade = false;
    return !gControlador.gParar;
}

void ThApoioEmail::rodar() {
    ControladorCaixaSaida& c = gControlador;
    const PeriodosCaixaSaida& p = c.periodos();
    c.liberarTodas();
    while (true) {
        bool pausado = false;
        bool mostrarPausa = false;
        {
            QMutexLocker l(&c.gTrava);
            if (c.gParar)
                break;
            pausado = c.gPausado;
            mostrarPausa = c.gPausaMostrada != int(pausado);
            c.gPausaMostrada = int(pausado);
        }
        // Faixa, legenda do botão e o botão habilitado de novo (operacaoPausar o desliga).
        if (mostrarPausa)
            c.naLinhaDaCaixa([&c, pausado] { emit c.estadoPausa(pausado); });
        if (pausado) {
            if (!esperar(p.apoioPausadoMs))
                break;
            continue;
        }

        try {
            servirProcessos();
        } catch (...) {
            // Uma falha ao servir não para a caixa: a próxima volta tenta de novo.
        }

        bool limpar = false;
        bool reiniciar = false;
        QString novoStatus;
        {
            QMutexLocker l(&c.gTrava);
            if (c.gParar)
                break;
            // Todas as contas esperando o próximo ciclo: é a hora de limpar a memória
            // (com a opção ligada), mas não quando é só a pausa entre conexões.
            if (c.gEnviando && c.gStatus.contains(QLatin1String("Aguardando disponibilidade")) &&
                c.gEvitarTravamentos && !c.gPausaEmSegundos) {
                c.gEnviando = false;
                limpar = true;
            }
            if (c.gQtdAguardandoAtual == 0 && !c.gListaFiles.isEmpty()) {
                if (c.mudarStatus(ControladorCaixaSaida::kStatusSemMensagens))
                    novoStatus = ControladorCaixaSaida::kStatusSemMensagens;
                reiniciar = c.gEnviando && c.gErros > 0;
            } else if (c.gQtdAguardandoAtual == 0) {
                if (c.mudarStatus(ControladorCaixaSaida::kStatusNadaParaEnviar))
                    novoStatus = ControladorCaixaSaida::kStatusNadaParaEnviar;
            }
        }
        if (!novoStatus.isEmpty())
            c.mostrarStatus(novoStatus);
        if (limpar)
            c.ligarLimpezaMemoria();
        if (reiniciar)
            QMetaObject::invokeMethod(
                &c,
                [&c] {
                    if (!c.tmRestart.isActive())
                        c.tmRestart.start();
                },
                Qt::QueuedConnection);
        if (!esperar(p.apoioOciosoMs))
            break;
    }
}

void ThApoioEmail::atualizarFila(bool forcar, quint64 geracao) {
    const bool esgotada = gPos >= gFila.size();
    const bool velha = geracao != gGeracaoVista &&
                       (!gDesdeListagem.isValid() ||
                        gDesdeListagem.elapsed() >= gControlador.periodos().apoioOciosoMs);
    if (!forcar && !esgotada && !velha)
        return;
    gFila = CLNegEmail::arquivosCaixaSaida();
    gPos = 0;
    gPosPrioridade = 0;
    gUltimoPego = -1;
    gGeracaoVista = geracao;
    gDesdeListagem.start();
    // Pego e já fora da pasta: foi enviado (ou apagado) e não volta mais. Tirar da lista
    // não deixa ela crescer sem fim, e quem conta a caixa vê só o que ficou.
    const QSet<QString> existentes(gFila.cbegin(), gFila.cend());
    QMutexLocker l(&gControlador.gTrava);
    for (auto it = gControlador.gListaFiles.begin(); it != gControlador.gListaFiles.end();) {
        if (existentes.contains(*it))
            ++it;
        else
            it = gControlador.gListaFiles.erase(it);
    }
}

QString ThApoioEmail::pegarArquivo(const QString& prioridade) {
    if (!prioridade.isEmpty()) {
        // O código do projeto é o começo do nome, até o primeiro traço.
        const QString prefixo = prioridade + QLatin1Char('-');
        for (; gPosPrioridade < gFila.size(); ++gPosPrioridade) {
            const QString& a = gFila.at(gPosPrioridade);
            if (!nomeArquivo(a).startsWith(prefixo, Qt::CaseInsensitive))
                continue;
            if (gControlador.reservar(a)) {
                gUltimoPego = gPosPrioridade++;
                return a;
            }
        }
    }
    for (; gPos < gFila.size(); ++gPos) {
        const QString& a = gFila.at(gPos);
        if (gControlador.reservar(a)) {
            gUltimoPego = gPos++;
            return a;
        }
    }
    return {};
}

void ThApoioEmail::devolverArquivo(const QString& arquivo) {
    gControlador.liberar(arquivo);
    if (gUltimoPego >= 0 && gUltimoPego < gFila.size() && gFila.at(gUltimoPego) == arquivo) {
        gPos = std::min(gPos, gUltimoPego);
        gPosPrioridade = std::min(gPosPrioridade, gUltimoPego);
    }
    gUltimoPego = -1;
}

void ThApoioEmail::servirProcessos() {
    ControladorCaixaSaida& c = gControlador;
    const PeriodosCaixaSaida& p = c.periodos();
    QList<ThEmail*> livres;
    QString prioridade;
    bool relistar = false;
    quint64 geracao = 0;
    {
        QMutexLocker l(&c.gTrava);
        for (const ControladorCaixaSaida::Processo& pr : c.gListaProcessos)
            if (pr.th->gFileName.isEmpty() && !pr.th->gFechar)
                livres << pr.th.get();
        prioridade = c.gIdPrioridade;
        relistar = c.gRelistar;
        c.gRelistar = false;
        geracao = c.gGeracaoPasta;
    }
    if (livres.isEmpty())
        return;
    atualizarFila(relistar, geracao);

    for (qsizetype k = 0; k < livres.size();) {
        ThEmail* th = livres.at(k);
        const QString arquivo = pegarArquivo(prioridade);
        if (arquivo.isEmpty())
            return; // nada mais para enviar
        const int qtd = CLNegEmail::qtdEnderecos(arquivo);
        if (qtd < 0) {
            // Sumiu entre a listagem e agora (apagado pelas ações da caixa).
            c.liberar(arquivo);
            continue;
        }

        // Conta com lugar para todos os destinatários deste arquivo; sem nenhuma, tenta
        // algumas vezes (uma por conta ativa) antes de desistir desta volta.
        QString conta = c.getContaEnvio(qtd);
        const int tentativas = std::max(1, c.qtdContasAtivas());
        for (int t = 1; conta.isEmpty() && t < tentativas; ++t) {
            if (!esperar(p.apoioTentativaMs)) {
                devolverArquivo(arquivo);
                return;
            }
            conta = c.getContaEnvio(qtd);
        }

        if (conta.isEmpty()) {
            devolverArquivo(arquivo);
            bool mudouStatus = false;
            bool mudouBlink = false;
            {
                QMutexLocker l(&c.gTrava);
                mudouStatus = c.mudarStatus(ControladorCaixaSaida::kStatusAguardando);
                mudouBlink = c.mudarBlink(true);
            }
            if (mudouStatus) {
                c.mostrarStatus(ControladorCaixaSaida::kStatusAguardando);
                c.naLinhaDaCaixa([&c] { emit c.ajudaVisivel(true); });
            }
            if (mudouBlink)
                c.mostrarBlink(true);
            // Nenhuma conta tem lugar para ninguém agora: os outros processos livres
            // também esperariam. A espera acaba antes se algo mudar.
            esperar(p.apoioSemContaMs);
            return;
        }

        bool entregue = false;
        bool mudouStatus = false;
        bool mudouBlink = false;
        bool ligouEnvio = false;
        {
            QMutexLocker l(&c.gTrava);
            // O processo pode ter sido tirado do conjunto enquanto a conta era escolhida.
            const bool existe = std::any_of(
                c.gListaProcessos.begin(), c.gListaProcessos.end(),
                [th](const ControladorCaixaSaida::Processo& pr) { return pr.th.get() == th; });
            if (existe && th->gFileName.isEmpty() && !th->gFechar) {
                mudouStatus = c.mudarStatus(ControladorCaixaSaida::kStatusEnviando);
                mudouBlink = c.mudarBlink(false);
                if (!c.gEnviando) {
                    c.gErros = 0;
                    ligouEnvio = true;
                }
                c.gEnviando = true;
                th->gConta = conta;
                th->gFileName = arquivo;
                th->gLastStatus = kMensagemObtida;
                // Ainda com a trava: solto dela, o processo poderia terminar e ser
                // apagado antes de ser acordado.
                th->acordar();
                entregue = true;
            } else {
                c.devolverConta(conta, qtd);
            }
        }
        if (!entregue)
            devolverArquivo(arquivo);
        if (mudouStatus)
            c.mostrarStatus(ControladorCaixaSaida::kStatusEnviando);
        if (mudouBlink)
            c.mostrarBlink(false);
        if (ligouEnvio)
            c.anotarEnvioLigado();
        ++k;
    }
}
