#pragma once

#include <QList>
#include <QString>

// Os blocos prontos do designer: os grupos da paleta e o HTML de cada bloco, que mora em
// arquivos de modelo dentro do programa (modelos/<id>.html). Os modelos são tabelas
// simples, do jeito que os programas de e-mail mostram bem, com as cores em marcas
// ("[fundo1]") que a paleta troca.
namespace ModelosBlocos {

struct Grupo {
    QString titulo;
    QList<int> blocos;   // de cima para baixo
    int alturaExpandida; // altura do grupo aberto na paleta
};

// Os cinco grupos da paleta, na ordem em que aparecem.
const QList<Grupo>& grupos();
// Todos os blocos da paleta, na ordem dela.
QList<int> todos();
// O modelo de um bloco; um número sem modelo dá o texto vazio.
QString getBlocoHTML(int idBloco);
// Muda quando os modelos ou o jeito de desenhá-los mudam: entra na chave das figuras
// da paleta guardadas em disco.
constexpr int kVersao = 1;

} // namespace ModelosBlocos
