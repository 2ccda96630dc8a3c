/*
 * Serves the unsubscribe flow. A sender registers with user.php action=1 and gets a public code
 * and a secret; mail links carry the code; GET /sair shows a confirmation form, and POST /sair
 * records a row in descadastros. With the secret, proc.php action=2 lists the user's rows and
 * marks them delivered, and action=3 deletes the delivered ones. Each handler catches database
 * errors and answers 503.
 */
#include "Descadastro.h"

#include "Util.h"

namespace {

constexpr size_t kMaxEmail = 254;

// A loose check: not empty, at most 254 bytes, contains "@", no spaces, control bytes or DEL.
// Bytes 0x80 and above pass, so non-ASCII addresses are accepted.
bool emailAceitavel(const std::string& e) {
    if (e.empty() || e.size() > kMaxEmail || e.find('@') == std::string::npos)
        return false;
    for (unsigned char c : e)
        if (c < 0x21 || c == 0x7f)
            return false;
    return true;
}

// Accepts 1 to 64 ASCII letters and digits, a wider set than the 12-character codes that
// registration issues.
bool codigoAceitavel(const std::string& c) {
    if (c.empty() || c.size() > 64)
        return false;
    for (char ch : c)
        if (!((ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z') || (ch >= '0' && ch <= '9')))
            return false;
    return true;
}

// O pedido de descadastramento que veio no link: action=4, email, idlista, coduser.
struct PedidoSaida {
    // Stays false unless every check in lerPedido passes.
    bool valido = false;
    std::string email, codUser;
    int64_t idLista = 0;
};

PedidoSaida lerPedido(const httplib::Request& req) {
    PedidoSaida p;
    p.email = campo(req, "email");
    p.codUser = campo(req, "coduser");
    const std::string lista = campo(req, "idlista");
    // A non-numeric idlista, or one above 2^31-1, leaves the request invalid; an absent idlista
    // keeps 0 and is accepted.
    if (!lista.empty() && !util::lerInteiro(lista, p.idLista, 2147483647))
        return p;
    // The action must be exactly "4", both for the link opened by GET and for the one-click POST.
    p.valido = campo(req, "action") == "4" && emailAceitavel(p.email) && codigoAceitavel(p.codUser);
    return p;
}

std::string paginaInvalida() {
    return paginaHtml("Link de descadastramento inválido",
                      "<p>Este link de descadastramento não é válido ou está incompleto. Se "
                      "você quer deixar de receber as mensagens, responda ao remetente "
                      "pedindo o descadastramento.</p>");
}

} // namespace

// The "/sair/?" patterns make the trailing slash optional, so the form's post to "/sair" reaches
// confirmar.
void Descadastro::registrarRotas(httplib::Server& s) {
    s.Post("/sair/user.php",
           [this](const httplib::Request& q, httplib::Response& r) { usuario(q, r); });
    s.Post("/sair/proc.php",
           [this](const httplib::Request& q, httplib::Response& r) { proc(q, r); });
    s.Get("/sair/?", [this](const httplib::Request& q, httplib::Response& r) { pagina(q, r); });
    s.Post("/sair/?", [this](const httplib::Request& q, httplib::Response& r) { confirmar(q, r); });
}

// Only existence is checked: recipient pages carry the code but never the secret.
bool Descadastro::usuarioExiste(const std::string& codUser) {
    auto a = gCtx.banco.acessar();
    Comando c = a->preparar("SELECT 1 FROM descadastro_usuarios WHERE cod_user = ?1");
    c.ligar(1, codUser);
    return c.proxima();
}

bool Descadastro::autorizado(const std::string& codUser, const std::string& segredo) {
    auto a = gCtx.banco.acessar();
    Comando c = a->preparar("SELECT segredo FROM descadastro_usuarios WHERE cod_user = ?1");
    c.ligar(1, codUser);
    // An unknown code and a wrong secret both give false, so proc answers them with the same 403.
    return c.proxima() && util::iguaisSeguro(c.texto(0), segredo);
}

void Descadastro::usuario(const httplib::Request& req, httplib::Response& res) {
    try {
        const std::string action = campo(req, "action");
        const std::string email = campo(req, "email");
        if (action == "1") {
            if (!emailAceitavel(email)) {
                responderTexto(res, 400, "erro=e-mail inválido");
                return;
            }
            // The rate limit is checked only after the e-mail is accepted, so malformed requests
            // use none of the address's quota.
            if (!gCtx.cadastros.permitir(gCtx.ipCliente(req))) {
                responderTexto(res, 429, "erro=muitos cadastros deste endereço; tente mais tarde");
                return;
            }
            // Sem letras e algarismos que se confundem (O e 0, I e 1): o código vai para
            // links e, às vezes, é lido por gente.
            const std::string codigo = util::aleatorioDe("ABCDEFGHJKLMNPQRSTUVWXYZ23456789", 12);
            const std::string segredo = util::aleatorioHex(32);
            auto a = gCtx.banco.acessar();
            a->preparar("INSERT INTO descadastro_usuarios (cod_user, email, segredo, criado) "
                        "VALUES (?1, ?2, ?3, ?4)")
                .ligar(1, codigo)
                .ligar(2, email)
                .ligar(3, segredo)
                .ligar(4, util::agora().dataHora)
                .executar();
            // The reply is the code and then the secret, each ended by CRLF.
            responderTexto(res, 200, codigo + "\r\n" + segredo + "\r\n");
            return;
        }
        if (action == "2") {
            const std::string codigo = campo(req, "coduser");
            auto a = gCtx.banco.acessar();
            Comando c =
                a->preparar("SELECT email, segredo FROM descadastro_usuarios WHERE cod_user = ?1");
            c.ligar(1, codigo);
            // The stored e-mail is compared case-insensitively and the secret must match too; any
            // mismatch, including an unknown code, gets the same "not found" text with status 200.
            const bool confere = c.proxima() &&
                                 util::minusculas(c.texto(0)) == util::minusculas(email) &&
                                 util::iguaisSeguro(c.texto(1), campo(req, "segredo"));
            if (!confere) {
                responderTexto(res, 200, "erro=usuário não encontrado\r\n");
                return;
            }
            responderTexto(res, 200,
                           "cod_user=" + util::valorDeLinha(codigo, "") +
                               "\r\nemail=" + util::valorDeLinha(c.texto(0), "") + "\r\nerro=\r\n");
            return;
        }
        responderTexto(res, 400, "erro=ação desconhecida");
    } catch (const ErroBanco&) {
        responderTexto(res, 503, "erro=banco indisponível");
    }
}

void Descadastro::proc(const httplib::Request& req, httplib::Response& res) {
    try {
        const std::string action = campo(req, "action");
        const std::string codigo = campo(req, "coduser");
        // Unknown actions are refused with 400 before any database access.
        if (action != "2" && action != "3") {
            responderTexto(res, 400, "erro=ação desconhecida");
            return;
        }
        if (!autorizado(codigo, campo(req, "segredo"))) {
            responderTexto(res, 403, "erro=usuário ou segredo inválido");
            return;
        }
        auto a = gCtx.banco.acessar();
        if (action == "2") {
            // O que sai aqui fica marcado como entregue; o action=3 apaga só o marcado.
            // Um descadastramento que chega entre o download e a limpeza fica para a
            // próxima vez, em vez de sumir.
            std::string corpo;
            Conexao::Transacao t(a.c);
            Comando c = a->preparar("SELECT id_lista, email, datahora FROM descadastros "
                                    "WHERE cod_user = ?1 ORDER BY id");
            c.ligar(1, codigo);
            // One line per row, ordered by id: "id_lista=N;;email=...;;datahora=...". With no rows
            // the body is empty and the status still 200.
            while (c.proxima())
                corpo += "id_lista=" + std::to_string(c.inteiro(0)) +
                         ";;email=" + util::valorDeLinha(c.texto(1), ";;") +
                         ";;datahora=" + util::valorDeLinha(c.texto(2), ";;") + "\r\n";
            // Inside the transaction, this marks exactly the rows just read.
            a->preparar("UPDATE descadastros SET entregue = 1 WHERE cod_user = ?1")
                .ligar(1, codigo)
                .executar();
            t.confirmar();
            responderTexto(res, 200, corpo);
            return;
        }
        // Deletes only rows marked delivered, so a repeated action=3 with no new download deletes
        // nothing and still answers "ok".
        a->preparar("DELETE FROM descadastros WHERE cod_user = ?1 AND entregue = 1")
            .ligar(1, codigo)
            .executar();
        responderTexto(res, 200, "ok");
    } catch (const ErroBanco&) {
        responderTexto(res, 503, "erro=banco indisponível");
    }
}

void Descadastro::pagina(const httplib::Request& req, httplib::Response& res) {
    const PedidoSaida p = lerPedido(req);
    try {
        // A malformed link and an unknown user get the same 404 page.
        if (!p.valido || !usuarioExiste(p.codUser)) {
            responderHtml(res, 404, paginaInvalida());
            return;
        }
    } catch (const ErroBanco&) {
        responderTexto(res, 503, "Serviço indisponível. Tente de novo em alguns minutos.");
        return;
    }
    // Abrir o link não descadastra: leitores de e-mail e antivírus visitam os links
    // sozinhos. Só o botão (ou o POST de um clique do leitor) grava.
    const auto oculto = [](const char* nome, const std::string& valor) {
        // Values are HTML-escaped so that the e-mail taken from the link cannot close the
        // attribute. A missing idlista reaches the form as "0".
        return std::string("<input type=\"hidden\" name=\"") + nome + "\" value=\"" +
               util::escaparHtml(valor) + "\">";
    };
    const std::string corpo =
        "<p>Você quer deixar de receber as mensagens deste remetente no endereço <b>" +
        util::escaparHtml(p.email) + "</b>?</p><form method=\"post\" action=\"/sair\">" +
        oculto("action", "4") + oculto("email", p.email) +
        oculto("idlista", std::to_string(p.idLista)) + oculto("coduser", p.codUser) +
        "<button type=\"submit\">Confirmar descadastramento</button></form>";
    responderHtml(res, 200, paginaHtml("Descadastramento", corpo));
}

void Descadastro::confirmar(const httplib::Request& req, httplib::Response& res) {
    const PedidoSaida p = lerPedido(req);
    try {
        if (!p.valido || !usuarioExiste(p.codUser)) {
            responderHtml(res, 404, paginaInvalida());
            return;
        }
        auto a = gCtx.banco.acessar();
        Comando conta = a->preparar("SELECT count(*) FROM descadastros WHERE cod_user = ?1");
        conta.ligar(1, p.codUser);
        conta.proxima();
        // The count includes delivered rows until action=3 deletes them; at the cap new requests
        // get 503, and older rows are never dropped to make room.
        if (conta.inteiro(0) >= gCtx.cfg.limiteDescadastrosUsuario) {
            responderHtml(res, 503,
                          paginaHtml("Descadastramento não registrado",
                                     "<p>O serviço não pôde registrar o pedido agora. Tente de "
                                     "novo mais tarde.</p>"));
            return;
        }
        // Um pedido repetido ainda não baixado não vira linha nova.
        a->preparar("INSERT INTO descadastros (cod_user, id_lista, email, datahora) "
                    "VALUES (?1, ?2, ?3, ?4) ON CONFLICT (cod_user, id_lista, email) DO NOTHING")
            .ligar(1, p.codUser)
            .ligar(2, p.idLista)
            .ligar(3, p.email)
            .ligar(4, util::agora().dataHora)
            .executar();
    } catch (const ErroBanco&) {
        responderTexto(res, 503, "Serviço indisponível. Tente de novo em alguns minutos.");
        return;
    }
    // Built outside the try because nothing after it touches the database.
    responderHtml(res, 200,
                  paginaHtml("Descadastramento efetuado",
                             "<p>Pronto. O endereço <b>" + util::escaparHtml(p.email) +
                                 "</b> foi descadastrado e não receberá mais as mensagens "
                                 "deste remetente.</p><p>Pode levar alguns dias até o "
                                 "remetente atualizar a lista dele.</p>"));
}
