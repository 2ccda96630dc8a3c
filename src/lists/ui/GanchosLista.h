#pragma once

#include <functional>

class TfrmLista;

// Comandos da janela da lista que outras partes do programa trazem: importação,
// gravação, ferramentas de limpeza, nomes. Cada uma preenche o seu gancho quando é
// ligada; vazio, o comando não faz nada. Todos recebem a janela (a lista de trabalho
// está em TfrmLista::lista(), as páginas novas entram por adicionarPagina).
struct GanchosLista {
    using Acao = std::function<void(TfrmLista&)>;
    using AcaoColuna = std::function<void(TfrmLista&, int coluna)>;

    // "Abrir / Inserir"
    static inline Acao abrirArquivoTexto; // "Abrir arquivo texto ou CSV..."
    static inline Acao abrirExcel;        // "Abrir arquivo do Excel (.xls, .xlsx)"
    static inline Acao extrairEmails;     // "Extrair e-mails de um texto..."

    // "Salvar"
    static inline Acao salvar;     // "Salvar (F2)" e o botão da barra de status
    static inline Acao salvarComo; // "Salvar como..."

    // "Utilitários"
    static inline Acao verificarSintaxe;          // "Verificar sintaxe dos e-mails"
    static inline Acao eliminarRepetidos;         // "Eliminar repetidos"
    static inline Acao eliminarListasExclusao;    // "Eliminar os que estão em listas de exclusão"
    static inline Acao excluirDominioInacessivel; // "Excluir e-mails quando o domínio não ..."
    static inline Acao excluirViaArquivo;         // "Excluir via arquivo"
    static inline Acao substituir;                // "Substituir / alterar dados..."
    static inline Acao otimizar;                  // "Otimizar quantidade de e-mails"
    static inline Acao identificarNomes;          // "Identificar nomes"
    static inline Acao gerarEmails;               // "Gerar e-mails"
    static inline Acao contarDominios;            // "Contar dominios dos emails"

    // Menu da coluna (a coluna da marca é recusada antes de chegar aqui).
    static inline AcaoColuna eliminarRepetidosColuna; // "Eliminar repetidos desta coluna"
    static inline AcaoColuna eliminarInvalidosColuna; // "Eliminar e-mails com sintaxe inválida..."

    // Carrega a lista gravada automaticamente ("lastrecipients.txt") logo depois que a
    // janela é criada.
    static inline Acao carregarUltimaLista;
};
