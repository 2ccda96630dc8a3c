#pragma once

#include <QHash>
#include <QObject>
#include <QPixmap>
#include <QPointer>
#include <QQueue>
#include <QString>
#include <QTimer>

class QWebEngineView;
class QWidget;

// As figuras dos blocos: cada bloco desenhado de verdade pelo motor web, na largura da
// mensagem, e guardado em disco. A chave é o próprio HTML do bloco (o modelo com as cores)
// mais a versão dos modelos: a mesma combinação nunca é desenhada duas vezes, nem entre
// uma execução e outra; cores ou modelos novos dão figuras novas.
//
// O desenho é assíncrono e um por vez, numa visão do motor que fica fora da área à vista.
class PreviasBlocos : public QObject {
    Q_OBJECT
public:
    // pasta: onde as figuras ficam (criada quando preciso); hospedeiro: a janela onde a
    // visão que desenha mora (só desenha enquanto ela está à vista).
    PreviasBlocos(const QString& pasta, QWidget* hospedeiro, QObject* parent = nullptr);
    ~PreviasBlocos() override;

    static QString chave(const QString& html);
    // A figura já pronta (na memória ou no disco); nula quando ainda não existe, e então
    // o desenho entra na fila e pronta() avisa quando terminar.
    QPixmap previa(const QString& html);
    // Quanto esperar, depois que o bloco está na página, para o motor pintá-lo.
    void setEsperaPinturaMs(int ms) { gEsperaMs = ms; }
    // Quanto um bloco pode levar para ser desenhado antes de a fila seguir sem ele (o motor
    // que não responde não trava as outras figuras).
    void setTempoLimiteMs(int ms) { gLimite.setInterval(ms); }
    // A janela apareceu: desenha o que ficou na fila.
    void retomar();
    int pendentes() const { return int(gFila.size()) + (gAtual.isEmpty() ? 0 : 1); }

signals:
    void pronta(const QString& chave, const QPixmap& figura);

private:
    void proxima();
    void aoCarregar(bool ok);
    void fotografar(int altura);
    void concluir(const QPixmap& figura);

    QString gPasta;
    QHash<QString, QPixmap> gMemoria;
    QQueue<QPair<QString, QString>> gFila; // chave, html
    QString gAtual;                        // chave em desenho
    QPointer<QWidget> gHospedeiro;
    QPointer<QWebEngineView> gVisao;
    QTimer gEspera;
    QTimer gLimite;
    int gEsperaMs = 250;
    int gAltura = 0;
    int gCarga = 0;
};
