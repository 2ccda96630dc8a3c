#pragma once

// As regras das contas de envio, sem linhas de execução nem temporizadores: os
// contadores de "contas-status.txt" (um registro por conta ativa), o rodízio que escolhe
// a conta de cada mensagem sob os limites por hora e por dia, a pausa entre conexões na
// mesma conta e o afastamento de uma conta que o servidor recusou.
//
// Sem trava própria: a caixa de saída chama tudo com a trava dela segura. Também não
// grava arquivo: registros() dá uma cópia que a caixa grava fora da trava; geracao()
// diz quando há algo novo para gravar.
//
// Regras que valem em toda a classe:
//   - Máximo 0 (por hora ou por dia) é sem limite, como diz o diálogo de contas
//     ("0 = ilimitado").
//   - A janela horária tem o nome da hora em que começou: ela vira no minuto gMinuto,
//     não na hora cheia; antes desse minuto ainda vale a janela da hora anterior.
//   - Registros são achados pelo endereço exato (com maiúsculas, como em contas.txt). Um
//     segundo registro do mesmo endereço é ignorado (e removerSem o apaga).
//   - Um registro cujos números não se leem fica de fora da escolha; os outros seguem.
//   - As linhas e os campos que a classe não conhece voltam ao disco byte a byte; só os
//     campos que mudaram são reescritos (com a grafia do nome que já estava no arquivo).

#include "records/NegFileData.h"

#include <QByteArray>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QMetaType>
#include <QString>
#include <functional>
#include <vector>

// Uma conta de contas.txt, no que importa ao rodízio.
struct ContaAtiva {
    QString email;
    bool ativa = false;
    int maxHora = 0;
    int maxDia = 0;
    // Resumo de servidor, porta, usuário e senha (qualquer resumo estável; vazio = não
    // sei). Quando muda de um alinhar para outro, a conta foi editada: volta a ser
    // oferecida na hora, sem esperar o afastamento acabar. Só fica na memória: nada da
    // senha vai para o disco.
    QByteArray impressao;
};

// Uma linha da grade de contas ("Conta", "Máx. hora", "Máx. dia", "Enviados (hora)",
// "Enviados (dia)"), na ordem dos registros de contas-status.txt.
struct LinhaContaStatus {
    QString email;
    int maxHora = 0;
    int maxDia = 0;
    // Contagens da janela horária e do dia de agora (a janela que já virou mostra 0).
    int qtdHora = 0;
    int qtdDia = 0;
    // Vazio quando a conta pode ser usada; senão o porquê, por exemplo "Em espera até
    // 14:35 — senha recusada pelo servidor (535 5.7.8 ...)" ou "Limite por hora atingido".
    // Com "= {}", quem monta a linha sem a situação não recebe aviso de campo faltando.
    QString situacao = {};
    bool operator==(const LinhaContaStatus&) const = default;
};
Q_DECLARE_METATYPE(LinhaContaStatus)

// Por que uma conta foi afastada.
enum class MotivoAfastamento {
    Conexao,      // conexão, saudação, EHLO/STARTTLS, TLS
    Autenticacao, // AUTH: senha ou usuário recusados
    Recusa,       // MAIL FROM ou DATA: cota do provedor esgotada, remetente não permitido
};

// O que escolher() somou a uma conta, para devolver() desfazer na janela certa.
struct ReservaConta {
    QString email; // vazio: nenhuma conta tinha lugar
    int qtd = 0;
    int hora = -1; // janela horária em que foi somada
    int dia = 0;   // dia do mês em que foi somada
    bool valida() const { return !email.isEmpty(); }
};

class RodizioContas {
public:
    // Vazio = QDateTime::currentDateTime().
    using Relogio = std::function<QDateTime()>;

    explicit RodizioContas(Relogio relogio = {});

    // ----- arquivo
    // Lê os registros. Guarda o caminho mesmo quando o arquivo falta (false): a primeira
    // gravação o cria. Pausas entre conexões e impressões das contas ficam (são da
    // memória); o afastamento vem do arquivo.
    bool carregar(const QString& caminho);
    QString caminho() const { return gCaminho; }
    // Cópia pronta para gravar (saveFileData), com caminho e codificação da leitura.
    NegFileData registros() const;
    // Cresce a cada mudança que precisa chegar ao disco.
    quint64 geracao() const { return gGeracao; }

    // ----- contas
    // Um registro por conta ativa: cria o que falta, zera o que está sem diaatual, apaga
    // o de conta inativa e copia os máximos. Registro de conta que não está na lista fica.
    void alinhar(const QList<ContaAtiva>& contas);
    // Apaga os registros de contas que não estão na lista ou estão inativas, as linhas
    // sem endereço e os registros repetidos.
    void removerSem(const QList<ContaAtiva>& contas);
    // "Zerar dados de envio da conta selecionada": contagens 0 na janela e no dia de
    // agora. Não mexe no afastamento.
    void zerar(const QString& email);

    // ----- escolha
    void setMinuto(int minuto) { gMinuto = minuto; }
    int minuto() const { return gMinuto; }
    // Configuração 3, em segundos; 0 = sem pausa.
    void setPausaEntreConexoes(int segundos) { gPausaSegundos = segundos; }
    int pausaEntreConexoes() const { return gPausaSegundos; }
    // Uma conta com lugar para qtdEmails destinatários, em rodízio a partir da última
    // escolhida (dando a volta na lista), já com qtdEmails somados à hora e ao dia. Pula contas na
    // pausa entre conexões (sem dormir), afastadas e com registro ilegível. As viradas de hora e de
    // dia só são gravadas junto com uma escolha.
    ReservaConta escolher(int qtdEmails);
    // Desfaz uma reserva (o servidor não aceitou, ou o arquivo não chegou a um processo).
    // Só tira da janela horária e do dia em que ela foi somada; nunca abaixo de 0.
    void devolver(const ReservaConta& reserva);
    // A última escolher() passou por cima de alguma conta por causa da pausa entre
    // conexões: a espera é curta, não é a caixa travada.
    bool pausaEmSegundos() const { return gPausaEmSegundos; }
    // Alguma conta poderia um dia levar um grupo deste tamanho (pelos máximos; 0 = sem
    // limite), não importa o uso de agora nem afastamentos.
    bool cabeEmAlguma(int qtdEmails) const;

    // ----- afastamento
    // Afasta a conta por uma espera que cresce a cada afastamento seguido (sem sucesso
    // no meio); devolve até quando. Conta que já está afastada não conta de novo (os
    // processos que usavam a conta falham juntos): fica a espera mais longa. Conta sem
    // registro: nada, data inválida.
    QDateTime afastar(const QString& email, MotivoAfastamento motivo, const QString& resposta);
    // Um envio deu certo ou a conta foi editada: acaba o afastamento e a contagem.
    void readmitir(const QString& email);
    bool afastada(const QString& email) const;
    // A espera de cada afastamento seguido, em minutos; a última vale daí em diante.
    static QList<int> esperasMinutos(MotivoAfastamento motivo);

    // ----- o que mostrar e quando olhar de novo
    // O primeiro momento em que uma conta afastada volta ou uma pausa entre conexões
    // acaba; inválido quando não há nenhum. O distribuidor acorda aí.
    QDateTime proximaMudanca() const;
    // As linhas da grade, na ordem dos registros.
    QList<LinhaContaStatus> linhas() const;
    int qtdContas() const;

private:
    // Campos do registro que a classe conhece (bits de `mudados`/`ilegiveis`).
    enum Campo : quint16 {
        cMaxHora = 1 << 0,
        cMaxDia = 1 << 1,
        cQtdHora = 1 << 2,
        cQtdDia = 1 << 3,
        cHoraAtual = 1 << 4,
        cDiaAtual = 1 << 5,
        cAfastamento = 1 << 6, // os quatro campos do afastamento andam juntos
    };

    // Uma linha do arquivo, já lida: a escolha nunca relê o texto "[nome]valor;".
    struct Registro {
        QString texto; // a linha como veio do arquivo (ou como foi criada)
        QString email; // vazio: a linha não é registro de conta
        bool repetido = false;
        int maxHora = 0;
        int maxDia = 0;
        int qtdHora = 0;
        int qtdDia = 0;
        int horaAtual = 0;
        int diaAtual = 0;
        bool diaVazio = false;
        quint16 ilegiveis = 0;
        quint16 mudados = 0;
        // Afastamento (vai para o disco). afastadaAteMs 0: não está afastada; no passado:
        // já voltou, e a próxima escolha apaga a data. `vezes` só zera com readmitir.
        qint64 afastadaAteMs = 0;
        MotivoAfastamento motivo = MotivoAfastamento::Conexao;
        QString resposta;
        int vezes = 0;
        // Só na memória.
        qint64 ultimaEntregaMs = -1;
        QByteArray impressao;
    };

    struct Janela {
        int hora;
        int dia;
    };

    QDateTime agora() const;
    Janela janelaDe(const QDateTime& dh) const;
    static Registro lerRegistro(const QString& linha);
    static QString serializar(const Registro& r);
    static bool numerosLegiveis(const Registro& r);
    void reindexar();
    Registro* achar(const QString& email);
    const Registro* achar(const QString& email) const;
    bool emPausa(const Registro& r, qint64 agoraMs) const;
    static void zerarContagens(Registro& r, const Janela& j);
    void mudou(Registro& r, quint16 campos);
    static QString textoSituacao(const Registro& r, qint64 agoraMs, const Janela& j,
                                 const QDateTime& dhAgora);

    Relogio gRelogio;
    QString gCaminho;
    ArquivoTexto::Codificacao gCodificacao = ArquivoTexto::Codificacao::Utf8;
    std::vector<Registro> gRegistros;
    QHash<QString, int> gIndice; // endereço -> primeiro registro
    quint64 gGeracao = 0;
    int gLastIndex = 0;
    int gMinuto = 0;
    int gPausaSegundos = 0;
    bool gPausaEmSegundos = false;
};
