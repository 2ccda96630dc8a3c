#include "sending/RodizioContas.h"

#include <QSet>
#include <QStringList>
#include <algorithm>

namespace {

const QString kEmail = QStringLiteral("email");
const QString kMaxHora = QStringLiteral("maxhora");
const QString kMaxDia = QStringLiteral("maxdia");
const QString kQtdHora = QStringLiteral("qtdhora");
const QString kQtdDia = QStringLiteral("qtddia");
const QString kHoraAtual = QStringLiteral("horaatual");
const QString kDiaAtual = QStringLiteral("diaatual");
// O afastamento mora no próprio registro da conta: um reinício não pode transformar uma
// senha errada numa tentativa nova a cada partida.
const QString kAfastadaAte = QStringLiteral("afastadaate");
const QString kAfastaTipo = QStringLiteral("afastatipo");
const QString kAfastaMotivo = QStringLiteral("afastamotivo");
const QString kAfastaVezes = QStringLiteral("afastavezes");

// Nenhuma espera passa disto; um valor maior veio de um relógio que voltou ou de um
// arquivo mexido, e não pode prender a conta para sempre.
constexpr qint64 kMaiorEsperaMs = 360LL * 60 * 1000;
// O texto do servidor guardado no registro; o resto não ajuda a entender o motivo.
constexpr int kMaxResposta = 200;

int lerInt(const QString& texto, bool* ok) {
    return texto.trimmed().toInt(ok);
}

QString nomeMotivo(MotivoAfastamento m) {
    switch (m) {
    case MotivoAfastamento::Conexao:
        return QStringLiteral("conexao");
    case MotivoAfastamento::Autenticacao:
        return QStringLiteral("autenticacao");
    case MotivoAfastamento::Recusa:
        return QStringLiteral("recusa");
    }
    return {};
}

MotivoAfastamento motivoDoNome(const QString& nome) {
    const QString n = nome.trimmed().toLower();
    if (n == QLatin1String("autenticacao"))
        return MotivoAfastamento::Autenticacao;
    if (n == QLatin1String("recusa"))
        return MotivoAfastamento::Recusa;
    return MotivoAfastamento::Conexao;
}

QString descricaoMotivo(MotivoAfastamento m) {
    switch (m) {
    case MotivoAfastamento::Conexao:
        return QStringLiteral("falha na conexão com o servidor");
    case MotivoAfastamento::Autenticacao:
        return QStringLiteral("senha recusada pelo servidor");
    case MotivoAfastamento::Recusa:
        return QStringLiteral("o servidor recusou o envio por esta conta");
    }
    return {};
}

// O arquivo de registros não tem escape: ";", "[" e "]" partiriam o registro. Quebras de
// linha também. O "=" sobrevive (NegFileData o guarda como "]" e o devolve).
QString limparResposta(const QString& resposta) {
    QString t = resposta;
    for (QChar& c : t) {
        if (c == QLatin1Char(';'))
            c = QLatin1Char(',');
        else if (c == QLatin1Char('['))
            c = QLatin1Char('(');
        else if (c == QLatin1Char(']'))
            c = QLatin1Char(')');
        else if (c.category() == QChar::Other_Control)
            c = QLatin1Char(' ');
    }
    t = t.simplified();
    if (t.size() > kMaxResposta)
        t = t.left(kMaxResposta - 1) + QChar(0x2026);
    return t;
}

QDateTime deMs(qint64 ms) {
    return QDateTime::fromMSecsSinceEpoch(ms);
}

QString registroNovo(const QString& email, int hora, int dia, int maxHora, int maxDia) {
    return QStringLiteral("[email]%1;[qtdhora]0;[qtddia]0;[horaatual]%2;[diaatual]%3;"
                          "[maxhora]%4;[maxdia]%5;")
        .arg(email)
        .arg(hora)
        .arg(dia)
        .arg(maxHora)
        .arg(maxDia);
}

} // namespace

RodizioContas::RodizioContas(Relogio relogio) : gRelogio(std::move(relogio)) {}

QDateTime RodizioContas::agora() const {
    return gRelogio ? gRelogio() : QDateTime::currentDateTime();
}

RodizioContas::Janela RodizioContas::janelaDe(const QDateTime& dh) const {
    const int hora = dh.time().hour();
    // A janela horária tem o nome da hora em que começou: antes do minuto de virada ainda
    // vale a que começou na hora anterior.
    const int janela = dh.time().minute() >= gMinuto ? hora : (hora + 23) % 24;
    return {janela, dh.date().day()};
}

QList<int> RodizioContas::esperasMinutos(MotivoAfastamento motivo) {
    switch (motivo) {
    case MotivoAfastamento::Conexao:
        // Servidor fora do ar costuma voltar logo.
        return {1, 5, 15, 30, 60};
    case MotivoAfastamento::Recusa:
        // Cota do provedor: só volta quando a janela dele virar.
        return {15, 30, 60, 120, 240};
    case MotivoAfastamento::Autenticacao:
        // Senha errada só melhora quando alguém a corrige; insistir faz o provedor
        // bloquear a conta.
        return {10, 30, 120, 360};
    }
    return {60};
}

// ------------------------------------------------------------------------ arquivo

RodizioContas::Registro RodizioContas::lerRegistro(const QString& linha) {
    Registro r;
    r.texto = linha;
    NegFileData d;
    d.gFileData = {linha};
    QStringList v;
    d.getLine(0, v);
    r.email = NegFileData::getValue(v, kEmail).trimmed();
    if (r.email.isEmpty())
        return r;
    const struct {
        const QString& nome;
        int Registro::*campo;
        Campo bit;
    } numeros[] = {
        {kMaxHora, &Registro::maxHora, cMaxHora},       {kMaxDia, &Registro::maxDia, cMaxDia},
        {kQtdHora, &Registro::qtdHora, cQtdHora},       {kQtdDia, &Registro::qtdDia, cQtdDia},
        {kHoraAtual, &Registro::horaAtual, cHoraAtual}, {kDiaAtual, &Registro::diaAtual, cDiaAtual},
    };
    for (const auto& n : numeros) {
        bool ok = false;
        r.*n.campo = lerInt(NegFileData::getValue(v, n.nome), &ok);
        if (!ok) {
            r.*n.campo = 0;
            r.ilegiveis |= n.bit;
        }
    }
    r.diaVazio = NegFileData::getValue(v, kDiaAtual).trimmed().isEmpty();

    bool ok = false;
    const int vezes = lerInt(NegFileData::getValue(v, kAfastaVezes), &ok);
    r.vezes = ok ? std::max(0, vezes) : 0;
    const QDateTime ate =
        QDateTime::fromString(NegFileData::getValue(v, kAfastadaAte).trimmed(), Qt::ISODate);
    // Data estragada: a conta não fica presa por ela; a contagem, se legível, segue.
    r.afastadaAteMs = ate.isValid() ? std::max<qint64>(0, ate.toMSecsSinceEpoch()) : 0;
    r.motivo = motivoDoNome(NegFileData::getValue(v, kAfastaTipo));
    r.resposta = limparResposta(NegFileData::getValue(v, kAfastaMotivo));
    return r;
}

QString RodizioContas::serializar(const Registro& r) {
    if (r.mudados == 0)
        return r.texto;
    // Só os campos que mudaram são reescritos, no lugar e com a grafia do arquivo; os
    // campos desconhecidos ficam como estavam.
    NegFileData d;
    d.gFileData = {r.texto};
    const struct {
        const QString& nome;
        int Registro::*campo;
        Campo bit;
    } numeros[] = {
        {kQtdHora, &Registro::qtdHora, cQtdHora},       {kQtdDia, &Registro::qtdDia, cQtdDia},
        {kHoraAtual, &Registro::horaAtual, cHoraAtual}, {kDiaAtual, &Registro::diaAtual, cDiaAtual},
        {kMaxHora, &Registro::maxHora, cMaxHora},       {kMaxDia, &Registro::maxDia, cMaxDia},
    };
    for (const auto& n : numeros)
        if (r.mudados & n.bit)
            d.editLine(0, n.nome, QString::number(r.*n.campo));
    if (r.mudados & cAfastamento) {
        // Valor vazio tira o campo: uma conta readmitida volta ao registro de antes.
        const bool tem = r.vezes > 0 || r.afastadaAteMs > 0;
        d.editLine(0, kAfastadaAte,
                   r.afastadaAteMs > 0 ? deMs(r.afastadaAteMs).toString(Qt::ISODate) : QString());
        d.editLine(0, kAfastaTipo, tem ? nomeMotivo(r.motivo) : QString());
        d.editLine(0, kAfastaMotivo, tem ? r.resposta : QString());
        d.editLine(0, kAfastaVezes, r.vezes > 0 ? QString::number(r.vezes) : QString());
    }
    return d.gFileData.first();
}

bool RodizioContas::carregar(const QString& caminho) {
    gCaminho = caminho;
    NegFileData d;
    const bool ok = d.openFile(caminho);
    gCodificacao = ok ? d.gCodificacao : ArquivoTexto::Codificacao::Utf8;

    // O que só vive na memória passa para os registros novos.
    QHash<QString, std::pair<qint64, QByteArray>> memoria;
    for (const Registro& r : gRegistros)
        if (!r.email.isEmpty() && !r.repetido)
            memoria.insert(r.email, {r.ultimaEntregaMs, r.impressao});

    gRegistros.clear();
    gRegistros.reserve(d.gFileData.size());
    const qint64 agoraMs = agora().toMSecsSinceEpoch();
    bool corrigiu = false;
    for (const QString& linha : std::as_const(d.gFileData)) {
        Registro r = lerRegistro(linha);
        if (const auto it = memoria.constFind(r.email); it != memoria.cend()) {
            r.ultimaEntregaMs = it->first;
            r.impressao = it->second;
        }
        if (r.afastadaAteMs - agoraMs > kMaiorEsperaMs) {
            r.afastadaAteMs = agoraMs + kMaiorEsperaMs;
            r.mudados |= cAfastamento;
            corrigiu = true;
        }
        gRegistros.push_back(std::move(r));
    }
    reindexar();
    if (gLastIndex >= int(gRegistros.size()))
        gLastIndex = 0;
    if (corrigiu)
        ++gGeracao;
    return ok;
}

NegFileData RodizioContas::registros() const {
    NegFileData d;
    d.gFileDatapath = gCaminho;
    d.gCodificacao = gCodificacao;
    d.gFileData.reserve(qsizetype(gRegistros.size()));
    for (const Registro& r : gRegistros)
        d.gFileData.append(serializar(r));
    return d;
}

// ------------------------------------------------------------------------ registros

void RodizioContas::reindexar() {
    gIndice.clear();
    for (int i = 0; i < int(gRegistros.size()); ++i) {
        Registro& r = gRegistros[i];
        r.repetido = false;
        if (r.email.isEmpty())
            continue;
        if (gIndice.contains(r.email))
            r.repetido = true;
        else
            gIndice.insert(r.email, i);
    }
}

RodizioContas::Registro* RodizioContas::achar(const QString& email) {
    const auto it = gIndice.constFind(email.trimmed());
    return it == gIndice.cend() ? nullptr : &gRegistros[*it];
}

const RodizioContas::Registro* RodizioContas::achar(const QString& email) const {
    const auto it = gIndice.constFind(email.trimmed());
    return it == gIndice.cend() ? nullptr : &gRegistros[*it];
}

bool RodizioContas::numerosLegiveis(const Registro& r) {
    return (r.ilegiveis & (cMaxHora | cMaxDia | cQtdHora | cQtdDia | cHoraAtual | cDiaAtual)) == 0;
}

void RodizioContas::mudou(Registro& r, quint16 campos) {
    r.mudados |= campos;
    r.ilegiveis &= quint16(~campos);
    if (campos & cDiaAtual)
        r.diaVazio = false;
    ++gGeracao;
}

void RodizioContas::zerarContagens(Registro& r, const Janela& j) {
    r.qtdHora = 0;
    r.qtdDia = 0;
    r.horaAtual = j.hora;
    r.diaAtual = j.dia;
}

void RodizioContas::alinhar(const QList<ContaAtiva>& contas) {
    const Janela j = janelaDe(agora());
    QSet<QString> vistos;
    for (const ContaAtiva& c : contas) {
        const QString email = c.email.trimmed();
        // Vale a primeira linha de cada endereço, como na leitura de contas.txt.
        if (email.isEmpty() || vistos.contains(email))
            continue;
        vistos.insert(email);
        if (!c.ativa) {
            const auto antes = gRegistros.size();
            std::erase_if(gRegistros, [&](const Registro& r) { return r.email == email; });
            if (gRegistros.size() != antes) {
                reindexar();
                ++gGeracao;
            }
            continue;
        }
        Registro* r = achar(email);
        if (!r) {
            gRegistros.push_back(
                lerRegistro(registroNovo(email, j.hora, j.dia, c.maxHora, c.maxDia)));
            gIndice.insert(email, int(gRegistros.size()) - 1);
            r = &gRegistros.back();
            ++gGeracao;
        } else if (r->diaVazio) {
            zerarContagens(*r, j);
            mudou(*r, cQtdHora | cQtdDia | cHoraAtual | cDiaAtual);
        }
        if (r->maxHora != c.maxHora || (r->ilegiveis & cMaxHora)) {
            r->maxHora = c.maxHora;
            mudou(*r, cMaxHora);
        }
        if (r->maxDia != c.maxDia || (r->ilegiveis & cMaxDia)) {
            r->maxDia = c.maxDia;
            mudou(*r, cMaxDia);
        }
        // Servidor, usuário ou senha mudaram: quem editou a conta quer vê-la tentar já.
        if (!c.impressao.isEmpty()) {
            if (!r->impressao.isEmpty() && r->impressao != c.impressao)
                readmitir(email);
            r->impressao = c.impressao;
        }
    }
    if (gLastIndex >= int(gRegistros.size()))
        gLastIndex = 0;
}

void RodizioContas::removerSem(const QList<ContaAtiva>& contas) {
    QHash<QString, bool> ativas;
    for (const ContaAtiva& c : contas) {
        const QString email = c.email.trimmed();
        if (!email.isEmpty() && !ativas.contains(email))
            ativas.insert(email, c.ativa);
    }
    const auto antes = gRegistros.size();
    std::erase_if(gRegistros, [&](const Registro& r) {
        return r.email.isEmpty() || r.repetido || !ativas.value(r.email, false);
    });
    if (gRegistros.size() != antes) {
        reindexar();
        ++gGeracao;
    }
    if (gLastIndex >= int(gRegistros.size()))
        gLastIndex = 0;
}

void RodizioContas::zerar(const QString& email) {
    Registro* r = achar(email);
    if (!r)
        return;
    zerarContagens(*r, janelaDe(agora()));
    mudou(*r, cQtdHora | cQtdDia | cHoraAtual | cDiaAtual);
}

// ------------------------------------------------------------------------ escolha

bool RodizioContas::emPausa(const Registro& r, qint64 agoraMs) const {
    if (gPausaSegundos <= 0 || r.ultimaEntregaMs < 0)
        return false;
    const qint64 passados = agoraMs - r.ultimaEntregaMs;
    // Relógio que voltou: a entrega "no futuro" não prende a conta até ele alcançá-la.
    if (passados < 0)
        return false;
    // Segundos inteiros, como sempre: com pausa 30, espera até completar 31.
    return passados / 1000 <= gPausaSegundos;
}

ReservaConta RodizioContas::escolher(int qtdEmails) {
    gPausaEmSegundos = false;
    const int qtd = std::max(0, qtdEmails);
    const QDateTime dh = agora();
    const qint64 agoraMs = dh.toMSecsSinceEpoch();
    const Janela j = janelaDe(dh);

    // O rodízio começa depois da última escolhida e dá a volta: sem a volta, uma conta
    // livre antes dela esperaria outra chamada (e o distribuidor, uma espera) sempre que
    // as do fim da lista estivessem cheias, afastadas ou na pausa.
    const int n = int(gRegistros.size());
    if (gLastIndex < 0 || gLastIndex >= n)
        gLastIndex = 0;
    const int inicio = gLastIndex;
    for (int k = 0; k < n; ++k) {
        const int i = (inicio + k) % n;
        Registro& r = gRegistros[i];
        if (r.email.isEmpty() || r.repetido)
            continue;
        if (r.afastadaAteMs > agoraMs) {
            if (r.afastadaAteMs - agoraMs > kMaiorEsperaMs) {
                r.afastadaAteMs = agoraMs + kMaiorEsperaMs;
                mudou(r, cAfastamento);
            }
            continue;
        }
        if (r.afastadaAteMs > 0) {
            // A espera acabou: a data sai (um relógio que volte não a revive); a contagem
            // fica até um envio dar certo.
            r.afastadaAteMs = 0;
            mudou(r, cAfastamento);
        }
        // Na pausa entre conexões: segue para a próxima conta. Não dorme aqui: quem chama
        // segura a trava da caixa, e dormir pararia os processos.
        if (emPausa(r, agoraMs)) {
            gPausaEmSegundos = true;
            continue;
        }
        gLastIndex = i + 1;
        // Um registro estragado não tranca as outras contas: fica de fora.
        if (!numerosLegiveis(r))
            continue;

        int qtdHora = r.qtdHora;
        int qtdDia = r.qtdDia;
        if (r.diaAtual != j.dia) {
            qtdHora = 0;
            qtdDia = 0;
        } else if (r.horaAtual != j.hora) {
            qtdHora = 0;
        }
        const bool cabeDia = r.maxDia == 0 || r.maxDia >= qtdDia + qtd;
        const bool cabeHora = r.maxHora == 0 || r.maxHora >= qtdHora + qtd;
        if (!cabeDia || !cabeHora)
            continue; // as viradas só são gravadas junto com uma escolha

        r.qtdHora = qtdHora + qtd;
        r.qtdDia = qtdDia + qtd;
        r.horaAtual = j.hora;
        r.diaAtual = j.dia;
        mudou(r, cQtdHora | cQtdDia | cHoraAtual | cDiaAtual);
        r.ultimaEntregaMs = agoraMs;
        return {r.email, qtd, j.hora, j.dia};
    }
    return {};
}

void RodizioContas::devolver(const ReservaConta& reserva) {
    if (!reserva.valida() || reserva.qtd <= 0)
        return;
    Registro* r = achar(reserva.email);
    if (!r || !numerosLegiveis(*r))
        return;
    // O dia (ou a hora) já virou desde a reserva: o que ela somou ficou na janela velha,
    // e a nova não deve nada.
    if (r->diaAtual != reserva.dia)
        return;
    quint16 campos = 0;
    const int dia = std::max(0, r->qtdDia - reserva.qtd);
    if (dia != r->qtdDia) {
        r->qtdDia = dia;
        campos |= cQtdDia;
    }
    if (r->horaAtual == reserva.hora) {
        const int hora = std::max(0, r->qtdHora - reserva.qtd);
        if (hora != r->qtdHora) {
            r->qtdHora = hora;
            campos |= cQtdHora;
        }
    }
    if (campos)
        mudou(*r, campos);
}

bool RodizioContas::cabeEmAlguma(int qtdEmails) const {
    const int qtd = std::max(0, qtdEmails);
    return std::any_of(gRegistros.cbegin(), gRegistros.cend(), [qtd](const Registro& r) {
        if (r.email.isEmpty() || r.repetido || (r.ilegiveis & (cMaxHora | cMaxDia)))
            return false;
        return (r.maxHora == 0 || r.maxHora >= qtd) && (r.maxDia == 0 || r.maxDia >= qtd);
    });
}

// ------------------------------------------------------------------------ afastamento

QDateTime RodizioContas::afastar(const QString& email, MotivoAfastamento motivo,
                                 const QString& resposta) {
    Registro* r = achar(email);
    if (!r)
        return {};
    // Segundos inteiros: o que fica na memória é o que o arquivo guarda.
    const qint64 agoraMs = agora().toMSecsSinceEpoch() / 1000 * 1000;
    // Vários processos usavam a conta e falham juntos: uma recusa só conta uma vez.
    const bool jaAfastada = r->afastadaAteMs > agoraMs;
    const int vezes = jaAfastada ? std::max(1, r->vezes) : r->vezes + 1;
    const QList<int> esperas = esperasMinutos(motivo);
    const int espera = esperas.at(std::min<qsizetype>(vezes, esperas.size()) - 1);
    const qint64 ate = agoraMs + qint64(espera) * 60 * 1000;
    if (jaAfastada && ate <= r->afastadaAteMs)
        return deMs(r->afastadaAteMs);
    r->vezes = vezes;
    r->afastadaAteMs = ate;
    r->motivo = motivo;
    r->resposta = limparResposta(resposta);
    mudou(*r, cAfastamento);
    return deMs(ate);
}

void RodizioContas::readmitir(const QString& email) {
    Registro* r = achar(email);
    // Chamada a cada envio que deu certo: sem afastamento, não custa nada nem suja o
    // registro.
    if (!r || (r->vezes == 0 && r->afastadaAteMs == 0 && r->resposta.isEmpty()))
        return;
    r->vezes = 0;
    r->afastadaAteMs = 0;
    r->resposta.clear();
    mudou(*r, cAfastamento);
}

bool RodizioContas::afastada(const QString& email) const {
    const Registro* r = achar(email);
    return r && r->afastadaAteMs > agora().toMSecsSinceEpoch();
}

// ------------------------------------------------------------------------ exibição

QDateTime RodizioContas::proximaMudanca() const {
    const qint64 agoraMs = agora().toMSecsSinceEpoch();
    qint64 primeira = -1;
    auto considerar = [&](qint64 ms) {
        if (ms > agoraMs && (primeira < 0 || ms < primeira))
            primeira = ms;
    };
    for (const Registro& r : gRegistros) {
        if (r.email.isEmpty() || r.repetido)
            continue;
        considerar(std::min(r.afastadaAteMs, agoraMs + kMaiorEsperaMs));
        if (gPausaSegundos > 0 && r.ultimaEntregaMs >= 0 && r.ultimaEntregaMs <= agoraMs)
            considerar(r.ultimaEntregaMs + (qint64(gPausaSegundos) + 1) * 1000);
    }
    return primeira < 0 ? QDateTime() : deMs(primeira);
}

QString RodizioContas::textoSituacao(const Registro& r, qint64 agoraMs, const Janela& j,
                                     const QDateTime& dhAgora) {
    if (r.afastadaAteMs > agoraMs) {
        const QDateTime ate = deMs(r.afastadaAteMs);
        const QString quando = ate.date() == dhAgora.date()
                                   ? ate.toString(QStringLiteral("HH:mm"))
                                   : ate.toString(QStringLiteral("dd/MM HH:mm"));
        QString t = QStringLiteral("Em espera até %1 — %2").arg(quando, descricaoMotivo(r.motivo));
        if (!r.resposta.isEmpty())
            t += QStringLiteral(" (%1)").arg(r.resposta);
        return t;
    }
    if (!numerosLegiveis(r))
        return QStringLiteral("Contadores ilegíveis: zere os dados de envio da conta");
    const bool diaNovo = r.diaAtual != j.dia;
    const int qtdDia = diaNovo ? 0 : r.qtdDia;
    const int qtdHora = diaNovo || r.horaAtual != j.hora ? 0 : r.qtdHora;
    if (r.maxDia != 0 && qtdDia >= r.maxDia)
        return QStringLiteral("Limite diário atingido");
    if (r.maxHora != 0 && qtdHora >= r.maxHora)
        return QStringLiteral("Limite por hora atingido");
    return {};
}

QList<LinhaContaStatus> RodizioContas::linhas() const {
    const QDateTime dh = agora();
    const qint64 agoraMs = dh.toMSecsSinceEpoch();
    const Janela j = janelaDe(dh);
    QList<LinhaContaStatus> r;
    for (const Registro& reg : gRegistros) {
        if (reg.email.isEmpty() || reg.repetido)
            continue;
        LinhaContaStatus l;
        l.email = reg.email;
        l.maxHora = reg.maxHora;
        l.maxDia = reg.maxDia;
        l.qtdHora = reg.qtdHora;
        l.qtdDia = reg.qtdDia;
        // A janela que já virou mostra 0, como a próxima escolha vai contar.
        if (numerosLegiveis(reg)) {
            if (reg.diaAtual != j.dia) {
                l.qtdHora = 0;
                l.qtdDia = 0;
            } else if (reg.horaAtual != j.hora) {
                l.qtdHora = 0;
            }
        }
        l.situacao = textoSituacao(reg, agoraMs, j, dh);
        r.append(l);
    }
    return r;
}

int RodizioContas::qtdContas() const {
    return int(gIndice.size());
}
