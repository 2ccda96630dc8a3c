#pragma once

#include "sending/ConfigEnvio.h"
#include "tracking/ConfigRastreamento.h"

#include <QDialog>
#include <QStringList>
#include <functional>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QTimer;
class QWidget;

// "Enviar e-mail": revisão da campanha e as escolhas do envio (Normal ou TURBO, lista de
// exclusão, rastreamento e nome da campanha, rodapé de descadastramento, início imediato
// ou agendado). A janela só mostra e colhe; quem a abre grava as opções e começa a
// preparação com a escolha().
class TfrmEnviar : public QDialog {
    Q_OBJECT
public:
    using Relogio = std::function<QDateTime()>;

    struct Dados {
        QString assunto;
        int total = 0;  // linhas da lista abaixo do cabeçalho
        int contas = 0; // contas ativas
        QString nomeRemetente;
        QString formato;            // o texto do formato da mensagem
        QStringList listasExclusao; // em ordem do banco; "Todas" vem na frente
        ConfigRastreamento rastreamento;
        bool usarDescadastramento = false;
    };

    enum class Resultado { Cancelado, Enviar, RevisarContas, VerMensagem, Configuracoes };

    struct Escolha {
        Resultado resultado = Resultado::Cancelado;
        int agrupamento = 1;
        bool usarExclusao = false;
        QString nomeExclusao;
        ConfigRastreamento rastreamento; // com o espelho do diálogo
        bool usarDescadastramento = false;
        ConfigEnvio config;
    };

    // relogio: vazio = a hora de agora (os testes passam um relógio seu).
    explicit TfrmEnviar(const Dados& dados, QWidget* parent = nullptr, Relogio relogio = {});

    Escolha escolha() const;

    // Controles (os testes e a ligação usam).
    QRadioButton* rbNormal = nullptr;
    QRadioButton* rbTurbo = nullptr;
    QSpinBox* edtAgrupar = nullptr;
    QCheckBox* ckbExclusao = nullptr;
    QComboBox* cmbExclusao = nullptr;
    QCheckBox* ckbRastrear = nullptr;
    QLineEdit* edtCampanha = nullptr;
    QCheckBox* ckbDescadastramento = nullptr;
    QRadioButton* rbImediato = nullptr;
    QRadioButton* rbAgendar = nullptr;
    QDateEdit* edtData = nullptr;
    QLineEdit* edtHora = nullptr;
    QLineEdit* edtMinuto = nullptr;
    QPushButton* btnEnviar = nullptr;
    QWidget* pnlAgendado = nullptr;
    QLabel* lblContagem = nullptr;
    QPushButton* btnCancelarAgendamento = nullptr;
    QLabel* lblNotaTurbo = nullptr;

    static inline const QString kHora = QStringLiteral("O valor desse campo deve ser entre 0 e 23");
    static inline const QString kMinuto =
        QStringLiteral("O valor desse campo deve ser entre 0 e 59");

signals:
    // O agendamento começou (esconder a janela principal) ou acabou (mostrá-la).
    void agendamentoIniciado();
    void agendamentoEncerrado();

private:
    void montar(const Dados& dados);
    void enviarClick();
    void conferirAgenda();
    void fecharCom(Resultado r);
    bool validarCampo(QLineEdit* campo, int maximo, const QString& mensagem);

    Relogio gRelogio;
    ConfigRastreamento gRastreamento;
    Resultado gResultado = Resultado::Cancelado;
    QTimer* gTimer = nullptr;
};
