#pragma once

#include "sending/CLConta.h"
#include "sending/GravadorMime.h"
#include "sending/MensagemMime.h"
#include "sending/ResultadoSmtp.h"

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>
#include <functional>

class ReservaArquivos;
struct _GMimeTextPart;

// As mensagens da caixa de saída: a preparação da campanha monta uma mensagem por
// destinatário (ou por grupo) e grava cada uma como um arquivo em "dados/caixa de saída";
// os processos de envio pegam um arquivo por vez, carregam, enviam e apagam. O arquivo é o
// contrato entre as duas pontas e também o que as ações da caixa de saída leem.
//
// Um objeto por preparação (reaproveitado em todas as mensagens dela) e um por linha de
// execução de envio; o objeto não é compartilhado entre linhas.
class CLNegEmail {
public:
    // reservas: a lista de arquivos pegos da caixa de saída; nulo usa a do programa.
    explicit CLNegEmail(ReservaArquivos* reservas = nullptr);
    ~CLNegEmail();
    CLNegEmail(const CLNegEmail&) = delete;
    CLNegEmail& operator=(const CLNegEmail&) = delete;

    CLConta gContaEmail;
    QString gProjectCode;
    // Caminho do último arquivo carregado; limpo quando esse arquivo é apagado.
    QString gMessageFileName;
    // false até a primeira montagem em várias partes; depois, as montagens seguintes só
    // trocam os textos.
    bool gNaoCodificarAnexos = false;

    // Código da campanha: os dígitos da fração de dias da data e hora atual, sem o primeiro.
    void newProjectCode();

    // Monta ou reabastece o corpo. aFiles: anexos (caminhos) e imagens embutidas
    // ("cid:<nome>=<caminho>"). Um arquivo que não pode ser lido dá false com o motivo em
    // aErro, e a mensagem fica como estava.
    bool setMessageMultipart(const QString& aHtml, const QString& aText, const QStringList& aFiles,
                             QString* aErro = nullptr);
    // Remetente (nome + endereço da conta), Responder para (sempre, também vazio), e Para,
    // Cco e Assunto só quando o texto dado não é vazio.
    void setMessageConfig(const QString& aFromName, const QString& aReplyEmail,
                          const QString& aSubject, const QString& aPara, const QString& aCCo);
    // Grava a mensagem como um arquivo novo da caixa de saída; true quando gravou.
    bool sendToOutbox();
    // O arquivo que sendToOutbox gravaria, em pedaços (escritos em sequência). Cópias
    // independentes do objeto: a preparação monta a mensagem seguinte enquanto outra
    // linha grava estes.
    QList<QByteArray> pedacosArquivo() const { return gravacaoMontada(); }
    // Caminho do último arquivo gravado por sendToOutbox.
    QString ultimoArquivoGravado() const { return gUltimoGravado; }

    // As imagens locais usadas pelo HTML, uma por linha, em ordem e sem repetição.
    QString getImagePaths(const QString& conteudo) const;

    // O próximo arquivo ainda não pego (com filtro: o primeiro cujo nome contém o filtro,
    // sem diferenciar maiúsculas), já reservado; vazio quando não há.
    QString getNextMessage(const QString& filtro);
    // Quantos endereços (Para + Cco) tem o próximo arquivo, sem reservar; 0 sem arquivo.
    int getNextMessageQtd(const QString& filtro) const;
    // Sobre os arquivos ainda não pegos: o total, quantas campanhas e uma linha por
    // campanha ("<código>-<assunto>.email").
    void getOutboxStatus(int& qtdTotal, int& qtdMsg, QStringList& listaAssuntos) const;
    // As campanhas destes nomes de arquivo: quantas e uma linha por campanha
    // ("<código>-<assunto>.email"), na ordem em que aparecem.
    static void resumirCampanhas(const QStringList& nomes, int& qtdMsg, QStringList& listaAssuntos);
    // Todos os arquivos da caixa de saída (caminhos completos), pegos ou não, na ordem em
    // que são servidos. Quem distribui guarda a lista e só volta a listar de vez em
    // quando: listar a pasta a cada arquivo pesa com milhares deles.
    static QStringList arquivosCaixaSaida();
    // Quantos endereços (Para + Cco) tem o arquivo, pelo menos 1 (como
    // getNextMessageQtd); -1 quando o arquivo não pode ser aberto (apagado).
    static int qtdEnderecos(const QString& arquivo);

    // Carrega o arquivo em gMessage; false (e a mensagem fica como estava) quando não dá.
    // motivo: vazio quando o arquivo simplesmente não está mais lá; senão, em português,
    // o que há de errado com ele (vazio, só cabeçalho, não é mensagem, sem destinatários).
    bool loadOutboxMessage(const QString& filename, QString* motivo = nullptr);
    // Por que estes bytes não servem como arquivo da caixa de saída; vazio quando servem.
    static QString motivoIlegivel(const QByteArray& bytes);
    // Apaga o arquivo carregado. true quando ele não existe mais (e esquece o nome).
    bool apagarArquivo();
    // Grava um arquivo novo da caixa, da mesma campanha, com a mensagem carregada só para
    // estes destinatários (em Cco): o resto de um grupo que o servidor adiou. Devolve o
    // caminho, vazio quando não gravou.
    QString gravarParaOsRestantes(const QStringList& destinatarios);
    // Carrega a conta de envio. false quando a conta não existe (gContaEmail fica vazia,
    // nunca com os dados de outra conta).
    bool carregarConta(const QString& email);
    // Envia gMessage pela conta e devolve o que o servidor disse. Não mexe no arquivo:
    // quem envia decide o destino dele pelo resultado. aoAceitar: ver TSSLEmail::aoAceitar.
    ResultadoSmtp sendEmail(const std::function<void(const QStringList& aceitos)>& aoAceitar = {});

    static QString convertHtmlFilePath(const QString& aHtmlPath);

    // O que está na mensagem.
    QString assunto() const;
    QString nomeRemetente() const;
    QStringList para() const;
    QStringList cc() const;
    QStringList cco() const;
    QStringList responderPara() const;
    // A mensagem como vai para o arquivo (e para o servidor).
    QByteArray serializar() const;
    // A mensagem em montagem, ou a carregada de um arquivo; com o corpo em dia.
    GMimeMessage* mensagem() const;

private:
    // O corpo que a montagem descreve. Nenhum: a mensagem veio de um arquivo (ou nada foi
    // montado) e a GMime é quem sabe o corpo.
    enum class Forma { Nenhuma, SoHtml, SoTexto, Relacionada };

    QStringList arquivosLivres(const QString& filtro, bool soOPrimeiro) const;
    void esquecerPartes();
    // Levam a montagem (textos, remetente, destinatários, assunto) para a mensagem da
    // GMime, só quando alguém precisa dela.
    void sincronizarCorpo() const;
    void sincronizarCabecalho() const;
    // O arquivo de uma mensagem montada aqui, em pedaços: cabeçalho e textos codificados
    // na hora, e as partes fixas já prontas.
    QList<QByteArray> gravacaoMontada() const;

    ReservaArquivos* gReservas;
    // A mensagem em montagem ou carregada. Nunca nula. O corpo pode estar atrasado em
    // relação aos textos da montagem: use mensagem().
    MensagemMime::Mensagem gMessage;
    _GMimeTextPart* gParteTexto = nullptr; // a parte marcada "texto" (pertence à mensagem)
    _GMimeTextPart* gParteHtml = nullptr;  // a parte marcada "html"
    Forma gForma = Forma::Nenhuma;
    QString gHtml;
    QString gTexto;
    mutable bool gCorpoAtrasado = false;
    // Imagens e anexos da primeira montagem, já gravados (cabeçalho e base64).
    QList<QByteArray> gPartesFixas;
    QByteArray gFronteiraRelacionadas;
    QByteArray gFronteiraAlternativas;
    QString gUltimoGravado;
    // Veio de um arquivo: a GMime é quem sabe o cabeçalho. Senão, vale gCampos.
    bool gCarregada = false;
    GravadorMime::CamposCabecalho gCampos;
    mutable bool gCamposAtrasados = false;
    mutable GravadorMime::EscritorCabecalho gEscritor;
    // getImagePaths: o valor limpo de cada trecho de atributo SRC/BACKGROUND já visto.
    // Numa campanha as mesmas imagens voltam em toda mensagem; limpar o trecho de novo a
    // cada destinatário pesava.
    struct ImagemColhida {
        QString valor;
        bool imagem = false;
    };
    static constexpr qsizetype kMaxImagensColhidas = 1024;
    mutable QHash<QString, ImagemColhida> gImagensColhidas;
};
