#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

// Resultado de uma requisição. Falhas nunca viram exceção: voltam como texto em
// português, pronto para mostrar ao usuário.
struct RespostaHttp {
    bool ok = false;  // transferência completa e status abaixo de 400
    long status = 0;  // status HTTP; 0 quando nem houve resposta
    QByteArray corpo; // corpo da resposta (também nos status de erro)
    QString erro;     // vazio quando ok
    bool tempoEsgotado = false;
    bool cancelado = false;      // o usuário cancelou na janela de progresso
    bool excedeuTamanho = false; // o corpo passou de gTamanhoMaximo e a transferência parou
    QString tipoConteudo;        // cabeçalho Content-Type, como veio (vazio quando não veio)

    // Corpo como texto: UTF-8 quando válido, senão Windows-1252 (servidores antigos).
    QString texto() const;
};

// Um campo de formulário multipart: texto, ou arquivo quando nomeArquivo não é vazio
// (o conteúdo vai em conteudo, ou é lido de caminhoArquivo quando este é dado).
struct CampoFormulario {
    QString nome;
    QString valor;
    QString nomeArquivo;
    QString caminhoArquivo;
    QByteArray conteudo;
    QString tipoConteudo;

    static CampoFormulario texto(const QString& nome, const QString& valor) {
        return {nome, valor, {}, {}, {}, {}};
    }
    static CampoFormulario
    arquivo(const QString& nome, const QString& caminho, const QString& nomeArquivo = {},
            const QString& tipo = QStringLiteral("application/octet-stream")) {
        return {nome, {}, nomeArquivo, caminho, {}, tipo};
    }
    static CampoFormulario dados(const QString& nome, const QString& nomeArquivo,
                                 const QByteArray& conteudo,
                                 const QString& tipo = QStringLiteral("application/octet-stream")) {
        return {nome, {}, nomeArquivo, {}, conteudo, tipo};
    }
};

// Cliente HTTP(S) fino sobre a libcurl, um objeto por chamada ou reaproveitado.
//
// - TLS sempre confere o certificado e o nome do servidor. Quando VEXILO_CA_BUNDLE
//   aponta um arquivo, ele é a lista de autoridades aceitas (testes com CA própria);
//   a conferência nunca é desligada.
// - Tempo de conexão e tempo de leitura separados: a leitura estoura quando nenhum byte
//   anda (nem sobe nem desce) durante gTempoLeituraMs depois de conectado.
// - Progresso e cancelamento passam por TdtmPrincipal::httpWorkBegin/httpWork, só na
//   linha da interface (eles processam a fila de eventos).
class ClienteHttp {
public:
    int gTempoConexaoMs = 5000;
    int gTempoLeituraMs = 5000;
    bool gSeguirRedirecionamentos = false;
    // Limite do corpo da resposta em bytes (0 = sem limite). Passou, a transferência para.
    qint64 gTamanhoMaximo = 0;
    // Liga os ganchos de progresso do TdtmPrincipal (que só agem com gMonitorarHTTP).
    bool gUsarProgresso = true;
    QString gAgente = QStringLiteral("Vexilo");

    RespostaHttp get(const QString& url) const;
    RespostaHttp postMultipart(const QString& url, const QList<CampoFormulario>& campos) const;

    // Nome do arquivo de autoridades em uso (VEXILO_CA_BUNDLE), vazio para o do sistema.
    static QString arquivoAutoridades();
};
