#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>

// Rotinas gerais: números e datas em texto, tamanho e data de arquivo, entidades HTML,
// listagem de pasta e a espera que continua processando a fila de eventos.

// Número com separador de milhar brasileiro ("1.234.567"); zero dá texto vazio.
QString formatarMilhar(qint64 valor);
// Como o padrão "#,##0": zero dá "0".
QString formatarMilharZero(qint64 valor);
QString dataParaTexto(const QDateTime& data); // "yyyy-MM-dd"
QString dataParaTexto(const QDate& data);
// Ano nos caracteres 1-4, mês em 6-7, dia em 9-10. Parte não numérica: 1/1/2020.
// Mês ou dia fora do intervalo dá uma data inválida (erro para quem chama).
QDate textoParaData(const QString& texto);
// -1 quando não existe; 0 quando existe mas não abre para leitura e escrita.
qint64 tamanhoArquivo(const QString& caminho);
// Data de criação (hora local) do primeiro arquivo que casa com o caminho ou padrão
// (curingas * e ?); inválida quando nenhum casa.
QDateTime dataArquivo(const QString& caminhoOuPadrao);
QString decodificarEntidades(const QString& texto);
// Nomes das entradas da pasta que não são pastas, um por linha, texto aparado.
QString listarArquivos(const QString& pasta);
// Espera processando eventos, 1 ms por volta. Negativo: uma volta só.
void aguardar(int milissegundos);
// Processa os eventos pendentes (a "bomba de mensagens").
void processarEventos();
// Data e hora no formato fixo do arquivo de batimento ("dd/MM/yyyy HH:mm:ss").
QString textoDataHoraFixo(const QDateTime& dh);
QDateTime lerDataHoraFixo(const QString& texto);
// Valor sim/não lido com tolerância: "-1", outros números não nulos e "true" são sim.
bool lerSimNao(const QString& valor);
QString gravarSimNao(bool valor); // "-1" / "0"
