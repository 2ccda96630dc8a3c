#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <vector>

// Tudo o que o administrador ajusta, num arquivo de linhas "chave = valor" (comentários
// com "#"). Sem arquivo, valem os padrões abaixo: 127.0.0.1:8080 e a pasta "dados" ao
// lado do programa.
struct Configuracao {
    std::string endereco = "127.0.0.1";
    int porta = 8080;
    std::string dados;                // pasta dos dados; vazio = "dados" ao lado do programa
    std::string enderecoPublico;      // como a internet chega aqui; vazio = http://endereco:porta
    std::set<std::string> proxies;    // só deles vale o X-Forwarded-For
    int linhas = 64;                  // conexões atendidas ao mesmo tempo
    std::string geoip;                // arquivo .mmdb (libmaxminddb); vazio = sem cidade/país
    std::string fusoHorario;          // vazio = o do sistema
    std::string sincronia = "NORMAL"; // FULL: resiste também à queda de energia

    // Limites de cada pedido
    int64_t limiteCorpoKb = 64;
    int64_t limiteUploadValidacaoMb = 32;
    int64_t limiteZipEntradas = 4;
    int64_t limiteZipDescompactadoMb = 64;
    int64_t limiteEnderecos = 2000000;
    int64_t limiteLinha = 512;
    int64_t limiteCadastrosIpHora = 30;
    int64_t limiteDescadastrosUsuario = 200000;
    int64_t limiteEventosDownload = 5000;

    // Imagens
    int64_t imagensMaxArquivos = 20;
    int64_t imagensMaxKb = 11000;
    int64_t imagemMaxKb = 5000;

    // Guarda dos dados
    int64_t rastreamentoDiasDescarte = 5;
    int64_t rastreamentoDiasGuarda = 60;
    int64_t validacaoHorasGuarda = 24;
    int64_t validacoesSimultaneas = 2;

    // Validação
    std::string dns; // "ip:porta" do servidor de nomes; vazio = o do sistema
    int64_t dnsTempoMs = 3000;
    int64_t dnsLinhas = 32;
    std::set<std::string> cctldNeutros = {"io", "co", "me", "tv", "ai", "fm"};

    // Lê o arquivo por cima dos padrões. Falso com a linha do problema em `erro`.
    bool lerArquivo(const std::string& caminho, std::string& erro);
    // O que falta depois de ler tudo: a pasta de dados e o endereço público.
    void completar(const std::string& pastaPrograma);
    std::string base() const; // endereço público sem "/" no fim
};

// O texto de --help.
std::string textoAjuda();

// Argumentos da linha de comando. Falso com a mensagem em `erro`; `sair` quando o
// pedido foi só a ajuda.
struct Argumentos {
    std::string config; // --config; vazio = /etc/vexilo-servicos.conf se existir
    bool configDada = false;
    int porta = -1;
    std::string dados;
    std::string enderecoPublico;
    bool ajuda = false;
};
bool lerArgumentos(int argc, char** argv, Argumentos& a, std::string& erro);
