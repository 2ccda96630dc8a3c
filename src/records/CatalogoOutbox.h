#pragma once

#include <QString>
#include <QStringList>
#include <optional>

class NegConfig;

// O catálogo da caixa de saída, "config-outbox.txt" na pasta do programa: como nasce,
// como um arquivo de versão antiga ganha as configurações novas, e a leitura de cada
// configuração do jeito que o controlador da caixa de saída a usa.
//
//   id 1  quantidade de processos de envio simultâneos (1 a 30)
//   id 2  estado da caixa: "disponível" ou "pausada"
//   id 3  pausa mínima, em segundos, entre duas conexões na mesma conta
//   id 4  "Evitar travamentos": procedimento anti-travamento a cada ciclo de envio
namespace CatalogoOutbox {

inline const QString kNomeArquivo = QStringLiteral("config-outbox.txt");
inline const QString kMsgQuantidadeProcessos =
    QStringLiteral("Você precisa definir um valor entre 1 e 30 neste campo");

// As quatro linhas com que o arquivo nasce (título e configurações 1 a 3).
QStringList linhasIniciais();
// As linhas acrescentadas a um arquivo que não as tem.
QString linhaId3();
QString linhaId4();

// Garante um arquivo que serve. Quando não existe, ou está vazio (0 bytes, só brancos:
// o que sobra de uma queda de energia no meio da gravação), é criado com as linhas
// iniciais. Quando existe mas não pode ser usado (não abre, não é um arquivo, ou não
// tem configuração nenhuma, como um arquivo cheio de bytes nulos), vai para o lado com
// o sufixo kSufixoIlegivel, um novo é criado com as linhas iniciais e o usuário é
// avisado de onde o antigo ficou. Remendar um arquivo assim com as configurações que
// faltam deixaria só as duas últimas, sem a quantidade de processos nem o estado.
// false só quando não foi possível deixar um arquivo que sirva.
bool criarSeFaltar();
// criarSeFaltar e depois abre no catálogo.
bool abrir(NegConfig& config);

inline const QString kSufixoIlegivel = QStringLiteral(".ilegivel");
// Nome que um arquivo que não serve ganha ao ir para o lado: o primeiro livre entre
// "config-outbox.txt.ilegivel", "config-outbox.txt.ilegivel-2", ...
QString nomeParaGuardar();

// O que ajustaConfigs acrescentou; quem chama mostra a grade e aplica de novo quando
// algo mudou.
struct Ajuste {
    bool id3 = false;
    bool id4 = false;
    bool mudou() const { return id3 || id4; }
};
// Arquivo de versão antiga: sem a configuração 3, acrescenta a linha dela, grava e
// reabre; o mesmo para a 4. Cada passo vale por si: a falha de um não impede o outro.
Ajuste ajustaConfigs(NegConfig& config);

// abrir + ajustaConfigs, para quem quer o catálogo pronto numa chamada só.
bool criarOuAtualizar(NegConfig& config);

// Configuração 1 quando ela é um número inteiro (qualquer um); vazio quando não se
// lê como número, e então o campo "Máximo de processos" fica como está.
std::optional<int> quantidadeProcessos(const NegConfig& config);
// Texto do campo "Máximo de processos" aceito: número inteiro de 1 a 30. Quando não é,
// a janela mostra kMsgQuantidadeProcessos e volta o campo para 1.
bool quantidadeProcessosValida(const QString& texto, int* valor = nullptr);
// Configuração 2, sem espaços nas pontas, igual a "pausada".
bool pausada(const NegConfig& config);
// Texto a guardar na configuração 2.
QString textoEstado(bool pausada);
// Configuração 3 em segundos; o que não se lê como inteiro é sem pausa (0).
int pausaEntreConexoes(const NegConfig& config);
// Configuração 4 exatamente "sim". "SIM" pode ser guardado (a checagem de opções não
// liga para maiúsculas), mas não liga o procedimento.
bool evitarTravamentos(const NegConfig& config);

} // namespace CatalogoOutbox
