/*
 * Runs the image service. proc is a form endpoint that registers users and then uploads, lists,
 * counts, deletes or touches images, and servir returns a stored file. Every proc action except
 * registration first checks the iduser/idhd pair and its secret. enviar checks the size, the real
 * format and the quota, then inserts the row and writes the file inside one transaction. Files on
 * disk are named by the numeric row id, and servir maps the public id_file back to it.
 */
#include "Imagens.h"

#include "Util.h"

#include <filesystem>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

namespace {

constexpr uint32_t kMaxLado = 10000;

// Big-endian 16-bit read at p. The caller must already know that p+1 is inside d.
uint32_t be16(std::string_view d, size_t p) {
    return (uint32_t(uint8_t(d[p])) << 8) | uint8_t(d[p + 1]);
}
uint32_t be32(std::string_view d, size_t p) {
    return (be16(d, p) << 16) | be16(d, p + 2);
}
// Little-endian read, because GIF stores its dimensions low byte first.
uint32_t le16(std::string_view d, size_t p) {
    return (uint32_t(uint8_t(d[p + 1])) << 8) | uint8_t(d[p]);
}

// Requires FF D8 FF at the start. It then walks the segments until a frame header gives the size,
// and reaching the end without one rejects the data.
bool jpegValido(std::string_view d) {
    if (d.size() < 4 || uint8_t(d[0]) != 0xFF || uint8_t(d[1]) != 0xD8 || uint8_t(d[2]) != 0xFF)
        return false;
    // Percorre os segmentos até achar o quadro (SOFn) com as dimensões.
    size_t p = 2;
    // Four bytes are needed for a marker plus its length, so a truncated tail ends the walk.
    while (p + 4 <= d.size()) {
        if (uint8_t(d[p]) != 0xFF)
            return false;
        const uint8_t marca = uint8_t(d[p + 1]);
        // An extra 0xFF is fill before a marker. Stepping one byte keeps p on the next FF.
        if (marca == 0xFF) {
            ++p;
            continue;
        }
        // These markers have no length field, so only their two bytes are skipped.
        if (marca == 0xD8 || marca == 0x01 || (marca >= 0xD0 && marca <= 0xD7)) {
            p += 2;
            continue;
        }
        // The length counts its own two bytes but not the marker, which is why the jump is 2 +
        // tamanho.
        const uint32_t tamanho = be16(d, p + 2);
        if (tamanho < 2 || p + 2 + tamanho > d.size())
            return false;
        // C0–CF are frame markers, except C4, C8 and CC, which share the range but carry other
        // data.
        const bool quadro =
            marca >= 0xC0 && marca <= 0xCF && marca != 0xC4 && marca != 0xC8 && marca != 0xCC;
        if (quadro) {
            if (tamanho < 7)
                return false;
            // The frame segment holds length(2), precision(1), height(2) and width(2). For
            // example, FF C0 00 11 08 01 E0 02 80 gives height 480 and width 640. tamanho >= 7
            // together with the bound above keeps p+8 inside d.
            const uint32_t altura = be16(d, p + 5), largura = be16(d, p + 7);
            return altura > 0 && largura > 0 && altura <= kMaxLado && largura <= kMaxLado;
        }
        p += 2 + tamanho;
    }
    return false;
}

bool pngValido(std::string_view d) {
    static const std::string_view assinatura("\x89PNG\r\n\x1a\n", 8);
    // 33 bytes is the 8-byte signature plus the IHDR chunk: length 4, type 4, 13 data bytes and a
    // 4-byte CRC. Width is at 16 and height at 20.
    if (d.size() < 33 || d.substr(0, 8) != assinatura || d.substr(12, 4) != "IHDR" ||
        be32(d, 8) != 13)
        return false;
    const uint32_t largura = be32(d, 16), altura = be32(d, 20);
    return largura > 0 && altura > 0 && largura <= kMaxLado && altura <= kMaxLado;
}

bool gifValido(std::string_view d) {
    // 14 bytes covers the header, the width and height at 6 and 8, and the final ';' trailer.
    if (d.size() < 14 || (d.substr(0, 6) != "GIF87a" && d.substr(0, 6) != "GIF89a"))
        return false;
    const uint32_t largura = le16(d, 6), altura = le16(d, 8);
    return largura > 0 && altura > 0 && largura <= kMaxLado && altura <= kMaxLado &&
           d.back() == ';';
}

// Accepts the same characters as the /img/get route regex, so a kept client id can always be
// served.
bool idAceitavel(const std::string& s, size_t maximo) {
    if (s.empty() || s.size() > maximo)
        return false;
    for (char c : s)
        if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')))
            return false;
    return true;
}

bool mesmaFamilia(const std::string& a, const std::string& b) {
    // "jpeg" and "jpg" count as one extension, and every other pair must match exactly.
    const auto f = [](const std::string& e) { return e == "jpeg" ? std::string("jpg") : e; };
    return f(a) == f(b);
}

const char* tipoMime(const std::string& ext) {
    if (ext == "png")
        return "image/png";
    if (ext == "gif")
        return "image/gif";
    return "image/jpeg";
}

// Nome original para a lista: sem quebras e sem os separadores da linha.
std::string nomeLimpo(std::string s) {
    // The 200-byte cap bounds what an action 2 reply repeats for each row.
    if (s.size() > 200)
        s.resize(200);
    for (char& c : s)
        if (c == ';' || c == '=' || c == '\r' || c == '\n' || c == '\0')
            c = '_';
    return s;
}

} // namespace

// The checks run in the order JPEG, PNG, GIF, and the first match wins.
std::string tipoImagem(std::string_view dados) {
    if (jpegValido(dados))
        return "jpg";
    if (pngValido(dados))
        return "png";
    if (gifValido(dados))
        return "gif";
    return {};
}

std::string codificarAcentos(std::string_view s) {
    static const std::string_view letras =
        "\xC1\xC9\xCD\xD3\xDA\xE1\xE9\xED\xF3\xFA\xC7\xE7\xC0\xC8"
        "\xCC\xD2\xD9\xE0\xE8\xEC\xF2\xF9\xC3\xD5\xCA\xD4\xE3\xF5"
        "\xEA\xF4";
    static const char* digitos = "0123456789ABCDEF";
    std::string r;
    for (size_t i = 0; i < s.size(); ++i) {
        // Only pairs led by 0xC3 are candidates. The next byte plus 0x40 gives the single-byte
        // code, so 0xA9 becomes 0xE9, written as "=E9" if letras holds it. A 0xC3 at the very end
        // is copied unchanged.
        if (uint8_t(s[i]) == 0xC3 && i + 1 < s.size()) {
            const char codigo = char(uint8_t(s[i + 1]) + 0x40);
            if (letras.find(codigo) != std::string_view::npos) {
                r.push_back('=');
                r.push_back(digitos[uint8_t(codigo) >> 4]);
                r.push_back(digitos[uint8_t(codigo) & 15]);
                ++i;
                continue;
            }
        }
        r.push_back(s[i]);
    }
    return r;
}

Imagens::Imagens(Contexto& ctx, const std::string& pastaDados)
    : gCtx(ctx), gPasta((fs::path(pastaDados) / "imagens").string()) {
    // fs::create_directories throws if the folder cannot be made.
    fs::create_directories(gPasta);
}

std::string Imagens::caminho(int64_t id, const std::string& ext) const {
    // O nome do arquivo é o número dado pelo banco e a extensão tirada do conteúdo:
    // nada do que o pedido manda vira caminho.
    return (fs::path(gPasta) / (std::to_string(id) + "." + ext)).string();
}

void Imagens::registrarRotas(httplib::Server& s) {
    s.Post("/img/proc.php",
           [this](const httplib::Request& q, httplib::Response& r) { proc(q, r); });
    // The two groups become matches[1] (id_file) and matches[2] (extension) in servir.
    s.Get(R"(/img/get/([A-Za-z0-9]{1,64})\.([A-Za-z]{3,4}))",
          [this](const httplib::Request& q, httplib::Response& r) { servir(q, r); });
}

void Imagens::proc(const httplib::Request& req, httplib::Response& res) {
    const auto texto = [&](int status, const std::string& t) {
        responderTexto(res, status, codificarAcentos(t));
    };
    try {
        const std::string action = campo(req, "action");
        const std::string iduser = campo(req, "iduser");
        const std::string idhd = campo(req, "idhd");
        // Both ids are checked before any action, registration included.
        if (!util::somenteDigitos(iduser) || iduser.size() > 20 || !util::somenteDigitos(idhd) ||
            idhd.size() > 20) {
            texto(400, "Identificação inválida: informe o WhatsApp e o número do disco.");
            return;
        }
        if (action == "6") {
            if (!gCtx.cadastros.permitir(gCtx.ipCliente(req))) {
                texto(429, "Muitos cadastros deste endereço; tente mais tarde.");
                return;
            }
            const std::string segredo = util::aleatorioHex(32);
            auto a = gCtx.banco.acessar();
            Comando c = a->preparar("INSERT INTO imagens_usuarios (iduser, idhd, segredo, criado) "
                                    "VALUES (?1, ?2, ?3, ?4) ON CONFLICT DO NOTHING");
            c.ligar(1, iduser).ligar(2, idhd).ligar(3, segredo).ligar(4, util::agora().dataHora);
            c.executar();
            // No changed row means the pair is already registered, so no secret is handed out.
            if (a->alteradas() == 0) {
                texto(409,
                      "Este WhatsApp já está cadastrado neste computador no serviço de imagens.");
                return;
            }
            texto(200, iduser + "\r\n" + segredo + "\r\n");
            return;
        }
        // "12" sorts between "1" and "5", so the size check is what limits action to one
        // character. An empty action sorts below "1" and is rejected.
        if (action < "1" || action > "5" || action.size() != 1) {
            texto(400, "Ação desconhecida.");
            return;
        }
        {
            auto a = gCtx.banco.acessar();
            Comando c =
                a->preparar("SELECT segredo FROM imagens_usuarios WHERE iduser = ?1 AND idhd = ?2");
            c.ligar(1, iduser).ligar(2, idhd);
            // A missing pair and a wrong secret get the same 403.
            if (!c.proxima() || !util::iguaisSeguro(c.texto(0), campo(req, "segredo"))) {
                texto(403, "Usuário ou segredo inválido no serviço de imagens.");
                return;
            }
        }
        if (action == "1") {
            enviar(req, res, iduser, idhd);
            return;
        }
        auto a = gCtx.banco.acessar();
        if (action == "2") {
            Comando c = a->preparar("SELECT id_file, nome_original, cadastro, extensao, bytes "
                                    "FROM imagens WHERE iduser = ?1 AND idhd = ?2 ORDER BY id");
            c.ligar(1, iduser).ligar(2, idhd);
            std::string corpo;
            // One line per image, with ';' between fields. tamanho_kb uses 1000-byte units with a
            // floor of 1: 999 bytes shows 1 and 2500 shows 2.
            while (c.proxima())
                corpo +=
                    "id_file=" + c.texto(0) + ";nome_original=" + nomeLimpo(c.texto(1)) +
                    ";cadastro=" + c.texto(2) + ";extensao_imagem=" + c.texto(3) +
                    ";tamanho_kb=" + std::to_string(std::max<int64_t>(1, c.inteiro(4) / 1000)) +
                    "\r\n";
            texto(200, corpo);
        } else if (action == "3") {
            // Each file is rounded the same way as in the list, so size equals the sum of
            // tamanho_kb there.
            Comando c = a->preparar("SELECT count(*), coalesce(sum(max(bytes / 1000, 1)), 0) "
                                    "FROM imagens WHERE iduser = ?1 AND idhd = ?2");
            c.ligar(1, iduser).ligar(2, idhd);
            c.proxima();
            texto(200, "num=" + std::to_string(c.inteiro(0)) +
                           "\r\nsize=" + std::to_string(c.inteiro(1)) + "\r\n");
        } else if (action == "4") {
            const std::string idfile = campo(req, "idfile");
            Comando c = a->preparar("SELECT id, extensao FROM imagens WHERE id_file = ?1 AND "
                                    "iduser = ?2 AND idhd = ?3");
            // The match also includes iduser and idhd, so a user can delete only their own files.
            c.ligar(1, idfile).ligar(2, iduser).ligar(3, idhd);
            if (!c.proxima()) {
                texto(404, "Arquivo não encontrado.");
                return;
            }
            const int64_t id = c.inteiro(0);
            const std::string ext = c.texto(1);
            a->preparar("DELETE FROM imagens WHERE id = ?1").ligar(1, id).executar();
            std::error_code e;
            // The file is named by its content type, which is "jpg" even when the row keeps
            // "jpeg". Removal errors are ignored.
            fs::remove(caminho(id, ext == "jpeg" ? "jpg" : ext), e);
            texto(200, "Arquivo excluído.");
        } else {
            const util::Instante agora = util::agora();
            a->preparar(
                 "UPDATE imagens_usuarios SET ultimo_uso = ?1 WHERE iduser = ?2 AND idhd = ?3")
                .ligar(1, agora.dataHora)
                .ligar(2, iduser)
                .ligar(3, idhd)
                .executar();
            texto(200, "Último uso registrado em " + agora.dataHora + ".");
        }
    } catch (const ErroBanco&) {
        // Database errors from every action, including enviar, become a 503.
        responderTexto(res, 503, "Banco indisponível.");
    }
}

void Imagens::enviar(const httplib::Request& req, httplib::Response& res, const std::string& iduser,
                     const std::string& idhd) {
    const auto texto = [&](int status, const std::string& t) {
        responderTexto(res, status, codificarAcentos(t));
    };
    if (!req.has_file("imagem")) {
        texto(400, "Falta o arquivo da imagem.");
        return;
    }
    const httplib::MultipartFormData arquivo = req.get_file_value("imagem");
    const std::string& dados = arquivo.content;
    // Limits are in 1000-byte units: with imagemMaxKb 500, 500000 bytes pass and 500001 are
    // rejected.
    if (int64_t(dados.size()) > gCtx.cfg.imagemMaxKb * 1000) {
        texto(413, "A imagem passa do limite de " + std::to_string(gCtx.cfg.imagemMaxKb) + " kb.");
        return;
    }
    const std::string tipo = tipoImagem(dados);
    if (tipo.empty()) {
        texto(415,
              "Formato de arquivo não suportado: o conteúdo não é uma imagem JPG, PNG ou GIF.");
        return;
    }
    const std::string pedida = util::minusculas(campo(req, "extensao"));
    // The client's extension is kept only if it names the detected format. "jpeg" on JPEG content
    // stays "jpeg", while "png" on JPEG content is stored as "jpg".
    const std::string ext = mesmaFamilia(pedida, tipo) ? pedida : tipo;
    const int64_t kb = std::max<int64_t>(1, int64_t(dados.size()) / 1000);
    std::string idfile = campo(req, "idfile");
    std::string nome = campo(req, "nomeoriginal");
    if (nome.empty())
        nome = arquivo.filename;
    int64_t id = 0;
    {
        auto a = gCtx.banco.acessar();
        // The quota count, the id check, the insert and the file write all run inside this one
        // transaction.
        Conexao::Transacao t(a.c);
        Comando c = a->preparar("SELECT count(*), coalesce(sum(max(bytes / 1000, 1)), 0) "
                                "FROM imagens WHERE iduser = ?1 AND idhd = ?2");
        c.ligar(1, iduser).ligar(2, idhd);
        c.proxima();
        const int64_t num = c.inteiro(0), total = c.inteiro(1);
        // Rejects when the count is already at the limit or this file would push the total past
        // imagensMaxKb.
        if (num >= gCtx.cfg.imagensMaxArquivos || total + kb > gCtx.cfg.imagensMaxKb) {
            texto(403, "Total de arquivos: " + std::to_string(num) +
                           "\r\nEspaço total: " + std::to_string(total) +
                           " kb\r\nVocê atingiu o limite máximo de imagens (" +
                           std::to_string(gCtx.cfg.imagensMaxArquivos) +
                           ") ou o tamanho total de armazenamento.");
            return;
        }
        // O id do cliente serve quando é simples e ainda não existe; senão o serviço
        // escolhe um (a lista devolve o id valendo).
        Comando existe = a->preparar("SELECT 1 FROM imagens WHERE id_file = ?1");
        existe.ligar(1, idfile);
        // An id that is unusable or already taken is replaced by 8 letters from this alphabet plus
        // random hex. The reply returns whichever id is kept.
        if (!idAceitavel(idfile, 64) || existe.proxima())
            idfile = util::aleatorioDe("ABCDEFGHJKLMNPQRSTUVWXYZ", 8) + util::aleatorioHex(6);
        a->preparar("INSERT INTO imagens (id_file, iduser, idhd, nome_original, extensao, "
                    "cadastro, bytes) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7)")
            .ligar(1, idfile)
            .ligar(2, iduser)
            .ligar(3, idhd)
            .ligar(4, nomeLimpo(nome))
            .ligar(5, ext)
            .ligar(6, util::agora().dataHora)
            .ligar(7, int64_t(dados.size()))
            .executar();
        id = a->ultimoId();
        // A linha só é confirmada depois que o arquivo está no lugar: uma imagem listada
        // sempre existe.
        const std::string destino = caminho(id, tipo);
        // The file is written under a .tmp name and then renamed, so servir finds either no file
        // or a complete one.
        const std::string tmp = destino + ".tmp";
        {
            std::ofstream f(tmp, std::ios::binary | std::ios::trunc);
            f.write(dados.data(), std::streamsize(dados.size()));
            f.flush();
            // Returning here, or after a failed rename, skips confirmar, so the inserted row is
            // never confirmed.
            if (!f) {
                texto(503, "A imagem não pôde ser guardada.");
                return;
            }
        }
        std::error_code e;
        fs::rename(tmp, destino, e);
        if (e) {
            fs::remove(tmp, e);
            texto(503, "A imagem não pôde ser guardada.");
            return;
        }
        t.confirmar();
    }
    texto(200, "Arquivo enviado com sucesso. ID: " + idfile);
}

void Imagens::servir(const httplib::Request& req, httplib::Response& res) {
    // Both groups passed the route regex. The extension is lowercased before it is compared.
    const std::string idfile = req.matches[1].str();
    const std::string pedida = util::minusculas(req.matches[2].str());
    int64_t id = 0;
    std::string ext;
    try {
        auto a = gCtx.banco.acessar();
        Comando c = a->preparar("SELECT id, extensao FROM imagens WHERE id_file = ?1");
        c.ligar(1, idfile);
        if (!c.proxima()) {
            responderTexto(res, 404, "não encontrada");
            return;
        }
        id = c.inteiro(0);
        ext = c.texto(1);
    } catch (const ErroBanco&) {
        responderTexto(res, 503, "indisponível");
        return;
    }
    // A row stored as "png" requested as .jpg gives 404. "jpeg" and "jpg" answer for each other.
    if (!mesmaFamilia(pedida, ext)) {
        responderTexto(res, 404, "não encontrada");
        return;
    }
    const std::string tipo = ext == "jpeg" ? "jpg" : ext;
    std::ifstream f(caminho(id, tipo), std::ios::binary);
    if (!f) {
        responderTexto(res, 404, "não encontrada");
        return;
    }
    std::ostringstream s;
    s << f.rdbuf();
    res.status = 200;
    // The file may be cached for a day. nosniff and a CSP that allows nothing keep the response
    // limited to the declared image.
    res.set_header("Cache-Control", "public, max-age=86400");
    res.set_header("X-Content-Type-Options", "nosniff");
    res.set_header("Content-Security-Policy", "default-src 'none'");
    res.set_content(s.str(), tipoMime(tipo));
}
