#pragma once

#include <QString>
#include <functional>

// O resumo da caixa de saída que aparece na janela principal: a legenda do botão
// "Caixa de saída" (com a contagem de espera e piscando em vermelho enquanto há
// mensagens), os nós "Caixa de saída (N)" e "Log de envio (N)" da árvore e, uma vez por
// execução, a dica de que o log grande deixa o processamento lento.
//
// A caixa de saída chama updateQtd a cada atualização da tela (meio segundo); a janela
// principal aplica o resultado (aplicarResumoNaJanelaPrincipal, em sending/ui).
// O log só é contado quando a contagem de espera muda: é uma consulta ao banco.
class ResumoCaixaSaida {
public:
    static inline const QString kLegendaNormal = QStringLiteral("Caixa de saída");
    static inline const QString kIdDicaLog = QStringLiteral("200120");
    static inline const QString kDicaLog = QStringLiteral(
        "Recomendamos excluir os dados do log de envio quando não forem mais necessários, pois "
        "o acúmulo de muitos registros pode deixar o processamento mais lento");
    // Acima disto a dica do log aparece.
    static constexpr qint64 kLimiteLog = 19999;
    // Nós da árvore da janela principal.
    static constexpr int kNoCaixaSaida = 8;
    static constexpr int kNoLog = 9;

    // Quantas linhas tem o log de atividades; negativo quando não deu para contar.
    // Vazio usa o banco do programa.
    std::function<qint64()> contarLog;

    // Última contagem levada à janela principal; -1 antes da primeira, para a árvore
    // ganhar os números já na primeira atualização.
    int gLastQtd = -1;
    // A dica do log já foi oferecida nesta execução.
    bool gAvisou = false;

    // O que a janela principal deve mostrar agora.
    QString gLegenda = kLegendaNormal;
    bool gVermelho = false;
    // Vazios até a primeira atualização.
    QString gNoCaixaSaida;
    QString gNoLog;

    // Uma atualização com a contagem de espera atual. true quando a contagem mudou.
    bool updateQtd(int qtdAguardando);

    // "Caixa de saída | 12", e "Caixa de saída | 999+" de 1000 em diante.
    static QString legendaComContagem(int qtd);
};
