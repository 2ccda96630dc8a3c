#pragma once

#include "core/CorWindows.h"

#include <QList>
#include <QString>

// Os tipos de evento do log de atividades: código gravado em tbLog.codigo_log, o nome
// que a janela mostra na coluna do tipo e a cor da linha.
namespace TiposLog {

// Códigos que o programa grava ou filtra pelo nome.
enum Codigo : int {
    ENVIO_INICIADO = 1,
    ENVIO_CREDITO_INICIADO = 2,
    REMOCAO_REPETIDOS = 3,
    PROJETO_SALVO = 4,
    ENVIO_WHATSAPP_INICIADO = 5,
    BACKUP_EFETUADO = 6,
    CONTATO_ADICIONADO = 7,
    EMAIL_ENVIADO = 8,
    VEXILO_ABRIU = 9,
    ENVIO_INTERROMPIDO = 11,
    ENVIO_CONCLUIDO = 12,
    REMOCAO_LISTA_EXCLUSAO = 31,
    REMOCAO_VALIDACAO_ONLINE = 32,
    REMOCAO_MARCADORES = 33,
    PROJETO_ABERTO = 41,
    ENVIO_WHATSAPP_INTERROMPIDO = 51,
    ENVIO_WHATSAPP_CONCLUIDO = 52,
    ENVIO_WHATSAPP = 53,
    ENVIO_WHATSAPP_ERRO = 54,
    BACKUP_RESTAURADO = 61,
    CONTATO_EXCLUIDO = 71,
    CONTATO_IMPORTADO = 72,
    CONTATO_EXPORTADO = 73,
    EMAIL_ERRO_ENVIO = 81,
    VEXILO_FECHOU = 91,
};

struct Tipo {
    int codigo;
    const char* nome;
    // Cor como a versão Windows guardava: $BBGGRR (azul, verde, vermelho).
    quint32 corWindows;
};

// Todos os tipos conhecidos, na ordem dos códigos.
const QList<Tipo>& tabela();

// Nome do tipo ("EMAIL_ENVIADO"); vazio para um código desconhecido.
QString nome(int codigo);
// O mesmo, em ASCII ("" para um código desconhecido), para quem trabalha com bytes.
const char* nomeAscii(int codigo);

// Cor da linha em 0xRRGGBB; -1 quando o código não tem cor (desconhecido).
qint64 corRgb(int codigo);

// A linha escolhida na grade é pintada na cor do código 1.
constexpr quint32 kRgbSelecionado = rgbDeWindows(3459922);
// Eventos que chegaram desde a última olhada do usuário.
constexpr quint32 kRgbNovo = 0x00FF00;

} // namespace TiposLog
