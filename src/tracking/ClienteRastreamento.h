#pragma once

#include <QString>
#include <QStringList>

// Tempos de espera de cada pedido ao serviço de rastreamento: para conectar e para cada
// leitura parada. Os testes encurtam, para não esperar um serviço mudo.
struct TemposRastreamento {
    int conexaoMs = 5000;
    int leituraMs = 5000;
};

// O cliente do serviço de rastreamento ("/tag/proc.php" e "/tag/myip.php"). Só faz os
// pedidos e devolve o que veio: não mexe no banco nem em janela, e não mostra nada. Por
// isso pode rodar numa linha de trabalho (a atualização automática faz o pedido fora da
// linha da interface). O endereço do serviço é lido por quem cria o cliente, na linha da
// interface (enderecoServico), e fica fixo no objeto.
class ClienteRastreamento {
public:
    using Tempos = TemposRastreamento;

    explicit ClienteRastreamento(const QString& base, const Tempos& tempos = {});

    // servico_rastreamento= do config_links.txt (página "Serviços online"), sem "/" no
    // fim; sem esquema, https. Vazio: não configurado.
    static QString enderecoServico();
    static QString msgServicoNaoConfigurado();

    bool configurado() const { return !gBase.isEmpty(); }
    QString base() const { return gBase; }

    // Criação da identidade (action=4). A resposta traz a identidade na primeira linha e
    // o segredo na segunda. "0" (o serviço não criou) não é identidade.
    struct Identidade {
        bool ok = false;
        QString id;
        QString segredo;
        QString erro; // pronto para mostrar
    };
    Identidade criarIdentidade() const;

    // Eventos com id_tag maior que idtag (action=2): as linhas da resposta, sem as vazias.
    struct Download {
        bool ok = false;
        QStringList linhas;
        QString erro;
        bool tempoEsgotado = false;
    };
    Download baixarEventos(const QString& idUser, const QString& segredo, qint64 idTag) const;

    // Descarte dos eventos antigos no serviço (action=5). A resposta não importa, só se
    // o pedido foi atendido.
    bool descartarAntigos(const QString& idUser, const QString& segredo,
                          QString* erro = nullptr) const;

    // O endereço público de quem pede ("/tag/myip.php"). Vazio quando não deu.
    struct MeuIp {
        bool ok = false;
        QString ip;
        QString erro;
    };
    MeuIp getMyIP() const;

private:
    QString gBase;
    Tempos gTempos;
};
