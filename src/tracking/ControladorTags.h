#pragma once

#include "core/LinhasAvulsas.h"
#include "tracking/BancoTags.h"
#include "tracking/ClienteRastreamento.h"
#include "tracking/ConfigRastreamento.h"

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QString>
#include <QTimer>
#include <functional>
#include <memory>

namespace Sqlite {
class Conexao;
}

// A lógica da janela "Rastreamento de aberturas": as opções (config_tag.txt), a
// identidade no serviço, o IP público, os downloads (pedido pelo usuário ou automático a
// cada 50 s) e o descarte dos eventos antigos no serviço uma vez por execução.
//
// Os pedidos HTTP rodam numa linha de trabalho; o que eles trazem é gravado aqui, na
// linha da interface, que é a dona do banco. Um download de cada vez: enquanto um
// anda, outro pedido é recusado (e o timer automático só volta a contar quando o seu
// terminou). A janela só mostra: lê o estado daqui e ouve os sinais.
class ControladorTags : public QObject {
    Q_OBJECT
public:
    // De onde veio o pedido de download.
    enum class Origem {
        Manual,      // "Atualizar agora"
        MaisAntigas, // "Baixar estatísticas mais antigas" (desde o id 0)
        Automatica,  // timer tmupdate: silencioso
    };
    Q_ENUM(Origem)

    // O maior número de pedidos de um download: cada resposta traz até o limite do
    // serviço, e o próximo pedido continua do último id_tag recebido.
    static constexpr int kMaxPaginas = 200;

    ControladorTags(Sqlite::Conexao& conexao, const TemposRastreamento& tempos = {},
                    QObject* parent = nullptr);
    ~ControladorTags() override;

    // ---- estado ---------------------------------------------------------------
    ConfigRastreamento gConfig; // o que está nos controles da janela
    QString gUserId;            // a identidade em uso nos pedidos
    bool gJaBaixouLogOnline = false;
    QString gMeuIp = QStringLiteral("-"); // lbMeuIp
    // Maior id_tag pulado por ser do meu IP: o próximo download começa depois dele,
    // para uma fila de visitas minhas nunca travar o download no limite do serviço.
    qint64 gMaiorIdMeuIp = 0;
    QTimer tmupdate; // 50 s

    BancoTags& banco() { return gBanco; }
    // Tempos dos pedidos (os testes encurtam) e o relógio da grade (hoje, agora).
    void definirTempos(const TemposRastreamento& t) { gTempos = t; }
    std::function<QDateTime()> gAgora = [] { return QDateTime::currentDateTime(); };

    // ---- opções ---------------------------------------------------------------
    // Lê config_tag.txt por cima do que está em gConfig. True quando há identidade (o
    // botão "Gerar ID único" fica desligado).
    bool loadConfig();
    // Grava gConfig e passa a usar a identidade dela. False quando não gravou.
    bool saveConfig();

    // ---- pedidos --------------------------------------------------------------
    // Pede uma identidade nova ("Gerar ID único"). Ao terminar: identidadeGerada.
    bool gerarIdUnico();
    // Pede o IP público. avisar: "IP atualizado!" ao terminar (clique no rótulo).
    bool atualizarMeuIp(bool avisar);
    // Começa um download. False quando outro está andando ou não há como pedir (o
    // motivo é avisado quando o pedido é do usuário).
    bool iniciarDownload(Origem origem);
    bool baixando() const { return gBaixando; }
    bool gerandoId() const { return gGerandoId; }

    // O que a janela informa: visível e "Atualizar online" marcado.
    void setVisivel(bool visivel) { gVisivel = visivel; }
    void setAtualizarOnline(bool marcado) { gAtualizarOnline = marcado; }
    // O tique de tmupdate (público para os testes não esperarem 50 s).
    void tmupdateTimer();

    // Todas as linhas de trabalho terminaram (para os testes e o fim do programa).
    bool ocioso() const { return gLinhas.vazia(); }

signals:
    // O indicador de download e a faixa "Processando. Aguarde...".
    void baixandoMudou(bool baixando);
    // Um download terminou. gravados: linhas novas em tbTags.
    void downloadTerminou(ControladorTags::Origem origem, bool ok, int gravados);
    void meuIpMudou(const QString& ip);
    // Identidade nova gerada (já gravada quando não é "0"), ou a falha.
    void identidadeGerada(bool ok, const QString& id);
    // "Atualizar agora" volta a poder ser clicado (tique do timer).
    void podeAtualizar(bool pode);
    void campanhasMudaram();

private:
    struct ResultadoDownload;
    // Roda trabalho numa linha própria e entrega o resultado a aoTerminar, aqui.
    void concluirDownload(Origem origem, const ResultadoDownload& r);
    void descartarUmaVez();
    void terminarDownload(Origem origem, bool ok, int gravados);

    BancoTags gBanco;
    TemposRastreamento gTempos;
    bool gBaixando = false;
    bool gGerandoId = false;
    bool gPedindoIp = false;
    bool gVisivel = false;
    bool gAtualizarOnline = true;
    // Por último: destruída primeiro, espera os pedidos em andamento antes do resto.
    LinhasAvulsas gLinhas{this};
};
