/*
 * A modal dialog that hands the loaded list to ValidacaoOnline, shows the per-filter counts the
 * service reports, and lets the user choose which filters count toward the final list. The
 * constructor builds six filter rows in a fixed order, with the first hidden. It also builds a
 * summary, a progress bar, a help panel that stays hidden until asked for, and three buttons, and
 * it wires the service's signals to the status label, the bar and the counts. gContagens keeps the
 * last counts reported, and calcularResultado derives the invalid and final totals from them and
 * from the checked boxes. The order of calls is fixed: Processar is enabled only after
 * iniciarValidacao succeeds. gRodando marks a running call, so neither action starts twice and
 * Cancelar stops the work instead of closing.
 */
#include "lists/ui/TfrmQuelvaro.h"

#include "core/Util.h"
#include "core/ui/Posicionamento.h"
#include "lists/ListaTrabalho.h"

#include <QCheckBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Every number in the dialog goes through this helper, so all labels share formatarMilharZero's
// format.
QString numero(qint64 n) {
    return formatarMilharZero(n);
}

const char* kAjudaEmpirico =
    "Utilizando conceitos de inteligência artificial, a composição estrutural de cada e-mail é "
    "analisada, e são eliminados os que tem grande possibilidade de serem inválidos. Por "
    "exemplo, um e-mail como kq7zx2wv9pl4@exemplo.com.br: você acha que alguém usaria um "
    "endereço feito de uma sequência aleatória de letras e números?";

} // namespace

TfrmQuelvaro::TfrmQuelvaro(ListaTrabalho& lista, QWidget* parent)
    : QDialog(parent), gLista(lista), gValidacao(new ValidacaoOnline(lista, this)) {
    setObjectName(QStringLiteral("frmQuelvaro"));
    setWindowTitle(QStringLiteral("Validação online dos e-mails"));
    setModal(true);
    auto* raiz = new QVBoxLayout(this);
    raiz->setContentsMargins(20, 16, 20, 16);

    auto* titulo = new QLabel(QStringLiteral("Validação avançada de e-mails"), this);
    titulo->setStyleSheet(QStringLiteral("color:#123b63; font-size:14pt; font-weight:bold;"));
    raiz->addWidget(titulo);
    auto* explica = new QLabel(
        QStringLiteral("A lista de e-mails carregada será enviada para o servidor do Vexilo, "
                       "validada e então baixada de volta, substituindo a lista original. Uma vez "
                       "baixada, todos os dados são apagados do servidor do Vexilo"),
        this);
    explica->setWordWrap(true);
    raiz->addWidget(explica);

    auto* linhaTotal = new QHBoxLayout;
    linhaTotal->addWidget(new QLabel(QStringLiteral("Total de e-mails:"), this));
    // One less than RowCount(), the same subtraction calcularResultado uses for the final total,
    // so both figures agree; a RowCount of 101 shows 100.
    lblTotal = new QLabel(numero(lista.RowCount() - 1), this);
    lblTotal->setObjectName(QStringLiteral("lblTotal"));
    lblTotal->setStyleSheet(QStringLiteral("font-weight:bold;"));
    linhaTotal->addWidget(lblTotal);
    linhaTotal->addStretch(1);
    raiz->addLayout(linhaTotal);

    // Filtros: caixa, contagem e "(?) Ajuda".
    const struct {
        const char* caixa;
        const char* contagem;
        bool marcado;
        const char* titulo;
        const char* ajuda;
    } filtros[] = {
        {"E-mails repetidos: ", "lbRepetidos", false,
         "E-mails repetidos: ", "Detecta e-mails repetidos em sua lista"},
        {"Filtro empírico:", "lbEmpirico", true, "Filtro empírico", kAjudaEmpirico},
        {"Sintaxe inválida:", "lbSintaxe", true, "Sintaxe inválida",
         "E-mails inválidos (exemplo: com dois símbolos de arroba [@], com espaço em branco, "
         "acentos etc.)"},
        {"E-mails de outros países:", "lbInternacional", true, "E-mails de outros países",
         "Se seu público-alvo é de pessoas do Brasil, use sempre esse filtro. Ele elimina com "
         "segurança e-mails de outros países. Não se preocupe, pois domínios neutros como .com, "
         ".net, .org e outros, são preservados."},
        {"Armadilhas:", "lbArmadilhas", true, "Armadilhas",
         "Alguns sites e serviços usam certos endereços de e-mail como armadilhas para "
         "identificar a prática de SPAM. Exemplos: e-mails que contém \"abuse\", \"no-reply\", "
         "\"spam\" etc."},
        {"E-mails de sites inexistentes:", "lbDominios", true, "E-mails de sites inexistentes",
         "Temos uma base de dados com milhões de endereços de sites inválidos. Essa base está em "
         "constante atualização. Os e-mails de sua lista que estiverem nesse banco de dados, "
         "serão eliminados."},
    };
    auto* quadro = new QFrame(this);
    quadro->setFrameShape(QFrame::StyledPanel);
    auto* grade = new QGridLayout(quadro);
    int linha = 0;
    for (const auto& f : filtros) {
        Filtro filtro;
        filtro.caixa = new QCheckBox(QString::fromUtf8(f.caixa), quadro);
        filtro.caixa->setChecked(f.marcado);
        filtro.contagem = new QLabel(QStringLiteral("0"), quadro);
        filtro.contagem->setObjectName(QString::fromUtf8(f.contagem));
        filtro.contagem->setMinimumWidth(80);
        filtro.titulo = QString::fromUtf8(f.titulo);
        filtro.ajuda = QString::fromUtf8(f.ajuda);
        auto* ajuda = new QLabel(QStringLiteral("<a href=\"#\">(?) Ajuda</a>"), quadro);
        // Title and help are captured by value because filtro is a local that is copied into
        // gFiltros and then goes out of scope.
        connect(ajuda, &QLabel::linkActivated, this,
                [this, t = filtro.titulo, a = filtro.ajuda] { showhint(t, a); });
        // Toggling any box restyles every row and recomputes the totals locally from gContagens;
        // nothing is sent to the service again.
        connect(filtro.caixa, &QCheckBox::toggled, this, [this] {
            refreshQuadroValidacao();
            calcularResultado();
        });
        grade->addWidget(filtro.caixa, linha, 0);
        grade->addWidget(filtro.contagem, linha, 1);
        grade->addWidget(ajuda, linha, 2);
        // Os repetidos ficam escondidos (a limpeza da própria lista já trata deles).
        if (linha == 0) {
            filtro.caixa->hide();
            filtro.contagem->hide();
            ajuda->hide();
        }
        gFiltros.append(filtro);
        ++linha;
    }
    // Stretching the empty fourth column keeps the box, count and help link packed to the left.
    grade->setColumnStretch(3, 1);
    raiz->addWidget(quadro);

    // Resumo.
    auto* resumo = new QGridLayout;
    const struct {
        const char* texto;
        QLabel** rotulo;
        const char* nome;
    } linhasResumo[] = {
        {"E-mails processados:", &lbProcessados, "lbProcessados"},
        {"E-mails inválidos detectados: ", &lbTotalInvalidos, "lbTotalInvalidos"},
        {"E-mails válidos (lista final):", &lbTotalFinal, "lbTotalFinal"},
    };
    int r = 0;
    for (const auto& l : linhasResumo) {
        resumo->addWidget(new QLabel(QString::fromUtf8(l.texto), this), r, 0);
        *l.rotulo = new QLabel(QStringLiteral("0"), this);
        (*l.rotulo)->setObjectName(QString::fromUtf8(l.nome));
        (*l.rotulo)->setStyleSheet(QStringLiteral("font-weight:bold;"));
        resumo->addWidget(*l.rotulo, r, 1);
        ++r;
    }
    resumo->setColumnStretch(2, 1);
    raiz->addLayout(resumo);

    barra = new QProgressBar(this);
    barra->setObjectName(QStringLiteral("barra"));
    barra->setValue(0);
    raiz->addWidget(barra);
    lblStatus = new QLabel(this);
    lblStatus->setObjectName(QStringLiteral("lblStatus"));
    raiz->addWidget(lblStatus);

    // Painel de ajuda (escondido até um "(?) Ajuda").
    pnlAjuda = new QFrame(this);
    pnlAjuda->setObjectName(QStringLiteral("pnlAjuda"));
    pnlAjuda->setFrameShape(QFrame::Box);
    pnlAjuda->setStyleSheet(QStringLiteral("QFrame#pnlAjuda { background:#fffbe6; }"));
    auto* la = new QVBoxLayout(pnlAjuda);
    lblAjudaTitulo = new QLabel(QStringLiteral("Descrição:"), pnlAjuda);
    lblAjudaTitulo->setStyleSheet(QStringLiteral("font-weight:bold;"));
    lblAjudaTexto = new QLabel(pnlAjuda);
    lblAjudaTexto->setWordWrap(true);
    // O texto mais comprido (o do filtro empírico) tem cinco linhas nesta largura.
    lblAjudaTexto->setMinimumHeight(lblAjudaTexto->fontMetrics().lineSpacing() * 6);
    auto* fecharAjuda = new QPushButton(QStringLiteral("Fechar"), pnlAjuda);
    fecharAjuda->setObjectName(QStringLiteral("btnFecharAjuda"));
    connect(fecharAjuda, &QPushButton::clicked, pnlAjuda, &QWidget::hide);
    la->addWidget(lblAjudaTitulo);
    la->addWidget(lblAjudaTexto);
    la->addWidget(fecharAjuda, 0, Qt::AlignRight);
    pnlAjuda->hide();
    raiz->addWidget(pnlAjuda);

    auto* botoes = new QHBoxLayout;
    btnIniciar = new QPushButton(QStringLiteral("Iniciar validação"), this);
    btnIniciar->setObjectName(QStringLiteral("btnIniciar"));
    btnProcessar = new QPushButton(QStringLiteral("Processar a validação"), this);
    btnProcessar->setObjectName(QStringLiteral("btnProcessar"));
    btnProcessar->setEnabled(false);
    btnCancelar = new QPushButton(QStringLiteral("Cancelar"), this);
    btnCancelar->setObjectName(QStringLiteral("btnCancelar"));
    botoes->addWidget(btnIniciar);
    botoes->addWidget(btnProcessar);
    botoes->addStretch(1);
    botoes->addWidget(btnCancelar);
    raiz->addLayout(botoes);
    connect(btnIniciar, &QPushButton::clicked, this, &TfrmQuelvaro::iniciarValidacao);
    connect(btnProcessar, &QPushButton::clicked, this, &TfrmQuelvaro::processarValidacao);
    connect(btnCancelar, &QPushButton::clicked, this, &TfrmQuelvaro::cancelarOuFechar);

    connect(gValidacao, &ValidacaoOnline::statusMudou, lblStatus, &QLabel::setText);
    connect(gValidacao, &ValidacaoOnline::progresso, this, [this](qint64 pos, qint64 max) {
        // A maximum of at least 1 keeps the bar from reaching min = max = 0, which QProgressBar
        // draws as a busy indicator. The value is clamped to max, so pos 150 with max 100 shows a
        // full bar.
        barra->setMaximum(int(std::max<qint64>(1, max)));
        barra->setValue(int(std::min(pos, max)));
    });
    // The signal carries no data; the counts and the processed total are read back from the
    // service when it fires.
    connect(gValidacao, &ValidacaoOnline::analiseMudou, this,
            [this] { atualizarContagens(gValidacao->contagens(), gValidacao->processados()); });

    // Runs once before any analysis so the strike-out styling and the totals match the initial
    // check states.
    refreshQuadroValidacao();
    calcularResultado();
    resize(620, sizeHint().height());
    Posicionamento::aoMostrar(this, Posicionamento::Centrar::SempreQueAbrir);
}

// Reads the boxes by fixed index and assumes the six rows built in the constructor, in that order.
ValidacaoOnline::Filtros TfrmQuelvaro::filtros() const {
    ValidacaoOnline::Filtros f;
    f.repetidos = gFiltros.at(0).caixa->isChecked();
    f.empirico = gFiltros.at(1).caixa->isChecked();
    f.sintaxe = gFiltros.at(2).caixa->isChecked();
    f.internacional = gFiltros.at(3).caixa->isChecked();
    f.armadilhas = gFiltros.at(4).caixa->isChecked();
    f.dominios = gFiltros.at(5).caixa->isChecked();
    return f;
}

// With RowCount 1001 and 150 invalid the final list shows 850; with 1200 invalid it shows 0
// instead of -200.
void TfrmQuelvaro::calcularResultado() {
    const int invalidos = ValidacaoOnline::totalInvalidos(gContagens, filtros());
    lbTotalInvalidos->setText(numero(invalidos));
    // As contagens vêm do serviço; nunca mostra uma lista final negativa.
    lbTotalFinal->setText(numero(std::max(0, gLista.RowCount() - 1 - invalidos)));
}

// Unchecked rows get a struck-out font and dark red text. Checked rows get an empty style sheet,
// which clears a colour set earlier.
void TfrmQuelvaro::refreshQuadroValidacao() {
    for (const Filtro& f : gFiltros) {
        const bool marcado = f.caixa->isChecked();
        QFont fonte = f.caixa->font();
        fonte.setStrikeOut(!marcado);
        f.caixa->setFont(fonte);
        f.contagem->setFont(fonte);
        const QString cor = marcado ? QString() : QStringLiteral("color:#800000;");
        f.caixa->setStyleSheet(cor);
        f.contagem->setStyleSheet(cor);
    }
}

// A single panel serves every filter; each "(?) Ajuda" overwrites its title and text.
void TfrmQuelvaro::showhint(const QString& titulo, const QString& texto) {
    lblAjudaTitulo->setText(titulo);
    lblAjudaTexto->setText(texto);
    pnlAjuda->show();
    adjustSize(); // o painel pede a altura do texto inteiro
}

// valores follows the same order as gFiltros. The loop is bounded by gFiltros.size(), which is
// six, matching the array length.
void TfrmQuelvaro::atualizarContagens(const ValidacaoOnline::Contagens& c, int processados) {
    gContagens = c;
    const int valores[] = {c.repetidos,     c.empirico,   c.sintaxe,
                           c.internacional, c.armadilhas, c.dominios};
    for (int i = 0; i < gFiltros.size(); ++i)
        gFiltros[i].contagem->setText(numero(valores[i]));
    lbProcessados->setText(numero(processados));
    calcularResultado();
}

// The gRodando check ignores a second start while a call is in progress. Both action buttons are
// disabled for the duration.
void TfrmQuelvaro::iniciarValidacao() {
    if (gRodando)
        return;
    gRodando = true;
    btnCancelar->setText(QStringLiteral("Cancelar"));
    btnProcessar->setEnabled(false);
    btnIniciar->setEnabled(false);
    // If executarValidacao fails, Processar stays disabled and the button keeps reading
    // "Cancelar"; Iniciar is re-enabled so the user can retry.
    const bool ok = gValidacao->executarValidacao();
    btnIniciar->setEnabled(true);
    gRodando = false;
    if (ok) {
        // After a successful analysis, nothing is running, so the same button now closes the
        // dialog, as cancelarOuFechar shows.
        btnCancelar->setText(QStringLiteral("Fechar"));
        btnProcessar->setEnabled(true);
    }
}

// Processar is not re-enabled here. Applying the filters again needs another successful Iniciar,
// and the cancel button keeps the text "Fechar" it got then.
void TfrmQuelvaro::processarValidacao() {
    if (gRodando)
        return;
    gRodando = true;
    btnProcessar->setEnabled(false);
    btnIniciar->setEnabled(false);
    // The filters are read at this moment, so box changes made after the analysis finished still
    // take effect.
    gValidacao->processarValidacao(filtros());
    btnIniciar->setEnabled(true);
    gRodando = false;
}

void TfrmQuelvaro::cancelarOuFechar() {
    // Durante a análise, o botão para a espera; parado, fecha a janela.
    if (gRodando) {
        // Only asks the service to stop and leaves the dialog open; the running call returns and
        // clears gRodando itself.
        gValidacao->cancelar();
        return;
    }
    reject();
}
