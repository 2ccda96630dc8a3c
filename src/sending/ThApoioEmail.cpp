#include "sending/ThApoioEmail.h"

#include "sending/CLNegEmail.h"
#include "sending/ControladorCaixaSaida.h"
#include "sending/ThEmail.h"

#include <QFileInfo>
#include <QMetaObject>
#include <algorithm>

namespace {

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
    gControlador.acordarParaParar();
}

void ThApoioEmail::run() {
    rodar();
}

void ThApoioEmail::rodar() {
    ControladorCaixaSaida& c = gControlador;
    const PeriodosCaixaSaida& p = c.periodos();
    c.liberarTodas();
    while (true) {
        const ControladorCaixaSaida::Volta v = c.comecarVolta();
        if (v.parar)
            break;
        // Faixa, legenda do botão e o botão habilitado de novo (operacaoPausar o desliga).
        if (v.mostrarPausa)
            QMetaObject::invokeMethod(
                &c, [&c, pausado = v.pausado] { emit c.estadoPausa(pausado); },
                Qt::QueuedConnection);
        if (v.pausado) {
            if (!c.esperarNovidade(p.apoioPausadoMs))
                break;
            continue;
        }

        gDevolvidos << v.devolvidos;
        int espera = p.apoioOciosoMs;
        try {
            if (!v.livres.isEmpty())
                espera = servirProcessos(v.livres, v.prioridade, v.relistar, v.geracaoPasta);
        } catch (...) {
            // Uma falha ao servir não para a caixa: a próxima volta tenta de novo.
        }
        c.fimDaVolta();
        if (!c.esperarNovidade(espera))
            break;
    }
}

void ThApoioEmail::atualizarFila(bool forcar, quint64 geracao) {
    const bool esgotada = gPos >= gFila.size();
    const bool velha = geracao != gGeracaoVista &&
                       (!gDesdeListagem.isValid() ||
                        gDesdeListagem.elapsed() >= gControlador.periodos().apoioOciosoMs);
    const bool horaMarcada = gProximaMarcada.isValid() && gControlador.agora() >= gProximaMarcada;
    if (!forcar && !esgotada && !velha && !horaMarcada)
        return;
    gFila = CLNegEmail::arquivosCaixaSaida();
    gPos = 0;
    gPosPrioridade = 0;
    gUltimoPego = -1;
    gGeracaoVista = geracao;
    gViuAgendados = false;
    gPulados.clear();
    gProximaMarcada = {};
    gDesdeListagem.start();
}

bool ThApoioEmail::pegar(const QString& a) {
    if (gPulados.contains(a))
        return false;
    if (!gControlador.arquivoPronto(a)) {
        gViuAgendados = true;
        return false;
    }
    return gControlador.reservar(a);
}

QString ThApoioEmail::pegarArquivo(const QString& prioridade) {
    while (!gDevolvidos.isEmpty()) {
        const QString a = gDevolvidos.takeFirst();
        if (pegar(a)) {
            gUltimoPego = -1;
            return a;
        }
    }
    if (!prioridade.isEmpty()) {
        // O código do projeto é o começo do nome, até o primeiro traço.
        const QString prefixo = prioridade + QLatin1Char('-');
        for (; gPosPrioridade < gFila.size(); ++gPosPrioridade) {
            const QString& a = gFila.at(gPosPrioridade);
            if (!nomeArquivo(a).startsWith(prefixo, Qt::CaseInsensitive))
                continue;
            if (pegar(a)) {
                gUltimoPego = gPosPrioridade++;
                return a;
            }
        }
    }
    for (; gPos < gFila.size(); ++gPos) {
        const QString& a = gFila.at(gPos);
        if (pegar(a)) {
            gUltimoPego = gPos++;
            return a;
        }
    }
    return {};
}

void ThApoioEmail::devolverArquivo(const QString& arquivo) {
    gControlador.soltar(arquivo);
    if (gUltimoPego >= 0 && gUltimoPego < gFila.size() && gFila.at(gUltimoPego) == arquivo) {
        gPos = std::min(gPos, gUltimoPego);
        gPosPrioridade = std::min(gPosPrioridade, gUltimoPego);
    } else {
        gDevolvidos.prepend(arquivo);
    }
    gUltimoPego = -1;
}

int ThApoioEmail::servirProcessos(const QList<ThEmail*>& livres, const QString& prioridade,
                                  bool relistar, quint64 geracao) {
    ControladorCaixaSaida& c = gControlador;
    const PeriodosCaixaSaida& p = c.periodos();
    atualizarFila(relistar, geracao);

    for (qsizetype k = 0; k < livres.size();) {
        ThEmail* th = livres.at(k);
        const QString arquivo = pegarArquivo(prioridade);
        if (arquivo.isEmpty()) {
            // Nada pronto. Se o que sobrou espera a hora marcada, a situação diz quando e
            // o distribuidor dorme até lá (ou até uma novidade).
            if (gViuAgendados) {
                const QDateTime proxima = c.agenda().proximaTentativa();
                gProximaMarcada = proxima;
                c.soTentativasMarcadas(proxima);
                if (proxima.isValid())
                    return int(std::clamp<qint64>(c.agora().msecsTo(proxima) + 1, 1,
                                                  std::max(p.apoioOciosoMs, p.apoioSemContaMs)));
            }
            return p.apoioOciosoMs;
        }
        const int qtd = CLNegEmail::qtdEnderecos(arquivo);
        if (qtd < 0) {
            // Sumiu entre a listagem e agora (apagado pelas ações da caixa).
            c.soltar(arquivo);
            continue;
        }
        if (!c.cabeEmAlguma(qtd)) {
            // Nenhuma conta vai poder levá-lo: avisa uma vez e serve os de trás. Ele fica
            // de lado até a próxima listagem (contas mudadas pedem uma).
            c.soltar(arquivo);
            gPulados.insert(arquivo);
            c.avisarNaoCabe(arquivo, qtd);
            continue;
        }

        // Conta com lugar para todos os destinatários deste arquivo; sem nenhuma, tenta
        // algumas vezes (uma por conta ativa) antes de desistir desta volta.
        ReservaConta conta = c.escolherConta(qtd);
        const int tentativas = std::max(1, c.qtdContasAtivas());
        for (int t = 1; !conta.valida() && t < tentativas; ++t) {
            if (!c.esperarNovidade(p.apoioTentativaMs)) {
                devolverArquivo(arquivo);
                return 0;
            }
            conta = c.escolherConta(qtd);
        }

        if (!conta.valida()) {
            devolverArquivo(arquivo);
            // Nenhuma conta tem lugar agora: os outros processos livres também
            // esperariam. A espera acaba antes se algo mudar ou uma conta voltar.
            return c.semConta();
        }

        if (!c.entregarAoProcesso(th, arquivo, conta)) {
            c.devolverConta(conta);
            devolverArquivo(arquivo);
        }
        ++k;
    }
    return p.apoioOciosoMs;
}
