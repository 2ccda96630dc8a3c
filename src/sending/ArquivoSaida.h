#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>

// Nome e gravação dos arquivos da caixa de saída:
//   <código do projeto>-<carimbo de tempo>-<assunto limpo>.email
namespace ArquivoSaida {

// O assunto sem os caracteres que não cabem num nome de arquivo (> | < " ? * : \ /) e
// sem caracteres de controle. Os espaços ficam.
QString limparAssunto(const QString& assunto);
// Ano, mês, dia, hora, minuto, segundo e milissegundo, cada um sem zeros à esquerda,
// colados (5/3/2024 14:07:09.045 dá "202435147945").
QString carimbo(const QDateTime& instante);
// O nome completo. O assunto é encurtado quando o nome passaria do limite de tamanho de
// nome de arquivo do sistema.
QString nomeArquivo(const QString& codigoProjeto, const QString& carimboTempo,
                    const QString& assunto);

// Relógio dos carimbos, um para o programa todo: devolve o instante atual, ou um
// milissegundo depois do último devolvido quando o relógio ainda não andou. Assim dois
// arquivos nunca têm o mesmo carimbo e ninguém precisa esperar o relógio.
QDateTime proximoInstante();

// Grava um arquivo novo na pasta (criada quando falta) sem que ele jamais apareça pela
// metade com um nome de mensagem, e sem nunca sobrescrever: quando o nome composto já
// existe, compõe outro com o próximo instante. Devolve o caminho final, ou vazio quando
// não gravou.
// No Linux o arquivo é escrito sem nome (O_TMPFILE) e ganha o nome final pronto; onde
// isso não existe, vale gravarComTemporario.
// O conteúdo pode vir em pedaços, escritos em sequência sem serem juntados antes.
QString gravar(const QString& pasta, const QString& codigoProjeto, const QString& assunto,
               const QList<QByteArray>& pedacos);
inline QString gravar(const QString& pasta, const QString& codigoProjeto, const QString& assunto,
                      const QByteArray& conteudo) {
    return gravar(pasta, codigoProjeto, assunto, QList<QByteArray>{conteudo});
}
// O mesmo com um nome temporário que não contém ".email", renomeado no fim.
QString gravarComTemporario(const QString& pasta, const QString& codigoProjeto,
                            const QString& assunto, const QList<QByteArray>& pedacos);

// Subpasta da caixa de saída para onde vão as mensagens que não serão mais tentadas
// (ilegíveis, recusadas pelo conteúdo, três dias sem conseguir): postas de lado, nunca
// apagadas, para o usuário ver o que foi.
inline const QString kPastaFalhas = QStringLiteral("falhas");
// Move o arquivo para <pasta dele>/falhas/, criando a subpasta; com o nome já em uso lá,
// acrescenta um número. Devolve o caminho novo, ou vazio quando não conseguiu.
QString moverParaFalhas(const QString& arquivo);

// Tira da pasta os temporários ".gravando-<pid>-<n>.tmp" que um programa morto no meio da
// gravação deixou (onde o sistema de arquivos não tem O_TMPFILE). Os de um processo que
// ainda existe ficam. Devolve quantos tirou.
int removerTemporariosOrfaos(const QString& pasta);

} // namespace ArquivoSaida
