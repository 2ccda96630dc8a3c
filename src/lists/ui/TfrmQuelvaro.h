#pragma once

#include "lists/ValidacaoOnline.h"

#include <QDialog>
#include <QList>

class ListaTrabalho;
class QCheckBox;
class QFrame;
class QLabel;
class QProgressBar;
class QPushButton;

// A janela "Validação online dos e-mails": filtros, contagens que o serviço devolve,
// resumo e os dois passos (analisar, processar). Quem valida é ValidacaoOnline.
class TfrmQuelvaro : public QDialog {
    Q_OBJECT
public:
    explicit TfrmQuelvaro(ListaTrabalho& lista, QWidget* parent = nullptr);

    ValidacaoOnline& validacao() { return *gValidacao; }

    // Os filtros marcados na tela.
    ValidacaoOnline::Filtros filtros() const;
    // Recalcula "E-mails inválidos detectados" e "E-mails válidos (lista final)".
    void calcularResultado();
    // Cor e risco de cada filtro (desmarcado: vinho e riscado).
    void refreshQuadroValidacao();
    // O painel de ajuda de um filtro.
    void showhint(const QString& titulo, const QString& texto);
    // As contagens chegaram do serviço.
    void atualizarContagens(const ValidacaoOnline::Contagens& c, int processados);

    void iniciarValidacao();   // "Iniciar validação"
    void processarValidacao(); // "Processar a validação"
    void cancelarOuFechar();   // "Cancelar" / "Fechar"

    struct Filtro {
        QCheckBox* caixa = nullptr;
        QLabel* contagem = nullptr;
        QString titulo;
        QString ajuda;
    };
    // Na ordem: repetidos (escondido), empírico, sintaxe, outros países, armadilhas, sites.
    QList<Filtro> gFiltros;
    QLabel* lblTotal = nullptr;
    QLabel* lbProcessados = nullptr;
    QLabel* lbTotalInvalidos = nullptr;
    QLabel* lbTotalFinal = nullptr;
    QLabel* lblStatus = nullptr;
    QProgressBar* barra = nullptr;
    QPushButton* btnIniciar = nullptr;
    QPushButton* btnProcessar = nullptr;
    QPushButton* btnCancelar = nullptr;
    QFrame* pnlAjuda = nullptr;
    QLabel* lblAjudaTitulo = nullptr;
    QLabel* lblAjudaTexto = nullptr;

private:
    ListaTrabalho& gLista;
    ValidacaoOnline* gValidacao = nullptr;
    ValidacaoOnline::Contagens gContagens;
    bool gRodando = false;
};
