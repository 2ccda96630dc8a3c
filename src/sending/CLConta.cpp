#include "CLConta.h"

#include "core/Notificador.h"
#include "sending/ArquivoContas.h"
#include "sending/ProtecaoSenha.h"

#include <QRegularExpression>

const QString CLConta::kMsgSenhaIlegivel = QStringLiteral(
    "A senha desta conta não pôde ser lida neste computador. Isso acontece quando a pasta do "
    "Vexilo vem de outro computador ou de outro usuário, ou quando a chave que protege as senhas "
    "foi apagada. Abra a conta na aba \"Contas de envio\", digite a senha de novo e clique em "
    "\"Testar e salvar\".");

namespace {

constexpr int kQtdCampos = 19;

// Um ';' (ou uma quebra) dentro de um valor deslocaria todos os campos seguintes da
// linha; eles não têm lugar em nenhum campo de conta.
QString limpo(const QString& valor) {
    QString v = valor;
    v.remove(QLatin1Char(';'));
    v.remove(QLatin1Char('\r'));
    v.remove(QLatin1Char('\n'));
    return v;
}

constexpr int kCampoSenha = 4;

// O campo de senha da linha, quando ele está protegido e não abre com a chave de agora;
// vazio em qualquer outro caso.
QString campoIlegivel(const QString& linha) {
    const QString campo = linha.section(QLatin1Char(';'), kCampoSenha, kCampoSenha).trimmed();
    return ProtecaoSenha::abrir(campo).ilegivel ? campo : QString();
}

bool lerInteiro(const QString& texto, qint32& destino) {
    bool ok = false;
    const qint32 v = texto.toInt(&ok);
    if (ok)
        destino = v;
    return ok;
}

} // namespace

QDateTime CLConta::dataZero() {
    return QDateTime(QDate(1899, 12, 30), QTime(0, 0));
}

QString CLConta::textoProximoCiclo(const QDateTime& dh) {
    if (!dh.isValid() || dh == dataZero())
        return QStringLiteral("30/12/1899");
    return dh.toString(QStringLiteral("dd/MM/yyyy HH:mm:ss"));
}

QDateTime CLConta::lerProximoCiclo(const QString& texto) {
    // O arquivo pode ter vindo de outra máquina: aceita o formato brasileiro e o ISO,
    // com ou sem hora, sem depender do idioma desta máquina.
    thread_local const QRegularExpression reBr(QStringLiteral(
        R"(^(\d{1,2})/(\d{1,2})/(\d{4})(?:\s+(\d{1,2}):(\d{1,2})(?::(\d{1,2}))?)?$)"));
    thread_local const QRegularExpression reIso(QStringLiteral(
        R"(^(\d{4})-(\d{1,2})-(\d{1,2})(?:(?:\s+|T)(\d{1,2}):(\d{1,2})(?::(\d{1,2}))?)?$)"));
    const QString t = texto.trimmed();
    int ano = 0, mes = 0, dia = 0;
    QRegularExpressionMatch m = reBr.match(t);
    if (m.hasMatch()) {
        dia = m.captured(1).toInt();
        mes = m.captured(2).toInt();
        ano = m.captured(3).toInt();
    } else {
        m = reIso.match(t);
        if (!m.hasMatch())
            return {};
        ano = m.captured(1).toInt();
        mes = m.captured(2).toInt();
        dia = m.captured(3).toInt();
    }
    const QDate data(ano, mes, dia);
    const QTime hora(m.captured(4).toInt(), m.captured(5).toInt(), m.captured(6).toInt());
    if (!data.isValid() || !hora.isValid())
        return {};
    return QDateTime(data, hora);
}

bool CLConta::carregarConta(const QString& aEmail) {
    const QStringList linhas = ArquivoContas::lerLinhas();
    const qsizetype i = ArquivoContas::indiceConta(linhas, aEmail);
    if (i < 0)
        return false;
    return carregarLinha(linhas.at(i));
}

bool CLConta::carregarLinha(const QString& linha) {
    const QStringList campos = linha.split(QLatin1Char(';'));
    // Para no primeiro campo que falta ou não converte; os anteriores ficam.
    for (int i = 0; i < kQtdCampos; ++i) {
        if (i >= campos.size())
            return false;
        const QString v = campos.at(i).trimmed();
        switch (i) {
        case 0:
            gEmail = v;
            break;
        case 1:
            gServidor = v;
            break;
        case 2:
            gPorta = v;
            break;
        case 3:
            gNomeUsuario = v;
            break;
        case kCampoSenha: {
            const ProtecaoSenha::SenhaLida lida = ProtecaoSenha::abrir(v);
            gSenha = lida.senha;
            gCampoSenhaIlegivel = lida.ilegivel ? v : QString();
            gEmailSenhaIlegivel = lida.ilegivel ? gEmail : QString();
            break;
        }
        case 5:
            gTipoAutenticacao = v;
            break;
        case 6:
            gUsarTLS = v;
            break;
        case 7:
            gVersaoIP = v;
            break;
        case 8:
            gModoSSL = v;
            break;
        case 9:
            gMetodoSSL = v;
            break;
        case 10:
            gUsarEhlo = v;
            break;
        case 11:
            if (!lerInteiro(v, gMaxHora))
                return false;
            break;
        case 12:
            if (!lerInteiro(v, gMaxDia))
                return false;
            break;
        case 13:
            if (!lerInteiro(v, gConsumoHorario))
                return false;
            break;
        case 14:
            if (!lerInteiro(v, gConsumoDiario))
                return false;
            break;
        case 15:
            gStatus = v;
            break;
        case 16: {
            const QDateTime dh = lerProximoCiclo(v);
            if (!dh.isValid())
                return false;
            gProximoCiclo = dh;
            break;
        }
        case 17:
            gAtiva = v;
            break;
        case 18:
            gAlugada = v;
            break;
        }
    }
    return true;
}

bool CLConta::SalvarConta(const QString& aEmail, const QString& aServidor, const QString& aPorta,
                          const QString& aNomeUsuario, const QString& aSenha,
                          const QString& aTipoAutenticacao, const QString& aUsarTLS,
                          const QString& aVersaoIP, const QString& aModoSSL,
                          const QString& aMetodoSSL, const QString& aUsarEhlo, qint32 aMaxHora,
                          qint32 aMaxDia, qint32 aConsumoHorario, qint32 aConsumoDiario,
                          const QString& aStatus, const QDateTime& aProximoCiclo,
                          const QString& aAtiva, const QString& aAlugada) {
    const QString email = limpo(aEmail).trimmed();
    QString senha;
    if (!aSenha.isEmpty()) {
        senha = ProtecaoSenha::proteger(aSenha);
        if (senha.isEmpty()) {
            // Sem a chave não há como guardar a senha escondida, e em claro ela não vai.
            msgErro(
                QStringLiteral("Não foi possível proteger a senha da conta %1, por isso ela não "
                               "foi salva. Verifique se a pasta %2 pode ser gravada.")
                    .arg(email, ProtecaoSenha::pastaChave()));
            return false;
        }
    } else if (!gCampoSenhaIlegivel.isEmpty() && gEmailSenhaIlegivel == email) {
        // Desativar, zerar o consumo ou qualquer gravação sem senha nova de uma conta cuja
        // senha não se leu: o campo volta como veio. Cifrar de novo o texto dele como se
        // fosse a senha perderia a senha de verdade para sempre.
        senha = gCampoSenhaIlegivel;
    }
    QStringList campos = {email,
                          limpo(aServidor),
                          limpo(aPorta),
                          limpo(aNomeUsuario),
                          senha,
                          limpo(aTipoAutenticacao),
                          limpo(aUsarTLS),
                          limpo(aVersaoIP),
                          limpo(aModoSSL),
                          limpo(aMetodoSSL),
                          limpo(aUsarEhlo),
                          QString::number(aMaxHora),
                          QString::number(aMaxDia),
                          QString::number(aConsumoHorario),
                          QString::number(aConsumoDiario),
                          limpo(aStatus),
                          textoProximoCiclo(aProximoCiclo),
                          limpo(aAtiva),
                          limpo(aAlugada)};

    bool gravou = false;
    {
        ArquivoContas::Trava trava;
        QStringList linhas = ArquivoContas::lerLinhas();
        const qsizetype i = ArquivoContas::indiceConta(linhas, email);
        // Quem grava sem senha uma conta que não carregou (ou carregou antes de a chave
        // sumir) também não apaga o campo ilegível que está no arquivo.
        if (aSenha.isEmpty() && senha.isEmpty() && i >= 0)
            campos[kCampoSenha] = campoIlegivel(linhas.at(i));
        const QString linha = campos.join(QLatin1Char(';'));
        if (i >= 0)
            linhas[i] = linha;
        else
            linhas.append(linha);
        gravou = ArquivoContas::gravarLinhas(linhas);
    }
    if (!gravou) {
        msgErro(QStringLiteral("Não foi possível gravar o arquivo de contas (%1). A conta %2 não "
                               "foi salva.")
                    .arg(ArquivoContas::caminho(), email));
        return false;
    }
    if (!aSenha.isEmpty() && gEmailSenhaIlegivel == email) {
        // A senha digitada de novo tomou o lugar do campo ilegível.
        gCampoSenhaIlegivel.clear();
        gEmailSenhaIlegivel.clear();
    }
    ArquivoContas::aviso().avisar();
    return true;
}

bool CLConta::senhaPrecisaSerDigitada() const {
    return gSenha.isEmpty() && !gCampoSenhaIlegivel.isEmpty();
}

bool CLConta::SalvarConta2() {
    return SalvarConta(gEmail, gServidor, gPorta, gNomeUsuario, gSenha, gTipoAutenticacao, gUsarTLS,
                       gVersaoIP, gModoSSL, gMetodoSSL, gUsarEhlo, gMaxHora, gMaxDia,
                       gConsumoHorario, gConsumoDiario, gStatus, gProximoCiclo, gAtiva, gAlugada);
}

bool CLConta::resetarCiclo() {
    gProximoCiclo = QDateTime::currentDateTime();
    gConsumoHorario = 0;
    gConsumoDiario = 0;
    gStatus = QStringLiteral("Disponível");
    return SalvarConta2();
}

CLConta& contaAtual() {
    static CLConta conta;
    return conta;
}
