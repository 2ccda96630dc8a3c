#pragma once

#include <QString>
#include <optional>

// "outbox-temp-config.txt" na pasta do programa: recado deixado por quem reabre o
// programa (o Vexilo mesmo nunca o escreve), lido uma vez na partida da caixa de saída
// e depois apagado. Linhas nome=valor:
//   minuto     minuto da hora em que o ciclo de envio virava
//   cxVisivel  "1" deixa a janela da caixa de saída visível; outro valor a esconde
namespace ConfigTemporariaOutbox {

struct Recado {
    int minuto = 0;
    bool cxVisivel = false;
};

QString caminhoArquivo();
// O recado, quando o arquivo existe e "minuto" é um número inteiro. Sem isso a leitura
// para ali: nada é aplicado e o arquivo fica para a próxima partida (quem chama não o
// apaga).
std::optional<Recado> ler();
// Apaga o arquivo depois de aplicado. true quando não existe mais.
bool apagar();

} // namespace ConfigTemporariaOutbox
