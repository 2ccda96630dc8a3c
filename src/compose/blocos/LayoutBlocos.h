#pragma once

#include "CoresBlocos.h"

#include <QList>
#include <QObject>
#include <QString>

// Um bloco colocado na página do designer.
struct CLBlocos {
    int idPK = 0;    // número da colocação, único na vida do designer; nome da âncora
    int idBloco = 0; // o tipo do bloco (número da paleta)
    QString html;    // o modelo com as cores da hora em que foi colocado ou repintado
    int ordem = 0;   // posição na página, de cima para baixo
};

// A página que o designer de blocos monta: os blocos na ordem da página, o selecionado,
// as cores e os detalhes da mensagem, e o HTML da página inteira. A janela só mostra
// isto e repassa os cliques.
class LayoutBlocos : public QObject {
    Q_OBJECT
public:
    explicit LayoutBlocos(QObject* parent = nullptr);

    PaletaBlocos& cores() { return gCores; }
    const PaletaBlocos& cores() const { return gCores; }
    // Aba "Detalhes": largura da mensagem (em pixels, como digitada) e a fonte padrão.
    QString largura() const { return gLargura; }
    void setLargura(const QString& l);
    QString fontePadrao() const { return gFonte; }
    void setFontePadrao(const QString& f);

    // Os blocos na ordem da página.
    const QList<CLBlocos>& gListaBlocos() const { return gBlocos; }
    int gID() const { return gUltimoID; }
    const CLBlocos* bloco(int idPK) const;
    int posicao(int idPK) const; // -1 fora da página

    // Coloca o bloco no fim da página, com as cores atuais. Devolve o idPK (0 quando o
    // número não tem modelo: nada é colocado).
    int blocoAdicionar(int idBloco);
    // Seleção: 0 é nenhuma.
    int selecionado() const { return gSelecionado; }
    bool selecionar(int idPK);
    void limpaSelecaoBloco();
    // Leva o bloco para a posição dada (arrastar), ou uma posição acima ou abaixo.
    bool mover(int idPK, int novaPosicao);
    bool moverAcima(int idPK);
    bool moverAbaixo(int idPK);
    // Tira o bloco selecionado da página.
    bool excluir();
    // Descarta a página inteira (a numeração dos blocos continua de onde estava).
    void novoLayout();
    // "Pintar selecionado" e "Pintar todos": o HTML refeito do modelo com as cores atuais.
    bool redefinirBlocoSelecionado();
    void pintarTodos();

    // A página inteira: o fundo e a largura da mensagem, a fonte padrão e, antes de cada
    // bloco, a âncora com o número dele. versaoFinal: com as quebras de linha em CR LF, como
    // o editor recebe.
    QString showPage(bool versaoFinal = false) const;

signals:
    // A página mudou (blocos, ordem, HTML de algum bloco ou detalhes): refazer a prévia.
    void alterada();
    void selecaoMudou(int idPK);

private:
    void updateBlockOrder();

    PaletaBlocos gCores;
    QString gLargura = QStringLiteral("650");
    QString gFonte = QStringLiteral("Open Sans, Verdana, Tahoma, Arial");
    QList<CLBlocos> gBlocos;
    int gUltimoID = 0;
    int gSelecionado = 0;
};
