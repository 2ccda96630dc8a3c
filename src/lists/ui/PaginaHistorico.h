#pragma once

#include <QWidget>

class AbridorEnderecos;
class HistoricoListas;
class ImportacaoLista;
class ModeloHistorico;
class QLineEdit;
class QPushButton;
class QTableView;

// A página "Histórico" da lista: as listas abertas recentemente e as salvas na pasta das
// listas, com as linhas de cada uma. Abrir (duplo clique, Enter ou "Abrir") acrescenta a
// lista escolhida à lista de trabalho; "Excluir" apaga o arquivo salvo; "Remover" só tira
// das recentes. Cada lista tem a sua busca ("Localizar:").
class PaginaHistorico : public QWidget {
    Q_OBJECT
public:
    PaginaHistorico(HistoricoListas& historico, ImportacaoLista& importacao,
                    AbridorEnderecos& abridor, QWidget* parent = nullptr);

    // Ao entrar na página: relê as recentes e, na primeira vez, a pasta; reconta as salvas.
    void atualizar();
    void abrirRecente();
    void abrirSalva();
    void removerRecente();
    void excluirSalva();
    void abrirPastaListas();

    QTableView* lstRecentes = nullptr;
    QTableView* lstFiles = nullptr;
    QLineEdit* edtLocalizarRecentes = nullptr;
    QLineEdit* edtLocalizarSalvas = nullptr;
    QPushButton* btnVoltar = nullptr;

signals:
    // Uma lista foi aberta (a janela volta para a grade) ou o usuário pediu para voltar.
    void voltarParaLista();

private:
    QWidget* criarLista(const QString& titulo, QTableView*& view, QLineEdit*& busca,
                        ModeloHistorico* modelo, const QList<QPushButton*>& botoes);
    void localizar(QTableView* view, QLineEdit* busca, bool proxima);
    int linhaAtual(QTableView* view) const;

    HistoricoListas& gHistorico;
    ImportacaoLista& gImportacao;
    AbridorEnderecos& gAbridor;
    ModeloHistorico* gModeloRecentes;
    ModeloHistorico* gModeloSalvas;
};
