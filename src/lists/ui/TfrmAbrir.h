#pragma once

#include <QDialog>

class ImportacaoLista;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;
class TdtmExtrator;

// "Abrir / importar": as três maneiras de trazer dados de fora para a lista (arquivo de
// texto ou CSV, planilha, endereços extraídos de um texto colado), uma por página. Abre
// na página do item de menu escolhido. Só repassa: o trabalho é da ImportacaoLista.
class TfrmAbrir : public QDialog {
    Q_OBJECT
public:
    enum Pagina { pgArquivoTexto = 0, pgArquivoExcel, pgExtrairTexto };

    TfrmAbrir(ImportacaoLista& importacao, TdtmExtrator& extrator, Pagina pagina,
              QWidget* parent = nullptr);

    // Os botões das páginas (também para os testes).
    void selecionarArquivoTexto();
    void selecionarArquivoExcel();
    void extrairDoTexto();

    QTabWidget* abas = nullptr;
    QRadioButton* rbDescartar = nullptr;
    QRadioButton* rbAdicionar = nullptr;
    QPushButton* btnSelecionarTexto = nullptr;
    QPushButton* btnSelecionarExcel = nullptr;
    QPlainTextEdit* memoTexto = nullptr;
    QPushButton* btnExtrair = nullptr;

private:
    QWidget* criarPaginaTexto();
    QWidget* criarPaginaExcel();
    QWidget* criarPaginaExtrair();
    QPushButton* botaoFechar(QWidget* pagina);

    ImportacaoLista& gImportacao;
    TdtmExtrator& gExtrator;
};
