#pragma once

// Um serviço de rastreamento de mentira, em 127.0.0.1, para as falhas que o de verdade
// (vexilo-servicos, testado em tests/servicos) nunca comete: fora do ar, mudo além do
// tempo de espera, linhas de lixo, campos que a tbTags não tem, "0" na identidade, meu IP
// que não vem. Fala os pedidos do Vexilo:
//   POST /tag/proc.php  action=4                       -> identidade (texto dado)
//                       action=2, iduser, idtag, segredo -> os eventos com id_tag > idtag,
//                                                        até `limite` por resposta
//                       action=5, iduser, segredo       -> "ok"
//   GET  /tag/myip.php                                  -> o IP dado (ou status de erro)
// Tudo o que chega fica anotado, na ordem, para os testes conferirem.

#include "../net/HttplibTeste.h"

#include <QString>
#include <QStringList>
#include <map>
#include <mutex>

class ServicoRastreamentoFalso {
public:
    struct Pedido {
        std::string caminho;
        std::map<std::string, std::string> campos;
        std::string campo(const std::string& n) const {
            const auto it = campos.find(n);
            return it == campos.end() ? std::string() : it->second;
        }
    };

    // Um evento: id_tag e o resto da linha ("ip=...;;data=..."), ou uma linha crua
    // (lixo), que sai sempre que o id dela for maior que o pedido.
    struct Linha {
        long long idTag = 0;
        std::string texto;
    };

    ServicoRastreamentoFalso() {
        gServidor.servidor().Post("/tag/proc.php",
                                  [this](const httplib::Request& req, httplib::Response& res,
                                         const httplib::ContentReader& leitor) {
                                      const FormularioRecebido f = lerFormulario(req, leitor);
                                      Pedido p{"/tag/proc.php", {}};
                                      for (const auto& [n, v] : f.campos)
                                          p.campos[n] = v;
                                      int espera = 0;
                                      {
                                          std::lock_guard<std::mutex> t(gTrava);
                                          gPedidos.push_back(p);
                                          espera = gEsperaMs;
                                      }
                                      if (espera > 0 && !gServidor.esperarOuParar(espera))
                                          return;
                                      responderProc(p, res);
                                  });
        gServidor.servidor().Get("/tag/myip.php",
                                 [this](const httplib::Request&, httplib::Response& res) {
                                     std::lock_guard<std::mutex> t(gTrava);
                                     gPedidos.push_back({"/tag/myip.php", {}});
                                     res.status = gStatusIp;
                                     res.set_content(gMeuIp, "text/plain");
                                 });
    }

    bool iniciar() { return gServidor.iniciar(); }
    QString base() const { return gServidor.base(); }

    // ---- o que responder ----------------------------------------------------------
    void definirIdentidade(const std::string& corpo, int status = 200) {
        std::lock_guard<std::mutex> t(gTrava);
        gIdentidade = corpo;
        gStatusIdentidade = status;
    }
    void definirMeuIp(const std::string& ip, int status = 200) {
        std::lock_guard<std::mutex> t(gTrava);
        gMeuIp = ip;
        gStatusIp = status;
    }
    void acrescentar(long long idTag, const std::string& texto) {
        std::lock_guard<std::mutex> t(gTrava);
        gLinhas.push_back({idTag, texto});
    }
    // Um evento completo com os campos dados por cima dos de sempre.
    void evento(long long idTag, const std::string& ip, const std::string& extra = {}) {
        acrescentar(idTag, "id_tag=" + std::to_string(idTag) + ";;id_user=7;;ip=" + ip +
                               ";;url_origem=;;url_acesso=;;data_hora=2026-12-17 10:11:12;;"
                               "data=2026-12-17;;email=ana@exemplo.com.br;;phone=;;"
                               "idparam=campanha 1;;name=Ana;;cidade=Recife;;uf=PE;;"
                               "pais=Brasil;;hora=10;;minuto=11;;segundo=12;;navegador=Chrome;;"
                               "dispositivo=Android;;so=Android;;user_agent=Mozilla/5.0" +
                               extra);
    }
    void definirLimite(int limite) {
        std::lock_guard<std::mutex> t(gTrava);
        gLimite = limite;
    }
    // Antes de responder ao proc.php, espera isto (o serviço "mudo").
    void definirEspera(int ms) {
        std::lock_guard<std::mutex> t(gTrava);
        gEsperaMs = ms;
    }
    void definirStatusDownload(int status) {
        std::lock_guard<std::mutex> t(gTrava);
        gStatusDownload = status;
    }

    // ---- o que chegou -------------------------------------------------------------
    std::vector<Pedido> pedidos() const {
        std::lock_guard<std::mutex> t(gTrava);
        return gPedidos;
    }
    // As ações de /tag/proc.php na ordem ("2", "5", ...), e "ip" para os /tag/myip.php.
    QStringList acoes() const {
        QStringList r;
        for (const Pedido& p : pedidos())
            r << (p.caminho == "/tag/myip.php" ? QStringLiteral("ip")
                                               : QString::fromStdString(p.campo("action")));
        return r;
    }
    // Os idtag dos downloads, na ordem.
    QStringList idtags() const {
        QStringList r;
        for (const Pedido& p : pedidos())
            if (p.campo("action") == "2")
                r << QString::fromStdString(p.campo("idtag"));
        return r;
    }

private:
    void responderProc(const Pedido& p, httplib::Response& res) {
        std::lock_guard<std::mutex> t(gTrava);
        const std::string acao = p.campo("action");
        if (acao == "4") {
            res.status = gStatusIdentidade;
            res.set_content(gIdentidade, "text/plain");
            return;
        }
        if (acao == "5") {
            res.set_content("ok", "text/plain");
            return;
        }
        if (acao != "2") {
            res.status = 400;
            return;
        }
        if (gStatusDownload != 200) {
            res.status = gStatusDownload;
            res.set_content("erro", "text/plain");
            return;
        }
        const long long desde = std::atoll(p.campo("idtag").c_str());
        std::string corpo;
        int n = 0;
        for (const Linha& l : gLinhas) {
            if (l.idTag <= desde)
                continue;
            if (n++ >= gLimite)
                break;
            corpo += l.texto + "\r\n";
        }
        res.set_content(corpo, "text/plain");
    }

    ServidorTeste gServidor;
    mutable std::mutex gTrava;
    std::vector<Pedido> gPedidos;
    std::vector<Linha> gLinhas;
    std::string gIdentidade = "0";
    int gStatusIdentidade = 200;
    std::string gMeuIp = "189.10.20.30";
    int gStatusIp = 200;
    int gLimite = 1000000;
    int gEsperaMs = 0;
    int gStatusDownload = 200;
};
