#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>

// Uma conta de envio: uma linha do contas.txt com 19 campos separados por ';'.
// Objeto de vida curta: quem precisa cria, carrega pelo endereço, usa e descarta.
// As linhas de envio carregam contas (só leitura) enquanto a interface grava; a
// gravação reescreve o arquivo inteiro de uma vez (ArquivoContas).
class CLConta {
public:
    CLConta() = default;

    QString gEmail;
    QString gSenha;
    QString gTipoAutenticacao;
    QString gMetodoSSL;
    QString gPorta;
    QString gVersaoIP;
    QString gServidor;
    QString gUsarEhlo;
    QString gModoSSL;
    QString gUsarTLS;
    QString gNomeUsuario;
    qint32 gMaxDia = 0;
    qint32 gConsumoHorario = 0;
    qint32 gMaxHora = 0;
    QDateTime gProximoCiclo = dataZero();
    qint32 gConsumoDiario = 0;
    QString gStatus;
    // Mensagem de teste (envio de teste da campanha).
    QString cMensagem;
    QString cDestinatarios;
    QString cAssunto;
    QString cEmailResposta;
    QString cNomeRemetente;
    bool cAssuntoAleatorio = false;
    bool cCorpoAleatorio = false;
    quint8 cFormatoTexto = 0;
    // "0" quando a conta está desativada; qualquer outro texto (normalmente "-1") é ativa.
    QString gAtiva;
    QString gAlugada;
    QStringList globalSentList;

    // Carrega a conta cujo primeiro campo é exatamente o endereço (maiúsculas contam).
    // Sem arquivo ou sem a conta: false e o objeto fica como estava. Um campo que não
    // converte (número, data) também dá false, com os campos anteriores já preenchidos.
    bool carregarConta(const QString& aEmail);
    // Preenche a partir de uma linha pura do arquivo, com as mesmas regras.
    bool carregarLinha(const QString& linha);

    // Grava a linha da conta: substitui a primeira cujo primeiro campo é exatamente o
    // endereço, ou acrescenta no fim. A senha vai protegida. Senha vazia sobre um campo
    // ilegível dessa conta (o que este objeto carregou ou o que está no arquivo) mantém
    // o campo como está. Depois avisa quem acompanha as contas (ArquivoContas::aviso).
    // false quando não gravou.
    bool SalvarConta(const QString& aEmail, const QString& aServidor, const QString& aPorta,
                     const QString& aNomeUsuario, const QString& aSenha,
                     const QString& aTipoAutenticacao, const QString& aUsarTLS,
                     const QString& aVersaoIP, const QString& aModoSSL, const QString& aMetodoSSL,
                     const QString& aUsarEhlo, qint32 aMaxHora, qint32 aMaxDia,
                     qint32 aConsumoHorario, qint32 aConsumoDiario, const QString& aStatus,
                     const QDateTime& aProximoCiclo, const QString& aAtiva,
                     const QString& aAlugada);
    // SalvarConta com os campos do próprio objeto.
    bool SalvarConta2();
    // Começa um ciclo novo agora, com o consumo zerado e a conta disponível; grava.
    bool resetarCiclo();

    bool ativa() const { return gAtiva != QLatin1String("0"); }

    // A senha gravada não pôde ser lida: o campo dela no arquivo está protegido, mas não
    // com a chave deste usuário (pasta do programa trazida de outra máquina ou usuário,
    // chave apagada ou trocada). gSenha fica vazia até alguém digitar a senha de novo;
    // quem envia recusa a conta com kMsgSenhaIlegivel em vez de tentar sem senha. As
    // gravações com gSenha vazia regravam o campo antigo como estava, para a senha voltar
    // se a chave certa voltar.
    bool senhaPrecisaSerDigitada() const;
    // O que dizer ao usuário sobre uma conta com a senha ilegível.
    static const QString kMsgSenhaIlegivel;

    // Campo 17 no arquivo: "dd/MM/yyyy HH:mm:ss", e a data zero só "30/12/1899".
    static QString textoProximoCiclo(const QDateTime& dh);
    // Aceita data só ou data e hora (com ou sem segundos), em dd/MM/yyyy ou yyyy-MM-dd,
    // qualquer que seja o idioma da máquina. Inválido quando não reconhece.
    static QDateTime lerProximoCiclo(const QString& texto);
    // 30/12/1899 00:00:00, o zero de data e hora da versão Windows.
    static QDateTime dataZero();

private:
    // O campo de senha ilegível, exatamente como veio do arquivo, e o endereço da linha
    // de onde veio (só volta para a linha dessa conta).
    QString gCampoSenhaIlegivel;
    QString gEmailSenhaIlegivel;
};

// A conta corrente do programa, usada pelo envio de teste e pelo "Zerar o consumo
// atual". Só da linha da interface.
CLConta& contaAtual();
