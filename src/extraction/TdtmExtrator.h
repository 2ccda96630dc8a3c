#pragma once

#include <QString>
#include <QStringList>

// Acha os alvos de "href=" num HTML; o rastreamento troca cada um por um endereço de
// rastreamento. Como o extrator de imagens, trabalha no texto cru com regras fixas.
//
// Um só no programa (instancia()); gProcessados cresce de uma varredura para a outra
// até quem chama limpar. Uma varredura por vez.
class TdtmExtrator {
public:
    static TdtmExtrator& instancia();

    // Links já devolvidos; o rastreamento limpa antes de cada mensagem.
    QStringList gProcessados;

    // Trechos de endereço de sites grandes (portais, lojas, enciclopédia) cujos links
    // nunca são rastreados.
    QStringList gSitesExcluidos = sitesExcluidosPadrao();
    static QStringList sitesExcluidosPadrao();

    // Os links achados em conteudo (ou na página em urlbase quando conteudo é vazio),
    // em ordem, cada um uma vez, unidos por CR LF, aparados. Uma busca da página que
    // falha dá texto vazio.
    QString getPageLinks(const QString& urlbase, const QString& conteudo);

private:
    QString baixarPagina(const QString& urlbase) const;
};
