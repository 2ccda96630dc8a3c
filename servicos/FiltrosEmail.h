#pragma once

#include <set>
#include <string>
#include <string_view>

// Os filtros da validação de listas que não precisam de rede. Cada endereço recebe um
// motivo só, o primeiro que se aplica nesta ordem: sintaxe, repetido, armadilha, outro
// país, empírico, site inexistente (este último depende do DNS, ver ResolvedorDns).
enum class Motivo { nenhum = 0, sintaxe, repetido, armadilha, internacional, empirico, dominio };

// O texto que vai depois do ";" no arquivo de rejeitados (o Vexilo o põe em #filtro).
const char* textoMotivo(Motivo m);

// Um endereço simples: uma "@", parte local de 1 a 64 caracteres permitidos (letras,
// algarismos e !#$%&'*+/=?^_`{|}~.-, sem ponto no começo, no fim ou dobrado), domínio
// com pelo menos dois rótulos de letras, algarismos e hífen (sem hífen nas pontas) e
// terminação de letras (ou xn--), no máximo 254 caracteres. Sem espaços, sem acentos.
bool sintaxeValida(std::string_view email);

// Endereços de papel e armadilhas: quem escreve para eles é marcado como spammer
// (abuse, spam, no-reply, postmaster...). Recebe a parte local em minúsculas.
bool armadilha(std::string_view local);

// Domínio de país que não é o Brasil: terminação de duas letras diferente de "br" e fora
// da lista de neutras (.io, .co, ... usados no mundo todo). Domínio em minúsculas.
bool outroPais(std::string_view dominio, const std::set<std::string>& neutros);

// Parte local que parece feita por máquina (ver README, "Filtro empírico"): uma sequência
// de 6 ou mais consoantes, uma sequência de 14 ou mais algarismos, ou um texto de 10 ou
// mais letras e algarismos que troca entre letra e algarismo 4 vezes ou mais e tem
// entropia de Shannon de 3,0 bits por caractere ou mais. Parte local em minúsculas.
bool empirico(std::string_view local);
double entropia(std::string_view s);
