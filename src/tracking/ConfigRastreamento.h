#pragma once

#include <QString>

// config_tag.txt: as opções do rastreamento de aberturas e cliques, linhas nome=valor.
// A janela de estatísticas as mostra e edita; o diálogo de envio também; a preparação
// da campanha as lê para montar o pixel e os links de clique.
//
// Booleanos vão como "-1" (sim) e "0" (não). Na leitura, um valor que não se entende
// deixa o campo como estava (quem lê parte do que já tem).
struct ConfigRastreamento {
    static constexpr const char* kArquivo = "config_tag.txt";
    static constexpr int kMaxCampanha = 40;

    // Períodos da janela de estatísticas (chave "intervalo").
    enum class Periodo { Hoje = 1, Ontem = -1, SeteDias = 7, TrintaDias = 30 };

    QString user;                               // identidade no serviço de rastreamento (user)
    bool ativo = false;                         // stats_active: as mensagens levam o rastreamento
    bool incluirEmail = false;                  // stats_email
    bool incluirNome = false;                   // stats_name
    QString campoNome = QStringLiteral("nome"); // stats_namefield
    bool incluirCampanha = false;               // stats_campaign
    QString campanha = QStringLiteral("campanha 1"); // stats_campaignname (até 40)
    bool ignorarMeuIp = true;                        // stats_ignoremyip
    Periodo periodo = Periodo::SeteDias;             // intervalo
    // O segredo que o serviço deu com a identidade, como fica no disco (protegido,
    // "vx1:..."); vai nos pedidos que leem ou apagam os eventos do usuário e assina os
    // links de clique. Nunca mostrado nem registrado. Um campo protegido que não abre
    // neste computador é gravado de volta como está.
    QString segredoGravado;

    static QString caminho();
    static bool existe();

    // Lê o arquivo por cima de `base` (os valores de agora): chave ausente ou valor
    // ilegível deixa o que estava. Arquivo ausente ou ilegível: devolve `base` e ok =
    // false.
    static ConfigRastreamento ler(const ConfigRastreamento& base, bool* ok = nullptr);
    static ConfigRastreamento ler(bool* ok = nullptr) { return ler(ConfigRastreamento{}, ok); }
    bool gravar() const;

    // O segredo em claro; vazio quando não há ou quando não abre aqui.
    QString segredo() const;
    // Guarda o segredo protegido (vazio apaga). False quando a chave do usuário não pôde
    // ser lida nem criada (e então nada muda).
    bool definirSegredo(const QString& segredoClaro);
    // Há um segredo gravado que não abre neste computador.
    bool segredoIlegivel() const;

    // Marcar o nome ou a campanha com o campo vazio põe "nome" ou "campanha" nele; a
    // campanha fica em 40 caracteres.
    void normalizar();

    static Periodo periodoDeTexto(const QString& valor);
    static QString textoDePeriodo(Periodo p);
};
