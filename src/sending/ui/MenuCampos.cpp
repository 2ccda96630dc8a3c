/*
 * Builds the field popup from Personalizacao::itensMenuCampos, turning separator entries into
 * separators and every other entry into an action that inserts its marker.
 */
#include "sending/ui/MenuCampos.h"

#include "compose/Personalizacao.h"

#include <QMenu>

namespace MenuCampos {

QMenu* montar(QWidget* pai, const QStringList& cabecalhos, DestinoCampoPersonalizado& destino) {
    auto* menu = new QMenu(pai);
    menu->setObjectName(QStringLiteral("popCampos"));
    QFont f = menu->font();
    f.setPointSize(12);
    menu->setFont(f);
    for (const QString& item : Personalizacao::itensMenuCampos(cabecalhos)) {
        if (item == Personalizacao::kSeparador) {
            menu->addSeparator();
            continue;
        }
        QAction* a = menu->addAction(item);
        // destino is captured by reference, so it must outlive the menu.
        QObject::connect(a, &QAction::triggered, menu, [a, &destino] {
            destino.inserirCampo(Personalizacao::marcadorDoItem(a->text()));
        });
    }
    return menu;
}

} // namespace MenuCampos
