/*
 * Application whose event dispatch catches handler exceptions: std::exception goes to tratar,
 * anything else to tratarDesconhecida.
 */
#include "VexiloApplication.h"

#include "core/GlobalExceptionManager.h"

#include <exception>

VexiloApplication::VexiloApplication(int& argc, char** argv) : QApplication(argc, argv) {}

bool VexiloApplication::notify(QObject* receptor, QEvent* evento) {
    try {
        return QApplication::notify(receptor, evento);
    } catch (const std::exception& e) {
        GlobalExceptionManager::tratar(e);
    } catch (...) {
        GlobalExceptionManager::tratarDesconhecida();
    }
    // o evento atual é abandonado; o programa segue
    return false;
}
