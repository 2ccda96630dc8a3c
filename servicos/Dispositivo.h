#pragma once

#include <string>
#include <string_view>

// O que dá para dizer do visitante pelo user agent. As classes de dispositivo são as que
// a janela de estatísticas mostra na pizza: "Desktop", "Android", "iPhone", "Tablet",
// "Celular" (outros celulares), "Proxy de e-mail" (o Gmail e o Yahoo buscam as imagens
// por um servidor deles: não se sabe o aparelho), "Robô" e "Outro". Vazio quando não
// veio user agent nenhum.
struct InfoAgente {
    std::string navegador;
    std::string dispositivo;
    std::string so;
};

InfoAgente classificarAgente(std::string_view userAgent);
