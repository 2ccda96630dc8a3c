/*
 * Backs the accounts grid with a list of Linha rows rebuilt from the accounts file by
 * carregarContasGrid, which each button action calls again after touching the file, so the grid
 * shows what the file now holds. data answers display, alignment, tooltip and custom roles from
 * those rows and from three pieces of sending state: whether a send is running, the account in
 * use, and the outbox situation per address. The setters store that state and emit dataChanged
 * only when it really changes. The button actions check the selected row, warn or ask through the
 * notifier helpers, change the file through ArquivoContas or CLConta, and return whether the write
 * succeeded.
 */
#include "ModeloContas.h"

#include "core/Notificador.h"
#include "sending/ArquivoContas.h"
#include "sending/CLConta.h"

namespace {

// Status texts compared with the stored status: kInativa and kDisponivel are also what
// ativarDesativar writes, and kAguardando is matched with contains, so any status holding it
// counts as waiting.
const QString kInativa = QStringLiteral("Inativa");
const QString kDisponivel = QStringLiteral("Disponível");
const QString kAguardando = QStringLiteral("Aguardando");

// Tempo do aviso de conta excluída: dá para ler sem atrapalhar o próximo clique.
constexpr int kTempoAviso = 2000;

// Números ao centro, textos à esquerda.
Qt::Alignment alinhamento(int coluna) {
    if (coluna == ModeloContas::colEmail || coluna == ModeloContas::colStatus ||
        coluna == ModeloContas::colProximoCiclo)
        return Qt::AlignLeft | Qt::AlignVCenter;
    return Qt::AlignCenter;
}

// A conta lida pela metade não é gravada: os campos que faltaram iriam com valores de
// outra conta ou zerados.
void faltouConta(const QString& email) {
    msgErro(QStringLiteral("Não foi possível ler a conta %1 do arquivo de contas: há um valor "
                           "inválido na linha dela. Nada foi alterado.")
                .arg(email));
}

} // namespace

// The same en dash separator goes before an outbox situation in the status cell.
const QString ModeloContas::kSufixoSenhaIlegivel = QStringLiteral(" – falta a senha");

ModeloContas::ModeloContas(QObject* parent) : QAbstractTableModel(parent) {}

QString ModeloContas::tituloColuna(int coluna) {
    switch (coluna) {
    case colEmail:
        return QStringLiteral("Email");
    case colMaxHora:
        return QStringLiteral("Máx. hora");
    case colMaxDia:
        return QStringLiteral("Máx. dia");
    case colStatus:
        return QStringLiteral("Status");
    case colHorario:
        return QStringLiteral("Horário");
    case colDiario:
        return QStringLiteral("Diário");
    case colProximoCiclo:
        return QStringLiteral("Próx. ciclo");
    }
    return {};
}

// Horário and the columns after it fall through to 0.
int ModeloContas::larguraColuna(int coluna) {
    switch (coluna) {
    case colEmail:
        return 300;
    case colMaxHora:
    case colMaxDia:
        return 90;
    case colStatus:
        return 170;
    }
    return 0;
}

int ModeloContas::rowCount(const QModelIndex& parent) const {
    // A flat table: any valid parent has no children.
    return parent.isValid() ? 0 : int(gLinhas.size());
}

int ModeloContas::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(qtdColunas);
}

// Only the hourly and daily columns get a colour state, and a zero maximum gives nothing to
// compare against. Example: maxHora 50 with consumoHorario 50 gives consumoEsgotado; with 49 it
// gives consumoAguardando when the status contains "Aguardando", otherwise consumoLivre.
ModeloContas::EstadoConsumo ModeloContas::estadoConsumo(const Linha& l, int coluna) const {
    qint32 maximo = 0, consumo = 0;
    if (coluna == colHorario) {
        maximo = l.maxHora;
        consumo = l.consumoHorario;
    } else if (coluna == colDiario) {
        maximo = l.maxDia;
        consumo = l.consumoDiario;
    } else {
        return consumoNeutro;
    }
    if (maximo == 0)
        return consumoNeutro;
    if (consumo >= maximo)
        return consumoEsgotado;
    return l.status.contains(kAguardando) ? consumoAguardando : consumoLivre;
}

QVariant ModeloContas::data(const QModelIndex& index, int role) const {
    // checkIndex rejects invalid indexes, indexes with a parent and rows or columns past the
    // counts, so at() below stays in range.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const Linha& l = gLinhas.at(index.row());
    const int col = index.column();
    switch (role) {
    case Qt::DisplayRole:
        switch (col) {
        case colEmail:
            return l.email;
        case colMaxHora:
            return QString::number(l.maxHora);
        case colMaxDia:
            return QString::number(l.maxDia);
        case colStatus:
            // O status continua o gravado (é ele que conta para as contas disponíveis);
            // o aviso vai junto para a conta que não vai conseguir enviar.
            if (l.senhaIlegivel)
                return l.status + kSufixoSenhaIlegivel;
            // The outbox situation is shown only when the password is readable; when both apply,
            // the password suffix wins.
            if (const QString s = gSituacoes.value(l.email); !s.isEmpty())
                return l.status + QStringLiteral(" – ") + s;
            return l.status;
        case colHorario:
            return QString::number(l.consumoHorario);
        case colDiario:
            return QString::number(l.consumoDiario);
        case colProximoCiclo:
            return CLConta::textoProximoCiclo(l.proximoCiclo);
        }
        return {};
    case Qt::TextAlignmentRole:
        return QVariant::fromValue(alinhamento(col));
    case Qt::ToolTipRole:
        // As colunas de consumo ficam escondidas; a dica mostra o que elas têm.
        if (l.email.isEmpty())
            return {};
        // The outbox part appears whenever the address has an entry in gSituacoes, which
        // setSituacoesCaixaSaida fills only with non-empty texts.
        return QStringLiteral("%1\nEnviados nesta hora: %2 de %3\nEnviados hoje: %4 de %5")
                   .arg(l.email)
                   .arg(l.consumoHorario)
                   .arg(l.maxHora)
                   .arg(l.consumoDiario)
                   .arg(l.maxDia) +
               (l.senhaIlegivel ? QStringLiteral("\n\n") + CLConta::kMsgSenhaIlegivel : QString()) +
               (gSituacoes.contains(l.email)
                    ? QStringLiteral("\n\nNa caixa de saída: ") + gSituacoes.value(l.email)
                    : QString());
    case PapelInativa:
        return l.status.contains(kInativa);
    case PapelEstadoConsumo:
        return int(estadoConsumo(l, col));
    // An empty gContaEnviando never matches, because empty addresses are excluded first; an
    // account waiting for its next cycle is not highlighted even while it is the one in use.
    case PapelEnviandoAgora:
        return gEnviando && col == colEmail && !l.email.isEmpty() && l.email == gContaEnviando &&
               !l.status.contains(kAguardando);
    case PapelEnviando:
        return gEnviando;
    case PapelSenhaIlegivel:
        return l.senhaIlegivel;
    case PapelEmEspera:
        // value gives an empty string for addresses without a situation, so those rows report
        // false.
        return gSituacoes.value(l.email).startsWith(QLatin1String("Em espera"));
    }
    return {};
}

QVariant ModeloContas::headerData(int section, Qt::Orientation orientation, int role) const {
    // Vertical headers and sections outside the column range get the base class answer.
    if (orientation != Qt::Horizontal || section < 0 || section >= qtdColunas)
        return QAbstractTableModel::headerData(section, orientation, role);
    if (role == Qt::DisplayRole)
        return tituloColuna(section);
    // Títulos alinhados como os valores de baixo.
    if (role == Qt::TextAlignmentRole)
        return QVariant::fromValue(alinhamento(section));
    return {};
}

Qt::ItemFlags ModeloContas::flags(const QModelIndex& index) const {
    if (!index.isValid())
        return Qt::NoItemFlags;
    return Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemNeverHasChildren;
}

void ModeloContas::carregarContasGrid() {
    // The reset brackets the clear and the reload, so views drop their indexes before rows
    // disappear.
    beginResetModel();
    gLinhas.clear();
    // Cada linha é carregada pelo endereço, como qualquer outro leitor de conta faria:
    // duas linhas com o mesmo endereço mostram a primeira duas vezes.
    const QStringList linhas = ArquivoContas::lerLinhas();
    gLinhas.reserve(linhas.size());
    for (const QString& bruta : linhas) {
        const QString email = ArquivoContas::primeiroCampo(bruta);
        CLConta c;
        c.carregarLinha(linhas.at(ArquivoContas::indiceConta(linhas, email)));
        Linha l;
        l.email = c.gEmail;
        l.maxHora = c.gMaxHora;
        l.maxDia = c.gMaxDia;
        l.status = c.gStatus;
        l.consumoHorario = c.gConsumoHorario;
        l.consumoDiario = c.gConsumoDiario;
        l.proximoCiclo = c.gProximoCiclo;
        // Rows without an address never count as unreadable, which keeps qtdSenhasIlegiveis
        // counting only real accounts.
        l.senhaIlegivel = !l.email.isEmpty() && c.senhaPrecisaSerDigitada();
        gLinhas.append(l);
    }
    // Only the first row decides: a file whose first line has an empty first field reports no
    // accounts even if later lines have addresses.
    gTemContas = !gLinhas.isEmpty() && !gLinhas.first().email.isEmpty();
    endResetModel();
}

QString ModeloContas::emailDaLinha(int linha) const {
    if (linha < 0 || linha >= gLinhas.size())
        return {};
    return gLinhas.at(linha).email;
}

bool ModeloContas::temContaAtiva() const {
    // Uma linha sem endereço não é conta, esteja como estiver o status dela.
    for (const Linha& l : gLinhas)
        if (!l.email.isEmpty() && l.status.trimmed() != kInativa)
            return true;
    return false;
}

int ModeloContas::GetQtdContasDisponiveis() const {
    // Com a mesma regra do endereço que temContaAtiva: uma linha vazia com status
    // "Disponível" daria contas disponíveis sem nenhuma conta ativa.
    int n = 0;
    for (const Linha& l : gLinhas)
        if (!l.email.isEmpty() && l.status.trimmed() == kDisponivel)
            ++n;
    return n;
}

int ModeloContas::qtdSenhasIlegiveis() const {
    int n = 0;
    for (const Linha& l : gLinhas)
        if (l.senhaIlegivel)
            ++n;
    return n;
}

bool ModeloContas::excluirConta(int linha) {
    const QString email = emailDaLinha(linha);
    // An address without '@' is treated as no selection, which covers empty rows and rows outside
    // the grid, where emailDaLinha returns empty.
    if (!email.contains(QLatin1Char('@'))) {
        msgAviso(QStringLiteral("Por favor selecione a conta a ser excluída."));
        return false;
    }
    // Anything but mrSim cancels without touching the file or reloading.
    if (msgPergunta(QStringLiteral("Deseja mesmo excluir a conta ") + email +
                    QStringLiteral("?")) != mrSim)
        return false;
    const bool ok = ArquivoContas::removerConta(email);
    if (ok)
        showFade(QStringLiteral("A conta ") + email + QStringLiteral(" foi excluída"), kTempoAviso);
    else
        msgErro(
            QStringLiteral("Não foi possível excluir a conta %1 do arquivo de contas.").arg(email));
    // The grid is reloaded whether or not the removal worked.
    carregarContasGrid();
    return ok;
}

bool ModeloContas::ativarDesativar(int linha) {
    const QString email = emailDaLinha(linha);
    // Unlike delete and reset, only an empty address is refused here; any other first field is
    // looked up.
    if (email.isEmpty()) {
        msgAviso(QStringLiteral("Selecione uma conta de e-mail para ativar ou desativar"));
        return false;
    }
    CLConta c;
    // On a failed read the grid is still reloaded and nothing is saved.
    if (!c.carregarConta(email)) {
        faltouConta(email);
        carregarContasGrid();
        return false;
    }
    // The active flag is stored as the strings "0" and "-1", and the status is set to match, so
    // temContaAtiva and GetQtdContasDisponiveis see the change after the reload.
    if (c.ativa()) {
        c.gAtiva = QStringLiteral("0");
        c.gStatus = kInativa;
    } else {
        c.gAtiva = QStringLiteral("-1");
        c.gStatus = kDisponivel;
    }
    const bool ok = c.SalvarConta2();
    carregarContasGrid();
    return ok;
}

bool ModeloContas::zerarConsumo(int linha) {
    const QString email = emailDaLinha(linha);
    if (!email.contains(QLatin1Char('@'))) {
        msgAviso(QStringLiteral("Por favor selecione uma conta de email"));
        return false;
    }
    if (msgPergunta(QStringLiteral(
            "Essa operação irá zerar o consumo diário da conta selecionada. Isso tem validade "
            "apenas no sistema Vexilo, não afetando o consumo real da conta em seu provedor. "
            "Confirma essa operação?")) != mrSim)
        return false;
    // This loads into the CLConta reference returned by contaAtual instead of a local object, so
    // that object keeps the loaded and reset values after the call.
    CLConta& conta = contaAtual();
    if (!conta.carregarConta(email)) {
        faltouConta(email);
        carregarContasGrid();
        return false;
    }
    // The result of resetarCiclo is returned as is; the grid is reloaded either way.
    const bool ok = conta.resetarCiclo();
    carregarContasGrid();
    return ok;
}

QString ModeloContas::contaParaEditar(int linha) const {
    const QString email = emailDaLinha(linha);
    if (!email.contains(QLatin1Char('@'))) {
        msgAviso(QStringLiteral("Por favor selecione uma conta abaixo para editar"));
        return {};
    }
    return email;
}

void ModeloContas::prepararNovaConta() {
    // A negative count means the file could not be written, and zero means nothing was removed; so
    // the grid reloads both after a removal and after a failure.
    const int tiradas = ArquivoContas::removerLinhasSemConta();
    if (tiradas < 0)
        msgErro(QStringLiteral("Não foi possível gravar o arquivo de contas (%1).")
                    .arg(ArquivoContas::caminho()));
    if (tiradas != 0)
        carregarContasGrid();
}

// Every cell is signalled, but only for the two sending roles, so views repaint the highlights
// without reading display text again. An empty grid emits nothing, since index(0, 0) would be
// invalid there.
void ModeloContas::avisarMudancaPintura() {
    if (gLinhas.isEmpty())
        return;
    emit dataChanged(index(0, 0), index(int(gLinhas.size()) - 1, qtdColunas - 1),
                     {PapelEnviando, PapelEnviandoAgora});
}

void ModeloContas::setEnviando(bool enviando) {
    // Repeated calls with the same value emit nothing; setContaEnviando below works the same way.
    if (gEnviando == enviando)
        return;
    gEnviando = enviando;
    avisarMudancaPintura();
}

void ModeloContas::setContaEnviando(const QString& email) {
    if (gContaEnviando == email)
        return;
    gContaEnviando = email;
    avisarMudancaPintura();
}

void ModeloContas::setSituacoesCaixaSaida(const QList<LinhaContaStatus>& linhas) {
    // Empty situations are left out, so an account that can send has no entry at all. A repeated
    // address keeps the last situation in the list, since insert replaces.
    QHash<QString, QString> novas;
    for (const LinhaContaStatus& l : linhas)
        if (!l.situacao.isEmpty())
            novas.insert(l.email, l.situacao);
    // Comparing whole hashes means a repeated report with the same situations emits nothing;
    // otherwise only the status column is signalled.
    if (novas == gSituacoes)
        return;
    gSituacoes = novas;
    if (!gLinhas.isEmpty())
        emit dataChanged(index(0, colStatus), index(int(gLinhas.size()) - 1, colStatus));
}
