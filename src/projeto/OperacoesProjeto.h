#pragma once

#include "projeto/ArquivoProjeto.h"
#include "projeto/ConteudoProjeto.h"

#include <QObject>
#include <QString>
#include <QStringList>

// As escolhas da janela "Abrir um projeto".
struct EscolhaAbertura {
    bool destinatarios = true; // "Lista de destinatários (e-mails)"
    bool mensagem = true;      // "Mensagem"
    bool configuracoes = true; // "Configurações de envio (ex: nome do remetente)"
    bool anexos = true;        // "Arquivos anexos"
    bool zerar = true;         // "Zerar a lista de destinatários antes de carregar os dados"
    bool podeMudar = true;     // só com um arquivo escolhido as caixas podem mudar
    bool operator==(const EscolhaAbertura&) const = default;
};

// O que o resto do programa faz pelos projetos: os diálogos, o estado da campanha que está
// na tela e as recargas depois de abrir. A partida dá uma implementação com as janelas;
// os testes, uma que anota.
class ParticipantesProjeto {
public:
    virtual ~ParticipantesProjeto() = default;

    // O diálogo de salvar, na pasta dada com o nome proposto. Vazio: cancelado.
    virtual QString escolherDestino(const QString& pasta, const QString& proposto) = 0;
    // O diálogo de abrir, com seleção múltipla, na ordem em que ele os dá. Vazio: cancelado.
    virtual QStringList escolherProjetos(const QString& pasta) = 0;
    // A janela "Abrir um projeto". False: não foi fechada com "Ok".
    virtual bool escolherPartes(EscolhaAbertura& escolha) = 0;

    virtual QString assunto() const = 0;
    // A versão texto do editor, sem os brancos das pontas, está vazia.
    virtual bool versaoTextoVazia() const = 0;
    // Linhas de destinatários na grade (sem o cabeçalho).
    virtual int qtdDestinatarios() const = 0;
    // Grava os arquivos de trabalho a partir do que está na tela: mensagem, lista,
    // configurações da campanha e lista de anexos. Falso, com o motivo em erro.
    virtual bool gravarArquivosTrabalho(QString& erro) = 0;

    // As recargas depois de abrir, a partir dos arquivos de trabalho.
    virtual void recarregarMensagem() = 0;
    virtual void recarregarConfiguracoes() = 0;
    virtual void recarregarAnexos() = 0;
    virtual void zerarDestinatarios() = 0;
    virtual void carregarDestinatarios() = 0;

    // Novo projeto: página da mensagem, documento novo, versão texto e anexos vazios, grade
    // zerada, assunto e "Para:" vazios.
    virtual void comecarDoZero() = 0;
    // Grava a mensagem e a lista (agora vazias) nos arquivos de trabalho.
    virtual void gravarMensagemELista() = 0;
};

// Salvar, abrir e começar um projeto: a lógica, sem janela nenhuma.
//
// Salvar grava os arquivos de trabalho e os junta num zip; anexos e imagens locais da
// mensagem vão juntos. Abrir lê e confere cada arquivo escolhido inteiro antes de tocar em
// qualquer arquivo de trabalho: um projeto estragado mostra o motivo e não muda nada.
// Os arquivos levados por um projeto vindo de outra máquina ficam em
// "dados/projetos/<projeto>/", e a lista de anexos e a mensagem passam a apontar para lá;
// os que já estão onde o caminho diz (a mesma máquina) ficam onde estão.
class OperacoesProjeto : public QObject {
    Q_OBJECT
public:
    explicit OperacoesProjeto(ParticipantesProjeto& participantes, QObject* parent = nullptr);

    // O projeto salvo ou aberto por último (caminho completo); vazio no começo e depois
    // de "Novo projeto".
    QString gLastSavedFile;
    // Os estados das caixas da janela "Abrir um projeto", de uma abertura para a outra.
    EscolhaAbertura gEscolha;
    // Os limites da leitura (os testes diminuem).
    ArquivoProjeto::Limites gLimites;

    // "Salvar projeto" (false) e "..." (true). True quando gravou.
    bool SalvarProjeto(bool forcarDialog);
    // "Abrir projeto". True quando abriu ao menos um arquivo.
    bool AbrirProjeto();
    // "Novo projeto" e "Nova mensagem" (pergunta antes).
    void novoProjeto();

    // O conteúdo a partir dos arquivos de trabalho, com os arquivos levados.
    ConteudoProjeto montarConteudo(bool comVersaoTexto) const;
    // Põe um projeto lido sobre os arquivos de trabalho (arquivos levados incluídos).
    // Falso, com o motivo em erro, quando não conseguiu gravar algo (os arquivos de
    // trabalho só são tocados depois dos levados estarem no lugar).
    bool aplicar(const ConteudoProjeto& conteudo, const QString& arquivo, QString& erro) const;

    // A pasta dos arquivos levados de um projeto: "dados/projetos/<nome do arquivo>".
    static QString pastaLevados(const QString& arquivoProjeto);

signals:
    void salvo(const QString& arquivo);
    void aberto(const QString& arquivo);

private:
    ParticipantesProjeto& gParticipantes;
};
