#include "FiltroLog.h"

#include "database/Sqlite.h"
#include "database/TiposLog.h"

#include <cstring>
#include <sqlite3.h>
#include <string>

namespace {

const char* const kFuncaoContem = "vexilo_log_contem";

QString deUtf8(sqlite3_value* v) {
    const auto* p = reinterpret_cast<const char*>(sqlite3_value_text(v));
    return p ? QString::fromUtf8(p, sqlite3_value_bytes(v)) : QString();
}

QVariant deValor(sqlite3_value* v) {
    switch (sqlite3_value_type(v)) {
    case SQLITE_NULL:
        return {};
    case SQLITE_INTEGER:
        return qint64(sqlite3_value_int64(v));
    case SQLITE_FLOAT:
        return sqlite3_value_double(v);
    default:
        return deUtf8(v);
    }
}

// O texto procurado, preparado uma vez por consulta.
struct Agulha {
    QString texto;        // aparado
    bool ascii = false;   // só ASCII: dá para procurar direto nos bytes UTF-8
    QByteArray minusculo; // ASCII em minúsculas
};

inline char minusculo(char c) {
    return (c >= 'A' && c <= 'Z') ? char(c + ('a' - 'A')) : c;
}

bool contemAscii(const char* h, size_t n, const QByteArray& agulha) {
    const size_t m = size_t(agulha.size());
    if (m == 0)
        return true;
    const char* a = agulha.constData();
    for (size_t i = 0; i + m <= n; ++i) {
        if (minusculo(h[i]) != a[0])
            continue;
        size_t j = 1;
        while (j < m && minusculo(h[i + j]) == a[j])
            ++j;
        if (j == m)
            return true;
    }
    return false;
}

inline bool ehDigito(char c) {
    return c >= '0' && c <= '9';
}
bool digitosBytes(const char* s, size_t n, size_t de, size_t qtd) {
    for (size_t i = de; i < de + qtd; ++i)
        if (i >= n || !ehDigito(s[i]))
            return false;
    return true;
}

// As mesmas regras de FiltroLog::textoDataHora, em bytes. Devolve o tamanho escrito em
// `saida` (até 19), ou 0 quando o texto não é uma data ISO (vale o texto como está).
size_t dataHoraBytes(const char* s, size_t n, char* saida) {
    if (!(n >= 10 && digitosBytes(s, n, 0, 4) && s[4] == '-' && digitosBytes(s, n, 5, 2) &&
          s[7] == '-' && digitosBytes(s, n, 8, 2)))
        return 0;
    const char data[10] = {s[8], s[9], '/', s[5], s[6], '/', s[0], s[1], s[2], s[3]};
    memcpy(saida, data, 10);
    const bool separador = n > 10 && (s[10] == ' ' || s[10] == 'T');
    if (separador && n >= 19 && digitosBytes(s, n, 11, 2) && s[13] == ':' &&
        digitosBytes(s, n, 14, 2) && s[16] == ':' && digitosBytes(s, n, 17, 2)) {
        saida[10] = ' ';
        memcpy(saida + 11, s + 11, 8);
        return 19;
    }
    if (separador && n >= 16 && digitosBytes(s, n, 11, 2) && s[13] == ':' &&
        digitosBytes(s, n, 14, 2)) {
        saida[10] = ' ';
        memcpy(saida + 11, s + 11, 5);
        memcpy(saida + 16, ":00", 3);
        return 19;
    }
    return 10;
}

void anexar(std::string& buf, sqlite3_value* v) {
    const auto* p = reinterpret_cast<const char*>(sqlite3_value_text(v));
    if (p)
        buf.append(p, size_t(sqlite3_value_bytes(v)));
}

// vexilo_log_contem(codigo_log, data_hora, item, descricao, texto): 1 quando o texto do
// registro (FiltroLog::textoRegistro) contém o texto procurado, sem diferenciar
// maiúsculas, também nas letras acentuadas, que o UPPER e o LIKE do SQLite não conhecem.
void funcaoContem(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    if (argc != 5) {
        sqlite3_result_int(ctx, 0);
        return;
    }
    Agulha local;
    const Agulha* agulha = static_cast<const Agulha*>(sqlite3_get_auxdata(ctx, 4));
    if (!agulha) {
        local.texto = deUtf8(argv[4]).trimmed();
        local.ascii = true;
        for (QChar c : std::as_const(local.texto))
            local.ascii = local.ascii && c.unicode() < 0x80;
        if (local.ascii)
            local.minusculo = local.texto.toLatin1().toLower();
        sqlite3_set_auxdata(ctx, 4, new Agulha(local),
                            [](void* p) { delete static_cast<Agulha*>(p); });
        agulha = &local;
    }
    if (agulha->texto.isEmpty()) {
        sqlite3_result_int(ctx, 1);
        return;
    }
    const int codigo = sqlite3_value_type(argv[0]) == SQLITE_NULL ? 0 : sqlite3_value_int(argv[0]);

    if (agulha->ascii) {
        // Caminho rápido, sem QString: a grade com centenas de milhares de linhas passa
        // toda por aqui. Uma agulha ASCII só casa com bytes ASCII do UTF-8, então
        // comparar bytes dá o mesmo resultado (a não ser por letras raríssimas cuja forma
        // sem maiúscula é ASCII, como o sinal de Kelvin).
        thread_local std::string buf;
        buf.clear();
        buf.append(TiposLog::nomeAscii(codigo));
        buf.push_back(' ');
        sqlite3_value* dh = argv[1];
        if (sqlite3_value_type(dh) == SQLITE_TEXT) {
            const auto* p = reinterpret_cast<const char*>(sqlite3_value_text(dh));
            const size_t n = size_t(sqlite3_value_bytes(dh));
            char data[19];
            const size_t m = p ? dataHoraBytes(p, n, data) : 0;
            if (m)
                buf.append(data, m);
            else if (p)
                buf.append(p, n);
        } else if (sqlite3_value_type(dh) != SQLITE_NULL) {
            buf.append(FiltroLog::textoDataHora(deValor(dh)).toStdString());
        }
        buf.push_back(' ');
        anexar(buf, argv[2]);
        buf.push_back(' ');
        anexar(buf, argv[3]);
        sqlite3_result_int(ctx, contemAscii(buf.data(), buf.size(), agulha->minusculo) ? 1 : 0);
        return;
    }

    const QString registro =
        FiltroLog::textoRegistro(codigo, deValor(argv[1]), deUtf8(argv[2]), deUtf8(argv[3]));
    sqlite3_result_int(ctx, registro.contains(agulha->texto, Qt::CaseInsensitive) ? 1 : 0);
}

bool digitos(QStringView s, qsizetype de, qsizetype qtd) {
    for (qsizetype i = de; i < de + qtd; ++i)
        if (i >= s.size() || s.at(i).unicode() < '0' || s.at(i).unicode() > '9')
            return false;
    return true;
}

QDateTime deNumero(double n) {
    // Dia juliano (o que o SQLite usa em números) ou TDateTime da versão Windows; os
    // dois guardam a hora do relógio, sem fuso.
    const bool juliano = n > 1000000.0;
    const double dias = juliano ? n - 2440587.5 : n - 25569.0; // a partir de 1/1/1970
    if (dias < -1e6 || dias > 1e6)
        return {};
    const qint64 ms = qint64(dias * 86400000.0 + (dias >= 0 ? 0.5 : -0.5));
    const QDateTime u = QDateTime(QDate(1970, 1, 1), QTime(0, 0), Qt::UTC).addMSecs(ms);
    return QDateTime(u.date(), QTime(u.time().hour(), u.time().minute(), u.time().second()));
}

} // namespace

QString FiltroLog::ordem() {
    // A data e a hora são gravadas só até o segundo (o formato que as versões anteriores
    // leem); no mesmo segundo a chave desempata, e a chave cresce na ordem em que os
    // eventos são gravados: o mais novo fica em cima, seja qual for o tipo.
    // É a ordem do índice de ModeloLog (lido de trás para a frente): nada é ordenado na
    // hora.
    return QStringLiteral(" ORDER BY DATA_HORA DESC, ID_LOG DESC");
}

QList<int> FiltroLog::categoriasEnviados() {
    return {TiposLog::EMAIL_ENVIADO};
}

QList<int> FiltroLog::categoriasErros() {
    return {TiposLog::EMAIL_ERRO_ENVIO, TiposLog::ENVIO_WHATSAPP_INTERROMPIDO,
            TiposLog::ENVIO_INTERROMPIDO};
}

QString FiltroLog::clausulaWhere(QList<QPair<QString, QVariant>>& valores) const {
    QStringList partes;
    if (temCategoria()) {
        // Os códigos vêm dos botões, mas vão por parâmetro do mesmo jeito.
        QStringList marcas;
        for (qsizetype i = 0; i < categorias.size(); ++i) {
            const QString nome = QStringLiteral(":CODIGO%1").arg(i);
            marcas << nome;
            valores.append({nome, categorias.at(i)});
        }
        partes << QStringLiteral("(CODIGO_LOG IN (%1))").arg(marcas.join(QStringLiteral(", ")));
    }
    if (temDia()) {
        // Os dois limites são exclusivos: um evento gravado exatamente à meia-noite que
        // abre o dia fica de fora, como sempre ficou.
        partes << QStringLiteral("(DATA_HORA > :ADATA_HORA) AND (DATA_HORA < :ADATA_HORA2)");
        valores.append({QStringLiteral(":ADATA_HORA"), QDateTime(dia, QTime(0, 0))});
        valores.append({QStringLiteral(":ADATA_HORA2"), QDateTime(dia.addDays(1), QTime(0, 0))});
    }
    if (temTexto()) {
        partes << QStringLiteral("(%1(CODIGO_LOG, DATA_HORA, ITEM, DESCRICAO, :ATEXTO) = 1)")
                      .arg(QLatin1String(kFuncaoContem));
        valores.append({QStringLiteral(":ATEXTO"), texto.trimmed()});
    }
    if (partes.isEmpty())
        return {};
    return QStringLiteral(" WHERE ") + partes.join(QStringLiteral(" AND "));
}

Sqlite::Comando FiltroLog::preparar(Sqlite::Conexao& conexao, const QString& inicio,
                                    const QString& fim) const {
    if (temTexto())
        registrarFuncoes(conexao);
    QList<QPair<QString, QVariant>> valores;
    const QString where = clausulaWhere(valores);
    Sqlite::Comando c = conexao.preparar(inicio + where + fim);
    for (const auto& [nome, valor] : valores)
        c.bind(nome, valor);
    return c;
}

bool FiltroLog::passa(int codigo, const QVariant& dataHora, const QString& item,
                      const QString& descricao) const {
    const QString agulha = texto.trimmed();
    if (agulha.isEmpty())
        return true;
    return textoRegistro(codigo, dataHora, item, descricao).contains(agulha, Qt::CaseInsensitive);
}

QString FiltroLog::textoDataHora(const QVariant& valor) {
    if (valor.isNull() || !valor.isValid())
        return {};
    const int tipo = valor.typeId();
    if (tipo == QMetaType::Double || tipo == QMetaType::LongLong || tipo == QMetaType::Int) {
        const QDateTime dh = deNumero(valor.toDouble());
        return dh.isValid() ? dh.toString(QStringLiteral("dd/MM/yyyy HH:mm:ss")) : valor.toString();
    }
    if (tipo == QMetaType::QDateTime)
        return valor.toDateTime().toString(QStringLiteral("dd/MM/yyyy HH:mm:ss"));
    const QString s = valor.toString();
    // Caminho rápido, sem QDateTime: só troca as partes de lugar. Passa por aqui cada
    // linha que o filtro de texto examina.
    if (!(digitos(s, 0, 4) && s.size() >= 10 && s.at(4) == QLatin1Char('-') && digitos(s, 5, 2) &&
          s.at(7) == QLatin1Char('-') && digitos(s, 8, 2)))
        return s;
    QString r;
    r.reserve(19);
    r.append(QStringView(s).mid(8, 2)).append(QLatin1Char('/'));
    r.append(QStringView(s).mid(5, 2)).append(QLatin1Char('/'));
    r.append(QStringView(s).left(4));
    if (s.size() >= 19 && (s.at(10) == QLatin1Char(' ') || s.at(10) == QLatin1Char('T')) &&
        digitos(s, 11, 2) && s.at(13) == QLatin1Char(':') && digitos(s, 14, 2) &&
        s.at(16) == QLatin1Char(':') && digitos(s, 17, 2)) {
        r.append(QLatin1Char(' ')).append(QStringView(s).mid(11, 8));
    } else if (s.size() >= 16 && (s.at(10) == QLatin1Char(' ') || s.at(10) == QLatin1Char('T')) &&
               digitos(s, 11, 2) && s.at(13) == QLatin1Char(':') && digitos(s, 14, 2)) {
        r.append(QLatin1Char(' ')).append(QStringView(s).mid(11, 5)).append(QStringLiteral(":00"));
    }
    return r;
}

QDateTime FiltroLog::lerDataHora(const QVariant& valor) {
    if (valor.isNull() || !valor.isValid())
        return {};
    const int tipo = valor.typeId();
    if (tipo == QMetaType::Double || tipo == QMetaType::LongLong || tipo == QMetaType::Int)
        return deNumero(valor.toDouble());
    if (tipo == QMetaType::QDateTime)
        return valor.toDateTime();
    const QString t = textoDataHora(valor);
    QDateTime dh = QDateTime::fromString(t, QStringLiteral("dd/MM/yyyy HH:mm:ss"));
    if (!dh.isValid())
        dh = QDateTime(QDate::fromString(t, QStringLiteral("dd/MM/yyyy")), QTime(0, 0));
    return dh;
}

QString FiltroLog::textoRegistro(int codigo, const QVariant& dataHora, const QString& item,
                                 const QString& descricao) {
    const QString tipo = TiposLog::nome(codigo);
    const QString dh = textoDataHora(dataHora);
    QString r;
    r.reserve(tipo.size() + dh.size() + item.size() + descricao.size() + 3);
    r.append(tipo).append(QLatin1Char(' ')).append(dh).append(QLatin1Char(' '));
    r.append(item).append(QLatin1Char(' ')).append(descricao);
    return r;
}

bool FiltroLog::registrarFuncoes(Sqlite::Conexao& conexao) {
    sqlite3* db = conexao.handle();
    if (!db)
        return false;
    // Já registrada nesta conexão? Registrar de novo invalidaria os comandos preparados
    // (e falha com SQLITE_BUSY enquanto um deles está rodando, numa exportação, por
    // exemplo).
    sqlite3_stmt* teste = nullptr;
    const QByteArray sql = QByteArray("SELECT ") + kFuncaoContem + "(0, NULL, '', '', '')";
    const bool existe = sqlite3_prepare_v2(db, sql.constData(), -1, &teste, nullptr) == SQLITE_OK;
    sqlite3_finalize(teste);
    if (existe)
        return true;
    return sqlite3_create_function_v2(db, kFuncaoContem, 5, SQLITE_UTF8 | SQLITE_DETERMINISTIC,
                                      nullptr, funcaoContem, nullptr, nullptr,
                                      nullptr) == SQLITE_OK;
}
