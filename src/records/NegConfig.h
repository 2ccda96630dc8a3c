#pragma once

#include "records/NegFileData.h"

#include <QString>

// Catálogo de configurações: um arquivo de registros em que cada registro é uma
// configuração com os campos
//
//     id       identificador curto, único no arquivo
//     config   nome mostrado ao usuário, e também a chave de procura pelo nome
//     value    valor atual, em texto
//     options  valores permitidos separados por vírgula ("sim,não"), ou "{p}" quando
//              qualquer valor pode ser digitado
//     notes    descrição mostrada quando a configuração é selecionada
//
// Linha começando com "#" é um título e com "-" é um separador; as duas são mostradas
// na grade (ModeloConfig) e nunca são alteradas. Procuras por config e por id são
// exatas, sem diferença de maiúsculas; vale o primeiro registro que casar.
//
// Usado só na linha da interface: as linhas de envio enxergam os efeitos pelo estado
// do controlador da caixa de saída, nunca por aqui.
class NegConfig {
public:
    NegConfig() = default;

    NegFileData gNegFileData;

    // Abre o arquivo (nome relativo à pasta do programa). Arquivo que falta: false, em
    // silêncio. Arquivo que existe mas não pode ser lido: mostra o erro e dá false.
    bool openConfig(const QString& nomeArquivo);

    QString readConfig(const QString& nomeConfig) const;    // value, pelo nome
    QString readConfigByID(const QString& campoID) const;   // value, pelo id
    QString readDescricao(const QString& nomeConfig) const; // notes, pelo nome
    QString readFieldByID(const QString& id, const QString& campo) const;
    // As opções, uma por linha ("disponível\npausada"), sem brancos nas pontas.
    QString getPossibleValues(const QString& nomeConfig) const;
    // Posição (a partir de 0, em texto) da primeira opção que contém o valor atual da
    // configuração de id dado; "-1" quando nenhuma contém ou o valor está vazio.
    QString readIndexById(const QString& id) const;
    QString getConfigNameFromIndex(int indice) const;
    QString getConfigIDFromIndex(int indice) const;

    // O valor pode ser guardado quando as opções (sem diferença de maiúsculas) o
    // contêm como trecho, ou quando as opções são "{p}". Configuração inexistente não
    // permite nada.
    bool valorPermitido(const QString& nomeConfig, const QString& valor) const;
    // Guarda o valor (vazio tira o campo value) e grava o arquivo na hora. Valor não
    // permitido, configuração inexistente ou falha de gravação: false, e nem a memória
    // nem o disco mudam.
    bool setConfig(const QString& nomeConfig, const QString& valor);
    bool setConfigById(const QString& aid, const QString& valor);

    static constexpr const char* kQualquerValor = "{p}";

private:
    static bool permitido(const QString& opcoes, const QString& valor);
    bool gravarNaLinha(int linha, const QString& valor);
};
