#pragma once

#include "Contexto.h"

#include <string>
#include <string_view>

// O tipo de imagem pelo conteúdo (não pelo nome): "jpg", "png", "gif" ou vazio quando
// os bytes não são de uma imagem desses formatos, ou passam de 10000 pixels de lado.
std::string tipoImagem(std::string_view dados);

// As letras acentuadas que o leitor do Vexilo decodifica viram "=XX" (o código delas no
// ISO 8859-1); o resto do texto fica como está.
std::string codificarAcentos(std::string_view utf8);

// O serviço de imagens (/img/proc.php e /img/get/<id>.<ext>). O usuário é o par
// iduser (o WhatsApp) e idhd (o número do disco); o cadastro do par (action=6) devolve o
// segredo que os outros pedidos mandam.
class Imagens {
public:
    Imagens(Contexto& ctx, const std::string& pastaDados);
    void registrarRotas(httplib::Server& s);

private:
    void proc(const httplib::Request& req, httplib::Response& res);
    void servir(const httplib::Request& req, httplib::Response& res);
    void enviar(const httplib::Request& req, httplib::Response& res, const std::string& iduser,
                const std::string& idhd);
    std::string caminho(int64_t id, const std::string& ext) const;

    Contexto& gCtx;
    std::string gPasta;
};
