#include "sending/PreparacaoCampanha.h"

#include "compose/CLNegGrid.h"
#include "compose/Personalizacao.h"
#include "core/Notificador.h"
#include "core/Pasta.h"
#include "exclusion/ConfiguracoesDescadastramento.h"
#include "lists/ListaTrabalho.h"
#include "sending/ArquivoSaida.h"
#include "sending/CLNegEmail.h"
#include "sending/DiarioPreparacao.h"
#include "tracking/LinksRastreamento.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <algorithm>
#include <deque>
#include <functional>

namespace {

// De quanto em quanto tempo a linha de preparação manda andamento e status para a
// interface: o bastante para a barra andar, pouco para não afogar a fila de eventos.
constexpr qint64 kIntervaloMs = 100;
constexpr qsizetype kLoteMaximo = 2000;

QString rodape(const QString& bloco) {
    QString f = bloco;
    f.remove(QLatin1Char('\r'));
    f.remove(QLatin1Char('\n'));
    return QStringLiteral("\r\n<!-- Unsubscribe --><DIV style=\"MAX-WIDTH: 732px; MARGIN: 0px "
                          "auto\"><TABLE cellSpacing=10 cellPadding=10 width=\"100%\" "
                          "border=0><TR><TD>") +
           f + QStringLiteral("</TD></TR></TABLE></DIV>");
}

// A gravação dos arquivos numa linha à parte, enquanto a mensagem seguinte é montada:
// criar, escrever e dar nome a cada arquivo é quase todo trabalho do sistema e pesava um
// terço da preparação. Tudo o que depende de um arquivo estar na caixa (status, diário,
// contagens, andamento, retomada da caixa) passa por esta mesma fila, na ordem em que foi
// posto: uma linha só é dada como gravada depois que o arquivo dela está lá, e os status
// chegam à lista na ordem de sempre.
class FilaGravacao {
public:
    explicit FilaGravacao(qsizetype capacidade) : gCapacidade(capacidade) {
        gThread.reset(QThread::create([this] { rodar(); }));
        gThread->setObjectName(QStringLiteral("gravacao"));
        gThread->start();
    }
    ~FilaGravacao() { fechar(); }
    FilaGravacao(const FilaGravacao&) = delete;
    FilaGravacao& operator=(const FilaGravacao&) = delete;

    // Espera vaga quando a fila está cheia: a montagem nunca fica mais que `capacidade`
    // passos à frente da gravação.
    void por(std::function<void()> passo) {
        QMutexLocker trava(&gTrava);
        while (qsizetype(gPassos.size()) >= gCapacidade)
            gVaga.wait(&gTrava);
        gPassos.push_back(std::move(passo));
        gChegou.wakeOne();
    }
    // Faz o que ainda está na fila e termina a linha. Também no cancelamento: o que já
    // foi montado é gravado e marcado (no máximo uns poucos arquivos), para nenhuma linha
    // ficar com um arquivo na caixa e sem o status.
    void fechar() {
        if (!gThread)
            return;
        {
            QMutexLocker trava(&gTrava);
            gFechada = true;
            gChegou.wakeOne();
        }
        gThread->wait();
        gThread.reset();
    }

private:
    void rodar() {
        for (;;) {
            std::function<void()> passo;
            {
                QMutexLocker trava(&gTrava);
                while (gPassos.empty() && !gFechada)
                    gChegou.wait(&gTrava);
                if (gPassos.empty())
                    return;
                passo = std::move(gPassos.front());
                gPassos.pop_front();
                gVaga.wakeOne();
            }
            passo();
        }
    }

    const qsizetype gCapacidade;
    QMutex gTrava;
    QWaitCondition gChegou;
    QWaitCondition gVaga;
    std::deque<std::function<void()>> gPassos;
    bool gFechada = false;
    std::unique_ptr<QThread> gThread;
};

} // namespace

// ------------------------------------------------------------------ o trabalho

TrabalhoPreparacao::TrabalhoPreparacao(EntradaPreparacao entrada, CLNegGrid& spintax,
                                       std::atomic<bool>& cancelar)
    : gEntrada(std::move(entrada)), gSpintax(spintax), gCancelar(cancelar) {}

void TrabalhoPreparacao::enviarLote(bool forcar) {
    if (!gRelogioLote.isValid())
        gRelogioLote.start();
    if (gLote.isEmpty())
        return;
    if (!forcar && gLote.size() < kLoteMaximo &&
        gRelogioLote.elapsed() - gUltimoLoteMs < kIntervaloMs)
        return;
    emit status(gLote);
    gLote.clear();
    gUltimoLoteMs = gRelogioLote.elapsed();
}

QString TrabalhoPreparacao::gravarArquivo(const QString& codigo, const QString& assunto,
                                          const QList<QByteArray>& pedacos) {
    if (gGravador)
        return gGravador->gravar(codigo, assunto, pedacos);
    return ArquivoSaida::gravar(Pasta::caixaSaida(), codigo, assunto, pedacos);
}

void TrabalhoPreparacao::entregarLinhas(int primeira, GradeTexto bloco) {
    QMutexLocker trava(&gTravaBlocos);
    gProximoBloco.emplace(primeira, std::move(bloco));
    gBlocoChegou.wakeAll();
}

bool TrabalhoPreparacao::garantirLinha(int r) {
    if (r >= gInicioBloco && r < gInicioBloco + gBloco.linhas() - 1)
        return true;
    if (r >= gEntrada.linhas || r < gInicioBloco)
        return false;
    {
        QMutexLocker trava(&gTravaBlocos);
        // Espera o bloco pedido; um cancelamento (também o do fechamento do programa, que
        // espera esta linha terminar) não pode ficar preso aqui.
        while (!gProximoBloco) {
            if (gCancelar)
                return false;
            gBlocoChegou.wait(&gTravaBlocos, QDeadlineTimer(50));
        }
        gInicioBloco = gProximoBloco->first;
        gBloco = std::move(gProximoBloco->second);
        gProximoBloco.reset();
    }
    // O seguinte já vai sendo copiado enquanto este é lido.
    if (gPedidoAte < gEntrada.linhas) {
        const int quantidade = std::min(gLinhasPorBloco, gEntrada.linhas - gPedidoAte);
        emit pedirLinhas(gPedidoAte, quantidade);
        gPedidoAte += quantidade;
    }
    return r >= gInicioBloco && r < gInicioBloco + gBloco.linhas() - 1;
}

void TrabalhoPreparacao::executar() {
    const EntradaPreparacao& e = gEntrada;
    const GradeTexto& g = e.grade;
    const int linhas = e.linhas;
    const int colunas = g.colunas();
    gBloco = GradeTexto();
    gInicioBloco = 1;
    gPedidoAte = 1;
    if (linhas > 1) {
        const int quantidade = std::min(gLinhasPorBloco, linhas - 1);
        emit pedirLinhas(1, quantidade);
        gPedidoAte += quantidade;
    }
    const int agrupamento = std::max(1, e.agrupamento);
    const bool umPorMensagem = agrupamento == 1;

    QStringList cabecalhos;
    for (int c = 0; c < colunas; ++c)
        cabecalhos << g.celula(0, c);
    int colNome = -1;
    const QString nomeColuna = QLatin1Char('#') + e.rastreamento.campoNome.trimmed();
    for (int c = 2; c < colunas && colNome < 0; ++c)
        if (cabecalhos.at(c).trimmed().compare(nomeColuna, Qt::CaseInsensitive) == 0)
            colNome = c;

    CLNegEmail email;
    email.newProjectCode();
    gResumo.codigoProjeto = email.gProjectCode;
    DiarioPreparacao diario;
    if (!diario.abrir(email.gProjectCode))
        gResumo.primeiroErro =
            QStringLiteral("Não foi possível gravar o diário da preparação (%1).")
                .arg(DiarioPreparacao::caminho());

    const ConfigRastreamento& cfg = e.rastreamento;
    const bool rastrear =
        cfg.ativo && !cfg.user.trimmed().isEmpty() && !e.baseRastreamento.isEmpty();
    if (cfg.ativo && !rastrear)
        gResumo.avisoRastreamento =
            cfg.user.trimmed().isEmpty()
                ? QStringLiteral("O rastreamento está ligado, mas ainda não há um ID único: as "
                                 "mensagens saíram sem rastreamento.")
                : QStringLiteral("O rastreamento está ligado, mas o endereço do serviço de "
                                 "rastreamento não está configurado: as mensagens saíram sem "
                                 "rastreamento.");
    LinksRastreamento::Reescritor reescritor;
    // Os nomes dos campos são os mesmos em todas as linhas: a busca é montada uma vez.
    QStringList nomesCampos;
    for (const Personalizacao::Campo& c : Personalizacao::camposDaLinha(cabecalhos, {}))
        nomesCampos << c.nome;
    const Personalizacao::Personalizador personalizador(nomesCampos);
    QStringList valoresCampos;
    const QString dataHoje = Personalizacao::textoData(e.hoje);
    const QString textoBase = e.versaoTexto.trimmed();

    // Da linha de gravação até o fim (ela termina antes do diário fechar): o lote, o
    // diário e as contagens do que foi gravado só são mexidos nela.
    FilaGravacao gravacao(kFilaGravacao);
    // Os status 6 do grupo em montagem: vão para o lote junto com o passo seguinte da
    // fila, antes dele, como entrariam se tudo fosse feito numa linha só.
    QList<QPair<int, int>> seis;
    const auto porNaFila = [&](std::function<void(QList<QPair<int, int>>&)> passo) {
        gravacao.por([this, antes = std::exchange(seis, {}), passo = std::move(passo)]() mutable {
            gLote += antes;
            passo(gLote);
        });
    };
    const QString codigo = email.gProjectCode;

    QElapsedTimer relogio;
    relogio.start();
    qint64 ultimoAndamento = -kIntervaloMs;
    int fila = 0;
    bool retomou = false;
    int r = 1;
    QStringList grupo;
    QList<int> linhasGrupo;
    QStringList valores;
    bool semLinhas = false;
    while (r < linhas) {
        if (gCancelar) {
            gResumo.cancelou = true;
            break;
        }
        grupo.clear();
        linhasGrupo.clear();
        // Um grupo é um trecho de `agrupamento` linhas seguidas; as puladas não são
        // repostas com as seguintes.
        for (int n = 0; n < agrupamento && r < linhas; ++n) {
            if (!garantirLinha(r)) {
                semLinhas = true;
                break;
            }
            const QString endereco = celula(r, 2).trimmed();
            bool excluido = false;
            if (e.usarExclusao && !endereco.isEmpty() && e.exclusao.contem(endereco)) {
                seis.append({r, 6});
                ++gResumo.excluidos;
                excluido = true;
            }
            const QString st = celula(r, 1).trimmed();
            if (!excluido && (st.isEmpty() || st == QLatin1String("1")) && !endereco.isEmpty()) {
                grupo << endereco;
                linhasGrupo << r;
                ++fila;
                if (fila > kRetomarDepoisDe && !retomou) {
                    retomou = true;
                    // Os status do que já foi gravado chegam à lista antes da retomada.
                    porNaFila([this](QList<QPair<int, int>>&) {
                        enviarLote(true);
                        emit retomarCaixa();
                    });
                }
                if (fila % kAtualizarACada == 0)
                    porNaFila([this](QList<QPair<int, int>>&) { emit atualizarCaixa(); });
            }
            if (r % 10 == 0 && relogio.elapsed() - ultimoAndamento >= kIntervaloMs) {
                ultimoAndamento = relogio.elapsed();
                // Pela fila: a barra não passa à frente do que já está na caixa.
                porNaFila([this, r](QList<QPair<int, int>>&) { emit andamento(r); });
            }
            ++r;
        }
        // Cancelada à espera de linhas: o grupo pela metade não sai. (A lista que encolhe
        // não chega aqui: antes de mudar de forma, o resto dela é copiado.)
        if (semLinhas) {
            gResumo.cancelou = gCancelar;
            break;
        }
        if (grupo.isEmpty()) {
            gResumo.pulouLinhas = true;
            porNaFila([this](QList<QPair<int, int>>&) { enviarLote(false); });
            continue;
        }

        // ----- a mensagem do grupo
        QString html = e.html;
        QString assunto = e.assunto;
        QString texto = textoBase;
        if (umPorMensagem) {
            valores.clear();
            for (int c = 0; c < colunas; ++c)
                valores << celula(linhasGrupo.first(), c);
            valoresCampos.clear();
            for (const Personalizacao::Campo& c :
                 Personalizacao::camposDaLinha(cabecalhos, valores))
                valoresCampos << c.valor;
            const Personalizacao::Textos t = personalizador.aplicar(
                html, assunto, texto, valoresCampos, dataHoje, gSpintax.sortear(1, 1000000));
            html = t.msgAlterada;
            assunto = t.assuntoAlterado;
            texto = t.versaoTexto;
        }
        if (e.converterAcentos)
            html = e.converterAcentos(html);
        html = gSpintax.processSpintax(html);
        assunto = gSpintax.processSpintax(assunto);
        texto = gSpintax.processSpintax(texto);

        if (rastrear) {
            const QString nome = umPorMensagem && colNome >= 0
                                     ? celula(linhasGrupo.first(), colNome).trimmed()
                                     : QString();
            const QString params = LinksRastreamento::parametros(
                cfg, umPorMensagem ? grupo.first() : QString(), nome, !umPorMensagem);
            html = reescritor.addStatsLinks(
                html, LinksRastreamento::baseClique(e.baseRastreamento, cfg.user.trimmed(), params),
                e.segredoRastreamento);
            html += LinksRastreamento::tagPixel(
                LinksRastreamento::enderecoPixel(e.baseRastreamento, cfg.user.trimmed(), params));
        }

        if (e.usarDescadastramento) {
            const BlocoDescadastramento b = ConfiguracoesDescadastramento::montarBloco(
                e.textoDescadastramento, true, e.codigoDescadastramento, e.paginaDescadastramento,
                umPorMensagem ? grupo.first() : QString());
            if (!b.vazio())
                html += rodape(b.html);
            else if (gResumo.avisoRodape.isEmpty())
                gResumo.avisoRodape = b.explicacao;
        }

        QStringList arquivos = e.anexos;
        if (e.formato != 2) {
            QStringList caminhos =
                email.getImagePaths(html).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
            for (QString& c : caminhos)
                c = c.trimmed();
            caminhos.removeAll(QString());
            caminhos.sort();
            caminhos.removeDuplicates();
            QList<QPair<QString, QString>> trocas;
            for (int k = 0; k < caminhos.size(); ++k) {
                const QString cid = QStringLiteral("cid:img") + QString::number(k);
                arquivos << cid + QLatin1Char('=') + caminhos.at(k);
                trocas.append({caminhos.at(k), cid});
            }
            // O caminho mais comprido primeiro: "a.png" não pode morder "fotos/a.png".
            std::stable_sort(trocas.begin(), trocas.end(), [](const auto& a, const auto& b) {
                return a.first.size() > b.first.size();
            });
            for (const auto& [caminho, cid] : trocas)
                html.replace(caminho, cid);
        }

        QString erro;
        const bool montou = email.setMessageMultipart(
            e.formato == 2 ? QString() : html, e.formato == 0 ? QString() : texto, arquivos, &erro);
        QList<QByteArray> pedacos;
        QString assuntoArquivo;
        if (montou) {
            email.setMessageConfig(e.nomeRemetente, e.semRemetente ? QString() : e.emailResposta,
                                   assunto, umPorMensagem ? grupo.first() : QString(),
                                   umPorMensagem ? QString() : grupo.join(QLatin1Char(',')));
            pedacos = email.pedacosArquivo();
            assuntoArquivo = email.assunto();
        }
        porNaFila([this, &diario, codigo, montou, erro, grupo, linhasGrupo,
                   pedacos = std::move(pedacos),
                   assuntoArquivo](QList<QPair<int, int>>& lote) mutable {
            bool gravou = montou;
            if (gravou) {
                gravou = !gravarArquivo(codigo, assuntoArquivo, pedacos).isEmpty();
                if (!gravou)
                    erro = QStringLiteral("Não foi possível gravar o arquivo da mensagem na "
                                          "caixa de saída.");
            }
            // A mensagem sai da memória assim que está no disco.
            pedacos.clear();
            if (gravou) {
                ++gResumo.mensagens;
                gResumo.destinatarios += int(grupo.size());
                diario.registrar(grupo);
            } else {
                gResumo.erros += int(grupo.size());
                if (gResumo.primeiroErro.isEmpty())
                    gResumo.primeiroErro = erro;
            }
            for (int l : linhasGrupo)
                lote.append({l, gravou ? 3 : 5});
            enviarLote(false);
        });
    }
    // Os 6 de um grupo interrompido também vão, depois do que ainda está na fila.
    porNaFila([](QList<QPair<int, int>>&) {});
    gravacao.fechar();
    diario.fechar();
    enviarLote(true);
    emit andamento(r - 1);
}

// ------------------------------------------------------------------ a interface

PreparacaoCampanha::PreparacaoCampanha(ListaTrabalho& lista, CaixaPreparacao* caixa,
                                       CLNegGrid& spintax, QObject* parent)
    : QObject(parent), gLista(lista), gCaixa(caixa), gSpintax(spintax) {
    qRegisterMetaType<QList<QPair<int, int>>>();
    qRegisterMetaType<ResumoPreparacao>();
    // Qualquer mudança de forma da lista durante a preparação: os índices das linhas
    // ainda não lidas deixariam de valer.
    connect(&gLista, &QAbstractItemModel::modelAboutToBeReset, this,
            &PreparacaoCampanha::congelarResto);
    connect(&gLista, &QAbstractItemModel::layoutAboutToBeChanged, this,
            &PreparacaoCampanha::congelarResto);
    connect(&gLista, &QAbstractItemModel::rowsAboutToBeRemoved, this,
            &PreparacaoCampanha::congelarResto);
    connect(&gLista, &QAbstractItemModel::rowsAboutToBeMoved, this,
            &PreparacaoCampanha::congelarResto);
    connect(&gLista, &QAbstractItemModel::columnsAboutToBeInserted, this,
            &PreparacaoCampanha::congelarResto);
    connect(&gLista, &QAbstractItemModel::columnsAboutToBeRemoved, this,
            &PreparacaoCampanha::congelarResto);
    connect(&gLista, &QAbstractItemModel::columnsAboutToBeMoved, this,
            &PreparacaoCampanha::congelarResto);
    // Linhas acrescentadas no fim não mudam as que a preparação vai ler.
    connect(&gLista, &QAbstractItemModel::rowsAboutToBeInserted, this,
            [this](const QModelIndex&, int primeira) {
                if (primeira + 1 < gLinhasLista)
                    congelarResto();
            });
}

PreparacaoCampanha::~PreparacaoCampanha() {
    if (gThread) {
        gCancelar = true;
        gThread->wait();
        delete gThread;
        delete gTrabalho;
    }
}

int PreparacaoCampanha::reconciliarDiario() {
    if (!DiarioPreparacao::existe())
        return 0;
    const QSet<QString> ja = DiarioPreparacao::enderecosInterrompidos();
    int marcados = 0;
    gLista.iniciarLote();
    for (int r = 1; r < gLista.RowCount(); ++r) {
        const QString st = gLista.celula(r, ListaTrabalho::colStatus).trimmed();
        if (!(st.isEmpty() || st == QLatin1String("1")))
            continue;
        if (ja.contains(DiarioPreparacao::chave(gLista.celula(r, ListaTrabalho::colBase)))) {
            gLista.setCelula(r, ListaTrabalho::colStatus, QStringLiteral("3"));
            ++marcados;
        }
    }
    gLista.terminarLote();
    if (marcados > 0)
        emit processamento(
            QStringLiteral("%1 destinatário(s) já estavam na caixa de saída desde uma preparação "
                           "interrompida e não serão enviados de novo")
                .arg(marcados),
            QStringLiteral("#b36b00"));
    return marcados;
}

bool PreparacaoCampanha::EnviaParaOutbox(EntradaPreparacao entrada, int agrupamento) {
    if (gThread)
        return false;
    gCancelar = false;
    setProgressCancelou(false);
    gRecuperados = reconciliarDiario();

    gCaixaRodavaAntes = gCaixa && !gCaixa->pausado();
    if (gCaixa)
        gCaixa->pausar(true);

    entrada.agrupamento = std::max(1, agrupamento);
    // Só o cabeçalho: as linhas vão aos blocos, quando a linha de preparação pede.
    gLinhasLista = gLista.RowCount();
    gColunasLista = gLista.ColCount();
    gEntregueAte = 1;
    gResto.reset();
    entrada.grade = GradeTexto();
    entrada.grade.redimensionar(1, gColunasLista);
    for (int c = 0; c < gColunasLista; ++c)
        entrada.grade.setCelula(0, c, gLista.cabecalho(c));
    entrada.linhas = gLinhasLista;
    gTotal = gLista.RowCount() - 1;
    setProgress(kTitulo, gLista.RowCount() / 10,
                QStringLiteral("Total de mensagens: ") + QString::number(gTotal));

    gTrabalho = new TrabalhoPreparacao(std::move(entrada), gSpintax, gCancelar);
    gTrabalho->setLinhasPorBloco(gLinhasPorBloco);
    gTrabalho->setGravador(gGravador);
    connect(gTrabalho, &TrabalhoPreparacao::status, this, &PreparacaoCampanha::aplicarStatus);
    connect(gTrabalho, &TrabalhoPreparacao::andamento, this, &PreparacaoCampanha::aoAndamento);
    connect(gTrabalho, &TrabalhoPreparacao::pedirLinhas, this, &PreparacaoCampanha::aoPedirLinhas);
    connect(gTrabalho, &TrabalhoPreparacao::retomarCaixa, this, [this] {
        if (gCaixa) {
            gCaixa->pausar(false);
            gCaixa->atualizarStatus();
        }
    });
    connect(gTrabalho, &TrabalhoPreparacao::atualizarCaixa, this, [this] {
        if (gCaixa)
            gCaixa->atualizarStatus();
    });
    TrabalhoPreparacao* t = gTrabalho;
    gThread = QThread::create([t] { t->executar(); });
    gThread->setObjectName(QStringLiteral("preparacao"));
    connect(gThread, &QThread::finished, this, &PreparacaoCampanha::aoTerminar,
            Qt::QueuedConnection);
    gThread->start();
    return true;
}

void PreparacaoCampanha::aplicarStatus(const QList<QPair<int, int>>& lote) {
    gLista.iniciarLote();
    for (const auto& [linha, status] : lote)
        gLista.setCelula(linha, ListaTrabalho::colStatus, QString::number(status));
    gLista.terminarLote();
}

void PreparacaoCampanha::aoPedirLinhas(int primeira, int quantidade) {
    if (!gTrabalho)
        return;
    // De onde saem: a própria lista, ou a cópia do resto quando ela mudou de forma.
    const GradeTexto& fonte = gResto ? *gResto : gLista.grade();
    const int deslocamento = gResto ? gInicioResto - 1 : 0;
    const int fim =
        gResto ? gInicioResto + gResto->linhas() - 1 : std::min(gLista.RowCount(), gLinhasLista);
    const int qtd = std::clamp(fim - primeira, 0, quantidade);
    GradeTexto bloco;
    bloco.redimensionar(qtd + 1, gColunasLista);
    for (int i = 0; i < qtd; ++i)
        for (int c = 0; c < gColunasLista; ++c)
            bloco.setBytes(i + 1, c, fonte.bytes(primeira + i - deslocamento, c));
    gEntregueAte = std::max(gEntregueAte, primeira + qtd);
    gTrabalho->entregarLinhas(primeira, std::move(bloco));
}

void PreparacaoCampanha::congelarResto() {
    if (!gThread || gResto)
        return;
    const GradeTexto& g = gLista.grade();
    const int fim = std::min(g.linhas(), gLinhasLista);
    gInicioResto = gEntregueAte;
    gResto = std::make_unique<GradeTexto>();
    gResto->redimensionar(std::max(0, fim - gInicioResto) + 1, gColunasLista);
    for (int r = gInicioResto; r < fim; ++r)
        for (int c = 0; c < gColunasLista; ++c)
            gResto->setBytes(r - gInicioResto + 1, c, g.bytes(r, c));
}

void PreparacaoCampanha::aoAndamento(int linha) {
    // A barra anda pela posição (os avisos chegam de tanto em tanto, não a cada 10 linhas).
    if (Notificador* n = notificadorAtual())
        n->setProgressPosicao(linha / 10, QStringLiteral("Processadas: ") + QString::number(linha));
    if (progressCancelou())
        gCancelar = true;
}

void PreparacaoCampanha::aoTerminar() {
    if (!gThread)
        return;
    gThread->wait();
    delete gThread;
    gThread = nullptr;
    gResumo = gTrabalho->resumo();
    delete gTrabalho;
    gTrabalho = nullptr;
    gResto.reset();
    gResumo.recuperados = gRecuperados;

    if (gCaixa) {
        if (gCaixaRodavaAntes)
            gCaixa->pausar(false);
        gCaixa->atualizarStatus();
    }
    fecharProgress();
    // Os status estão na lista: o diário desta preparação não é mais preciso.
    DiarioPreparacao::apagar();

    emit processamento(QStringLiteral("%1 mensagem(ns) gravada(s) na caixa de saída para %2 "
                                      "destinatário(s)")
                           .arg(gResumo.mensagens)
                           .arg(gResumo.destinatarios),
                       QStringLiteral("green"));
    if (gResumo.excluidos > 0)
        emit processamento(QStringLiteral("%1 destinatário(s) estavam na lista de exclusão")
                               .arg(gResumo.excluidos),
                           QStringLiteral("gray"));
    if (!gResumo.avisoRastreamento.isEmpty())
        emit processamento(gResumo.avisoRastreamento, QStringLiteral("#b36b00"));
    if (!gResumo.avisoRodape.isEmpty())
        emit processamento(QStringLiteral("Mensagens sem o rodapé de descadastramento: ") +
                               gResumo.avisoRodape,
                           QStringLiteral("#b36b00"));

    if (gResumo.cancelou) {
        msgAviso(kInterrompido);
    } else if (gResumo.pulouLinhas) {
        emit mostrarDestinatarios();
        msgAviso(kEnviados);
    }
    if (gResumo.erros > 0) {
        const QString texto =
            QStringLiteral("%1 destinatário(s) não entraram na caixa de saída porque a mensagem "
                           "não pôde ser gravada; eles ficaram com o status \"Erro\". %2")
                .arg(gResumo.erros)
                .arg(gResumo.primeiroErro);
        emit processamento(texto, QStringLiteral("red"));
        msgErro(texto);
    }
    emit terminou(gResumo);
}

bool PreparacaoCampanha::esperar(int ms) {
    if (!gThread)
        return true;
    QEventLoop laco;
    connect(this, &PreparacaoCampanha::terminou, &laco, &QEventLoop::quit);
    if (ms >= 0)
        QTimer::singleShot(ms, &laco, &QEventLoop::quit);
    laco.exec();
    return gThread == nullptr;
}
