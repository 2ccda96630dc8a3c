#include "sending/NegContaDialogo.h"

#include "core/Notificador.h"
#include "core/Util.h"
#include "sending/CLConta.h"
#include "sending/CLNegEmail.h"
#include "sending/IncluiGMime.h"
#include "sending/TSSLEmail.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QThread>
#include <QUuid>
#include <limits>

namespace {

// Tempo dos avisos que somem sozinhos: dá para ler "Oba!!" enquanto o diálogo fecha.
constexpr int kTempoAviso = 3000;
// Espera antes e depois do repintar, para o indicador aparecer antes de um envio que
// trava a janela por até 30 s numa conexão que não responde.
constexpr int kPausaIndicador = 200;

const QString kMsgServidor = QStringLiteral("É necessário informar o endereço do servidor SMTP");
const QString kMsgPorta =
    QStringLiteral("Dados incompletos. Você informou o número da porta do seu servidor SMTP?");
const QString kMsgFaltamDados = QStringLiteral(
    "Essa conta não pode ser salva pois faltam configurações essenciais. Certifique-se de ter "
    "definido o endereço de e-mail e a senha, além dos dados do servidor e porta.");
const QString kMsgPreencha = QStringLiteral("Por favor preencha o campo e-mail e senha");
const QString kMsgVamos = QStringLiteral("Vamos tentar configurar para você. Vamos lá...");
const QString kMsgParou =
    QStringLiteral("O Vexilo parou de tentar configurar a conta de e-mail por sua solicitação");
const QString kMsgNaoConsegui = QStringLiteral(
    "Ihhh... Infelizmente não consegui configurar. Por favor verifique se e-mail e senha estão "
    "corretos, e obtenha os dados de configuração diretamente com seu provedor de acesso");

QString msgSucesso(const QString& email) {
    return QStringLiteral("Oba!! A conta ") + email +
           QStringLiteral(" foi configurada com sucesso!!");
}

// Um máximo é um número inteiro de 0 para cima; 0 quer dizer "sem limite".
bool lerMaximo(const QString& texto, qint32& valor) {
    bool ok = false;
    const qint32 v = texto.trimmed().toInt(&ok);
    if (!ok || v < 0)
        return false;
    valor = v;
    return true;
}

// Porta de verdade: 1 a 65535. Fora disso o servidor nem seria procurado.
bool lerPorta(const QString& texto, int& porta) {
    bool ok = false;
    const int p = texto.trimmed().toInt(&ok);
    if (!ok || p < 1 || p > 65535)
        return false;
    porta = p;
    return true;
}

} // namespace

// Liga o estado de ocupado enquanto vive; desliga em qualquer saída.
class OcupacaoDialogo {
public:
    explicit OcupacaoDialogo(NegContaDialogo& n) : gNeg(n) {
        gNeg.gOcupado = true;
        emit gNeg.ocupadoAlterado(true);
    }
    ~OcupacaoDialogo() {
        gNeg.gOcupado = false;
        emit gNeg.ocupadoAlterado(false);
    }
    OcupacaoDialogo(const OcupacaoDialogo&) = delete;
    OcupacaoDialogo& operator=(const OcupacaoDialogo&) = delete;

private:
    NegContaDialogo& gNeg;
};

NegContaDialogo::NegContaDialogo(QObject* parent) : QObject(parent) {
    gCampos[campoMaxHora] = QString::number(kMaxHoraPadrao);
    gCampos[campoMaxDia] = QString::number(kMaxDiaPadrao);
}

QString NegContaDialogo::textoAjudaLimite() {
    return QStringLiteral(
        "Esse limite é definido pelo seu provedor de acesso. Entre em contato com ele e se "
        "informe sobre quantos e-mails você pode enviar por hora ou por dia. Se você puder "
        "enviar ilimitados e-mails, então coloque o valor 0 (zero) nesses campos");
}

QString NegContaDialogo::textoSenhaIlegivel() {
    return QStringLiteral(
        "A senha salva desta conta não pôde ser lida neste computador. Digite a senha de novo "
        "e clique em \"Testar e salvar\". Se fechar sem digitar, a senha salva continua "
        "guardada como está.");
}

void NegContaDialogo::setCampo(Campo c, const QString& texto) {
    if (c < 0 || c >= qtdCampos || gCampos[c] == texto)
        return;
    gCampos[c] = texto;
    if (c == campoMaxHora)
        edtMaxHoraChange();
}

void NegContaDialogo::mudar(Campo c, const QString& texto) {
    if (gCampos[c] == texto)
        return;
    gCampos[c] = texto;
    emit campoAlterado(c, texto);
    if (c == campoMaxHora)
        edtMaxHoraChange();
}

void NegContaDialogo::setAtiva(bool ativa) {
    gCaixaAtiva = ativa;
}

void NegContaDialogo::mudarAtiva(bool ativa) {
    if (gCaixaAtiva == ativa)
        return;
    gCaixaAtiva = ativa;
    emit ativaAlterada(ativa);
}

void NegContaDialogo::edtMaxHoraChange() {
    qint32 hora = 0;
    if (!lerMaximo(gCampos[campoMaxHora], hora))
        return;
    const qint64 dia = qint64(hora) * 24;
    // Um máximo por hora absurdo não pode virar um diário que estoura o campo do arquivo.
    mudar(campoMaxDia, QString::number(qMin<qint64>(dia, std::numeric_limits<qint32>::max())));
}

bool NegContaDialogo::loadAccount(const QString& email) {
    CLConta conta;
    conta.carregarConta(email);
    // carregarConta pode parar num campo que não converte com os anteriores já lidos;
    // o que veio serve para o usuário corrigir e testar de novo.
    if (email.isEmpty() || conta.gEmail != email)
        return false;
    mudar(campoEmail, conta.gEmail);
    mudar(campoUsuario, conta.gNomeUsuario);
    // Ilegível, a senha vem vazia: o campo nunca mostra nem testa o texto protegido.
    mudar(campoSenha, conta.gSenha);
    gSenhaIlegivel = conta.senhaPrecisaSerDigitada();
    emit avisoSenhaAlterado(gSenhaIlegivel ? textoSenhaIlegivel() : QString());
    mudar(campoServidor, conta.gServidor);
    mudar(campoPorta, conta.gPorta);
    mudarAtiva(conta.ativa());
    // Nesta ordem: o máximo por hora recalcula o diário, que em seguida volta ao gravado.
    mudar(campoMaxHora, QString::number(conta.gMaxHora));
    mudar(campoMaxDia, QString::number(conta.gMaxDia));
    gEmailAplicado = conta.gEmail;
    return true;
}

void NegContaDialogo::edtEmailExit() {
    const QString email = gCampos[campoEmail].trimmed();
    if (gCampos[campoUsuario].isEmpty())
        mudar(campoUsuario, email);
    if (email == gEmailAplicado)
        return;
    gEmailAplicado = email;
    const auto p = ProvedoresSmtp::predefinicao(email);
    if (!p) {
        emit importanteAlterado({}, {});
        return;
    }
    mudar(campoServidor, p->servidor);
    mudar(campoPorta, QString::number(p->porta));
    mudar(campoMaxHora, QString::number(p->maxHora));
    mudar(campoMaxDia, QString::number(p->maxDia));
    emit importanteAlterado(p->aviso, p->endereco);
}

void NegContaDialogo::comecarEspera() {
    aguardar(kPausaIndicador);
    processarEventos();
    aguardar(kPausaIndicador);
}

QByteArray NegContaDialogo::mensagemDeTeste(const QString& email) {
    CLNegEmail neg;
    neg.gContaEmail.gEmail = email;
    neg.setMessageMultipart(QString(),
                            QStringLiteral("Teste de configuração da conta ") + email +
                                QStringLiteral(" pelo software Vexilo"),
                            {});
    neg.setMessageConfig(QString(), email, QStringLiteral("[Vexilo] Teste da conta ") + email,
                         email, QString());
    // Data e identificação, que a montagem deixa para a hora do envio: sem elas a
    // mensagem de teste pode ser recusada justamente pelo servidor que se quer testar.
    GMimeMessage* m = neg.mensagem();
    GDateTime* agora = g_date_time_new_now_local();
    g_mime_message_set_date(m, agora);
    g_date_time_unref(agora);
    const QString dominio = ProvedoresSmtp::dominio(email);
    const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces) + QLatin1Char('@') +
                       (dominio.isEmpty() ? QStringLiteral("vexilo.localdomain") : dominio);
    g_mime_message_set_message_id(m, id.toUtf8().constData());
    return neg.serializar();
}

ResultadoSmtp NegContaDialogo::enviar(TSSLEmail& email, const QByteArray& mensagem,
                                      const QStringList& destinatarios) {
    if (!QCoreApplication::instance())
        return email.SendEmail2(mensagem, destinatarios);
    ResultadoSmtp resultado;
    QThread* linha = QThread::create([&email, &mensagem, &destinatarios, &resultado] {
        resultado = email.SendEmail2(mensagem, destinatarios);
    });
    QEventLoop espera;
    // Conectado antes do start: mesmo que o envio acabe antes do exec, o aviso fica na
    // fila e encerra a espera logo que ela começa.
    QObject::connect(linha, &QThread::finished, &espera, &QEventLoop::quit, Qt::QueuedConnection);
    linha->start();
    espera.exec();
    linha->wait();
    delete linha;
    return resultado;
}

bool NegContaDialogo::testarConta(const QString& aServidor, const QString& aUsername,
                                  const QString& aEmail, const QString& aPassword, int aPorta) {
    mudar(campoServidor, aServidor);
    mudar(campoPorta, QString::number(aPorta));
    processarEventos();

    const QString prefixoErro = QStringLiteral("Não foi possível configurar a conta ") + aEmail +
                                QStringLiteral(". Erro: ");
    // Máximo inválido não precisa de mensagem de teste para ser recusado.
    qint32 hora = 0;
    qint32 dia = 0;
    if (!lerMaximo(gCampos[campoMaxHora], hora)) {
        gLastStatus = prefixoErro + QStringLiteral("o máximo de envios por hora precisa ser um "
                                                   "número inteiro (0 para ilimitado)");
        return false;
    }
    if (!lerMaximo(gCampos[campoMaxDia], dia)) {
        gLastStatus = prefixoErro + QStringLiteral("o máximo de envios por dia precisa ser um "
                                                   "número inteiro (0 para ilimitado)");
        return false;
    }

    ++gTentativas;
    emit tentativa(aServidor, aPorta, aUsername);

    TSSLEmail email(aServidor, aPorta, aUsername, aPassword);
    email.edSenderEmail = aEmail;
    const ResultadoSmtp r = enviar(email, mensagemDeTeste(aEmail), {aEmail});
    if (!r.aceita) {
        gLastStatus = prefixoErro + r.erro;
        return false;
    }
    gServidor = aServidor;
    gPorta = aPorta;
    gEmail = aEmail;
    gUsername = aUsername;
    gPassword = aPassword;
    gAtiva = gCaixaAtiva;
    gHora = hora;
    gDia = dia;
    return true;
}

bool NegContaDialogo::salvarConta() {
    // Sem um teste que deu certo não há o que gravar: conta só entra testada.
    if (!gCampos[campoEmail].contains(QLatin1Char('@')) || gCampos[campoSenha].isEmpty() ||
        gCampos[campoServidor].trimmed().isEmpty() || gCampos[campoPorta].trimmed().isEmpty() ||
        gEmail.isEmpty()) {
        msgErro(kMsgFaltamDados);
        return false;
    }
    CLConta conta;
    conta.gEmail = gEmail;
    conta.gSenha = gPassword;
    conta.gMaxHora = gHora;
    conta.gMaxDia = gDia;
    conta.gServidor = gServidor;
    conta.gPorta = QString::number(gPorta);
    conta.gNomeUsuario = gUsername;
    conta.gAtiva = gAtiva ? QStringLiteral("-1") : QStringLiteral("0");
    conta.gStatus = gAtiva ? QStringLiteral("Disponível") : QStringLiteral("Inativa");
    return conta.SalvarConta2();
}

bool NegContaDialogo::btnSalvarContaClick() {
    if (gOcupado)
        return false;
    OcupacaoDialogo ocupacao(*this);
    comecarEspera();

    const QString servidor = gCampos[campoServidor].trimmed();
    if (servidor.isEmpty()) {
        msgAviso(kMsgServidor);
        emit focar(campoServidor);
        return false;
    }
    int porta = 0;
    if (!lerPorta(gCampos[campoPorta], porta)) {
        msgAviso(kMsgPorta);
        emit focar(campoPorta);
        return false;
    }
    const QString email = gCampos[campoEmail].trimmed();
    const QString senha = gCampos[campoSenha];
    const QString usuario = gCampos[campoUsuario].trimmed();
    // Muitos provedores querem só a parte antes da arroba como usuário.
    const bool ok =
        testarConta(servidor, usuario, email, senha, porta) ||
        testarConta(servidor, ProvedoresSmtp::antesDaArroba(usuario), email, senha, porta);
    if (!ok) {
        msgErro(gLastStatus);
        return false;
    }
    // Sem "Oba!!" quando a gravação recusou: a mensagem dela já disse o que falta.
    if (!salvarConta())
        return false;
    showFade(msgSucesso(gEmail), kTempoAviso);
    return true;
}

bool NegContaDialogo::btnTentarClick() {
    if (gOcupado)
        return false;
    showFade(kMsgVamos, kTempoAviso);
    emit buscaAlterada(true);
    const bool ok = tentarConfigurar();
    emit buscaAlterada(false);
    return ok;
}

bool NegContaDialogo::tentarConfigurar() {
    if (gOcupado)
        return false;
    const QString email = gCampos[campoEmail].trimmed();
    const QString senha = gCampos[campoSenha];
    if (!email.contains(QLatin1Char('@')) || senha.isEmpty()) {
        msgAviso(kMsgPreencha);
        return false;
    }
    OcupacaoDialogo ocupacao(*this);
    comecarEspera();

    const QString dominio = ProvedoresSmtp::dominio(email);
    const QList<QList<ProvedoresSmtp::Candidato>> grupos =
        gCandidatos ? gCandidatos(dominio) : ProvedoresSmtp::candidatos(dominio);
    int total = 0;
    for (const auto& g : grupos)
        total += int(g.size());
    setProgress(QStringLiteral("Tentando configurar ") + email, total);

    const QString usuario = gCampos[campoUsuario].trimmed();
    const QString usuarioCortado = ProvedoresSmtp::antesDaArroba(usuario);
    const QString emailCortado = ProvedoresSmtp::antesDaArroba(email);
    bool ok = false;
    bool cancelou = false;

    // O que o usuário já digitou vem primeiro: pode bastar cortar o usuário.
    const QString servidor = gCampos[campoServidor].trimmed();
    int porta = 0;
    if (!servidor.isEmpty() && lerPorta(gCampos[campoPorta], porta))
        ok = testarConta(servidor, usuario, email, senha, porta) ||
             testarConta(servidor, usuarioCortado, email, senha, porta);

    for (const auto& grupo : grupos) {
        if (ok)
            break;
        for (const ProvedoresSmtp::Candidato& c : grupo) {
            stepProgress(QStringLiteral("Porta: ") + QString::number(c.porta),
                         QStringLiteral("Servidor: ") + c.servidor,
                         QStringLiteral("Usuário: ") + (c.usuarioCortado ? emailCortado : email));
            if (testarConta(c.servidor, c.usuarioCortado ? usuarioCortado : usuario, email, senha,
                            c.porta)) {
                ok = true;
                break;
            }
        }
        // O cancelamento vale entre um grupo e outro, como a janela de progresso promete.
        if (!ok && progressCancelou()) {
            cancelou = true;
            break;
        }
    }
    // A janela de progresso sai antes das mensagens finais, para não ficar na frente delas.
    fecharProgress();

    if (cancelou) {
        msgInformacao(kMsgParou);
        return false;
    }
    if (!ok) {
        msgErro(kMsgNaoConsegui);
        return false;
    }
    if (!salvarConta())
        return false;
    showFade(msgSucesso(gEmail), kTempoAviso);
    return true;
}

void NegContaDialogo::btnStatusHelpClick() {
    msgAjuda(textoAjudaLimite());
}
