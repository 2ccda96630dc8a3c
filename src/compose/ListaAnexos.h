#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

// A lista de anexos da campanha (gListaAnexos): caminhos completos, em ordem alfabética,
// sem repetidos. É o que a preparação do envio entrega à montagem de cada mensagem, e o
// que "lastfiles.txt" guarda na pasta do programa.
//
// A preparação do envio também põe aqui as imagens embutidas no corpo, como
// "cid:img<n>=<caminho>"; updateAnexos() as tira, deixando só os arquivos do usuário.
class ListaAnexos : public QObject {
    Q_OBJECT
public:
    explicit ListaAnexos(QObject* parent = nullptr);

    static QString caminhoArquivo(); // "lastfiles.txt"

    const QStringList& lista() const { return gLista; }
    int quantidade() const { return int(gLista.size()); }
    bool contem(const QString& caminho) const;

    // Falso quando o caminho já estava (ou é vazio).
    bool adicionar(const QString& caminho);
    void remover(const QStringList& caminhos);
    void limpar();
    // Troca a lista inteira (ordenando e tirando repetidos).
    void definir(const QStringList& caminhos);
    // Tira as entradas "cid:" da preparação do envio e os brancos das pontas.
    void updateAnexos();

    // salvaAnexos: grava a lista, uma linha por caminho.
    bool salvar() const;
    // carregaLastAnexos: com "lastfiles.txt" presente, a lista passa a ser a do arquivo;
    // ausente, a lista fica como está. Falso quando não havia arquivo.
    bool carregar();

    // "Arquivos anexos: 3" ou "Arquivos anexos: (nenhum)".
    QString textoBotao() const;

    // Tamanho em bytes; -1 quando o arquivo não pode ser aberto.
    static qint64 tamanhoArquivo(const QString& caminho);
    // Quilobytes inteiros (para baixo); um arquivo ilegível conta 0.
    static qint64 kb(qint64 bytes);
    // "1,00 kb": os quilobytes inteiros com duas casas, no formato brasileiro.
    static QString textoTamanho(qint64 bytes);
    // "6 kb": a soma dos quilobytes inteiros de cada arquivo da lista.
    static QString textoTotal(qint64 totalKb);
    qint64 totalKb() const;

    static bool ehEmbutida(const QString& entrada);

signals:
    void alterada();

private:
    void ordenar();
    QStringList gLista;
};
