#pragma once

#include <QDate>
#include <QHash>
#include <QList>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

// Os campos personalizados de uma mensagem: cada coluna da lista de destinatários, da
// terceira em diante, vira um marcador que é trocado pelo valor da linha do destinatário,
// nas duas formas ("#nome" e "[[nome]]"), sem diferenciar maiúsculas. Mais "[[data]]"
// (hoje, dd/MM/yyyy) e "[[random]]" (um número de 1 a 1000000, o mesmo no corpo, no
// assunto e na versão texto de uma mensagem).
namespace Personalizacao {

struct Campo {
    QString nome;  // o cabeçalho aparado ("#nome")
    QString valor; // a célula aparada
};

struct Textos {
    QString msgAlterada;
    QString assuntoAlterado;
    QString versaoTexto;
};

// Os campos de uma linha: cabecalhos e valores da grade inteira (coluna 0 a marca, 1 o
// status, 2 o endereço). Um "#nome" vazio vale o endereço. Cabeçalhos em branco não viram
// campo (trocar um texto vazio não tem sentido).
//
// Ordem de troca: o nome mais comprido primeiro, e entre os de mesmo tamanho a ordem das
// colunas. Em ordem de coluna, "#nome" trocado antes de "#nome-completo" deixaria
// "Maria-completo" na mensagem.
QList<Campo> camposDaLinha(const QStringList& cabecalhos, const QStringList& valores);

// "[[nome]]" de "#nome": tira o primeiro "#" e põe os colchetes.
QString marcadorColchetes(const QString& nome);

// Hoje no formato curto brasileiro ("dd/MM/yyyy"), qualquer que seja o da máquina.
QString textoData(const QDate& dia);

// Troca os campos e os dois marcadores fixos em msg, assunto e versão texto. aleatorio:
// o número desta mensagem (quem chama sorteia um por mensagem).
//
// Uma passada só por texto, achando em cada ponto o marcador mais comprido: o valor que
// entra não é lido de novo (um nome de cliente que contenha "#cidade" fica como está).
Textos personalizarMsg(const QString& aMsgOriginal, const QString& aAssuntoOriginal,
                       const QString& aVersaoTexto, const QList<Campo>& campos, const QString& data,
                       int aleatorio);

// O mesmo para uma campanha inteira: os nomes dos campos são os mesmos em todas as
// linhas, então a busca é montada uma vez e só os valores mudam. Uma por linha de
// execução.
class Personalizador {
public:
    // Os nomes dos campos, na ordem de camposDaLinha.
    explicit Personalizador(const QStringList& nomes);
    // valores: na ordem dos nomes dados.
    Textos aplicar(const QString& msg, const QString& assunto, const QString& texto,
                   const QStringList& valores, const QString& data, int aleatorio) const;
    QString aplicar(const QString& texto, const QStringList& valores, const QString& data,
                    const QString& aleatorio) const;

private:
    QRegularExpression gBusca;
    // marcador em minúsculas -> índice do valor (-1 data, -2 número aleatório)
    QHash<QString, int> gIndice;
};

// --- O menu "Campo personalizado" (popCampos) ---
inline const QString kItemAleatorio = QStringLiteral("número aleatório");
inline const QString kItemData = QStringLiteral("data");
inline const QString kSeparador = QStringLiteral("-");
// Os itens do menu: os cabeçalhos da terceira coluna em diante, como estão, um
// separador ("-"), "número aleatório" e "data".
QStringList itensMenuCampos(const QStringList& cabecalhos);
// O marcador que um item insere: "#nome" dá "[[nome]]", "data" dá "[[data]]" e
// "número aleatório" dá "[[random]]". Os "&" de atalho que o menu põe saem.
QString marcadorDoItem(const QString& legenda);

} // namespace Personalizacao

// Onde o item do menu "Campo personalizado" insere o marcador: o editor da mensagem, na
// aba ativa (visual: cola como HTML sobre a seleção; texto: põe na área de transferência
// e cola no cursor; código-fonte: nada).
class DestinoCampoPersonalizado {
public:
    virtual ~DestinoCampoPersonalizado() = default;
    virtual void inserirCampo(const QString& marcador) = 0;
};
