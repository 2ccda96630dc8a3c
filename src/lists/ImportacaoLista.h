#pragma once

#include "lists/ListaTrabalho.h"

#include <QString>
#include <QStringList>
#include <QStringView>
#include <functional>

class EscolhaArquivos;
class HistoricoListas;
class LeitorArquivoTexto;
class TdtmExtrator;

// Tudo o que traz dados para a lista de trabalho: texto colado, arquivos de texto ou
// CSV, planilhas (.xls, .xlsx, .ods), endereços extraídos de um texto e a lista gravada
// automaticamente. Os textos passam todos por colarCheck, que transforma linhas em
// registros:
//
// - o separador é escolhido pela primeira linha (ver DivisorCampos);
// - a primeira linha é cabeçalho quando o primeiro campo tem "#" ou é exatamente "*";
// - com "*" no primeiro campo (o formato em que a lista se salva) o primeiro campo é o
//   status (coluna 1); senão, é o endereço (coluna 2) e os demais seguem;
// - cada linha de dados vira uma linha nova no fim da lista, com marca "0"; campos além
//   das colunas existentes ficam de fora; uma linha em branco no meio vira linha vazia.
//
// colarCheck nunca limpa a lista: quem substitui limpa antes. Nada do que já está na
// lista se perde por um arquivo ruim: os arquivos são conferidos antes de a lista ser
// tocada, e as planilhas são lidas inteiras à parte antes de substituírem a lista.
class ImportacaoLista : public LeitorColagem {
public:
    ImportacaoLista(ListaTrabalho& lista, HistoricoListas& historico, EscolhaArquivos& escolha);

    ListaTrabalho& lista() const { return gLista; }

    // LeitorColagem (Ctrl+V): o texto colado vira linhas da lista.
    void colarCheck(ListaTrabalho& lista, const QString& texto) override;
    void colarCheck(const QString& texto) { colarCheck(gLista, texto); }

    // Com o título da coluna 2 em branco, pergunta se a primeira linha são os títulos.
    void PrimeiraLinhaEhTitulo();
    // Tira as linhas em branco do fim (nunca a linha 1).
    void eliminarFinalBranco();

    // A lista tem dados (coluna 2 da linha 1 preenchida) / está salva ("Está salvo:").
    bool listaTemDados() const;
    bool listaSalva() const;

    // --- Arquivos de texto ---
    // Janela de arquivos (vários) e carga de cada um. false quando nada foi carregado.
    bool abrirDeArquivo(bool descartarExistentes);
    // A carga dos arquivos já escolhidos.
    bool abrirArquivos(const QStringList& arquivos, bool descartarExistentes);
    // Um arquivo, sem janela (o histórico): acrescenta; arquivo que não existe não faz
    // nada.
    bool abrirViaFilename(const QString& filename);
    // Página "Histórico", "Abrir": com a lista já tendo dados, pergunta se pode
    // acrescentar; depois pergunta se abre o arquivo; no sim, abrirViaFilename. Caminho
    // vazio (nada selecionado) dá a mensagem de erro. true quando abriu.
    bool abrirDoHistorico(const QString& caminho);
    // Página "Arquivo texto", botão "Selecionar arquivo": pergunta quando a lista atual
    // não está salva, abre, tira as linhas em branco do fim. false só quando o usuário
    // disse não à pergunta (a janela continua aberta).
    bool abrirArquivoTexto(bool descartarExistentes);
    // "Importar...": sempre acrescenta; pergunta antes quando a lista tem dados.
    bool importar();

    // --- Planilhas ---
    // Página "Arquivo Excel", botão "Selecionar arquivo". false quando o usuário disse
    // não à pergunta.
    bool abrirPlanilha();
    // A planilha escolhida: lida à parte e só então posta no lugar da lista.
    bool openExcelToGrid(const QString& aFileName);

    // --- Extração ---
    // Página "Extrair de um texto", botão "Abrir": os endereços do texto (devolvidos,
    // para a caixa de texto da página) entram na lista.
    QString extrairEmails(const QString& texto, TdtmExtrator& extrator);

    // --- A lista gravada automaticamente ---
    // Carrega "lastrecipients.txt" (acrescentando); gArquivo e gLastFile passam a ser
    // ela. Sem o arquivo, nada muda.
    bool carregarDestinatarios();

private:
    // Um arquivo já conferido, linha a linha para dentro da lista. false quando o
    // usuário cancelou ou a leitura falhou (com a mensagem dada).
    bool carregarArquivo(LeitorArquivoTexto& leitor, bool& cancelou);

    ListaTrabalho& gLista;
    HistoricoListas& gHistorico;
    EscolhaArquivos& gEscolha;
};
