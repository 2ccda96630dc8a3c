#pragma once

#include <QString>

// Quem abre um arquivo no programa padrão do sistema (o navegador, para "tmpMsg.htm").
// A janela usa o do ambiente de trabalho; os testes, um que só anota o pedido.
class AbridorArquivos {
public:
    virtual ~AbridorArquivos() = default;
    virtual bool abrir(const QString& caminho) = 0;
};

// A visualização do botão "Ver": grava o corpo em "tmpMsg.htm" na pasta do programa,
// como está (sem entidades, personalização nem rastreamento), e pede ao abridor que o
// mostre.
namespace Visualizacao {

QString caminhoArquivo(); // "tmpMsg.htm"

struct Resultado {
    bool ok = false;
    QString erro; // texto pronto para a caixa de erro
};

// Um corpo em branco é recusado com "Você ainda não escreveu a mensagem" e nenhum
// arquivo é gravado. O arquivo leva BOM UTF-8: o navegador lê os acentos certos mesmo
// quando a página não declara o charset.
Resultado visualizar(const QString& html, AbridorArquivos& abridor);

} // namespace Visualizacao
