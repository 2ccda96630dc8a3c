#pragma once

#include "core/ui/MolduraDialogo.h"
#include "images/ftp/ConfigFtpImagens.h"
#include "images/ftp/FtpImagensTexto.h"

#include <QThread>
#include <QTimer>

class AbridorEnderecos;
class CampoClicavel;
class FtpImagens;
class ModeloArquivosFtp;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QSplitter;
class QTabWidget;
class QTreeView;
class QWebEngineView;
class QWidget;

// "Sua base de imagens online": a pasta de imagens do site do usuário, por FTP. Lista,
// envia (botão ou arrastando arquivos para a janela), exclui e mostra as imagens, e no
// modo de escolha devolve o endereço público da imagem escolhida.
//
// Toda conversa com o servidor roda numa linha própria (FtpImagens): a janela continua
// respondendo enquanto o servidor demora, e o registro aparece linha a linha.
//
// Criada uma vez e guardada: fechar só esconde, e a conexão aberta continua.
class TfrmFTPImages : public MolduraDialogo {
    Q_OBJECT
public:
    enum Aba { abaLista = 0, abaConfiguracoes = 1, abaDicas = 2 };

    explicit TfrmFTPImages(QWidget* parent = nullptr, AbridorEnderecos* abridor = nullptr);
    ~TfrmFTPImages() override;

    // Modo de escolha: modal; devolve o endereço da imagem escolhida (vazio quando fechou
    // sem escolher) e emite imagemEscolhida com ele.
    QString escolherImagem();
    // Modo de gerenciar: sem modalidade e sem o painel de usar a imagem.
    void gerenciar();

    // Tempos do FTP (os testes diminuem) e do relógio da conexão da abertura.
    void definirTempos(int conexaoMs, int leituraMs, int relogioConexaoMs);

    // Estado da janela.
    bool gAbriuModal = false;
    QString gImgURL;
    bool gCarregou = false;
    // Uma operação do FTP está em andamento.
    bool ocupada() const { return gOcupada; }

    // Operações da janela.
    void loadFTPConfig();
    void saveFTPConfig();
    ConfigFtpImagens configuracaoDasCaixas() const;
    void showFiles(const QList<EntradaFtp>& aDados);
    void showImage(const QString& aFilename);
    void locateFiles(const QString& texto);
    void logAdd(const QString& texto);
    // Envia os arquivos (caminhos locais), na ordem dada.
    void enviarArquivos(const QStringList& arquivos);
    void excluirSelecionados();
    void sugerir();
    void testarESalvar();

    // Controles (os testes os acham pelo nome também).
    QTabWidget* pgcImagens = nullptr;
    QPlainTextEdit* mmoLog = nullptr;
    QWidget* pnConfig = nullptr;
    QPushButton* btnEnviar = nullptr;
    QPushButton* btnExcluir = nullptr;
    QLineEdit* edtBuscaImages = nullptr;
    QTreeView* lstImages = nullptr;
    ModeloArquivosFtp* modelo = nullptr;
    QWidget* pnUsarImagem = nullptr;
    CampoClicavel* edtImgUrl = nullptr;
    QPushButton* btnUsarImagem = nullptr;
    QWebEngineView* navegador = nullptr;
    QLineEdit* edtHost = nullptr;
    QLineEdit* edtPorta = nullptr;
    QLineEdit* edtUser = nullptr;
    QLineEdit* edtSenha = nullptr;
    QLabel* lblSenhaIlegivel = nullptr;
    QComboBox* cmbCriptografia = nullptr;
    QLineEdit* edtPasta = nullptr;
    QLineEdit* edtURL = nullptr;
    QPushButton* btnSugerir = nullptr;
    QPushButton* btnTestar = nullptr;
    QPushButton* btnTutorial = nullptr;
    QPushButton* btnListarPastas = nullptr;
    QPushButton* btnUsarCaminho = nullptr;
    QLineEdit* edtCaminho = nullptr;
    QLabel* lblOcupado = nullptr;
    QTimer tmConnect;

signals:
    void imagemEscolhida(const QString& url);

protected:
    void showEvent(QShowEvent* e) override;
    void dragEnterEvent(QDragEnterEvent* e) override;
    void dropEvent(QDropEvent* e) override;
    bool eventFilter(QObject* obj, QEvent* e) override;

private:
    QWidget* montarAbaLista();
    QWidget* montarAbaConfiguracoes();
    QWidget* montarAbaDicas();
    QWidget* montarPainelConfig();
    void ligarFtp();
    void mostrarOcupado(bool sim);
    void aoClicarNaLista();
    QStringList nomesSelecionados() const;
    void mostrarAvisoSenha();

    AbridorEnderecos* gAbridor;
    QThread gLinhaFtp;
    FtpImagens* gFtp = nullptr;
    bool gOcupada = false;
    // A senha protegida que não abriu aqui, guardada como veio até o usuário digitar outra.
    QString gSenhaIlegivel;
};
