#pragma once

#include <QDate>
#include <QList>
#include <QString>

struct CampoFormulario;

// Uma imagem da lista do serviço.
struct ImagemOnline {
    QString id;
    QString nomeOriginal;
    QString extensao;
    QDate cadastro;
    qint64 tamanhoKb = 0;
};

// Tempos de espera de cada pedido: para conectar e para cada leitura parada (o envio de
// uma foto grande numa conexão lenta anda, então não estoura). Os testes encurtam.
struct TemposImagens {
    int conexaoMs = 5000;
    int leituraMs = 20000;
};

// O cliente do serviço de imagens ("/img/proc.php" e "/img/get/<id>.<ext>"). Só faz os
// pedidos e devolve o que veio, já decodificado: não mexe em arquivo de configuração nem
// em janela. Roda numa linha de trabalho; o endereço é lido por quem cria o cliente.
class ClienteImagens {
public:
    // Quem pede: o WhatsApp (só algarismos), o número do disco e o segredo que o serviço
    // deu no cadastro desse par.
    struct Identidade {
        QString iduser;
        QString idhd;
        QString segredo;
    };

    struct Resposta {
        bool ok = false;
        long status = 0;
        QString texto; // o corpo decodificado (também nas recusas)
        QString bruto; // o corpo como veio, para quem separa os campos antes de decodificar
        QString erro;  // pronto para mostrar; vazio quando ok
        bool tempoEsgotado = false;
    };

    explicit ClienteImagens(const QString& base, const TemposImagens& tempos = {});

    // servico_imagens= do config_links.txt (página "Serviços online"), sem "/" no fim;
    // sem esquema, https. Vazio: não configurado.
    static QString enderecoServico();
    static QString msgServicoNaoConfigurado();

    bool configurado() const { return !gBase.isEmpty(); }
    QString base() const { return gBase; }

    // Cadastro do par (action=6): a resposta traz o WhatsApp na primeira linha e o
    // segredo na segunda.
    struct Cadastro {
        bool ok = false;
        QString segredo;
        QString erro;
    };
    Cadastro registrar(const QString& iduser, const QString& idhd) const;

    // action=1: o arquivo vai na parte "imagem"; o texto da resposta é o que se mostra.
    Resposta enviar(const Identidade& id, const QString& arquivo, const QString& idfile) const;
    Resposta listar(const Identidade& id) const;                  // action=2
    Resposta totais(const Identidade& id) const;                  // action=3
    Resposta excluir(const Identidade& id, const QString& idfile, // action=4
                     const QString& extensao) const;
    Resposta ultimoUso(const Identidade& id) const; // action=5
    // Os bytes de uma imagem pública (a prévia).
    struct Imagem {
        bool ok = false;
        QByteArray dados;
        QString erro;
    };
    Imagem baixar(const QString& endereco) const;

    // A lista, como veio: uma imagem por linha, pares nome=valor separados por ";". Cada
    // valor é decodificado depois de separado do nome: decodificar a resposta inteira antes
    // transformaria "id_file=CD12" em "id_fileÍ12". Linhas sem id ou com tamanho ilegível
    // ficam de fora; data ilegível vira 1/1/2020.
    static QList<ImagemOnline> lerLista(const QString& texto);
    // "num=" e "size=": os que não se leem ficam -1.
    struct Totais {
        qint64 arquivos = -1;
        qint64 kb = -1;
    };
    static Totais lerTotais(const QString& texto);

private:
    Resposta postar(const QString& oQue, const QList<CampoFormulario>& campos) const;

    QString gBase;
    TemposImagens gTempos;
};
