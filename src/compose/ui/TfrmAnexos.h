#pragma once

#include <QWidget>

class DialogosEditor;
class ListaAnexos;
class ModeloAnexos;
class QLabel;
class QPushButton;
class QTreeView;

// A aba "Arquivos anexos": a lista com nome, tamanho e caminho de cada arquivo, os botões
// de anexar e de excluir tudo, e o total. Aceita arquivos arrastados da área de trabalho
// ou do gerenciador de arquivos.
//
// As linhas são a própria lista de anexos (não uma cópia que se acerta ao fechar): o que
// se vê é o que vai no envio.
class TfrmAnexos : public QWidget {
    Q_OBJECT
public:
    TfrmAnexos(ListaAnexos& lista, DialogosEditor& dialogos, QWidget* parent = nullptr);

    // Um arquivo na lista (caminhos vazios não entram).
    void addListFile(const QString& filePath);
    // Os arquivos largados sobre a aba: só os que são arquivos de verdade entram.
    void adicionarLargados(const QStringList& caminhos);
    // Relê as linhas e o total (ao mostrar a aba).
    void loadAnexos();
    // Tira da lista o que a preparação do envio pôs lá (imagens embutidas).
    void updateAnexos();
    void updateStatus();
    qint64 getTamanhoAnexos() const; // soma em KB inteiros

    void removerSelecionados(); // pergunta antes
    void excluirTudo();         // pergunta antes

    QTreeView* lstFiles = nullptr;
    QPushButton* btnAnexar = nullptr;
    QPushButton* btnExcluirTudo = nullptr;
    QPushButton* btnTutorial = nullptr;
    QPushButton* btnFechar = nullptr;
    QLabel* lblTotal = nullptr;
    QLabel* lblTamanho = nullptr;
    QLabel* lblDica = nullptr;

signals:
    void fechar();
    void pedirTutorial();

protected:
    void showEvent(QShowEvent* e) override;
    void hideEvent(QHideEvent* e) override;
    void dragEnterEvent(QDragEnterEvent* e) override;
    void dropEvent(QDropEvent* e) override;
    bool eventFilter(QObject* o, QEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    ListaAnexos& gLista;
    DialogosEditor& gDialogos;
    ModeloAnexos* gModelo = nullptr;
};
