#pragma once

#include "database/Sqlite.h"

// Espera por trava curta durante um teste (o padrão é de segundos); a anterior volta no
// fim. Vale para as conexões abertas enquanto ela existe.
class EsperaTravaCurta {
public:
    explicit EsperaTravaCurta(int ms = 150) : gAntes(Sqlite::tempos()) {
        Sqlite::definirTempos({ms});
    }
    ~EsperaTravaCurta() { Sqlite::definirTempos(gAntes); }
    EsperaTravaCurta(const EsperaTravaCurta&) = delete;
    EsperaTravaCurta& operator=(const EsperaTravaCurta&) = delete;

private:
    Sqlite::Tempos gAntes;
};
