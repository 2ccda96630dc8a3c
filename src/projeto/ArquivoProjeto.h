#pragma once

#include "projeto/ConteudoProjeto.h"

#include <QString>
#include <QStringList>
#include <optional>

// O arquivo de projeto: um .zip (Deflate) com os arquivos de trabalho da campanha, cada um
// com o seu nome puro, nesta ordem: "lastmsg.htm", "lastmsg.txt" (só com versão texto),
// "lastrecipients.txt", "lastconfigs.txt", "lastfiles.txt" (só com lista de anexos). Os
// anexos e as imagens locais da mensagem viajam numa pasta própria, "arquivos/", com um
// índice ("arquivos/indice.txt": o nome da parte, uma tabulação e o caminho que o arquivo
// tinha na máquina de origem, uma linha por arquivo). Quem só conhece os cinco nomes não
// é atrapalhado por ela.
//
// Um projeto pode vir de qualquer lugar (um e-mail, um pen drive): a leitura nunca usa o
// nome de uma parte como caminho, só aceita os cinco nomes puros (e as partes do índice),
// recusa atalhos (links), conta o que de fato sai da descompactação contra os limites e
// confere o CRC de cada parte. Ou tudo foi lido e conferido, ou nada é devolvido.
namespace ArquivoProjeto {

inline const QString kMensagemHtml = QStringLiteral("lastmsg.htm");
inline const QString kMensagemTexto = QStringLiteral("lastmsg.txt");
inline const QString kDestinatarios = QStringLiteral("lastrecipients.txt");
inline const QString kConfiguracoes = QStringLiteral("lastconfigs.txt");
inline const QString kAnexos = QStringLiteral("lastfiles.txt");
inline const QString kPastaLevados = QStringLiteral("arquivos/");
inline const QString kIndiceLevados = QStringLiteral("arquivos/indice.txt");

// Até onde a leitura vai antes de desistir (um zip de poucos KB pode descompactar em
// gigabytes). Os padrões cabem numa lista de alguns milhões de linhas e em anexos de
// e-mail; os testes passam limites pequenos.
struct Limites {
    qint64 porParte = qint64(512) << 20; // descompactado, por parte
    qint64 total = qint64(1) << 30;      // descompactado, somando as partes lidas
    int maxPartes = 10000;               // partes no diretório do zip
};

// Lê e confere o projeto inteiro em memória. Sem valor, com o motivo em português (sem o
// nome do arquivo, que quem chama acrescenta) em erro.
std::optional<ConteudoProjeto> lerProjeto(const QString& caminho, QString& erro);
std::optional<ConteudoProjeto> lerProjeto(const QString& caminho, QString& erro,
                                          const Limites& limites);

// Grava o projeto em destino: o arquivo novo é montado ao lado, com outro nome, e só toma
// o lugar do antigo quando está inteiro no disco; uma queda ou um disco cheio no meio
// deixam o projeto anterior como estava. False com o motivo em erro.
bool gravarProjeto(const QString& destino, const ConteudoProjeto& conteudo, QString& erro);

// O nome da parte de um arquivo levado (a posição n na lista, o nome do arquivo sem as
// pastas): "arquivos/<n>/<nome>".
QString nomeParteLevada(int n, const QString& caminhoOriginal);
// O nome do arquivo sem as pastas, aceitando "/" e "\" (caminhos da versão Windows).
QString nomeArquivo(const QString& caminhoOriginal);

} // namespace ArquivoProjeto
