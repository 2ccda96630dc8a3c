#pragma once

#include <QString>

class EscolhaArquivos;
class HistoricoListas;
class ListaTrabalho;

// Salvar a lista de trabalho em arquivo de texto, e a lista gravada automaticamente
// ("lastrecipients.txt" na pasta do programa), que guarda os destinatários de uma
// execução do programa para a outra.
//
// Formato: uma linha por registro, cada uma terminada por CR LF, em UTF-8 sem BOM. A
// primeira é o cabeçalho das colunas 1 … última unido por ";" (começa com "*", o título
// da coluna de status); as demais são o status e os valores das colunas 2 … última. A
// coluna da marca não vai. Um valor com ";", aspas ou quebra de linha vai entre aspas
// (aspas dobradas dentro), como no CSV, e volta inteiro ao ser lido; os demais vão como
// estão, e o arquivo continua legível pela versão Windows.
//
// A gravação passa por QSaveFile: o arquivo antigo só é trocado quando o novo está
// inteiro no disco. Falhou (disco cheio, pasta sem permissão), o usuário é avisado e a
// lista continua contando como não salva.
class GravacaoLista {
public:
    GravacaoLista(ListaTrabalho& lista, HistoricoListas& historico, EscolhaArquivos& escolha);

    static QString caminhoUltimaLista();

    // Grava a lista (ou só os marcados). Sem arquivo, pergunta onde (e se pode sobrepor
    // um que já existe, a menos que silent). true quando gravou.
    bool salvarComo(bool apenasMarcados, const QString& arquivo = {}, bool silent = false);
    // "Salvar": no arquivo de onde a lista veio, a menos que seja a gravação automática;
    // senão, como "Salvar como...".
    bool salvar();
    // "Salvar como..." oferece "Salvar tudo..." e "Salvar itens marcados..." quando há
    // marcados.
    bool salvarComoPedeEscolha() const;

    // A lista gravada automaticamente: completa (pela gravação normal, em silêncio) ou só
    // os endereços, um por linha.
    bool salvarDestinatarios(bool somenteEmails);

    // A gravação em si, sem perguntas: progresso "Preparando dados..." com cancelamento.
    // false com o motivo em erro (vazio quando o usuário cancelou).
    static bool gravar(const ListaTrabalho& lista, const QString& arquivo, bool apenasMarcados,
                       QString& erro);

private:
    ListaTrabalho& gLista;
    HistoricoListas& gHistorico;
    EscolhaArquivos& gEscolha;
};
