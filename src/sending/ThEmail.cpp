#include "ThEmail.h"

#include "sending/AgendaTentativas.h"
#include "sending/ArquivoSaida.h"
#include "sending/CLNegEmail.h"
#include "sending/ControladorEnvio.h"
#include "sending/EsperaCondicao.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>
#include <QMutexLocker>
#include <algorithm>
#include <exception>
#include <new>

namespace {

constexpr int kEsperaLivreMs = 500;

QString juntar(const QStringList& lista) {
    return lista.join(QLatin1String(", "));
}

// "a@x.com (550 5.1.1 Caixa postal inexistente)" para cada recusa.
QString textoRecusas(const QList<RecusaDestinatario>& recusas) {
    QStringList r;
    for (const RecusaDestinatario& d : recusas)
        r << d.endereco + QStringLiteral(" (") + d.resposta.texto + QLatin1Char(')');
    return r.join(QLatin1String("; "));
}

MotivoAfastamento motivoDaFase(FaseSmtp fase) {
    switch (fase) {
    case FaseSmtp::Autenticacao:
        return MotivoAfastamento::Autenticacao;
    case FaseSmtp::Remetente:
    case FaseSmtp::Dados:
        return MotivoAfastamento::Recusa;
    default:
        return MotivoAfastamento::Conexao;
    }
}

} // namespace

ThEmail::ThEmail(ControladorEnvio& controlador, ReservaArquivos* reservas, QObject* parent)
    : QThread(parent), gControlador(controlador),
      gNegEmail(std::make_unique<CLNegEmail>(reservas)) {}

ThEmail::~ThEmail() {
    fechar();
    wait();
}

void ThEmail::entregar(const QString& arquivo, const ReservaConta& reserva) {
    {
        QMutexLocker l(&gControlador.trava());
        gFileName = arquivo;
        gConta = reserva.email;
        gReserva = reserva;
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
        EmMaos m;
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
            m.arquivo = gFileName;
            m.conta = gConta;
            m.reserva = gReserva;
        }
        m.nome = QFileInfo(m.arquivo).fileName();
        processar(m);
        QMutexLocker l(&gControlador.trava());
        gFileName.clear();
        gConta.clear();
        gReserva = {};
        gControlador.processoLivre();
    }
}

void ThEmail::processar(EmMaos m) {
    try {
        // Já teve fim (aceito numa execução anterior e preso na pasta): nunca de novo.
        if (gControlador.entregues().jaConcluido(m.nome)) {
            gControlador.devolverConta(m.reserva);
            gControlador.liberarArquivo(m.arquivo);
            return;
        }

        setStatus(QStringLiteral("Carregando mensagem..."));
        QString motivo;
        if (!gNegEmail->loadOutboxMessage(m.arquivo, &motivo)) {
            gControlador.devolverConta(m.reserva);
            if (motivo.isEmpty()) {
                // Saiu da pasta enquanto esperava (ações da caixa): nada a fazer.
                gControlador.liberarArquivo(m.arquivo);
                return;
            }
            // Vazio, só cabeçalho, bytes sem sentido: nunca vai sair. Fica de lado para o
            // usuário ver, com o motivo no log.
            const QString erro =
                QStringLiteral("O arquivo \"%1\" não pôde ser enviado: %2.").arg(m.nome, motivo);
            const QString onde =
                tirarDaCaixa(m, {kCodigoErro, gControlador.agora(), 0, m.nome, erro}, true);
            relatarErro(m, erro + onde, m.nome, 0);
            return;
        }

        const QStringList para = gNegEmail->para();
        const QStringList cco = gNegEmail->cco();
        m.destinatarios = juntar(para.isEmpty() ? cco : para);
        m.qtd = int(para.size() + gNegEmail->cc().size() + cco.size());
        m.assunto = gNegEmail->assunto().left(kTamanhoAssunto);

        setStatus(QStringLiteral("conta: ") + m.conta);
        if (!gNegEmail->carregarConta(m.conta)) {
            // A conta saiu de contas.txt depois de escolhida: o arquivo espera outra.
            gControlador.devolverConta(m.reserva);
            gControlador.liberarArquivo(m.arquivo);
            return;
        }
        if (gNegEmail->gContaEmail.senhaPrecisaSerDigitada()) {
            recusaDaConta(m, MotivoAfastamento::Autenticacao, CLConta::kMsgSenhaIlegivel,
                          CLConta::kMsgSenhaIlegivel);
            return;
        }

        const CamposCampanha campos = gControlador.campanha();
        gNegEmail->setMessageConfig(campos.nomeRemetente,
                                    campos.semRemetente ? m.conta : campos.emailResposta, QString(),
                                    QString(), QString());

        setStatus(QStringLiteral("conta: ") + m.conta + QStringLiteral(" - Enviando ") + m.assunto);
        // A entrega vai ao registro no instante do aceite, antes da despedida da conexão:
        // uma queda depois disso nunca faz a mensagem sair de novo.
        Anotacao anotacao;
        const ResultadoSmtp r = gNegEmail->sendEmail([&](const QStringList& aceitos) {
            anotacao.entrega = entregaDe(m, aceitos);
            anotacao.feita = true;
            anotacao.gravada = gControlador.entregues().registrarConclusao(anotacao.entrega);
        });
        switch (r.culpa()) {
        case ResultadoSmtp::Culpa::Nenhuma:
            aceita(m, r, anotacao);
            break;
        case ResultadoSmtp::Culpa::Conta:
            recusaDaConta(m, motivoDaFase(r.fase), r.erro, r.resposta.texto);
            break;
        case ResultadoSmtp::Culpa::Destinatarios:
            recusaDefinitiva(m, r, false);
            break;
        case ResultadoSmtp::Culpa::Mensagem:
            recusaDefinitiva(m, r, true);
            break;
        case ResultadoSmtp::Culpa::Temporaria:
            adiar(m, r.erro, r.resposta.codigo ? r.resposta.texto : r.detalhe);
            break;
        }
    } catch (const std::bad_alloc&) {
        gControlador.devolverConta(m.reserva);
        gControlador.liberarArquivo(m.arquivo);
        gControlador.reaplicarProcessos();
        relatarErro(m, linhaErro(m, QStringLiteral("out of memory")), m.destinatarios, m.qtd);
        pausarDepoisDoErro();
    } catch (const std::exception& e) {
        gControlador.devolverConta(m.reserva);
        gControlador.liberarArquivo(m.arquivo);
        relatarErro(m, linhaErro(m, QString::fromLocal8Bit(e.what())), m.destinatarios, m.qtd);
        pausarDepoisDoErro();
    } catch (...) {
        gControlador.devolverConta(m.reserva);
        gControlador.liberarArquivo(m.arquivo);
        relatarErro(m, linhaErro(m, QStringLiteral("Falha inesperada ao enviar a mensagem.")),
                    m.destinatarios, m.qtd);
        pausarDepoisDoErro();
    }
}

RegistroEntregues::Entrega ThEmail::entregaDe(const EmMaos& m, const QStringList& aceitos) const {
    const QString situacao = QStringLiteral("De ") + m.conta + QStringLiteral(", para: ") +
                             juntar(aceitos) + QStringLiteral(" - Mensagem enviada! ") +
                             QStringLiteral("; assunto: ") + m.assunto;
    return {m.nome,
            m.conta,
            {kCodigoEnviado, gControlador.agora(), int(aceitos.size()), juntar(aceitos).trimmed(),
             situacao}};
}

void ThEmail::aceita(const EmMaos& m, const ResultadoSmtp& r, Anotacao anotacao) {
    // Sem a anotação no instante do aceite (não deveria acontecer), agora, antes de tudo.
    if (!anotacao.feita) {
        anotacao.entrega = entregaDe(m, r.aceitos);
        anotacao.gravada = gControlador.entregues().registrarConclusao(anotacao.entrega);
    }
    const bool registrou = anotacao.gravada;
    const QString situacao = anotacao.entrega.log.descricao;
    RelatoEnvio relato;
    relato.linha = situacao;
    relato.temLog = true;
    relato.log = anotacao.entrega.log;
    relato.temEntrega = true;
    relato.entrega = anotacao.entrega;

    // Só conta para a conta o que o servidor aceitou.
    ReservaConta sobra = m.reserva;
    sobra.qtd = std::max(0, m.reserva.qtd - int(r.aceitos.size()));
    if (sobra.qtd > 0)
        gControlador.devolverConta(sobra);
    gControlador.readmitirConta(m.conta);
    setStatus(situacao);

    // O servidor adiou alguns destinatários do grupo: eles ganham um arquivo novo, que
    // segue a vida de qualquer arquivo da caixa.
    QStringList adiados;
    QList<RecusaDestinatario> recusadosDeVez;
    for (const RecusaDestinatario& d : r.recusados) {
        if (d.resposta.permanente())
            recusadosDeVez << d;
        else
            adiados << d.endereco;
    }
    QString restante;
    if (!adiados.isEmpty())
        restante = gNegEmail->gravarParaOsRestantes(adiados);
    if (!restante.isEmpty())
        gControlador.arquivoNovo(restante);

    const bool apagou = gNegEmail->apagarArquivo();
    gControlador.agenda().esquecer(m.nome);
    if (apagou)
        gControlador.entregues().apagado(m.nome);
    // Apagado ou preso na pasta, ele deixou de esperar: a contagem muda.
    gControlador.arquivoSaiu(m.arquivo);
    gControlador.liberarArquivo(m.arquivo);
    gControlador.relatar(relato);

    if (!registrou)
        relatarErro(m,
                    QStringLiteral("A mensagem \"%1\" foi enviada, mas não pôde ser anotada no "
                                   "registro de envios (%2).")
                        .arg(m.nome, gControlador.entregues().caminho()),
                    m.nome, 0);
    if (!apagou)
        relatarErro(m,
                    QStringLiteral("A mensagem \"%1\" foi enviada, mas o arquivo não pôde ser "
                                   "apagado da caixa de saída. Ele não será enviado de novo.")
                        .arg(m.nome),
                    m.nome, 0);
    if (!recusadosDeVez.isEmpty()) {
        QStringList enderecos;
        QStringList paraExcluir;
        for (const RecusaDestinatario& d : std::as_const(recusadosDeVez)) {
            enderecos << d.endereco;
            if (ResultadoSmtp::enderecoRecusado(d.resposta))
                paraExcluir << d.endereco;
        }
        EmMaos recusados = m;
        recusados.destinatarios = juntar(enderecos);
        relatarErro(recusados,
                    linhaErro(recusados,
                              QStringLiteral("could not deliver: ") + textoRecusas(recusadosDeVez)),
                    juntar(enderecos), int(enderecos.size()), paraExcluir);
    }
    if (!adiados.isEmpty()) {
        EmMaos resto = m;
        resto.destinatarios = juntar(adiados);
        QList<RecusaDestinatario> recusasAdiadas;
        for (const RecusaDestinatario& d : r.recusados)
            if (!d.resposta.permanente())
                recusasAdiadas << d;
        const QString onde =
            restante.isEmpty()
                ? QStringLiteral(" Não foi possível guardar estes destinatários para outra "
                                 "tentativa.")
                : QStringLiteral(" Eles serão tentados de novo (\"%1\").")
                      .arg(QFileInfo(restante).fileName());
        relatarErro(resto,
                    linhaErro(resto, QStringLiteral("socket: destinatários adiados pelo "
                                                    "servidor: ") +
                                         textoRecusas(recusasAdiadas)) +
                        onde,
                    juntar(adiados), int(adiados.size()));
    }
}

void ThEmail::recusaDaConta(const EmMaos& m, MotivoAfastamento motivo, const QString& erro,
                            const QString& resposta) {
    gControlador.devolverConta(m.reserva);
    bool novo = false;
    const QDateTime ate = gControlador.afastarConta(m.conta, motivo, resposta, &novo);
    // O arquivo não tem culpa: volta na hora para as outras contas.
    gControlador.liberarArquivo(m.arquivo);
    const QString situacao = linhaErro(m, erro);
    setStatus(situacao);
    if (novo) {
        const QString quando = ate.isValid() ? (ate.date() == gControlador.agora().date()
                                                    ? ate.toString(QStringLiteral("HH:mm"))
                                                    : ate.toString(QStringLiteral("dd/MM HH:mm")))
                                             : QString();
        const QString aviso =
            QStringLiteral("A conta %1 foi posta em espera%2: %3. As mensagens seguem pelas "
                           "outras contas.")
                .arg(m.conta, quando.isEmpty() ? QString() : QStringLiteral(" até ") + quando,
                     erro);
        RelatoEnvio relato;
        relato.erro = true;
        relato.linha = aviso;
        relato.temLog = true;
        relato.log = {kCodigoErro, gControlador.agora(), 0, m.conta, aviso};
        gControlador.relatar(relato);
    }
    pausarDepoisDoErro();
}

void ThEmail::recusaDefinitiva(const EmMaos& m, const ResultadoSmtp& r, bool porFalhas) {
    gControlador.devolverConta(m.reserva);
    QString erro = r.erro;
    QStringList paraExcluir;
    QString item = m.destinatarios;
    if (!porFalhas) {
        // Todos recusados no RCPT: a resposta de cada um vai junto, e só quem não existe
        // (5.1.x) vai para a lista de exclusão.
        QStringList enderecos;
        for (const RecusaDestinatario& d : r.recusados) {
            enderecos << d.endereco;
            if (ResultadoSmtp::enderecoRecusado(d.resposta))
                paraExcluir << d.endereco;
        }
        if (!r.recusados.isEmpty()) {
            erro = QStringLiteral("could not deliver: ") + textoRecusas(r.recusados);
            item = juntar(enderecos);
        }
    }
    const QString situacao = linhaErro(m, erro);
    setStatus(situacao);
    const QString onde =
        tirarDaCaixa(m, {kCodigoErro, gControlador.agora(), m.qtd, item, situacao}, porFalhas);
    relatarErro(m, situacao + onde, item, m.qtd, paraExcluir);
    pausarDepoisDoErro();
}

void ThEmail::adiar(const EmMaos& m, const QString& erro, const QString& resposta) {
    gControlador.devolverConta(m.reserva);
    bool desistir = false;
    const AgendaTentativas::Item i =
        gControlador.agenda().adiar(m.nome, gControlador.agora(), resposta, &desistir);
    QString situacao = linhaErro(m, erro);
    setStatus(situacao);
    if (desistir) {
        situacao += QStringLiteral(" Sem sucesso desde %1: a mensagem não será mais tentada.")
                        .arg(i.primeira.toString(QStringLiteral("dd/MM/yyyy HH:mm")));
        situacao += tirarDaCaixa(
            m, {kCodigoErro, gControlador.agora(), m.qtd, m.destinatarios, situacao}, true);
    } else {
        situacao += QStringLiteral(" Nova tentativa às %1.")
                        .arg(i.proxima.toString(i.proxima.date() == gControlador.agora().date()
                                                    ? QStringLiteral("HH:mm")
                                                    : QStringLiteral("dd/MM HH:mm")));
        gControlador.liberarArquivo(m.arquivo);
    }
    relatarErro(m, situacao, m.destinatarios, m.qtd);
    pausarDepoisDoErro();
}

QString ThEmail::tirarDaCaixa(const EmMaos& m, const EventoLog& log, bool paraFalhas) {
    gControlador.agenda().esquecer(m.nome);
    QString onde;
    bool saiu = false;
    if (paraFalhas) {
        const QString destino = ArquivoSaida::moverParaFalhas(m.arquivo);
        saiu = !destino.isEmpty();
        if (saiu)
            onde = QStringLiteral(" O arquivo foi guardado em \"%1\".").arg(destino);
    } else {
        // Recusada de vez para todos: não há o que guardar.
        saiu = gNegEmail->gMessageFileName == m.arquivo
                   ? gNegEmail->apagarArquivo()
                   : (QFile::remove(m.arquivo) || !QFileInfo::exists(m.arquivo));
    }
    gControlador.arquivoSaiu(m.arquivo);
    if (!saiu) {
        // Preso na pasta (somente leitura, travado): fica anotado como encerrado, para
        // nunca mais ser entregue.
        gControlador.entregues().registrarConclusao({m.nome, m.conta, log});
        onde = QStringLiteral(" O arquivo não pôde sair da caixa de saída e não será enviado.");
    }
    gControlador.liberarArquivo(m.arquivo);
    return onde;
}

QString ThEmail::linhaErro(const EmMaos& m, const QString& erro) {
    return QStringLiteral("De ") + m.conta + QStringLiteral(", para: ") + m.destinatarios +
           QStringLiteral(" Erro: ") + erro + QStringLiteral("; assunto: ") + m.assunto;
}

void ThEmail::relatarErro(const EmMaos& m, const QString& linha, const QString& item, int qtd,
                          const QStringList& errosEnvio) {
    Q_UNUSED(m)
    RelatoEnvio relato;
    relato.erro = true;
    relato.linha = linha;
    relato.temLog = true;
    relato.log = {kCodigoErro, gControlador.agora(), qtd, item, linha};
    relato.errosEnvio = errosEnvio;
    gControlador.relatar(relato);
}

void ThEmail::pausarDepoisDoErro() {
    if (gPausaAposErroMs <= 0)
        return;
    // Acorda antes quando pedem o fim: fechar o programa não espera a pausa.
    QMutexLocker l(&gControlador.trava());
    if (!gFechar)
        esperarCondicao(gAcordar, gControlador.trava(), QDeadlineTimer(gPausaAposErroMs));
}
