#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

class ListaTrabalho;

// A validação online da lista ("Validação online dos e-mails"): a coluna de endereços vai
// compactada para o serviço de validação, o serviço analisa com os seus filtros e conta
// quantos cada filtro rejeitaria; o usuário escolhe os filtros, os rejeitados descem e
// são condenados na lista (status 6), e os dados são apagados do serviço. As regras dos
// filtros são todas do serviço.
//
// Configuração em "config_links.txt" ("Serviços online"): servico_validacao= (endereço base),
// token_validacao= e segredo_validacao= (protegido, como as senhas). Sem token, a
// primeira validação cadastra um no serviço.
//
// Só da linha da interface: as esperas processam a fila de eventos (a janela continua
// respondendo, e "Cancelar" chega por cancelar()).
class ValidacaoOnline : public QObject {
    Q_OBJECT
public:
    struct Contagens {
        int repetidos = 0;
        int empirico = 0;
        int sintaxe = 0;
        int internacional = 0;
        int armadilhas = 0;
        int dominios = 0;
    };
    struct Filtros {
        bool repetidos = false;
        bool empirico = true;
        bool sintaxe = true;
        bool internacional = true;
        bool armadilhas = true;
        bool dominios = true;
    };
    struct Config {
        QString base;
        QString token;
        QString segredo;
    };

    static constexpr const char* kAgenteNavegador =
        "Mozilla/5.0 (Windows NT 6.1; WOW64; rv:12.0) Gecko/20100101 Firefox/12.0";
    static constexpr const char* kAgenteCompartilhado = "Chrome 43.0.2357.124 Safari/537.36";

    explicit ValidacaoOnline(ListaTrabalho& lista, QObject* parent = nullptr);

    // Lê a configuração; erro recebe a explicação quando o serviço não está configurado.
    static Config lerConfig(QString* erro = nullptr);
    // Cadastra um token novo no serviço (e guarda token e segredo). False com a mensagem.
    static bool cadastrar(const QString& base, QString* erro);

    // Análise: arquivo, permissão, envio e consultas do progresso até "DONE". False em
    // erro ou cancelamento (a mensagem já foi mostrada).
    bool executarValidacao();
    // Baixa os rejeitados pelos filtros escolhidos e condena-os na lista. Devolve quantos
    // endereços vieram (0 sem inválidos), -1 em erro.
    int processarValidacao(const Filtros& filtros);
    void cancelar() { gCancelar = true; }

    Contagens contagens() const { return gContagens; }
    int processados() const { return gProcessados; }
    QString status() const { return gStatus; }
    // "E-mails inválidos detectados": a soma dos filtros marcados.
    static int totalInvalidos(const Contagens& c, const Filtros& f);
    // O pedido do resultado (actionID=38) com os filtros.
    QString urlResultado(const Config& c, const Filtros& f) const;

    // Tempos (trocáveis nos testes).
    int gIntervaloPollMs = 1000;
    // Sem nenhum avanço nas respostas do progresso (estado, posição, processados) por
    // este tempo, desiste: o serviço não está mais analisando a lista.
    qint64 gSilencioMaxMs = 10 * 60 * 1000;
    int gPausaMs = 1500;          // "Permissão concedida!!"
    int gPausaDownloadMs = 2000;  // "Download concluído..." e "Operação concluída"
    int gTempoRespostaMs = 30000; // leitura parada de um pedido

signals:
    void statusMudou(const QString& texto);
    void progresso(qint64 posicao, qint64 maximo);
    // Contagens ou processados mudaram.
    void analiseMudou();

private:
    void definirStatus(const QString& s);
    bool gerarArquivo();
    // Espera processando eventos; false quando cancelado no meio.
    bool esperar(int ms);
    void apagarDoServico(const Config& c);
    QString consulta(const Config& c, int action) const;

    ListaTrabalho& gLista;
    Config gConfig;
    Contagens gContagens;
    int gProcessados = 0;
    QString gStatus;
    bool gCancelar = false;
};
