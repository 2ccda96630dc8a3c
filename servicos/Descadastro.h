#pragma once

#include "Contexto.h"

// O serviço de descadastramento: usuários (/sair/user.php), os descadastramentos
// gravados (/sair/proc.php) e a página que quem recebe a mensagem abre pelo link do
// rodapé (/sair), com o POST de um clique do List-Unsubscribe-Post (RFC 8058).
class Descadastro {
public:
    explicit Descadastro(Contexto& ctx) : gCtx(ctx) {}
    void registrarRotas(httplib::Server& s);

private:
    void usuario(const httplib::Request& req, httplib::Response& res);
    void proc(const httplib::Request& req, httplib::Response& res);
    void pagina(const httplib::Request& req, httplib::Response& res);
    void confirmar(const httplib::Request& req, httplib::Response& res);
    // O usuário existe e o segredo confere.
    bool autorizado(const std::string& codUser, const std::string& segredo);
    bool usuarioExiste(const std::string& codUser);

    Contexto& gCtx;
};
