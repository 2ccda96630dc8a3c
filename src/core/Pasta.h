#pragma once

#include <QString>
#include <QStringList>

// A pasta do programa: onde ficam todos os arquivos do Vexilo. É a pasta do executável,
// a menos que "--pasta DIR" ou a variável VEXILO_PASTA digam outra.
namespace Pasta {
// Escolhe a pasta a partir dos argumentos e do ambiente. Chamado uma vez na partida.
void inicializar(const QStringList& argumentos);
// Define diretamente (testes).
void definir(const QString& pasta);
// Com separador no fim.
QString programa();
// programa() + relativo
QString caminho(const QString& relativo);
QString dados();      // dados/
QString projetos();   // dados/projetos
QString listas();     // dados/listas
QString caixaSaida(); // dados/caixa de saída
} // namespace Pasta
