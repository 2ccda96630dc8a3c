/*
 * Cleaning operations over the working list's grid. Data rows run from 1 to RowCount()-1, and row
 * 0 is the header. Each operation checks the column, opens a progress dialog and wraps its marks
 * between iniciarLote and terminarLote. It marks condemned rows with stExcluido and checks for
 * cancellation only on the ticks that ProgressoLista allows. Most operations end in
 * finalizarCondenacao, which sorts by status when gOrdenarAoFim is set and returns to row 1. The
 * DNS check alone runs its queries on a second thread, while this thread keeps serving the
 * progress window.
 */
#include "lists/LimpezaLista.h"

#include "core/ArquivoTexto.h"
#include "core/Notificador.h"
#include "core/Pasta.h"
#include "core/Util.h"
#include "exclusion/ConjuntoExclusao.h"
#include "lists/LimpezaIndiceTexto.h"
#include "lists/ListaTrabalho.h"
#include "lists/ProgressoLista.h"
#include "lists/VerificadorDominios.h"

#include <QEventLoop>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <string>
#include <unordered_set>
#include <vector>

namespace {

// Thousands-formatted count used in every progress label.
QString numero(qint64 n) {
    return formatarMilharZero(n);
}

// Space plus the bytes from '\t' to '\r' (tab, line feed, vertical tab, form feed, carriage
// return).
bool espacoAscii(unsigned char c) {
    return c == ' ' || (c >= '\t' && c <= '\r');
}

// O valor aparado de uma célula, em UTF-8. Quase tudo é ASCII e sai direto dos bytes;
// quando a ponta tem um caractere não ASCII (que pode ser um espaço Unicode), apara
// pelo QString, como o resto do programa.
std::string_view aparar(std::string_view b, std::string& apoio) {
    while (!b.empty() && espacoAscii(static_cast<unsigned char>(b.front())))
        b.remove_prefix(1);
    while (!b.empty() && espacoAscii(static_cast<unsigned char>(b.back())))
        b.remove_suffix(1);
    // If a non-ASCII byte is left at either end, the result is rebuilt in apoio and returned as a
    // view into it. That view is only valid until the next call that reuses the same apoio, so
    // callers must use it before trimming the next cell.
    if (!b.empty() && (static_cast<unsigned char>(b.front()) >= 0x80 ||
                       static_cast<unsigned char>(b.back()) >= 0x80)) {
        apoio = QString::fromUtf8(b.data(), qsizetype(b.size())).trimmed().toStdString();
        return apoio;
    }
    return b;
}

// Polled only on progress ticks, so a cancel takes effect at the next tick, not immediately.
bool cancelouAgora() {
    return progressCancelamentoConsumido();
}

} // namespace

LimpezaLista::LimpezaLista(ListaTrabalho& lista) : gLista(lista) {}

// Full-Unicode path: trims with QString and runs the regex. The static pattern is compiled once
// and shared by all calls.
bool LimpezaLista::ValidateEmail(const QString& emailAddress) {
    static const QRegularExpression padrao(
        QStringLiteral("^[a-zA-Z0-9_.+-]+@[a-zA-Z0-9-]+\\.[a-zA-Z0-9-.]*[a-zA-Z0-9]+$"));
    const QString e = emailAddress.trimmed();
    // "$" do PCRE também casaria antes de uma quebra de linha final; depois do aparo não
    // sobra nenhuma, e um endereço com quebra no meio não casa.
    return !e.isEmpty() && padrao.match(e).hasMatch();
}

// Expects an already trimmed value and does no trimming itself; aparar is what feeds it in
// excluirInvalidos.
bool LimpezaLista::emailValidoAparado(std::string_view e) {
    // ^[a-zA-Z0-9_.+-]+@[a-zA-Z0-9-]+\.[a-zA-Z0-9-.]*[a-zA-Z0-9]+$ por partes: a parte
    // local (sem "@", então o "@" é o primeiro); depois dele só letras, algarismos, "-" e
    // "."; o primeiro "." não está no começo nem no fim; o último caractere é letra ou
    // algarismo.
    auto alnum = [](unsigned char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
    };
    std::size_t i = 0;
    const std::size_t n = e.size();
    while (i < n) {
        const auto c = static_cast<unsigned char>(e[i]);
        if (alnum(c) || c == '_' || c == '.' || c == '+' || c == '-')
            ++i;
        else
            break;
    }
    if (i == 0 || i >= n || e[i] != '@')
        return false;
    const std::size_t dominio = i + 1;
    std::size_t ponto = std::string_view::npos;
    // Only the first dot in the domain matters. Later dots are allowed anywhere because the
    // regex's middle class accepts "." freely.
    for (std::size_t k = dominio; k < n; ++k) {
        const auto c = static_cast<unsigned char>(e[k]);
        if (c == '.') {
            if (ponto == std::string_view::npos)
                ponto = k;
        } else if (!alnum(c) && c != '-') {
            return false;
        }
    }
    return ponto != std::string_view::npos && ponto > dominio && ponto + 1 < n &&
           alnum(static_cast<unsigned char>(e[n - 1]));
}

QString LimpezaLista::dominioDe(const QString& email) {
    const qsizetype p = email.indexOf(QLatin1Char('@'));
    return p < 0 ? email : email.mid(p + 1);
}

// Shared ending of the condemnation passes. The exclusion bar is shown only when the caller asks,
// and the final sort, when enabled, is by status descending.
void LimpezaLista::finalizarCondenacao(bool mostrarBarra) {
    if (mostrarBarra)
        gLista.mostrarBarraExclusao(true);
    if (gOrdenarAoFim)
        gLista.SortStringGrid(ListaTrabalho::colStatus, true);
    gLista.irPara(1);
    gLista.showStatus();
}

// ---------------------------------------------------------------- repetidos

int LimpezaLista::excluirRepetidos(int coluna) {
    // Columns below colBase are not data columns and are refused with a count of 0.
    if (coluna < ListaTrabalho::colBase || coluna >= gLista.ColCount())
        return 0;
    const QString cab = gLista.cabecalho(coluna);
    setProgress(QStringLiteral("Identificando repetidos..."), 0,
                QStringLiteral("Ordenando a coluna ") + cab + QStringLiteral("..."));
    // Uma ordenação e uma passada: iguais ficam lado a lado, e o desempate da ordenação
    // pelo texto da linha (marca, status, ...) deixa como sobrevivente a de menor marca e
    // status.
    gLista.SortStringGrid(coluna, false);
    // n excludes the header row, so the loops run l = 1..n.
    const int n = gLista.RowCount() - 1;
    setProgress(QStringLiteral("Identificando repetidos..."), n,
                QStringLiteral("Total de registros: ") + numero(gLista.RowCount()));
    const GradeTexto& g = gLista.grade();
    const std::string cabecalho = cab.toStdString();
    // A ordenação junta os iguais e decide o sobrevivente (o primeiro de cada grupo: o de
    // menor marca e status). Mas ela compara sem maiúsculas e ignora o que o idioma manda
    // ignorar, e um valor que só difere em maiúscula ou num espaço pode cair no meio de um
    // grupo de iguais. Por isso o teste de repetido é exato contra todos os já vistos,
    // não só contra a linha de cima: o primeiro na ordem fica, os demais são condenados.
    // Só a linha 1 compara com o cabeçalho.
    std::unordered_set<std::string_view> vistos;
    vistos.reserve(std::size_t(n));
    ProgressoLista ritmo(10);
    int repetidos = 0;
    bool cancelou = false;
    gLista.iniciarLote();
    // Example: a column with "a", "a", "b" in sorted order. Row 1 inserts "a", row 2 fails to
    // insert and is condemned, row 3 inserts "b".
    for (int l = 1; l <= n; ++l) {
        // Os textos da coluna não mudam durante a passada (só o status, que mora dentro da
        // própria célula), então as vistas continuam válidas.
        const std::string_view v = g.bytes(l, coluna);
        // A header-equal value is still inserted into vistos, so every later copy of that same
        // text is also caught as a repeat.
        const bool igualCabecalho = l == 1 && v == cabecalho;
        if (!vistos.insert(v).second || igualCabecalho) {
            gLista.marcarLinhaStatus(l, ListaTrabalho::stExcluido);
            ++repetidos;
        }
        if (ritmo.vez(l)) {
            stepProgress({}, QStringLiteral("Processados: ") + numero(l),
                         QStringLiteral("Repetidos: ") + numero(repetidos));
            if (cancelouAgora()) {
                cancelou = true;
                break;
            }
        }
    }
    // Closed even after a cancel: marks already made stay in place and the batch is still
    // finished.
    gLista.terminarLote();
    fecharProgress();
    if (cancelou)
        msgErro(QStringLiteral("Operação cancelada"));
    // The exclusion bar appears only when something was marked, but the sort and status refresh
    // happen either way.
    finalizarCondenacao(repetidos > 0);
    return repetidos;
}

// ---------------------------------------------------------------- sintaxe

int LimpezaLista::excluirInvalidos(int coluna) {
    if (coluna < ListaTrabalho::colBase || coluna >= gLista.ColCount())
        return 0;
    const int n = gLista.RowCount() - 1;
    setProgress(QStringLiteral("Identificando e-mails inválidos..."), n,
                QStringLiteral("Total de registros: ") + numero(gLista.RowCount()));
    const GradeTexto& g = gLista.grade();
    ProgressoLista ritmo(10);
    int invalidos = 0;
    bool cancelou = false;
    // One buffer shared by every aparar call in the loop; each view is consumed before the next
    // call overwrites it.
    std::string apoio;
    gLista.iniciarLote();
    for (int l = 1; l <= n; ++l) {
        // Invalid rows are both marked and selected, unlike the repeats pass, which only marks
        // them.
        if (!emailValidoAparado(aparar(g.bytes(l, coluna), apoio))) {
            gLista.marcarLinhaStatus(l, ListaTrabalho::stExcluido);
            gLista.selecionarLinha(l, true);
            ++invalidos;
        }
        if (ritmo.vez(l)) {
            stepProgress({}, QStringLiteral("Processados: ") + numero(l),
                         QStringLiteral("Inválidos: ") + numero(invalidos));
            if (cancelouAgora()) {
                cancelou = true;
                break;
            }
        }
    }
    gLista.terminarLote();
    if (cancelou)
        msgErro(QStringLiteral("Operação cancelada"));
    fecharProgress();
    finalizarCondenacao(invalidos > 0);
    return invalidos;
}

// ---------------------------------------------------------------- via arquivo

int LimpezaLista::exclusaoAvancada(int coluna, const QStringList& arquivos) {
    if (coluna < ListaTrabalho::colBase || coluna >= gLista.ColCount())
        return 0;
    QStringList validos;
    for (const QString& a : arquivos) {
        const QString nome = QFileInfo(a).fileName();
        // The test is a substring of the file name, so "lista.txt.bak" passes while other files
        // are silently skipped.
        if (nome.contains(QLatin1String(".txt")) || nome.contains(QLatin1String(".csv")))
            validos << a;
    }
    const int n = gLista.RowCount() - 1;
    const GradeTexto& g = gLista.grade();
    int identificados = 0;
    bool cancelou = false;
    std::string apoio;
    gLista.iniciarLote();
    for (int f = 0; f < validos.size() && !cancelou; ++f) {
        bool ok = false;
        // An unreadable file is reported and skipped, and the remaining files are still processed.
        const QString texto = ArquivoTexto::lerTexto(validos.at(f), &ok);
        if (!ok) {
            msgErro(QStringLiteral("Não foi possível ler o arquivo ") + validos.at(f));
            continue;
        }
        setProgress(QStringLiteral("Exclusão avançada via arquivo"), n,
                    QStringLiteral("Total de arquivos: ") + numero(validos.size()) +
                        QStringLiteral(" / ") + numero(f + 1),
                    QStringLiteral("Processando: 0"),
                    QStringLiteral("Identificados: ") + numero(identificados));
        // Índice das palavras do arquivo: cada célula é uma busca binária, em vez de uma
        // varredura do arquivo inteiro.
        const LimpezaIndiceTexto indice(texto.toStdString());
        ProgressoLista ritmo(10);
        for (int l = 1; l <= n; ++l) {
            // Rows whose status cell is exactly '6' are not tested against any file.
            if (!g.igual(l, ListaTrabalho::colStatus, '6')) {
                const std::string_view v = aparar(g.bytes(l, coluna), apoio);
                if (indice.contem(v)) {
                    gLista.marcarLinhaStatus(l, ListaTrabalho::stExcluido);
                    // gMarcados is incremented without being reset here, so it adds to whatever
                    // count the list already held.
                    ++gLista.gMarcados;
                    ++identificados;
                }
            }
            if (ritmo.vez(l)) {
                stepProgress({}, QStringLiteral("Processando: ") + numero(l),
                             QStringLiteral("Identificados: ") + numero(identificados));
                if (cancelouAgora()) {
                    cancelou = true;
                    break;
                }
            }
        }
    }
    gLista.terminarLote();
    fecharProgress();
    if (cancelou)
        msgInformacao(QStringLiteral("Operação cancelada."));
    gLista.showStatus();
    // With no hits there is no final sort or jump to row 1; only the status line is refreshed.
    if (identificados > 0) {
        showFade(QStringLiteral("Registros marcados: ") + numero(identificados), 300);
        finalizarCondenacao(true);
    }
    return identificados;
}

// ---------------------------------------------------------------- otimização seletiva

QStringList LimpezaLista::provedoresGratuitosPadrao() {
    // Each entry starts with "@" so the substring test in exclusaoSeletiva hits the domain part
    // rather than an arbitrary piece of the local part.
    return {
        QStringLiteral("@gmail.com"),    QStringLiteral("@yahoo.com"),
        QStringLiteral("@hotmail.com"),  QStringLiteral("@outlook.com"),
        QStringLiteral("@live.com"),     QStringLiteral("@msn.com"),
        QStringLiteral("@aol.com"),      QStringLiteral("@icloud.com"),
        QStringLiteral("@uol.com.br"),   QStringLiteral("@bol.com.br"),
        QStringLiteral("@terra.com.br"), QStringLiteral("@ig.com.br"),
        QStringLiteral("@globo.com"),    QStringLiteral("@r7.com"),
    };
}

// An unreadable or missing file gets the defaults written back, ignoring whether that write
// succeeds, and they are returned. A readable file returns its trimmed, lowercased, non-empty
// lines, which may be none.
QStringList LimpezaLista::provedoresGratuitos() {
    const QString arquivo = Pasta::caminho(QStringLiteral("provedores_gratuitos.txt"));
    bool ok = false;
    const QStringList linhas = ArquivoTexto::lerLinhas(arquivo, &ok);
    if (!ok) {
        // Primeira vez: grava a lista de fábrica, que o usuário pode mudar depois.
        const QStringList padrao = provedoresGratuitosPadrao();
        ArquivoTexto::gravarLinhas(arquivo, padrao);
        return padrao;
    }
    QStringList r;
    for (const QString& l : linhas) {
        const QString p = l.trimmed().toLower();
        if (!p.isEmpty())
            r << p;
    }
    return r;
}

int LimpezaLista::exclusaoSeletiva(const OpcoesSeletiva& opcoes) {
    // The grouping below reads addresses only from colBase and relies on that column's header
    // text.
    if (gLista.cabecalho(ListaTrabalho::colBase) != QLatin1String("#email")) {
        msgErro(QStringLiteral("A primeira coluna necessariamente precisa se chamar \"email\""));
        return 0;
    }
    bool numeroOk = false;
    // Leading and trailing spaces are allowed around the number ("  3 " parses to 3). Zero or a
    // negative value is accepted and keeps no non-free address.
    const int maximo = opcoes.maximo.trimmed().toInt(&numeroOk);
    if (!numeroOk) {
        // Antes de mudar qualquer coisa, como um erro de conversão do programa.
        appError(true, QStringLiteral("'") + opcoes.maximo +
                           QStringLiteral("' não é um valor inteiro válido"));
        return 0;
    }
    QStringList termos;
    for (const QString& t : opcoes.termos)
        if (!t.trimmed().isEmpty())
            termos << t.trimmed();

    const int n = gLista.RowCount() - 1;
    // Earlier marks are cleared before the new selection is built.
    gLista.cancelarMarcados();
    // A #dominio column is created, or an existing one reused, and filled with each row's domain
    // so that sorting by it groups the rows.
    const int colDominio = gLista.criarColunaSeNaoExistir(QStringLiteral("#dominio"), 150);
    setProgress(QStringLiteral("Identificando domínios..."), n,
                QStringLiteral("Total de registros: ") + numero(n));
    {
        ProgressoLista ritmo(10);
        gLista.iniciarLote();
        for (int l = 1; l <= n; ++l) {
            gLista.setCelula(l, colDominio,
                             dominioDe(gLista.celula(l, ListaTrabalho::colBase)).trimmed());
            if (ritmo.vez(l))
                stepProgress({}, QStringLiteral("Processados: ") + numero(l));
        }
        gLista.terminarLote();
    }

    setProgress(QStringLiteral("Ordenando dados"), 0, QStringLiteral("Aguarde... "));
    // After this sort, equal domain texts are contiguous, and the pass below treats each run as
    // one group.
    gLista.SortStringGrid(colDominio, false);

    setProgress(QStringLiteral("Analisando dados..."), n,
                QStringLiteral("Total de registros: ") + numero(n));
    // Indexed by row number; index 0 (the header) is never used.
    std::vector<char> manter(std::size_t(n) + 1, 0);
    std::vector<int> prioridade;
    std::vector<int> comuns;
    int mantidos = 0;
    // Fecha um domínio: prioritários na ordem das linhas, depois os comuns, até N.
    auto fechar = [&] {
        int k = 0;
        for (const int r : prioridade)
            if (k < maximo) {
                manter[std::size_t(r)] = 1;
                ++k;
            }
        for (const int r : comuns)
            if (k < maximo) {
                manter[std::size_t(r)] = 1;
                ++k;
            }
        mantidos += k;
        prioridade.clear();
        comuns.clear();
    };
    ProgressoLista ritmo(10);
    QString dominioAtual;
    for (int l = 1; l <= n; ++l) {
        // Domínios que só diferem em maiúsculas contam como diferentes (texto exato).
        const QString dominio = gLista.celula(l, colDominio).trimmed();
        // A change of domain text closes the previous group before the current row is added to a
        // new one.
        if (l > 1 && dominio != dominioAtual)
            fechar();
        dominioAtual = dominio;
        const QString email = gLista.celula(l, ListaTrabalho::colBase);
        bool gratuito = false;
        if (opcoes.ignorarGratuitos) {
            // The email is lowercased but the provider strings are not, so they must already be
            // lowercase, as provedoresGratuitos returns them. The term test below is
            // case-sensitive.
            const QString minusculo = email.toLower();
            for (const QString& p : opcoes.gratuitos)
                if (minusculo.contains(p)) {
                    gratuito = true;
                    break;
                }
        }
        if (gratuito) {
            manter[std::size_t(l)] = 1; // fica, e não conta no máximo do domínio
            ++mantidos;
        } else {
            bool prioritario = false;
            for (const QString& t : termos)
                if (email.contains(t)) {
                    prioritario = true;
                    break;
                }
            (prioritario ? prioridade : comuns).push_back(l);
        }
        if (ritmo.vez(l)) {
            stepProgress({}, QStringLiteral("Processados: ") + numero(l),
                         QStringLiteral("Total da lista final: ") + numero(mantidos));
            // A cancel here leaves the #dominio column filled and the grid sorted by domain, with
            // nothing selected or deleted.
            if (cancelouAgora()) {
                fecharProgress();
                msgInformacao(QStringLiteral("Operação cancelada"));
                return 0;
            }
        }
    }
    // The last group has no following domain change, so it is closed here.
    fechar();

    setProgress(QStringLiteral("Identificando lista resultante..."), n);
    int descartados = 0;
    for (int l = 1; l <= n; ++l)
        descartados += manter[std::size_t(l)] ? 0 : 1;
    setProgress(QStringLiteral("Finalizando operação"), n);
    // Os descartados ficam marcados; com menos de dois, nada sai (uma linha só se exclui
    // à mão).
    if (descartados < 2) {
        descartados = 0;
    } else {
        gLista.iniciarLote();
        for (int l = 1; l <= n; ++l)
            if (!manter[std::size_t(l)])
                gLista.selecionarLinha(l, true);
        gLista.terminarLote();
        gLista.deleteSelected();
    }
    setProgress(QStringLiteral("Ordenando dados para exclusão"), 0);
    // The final sort and the jump to row 1 run whether or not anything was discarded.
    gLista.SortStringGrid(ListaTrabalho::colStatus, true);
    fecharProgress();
    gLista.irPara(1);
    gLista.showStatus();
    showFade(QStringLiteral("Operação finalizada. Confirme a exclusão para eliminar os "
                            "registros marcados"),
             1000);
    return descartados;
}

// ---------------------------------------------------------------- listas de exclusão

int LimpezaLista::excluirEmListasExclusao(const ConjuntoExclusao& conjunto) {
    const int n = gLista.RowCount() - 1;
    // Unlike the file-based pass, the marked count starts again from zero here.
    gLista.gMarcados = 0;
    setProgress(QStringLiteral("Identificando emails que estão em listas de exclusão"), n,
                QStringLiteral("Total: ") + numero(gLista.RowCount()));
    const GradeTexto& g = gLista.grade();
    ProgressoLista ritmo(10);
    int identificados = 0;
    std::string apoio;
    QString valor;
    gLista.iniciarLote();
    for (int l = 1; l <= n; ++l) {
        // Only the first data column is tested, and blank cells are skipped without a lookup.
        const std::string_view v = aparar(g.bytes(l, ListaTrabalho::colBase), apoio);
        if (!v.empty()) {
            // One QString reused across rows to avoid a new allocation per cell.
            valor = QString::fromUtf8(v.data(), qsizetype(v.size()));
            if (conjunto.contem(valor)) {
                gLista.marcarLinhaStatus(l, ListaTrabalho::stExcluido);
                ++gLista.gMarcados;
                ++identificados;
            }
        }
        if (ritmo.vez(l)) {
            stepProgress({}, QStringLiteral("Processados: ") + numero(l),
                         QStringLiteral("Identificados: ") + numero(identificados));
            // A cancel still runs the batch end and finalizarCondenacao, so partial marks are kept
            // and shown.
            if (cancelouAgora()) {
                msgInformacao(QStringLiteral("Processamento interrompido"));
                break;
            }
        }
    }
    gLista.terminarLote();
    fecharProgress();
    finalizarCondenacao(true);
    return identificados;
}

// ---------------------------------------------------------------- domínios pelo DNS

int LimpezaLista::excluirDominiosInacessiveis(const VerificadorDominios& verificador) {
    const int n = gLista.RowCount() - 1;
    gLista.gMarcados = 0;
    // Cada domínio distinto uma vez só (o DNS não distingue maiúsculas).
    std::vector<int> dominioDaLinha(std::size_t(n) + 1, -1);
    QHash<QString, int> posicao;
    QStringList dominios;
    for (int l = 1; l <= n; ++l) {
        const QString v = gLista.celula(l, ListaTrabalho::colBase).trimmed();
        const qsizetype p = v.indexOf(QLatin1Char('@'));
        if (p < 0)
            continue;
        const QString d = v.mid(p + 1).trimmed().toLower();
        if (d.isEmpty())
            continue;
        auto it = posicao.constFind(d);
        if (it == posicao.constEnd()) {
            it = posicao.insert(d, int(dominios.size()));
            dominios << d;
        }
        dominioDaLinha[std::size_t(l)] = *it;
    }
    setProgress(QStringLiteral("Excluindo emails com domínio inacessível"), int(dominios.size()),
                QStringLiteral("Total: ") + numero(gLista.RowCount()),
                QStringLiteral("Domínios: ") + numero(dominios.size()));

    // As perguntas correm noutra linha; esta continua atendendo a janela (progresso e o
    // botão de cancelar) até a outra terminar.
    VerificadorDominios::Controle controle;
    QHash<QString, VerificadorDominios::Estado> respostas;
    QString erro;
    std::unique_ptr<QThread> linha(
        QThread::create([&] { respostas = verificador.verificar(dominios, controle, &erro); }));
    QEventLoop laco;
    // Connected before start, so a worker that finishes at once still stops the loop instead of
    // leaving exec waiting.
    QObject::connect(linha.get(), &QThread::finished, &laco, &QEventLoop::quit);
    QTimer relogio;
    relogio.setInterval(100);
    bool cancelou = false;
    // Every 100 ms the progress is refreshed from the atomic counter. Cancel only sets the request
    // flag; the loop still waits for the worker to return.
    QObject::connect(&relogio, &QTimer::timeout, &laco, [&] {
        stepProgress({}, QStringLiteral("Processados: ") + numero(controle.feitos.load()));
        if (cancelouAgora()) {
            cancelou = true;
            controle.cancelar = true;
        }
    });
    linha->start();
    relogio.start();
    laco.exec();
    relogio.stop();
    // Ensures the thread has fully ended before its results are read and before the unique_ptr
    // destroys it.
    linha->wait();

    std::vector<char> condenado(std::size_t(dominios.size()), 0);
    int desconhecidos = 0;
    for (qsizetype i = 0; i < dominios.size(); ++i) {
        // A domain with no answer counts as unknown, and only naoRecebe condemns its rows.
        const auto e = respostas.value(dominios.at(i), VerificadorDominios::Estado::desconhecido);
        condenado[std::size_t(i)] = e == VerificadorDominios::Estado::naoRecebe;
        desconhecidos += e == VerificadorDominios::Estado::desconhecido ? 1 : 0;
    }
    int identificados = 0;
    gLista.iniciarLote();
    for (int l = 1; l <= n; ++l) {
        const int d = dominioDaLinha[std::size_t(l)];
        if (d >= 0 && condenado[std::size_t(d)]) {
            gLista.marcarLinhaStatus(l, ListaTrabalho::stExcluido);
            ++gLista.gMarcados;
            ++identificados;
        }
    }
    gLista.terminarLote();
    stepProgress({}, QStringLiteral("Processados: ") + numero(controle.feitos.load()),
                 QStringLiteral("Identificados: ") + numero(identificados));
    fecharProgress();
    // Only one message is shown: a DNS error takes precedence over a cancel, and a cancel over the
    // unknown count.
    if (!erro.isEmpty())
        msgErro(QStringLiteral("Não foi possível consultar o DNS: ") + erro);
    else if (cancelou)
        msgInformacao(QStringLiteral("Processamento interrompido"));
    else if (desconhecidos > 0)
        // Quem não respondeu fica na lista: melhor enviar a um domínio morto do que
        // apagar clientes por uma falha da rede.
        showFade(numero(desconhecidos) +
                     QStringLiteral(" domínios não puderam ser verificados e ficaram na lista"),
                 1500);
    finalizarCondenacao(true);
    return identificados;
}

// ---------------------------------------------------------------- contagem de domínios

QList<QPair<QString, int>> LimpezaLista::contarDominios(bool* cancelou) {
    // The flag lets the caller tell a cancel apart from an empty result, since both return an
    // empty list.
    if (cancelou)
        *cancelou = false;
    // Cada domínio distinto (sem diferença de maiúsculas de A a Z) na ordem da primeira
    // aparição, com a grafia dela. Uma passada com tabela de espalhamento.
    QList<QPair<QString, int>> dominios;
    QHash<QString, qsizetype> posicao;
    const int n = gLista.RowCount() - 1;
    setProgress(QStringLiteral("Identificando domínios"), n, QStringLiteral("Total: ") + numero(n));
    ProgressoLista ritmo(10);
    for (int l = 1; l <= n; ++l) {
        const QString v = gLista.celula(l, ListaTrabalho::colBase).trimmed();
        const qsizetype p = v.indexOf(QLatin1Char('@'));
        if (!v.isEmpty() && p >= 0) {
            const QString dominio = v.mid(p + 1);
            const QString chave = ConjuntoExclusao::chave(dominio);
            const auto it = posicao.constFind(chave);
            if (it == posicao.constEnd()) {
                // The first spelling seen becomes the displayed text, and later variants under the
                // same key only add to its count.
                posicao.insert(chave, dominios.size());
                dominios.append({dominio, 1});
            } else {
                ++dominios[*it].second;
            }
        }
        if (ritmo.vez(l)) {
            stepProgress({}, QStringLiteral("Processados: ") + numero(l));
            if (cancelouAgora()) {
                fecharProgress();
                msgInformacao(QStringLiteral("Processamento interrompido"));
                if (cancelou)
                    *cancelou = true;
                // A cancel discards all counts gathered so far.
                return {};
            }
        }
    }
    fecharProgress();
    QList<QPair<QString, int>> r;
    // Example: x.com 7, y.com 5, z.com 7, w.com 4 gives x 7, z 7, y 5. w is dropped, and the
    // stable sort keeps x ahead of z by first appearance.
    for (const auto& d : dominios)
        if (d.second >= 5)
            r.append(d);
    std::stable_sort(r.begin(), r.end(),
                     [](const auto& a, const auto& b) { return a.second > b.second; });
    return r;
}

void LimpezaLista::mostrarContagemDominios() {
    bool cancelou = false;
    const auto r = contarDominios(&cancelou);
    if (cancelou)
        return;
    QStringList linhas;
    for (const auto& d : r)
        linhas << d.first + QLatin1Char('=') + QString::number(d.second);
    janelaTexto(QStringLiteral("Contagem de domínios"),
                QStringLiteral("Apenas domínios com 5 ou mais ocorrências serão considerados"),
                linhas.join(QLatin1Char('\n')), QStringLiteral("Ok"), false);
}

// ---------------------------------------------------------------- substituição

QStringList LimpezaLista::legendasAcoes() {
    return {
        QStringLiteral("Definir um texto"),
        QStringLiteral("Adicionar texto no final"),
        QStringLiteral("Adicionar texto no começo"),
        QStringLiteral("Substituir um texto por outro"),
        QStringLiteral("Eliminar um trecho de texto"),
    };
}

// Silently ignores columns outside the data range, as the condemnation passes do.
void LimpezaLista::substituir(int coluna, AcaoSubstituir acao, const QString& texto,
                              const QString& por) {
    if (coluna < ListaTrabalho::colBase || coluna >= gLista.ColCount())
        return;
    const int n = gLista.RowCount() - 1;
    setProgress(QStringLiteral("Editando a coluna ") + gLista.cabecalho(coluna), n,
                QStringLiteral("Total de registros: ") + numero(gLista.RowCount()));
    ProgressoLista ritmo(10);
    bool cancelou = false;
    gLista.iniciarLote();
    for (int l = 1; l <= n; ++l) {
        const QString antes = gLista.celula(l, coluna);
        QString depois = antes;
        switch (acao) {
        case AcaoSubstituir::definir:
            // Replaces every cell with texto, including empty text, which clears the column.
            depois = texto;
            break;
        case AcaoSubstituir::adicionarFim:
            // The trim applies to the joined result: " ana" + "x " becomes "anax", losing the
            // cell's own leading space too.
            depois = (antes + texto).trimmed();
            break;
        case AcaoSubstituir::adicionarComeco:
            depois = (texto + antes).trimmed();
            break;
        case AcaoSubstituir::substituir:
            // Procurar um texto vazio não tem sentido (o Qt o acharia entre cada letra).
            if (!texto.isEmpty())
                depois.replace(texto, por, Qt::CaseInsensitive);
            break;
        case AcaoSubstituir::eliminarTrecho:
            if (!texto.isEmpty())
                depois.remove(texto, Qt::CaseInsensitive);
            break;
        }
        // Only changed cells are written, so unchanged rows cost no update.
        if (depois != antes)
            gLista.setCelula(l, coluna, depois);
        if (ritmo.vez(l)) {
            stepProgress({}, QStringLiteral("Processados: ") + numero(l));
            if (cancelouAgora()) {
                cancelou = true;
                break;
            }
        }
    }
    gLista.terminarLote();
    // The list is flagged as edited even when the pass was cancelled or changed nothing.
    gLista.gEditou = true;
    fecharProgress();
    if (cancelou)
        msgInformacao(QStringLiteral("Operação cancelada"));
    gLista.showStatus();
}
