#pragma once

#include <QString>
#include <QStringList>

class ListaTrabalho;

// "Identificar nomes" e "Gerar e-mails": dados tirados dos próprios endereços.
//
// O dicionário vem de dois arquivos instalados ao lado do programa, "nomes.txt" (nomes
// próprios) e "sobrenomes.txt", e do "nomes_usuario.txt" da pasta do programa, onde o
// usuário acrescenta os seus nomes (entram com os nomes próprios). Linhas em branco e
// linhas que começam com "#" não contam.
class IdentificacaoNomes {
public:
    struct Palavra {
        QString palavra; // como se escreve ("Antônio")
        QString chave;   // como se procura no endereço ("antônio": só alguns acentos saem)
    };

    // pastaDicionario vazia = a pasta do executável.
    explicit IdentificacaoNomes(ListaTrabalho& lista, const QString& pastaDicionario = {});

    // Ordem de tentativa: os nomes próprios, dos mais compridos para os mais curtos, e só
    // depois os sobrenomes, na mesma ordem. Vazia quando faltam os arquivos.
    QList<Palavra> dicionario(QString* erro = nullptr) const;
    static QString chave(const QString& palavra);
    // Linhas da mais comprida para a mais curta; de mesmo tamanho, em ordem alfabética
    // decrescente. Repetidas ficam.
    static QString sortByLength(const QString& texto);

    // Preenche "#nome" pelo começo do endereço (antes do "@"). Linhas que já têm nome
    // ficam como estão. Devolve quantas ganharam nome.
    int identificarNomes(int coluna, bool usarNomeAmigavel);
    // Endereços com os prefixos (e a forma padrão: o primeiro rótulo do domínio) para
    // cada domínio da coluna. Só gera; nada entra na lista. cancelou: o usuário cancelou.
    QStringList gerarEnderecos(int colunaEmail, const QString& listaPre, bool gerarPadrao,
                               bool* cancelou = nullptr);
    // Gera e oferece na janela de inserção da lista (o que o usuário confirmar entra).
    void gerarEmailPadrao(int colunaEmail, const QString& listaPre, bool gerarPadrao);

private:
    ListaTrabalho& gLista;
    QString gPasta;
};
