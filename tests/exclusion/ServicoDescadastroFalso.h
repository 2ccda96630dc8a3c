#pragma once

// Um serviço de descadastramento de mentira, em 127.0.0.1, que fala exatamente os
// pedidos e respostas que o Vexilo conhece:
//   /sair/user.php  action=1, email           -> o código novo e o segredo, uma linha cada
//                   action=2, coduser, email, segredo
//                                             -> linhas nome=valor (cod_user, email, erro)
//   /sair/proc.php  action=2, coduser, email, segredo
//                                             -> uma linha por descadastramento gravado,
//                                                campos nome=valor separados por ";;"
//                   action=3, coduser, segredo -> apaga os descadastramentos gravados
// Um usuário cadastrado sem segredo (de um serviço antigo) aceita pedidos sem o campo.
// O serviço de verdade (vexilo-servicos) é testado com o cliente em tests/servicos.
// Tudo o que chega fica anotado para os testes conferirem.

#include "../net/HttplibTeste.h"

#include <QString>
#include <QStringList>
#include <map>
#include <mutex>

class ServicoDescadastroFalso {
public:
    struct Pedido {
        std::string caminho;
        FormularioRecebido formulario;
        // "nome=valor" na ordem recebida, para comparar de uma vez.
        QStringList campos() const {
            QStringList r;
            for (const auto& [n, v] : formulario.campos)
                r << QString::fromStdString(n + "=" + v);
            return r;
        }
        QString valor(const std::string& nome) const {
            for (const auto& [n, v] : formulario.campos)
                if (n == nome)
                    return QString::fromStdString(v);
            return {};
        }
    };

    ServicoDescadastroFalso() {
        auto& s = gServidor.servidor();
        s.Post("/sair/user.php", [this](const httplib::Request& req, httplib::Response& res,
                                        const httplib::ContentReader& leitor) {
            atender("/sair/user.php", req, res, leitor);
        });
        s.Post("/sair/proc.php", [this](const httplib::Request& req, httplib::Response& res,
                                        const httplib::ContentReader& leitor) {
            atender("/sair/proc.php", req, res, leitor);
        });
    }

    // O servidor para antes de os dados que os atendimentos usam deixarem de existir.
    ~ServicoDescadastroFalso() { gServidor.parar(); }
    ServicoDescadastroFalso(const ServicoDescadastroFalso&) = delete;
    ServicoDescadastroFalso& operator=(const ServicoDescadastroFalso&) = delete;

    bool iniciar() { return gServidor.iniciar(); }
    QString base() const { return gServidor.base(); }
    void parar() { gServidor.parar(); }

    // ---- o que o serviço sabe (mexer antes dos pedidos) -------------------------------
    void cadastrarUsuario(const std::string& codigo, const std::string& email,
                          const std::string& segredo = {}) {
        std::lock_guard<std::mutex> trava(gTrava);
        gUsuarios[codigo] = email;
        gSegredos[codigo] = segredo;
    }
    void gravarDescadastramento(const std::string& linha) {
        std::lock_guard<std::mutex> trava(gTrava);
        gRegistros.push_back(linha);
    }
    void definirCodigoNovo(const std::string& codigo) {
        std::lock_guard<std::mutex> trava(gTrava);
        gCodigoNovo = codigo;
    }
    // A resposta inteira da criação de usuário, no lugar de código + segredo.
    void definirRespostaCriacao(const std::string& resposta) {
        std::lock_guard<std::mutex> trava(gTrava);
        gRespostaCriacao = resposta;
    }
    static constexpr const char* kSegredoNovo = "00112233445566778899aabbccddeeff";
    // Responde a todo pedido com este status HTTP (0 = normal).
    void definirFalha(int status) {
        std::lock_guard<std::mutex> trava(gTrava);
        gStatusFalha = status;
    }
    // Segura cada resposta por este tempo antes de responder.
    void definirAtraso(int ms) {
        std::lock_guard<std::mutex> trava(gTrava);
        gAtrasoMs = ms;
    }

    // ---- o que chegou -----------------------------------------------------------------
    std::vector<Pedido> pedidos() const {
        std::lock_guard<std::mutex> trava(gTrava);
        return gPedidos;
    }
    std::vector<Pedido> pedidosDe(const std::string& caminho, const std::string& action) const {
        std::vector<Pedido> r;
        for (const Pedido& p : pedidos())
            if (p.caminho == caminho && p.valor("action") == QString::fromStdString(action))
                r.push_back(p);
        return r;
    }
    size_t registrosGuardados() const {
        std::lock_guard<std::mutex> trava(gTrava);
        return gRegistros.size();
    }
    bool usuarioExiste(const std::string& codigo) const {
        std::lock_guard<std::mutex> trava(gTrava);
        return gUsuarios.count(codigo) > 0;
    }

private:
    void atender(const std::string& caminho, const httplib::Request& req, httplib::Response& res,
                 const httplib::ContentReader& leitor) {
        Pedido p{caminho, lerFormulario(req, leitor)};
        int atraso = 0;
        {
            std::lock_guard<std::mutex> trava(gTrava);
            gPedidos.push_back(p);
            atraso = gAtrasoMs;
        }
        if (atraso > 0 && !gServidor.esperarOuParar(atraso))
            return;

        std::lock_guard<std::mutex> trava(gTrava);
        if (gStatusFalha) {
            res.status = gStatusFalha;
            res.set_content("erro interno", "text/plain");
            return;
        }
        if (!p.formulario.multipart) {
            res.status = 400;
            return;
        }
        const std::string action = p.valor("action").toStdString();
        const std::string coduser = p.valor("coduser").toStdString();
        const std::string email = p.valor("email").toStdString();
        const std::string segredo = p.valor("segredo").toStdString();
        const auto segredoConfere = [&] {
            const auto it = gSegredos.find(coduser);
            return it != gSegredos.end() && it->second == segredo;
        };
        std::string corpo;
        if (caminho == "/sair/user.php" && action == "1") {
            gUsuarios[gCodigoNovo] = email;
            gSegredos[gCodigoNovo] = kSegredoNovo;
            corpo = gRespostaCriacao.empty() ? gCodigoNovo + "\r\n" + kSegredoNovo + "\r\n"
                                             : gRespostaCriacao;
        } else if (caminho == "/sair/proc.php" && !segredoConfere()) {
            res.status = 403;
            res.set_content("erro=segredo", "text/plain");
            return;
        } else if (caminho == "/sair/user.php" && action == "2") {
            const auto it = gUsuarios.find(coduser);
            if (it != gUsuarios.end() && it->second == email && segredoConfere())
                corpo = "cod_user=" + coduser + "\r\nemail=" + email + "\r\nerro=\r\n";
            else
                corpo = "erro=usuario nao encontrado\r\n";
        } else if (caminho == "/sair/proc.php" && action == "2") {
            if (gUsuarios.count(coduser))
                for (const std::string& l : gRegistros)
                    corpo += l + "\r\n";
        } else if (caminho == "/sair/proc.php" && action == "3") {
            if (gUsuarios.count(coduser))
                gRegistros.clear();
            corpo = "ok";
        } else {
            res.status = 400;
            return;
        }
        res.set_content(corpo, "text/plain; charset=utf-8");
    }

    ServidorTeste gServidor;
    mutable std::mutex gTrava;
    std::map<std::string, std::string> gUsuarios;
    std::map<std::string, std::string> gSegredos;
    std::string gRespostaCriacao;
    std::vector<std::string> gRegistros;
    std::vector<Pedido> gPedidos;
    std::string gCodigoNovo = "A1B2C3";
    int gStatusFalha = 0;
    int gAtrasoMs = 0;
};
