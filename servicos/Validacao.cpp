/*
 * Runs list validation: a client registers a token and secret, uploads a ZIP of addresses, polls
 * progress, then asks for a filtered result to download. Each upload becomes a Trabalho held in
 * gTrabalhos by token and queued in gFila, both under gTrava. Worker threads started by the
 * constructor pop jobs in laco and call processar, which classifies addresses, resolves distinct
 * domains in parallel and saves the rejected ones to a .res file. A job's own trava guards its
 * error text, rejected list and files, while its counters and state are read without it. Database
 * rows carry job state across restarts.
 */
#include "Validacao.h"

#include "LeitorZip.h"
#include "Util.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <unordered_map>
#include <unordered_set>

namespace fs = std::filesystem;

namespace {

// Grava por inteiro ou nada: arquivo temporário e troca de nome.
bool gravarArquivo(const std::string& caminho, const std::string& conteudo) {
    // Writes to the path plus ".tmp", then renames it over the target, so readers see either the
    // old file or the complete new one. The stream closes at the end of the block, before the
    // rename.
    const std::string tmp = caminho + ".tmp";
    {
        std::ofstream f(tmp, std::ios::binary | std::ios::trunc);
        if (!f.write(conteudo.data(), std::streamsize(conteudo.size())))
            return false;
        f.flush();
        if (!f)
            return false;
    }
    std::error_code e;
    fs::rename(tmp, caminho, e);
    return !e;
}

// Reads the whole file in binary, and returns false only when the file cannot be opened.
bool lerArquivo(const std::string& caminho, std::string& conteudo) {
    std::ifstream f(caminho, std::ios::binary);
    if (!f)
        return false;
    std::ostringstream s;
    s << f.rdbuf();
    conteudo = s.str();
    return true;
}

// A token must be 1 to 64 ASCII letters or digits, and this is checked before any database query.
bool tokenAceitavel(const std::string& t) {
    if (t.empty() || t.size() > 64)
        return false;
    for (char c : t)
        if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')))
            return false;
    return true;
}

// Case-insensitive: "true", "TRUE" and "1" are true, and anything else, including a missing field,
// is false.
bool verdade(const std::string& v) {
    const std::string m = util::minusculas(v);
    return m == "true" || m == "1";
}

// progresso indexes this by the job's state value to build the first reply line.
const char* kEstados[] = {"FILA", "PROCESSANDO", "DONE", "ERRO"};

} // namespace

Validacao::Validacao(Contexto& ctx, const std::string& pastaDados)
    : gCtx(ctx), gPasta((fs::path(pastaDados) / "validacao").string()),
      gDns(ctx.cfg.dns, ctx.cfg.dnsTempoMs) {
    // Permissions are replaced with read, write and execute for the owner only.
    fs::create_directories(gPasta);
    fs::permissions(gPasta, fs::perms::owner_all, fs::perm_options::replace);
    // O que estava na fila ou em análise quando o serviço parou volta para a fila; o que
    // estava pronto volta do arquivo da análise.
    std::vector<PTrabalho> retomar;
    {
        auto a = gCtx.banco.acessar();
        Comando c = a->preparar("SELECT id, token, estado, coalesce(erro, '') FROM validacoes");
        while (c.proxima()) {
            auto t = std::make_shared<Trabalho>();
            t->id = c.inteiro(0);
            t->token = c.texto(1);
            const std::string estado = c.texto(2);
            t->erro = c.texto(3);
            if (estado == "DONE")
                t->estado = pronto;
            else if (estado == "ERRO")
                t->estado = falhou;
            else
                retomar.push_back(t);
            gTrabalhos[t->token] = t;
        }
    }
    // Finished jobs get their counts and rejected list back from the .res file. A job whose file
    // cannot be read is marked failed, so progress reports an error instead of an empty result.
    for (auto& [token, t] : gTrabalhos)
        if (t->estado == pronto && !lerAnalise(t))
            falhar(t, "a análise guardada não pôde ser lida; envie a lista de novo");
    for (const PTrabalho& t : retomar)
        gFila.push_back(t);
    // The validacoesSimultaneas workers start last, after the map and queue are fully built.
    for (int64_t i = 0; i < gCtx.cfg.validacoesSimultaneas; ++i)
        gLinhas.emplace_back([this] { laco(); });
}

Validacao::~Validacao() {
    parar();
}

// Sets the stop flag and cancels every job under gTrava, then wakes all workers. Each worker
// returns at its next wait even with jobs still queued, and running analyses stop at their next
// cancellation check. Clearing gLinhas makes the destructor's call a no-op after an explicit stop.
void Validacao::parar() {
    {
        std::lock_guard<std::mutex> trava(gTrava);
        gParar = true;
        for (auto& [token, t] : gTrabalhos)
            t->cancelar = true;
    }
    gTemTrabalho.notify_all();
    for (std::thread& l : gLinhas)
        if (l.joinable())
            l.join();
    gLinhas.clear();
}

std::string Validacao::caminho(int64_t id, const char* sufixo) const {
    // Só o número da análise, dado pelo banco, entra no nome.
    return (fs::path(gPasta) / (std::to_string(id) + sufixo)).string();
}

void Validacao::registrarRotas(httplib::Server& s) {
    // proc.jsp accepts both methods because the action field picks the operation; only the upload
    // (action 1) insists on POST.
    s.Get("/proc.jsp", [this](const httplib::Request& q, httplib::Response& r) { atender(q, r); });
    s.Post("/proc.jsp", [this](const httplib::Request& q, httplib::Response& r) { atender(q, r); });
    // The key must be 32 lowercase hex characters, the form aleatorioHex(16) produces in
    // resultado.
    s.Get(R"(/validacao/resultado/([0-9a-f]{32}))",
          [this](const httplib::Request& q, httplib::Response& r) { baixar(q, r); });
}

// The stored secret is compared in constant time, and an unknown token finds no row and fails.
bool Validacao::autorizado(const std::string& token, const std::string& segredo) {
    if (!tokenAceitavel(token))
        return false;
    auto a = gCtx.banco.acessar();
    Comando c = a->preparar("SELECT segredo FROM validacao_usuarios WHERE token = ?1");
    c.ligar(1, token);
    return c.proxima() && util::iguaisSeguro(c.texto(0), segredo);
}

void Validacao::atender(const httplib::Request& req, httplib::Response& res) {
    try {
        const std::string action = campo(req, "actionID");
        // Action 41 registers a new token and needs no credentials, only the per-address limit
        // kept by gCtx.cadastros.
        if (action == "41") {
            if (!gCtx.cadastros.permitir(gCtx.ipCliente(req))) {
                responderTexto(res, 429, "erro=muitos cadastros deste endereço; tente mais tarde");
                return;
            }
            // The token is 24 symbols from a 32-symbol alphabet without I, O, 0 and 1. Since 32
            // divides 256, aleatorioDe discards no bytes. The secret is 64 hex characters.
            const std::string token = util::aleatorioDe("ABCDEFGHJKLMNPQRSTUVWXYZ23456789", 24);
            const std::string segredo = util::aleatorioHex(32);
            auto a = gCtx.banco.acessar();
            a->preparar(
                 "INSERT INTO validacao_usuarios (token, segredo, criado) VALUES (?1, ?2, ?3)")
                .ligar(1, token)
                .ligar(2, segredo)
                .ligar(3, util::agora().dataHora)
                .executar();
            responderTexto(res, 200, token + "\r\n" + segredo + "\r\n");
            return;
        }
        const std::string token = campo(req, "token");
        // Credentials are checked before the action is known. Action 39 just reports the result as
        // true or false, while the known actions reply 403 when the check fails.
        const bool ok = autorizado(token, campo(req, "segredo"));
        if (action == "39") {
            responderTexto(res, 200, ok ? "true" : "false");
            return;
        }
        // An unknown action gets 400 even when the credentials are bad.
        if (action != "1" && action != "37" && action != "38" && action != "40") {
            responderTexto(res, 400, "ERRO: ação desconhecida");
            return;
        }
        if (!ok) {
            responderTexto(res, 403, "ERRO: token ou segredo inválido");
            return;
        }
        if (action == "1") {
            if (req.method != "POST") {
                responderTexto(res, 405, "ERRO: o envio é por POST");
                return;
            }
            receber(req, res, token);
        } else if (action == "37") {
            progresso(res, token);
        } else if (action == "38") {
            resultado(req, res, token);
        } else {
            // Action 40 deletes the token's job and answers true whether or not one existed.
            apagar(token);
            responderTexto(res, 200, "true");
        }
    } catch (const ErroBanco&) {
        responderTexto(res, 503, "ERRO: banco indisponível");
    }
}

// Removes every file an analysis can leave, including the temporaries of interrupted writes.
// Missing files are ignored through the error code.
void Validacao::apagarArquivos(int64_t id) {
    std::error_code e;
    for (const char* sufixo :
         {".zip", ".res", ".resultado", ".zip.tmp", ".res.tmp", ".resultado.tmp"})
        fs::remove(caminho(id, sufixo), e);
}

// The job leaves the map first so no new request can find it, and then its database row is
// deleted.
void Validacao::apagar(const std::string& token) {
    PTrabalho t;
    {
        std::lock_guard<std::mutex> trava(gTrava);
        const auto it = gTrabalhos.find(token);
        if (it != gTrabalhos.end()) {
            t = it->second;
            gTrabalhos.erase(it);
        }
    }
    {
        auto a = gCtx.banco.acessar();
        a->preparar("DELETE FROM validacoes WHERE token = ?1").ligar(1, token).executar();
    }
    if (t) {
        // A análise em andamento para; os arquivos dela somem quando ela soltar o ZIP.
        t->cancelar = true;
        // Taking the job's lock waits for processar to finish reading the ZIP, or for
        // gravarAnalise or resultado to finish their writes, before the files are removed.
        std::lock_guard<std::mutex> trava(t->trava);
        apagarArquivos(t->id);
    }
}

void Validacao::receber(const httplib::Request& req, httplib::Response& res,
                        const std::string& token) {
    if (!req.has_file("file")) {
        responderTexto(res, 400, "ERRO: falta o arquivo \"file\"");
        return;
    }
    const httplib::MultipartFormData arquivo = req.get_file_value("file");
    // The limit is in mebibytes: a setting of 50 allows 52,428,800 bytes.
    if (int64_t(arquivo.content.size()) > gCtx.cfg.limiteUploadValidacaoMb * 1024 * 1024) {
        responderTexto(res, 413, "ERRO: arquivo grande demais");
        return;
    }
    // Uma lista nova do mesmo token toma o lugar da anterior.
    apagar(token);
    auto t = std::make_shared<Trabalho>();
    t->token = token;
    {
        auto a = gCtx.banco.acessar();
        a->preparar("INSERT INTO validacoes (token, estado, epoca) VALUES (?1, 'FILA', ?2)")
            .ligar(1, token)
            .ligar(2, util::agora().epoca)
            .executar();
        // The row's id names the job's files, so the row must exist before the ZIP is written.
        t->id = a->ultimoId();
    }
    // If the write fails, the job is marked failed in the database but never enters the map or the
    // queue.
    if (!gravarArquivo(caminho(t->id, ".zip"), arquivo.content)) {
        falhar(t, "o arquivo não pôde ser guardado no servidor");
        responderTexto(res, 503, "ERRO: o arquivo não pôde ser guardado");
        return;
    }
    {
        // The job becomes visible and queued only after its ZIP is on disk, so workers only see
        // jobs whose file was written.
        std::lock_guard<std::mutex> trava(gTrava);
        gTrabalhos[token] = t;
        gFila.push_back(t);
    }
    gTemTrabalho.notify_one();
    responderTexto(res, 200, "OK");
}

void Validacao::progresso(httplib::Response& res, const std::string& token) {
    PTrabalho t;
    {
        std::lock_guard<std::mutex> trava(gTrava);
        const auto it = gTrabalhos.find(token);
        if (it != gTrabalhos.end())
            t = it->second;
    }
    // Uma linha só quebra o laço do Vexilo: ele mostra o erro em vez de esperar para
    // sempre.
    if (!t) {
        responderTexto(res, 200, "ERRO: nenhuma lista em validação para este token");
        return;
    }
    // The state is read once, so the reply reflects a single state even if a worker changes it
    // meanwhile.
    const int estado = t->estado;
    if (estado == falhou) {
        std::lock_guard<std::mutex> trava(t->trava);
        responderTexto(res, 200, "ERRO: " + t->erro);
        return;
    }
    const auto n = [&](Motivo m) { return std::to_string(t->contagem[size_t(m)].load()); };
    // The reply lines are, in order: state name, position, total, processed, then the counts of
    // repeated, empiric, syntax and international, two fixed zeros, then trap and invalid domain.
    // Each line ends in CRLF. The counters are read one by one without the job lock.
    std::string corpo = std::string(kEstados[estado]) + "\r\n" + std::to_string(t->posicao.load()) +
                        "\r\n" + std::to_string(t->total.load()) + "\r\n" +
                        std::to_string(t->processados.load()) + "\r\n" + n(Motivo::repetido) +
                        "\r\n" + n(Motivo::empirico) + "\r\n" + n(Motivo::sintaxe) + "\r\n" +
                        n(Motivo::internacional) + "\r\n0\r\n0\r\n" + n(Motivo::armadilha) +
                        "\r\n" + n(Motivo::dominio) + "\r\n";
    responderTexto(res, 200, corpo);
}

void Validacao::resultado(const httplib::Request& req, httplib::Response& res,
                          const std::string& token) {
    PTrabalho t;
    {
        std::lock_guard<std::mutex> trava(gTrava);
        const auto it = gTrabalhos.find(token);
        if (it != gTrabalhos.end())
            t = it->second;
    }
    // Only a finished analysis has a complete rejected list, so any other state, or no job at all,
    // gets 409.
    if (!t || t->estado != pronto) {
        responderTexto(res, 409, "ERRO: a análise não terminou");
        return;
    }
    // Indexed by Motivo values. A reason the request does not ask for stays false, and its
    // addresses are left out.
    std::array<bool, 7> usar{};
    usar[size_t(Motivo::repetido)] = verdade(campo(req, "considerRepeateds"));
    usar[size_t(Motivo::sintaxe)] = verdade(campo(req, "considerInvalids"));
    usar[size_t(Motivo::empirico)] = verdade(campo(req, "considerEmpiric"));
    usar[size_t(Motivo::armadilha)] = verdade(campo(req, "considerFiltered"));
    usar[size_t(Motivo::internacional)] = verdade(campo(req, "considerInternational"));
    usar[size_t(Motivo::dominio)] = verdade(campo(req, "considerInvalidDomain"));
    std::string texto;
    int64_t linhas = 0;
    {
        std::lock_guard<std::mutex> trava(t->trava);
        std::unordered_set<std::string> vistos;
        for (const auto& [email, motivo] : t->rejeitados) {
            // Addresses are deduplicated case-insensitively in the output too. Any ";" in an
            // address is blanked so each line keeps a single separator before textoMotivo's text.
            if (!usar[size_t(motivo)] || !vistos.insert(util::minusculas(email)).second)
                continue;
            texto += util::valorDeLinha(email, ";") + ";" + textoMotivo(motivo) + "\r\n";
            ++linhas;
        }
        // No matching address gives an empty 200 reply, with no file and no key.
        if (linhas == 0) {
            responderTexto(res, 200, "");
            return;
        }
        if (!gravarArquivo(caminho(t->id, ".resultado"), texto)) {
            responderTexto(res, 503, "ERRO: o resultado não pôde ser guardado");
            return;
        }
    }
    // Each request makes a new key and overwrites the stored one, so earlier download addresses
    // stop matching.
    const std::string chave = util::aleatorioHex(16);
    {
        auto a = gCtx.banco.acessar();
        a->preparar("UPDATE validacoes SET chave_resultado = ?1 WHERE id = ?2")
            .ligar(1, chave)
            .ligar(2, t->id)
            .executar();
    }
    const std::string n = std::to_string(linhas);
    // The line count is sent twice, followed by the full download address.
    responderTexto(res, 200,
                   "OK\r\n" + n + "\r\n" + n + "\r\n" + gCtx.cfg.base() + "/validacao/resultado/" +
                       chave + "\r\n");
}

// Looks the key up in the database, then serves the .resultado file. A missing row or a missing
// file gives 404.
void Validacao::baixar(const httplib::Request& req, httplib::Response& res) {
    int64_t id = 0;
    try {
        auto a = gCtx.banco.acessar();
        Comando c = a->preparar("SELECT id FROM validacoes WHERE chave_resultado = ?1");
        c.ligar(1, req.matches[1].str());
        if (!c.proxima()) {
            responderTexto(res, 404, "não encontrado");
            return;
        }
        id = c.inteiro(0);
    } catch (const ErroBanco&) {
        responderTexto(res, 503, "banco indisponível");
        return;
    }
    std::string texto;
    if (!lerArquivo(caminho(id, ".resultado"), texto)) {
        responderTexto(res, 404, "não encontrado");
        return;
    }
    responderTexto(res, 200, texto);
}

// Collects tokens whose upload is older than validacaoHorasGuarda hours (24 hours means 86,400
// seconds before now). The database access is released before apagar, which opens its own.
void Validacao::limpar() {
    std::vector<std::string> velhos;
    {
        auto a = gCtx.banco.acessar();
        Comando c = a->preparar("SELECT token FROM validacoes WHERE epoca < ?1");
        c.ligar(1, util::agora().epoca - gCtx.cfg.validacaoHorasGuarda * 3600);
        while (c.proxima())
            velhos.push_back(c.texto(0));
    }
    for (const std::string& token : velhos)
        apagar(token);
}

// ---- análise ---------------------------------------------------------------------------

void Validacao::laco() {
    for (;;) {
        PTrabalho t;
        {
            std::unique_lock<std::mutex> trava(gTrava);
            // Waits until there is work or a stop request, and a stop wins even with jobs still
            // queued.
            gTemTrabalho.wait(trava, [&] { return gParar || !gFila.empty(); });
            if (gParar)
                return;
            t = gFila.front();
            gFila.pop_front();
        }
        // A job cancelled while it waited in the queue is dropped here.
        if (t->cancelar)
            continue;
        processar(t);
    }
}

// The message is written under the job lock because progresso reads it there. The state is set
// afterwards, so a reader that sees falhou finds the message. Database errors are swallowed, which
// leaves the failure recorded only in memory.
void Validacao::falhar(const PTrabalho& t, const std::string& erro) {
    {
        std::lock_guard<std::mutex> trava(t->trava);
        t->erro = erro;
    }
    t->estado = falhou;
    try {
        auto a = gCtx.banco.acessar();
        a->preparar("UPDATE validacoes SET estado = 'ERRO', erro = ?1 WHERE id = ?2")
            .ligar(1, erro)
            .ligar(2, t->id)
            .executar();
    } catch (const ErroBanco&) {
    }
}

void Validacao::processar(const PTrabalho& t) {
    t->estado = processando;
    TextoZip zip;
    {
        std::lock_guard<std::mutex> trava(t->trava);
        // Holding the lock during the ZIP read lets apagar wait before removing the file. The
        // limits on entry count and unpacked size are passed in bytes.
        if (t->cancelar)
            return;
        zip = lerTextoZip(caminho(t->id, ".zip"), gCtx.cfg.limiteZipEntradas,
                          gCtx.cfg.limiteZipDescompactadoMb * 1024 * 1024);
    }
    if (!zip.ok) {
        falhar(t, zip.erro);
        return;
    }
    // As linhas: a primeira é o título da coluna quando não tem "@".
    std::vector<std::string> enderecos;
    {
        size_t inicio = 0;
        bool primeira = true;
        const std::string& s = zip.texto;
        // Splits on LF, and aparar drops any CR before it. Because the test uses <=, text without
        // a final newline keeps its last line, and the loop ends once inicio passes the end.
        while (inicio <= s.size()) {
            size_t fim = s.find('\n', inicio);
            if (fim == std::string::npos)
                fim = s.size();
            std::string linha = util::aparar(std::string_view(s).substr(inicio, fim - inicio));
            inicio = fim + 1;
            if (linha.empty())
                continue;
            if (primeira) {
                primeira = false;
                if (linha.find('@') == std::string::npos)
                    continue;
            }
            // Overlong lines are cut to limiteLinha characters and kept.
            if (int64_t(linha.size()) > gCtx.cfg.limiteLinha)
                linha.resize(size_t(gCtx.cfg.limiteLinha));
            // Going over limiteEnderecos fails the whole job; the list is not checked partially.
            if (int64_t(enderecos.size()) >= gCtx.cfg.limiteEnderecos) {
                falhar(t, "a lista passa do limite de " + std::to_string(gCtx.cfg.limiteEnderecos) +
                              " endereços");
                return;
            }
            enderecos.push_back(std::move(linha));
        }
    }
    // Frees the unpacked text, since the addresses are now held separately.
    zip.texto.clear();
    zip.texto.shrink_to_fit();

    const int64_t n = int64_t(enderecos.size());
    t->total = n;
    // motivo and dominioDe run parallel to enderecos. An empty domain means the address already
    // has a reason.
    std::vector<Motivo> motivo(static_cast<size_t>(n), Motivo::nenhum);
    std::vector<std::string> dominioDe(static_cast<size_t>(n));
    std::unordered_set<std::string> vistos;
    vistos.reserve(size_t(n));
    const auto contar = [&](Motivo m) { ++t->contagem[size_t(m)]; };
    for (int64_t i = 0; i < n; ++i) {
        // Cancellation is checked only at addresses 0, 1024, 2048 and so on.
        if ((i & 1023) == 0 && t->cancelar)
            return;
        const std::string& e = enderecos[size_t(i)];
        Motivo m = Motivo::nenhum;
        const std::string minusc = util::minusculas(e);
        const size_t arroba = minusc.find('@');
        // Reasons are tried in a fixed order and the first match wins: syntax, repeat, trap, other
        // country, empiric. Only syntactically valid addresses enter vistos, so the first valid
        // occurrence keeps its own classification and later copies become repeats.
        if (!sintaxeValida(e)) {
            m = Motivo::sintaxe;
        } else if (!vistos.insert(minusc).second) {
            m = Motivo::repetido;
        } else {
            const std::string_view local = std::string_view(minusc).substr(0, arroba);
            const std::string_view dominio = std::string_view(minusc).substr(arroba + 1);
            if (armadilha(local))
                m = Motivo::armadilha;
            else if (outroPais(dominio, gCtx.cfg.cctldNeutros))
                m = Motivo::internacional;
            else if (empirico(local))
                m = Motivo::empirico;
            else
                dominioDe[size_t(i)] = std::string(dominio);
        }
        motivo[size_t(i)] = m;
        if (m != Motivo::nenhum)
            contar(m);
        // posicao and processados advance together here, and posicao keeps advancing during the
        // DNS phase.
        t->posicao = i + 1;
        t->processados = i + 1;
    }

    // Os domínios distintos, consultados em paralelo.
    std::unordered_map<std::string, size_t> indice;
    std::vector<std::string> dominios;
    // indice maps each distinct domain to its slot in dominios and estados, in order of first
    // appearance.
    for (const std::string& d : dominioDe)
        if (!d.empty() && indice.emplace(d, dominios.size()).second)
            dominios.push_back(d);
    // The total grows by the number of domains, so progress covers both phases. For example, 1000
    // addresses over 40 domains give a total of 1040, and posicao reaches 1040 when every lookup
    // is done.
    t->total = n + int64_t(dominios.size());
    std::vector<ResolvedorDns::Estado> estados(dominios.size(),
                                               ResolvedorDns::Estado::desconhecido);
    std::atomic<size_t> proximo{0};
    // Uses no more threads than there are domains, and none when there are no domains.
    const size_t linhas = std::min<size_t>(size_t(gCtx.cfg.dnsLinhas), dominios.size());
    std::vector<std::thread> consultas;
    for (size_t l = 0; l < linhas; ++l)
        consultas.emplace_back([&] {
            // Each thread takes the next index with an atomic increment, so each domain is looked
            // up once and each estados slot is written by one thread only. Cancellation stops the
            // threads from taking new indexes.
            for (size_t i = proximo++; i < dominios.size() && !t->cancelar; i = proximo++) {
                estados[i] = gDns.consultar(dominios[i]);
                ++t->posicao;
            }
        });
    for (std::thread& c : consultas)
        c.join();
    // A cancelled job leaves without storing a result or changing its state.
    if (t->cancelar)
        return;

    std::vector<std::pair<std::string, Motivo>> rejeitados;
    for (int64_t i = 0; i < n; ++i) {
        Motivo m = motivo[size_t(i)];
        // Only a domain reported as inexistente rejects an address. A domain left desconhecido,
        // whether by a failed lookup or by cancellation, is accepted.
        if (m == Motivo::nenhum && !dominioDe[size_t(i)].empty() &&
            estados[indice[dominioDe[size_t(i)]]] == ResolvedorDns::Estado::inexistente) {
            m = Motivo::dominio;
            contar(m);
        }
        if (m != Motivo::nenhum)
            rejeitados.emplace_back(std::move(enderecos[size_t(i)]), m);
    }
    {
        // The list is moved in under the lock, so resultado and gravarAnalise never see a
        // half-built one.
        std::lock_guard<std::mutex> trava(t->trava);
        t->rejeitados = std::move(rejeitados);
    }
    if (!gravarAnalise(t)) {
        falhar(t, "a análise não pôde ser guardada no servidor");
        return;
    }
    try {
        auto a = gCtx.banco.acessar();
        a->preparar("UPDATE validacoes SET estado = 'DONE' WHERE id = ?1")
            .ligar(1, t->id)
            .executar();
    } catch (const ErroBanco&) {
    }
    // The state becomes pronto only after the .res file is written and the DONE update has been
    // attempted.
    t->estado = pronto;
}

bool Validacao::gravarAnalise(const PTrabalho& t) {
    // The header holds "v1", the total, the processed count and each count of contagem in index
    // order. Each following line holds one rejected address: the numeric reason, a tab and the
    // address. lerAnalise reads this exact layout.
    std::string s =
        "v1 " + std::to_string(t->total.load()) + " " + std::to_string(t->processados.load());
    for (const auto& c : t->contagem)
        s += " " + std::to_string(c.load());
    s += "\n";
    // The counts are atomics read before this point, while the list needs the lock.
    std::lock_guard<std::mutex> trava(t->trava);
    for (const auto& [email, motivo] : t->rejeitados)
        s += std::to_string(int(motivo)) + "\t" + email + "\n";
    return gravarArquivo(caminho(t->id, ".res"), s);
}

// Rebuilds a finished job. Any other version tag fails, and posicao is set to the total so
// progress shows the job complete. A header with fewer numbers leaves the remaining counts at 0,
// and lines without a tab or with a reason outside 0 to 6 are skipped.
bool Validacao::lerAnalise(const PTrabalho& t) {
    std::string s;
    if (!lerArquivo(caminho(t->id, ".res"), s))
        return false;
    std::istringstream in(s);
    std::string cabeca;
    if (!std::getline(in, cabeca))
        return false;
    std::istringstream c(cabeca);
    std::string versao;
    int64_t total = 0, processados = 0;
    c >> versao >> total >> processados;
    if (versao != "v1")
        return false;
    for (auto& n : t->contagem) {
        int64_t v = 0;
        c >> v;
        n = v;
    }
    t->total = total;
    t->posicao = total;
    t->processados = processados;
    std::string linha;
    std::lock_guard<std::mutex> trava(t->trava);
    while (std::getline(in, linha)) {
        const size_t tab = linha.find('\t');
        if (tab == std::string::npos)
            continue;
        int64_t m = 0;
        if (!util::lerInteiro(linha.substr(0, tab), m, 6))
            continue;
        // The address is everything after the first tab, so any tabs inside it are kept.
        t->rejeitados.emplace_back(linha.substr(tab + 1), Motivo(m));
    }
    return true;
}
