#pragma once

#include <QSet>
#include <QString>

// Uma lista de exclusão (ou todas) carregada na memória, para testar listas inteiras
// de destinatários sem uma consulta ao banco por endereço.
//
// Responde exatamente o que TdtmUnsubscribe::emailJaExiste responderia: o endereço, ou
// "*@" + o que vem depois do primeiro "@" (o endereço todo quando não tem "@"), igual a
// alguma entrada. Maiúsculas e minúsculas de A a Z não contam, as letras acentuadas
// contam: é a regra do COLLATE NOCASE do SQLite, usada pela consulta de um endereço.
class ConjuntoExclusao {
public:
    // Chave de comparação: A-Z viram minúsculas, o resto fica como está.
    static QString chave(const QString& texto);
    // "*@dominio" do endereço.
    static QString formaDominio(const QString& email);

    void adicionar(const QString& entrada);
    bool contem(const QString& email) const;

    qsizetype tamanho() const { return gEnderecos.size() + gDominios.size(); }
    bool vazio() const { return tamanho() == 0; }
    void limpar();

private:
    QSet<QString> gEnderecos; // entradas que não são de domínio inteiro
    QSet<QString> gDominios;  // o que vem depois de "*@" nas entradas de domínio inteiro
};
