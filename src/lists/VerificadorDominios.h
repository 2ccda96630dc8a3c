#pragma once

#include <QHash>
#include <QString>
#include <QStringList>
#include <atomic>

// Se um domínio pode receber e-mail, perguntado ao DNS (RFC 5321 §5.1): um MX, ou, sem
// MX, um endereço A ou AAAA. Um "MX nulo" (RFC 7505: o destino "."), NXDOMAIN ou nada
// disso: não recebe.
//
// Nunca condena por falha nossa: tempo esgotado, servidor de nomes fora do ar, SERVFAIL,
// resposta recusada ou nome que nem pode ser perguntado dão "desconhecido", e o
// desconhecido fica na lista.
//
// Resolvedor: c-ares (libc-ares-dev), feito para perguntas assíncronas. Uma linha de
// execução só mantém até `paralelas` perguntas no ar ao mesmo tempo, sem uma linha
// bloqueada por pergunta como seria com res_query; cada pergunta tem o seu tempo-limite.
class VerificadorDominios {
public:
    enum class Estado { recebe, naoRecebe, desconhecido };

    struct Opcoes {
        QString servidor;   // "ip:porta" (ou "ip"); vazio = o do sistema (resolv.conf)
        int tempoMs = 4000; // por tentativa
        int tentativas = 2;
        int paralelas = 64; // perguntas no ar ao mesmo tempo
    };

    // Acompanhamento vindo de outra linha: quem chama lê feitos e pede cancelar.
    struct Controle {
        std::atomic<bool> cancelar{false};
        std::atomic<int> feitos{0};
    };

    VerificadorDominios() = default;
    explicit VerificadorDominios(Opcoes opcoes) : gOpcoes(std::move(opcoes)) {}

    const Opcoes& opcoes() const { return gOpcoes; }

    // Bloqueia até responder todos (ou até o cancelamento): chamar fora da linha da
    // interface. Os domínios são perguntados como vieram (sem repetir os iguais); os que
    // o cancelamento deixou sem resposta ficam desconhecidos. erro recebe o motivo
    // quando nem foi possível perguntar (todos desconhecidos).
    QHash<QString, Estado> verificar(const QStringList& dominios, Controle& controle,
                                     QString* erro = nullptr) const;

private:
    Opcoes gOpcoes;
};
