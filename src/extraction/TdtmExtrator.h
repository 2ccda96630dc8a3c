#pragma once

#include <QString>
#include <QStringList>

// Acha os alvos de "href=" num HTML (o rastreamento troca cada um por um endereço de
// rastreamento) e os endereços de e-mail de um texto qualquer (a importação da lista).
// Como o extrator de imagens, trabalha no texto cru com regras fixas.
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

    // Os endereços de e-mail de um texto qualquer (página copiada do navegador, documento,
    // conversa), cada um uma vez (sem diferença de maiúsculas), em ordem alfabética, um
    // por linha terminada por CR LF. Cada "@" é examinado numa janela de 200 caracteres
    // (até 100 antes dele), limpo e completado pelas regras de enderecoCandidato.
    // Roda na linha da interface: avança a janela de progresso que quem chama abriu
    // (máximo = tamanho do texto) e para, devolvendo o que já achou, quando o usuário
    // cancela.
    QString getEmails(const QString& source);

    // O endereço que sai da janela em volta de um "@" (em posicaoArroba dentro de
    // janela), ou vazio quando o candidato é recusado.
    static QString enderecoCandidato(QStringView janela, qsizetype posicaoArroba);

private:
    QString baixarPagina(const QString& urlbase) const;
};
