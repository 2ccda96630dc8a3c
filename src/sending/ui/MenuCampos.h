#pragma once

#include <QStringList>

class DestinoCampoPersonalizado;
class QMenu;
class QWidget;

// O menu "Campo personalizado" (popCampos): um item por coluna da lista (da terceira em
// diante), "número aleatório" e "data"; o item clicado insere o marcador no destino (o
// editor, na aba ativa). Refeito a cada clique, para mostrar as colunas de agora.
namespace MenuCampos {

inline const QString kSemLista = QStringLiteral(
    "É necessário ativar a lista de destinatários. Vou fazer isso para você agora...");

// Monta o menu (fonte 12) como filho de `pai`; quem chama mostra e apaga.
QMenu* montar(QWidget* pai, const QStringList& cabecalhos, DestinoCampoPersonalizado& destino);

} // namespace MenuCampos
