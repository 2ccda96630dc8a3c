#pragma once

#include "lists/ui/TfrmAbrir.h"

#include <QObject>
#include <QPointer>
#include <memory>

class EscolhaArquivosJanela;
class GravacaoLista;
class HistoricoListas;
class ListaTrabalho;
class ImportacaoLista;
class PaginaHistorico;
class QAction;
class TfrmLista;

// Liga à janela da lista tudo o que traz dados de fora e os guarda: a colagem, o
// "Abrir / importar" (texto, planilhas, extração), "Importar...", "Salvar",
// "Salvar como...", a página "Histórico" e a lista gravada automaticamente. Dona dos
// objetos de importação, gravação e histórico; vive como filho da janela.
class LigacaoArquivosLista : public QObject {
    Q_OBJECT
public:
    explicit LigacaoArquivosLista(TfrmLista* frm);
    ~LigacaoArquivosLista() override;

    ImportacaoLista& importacao() const { return *gImportacao; }
    GravacaoLista& gravacao() const { return *gGravacao; }
    HistoricoListas& historico() const { return *gHistorico; }
    PaginaHistorico* paginaHistorico() const { return gPaginaHistorico; }

    // Abre "Abrir / importar" na página dada (modal).
    void abrirDialogo(TfrmAbrir::Pagina pagina);
    void importar();
    void salvarComo();
    void mostrarHistorico();
    // "lastrecipients.txt": ao fechar o programa e antes de preparar uma campanha.
    bool salvarDestinatarios(bool somenteEmails = false);

    QAction* actImportar = nullptr;
    QAction* actHistorico = nullptr;

private:
    QPointer<TfrmLista> gFrm;
    // A lista morre antes desta ligação quando a janela é destruída (é membro dela, e
    // os filhos saem depois): o ponteiro esvazia sozinho.
    QPointer<ListaTrabalho> gListaColagem;
    std::unique_ptr<EscolhaArquivosJanela> gEscolha;
    std::unique_ptr<HistoricoListas> gHistorico;
    std::unique_ptr<ImportacaoLista> gImportacao;
    std::unique_ptr<GravacaoLista> gGravacao;
    PaginaHistorico* gPaginaHistorico = nullptr;
};
