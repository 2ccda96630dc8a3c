#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

class ReservaArquivos;

// As ações em massa da janela "Ações para a Caixa de Saída": listar ou apagar arquivos
// da caixa de saída por filtros nos destinatários ou no assunto. A janela só é aberta com
// a caixa pausada, para nenhum arquivo ir para um processo de envio enquanto se apaga.
//
// Cada arquivo é lido só até a terceira linha: a segunda é o assunto e a terceira os
// destinatários (To, ou Bcc numa mensagem agrupada). Palavras codificadas (RFC 2047) são
// decodificadas antes da comparação, para que "promoção" ache o assunto acentuado que foi
// gravado como "=?UTF-8?...?=".
//
// Só arquivos ".email" que estão diretamente na pasta da caixa são tocados: nada de
// subpastas nem de atalhos (links simbólicos), e o caminho de cada arquivo é montado
// com a pasta da caixa e o nome, nunca com um texto vindo de fora.
//
// Mostra progresso, perguntas e avisos pelas funções de Notificador.h; o que vai para a
// lista de e-mails da janela sai pelos sinais.
class AcoesCaixaSaida : public QObject {
    Q_OBJECT
public:
    // reservas: os arquivos já pegos pela caixa (ficam fora da contagem); nulo usa a lista
    // do programa.
    explicit AcoesCaixaSaida(ReservaArquivos* reservas = nullptr, QObject* parent = nullptr);

    // Uma operação em massa está rodando (a janela fica desabilitada e novos pedidos são
    // ignorados).
    bool gRodando = false;
    // A lista de assuntos de "Listar assuntos contidos nas mensagens".
    QString gAssunto;
    // O total de mensagens da última contagem.
    int gQtdTotal = 0;
    // "Listar os e-mails afetados": cada arquivo casado manda os destinatários para a lista.
    bool gListar = false;

    // Conta a caixa: total e a lista de assuntos.
    void atualizaValores();
    // O total com separador de milhar ("1.234"; zero aparece "0").
    QString textoQtdTotal() const;

    // Percorre a caixa com os filtros (vírgula separa termos de endereço); apagar remove
    // cada arquivo casado. Devolve os caminhos casados.
    QStringList getOutboxFiles(const QString& email, const QString& assunto, bool apagar);

    // Os botões da janela, com suas perguntas. true quando a operação rodou.
    bool apagarTodas();      // "Apagar todas as mensagens da caixa de saída"
    bool apagarPorEmail();   // "Apagar mensagens que tiverem no e-mail..."
    bool apagarPorAssunto(); // "Apagar mensagens que tiverem no assunto..."
    bool listarEmails();     // "Listar os e-mails que estão na caixa de saída..."
    void listarAssuntos();   // "Listar assuntos contidos nas mensagens"
    // "Limpar a lista": pergunta antes; true quando a lista deve ser limpa.
    static bool confirmarLimparLista();

    // Textos exatos.
    static inline const QString kPerguntaApagarTodas =
        QStringLiteral("Nossa... Tem certeza de que quer apagar todas as mensagens pendentes da "
                       "caixa de saída?");
    static inline const QString kTituloEmail = QStringLiteral("Eliminar se tiver no e-mail...");
    static inline const QString kRotuloEmail = QStringLiteral(
        "Use vírgula se quiser definir mais de um termo (ex: @hotmail.com, @yahoo.com.br)");
    static inline const QString kTituloAssunto = QStringLiteral("Eliminar se tiver no assunto...");
    static inline const QString kRotuloAssunto =
        QStringLiteral("Defina o texto que deve ser filtrado no assunto:");
    static inline const QString kTituloListar = QStringLiteral("Listar e-mails da caixa de saída");
    static inline const QString kRotuloListar =
        QStringLiteral("Defina um filtro (ex: @gmail.com) ou deixe em branco para listar todos");
    static inline const QString kPerguntaLimparLista =
        QStringLiteral("Isso irá apagar todos os e-mails da lista. Deseja continuar?");
    static inline const QString kInterrompida = QStringLiteral("A operação foi interrompida.");
    static inline const QString kConcluida = QStringLiteral("Operação concluída");

signals:
    // A lista de e-mails da janela: limpar, acrescentar uma linha (e rolar até o fim),
    // trocar o texto inteiro.
    void limparLista();
    void emailAfetado(const QString& destinatarios);
    void mostrarTexto(const QString& texto);
    // A caixa "Listar os e-mails afetados" foi marcada pela lógica.
    void listarMudou(bool marcado);
    // Contagem refeita (rótulo do total).
    void valoresAtualizados();
    void rodandoMudou(bool rodando);

private:
    struct Cabecalho {
        QString assunto;
        QString destinatarios;
    };
    static Cabecalho lerCabecalho(const QString& caminho);
    // Os arquivos ".email" da caixa, na ordem do sistema de arquivos.
    static QStringList arquivosDaCaixa();

    ReservaArquivos* gReservas;
};
