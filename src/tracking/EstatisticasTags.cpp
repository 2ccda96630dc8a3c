#include "tracking/EstatisticasTags.h"

#include "database/Sqlite.h"

#include <QLocale>
#include <algorithm>
#include <sqlite3.h>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace EstatisticasTags {

namespace {

// Restrição comum a todas as consultas do período; a campanha só entra quando escolhida.
QString condicao(const Filtro& f) {
    QString w = QStringLiteral("data >= :data1 and data <= :data2 and (oculto <> 1)");
    if (!f.campanha.isEmpty())
        w += QStringLiteral(" and idparam = :campanha");
    return w;
}

void ligar(Sqlite::Comando& c, const Filtro& f) {
    c.bind(QStringLiteral(":data1"), f.data1);
    c.bind(QStringLiteral(":data2"), f.data2);
    if (!f.campanha.isEmpty())
        c.bind(QStringLiteral(":campanha"), f.campanha);
}

void marcar(bool* ok, bool valor) {
    if (ok)
        *ok = valor;
}

// Linhas agrupadas por uma coluna de texto; os vazios (e nulos) numa linha "Desconhecido".
QList<Rotulada> agrupar(Sqlite::Conexao& con, const Filtro& f, const QString& coluna, bool* ok) {
    Sqlite::Comando c = con.preparar(
        QStringLiteral("select coalesce(%1, '') as grupo, count(*), count(distinct ip) "
                       "from tbTags where %2 group by grupo order by grupo")
            .arg(coluna, condicao(f)));
    ligar(c, f);
    QList<Rotulada> r;
    Rotulada desconhecido{rotuloDesconhecido(), {}};
    bool temDesconhecido = false;
    while (c.next()) {
        const QString g = c.valor(0).toString();
        const Contagem n{c.valor(1).toLongLong(), c.valor(2).toLongLong()};
        if (g.trimmed().isEmpty()) {
            // Só espaços também é "sem valor"; os distintos não se somam duas vezes por
            // causa disso na prática (o serviço não manda espaços), mas o total sim.
            desconhecido.contagem.total += n.total;
            desconhecido.contagem.unicos += n.unicos;
            temDesconhecido = true;
        } else {
            r.append({g, n});
        }
    }
    marcar(ok, c.valido() && !c.codigoErro());
    if (temDesconhecido)
        r.append(desconhecido);
    return r;
}

} // namespace

Datas datasDoPeriodo(Periodo p, const QDate& hoje) {
    switch (p) {
    case Periodo::Hoje:
        return {hoje, hoje};
    case Periodo::Ontem:
        return {hoje.addDays(-1), hoje.addDays(-1)};
    case Periodo::SeteDias:
        return {hoje.addDays(-7), hoje};
    case Periodo::TrintaDias:
        return {hoje.addDays(-30), hoje};
    case Periodo::Personalizado:
        break;
    }
    return {};
}

Periodo periodoDasDatas(const QDate& data1, const QDate& data2, const QDate& hoje) {
    const qint64 dias = data1.daysTo(data2);
    if (dias == 7)
        return Periodo::SeteDias;
    const QDate ontem = hoje.addDays(-1);
    if (data1 == ontem && data2 == ontem)
        return Periodo::Ontem;
    if (dias == 0)
        return Periodo::Hoje;
    if (dias == 30)
        return Periodo::TrintaDias;
    return Periodo::Personalizado;
}

Datas ajustarData1(const QDate& novaData1, const QDate& data2) {
    return {novaData1, novaData1 > data2 ? novaData1 : data2};
}

QString textoDia(const QDate& d) {
    // Os nomes curtos do Qt já vêm com ponto ("dez."); o texto leva um ponto só.
    QString mes = QLocale(QLocale::Portuguese, QLocale::Brazil)
                      .monthName(d.month(), QLocale::ShortFormat)
                      .toLower();
    while (mes.endsWith(QLatin1Char('.')))
        mes.chop(1);
    return QStringLiteral("%1 de %2.").arg(d.day(), 2, 10, QLatin1Char('0')).arg(mes);
}

QString textoPeriodo(const QDate& data1, const QDate& data2) {
    return textoDia(data1) + QStringLiteral(" até ") + textoDia(data2);
}

Contagem totais(Sqlite::Conexao& con, const Filtro& f, bool* ok) {
    Sqlite::Comando c = con.preparar(
        QStringLiteral("select count(*), count(distinct ip) from tbTags where ") + condicao(f));
    ligar(c, f);
    Contagem r;
    if (c.next())
        r = {c.valor(0).toLongLong(), c.valor(1).toLongLong()};
    marcar(ok, c.valido() && !c.codigoErro());
    return r;
}

QVector<Contagem> porHora(Sqlite::Conexao& con, const QDate& dia, const QString& campanha,
                          bool* ok) {
    const Filtro f{dia, dia, campanha};
    Sqlite::Comando c = con.preparar(
        QStringLiteral("select hora, count(*), count(distinct ip) from tbTags where %1 "
                       "group by hora")
            .arg(condicao(f)));
    ligar(c, f);
    QVector<Contagem> r(24);
    while (c.next()) {
        bool numero = false;
        const int h = c.valor(0).toInt(&numero);
        if (numero && h >= 0 && h < 24)
            r[h] = {c.valor(1).toLongLong(), c.valor(2).toLongLong()};
    }
    marcar(ok, c.valido() && !c.codigoErro());
    return r;
}

QList<PorDia> porDia(Sqlite::Conexao& con, const Filtro& f, bool* ok) {
    Sqlite::Comando c = con.preparar(
        QStringLiteral("select data, count(*), count(distinct ip) from tbTags where %1 "
                       "group by data")
            .arg(condicao(f)));
    ligar(c, f);
    QHash<QDate, Contagem> lidos;
    while (c.next()) {
        const QDate d = QDate::fromString(c.valor(0).toString().left(10), Qt::ISODate);
        if (d.isValid())
            lidos.insert(d, {c.valor(1).toLongLong(), c.valor(2).toLongLong()});
    }
    marcar(ok, c.valido() && !c.codigoErro());
    QList<PorDia> r;
    if (!f.data1.isValid() || !f.data2.isValid())
        return r;
    for (QDate d = f.data1; d <= f.data2; d = d.addDays(1))
        r.append({d, lidos.value(d)});
    return r;
}

QList<Rotulada> dispositivos(Sqlite::Conexao& con, const Filtro& f, bool* ok) {
    return agrupar(con, f, QStringLiteral("dispositivo"), ok);
}

QList<Rotulada> campanhas(Sqlite::Conexao& con, const Filtro& f, bool* ok) {
    return agrupar(con, f, QStringLiteral("idparam"), ok);
}

Paineis calcular(Sqlite::Conexao& con, const Filtro& f, const QDate& hoje) {
    Paineis p;
    bool okHoras = true;
    p.horas = porHora(con, hoje, f.campanha, &okHoras);
    p.ok = okHoras;

    // Uma passada só pelas linhas do período (o índice do período cobre as quatro
    // colunas), com as contas feitas aqui: com um mês de um milhão de eventos, quatro
    // consultas com count(distinct ip) cada gastam segundos, e esta passada, décimos.
    //
    // Cada ip distinto vira um número; cada grupo guarda os números dos seus eventos e
    // conta os distintos no fim, ordenando: inteiros num vetor saem bem mais baratos que
    // um conjunto com hash a cada evento. Nada depende da ordem das linhas (sem os
    // índices elas vêm na ordem da tabela).
    struct Grupo {
        qint64 total = 0;
        std::vector<int> ips;
        void somar(int ip) {
            ++total;
            if (ips.empty() || ips.back() != ip)
                ips.push_back(ip);
        }
        Contagem contagem() {
            std::sort(ips.begin(), ips.end());
            const auto fim = std::unique(ips.begin(), ips.end());
            return {total, qint64(fim - ips.begin())};
        }
    };
    qint64 eventos = 0;
    std::unordered_map<std::string, Grupo> dias, dispositivos, campanhas;
    std::unordered_map<std::string, int> ips;

    sqlite3* db = con.handle();
    sqlite3_stmt* st = nullptr;
    const QByteArray sql =
        (QStringLiteral("select data, dispositivo, idparam, ip from tbTags where ") + condicao(f))
            .toUtf8();
    if (!db || sqlite3_prepare_v2(db, sql.constData(), -1, &st, nullptr) != SQLITE_OK) {
        p.ok = false;
    } else {
        const QByteArray d1 = f.data1.toString(Qt::ISODate).toUtf8();
        const QByteArray d2 = f.data2.toString(Qt::ISODate).toUtf8();
        const QByteArray camp = f.campanha.toUtf8();
        sqlite3_bind_text(st, sqlite3_bind_parameter_index(st, ":data1"), d1.constData(),
                          int(d1.size()), SQLITE_STATIC);
        sqlite3_bind_text(st, sqlite3_bind_parameter_index(st, ":data2"), d2.constData(),
                          int(d2.size()), SQLITE_STATIC);
        if (!f.campanha.isEmpty())
            sqlite3_bind_text(st, sqlite3_bind_parameter_index(st, ":campanha"), camp.constData(),
                              int(camp.size()), SQLITE_STATIC);
        // O texto da coluna sem copiar (vale até o próximo passo); nulo é vazio.
        auto texto = [st](int coluna) {
            const auto* t = reinterpret_cast<const char*>(sqlite3_column_text(st, coluna));
            return t ? std::string_view(t, size_t(sqlite3_column_bytes(st, coluna)))
                     : std::string_view();
        };
        // Só espaços também é "sem valor".
        auto vazioSeBranco = [](std::string_view v) {
            return v.find_first_not_of(" \t\r\n") == std::string_view::npos ? std::string_view()
                                                                            : v;
        };
        // O grupo de cada coluna, com o último lembrado: linhas seguidas costumam ser do
        // mesmo dia (a ordem do índice), e a chave só é copiada quando o grupo muda.
        struct Ultimo {
            std::string chave;
            Grupo* grupo = nullptr;
        };
        auto grupoDe = [](std::unordered_map<std::string, Grupo>& grupos, Ultimo& u,
                          std::string_view chave) -> Grupo& {
            if (!u.grupo || chave != u.chave) {
                u.chave.assign(chave);
                u.grupo = &grupos[u.chave];
            }
            return *u.grupo;
        };
        Ultimo dia, dispositivo, campanha;
        std::string ip;
        int r;
        while ((r = sqlite3_step(st)) == SQLITE_ROW) {
            ip.assign(texto(3));
            const int n = ips.try_emplace(ip, int(ips.size())).first->second;
            ++eventos;
            grupoDe(dias, dia, texto(0).substr(0, 10)).somar(n);
            grupoDe(dispositivos, dispositivo, vazioSeBranco(texto(1))).somar(n);
            grupoDe(campanhas, campanha, vazioSeBranco(texto(2))).somar(n);
        }
        if (r != SQLITE_DONE)
            p.ok = false;
        sqlite3_finalize(st);
    }

    // Todo ip lido é de um evento do período: os únicos gerais são os ips numerados.
    p.gerais = {eventos, qint64(ips.size())};
    if (f.data1.isValid() && f.data2.isValid())
        for (QDate d = f.data1; d <= f.data2; d = d.addDays(1)) {
            const auto it = dias.find(d.toString(Qt::ISODate).toStdString());
            p.dias.append({d, it == dias.end() ? Contagem{} : it->second.contagem()});
        }
    // Em ordem de nome; o vazio, se houver, por último como "Desconhecido".
    auto rotuladas = [](std::unordered_map<std::string, Grupo>& grupos) {
        std::vector<std::pair<std::string, Grupo*>> nomes;
        for (auto& [nome, g] : grupos)
            nomes.emplace_back(nome, &g);
        std::sort(nomes.begin(), nomes.end(),
                  [](const auto& x, const auto& y) { return x.first < y.first; });
        QList<Rotulada> l;
        for (const auto& [nome, g] : nomes)
            if (!nome.empty())
                l.append({QString::fromStdString(nome), g->contagem()});
        const auto vazio = grupos.find(std::string());
        if (vazio != grupos.end())
            l.append({rotuloDesconhecido(), vazio->second.contagem()});
        return l;
    };
    p.dispositivos = rotuladas(dispositivos);
    p.campanhas = rotuladas(campanhas);
    return p;
}

QList<Rotulada> ordenarPorValor(QList<Rotulada> l, bool unicos) {
    std::stable_sort(l.begin(), l.end(), [unicos](const Rotulada& x, const Rotulada& y) {
        const qint64 vx = x.contagem.valor(unicos), vy = y.contagem.valor(unicos);
        if (vx != vy)
            return vx > vy;
        return x.rotulo < y.rotulo;
    });
    return l;
}

int paginas(int quantidade) {
    if (quantidade <= kPorPagina)
        return 1;
    return (quantidade + kPorPagina - 1) / kPorPagina;
}

QList<Rotulada> pagina(const QList<Rotulada>& l, int numero) {
    const int n = paginas(int(l.size()));
    numero = std::clamp(numero, 0, n - 1);
    return l.mid(qsizetype(numero) * kPorPagina, kPorPagina);
}

QString rotuloDesconhecido() {
    return QStringLiteral("Desconhecido");
}

QString rotuloFatia(const Rotulada& r, bool unicos) {
    return r.rotulo + QStringLiteral(" (") + QString::number(r.contagem.valor(unicos)) +
           QLatin1Char(')');
}

} // namespace EstatisticasTags
