#pragma once

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QPair>
#include <QString>
#include <QVariant>

namespace Sqlite {
class Conexao;
class Comando;
} // namespace Sqlite

// Os três filtros do log de atividades (dia, tipo e texto livre) e a tradução deles em
// SQL. Todo valor entra por parâmetro; o texto do SQL só leva nomes fixos do programa.
struct FiltroLog {
    // gFiltroData: o dia escolhido; inválido = sem filtro de data.
    QDate dia;
    // gFiltroCategoria: códigos dos tipos; vazio = todos.
    QList<int> categorias;
    // O texto de "Filtrar dados:"; vazio (depois de aparado) = sem filtro de conteúdo.
    QString texto;

    // Os botões do painel "Filtros".
    static QList<int> categoriasEnviados(); // "E-mails enviados": 8
    static QList<int> categoriasErros();    // "Erros": 81, 51, 11

    bool temDia() const { return dia.isValid(); }
    bool temCategoria() const { return !categorias.isEmpty(); }
    bool temTexto() const { return !texto.trimmed().isEmpty(); }
    bool vazio() const { return !temDia() && !temCategoria() && !temTexto(); }
    bool operator==(const FiltroLog& o) const {
        return dia == o.dia && categorias == o.categorias && texto.trimmed() == o.texto.trimmed();
    }

    // A ordem da grade: mais novos primeiro (" ORDER BY ...", com o espaço na frente).
    static QString ordem();

    // " WHERE ..." (com o espaço na frente) ou vazio; os valores vão para `valores`.
    QString clausulaWhere(QList<QPair<QString, QVariant>>& valores) const;
    // Prepara inicio + clausulaWhere() + fim e liga os valores. O filtro de texto usa
    // uma função registrada na conexão (registrada aqui quando falta).
    Sqlite::Comando preparar(Sqlite::Conexao& conexao, const QString& inicio,
                             const QString& fim = {}) const;

    // O filtro de conteúdo feito em C++, igual ao do SQL (testes e verificação).
    bool passa(int codigo, const QVariant& dataHora, const QString& item,
               const QString& descricao) const;

    // "dd/MM/yyyy HH:mm:ss" de um valor de data_hora como está gravado: texto
    // "yyyy-MM-dd HH:mm:ss[.zzz]" (este programa e a versão Windows), "yyyy-MM-dd",
    // ou número (dia juliano do SQLite, ou dias desde 30/12/1899). Outro texto volta como
    // está; nulo volta vazio.
    static QString textoDataHora(const QVariant& valor);
    static QDateTime lerDataHora(const QVariant& valor);
    // O texto que o filtro de conteúdo examina: tipo, " ", data e hora, " ", item, " ",
    // descrição.
    static QString textoRegistro(int codigo, const QVariant& dataHora, const QString& item,
                                 const QString& descricao);

    // Registra na conexão as funções de que o filtro de texto precisa. True quando
    // estão disponíveis.
    static bool registrarFuncoes(Sqlite::Conexao& conexao);
};
