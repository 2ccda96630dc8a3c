#pragma once

#include <QDate>
#include <QList>
#include <QString>
#include <QVector>

namespace Sqlite {
class Conexao;
}

// As contas dos painéis da janela de estatísticas, em SQL sobre tbTags (valores ligados,
// índices de BancoTags::garantirIndices), e as regras do período escolhido. Nada aqui
// desenha: a janela recebe os números prontos.
namespace EstatisticasTags {

// Escolhas de período da janela. Personalizado não se clica: o programa o escolhe.
enum class Periodo { Hoje, Ontem, SeteDias, TrintaDias, Personalizado };

// As datas de uma escolha (Personalizado devolve o par atual sem mudar).
struct Datas {
    QDate data1;
    QDate data2;
    bool operator==(const Datas&) const = default;
};
Datas datasDoPeriodo(Periodo p, const QDate& hoje);
// A escolha que um par de datas seleciona: 7 dias de intervalo → SeteDias; os dois dias
// ontem → Ontem; intervalo 0 → Hoje; 30 dias → TrintaDias; o resto → Personalizado.
Periodo periodoDasDatas(const QDate& data1, const QDate& data2, const QDate& hoje);
// data1 posta depois de data2 leva data2 junto.
Datas ajustarData1(const QDate& novaData1, const QDate& data2);

// "05 de dez." (dia com dois algarismos e o mês abreviado, em português).
QString textoDia(const QDate& d);
// "05 de dez. até 12 de dez."
QString textoPeriodo(const QDate& data1, const QDate& data2);

// O que todas as consultas do período filtram.
struct Filtro {
    QDate data1;
    QDate data2;
    QString campanha; // vazio: todas
};

struct Contagem {
    qint64 total = 0;  // eventos
    qint64 unicos = 0; // ip distintos
    qint64 valor(bool unicosEscolhido) const { return unicosEscolhido ? unicos : total; }
};

struct Rotulada {
    QString rotulo;
    Contagem contagem;
};

struct PorDia {
    QDate dia;
    Contagem contagem;
};

// Tudo o que os seis painéis mostram.
struct Paineis {
    Contagem gerais;              // "Dados gerais"
    QVector<Contagem> horas;      // 24 horas de hoje (não do período)
    QList<PorDia> dias;           // cada dia de data1 a data2, inclusive (zeros também)
    QList<Rotulada> dispositivos; // vazio somado em "Desconhecido"
    QList<Rotulada> campanhas;    // vazio somado em "Desconhecido"
    bool ok = true;               // alguma consulta falhou quando false
};

Contagem totais(Sqlite::Conexao& con, const Filtro& f, bool* ok = nullptr);
QVector<Contagem> porHora(Sqlite::Conexao& con, const QDate& dia, const QString& campanha,
                          bool* ok = nullptr);
QList<PorDia> porDia(Sqlite::Conexao& con, const Filtro& f, bool* ok = nullptr);
// Um rótulo por dispositivo, na ordem do nome; os vazios numa linha "Desconhecido" no fim.
QList<Rotulada> dispositivos(Sqlite::Conexao& con, const Filtro& f, bool* ok = nullptr);
// Uma linha por campanha; os vazios em "Desconhecido". Sem ordem: quem mostra ordena
// pelo que mostra (total ou únicos), com ordenarPorValor.
QList<Rotulada> campanhas(Sqlite::Conexao& con, const Filtro& f, bool* ok = nullptr);
// Todos os painéis: as horas de hoje numa consulta, e o resto numa passada só pelas
// linhas do período (os mesmos números das funções acima, bem mais depressa).
Paineis calcular(Sqlite::Conexao& con, const Filtro& f, const QDate& hoje);

// Do maior para o menor pelo valor escolhido; empate pelo rótulo.
QList<Rotulada> ordenarPorValor(QList<Rotulada> l, bool unicos);

// Paginação das campanhas: até 6 cabem numa página só; com 7 ou mais, 6 por página.
constexpr int kPorPagina = 6;
int paginas(int quantidade);
QList<Rotulada> pagina(const QList<Rotulada>& l, int numero);

// "Desconhecido" e o rótulo da fatia do gráfico de dispositivos: "Desktop (12)".
QString rotuloDesconhecido();
QString rotuloFatia(const Rotulada& r, bool unicos);

} // namespace EstatisticasTags
