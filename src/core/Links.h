#pragma once

#include <QList>
#include <QPair>
#include <QString>

// Endereços externos que o programa abre ou usa, lidos de "config_links.txt"
// (linhas nome=valor) na pasta do programa. Vazio quer dizer "não configurado".
namespace Links {
QString valor(const QString& nome);
bool definir(const QString& nome, const QString& valor);
// Vários de uma vez, numa só reescrita do arquivo (as outras linhas ficam como estão).
bool definir(const QList<QPair<QString, QString>>& valores);
inline QString tutorialVideo() {
    return valor(QStringLiteral("tutorial_video"));
}
} // namespace Links
