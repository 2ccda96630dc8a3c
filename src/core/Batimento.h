#pragma once

#include <QDateTime>
#include <QString>

// O batimento "memory_clean.txt": a hora da última limpeza de memória, lida pelo
// verificador (vexilorestart). Uma hora 24 h no passado pede reinício imediato.
// Formato fixo "dd/MM/yyyy HH:mm:ss", qualquer que seja a região da máquina.
namespace Batimento {
QString caminho();
bool escrever(const QDateTime& quando);
bool escreverAgora();
// Pede ao verificador que reinicie o Vexilo na próxima checagem.
bool pedirReinicio();
bool apagar();
// Data gravada; inválida quando o arquivo falta ou não se lê.
QDateTime ler();
} // namespace Batimento
