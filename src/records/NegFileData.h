#pragma once

#include "core/ArquivoTexto.h"

#include <QString>
#include <QStringList>

// Arquivo de registros: cada linha é um registro de campos "[nome]valor;".
//
//     [email]ana@x.com.br;[maxhora]100;[qtdhora]3;
//
// A classe carrega o arquivo, procura, lê, altera, acrescenta e apaga registros na
// memória e grava tudo de volta quando o dono mandar. Não sabe o que os campos
// significam: cada chamador escolhe os nomes. Nomes de campo não diferenciam maiúsculas.
//
// Não há escape: um valor não pode ter ";", "[" nem "]". O "=" é guardado como "]" e
// volta como "=", então sobrevive à ida e volta.
//
// As linhas ficam na memória exatamente como vieram do arquivo; só a linha que é
// alterada é reescrita. Assim um cabeçalho "#..." ou qualquer linha fora do padrão
// volta ao disco byte a byte.
//
// Sem trava própria: quem divide uma instância entre linhas de execução serializa o
// acesso.
class NegFileData {
public:
    NegFileData() = default;

    // As linhas do arquivo, na ordem. Os números de linha (indice, linha) são posições
    // nesta lista, a partir de 0.
    QStringList gFileData;
    // Caminho completo do arquivo. Vazio até um openFile que deu certo, a menos que o
    // dono o preencha antes (o contador de contas faz isso para que o arquivo que falta
    // seja criado na primeira gravação).
    QString gFileDatapath;
    // Codificação em que o arquivo foi lido; decide como ele volta ao disco.
    ArquivoTexto::Codificacao gCodificacao = ArquivoTexto::Codificacao::Utf8;

    // Carrega as linhas e guarda o caminho. Arquivo que não existe (ou não abre): false,
    // sem mensagem, e nada muda.
    bool openFile(const QString& pathArquivo);
    // Grava todas as linhas no caminho guardado, cada uma seguida de CR LF. Sem caminho:
    // false e nenhum arquivo é criado. Falha de gravação: false, sem mensagem.
    bool saveFileData();
    // A pasta de dados (dados/ na pasta do programa), com a barra no fim.
    static QString getFilePath();

    // O registro da linha como lista de campos "nome=valor". Linha inexistente: false e
    // `valores` vazio.
    bool getLine(int indice, QStringList& valores) const;
    // Valor do campo numa lista de campos; vazio quando não há.
    static QString getValue(const QStringList& listaValores, const QString& campo);
    // Valor do campo no registro da linha. Linha inexistente (como -1): vazio.
    QString getLineValue(int linha, const QString& campo) const;
    // Primeira linha cujo campo casa com substr, sem diferença de maiúsculas: igual, ou
    // (com valorExato false) contendo substr. Nenhuma: -1. substr vazio só casa com um
    // registro em que o campo está vazio ou ausente.
    int findLine(const QString& campo, const QString& substr, bool valorExato) const;
    // Muda um campo de um registro. Campo existente fica no lugar; campo novo vai para o
    // fim; valor vazio tira o campo. true quando a linha reescrita não ficou vazia.
    bool editLine(int indice, const QString& campo, const QString& valor);
    // O inverso de getLine: "cor=azul", "qtddia=3" dá "[cor]azul;[qtddia]3;".
    static QString convertValuesToLine(const QStringList& valores);
    // Acrescenta o registro "[chave]valor;" a menos que uma procura exata já o ache.
    bool addLine(const QString& chave, const QString& valor);
    // Acha por conteúdo (não exato!) e muda outro campo do registro achado.
    bool editValue(const QString& campoLocate, const QString& valorLocate, const QString& campoEdit,
                   const QString& valorEdit);
    // Acha por valor exato e lê outro campo do registro achado.
    QString getFieldValue(const QString& campoLocate, const QString& valorLocate,
                          const QString& campoResult) const;
    // Tira a linha. Linha inexistente: false.
    bool deleteLine(int indice);

private:
    bool linhaValida(int indice) const { return indice >= 0 && indice < gFileData.size(); }
};
