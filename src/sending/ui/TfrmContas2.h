#pragma once

#include "core/ui/MolduraDialogo.h"
#include "sending/NegContaDialogo.h"
#include "sending/ui/TfrContas.h"

class QCheckBox;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;

// "Configurar conta de envio": cria ou edita uma conta de envio, que só é gravada depois
// que uma mensagem de teste saiu por ela. Modal, criado a cada uso. A lógica inteira fica
// em NegContaDialogo; aqui estão os controles e o repasse dos cliques. Os campos rolam
// quando a tela é baixa (o quadro "Importante" de um Gmail aumenta o diálogo); os botões
// ficam sempre à vista.
class TfrmContas2 : public MolduraDialogo {
    Q_OBJECT
public:
    explicit TfrmContas2(QWidget* parent = nullptr);

    // Abre com a conta gravada desse endereço (editar). false quando ela não existe.
    bool loadAccount(const QString& email);

    NegContaDialogo* negocio() const { return gNeg; }

    void btnSalvarContaClick();
    void btnTentarClick();
    void btnStatusHelpClick();
    void edtEmailExit();
    void ckbAtivaClick();

    QLabel* lblTitulo = nullptr;
    QLineEdit* edtEmail = nullptr;
    QLineEdit* edtSenha = nullptr;
    // Aviso de senha gravada que não pôde ser lida; some quando o usuário digita outra.
    QLabel* lblSenhaIlegivel = nullptr;
    QLineEdit* edtUsuario = nullptr;
    QLineEdit* edtServidor = nullptr;
    QLabel* lblExemploServidor = nullptr;
    QLineEdit* edtPorta = nullptr;
    QLabel* lblExemploPorta = nullptr;
    QLineEdit* edtMaxHora = nullptr;
    QLineEdit* edtMaxDia = nullptr;
    QLabel* lblIlimitado = nullptr;
    QPushButton* btnStatusHelp = nullptr;
    QFrame* pnlAtiva = nullptr;
    QCheckBox* ckbAtiva = nullptr;
    QGroupBox* gbImportante = nullptr;
    QLabel* lblImportante = nullptr;
    QLineEdit* edtImportante = nullptr;
    QPushButton* btnCopiarImportante = nullptr;
    QPushButton* btnTentar = nullptr;
    QProgressBar* pbAtividade = nullptr;
    QPushButton* btnSalvarConta = nullptr;
    QPushButton* btnFechar = nullptr;

public slots:
    // Enquanto um teste roda, o diálogo não fecha: o envio em andamento ainda vai mexer
    // nos campos e pode terminar gravando a conta.
    void reject() override;

protected:
    bool eventFilter(QObject* obj, QEvent* e) override;

private:
    void montar();
    void ligar();
    QLineEdit* editDoCampo(NegContaDialogo::Campo c) const;
    void mostrarCampo(NegContaDialogo::Campo c, const QString& texto);
    void mostrarImportante(const QString& aviso, const QString& endereco);
    void mostrarOcupado(bool ocupado);
    void pintarPainelAtiva();
    void mostrarAvisoSenha();

    NegContaDialogo* gNeg = nullptr;
    QString gAvisoSenha;
};

// Este diálogo atrás dos botões "Adicionar conta de email" e "Editar conta" da aba
// "Contas de envio": modal sobre a janela ativa, criado a cada uso. A gravação avisa quem
// acompanha as contas por ArquivoContas::aviso.
class DialogoContaJanela : public DialogoConta {
public:
    bool abrirDialogoConta(const QString& email) override;
};
