#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariant>
#include <functional>

class QWebEnginePage;

// O documento da visão visual, visto pelo resto do editor como se fosse síncrono.
//
// Todo acesso ao documento do motor web é um script que roda no processo do motor e
// devolve o resultado mais tarde. Aqui cada chamada espera a resposta num laço de
// eventos local, com tempo limite e sem atender teclado e mouse (eles ficam na fila),
// para que quem chama possa escrever "getFullSourceCode()" e usar o texto na linha
// seguinte.
//
// Nunca se espera dentro de um aviso que o próprio motor dá (fim de carga, retorno de
// outro script): o motor só responde depois que aquele aviso termina, e a espera
// chegaria ao tempo limite. Ali, deixa-se o trabalho para a volta do laço de eventos. Os scripts
// rodam num mundo isolado: os scripts da própria mensagem nunca rodam, e os nossos não se misturam
// com os dela.
class EditorDocumento : public QObject {
    Q_OBJECT
public:
    explicit EditorDocumento(QWebEnginePage* pagina, QObject* parent = nullptr);

    // Tempo limite de cada espera (padrão 10 s; os testes encurtam).
    void setTempoLimite(int ms) { gTempoLimiteMs = ms; }
    int tempoLimite() const { return gTempoLimiteMs; }

    struct Resultado {
        bool ok = false; // a resposta chegou dentro do tempo
        QVariant valor;
    };
    Resultado executar(const QString& script);
    // Sem esperar: o retorno roda quando a resposta chegar (e nunca depois que este
    // objeto morrer).
    void executarAssincrono(const QString& script, std::function<void(const QVariant&)> retorno);

    // O documento inteiro: o doctype, quando há, e o HTML externo do elemento raiz.
    // Vazio (ok falso) quando o motor não respondeu.
    QString getFullSourceCode(bool* ok = nullptr);
    // O mesmo, com a posição da seleção da visão visual dentro do texto devolvido
    // (inicio = fim = -1 sem seleção). As quebras de linha do texto são só LF.
    struct FonteComSelecao {
        bool ok = false;
        QString fonte;
        qsizetype inicio = -1;
        qsizetype fim = -1;
    };
    FonteComSelecao fonteComSelecao();
    // Troca o documento inteiro (abrir, escrever, fechar) e liga de novo a edição.
    bool setSourceCode(const QString& html);

    // O HTML da seleção e o texto dela.
    QString getSelectedHTML();
    QString textoSelecionado();
    // O texto visível do corpo do documento.
    QString textoVisivel();

    // Comandos de edição do motor (execCommand / queryCommand*).
    bool executarComando(const QString& nome, const QString& valor = {});
    QVariant valorComando(const QString& nome);
    bool estadoComando(const QString& nome);
    // Cola HTML sobre a seleção (ou no cursor).
    bool colarHtml(const QString& html);
    // Cola HTML exatamente como escrito sobre a seleção do corpo e põe o cursor depois
    // dele. O comando de colar do motor reescreve os estilos das marcas de linha (span, a):
    // cores viram rgb(), "background" vira meia dúzia de propriedades sem a cor, pesos de
    // fonte somem. Para os blocos prontos, as tabelas e as imagens, que precisam chegar ao
    // e-mail como foram escritos, a colagem é pela seleção. Falso sem seleção no corpo.
    bool colarHtmlExato(const QString& html);
    // Sem seleção dentro do corpo (o usuário ainda não clicou no documento), põe o cursor
    // no fim do corpo, para que uma inserção tenha onde cair. Falso sem corpo ou resposta.
    bool garantirCursorNoCorpo();
    // O endereço do link em que está o cursor (vazio fora de um link).
    QString linkNoCursor();
    // Liga o modo de edição e as bordas pontilhadas das tabelas sem borda.
    bool ligarModoEdicao();
    void ligarModoEdicao(std::function<void(bool)> retorno);
    // "on" ou "off" (vazio quando o motor não respondeu).
    QString modoEdicao();

    // O estado da barra de ferramentas num único script, sem esperar.
    void lerEstadoBarra(std::function<void(const QVariantMap&)> retorno);

    // Um literal de texto do JavaScript com o conteúdo dado.
    static QString literal(const QString& texto);

private:
    QPointer<QWebEnginePage> gPagina;
    int gTempoLimiteMs = 10000;
};
