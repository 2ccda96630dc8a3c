#pragma once

#include "sending/ProvedoresSmtp.h"
#include "sending/ResultadoSmtp.h"

#include <QList>
#include <QObject>
#include <QString>
#include <array>
#include <functional>

class TSSLEmail;

// A lógica do diálogo "Configurar conta de envio" (TfrmContas2): os textos dos campos,
// os valores prontos dos provedores, a regra do máximo diário, o envio de teste, a busca
// automática de servidor e porta e a gravação da conta. Uma conta só é gravada depois
// que uma mensagem de teste de verdade saiu por ela.
//
// A janela repassa o que o usuário digita (setCampo, setAtiva) e os cliques; o que a
// lógica muda nos campos volta pelo sinal campoAlterado. Só da linha da interface.
class NegContaDialogo : public QObject {
    Q_OBJECT
public:
    enum Campo {
        campoEmail = 0,
        campoSenha,
        campoUsuario,
        campoServidor,
        campoPorta,
        campoMaxHora,
        campoMaxDia,
        qtdCampos
    };
    Q_ENUM(Campo)

    // Padrões de uma conta nova.
    static constexpr int kMaxHoraPadrao = 100;
    static constexpr int kMaxDiaPadrao = 2400;

    explicit NegContaDialogo(QObject* parent = nullptr);

    QString campo(Campo c) const { return gCampos[c]; }
    // O usuário mudou o texto de um campo. Mudar o máximo por hora recalcula o diário.
    void setCampo(Campo c, const QString& texto);
    bool ativa() const { return gCaixaAtiva; }
    // "Conta ativa" marcada ou desmarcada (ckbAtivaClick).
    void setAtiva(bool ativa);

    // Preenche os campos com a conta gravada. false quando a conta não existe. Uma senha
    // gravada que não pôde ser lida deixa o campo vazio e o aviso em avisoSenhaAlterado.
    bool loadAccount(const QString& email);
    // A conta carregada tem a senha ilegível: ela só muda quando o usuário digitar outra.
    bool senhaPrecisaSerDigitada() const { return gSenhaIlegivel; }

    // Saída do campo de endereço: usuário vazio recebe o endereço; um endereço novo de
    // provedor conhecido recebe servidor, porta e máximos prontos.
    void edtEmailExit();
    // O máximo por hora mudou: sendo um número inteiro (0 ou mais), o diário vira 24 vezes
    // ele. 0 é "sem limite" nos dois.
    void edtMaxHoraChange();

    // "Testar e salvar". true quando a conta foi testada e gravada (o diálogo fecha).
    bool btnSalvarContaClick();
    // "Não sei a configuração do Servidor e da Porta". true quando achou e gravou.
    bool btnTentarClick();
    // "(ajuda)" dos máximos.
    void btnStatusHelpClick();

    // Manda a mensagem de teste com esses dados. No sucesso guarda os valores que serão
    // gravados; na falha deixa o motivo em gLastStatus.
    bool testarConta(const QString& aServidor, const QString& aUsername, const QString& aEmail,
                     const QString& aPassword, int aPorta);
    // Grava a conta com os valores do último teste que deu certo.
    bool salvarConta();
    // A busca automática (sem o aviso inicial nem o botão, que são do btnTentarClick).
    bool tentarConfigurar();

    // Há um teste ou uma busca em andamento: a janela não fecha e os botões não agem.
    bool ocupado() const { return gOcupado; }
    // Quantos envios de teste foram tentados desde a criação.
    int tentativas() const { return gTentativas; }

    // De onde a busca tira as combinações. Vazio: ProvedoresSmtp::candidatos. Os testes
    // apontam tudo para servidores locais.
    std::function<QList<QList<ProvedoresSmtp::Candidato>>(const QString& dominio)> gCandidatos;

    // Valores do último teste que deu certo (os únicos que são gravados).
    QString gServidor;
    int gPorta = 0;
    QString gEmail;
    QString gUsername;
    QString gPassword;
    bool gAtiva = true;
    qint32 gHora = 0;
    qint32 gDia = 0;
    // Motivo do último teste que falhou.
    QString gLastStatus;

    static QString textoAjudaLimite();
    // O aviso ao lado da senha de uma conta carregada com a senha ilegível.
    static QString textoSenhaIlegivel();

signals:
    void campoAlterado(NegContaDialogo::Campo campo, const QString& texto);
    void ativaAlterada(bool ativa);
    // O quadro "Importante" de um provedor; os dois vazios escondem o quadro.
    void importanteAlterado(const QString& aviso, const QString& endereco);
    // Teste em andamento: indicador de atividade ligado e botões de ação desligados.
    void ocupadoAlterado(bool ocupado);
    // Busca automática em andamento.
    void buscaAlterada(bool buscando);
    void focar(NegContaDialogo::Campo campo);
    // Um envio de teste vai começar com esses dados.
    void tentativa(const QString& servidor, int porta, const QString& usuario);
    // Aviso sobre a senha da conta carregada; vazio esconde o aviso.
    void avisoSenhaAlterado(const QString& aviso);

private:
    // Muda um campo por conta da lógica e avisa a janela.
    void mudar(Campo c, const QString& texto);
    void mudarAtiva(bool ativa);
    // A mensagem de teste: texto simples da conta para ela mesma, montada como as da
    // caixa de saída.
    static QByteArray mensagemDeTeste(const QString& email);
    // O envio roda numa linha à parte enquanto esta continua processando eventos: a
    // janela repinta e o "Cancelar" da janela de progresso continua clicável.
    static ResultadoSmtp enviar(TSSLEmail& email, const QByteArray& mensagem,
                                const QStringList& destinatarios);
    // Liga o indicador e espera a janela mostrar isso antes do envio, que pode demorar.
    void comecarEspera();

    std::array<QString, qtdCampos> gCampos;
    bool gCaixaAtiva = true;
    bool gSenhaIlegivel = false;
    bool gOcupado = false;
    int gTentativas = 0;
    // Endereço da última saída do campo (ou da conta carregada): os valores prontos do
    // provedor só voltam quando o endereço muda, para não desfazer o que o usuário
    // ajustou só porque ele passou pelo campo.
    QString gEmailAplicado;

    friend class OcupacaoDialogo;
};
