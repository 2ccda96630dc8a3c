#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// Pequenas rotinas de texto, tempo e criptografia do vexilo-servicos. Nada aqui lê de
// arquivo ou de rede.
namespace util {

std::string aparar(std::string_view s);
std::string minusculas(std::string_view s);
std::vector<std::string> dividir(std::string_view s, char separador);
bool comecaCom(std::string_view s, std::string_view prefixo);
bool terminaCom(std::string_view s, std::string_view sufixo);

// Decodifica só os %XX (o "+" fica "+": os endereços do Vexilo não usam "+" por espaço).
// Um "%" sem dois dígitos hexadecimais atrás fica como está.
std::string decodificarPorcento(std::string_view s);
// Para pôr num endereço: tudo o que não é letra, algarismo ou "-._~" vira %XX.
std::string codificarPorcento(std::string_view s);
std::string escaparHtml(std::string_view s);

// Um valor que vai numa linha "nome=valor" separada por ";;" (ou por ";"): quebras de
// linha viram espaço e o separador não sobrevive dentro do valor.
std::string valorDeLinha(std::string_view s, std::string_view separador);

std::string hex(const unsigned char* dados, size_t n);
std::string hex(std::string_view dados);
// Bytes aleatórios do sistema (getrandom), em hexadecimal minúsculo.
std::string aleatorioHex(size_t bytes);
// Texto aleatório com o alfabeto dado.
std::string aleatorioDe(std::string_view alfabeto, size_t n);

// HMAC-SHA256 em hexadecimal minúsculo.
std::string hmacSha256Hex(std::string_view chave, std::string_view mensagem);
// Comparação que não entrega pelo tempo onde os textos diferem.
bool iguaisSeguro(std::string_view a, std::string_view b);

// Tempo de agora em segundos desde 1970 (UTC) e as partes locais (fuso do processo).
struct Instante {
    int64_t epoca = 0;
    std::string dataHora; // "yyyy-MM-dd hh:mm:ss"
    std::string data;     // "yyyy-MM-dd"
    int hora = 0, minuto = 0, segundo = 0;
};
Instante agora();
Instante instanteDe(int64_t epoca);
std::string isoUtcAgora(); // para o registro de pedidos

bool somenteDigitos(std::string_view s);
// Inteiro decimal sem sinal dentro do limite; false quando não é um.
bool lerInteiro(std::string_view s, int64_t& valor, int64_t maximo = INT64_MAX);

} // namespace util
