#pragma once

#include "images/ftp/ConfigFtpImagens.h"
#include "images/ftp/FtpImagensTexto.h"
#include "net/ClienteFtp.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <atomic>

// A pasta de imagens do site do usuário, por FTP: conexão, listagem, criação da pasta,
// envio e exclusão. A janela "Sua base de imagens online" (TfrmFTPImages) é só a vista.
//
// Tudo aqui bloqueia enquanto o servidor responde: a janela põe este objeto numa linha
// própria e chama as operações por lá, para nunca congelar. O que acontece sai pelos
// sinais (o registro linha a linha, na hora em que acontece); a pergunta da pasta que
// não existe vai pelo msgPergunta, que espera a linha da interface responder.
//
// Quem chama passa junto a configuração das caixas (a linha do FTP nunca lê a janela).
class FtpImagens : public QObject {
    Q_OBJECT
public:
    explicit FtpImagens(QObject* parent = nullptr);

    // Tempos do cliente FTP (os testes diminuem).
    int gTempoConexaoMs = 15000;
    int gTempoLeituraMs = 60000;

    // A última verificação da conexão deu certo.
    bool gFtpConectou = false;

    void definirConfiguracao(const ConfigFtpImagens& c) { gConfig = c; }
    const ConfigFtpImagens& configuracao() const { return gConfig; }

    // Garante uma conexão com login. force: fecha a anterior e conecta de novo.
    bool ftpConectar(bool force);
    // As entradas da pasta (vazio quando não conectou, não entrou ou a pasta não existia).
    QList<EntradaFtp> ftpListFolderFiles(const QString& aFolder);
    // Envia um arquivo local para a pasta de imagens, com um nome seguro.
    bool ftpUpload(const QString& aFilename);
    // Exclui um arquivo (nome remoto) da pasta de imagens.
    bool ftpDelete(const QString& aFilename);
    // Lista a pasta de imagens e entrega as entradas (sinal listaCarregada).
    void showFiles2();

    // As ações da janela, cada uma inteira.
    void testarESalvar(const ConfigFtpImagens& c);
    void conectarEListar(const ConfigFtpImagens& c); // o relógio da abertura
    void atualizarLista(const ConfigFtpImagens& c);
    void enviarArquivos(const ConfigFtpImagens& c, const QStringList& arquivos);
    void excluirArquivos(const ConfigFtpImagens& c, const QStringList& nomes);
    void listarPastas(const ConfigFtpImagens& c, const QString& caminho);

    // De qualquer linha: a operação em andamento termina logo (o programa está fechando).
    void cancelar();

    // O endereço público de um arquivo da pasta.
    static QString enderecoImagem(const QString& url, const QString& nome);

signals:
    void registro(const QString& texto);
    // Entradas da pasta de imagens, só os arquivos, na ordem do servidor.
    void listaCarregada(const QList<EntradaFtp>& entradas);
    void pastasListadas(const QStringList& nomes);
    void abaPedida(int aba);
    void ocupado(bool sim);
    // A configuração foi gravada (depois de "Testar e salvar"): a senha ilegível, se
    // havia, foi trocada pela digitada.
    void configuracaoGravada();

private:
    void log(const QString& texto) { emit registro(texto); }
    void aplicarOpcoes();
    QList<EntradaFtp> arquivosDe(const QList<EntradaFtp>& entradas) const;

    ConfigFtpImagens gConfig;
    ClienteFtp gCliente;
};
