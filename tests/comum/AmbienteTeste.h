#pragma once

#include <QByteArray>
#include <QtGlobal>

// O ambiente de todo teste, posto antes de criar a aplicação: janelas sem tela, o motor
// web sem sandbox e sem GPU, e onde estão as fontes dos testes (os servidores de teste
// em tests/peers). O que já vier do ambiente prevalece.
inline void prepararAmbienteTeste() {
    auto padrao = [](const char* nome, const char* valor) {
        if (qEnvironmentVariableIsEmpty(nome))
            qputenv(nome, QByteArray(valor));
    };
    padrao("QT_QPA_PLATFORM", "offscreen");
    padrao("QTWEBENGINE_DISABLE_SANDBOX", "1");
    padrao("QTWEBENGINE_CHROMIUM_FLAGS", "--disable-gpu");
#ifdef VEXILO_FONTES_TESTE_PADRAO
    padrao("VEXILO_FONTES_TESTE", VEXILO_FONTES_TESTE_PADRAO);
#endif
}
