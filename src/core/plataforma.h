#pragma once

#include <QString>
#include <QStringList>

// O que depende do sistema operacional fica aqui.
namespace plataforma {

// Pede ao sistema para não suspender enquanto o programa roda (inibidor do logind
// via D-Bus). Sem o serviço, não faz nada. Devolve true quando o pedido vale.
bool pedirManterAcordado();
// Retira o pedido (fecha o descritor do inibidor).
void liberarManterAcordado();
bool mantendoAcordado();

// Devolve ao sistema a memória livre do processo (equivale a encolher o working set).
void trimMemoria();

// Inicia um programa separado, sem argumentos, com a pasta de trabalho dada. Devolve
// false quando o executável não existe ou não pôde iniciar; não mostra nada.
bool iniciarDestacado(const QString& executavel, const QString& pastaTrabalho,
                      const QStringList& argumentos = {});

// Nome do executável do verificador (vexilorestart) ao lado do executável atual.
QString caminhoVerificador();

// O processo existe (de qualquer usuário)? Na dúvida, true.
bool processoExiste(qint64 pid);

// Memória residente atual do processo, em bytes (0 quando não dá para saber).
qint64 memoriaResidente();

} // namespace plataforma
