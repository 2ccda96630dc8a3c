#pragma once

#include <QWidget>

class Campanha;
class QCheckBox;
class QComboBox;
class QFormLayout;
class QLabel;
class QLineEdit;

// Os campos de campanha da página "Mensagem" da janela principal: assunto, nome do
// remetente, "Usar a própria conta de envio", e-mail para resposta e formato.
//
// Visão fina sobre um objeto Campanha: toda edição vai para a campanha na hora (as
// linhas de envio leem de lá), e toda mudança na campanha (um carregar(), por exemplo)
// volta para os controles.
class TfrCamposCampanha : public QWidget {
    Q_OBJECT
public:
    // Sobre a campanha do programa.
    explicit TfrCamposCampanha(QWidget* parent = nullptr);
    TfrCamposCampanha(Campanha& campanha, QWidget* parent);

    Campanha& campanha() const { return *gCampanha; }

    // Traz os valores da campanha para os controles. Só toca no controle cujo valor
    // difere, para não mexer no cursor de quem está digitando.
    void carregarDaCampanha();
    // Marcada, "Usar a própria conta de envio" esconde e desabilita o e-mail para
    // resposta (e o rótulo dele); desmarcada, mostra e habilita de novo.
    void checarSemRemetente();

    QLineEdit* edtAssunto = nullptr;
    QLineEdit* edtNomeRemetente = nullptr;
    QCheckBox* ckbSemRemetente = nullptr;
    QLabel* lblEmailResposta = nullptr;
    QLineEdit* edtEmailResposta = nullptr;
    QComboBox* cmbFormatoMensagem = nullptr;

private:
    void montar();
    void ligar();

    Campanha* gCampanha;
    QFormLayout* gForm = nullptr;
    int gLinhaEmailResposta = -1;
};
