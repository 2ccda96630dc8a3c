#pragma once

#include "core/LinhasAvulsas.h"
#include "images/ClienteImagens.h"
#include "images/RegrasImagens.h"

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QString>
#include <functional>
#include <memory>

class ModeloImagens;

// A lógica da janela "Base online de imagens": o WhatsApp (config_img.txt), a identidade
// no serviço (WhatsApp + número do disco + segredo), os pedidos de lista, totais, envio,
// exclusão e último uso, a imagem escolhida e a caixa de registro.
//
// Os pedidos rodam numa linha de trabalho, um de cada vez e na ordem em que foram feitos
// (um envio e o recarregar da lista que vem depois dele não se cruzam); o resultado volta
// para cá, na linha da interface, que guarda o segredo, refaz a lista e avisa. A janela só
// mostra o que vem pelos sinais.
class ControladorImagens : public QObject {
    Q_OBJECT
public:
    explicit ControladorImagens(QObject* parent = nullptr);
    ~ControladorImagens() override;

    // ---- estado -------------------------------------------------------------------
    qint64 gTotalFiles = 0; // imagens no serviço
    qint64 gTotalSize = 0;  // kb usados
    QString gImgURL;        // endereço da imagem escolhida para usar
    bool gAbriuModal = false;
    bool gJaabriu = false;
    QString gFileName; // o último arquivo escolhido para enviar
    QString gWhatsapp; // só algarismos

    ModeloImagens* modelo() const { return gModelo; }

    // ---- o que os testes trocam ---------------------------------------------------
    std::function<QDateTime()> gAgora = [] { return QDateTime::currentDateTime(); };
    RegrasImagens::Sorteio gSortear;
    TemposImagens gTempos;
    // O número do disco; calculado na criação para a pasta do programa.
    QString gIdhd;

    // ---- configuração -------------------------------------------------------------
    // Lê o WhatsApp do config_img.txt.
    void lerConfig();
    // Normaliza o texto digitado e grava no config_img.txt (os segredos ficam).
    bool gravarConfig(const QString& textoWhatsapp);

    // ---- operações ----------------------------------------------------------------
    // Confere os limites, o WhatsApp e o formato e envia. False quando nada foi pedido
    // (o motivo já foi mostrado). Depois do envio, a lista e os totais são recarregados.
    bool enviarImagem(const QString& aFileName);
    void exibirListaArquivos();
    void atualizarTotais();
    // Pergunta "Excluir o arquivo selecionado?" e, com sim, exclui a imagem da linha.
    bool excluirLinha(int linha);
    void excluirArquivo(const QString& idfile, const QString& extensao);
    void atualizarUltimoUso();
    // A primeira carga (lista, totais e último uso), 2 s depois da primeira vez que a
    // janela aparece. Sem endereço do serviço ou sem WhatsApp, só registra o porquê.
    void carregarInicio();
    // O clique numa linha: confere o WhatsApp, registra e pede os bytes da prévia.
    // Devolve o endereço da imagem (vazio quando não mostrou).
    QString showImage(int linha);
    // O endereço público da imagem da linha.
    QString enderecoDe(int linha) const;

    void logAdd(const QString& texto);

    QString base() const { return ClienteImagens::enderecoServico(); }
    // Há pedidos andando ou na fila.
    bool ocupado() const { return gAndando || !gFila.isEmpty(); }
    // Nenhuma linha de trabalho viva (os testes esperam por isto).
    bool ocioso() const { return !ocupado() && gLinhas.vazia(); }

signals:
    void logAdicionado(const QString& linha);
    void listaCarregada();
    void totaisMudaram(qint64 arquivos, qint64 kb);
    // O WhatsApp falta: a janela mostra a aba de configurações.
    void pedirConfiguracoes();
    void envioTerminou(bool ok);
    void exclusaoTerminou(bool ok);
    void ocupadoMudou(bool ocupado);
    // Os bytes da prévia chegaram (vazios quando não deu).
    void previaCarregada(const QString& endereco, const QByteArray& dados);

private:
    struct Saida;
    using Trabalho =
        std::function<void(const ClienteImagens&, ClienteImagens::Identidade&, Saida&)>;
    using Conclusao = std::function<void(const Saida&)>;
    struct Pedido {
        Trabalho trabalho;
        Conclusao conclusao;
    };

    // Põe o pedido na fila (que anda sozinha). O cadastro do par, quando ainda não há
    // segredo, vai na frente dentro da mesma linha de trabalho.
    void enfileirar(Trabalho trabalho, Conclusao conclusao);
    void proximo();
    bool podePedir(bool avisar);
    void falhou(const QString& erro);

    ModeloImagens* gModelo = nullptr;
    QList<Pedido> gFila;
    bool gAndando = false;
    // Por último: destruída primeiro, espera os pedidos em andamento antes do resto.
    LinhasAvulsas gLinhas{this};
};
