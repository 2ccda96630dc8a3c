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
#ifdef VEXILO_FONTES_TESTE_PADRAO
    // A tela sem tela tem 800 × 800 pixels; as janelas são feitas para a tela mais baixa
    // que os usuários têm, 1366 × 768, e é nela que os testes as abrem (o encaixe na tela
    // encolheria as janelas largas numa tela menor).
    if (qgetenv("QT_QPA_PLATFORM") == "offscreen")
        qputenv("QT_QPA_PLATFORM", QByteArray("offscreen:configfile=") +
                                       VEXILO_FONTES_TESTE_PADRAO + "/comum/tela-1366x768.json");
#endif
    padrao("QTWEBENGINE_DISABLE_SANDBOX", "1");
    padrao("QTWEBENGINE_CHROMIUM_FLAGS", "--disable-gpu");
#ifdef VEXILO_FONTES_TESTE_PADRAO
    padrao("VEXILO_FONTES_TESTE", VEXILO_FONTES_TESTE_PADRAO);
#endif
}
