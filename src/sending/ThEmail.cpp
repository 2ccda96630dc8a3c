#include "ThEmail.h"

#include "sending/CLNegEmail.h"
#include "sending/ControladorEnvio.h"
#include "sending/EsperaCondicao.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QMetaObject>
#include <QMutexLocker>
#include <algorithm>
#include <exception>
#include <new>

std::function<void(int, int, const QString&, const QString&)> ThEmail::registrarLog;
std::function<void(const QString&)> ThEmail::registrarErroEnvio;

namespace {

constexpr int kEsperaLivreMs = 500;
constexpr int kTamanhoAssunto = 35;

} // namespace

ThEmail::ThEmail(ControladorEnvio& controlador, ReservaArquivos* reservas, QObject* parent)
    : QThread(parent), gControlador(controlador),
      gNegEmail(std::make_unique<CLNegEmail>(reservas)) {}

ThEmail::~ThEmail() {
    fechar();
    // Na linha da interface, esperar parado travaria um processo que está esperando a
    // interface gravar o log: a fila de eventos segue andando enquanto ele termina.
    QCoreApplication* app = QCoreApplication::instance();
    if (app && QThread::currentThread() == app->thread()) {
        while (!wait(QDeadlineTimer(20)))
            QCoreApplication::processEvents();
    } else {
        wait();
    }
}

void ThEmail::entregar(const QString& arquivo, const QString& conta) {
    {
        QMutexLocker l(&gControlador.trava());
        gFileName = arquivo;
        gConta = conta;
    }
    acordar();
}

void ThEmail::acordar() {
    gAcordar.wakeAll();
}

void ThEmail::fechar() {
    gFechar = true;
    acordar();
}

QString ThEmail::status() const {
    QMutexLocker l(&gControlador.trava());
    return gLastStatus;
}

bool ThEmail::livre() const {
    QMutexLocker l(&gControlador.trava());
    return gFileName.isEmpty();
}

void ThEmail::setStatus(const QString& texto) {
    QMutexLocker l(&gControlador.trava());
    gLastStatus = texto;
}

void ThEmail::run() {
    rodar();
}

void ThEmail::rodar() {
    while (true) {
        QString arquivo;
        QString conta;
        {
            QMutexLocker l(&gControlador.trava());
            if (gFileName.isEmpty()) {
                if (gFechar)
                    break;
                // Livre: dorme até 500 ms, ou até alguém entregar um arquivo e acordar.
                esperarCondicao(gAcordar, gControlador.trava(), QDeadlineTimer(kEsperaLivreMs));
                if (gFileName.isEmpty()) {
                    gLastStatus.clear();
                    continue;
                }
            }
            arquivo = gFileName;
            conta = gConta;
        }
        processar(arquivo, conta);
        QMutexLocker l(&gControlador.trava());
        gFileName.clear();
        gControlador.processoLivre();
    }
}

void ThEmail::processar(const QString& arquivo, const QString& conta) {
    QString destinatarios;
    QString assunto;
    int qtd = 0;
    try {
        setStatus(QStringLiteral("Carregando mensagem..."));
        // Apagado ou ilegível: nada é enviado.
        if (!gNegEmail->loadOutboxMessage(arquivo))
            return;

        setStatus(QStringLiteral("conta: ") + conta);
        gNegEmail->carregarConta(conta);

        // A preparação preenche só um dos dois: Para (um destinatário) ou Cco (grupo).
        const QStringList para = gNegEmail->para();
        const QStringList cco = gNegEmail->cco();
        destinatarios = (para.isEmpty() ? cco : para).join(QLatin1String(", "));
        qtd = int(para.size() + cco.size());
        assunto = gNegEmail->assunto().left(kTamanhoAssunto);

        const CamposCampanha campos = gControlador.campanha();
        gNegEmail->setMessageConfig(campos.nomeRemetente,
                                    campos.semRemetente ? conta : campos.emailResposta, QString(),
                                    QString(), QString());

        setStatus(QStringLiteral("conta: ") + conta + QStringLiteral(" - Enviando ") + assunto);
        const QString erro = gNegEmail->sendEmail();
        {
            QMutexLocker l(&gControlador.trava());
            gControlador.setQtdAguardando(std::max(0, gControlador.qtdAguardando() - 1));
        }
        if (!erro.isEmpty()) {
            relatarErro(conta, destinatarios, qtd, assunto, erro);
            return;
        }

        const QString situacao = QStringLiteral("De ") + conta + QStringLiteral(", para: ") +
                                 destinatarios + QStringLiteral(" - Mensagem enviada! ") +
                                 QStringLiteral("; assunto: ") + assunto;
        setStatus(situacao);
        const QString item = QStringList(para + cco).join(QLatin1String(", ")).trimmed();
        naInterface([&] {
            gControlador.logEnvioAdd(situacao);
            if (registrarLog)
                registrarLog(kCodigoEnviado, qtd, item, situacao);
        });
    } catch (const std::bad_alloc&) {
        relatarErro(conta, destinatarios, qtd, assunto, QStringLiteral("out of memory"));
    } catch (const std::exception& e) {
        relatarErro(conta, destinatarios, qtd, assunto, QString::fromLocal8Bit(e.what()));
    } catch (...) {
        relatarErro(conta, destinatarios, qtd, assunto,
                    QStringLiteral("Falha inesperada ao enviar a mensagem."));
    }
}

void ThEmail::relatarErro(const QString& conta, const QString& destinatarios, int qtd,
                          const QString& assunto, const QString& erro) {
    const QString situacao = QStringLiteral("De ") + conta + QStringLiteral(", para: ") +
                             destinatarios + QStringLiteral(" Erro: ") + erro +
                             QStringLiteral("; assunto: ") + assunto;
    setStatus(situacao);
    {
        QMutexLocker l(&gControlador.trava());
        gControlador.setQtdErros(gControlador.qtdErros() + 1);
    }
    if (erro.toLower().contains(QLatin1String("out of memory")))
        gControlador.reaplicarProcessos();
    // A recusa permanente é procurada no erro, não na linha inteira: um assunto com
    // "could not deliver" não pode mandar destinatários para a lista de exclusão.
    const bool cadastrar = !destinatarios.isEmpty() &&
                           erro.contains(QLatin1String("could not deliver"), Qt::CaseInsensitive) &&
                           gControlador.saveErrors();
    naInterface([&] {
        gControlador.logErroAdd(situacao);
        if (registrarLog)
            registrarLog(kCodigoErro, qtd, destinatarios, situacao);
        if (cadastrar && registrarErroEnvio)
            registrarErroEnvio(destinatarios);
    });
    if (gPausaAposErroMs > 0)
        QThread::msleep(gPausaAposErroMs);
}

void ThEmail::naInterface(const std::function<void()>& acao) {
    auto protegida = [&acao] {
        try {
            acao();
        } catch (...) {
            // Uma lista ou o log que falhou não pode derrubar o processo de envio.
        }
    };
    QCoreApplication* app = QCoreApplication::instance();
    if (!app || QThread::currentThread() == app->thread()) {
        protegida();
        return;
    }
    QMetaObject::invokeMethod(app, protegida, Qt::BlockingQueuedConnection);
}
