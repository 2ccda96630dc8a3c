#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <string_view>

class ConjuntoExclusao;
class ListaTrabalho;
class VerificadorDominios;

// As ferramentas de limpeza da lista de trabalho ("Utilitários"). Nenhuma remove linhas:
// as que condenam põem o status 6 (rosa) e mostram a barra de exclusão pendente, e o
// usuário confirma ou cancela. A substituição muda as células no lugar.
//
// As colunas são índices da grade (a página converte a escolha i da lista de colunas em
// i + 2). Progresso, cancelamento e mensagens passam pelas funções do Notificador, como
// as demais operações longas da lista. Só da linha da interface.
class LimpezaLista {
public:
    explicit LimpezaLista(ListaTrabalho& lista);

    // As ferramentas que condenam terminam ordenando a lista com as condenadas em cima.
    // A medição de desempenho desliga isso para separar a verificação da ordenação.
    bool gOrdenarAoFim = true;

    // Sintaxe de endereço aceita pelas ferramentas: o texto aparado precisa casar por
    // inteiro com o padrão clássico do programa (só ASCII; vazio nunca passa).
    static bool ValidateEmail(const QString& emailAddress);
    // O mesmo teste sobre o texto já aparado, em UTF-8, sem montar QString nem passar pela
    // expressão regular: o padrão só aceita ASCII, então basta percorrer os bytes. É o que
    // a verificação de sintaxe usa linha a linha (um milhão de linhas).
    static bool emailValidoAparado(std::string_view utf8);
    // O que vem depois do primeiro "@" (o valor todo quando não há "@").
    static QString dominioDe(const QString& email);

    // "Eliminar repetidos": ordena pela coluna e condena cada linha igual à anterior
    // (comparação exata; a linha 1 compara com o cabeçalho). Devolve quantos condenou.
    int excluirRepetidos(int coluna);
    // "Verificar sintaxe": condena e marca as linhas cujo valor aparado não é endereço.
    int excluirInvalidos(int coluna);
    // "Excluir via arquivo": condena as linhas cujo valor aparado aparece em qualquer
    // lugar do texto de um dos arquivos (.txt ou .csv no nome).
    int exclusaoAvancada(int coluna, const QStringList& arquivos);

    struct OpcoesSeletiva {
        QString maximo = QStringLiteral("5"); // "Deixar no máximo" como digitado
        QStringList termos{QStringLiteral("contato@")};
        bool ignorarGratuitos = false;
        QStringList gratuitos; // "@provedor" de cada webmail gratuito
    };
    // "Otimização seletiva": no máximo N endereços por domínio, os que têm um dos termos
    // primeiro. Devolve quantos condenou (0 quando sobraria menos de dois para excluir).
    int exclusaoSeletiva(const OpcoesSeletiva& opcoes);
    // Os provedores gratuitos: um "@dominio" por linha no arquivo "provedores_gratuitos.txt"
    // da pasta do programa; sem ele, a lista de fábrica (que é gravada ali, para o usuário
    // poder mudar).
    static QStringList provedoresGratuitos();
    static QStringList provedoresGratuitosPadrao();

    // "Eliminar os que estão em listas de exclusão", com as listas já carregadas.
    int excluirEmListasExclusao(const ConjuntoExclusao& conjunto);

    // "Excluir e-mails quando o domínio não for acessível": pergunta ao DNS, uma vez por
    // domínio distinto e fora da linha da interface, se o domínio recebe e-mail, e
    // condena as linhas dos que não recebem. Os que o DNS não respondeu (tempo esgotado,
    // servidor fora do ar) ficam na lista. Devolve quantas linhas condenou.
    int excluirDominiosInacessiveis(const VerificadorDominios& verificador);

    // "Contar dominios dos emails": domínios com 5 ou mais endereços, do mais frequente
    // para o menos. vazio + cancelou quando o usuário cancelou.
    QList<QPair<QString, int>> contarDominios(bool* cancelou = nullptr);
    // Conta e mostra na janela de texto.
    void mostrarContagemDominios();

    enum class AcaoSubstituir {
        definir,         // "Definir um texto"
        adicionarFim,    // "Adicionar texto no final"
        adicionarComeco, // "Adicionar texto no começo"
        substituir,      // "Substituir um texto por outro"
        eliminarTrecho,  // "Eliminar um trecho de texto"
    };
    static QStringList legendasAcoes(); // na ordem do enum
    // "Substituir / alterar": muda todas as células de dados da coluna.
    void substituir(int coluna, AcaoSubstituir acao, const QString& texto, const QString& por = {});

private:
    // Fim das ferramentas que condenam: ordena com as condenadas em cima e mostra a barra.
    void finalizarCondenacao(bool mostrarBarra);

    ListaTrabalho& gLista;
};
