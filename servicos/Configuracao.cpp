/*
 * Loads the server settings from a key=value file into Configuracao, using a table that maps each
 * key to a function that validates the value and stores it. Numeric keys share one range-checked
 * parser, and list keys become lowercase sets. completar fills in a default data folder, base
 * derives the public base URL, and textoAjuda and lerArgumentos cover the command line.
 */
#include "Configuracao.h"

#include "Util.h"

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>

namespace {

// The maximum is passed to util::lerInteiro and the minimum is checked here; the destination is
// written only on success.
bool lerNumero(const std::string& v, int64_t& destino, int64_t minimo, int64_t maximo) {
    int64_t n = 0;
    if (!util::lerInteiro(v, n, maximo) || n < minimo)
        return false;
    destino = n;
    return true;
}

// Items are split on commas, trimmed, and dropped when empty, and the set removes duplicates; for
// example "A, b,,a" gives {"a","b"}.
std::set<std::string> lerLista(const std::string& v) {
    std::set<std::string> r;
    for (const std::string& item : util::dividir(v, ','))
        if (const std::string t = util::aparar(item); !t.empty())
            r.insert(util::minusculas(t));
    return r;
}

} // namespace

bool Configuracao::lerArquivo(const std::string& caminho, std::string& erro) {
    std::ifstream f(caminho);
    if (!f) {
        erro = "não foi possível ler " + caminho;
        return false;
    }
    using Leitor = std::function<bool(const std::string&)>;
    // The returned reader holds a reference to its destination, so every target must outlive the
    // map; all of them are members or locals of this call.
    const auto numero = [](int64_t& d, int64_t mi, int64_t ma) -> Leitor {
        return [&d, mi, ma](const std::string& v) { return lerNumero(v, d, mi, ma); };
    };
    // porta and linhas are int fields, so they are parsed into int64 copies seeded with their
    // current values and copied back only when the whole file succeeds. Fields that other keys set
    // directly stay changed even if a later line fails.
    int64_t porta64 = porta, linhas64 = linhas;
    const std::map<std::string, Leitor> chaves = {
        {"endereco",
         [this](const std::string& v) {
             // An empty address is rejected.
             endereco = v;
             return !v.empty();
         }},
        {"porta", numero(porta64, 0, 65535)},
        {"dados",
         [this](const std::string& v) {
             dados = v;
             return true;
         }},
        {"endereco_publico",
         [this](const std::string& v) {
             enderecoPublico = v;
             return true;
         }},
        {"proxies",
         [this](const std::string& v) {
             // Each occurrence replaces the whole set, so when a key repeats, its last line wins.
             proxies = lerLista(v);
             return true;
         }},
        {"linhas", numero(linhas64, 4, 4096)},
        {"geoip",
         [this](const std::string& v) {
             geoip = v;
             return true;
         }},
        {"fuso_horario",
         [this](const std::string& v) {
             fusoHorario = v;
             return true;
         }},
        {"sincronia",
         [this](const std::string& v) {
             // Only the exact uppercase words are accepted, the same two that Conexao
             // distinguishes.
             sincronia = v;
             return v == "FULL" || v == "NORMAL";
         }},
        {"limite_corpo_kb", numero(limiteCorpoKb, 1, 1 << 20)},
        {"limite_upload_validacao_mb", numero(limiteUploadValidacaoMb, 1, 4096)},
        {"limite_zip_entradas", numero(limiteZipEntradas, 1, 1000)},
        {"limite_zip_descompactado_mb", numero(limiteZipDescompactadoMb, 1, 16384)},
        {"limite_enderecos", numero(limiteEnderecos, 1, 100000000)},
        {"limite_linha", numero(limiteLinha, 16, 100000)},
        {"limite_cadastros_ip_hora", numero(limiteCadastrosIpHora, 0, 1000000)},
        {"limite_descadastros_usuario", numero(limiteDescadastrosUsuario, 1, 100000000)},
        {"limite_eventos_download", numero(limiteEventosDownload, 1, 10000000)},
        {"imagens_max_arquivos", numero(imagensMaxArquivos, 0, 1000000)},
        {"imagens_max_kb", numero(imagensMaxKb, 0, 100000000)},
        {"imagem_max_kb", numero(imagemMaxKb, 1, 1000000)},
        {"rastreamento_dias_descarte", numero(rastreamentoDiasDescarte, 0, 36500)},
        {"rastreamento_dias_guarda", numero(rastreamentoDiasGuarda, 1, 36500)},
        {"validacao_horas_guarda", numero(validacaoHorasGuarda, 1, 100000)},
        {"validacoes_simultaneas", numero(validacoesSimultaneas, 1, 64)},
        {"dns",
         [this](const std::string& v) {
             dns = v;
             return true;
         }},
        {"dns_tempo_ms", numero(dnsTempoMs, 100, 60000)},
        {"dns_linhas", numero(dnsLinhas, 1, 1024)},
        {"cctld_neutros",
         [this](const std::string& v) {
             cctldNeutros = lerLista(v);
             return true;
         }},
    };
    std::string linha;
    int numeroLinha = 0;
    while (std::getline(f, linha)) {
        ++numeroLinha;
        // A '#' anywhere starts a comment, so no value can contain one.
        if (const size_t c = linha.find('#'); c != std::string::npos)
            linha.erase(c);
        linha = util::aparar(linha);
        if (linha.empty())
            continue;
        const size_t igual = linha.find('=');
        // When the line has no '=', substr(0, npos) takes the whole line as the key, and the check
        // below reports it as unknown.
        const std::string chave = util::aparar(linha.substr(0, igual));
        const std::string valor =
            igual == std::string::npos ? "" : util::aparar(linha.substr(igual + 1));
        const auto it = chaves.find(chave);
        // Errors cite the path and a 1-based line number, for example "x.conf:3: ".
        const std::string onde = caminho + ":" + std::to_string(numeroLinha) + ": ";
        if (igual == std::string::npos || it == chaves.end()) {
            erro = onde + "chave desconhecida \"" + chave + "\"";
            return false;
        }
        if (!it->second(valor)) {
            erro = onde + "valor inválido para " + chave + ": \"" + valor + "\"";
            return false;
        }
    }
    // The ranges 0..65535 and 4..4096 make these narrowings exact.
    porta = int(porta64);
    linhas = int(linhas64);
    return true;
}

void Configuracao::completar(const std::string& pastaPrograma) {
    if (dados.empty())
        dados = (std::filesystem::path(pastaPrograma) / "dados").string();
}

std::string Configuracao::base() const {
    std::string b = enderecoPublico;
    if (b.empty()) {
        const bool v6 = endereco.find(':') != std::string::npos;
        b = "http://" + (v6 ? "[" + endereco + "]" : endereco) + ":" + std::to_string(porta);
    }
    while (!b.empty() && b.back() == '/')
        b.pop_back();
    return b;
}

std::string textoAjuda() {
    return R"(Uso: vexilo-servicos [opções]

Os serviços online do Vexilo num só programa: rastreamento de aberturas e cliques
(/tag/...), descadastramento (/sair...), validação de listas (/proc.jsp) e imagens
(/img/...).

Opções:
  --config ARQUIVO         arquivo de configuração (padrão: /etc/vexilo-servicos.conf,
                           quando existe; sem ele, 127.0.0.1:8080 e a pasta "dados" ao
                           lado do programa)
  --porta N                porta de escuta (0 = uma livre, mostrada na saída)
  --dados PASTA            pasta dos dados (banco, imagens, listas em validação)
  --endereco-publico URL   endereço pelo qual a internet chega aqui (https://...)
  --help                   mostra esta ajuda

Cada pedido atendido vira uma linha na saída padrão. SIGTERM ou SIGINT encerram sem
perder nenhum evento já respondido. Veja servicos/README.md para as chaves do arquivo.
)";
}

// Arguments are read left to right, so a repeated option overwrites the earlier one. --help only
// sets a flag and parsing continues.
bool lerArgumentos(int argc, char** argv, Argumentos& a, std::string& erro) {
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // valor consumes the next argument by advancing the loop index, and fails when the option
        // is the last argument.
        const auto valor = [&](std::string& destino) {
            if (i + 1 >= argc) {
                erro = "falta o valor de " + arg;
                return false;
            }
            destino = argv[++i];
            return true;
        };
        if (arg == "--help" || arg == "-h") {
            a.ajuda = true;
        } else if (arg == "--config") {
            if (!valor(a.config))
                return false;
            // configDada records that the path was given explicitly rather than taken from a
            // default.
            a.configDada = true;
        } else if (arg == "--porta") {
            std::string v;
            if (!valor(v))
                return false;
            int64_t n = 0;
            if (!util::lerInteiro(v, n, 65535)) {
                erro = "porta inválida: " + v;
                return false;
            }
            a.porta = int(n);
        } else if (arg == "--dados") {
            if (!valor(a.dados))
                return false;
        } else if (arg == "--endereco-publico") {
            if (!valor(a.enderecoPublico))
                return false;
        } else {
            erro = "opção desconhecida: " + arg + " (veja --help)";
            return false;
        }
    }
    return true;
}
