#pragma once

#include "core/ui/MolduraDialogo.h"

#include <QTimer>
#include <functional>

class CampoClicavel;
class ControladorImagens;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;
class QTableView;
class QTextBrowser;
class QFrame;

// "Base online de imagens": as imagens do usuário no serviço de imagens do Vexilo. Lista,
// totais, envio (botão ou arrastando um arquivo para a janela), exclusão (botão ou Del),
// prévia, busca e ordenação; na aba "Configurações", o WhatsApp.
//
// Criada uma vez e guardada; fechar só esconde. Aberta para escolher uma imagem
// (abrirParaEscolher, o menu de imagem do editor), um clique na imagem do painel "Usar"
// fecha a janela e emite imagemEscolhida com o endereço público dela. A lógica (pedidos,
// configuração, identidade, a lista) fica em ControladorImagens.
class TfrmImagens : public MolduraDialogo {
    Q_OBJECT
public:
    explicit TfrmImagens(QWidget* parent = nullptr);
    ~TfrmImagens() override;

    ControladorImagens* controlador() const { return gControlador; }

    // Só para ver e cuidar das imagens (sem o painel "Usar").
    void exibir();
    // Modal sobre a janela de quem chamou, com o painel "Usar": a imagem escolhida sai
    // em imagemEscolhida. Não bloqueia quem chama.
    void abrirParaEscolher();

    // ---- controles ----------------------------------------------------------------
    QTabWidget* pcPaginas = nullptr;
    QWidget* tsImagens = nullptr;
    QWidget* tsConfig = nullptr;
    QPushButton* btnEnviar = nullptr;
    QPushButton* btnExcluir = nullptr;
    QPushButton* btnAtualizar = nullptr;
    QLineEdit* edtBusca = nullptr;
    QTableView* lstImages = nullptr;
    QLabel* lbTotais = nullptr;
    QLabel* lbAguarde = nullptr;
    QPlainTextEdit* memoLog = nullptr;
    QTextBrowser* wbPreview = nullptr;
    CampoClicavel* edtURL = nullptr;
    QFrame* pnUsar = nullptr;
    QPushButton* imgUsar = nullptr;
    QLineEdit* edtWhatsapp = nullptr;
    QPushButton* btnFechar = nullptr;
    QTimer tmStart; // a primeira carga, 2 s depois da primeira vez que a janela aparece

    // O diálogo de escolha do arquivo de "Enviar" (os testes trocam). Vazio: cancelou.
    std::function<QString(QWidget*)> gEscolherArquivo;

    // ---- ações --------------------------------------------------------------------
    void btnEnviarClick();
    void btnExcluirClick();
    void lstImagesClick(int linha);
    void edtBuscaChange();
    void usarImagem();
    void copiarEndereco();
    // Enviar o primeiro de uma lista de arquivos soltos na janela.
    bool soltarArquivos(const QStringList& arquivos);

signals:
    void imagemEscolhida(const QString& endereco);

protected:
    void showEvent(QShowEvent* e) override;
    void done(int r) override;
    void dragEnterEvent(QDragEnterEvent* e) override;
    void dropEvent(QDropEvent* e) override;
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    QWidget* criarPaginaImagens();
    QWidget* criarPaginaConfig();
    void mostrarTotais(qint64 arquivos, qint64 kb);
    void mostrarPrevia(const QString& endereco, const QByteArray& dados);
    int linhaSelecionada() const;

    ControladorImagens* gControlador = nullptr;
    QString gEnderecoPrevia;
    QByteArray gDadosPrevia;
};
