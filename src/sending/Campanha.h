#pragma once

#include "records/LastConfigs.h"

#include <QMutex>
#include <QObject>
#include <QString>
#include <QStringList>

// Os campos de campanha da página "Mensagem": assunto, nome do remetente, e-mail para
// resposta, "Usar a própria conta de envio" e o formato da mensagem.
//
// A janela escreve aqui a cada edição; as linhas de envio leem daqui, na hora de
// enviar, uma fotografia tirada sob a trava. Nenhuma linha de envio toca num controle
// da janela.
class Campanha : public QObject {
    Q_OBJECT
public:
    // Índices de cmbFormatoMensagem.
    enum FormatoMensagem { fmSomenteHtml = 0, fmHtmlETexto = 1, fmSomenteTexto = 2 };
    // As legendas do seletor de formato, na ordem dos índices.
    static QStringList legendasFormato();

    explicit Campanha(QObject* parent = nullptr);
    // A campanha do programa (a que a página "Mensagem" mostra).
    static Campanha& instancia();

    // Cópia de todos os campos de uma vez, coerente entre si. Pode ser chamada de
    // qualquer linha de execução.
    CamposCampanha instantaneo() const;

    QString assunto() const;
    QString nomeRemetente() const;
    QString emailResposta() const;
    bool semRemetente() const;
    int formatoMensagem() const;

    // Cada alteração que muda algo emite alterada(), fora da trava.
    void setAssunto(const QString& valor);
    void setNomeRemetente(const QString& valor);
    void setEmailResposta(const QString& valor);
    void setSemRemetente(bool valor);
    // Fora de 0..2 é ignorado.
    void setFormatoMensagem(int valor);
    // Todos os campos de uma vez; um formato fora de 0..2 mantém o atual.
    void definir(const CamposCampanha& campos);

    // "lastconfigs.txt": carregar aplica os campos presentes no arquivo (os outros
    // ficam); false quando o arquivo não existe. salvar grava os seis campos.
    bool carregar();
    bool salvar() const;

signals:
    void alterada();

private:
    template <typename F> void mudar(F&& alteracao);

    mutable QMutex gMutex;
    CamposCampanha gCampos;
};
