/*
 * Builds the cleanup and name tool pages inside the list window and ties the commands from the
 * Utilities menu, the side panel and the column menu to them. The constructor creates every page
 * once and then binds the commands. Each command either shows a page after refilling its column
 * list or acts straight away. Page buttons read the chosen column and options, hand them to a
 * temporary LimpezaLista or IdentificacaoNomes that works on the window's current list, and then
 * return to the grid. The page widgets are public members, shared by the building code, the
 * command handlers and the actions.
 */
#include "lists/ui/PaginasLimpeza.h"

#include "core/Comando.h"
#include "core/Notificador.h"
#include "exclusion/ConjuntoExclusao.h"
#include "lists/ComandosLista.h"
#include "lists/IdentificacaoNomes.h"
#include "lists/LimpezaLista.h"
#include "lists/ListaTrabalho.h"
#include "lists/ui/TfrmLista.h"
#include "lists/ui/TfrmQuelvaro.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Word wrap is on by default. Labels that sit inline next to a field pass false so they stay on
// one line.
QLabel* rotulo(const QString& texto, QWidget* pai, bool quebra = true) {
    auto* l = new QLabel(texto, pai);
    l->setWordWrap(quebra);
    return l;
}

// The object name lets tests find the button. The caller connects its click.
QPushButton* botao(const QString& nome, const QString& texto, QWidget* pai) {
    auto* b = new QPushButton(texto, pai);
    b->setObjectName(nome);
    return b;
}

// Default file chooser, used by selecionarArquivos whenever setEscolhaArquivos has not installed
// another one. A cancelled dialog yields an empty list.
class EscolhaPorDialogo : public PaginasLimpeza::EscolhaArquivos {
public:
    QStringList escolher(QWidget* pai) override {
        return QFileDialog::getOpenFileNames(
            pai, QStringLiteral("Selecionar arquivos"), {},
            QStringLiteral("Arquivos de texto (*.txt *.csv);;Todos os arquivos (*)"));
    }
};

} // namespace

// Parented to the window, so this object is destroyed with it. gFrm is a QPointer, so it reads as
// null if the window goes first.
PaginasLimpeza::PaginasLimpeza(TfrmLista* frm, FonteListasExclusao* fonte,
                               VerificadorDominios::Opcoes dns, const QString& pastaDicionario)
    : QObject(frm), gFrm(frm), gFonte(fonte), gDns(std::move(dns)),
      gPastaDicionario(pastaDicionario) {
    // criarPaginas fills the page and list members that the command handlers bound next read when
    // they run.
    criarPaginas();
    ligarComandos();
    // A validação online fica no fim do menu "Utilitários".
    if (gFrm->btnUtilitarios && gFrm->btnUtilitarios->menu()) {
        QMenu* m = gFrm->btnUtilitarios->menu();
        m->addSeparator();
        QAction* a = m->addAction(QStringLiteral("Validação avançada online"));
        a->setObjectName(QStringLiteral("actValidacaoOnline"));
        connect(a, &QAction::triggered, this, &PaginasLimpeza::abrirValidacaoOnline);
    }
}

// ---------------------------------------------------------------- montagem

QWidget* PaginasLimpeza::novaPagina(const QString& nome, const QString& titulo, QWidget*& pagina) {
    // Each page is a child of the window with a vertical layout. rodape and criarPaginas rely on
    // that when they cast layout() to QVBoxLayout. The page is written through the reference into
    // the caller's member and registered with the window as a switchable page.
    pagina = new QWidget(gFrm);
    pagina->setObjectName(nome);
    auto* lay = new QVBoxLayout(pagina);
    lay->setContentsMargins(20, 16, 20, 16);
    auto* t = new QLabel(titulo, pagina);
    t->setProperty("class", QStringLiteral("tituloPagina"));
    lay->addWidget(t);
    gFrm->adicionarPagina(pagina);
    return pagina;
}

// Size limits keep the column lists compact: at most 420 wide, and between 140 and 240 tall.
QListWidget* PaginasLimpeza::listaColunas(QWidget* pai, const QString& nome) {
    auto* l = new QListWidget(pai);
    l->setObjectName(nome);
    l->setMaximumWidth(420);
    l->setMinimumHeight(140);
    l->setMaximumHeight(240);
    return l;
}

// Barra de baixo de cada página: o botão da ação e "Voltar".
static void rodape(QWidget* pagina, QPushButton* acao, QObject* dono, TfrmLista* frm) {
    // O que sobra de altura fica embaixo dos controles, não dentro deles.
    static_cast<QVBoxLayout*>(pagina->layout())->addStretch(1);
    // acao may be null, which leaves only Voltar in the bar.
    auto* botoes = new QHBoxLayout;
    if (acao)
        botoes->addWidget(acao);
    auto* voltar = new QPushButton(QStringLiteral("Voltar"), pagina);
    voltar->setObjectName(QStringLiteral("btnVoltar"));
    botoes->addWidget(voltar);
    botoes->addStretch(1);
    static_cast<QVBoxLayout*>(pagina->layout())->addLayout(botoes);
    // Voltar only switches back to the grid. Nothing on the page is reset here.
    QObject::connect(voltar, &QPushButton::clicked, dono, [frm] { frm->mostrarPaginaLista(); });
}

// Builds the seven pages in turn, each in its own block: title, prompt, controls and a footer
// whose action button calls the matching method below. The defaults set here (5 per domain, one
// term, three prefixes) are what the user sees the first time a page opens.
void PaginasLimpeza::criarPaginas() {
    // Excluir repetidos
    {
        QWidget* p = novaPagina(QStringLiteral("pgRepetidos"), QStringLiteral("Excluir repetidos"),
                                pgRepetidos);
        auto* lay = static_cast<QVBoxLayout*>(p->layout());
        lay->addWidget(rotulo(QStringLiteral("Qual coluna servirá como base para a eliminação "
                                             "de registros repetidos?"),
                              p));
        lstRepetidos = listaColunas(p, QStringLiteral("lstRepetidos"));
        // Stretch factor 1 gives spare height to the column list, up to its maximum.
        lay->addWidget(lstRepetidos, 1);
        auto* aplicar = botao(QStringLiteral("btnAplicarRepetidos"), QStringLiteral("Aplicar"), p);
        connect(aplicar, &QPushButton::clicked, this, &PaginasLimpeza::aplicarRepetidos);
        rodape(p, aplicar, this, gFrm);
    }
    // Excluir e-mails inválidos
    {
        QWidget* p = novaPagina(QStringLiteral("pgSintaxe"),
                                QStringLiteral("Excluir e-mails inválidos"), pgSintaxe);
        auto* lay = static_cast<QVBoxLayout*>(p->layout());
        lay->addWidget(rotulo(QStringLiteral("Selecione uma coluna que possua e-mails:"), p));
        lstSintaxe = listaColunas(p, QStringLiteral("lstSintaxe"));
        lay->addWidget(lstSintaxe, 1);
        auto* aplicar = botao(QStringLiteral("btnAplicarSintaxe"), QStringLiteral("Aplicar"), p);
        connect(aplicar, &QPushButton::clicked, this, &PaginasLimpeza::aplicarSintaxe);
        rodape(p, aplicar, this, gFrm);
    }
    // Excluir via arquivo
    {
        QWidget* p = novaPagina(QStringLiteral("pgViaArquivo"),
                                QStringLiteral("Excluir via arquivo"), pgViaArquivo);
        auto* lay = static_cast<QVBoxLayout*>(p->layout());
        lay->addWidget(rotulo(
            QStringLiteral("Elimine da lista os dados que estiverem contidos em outros arquivos. "
                           "Comece selecionando uma coluna de dados e em seguida clique em "
                           "\"Selecionar arquivos...\""),
            p));
        lstViaArquivo = listaColunas(p, QStringLiteral("lstViaArquivo"));
        lay->addWidget(lstViaArquivo, 1);
        auto* nota = rotulo(
            QStringLiteral("Nota: Esta função permite que você limpe sua lista de trabalho, "
                           "eliminando dados que estejam contidos em arquivos previamente salvos. "
                           "É útil, por exemplo, para eliminar e-mails / telefones que estejam "
                           "contidos em listas que você já enviou recentemente."),
            p);
        nota->setStyleSheet(QStringLiteral("color:#555;"));
        lay->addWidget(nota);
        // On this page the action button itself starts the exclusion, once the files are picked.
        btnSelecionarArquivos = botao(QStringLiteral("btnSelecionarArquivos"),
                                      QStringLiteral("Selecionar arquivos..."), p);
        connect(btnSelecionarArquivos, &QPushButton::clicked, this,
                &PaginasLimpeza::selecionarArquivos);
        rodape(p, btnSelecionarArquivos, this, gFrm);
    }
    // Otimização seletiva
    {
        QWidget* p = novaPagina(QStringLiteral("pgSeletiva"),
                                QStringLiteral("Otimização seletiva de e-mails"), pgSeletiva);
        auto* lay = static_cast<QVBoxLayout*>(p->layout());
        lay->addWidget(rotulo(QStringLiteral("Enxugue sua lista de destinatários e maximize os "
                                             "resultados de suas campanhas:"),
                              p));
        auto* linha = new QHBoxLayout;
        linha->addWidget(rotulo(QStringLiteral("Deixar no máximo"), p, false));
        // Kept as plain text; executarSeletiva passes the text on without parsing it.
        edtMaximo = new QLineEdit(QStringLiteral("5"), p);
        edtMaximo->setObjectName(QStringLiteral("edtMaximo"));
        edtMaximo->setMaximumWidth(60);
        linha->addWidget(edtMaximo);
        linha->addWidget(rotulo(QStringLiteral("e-mails de cada domínio"), p, false));
        linha->addStretch(1);
        lay->addLayout(linha);
        lay->addWidget(rotulo(QStringLiteral("Priorizar deixar na lista e-mails que tenham os "
                                             "seguintes termos: (ex: contato@, sac@)"),
                              p));
        memTermos = new QPlainTextEdit(QStringLiteral("contato@"), p);
        memTermos->setObjectName(QStringLiteral("memTermos"));
        memTermos->setMaximumWidth(420);
        memTermos->setMaximumHeight(160);
        lay->addWidget(memTermos, 1);
        chkGratuitos = new QCheckBox(QStringLiteral("Ignorar e-mails dos principais provedores "
                                                    "gratuitos (Gmail. Yahoo, Hotmail etc.)"),
                                     p);
        chkGratuitos->setObjectName(QStringLiteral("chkGratuitos"));
        lay->addWidget(chkGratuitos);
        btnSeletiva =
            botao(QStringLiteral("btnSeletiva"), QStringLiteral("Executar otimização seletiva"), p);
        connect(btnSeletiva, &QPushButton::clicked, this, &PaginasLimpeza::executarSeletiva);
        rodape(p, btnSeletiva, this, gFrm);
    }
    // Substituir / alterar
    {
        QWidget* p = novaPagina(QStringLiteral("pgSubstituir"),
                                QStringLiteral("Substituir / alterar"), pgSubstituir);
        auto* lay = static_cast<QVBoxLayout*>(p->layout());
        lay->addWidget(rotulo(QStringLiteral("Selecione a coluna que será modificada:"), p));
        lstSubstituirColuna = listaColunas(p, QStringLiteral("lstSubstituirColuna"));
        lay->addWidget(lstSubstituirColuna, 1);
        // pnlAcoes holds the action combo and the inputs, while pnlEntradas holds only the text
        // inputs. This lets the two be hidden at different steps.
        pnlAcoes = new QWidget(p);
        auto* la = new QVBoxLayout(pnlAcoes);
        la->setContentsMargins(0, 0, 0, 0);
        la->addWidget(rotulo(QStringLiteral("O que deseja fazer?"), pnlAcoes));
        cmbAcao = new QComboBox(pnlAcoes);
        cmbAcao->setObjectName(QStringLiteral("cmbAcao"));
        cmbAcao->setMaximumWidth(420);
        // Index 0 is a placeholder, so an action's position in legendasAcoes is the combo index
        // minus one. acaoEscolhida and aplicarSubstituir cast that value to AcaoSubstituir, so the
        // legend order must follow the enum order.
        cmbAcao->addItem(QStringLiteral("Selecione..."));
        cmbAcao->addItems(LimpezaLista::legendasAcoes());
        la->addWidget(cmbAcao);
        pnlEntradas = new QWidget(pnlAcoes);
        auto* le = new QVBoxLayout(pnlEntradas);
        le->setContentsMargins(0, 0, 0, 0);
        lblTexto = rotulo(QStringLiteral("Informe o texto a ser aplicado:"), pnlEntradas);
        edtTexto = new QLineEdit(pnlEntradas);
        edtTexto->setObjectName(QStringLiteral("edtTexto"));
        edtTexto->setMaximumWidth(420);
        lblPor = rotulo(QStringLiteral("Por este:"), pnlEntradas);
        edtPor = new QLineEdit(pnlEntradas);
        edtPor->setObjectName(QStringLiteral("edtPor"));
        edtPor->setMaximumWidth(420);
        le->addWidget(lblTexto);
        le->addWidget(edtTexto);
        le->addWidget(lblPor);
        le->addWidget(edtPor);
        la->addWidget(pnlEntradas);
        lay->addWidget(pnlAcoes);
        btnAplicarSubstituir =
            botao(QStringLiteral("btnAplicarSubstituir"), QStringLiteral("Aplicar"), p);
        connect(btnAplicarSubstituir, &QPushButton::clicked, this,
                &PaginasLimpeza::aplicarSubstituir);
        rodape(p, btnAplicarSubstituir, this, gFrm);
        // As ações e "Aplicar" só depois da coluna; as entradas só depois da ação.
        connect(lstSubstituirColuna, &QListWidget::itemSelectionChanged, this, [this] {
            // Clearing the selection hides the action panel and Aplicar again.
            const bool escolheu = !lstSubstituirColuna->selectedItems().isEmpty();
            pnlAcoes->setVisible(escolheu);
            btnAplicarSubstituir->setVisible(escolheu);
        });
        connect(cmbAcao, &QComboBox::currentIndexChanged, this, [this] { acaoEscolhida(); });
    }
    // Identificar nomes
    {
        QWidget* p = novaPagina(
            QStringLiteral("pgNomes"),
            QStringLiteral("Identificar nomes dos contatos a partir dos e-mails"), pgNomes);
        auto* lay = static_cast<QVBoxLayout*>(p->layout());
        auto* sub = rotulo(QStringLiteral("Alguns estudos indicam que mensagens personalizadas "
                                          "tem até 80% mais engajamento"),
                           p);
        sub->setStyleSheet(QStringLiteral("color:#555;"));
        lay->addWidget(sub);
        lay->addWidget(rotulo(
            QStringLiteral("Selecione a seguir a coluna de sua lista que contém os e-mails:"), p));
        lstNomes = listaColunas(p, QStringLiteral("lstNomes"));
        lay->addWidget(lstNomes, 1);
        lay->addWidget(
            rotulo(QStringLiteral("Se o nome não puder ser identificado, fazer o seguinte:"), p));
        // Both radio buttons share the page as parent, so they are exclusive. Leaving the name
        // blank is the default.
        rbDeixarEmBranco = new QRadioButton(QStringLiteral("Deixar em branco"), p);
        rbDeixarEmBranco->setObjectName(QStringLiteral("rbDeixarEmBranco"));
        rbDeixarEmBranco->setChecked(true);
        rbAmigavel = new QRadioButton(
            QStringLiteral("Usar o começo do e-mail precedido de \"@\" (ex: @joao.silva)"), p);
        rbAmigavel->setObjectName(QStringLiteral("rbAmigavel"));
        lay->addWidget(rbDeixarEmBranco);
        lay->addWidget(rbAmigavel);
        auto* aplicar = botao(QStringLiteral("btnAplicarNomes"), QStringLiteral("Aplicar"), p);
        connect(aplicar, &QPushButton::clicked, this, &PaginasLimpeza::aplicarNomes);
        rodape(p, aplicar, this, gFrm);
    }
    // Gerar e-mails
    {
        QWidget* p = novaPagina(QStringLiteral("pgGerar"),
                                QStringLiteral("Gerador de e-mails por domínio"), pgGerar);
        auto* lay = static_cast<QVBoxLayout*>(p->layout());
        lay->addWidget(rotulo(QStringLiteral("Selecione a coluna que contém os e-mails: "), p));
        lstGerar = listaColunas(p, QStringLiteral("lstGerar"));
        lay->addWidget(lstGerar, 1);
        lay->addWidget(
            rotulo(QStringLiteral("Defina os prefixos que você quer gerar para cada domínio:"), p));
        // One prefix per line. The whole text goes to gerarEmailPadrao as it is.
        memPrefixos = new QPlainTextEdit(QStringLiteral("contato\nfaleconosco\nwebmaster"), p);
        memPrefixos->setObjectName(QStringLiteral("memPrefixos"));
        memPrefixos->setMaximumWidth(420);
        memPrefixos->setMaximumHeight(160);
        lay->addWidget(memPrefixos, 1);
        chkPadrao = new QCheckBox(QStringLiteral("Gerar também o e-mail padrão do domínio "
                                                 "(ex: empresa@empresa.com.br)"),
                                  p);
        chkPadrao->setObjectName(QStringLiteral("chkPadrao"));
        lay->addWidget(chkPadrao);
        auto* gerar = botao(QStringLiteral("btnGerarEmails"), QStringLiteral("Gerar e-mails"), p);
        connect(gerar, &QPushButton::clicked, this, &PaginasLimpeza::gerarEmails);
        rodape(p, gerar, this, gFrm);
    }
}

// Example: combo index 0 gives a = -1 and hides the inputs, while index 1 gives a = 0. Only the
// replace action shows the second label and field, and it also rewords the first label to ask for
// the text to be replaced.
void PaginasLimpeza::acaoEscolhida() {
    const int a = cmbAcao->currentIndex() - 1;
    const bool troca = a == int(LimpezaLista::AcaoSubstituir::substituir);
    pnlEntradas->setVisible(a >= 0);
    lblTexto->setText(troca ? QStringLiteral("Substituir o seguinte texto:")
                            : QStringLiteral("Informe o texto a ser aplicado:"));
    lblPor->setVisible(troca);
    edtPor->setVisible(troca);
}

// Binds each command by id. Page commands call mostrar, whose third argument says whether the
// first column is preselected. The duplicate, syntax and replace pages therefore start with no
// column chosen. Direct commands act at once, without a page.
void PaginasLimpeza::ligarComandos() {
    using C = TfrmLista;
    gFrm->comando(C::cmdEliminarRepetidos).ligar(this, [this] {
        mostrar(pgRepetidos, lstRepetidos, false);
    });
    gFrm->comando(C::cmdVerificarSintaxe).ligar(this, [this] {
        mostrar(pgSintaxe, lstSintaxe, false);
    });
    gFrm->comando(C::cmdExcluirViaArquivo).ligar(this, [this] {
        mostrar(pgViaArquivo, lstViaArquivo, true);
    });
    // This page has no column list, hence the null.
    gFrm->comando(C::cmdOtimizar).ligar(this, [this] { mostrar(pgSeletiva, nullptr, false); });
    gFrm->comando(C::cmdSubstituir).ligar(this, [this] {
        mostrar(pgSubstituir, lstSubstituirColuna, false);
        // setCurrentIndex(0) emits nothing when the combo is already at 0. So the panels are
        // hidden here and acaoEscolhida is called explicitly, which puts the page back at its
        // first step.
        cmbAcao->setCurrentIndex(0);
        pnlAcoes->setVisible(false);
        btnAplicarSubstituir->setVisible(false);
        acaoEscolhida();
    });
    gFrm->comando(C::cmdIdentificarNomes).ligar(this, [this] { mostrar(pgNomes, lstNomes, true); });
    gFrm->comando(C::cmdGerarEmails).ligar(this, [this] { mostrar(pgGerar, lstGerar, true); });
    gFrm->comando(C::cmdEliminarListasExclusao).ligar(this, [this] { eliminarListasExclusao(); });
    gFrm->comando(C::cmdExcluirDominioInacessivel).ligar(this, [this] {
        excluirDominiosInacessiveis();
    });
    gFrm->comando(C::cmdContarDominios).ligar(this, [this] { contarDominios(); });
    // Menu da coluna (a janela já recusou a coluna da marca).
    gFrm->comando(C::cmdEliminarRepetidosColuna).ligar(this, [this] {
        ListaTrabalho& l = gFrm->lista();
        // The column comes from the list's gSortedColumn rather than from a page. The list is
        // changed only after a Yes.
        const int c = l.gSortedColumn;
        if (msgPergunta(QStringLiteral("Deseja eliminar registros repetidos com base na coluna ") +
                        l.cabecalho(c) + QStringLiteral("?")) == mrSim)
            LimpezaLista(l).excluirRepetidos(c);
    });
    gFrm->comando(C::cmdEliminarInvalidosColuna).ligar(this, [this] {
        ListaTrabalho& l = gFrm->lista();
        const int c = l.gSortedColumn;
        if (msgPergunta(
                QStringLiteral("Deseja eliminar registros com e-mails inválidos na coluna ") +
                l.cabecalho(c) + QStringLiteral("?")) == mrSim)
            LimpezaLista(l).excluirInvalidos(c);
    });
}

// Refills from the command helper's column names on every show, so each page lists the current
// columns. colunaEscolhida relies on the row order matching the grid's columns from colBase on.
void PaginasLimpeza::preencherColunas(QListWidget* lista, bool primeiraEscolhida) {
    lista->clear();
    lista->addItems(gFrm->comandos().colunasParaEscolha());
    // If the list is empty, nothing is selected even when primeiraEscolhida is set.
    if (primeiraEscolhida && lista->count() > 0)
        lista->setCurrentRow(0);
    else
        lista->clearSelection();
}

void PaginasLimpeza::mostrar(QWidget* pagina, QListWidget* colunas, bool primeiraEscolhida) {
    if (colunas)
        preencherColunas(colunas, primeiraEscolhida);
    gFrm->mostrarPagina(pagina);
}

// Maps the first selected row to a grid column: row r becomes r + colBase, so row 2 gives 2 +
// colBase. With nothing selected it shows the error and returns -1, and every caller stops on that
// value.
int PaginasLimpeza::colunaEscolhida(QListWidget* lista) const {
    const QList<QListWidgetItem*> itens = lista->selectedItems();
    if (itens.isEmpty()) {
        msgErro(QStringLiteral("É preciso selecionar uma coluna para realizar essa operação"));
        return -1;
    }
    return lista->row(itens.first()) + ListaTrabalho::colBase;
}

// ---------------------------------------------------------------- ações

void PaginasLimpeza::aplicarRepetidos() {
    const int c = colunaEscolhida(lstRepetidos);
    if (c < 0)
        return;
    // LimpezaLista is a temporary that wraps the window's list. The edit lands in that list, and
    // the window then returns to the grid.
    LimpezaLista(gFrm->lista()).excluirRepetidos(c);
    gFrm->mostrarPaginaLista();
}

void PaginasLimpeza::aplicarSintaxe() {
    const int c = colunaEscolhida(lstSintaxe);
    if (c < 0)
        return;
    LimpezaLista(gFrm->lista()).excluirInvalidos(c);
    gFrm->mostrarPaginaLista();
}

void PaginasLimpeza::selecionarArquivos() {
    const int c = colunaEscolhida(lstViaArquivo);
    if (c < 0)
        return;
    EscolhaPorDialogo dialogo;
    // The stack dialog is used only when no chooser has been installed.
    const QStringList arquivos = (gEscolha ? gEscolha : &dialogo)->escolher(gFrm);
    // An empty result means cancelled, and the page stays open.
    if (arquivos.isEmpty())
        return;
    // The grid is shown again only when exclusaoAvancada returns more than zero. Otherwise the
    // user stays on this page.
    if (LimpezaLista(gFrm->lista()).exclusaoAvancada(c, arquivos) > 0)
        gFrm->mostrarPaginaLista();
}

void PaginasLimpeza::executarSeletiva() {
    LimpezaLista::OpcoesSeletiva o;
    o.maximo = edtMaximo->text();
    // Each line becomes one term, and blank lines come through as empty strings.
    o.termos = memTermos->toPlainText().split(QLatin1Char('\n'));
    o.ignorarGratuitos = chkGratuitos->isChecked();
    // The provider list is filled only when the box is checked, so gratuitos stays empty
    // otherwise.
    if (o.ignorarGratuitos)
        o.gratuitos = LimpezaLista::provedoresGratuitos();
    LimpezaLista(gFrm->lista()).exclusaoSeletiva(o);
    gFrm->mostrarPaginaLista();
}

void PaginasLimpeza::aplicarSubstituir() {
    const int c = colunaEscolhida(lstSubstituirColuna);
    if (c < 0)
        return;
    // Uses the same offset as acaoEscolhida. The placeholder (a = -1) returns silently, with no
    // message, unlike a missing column.
    const int a = cmbAcao->currentIndex() - 1;
    if (a < 0)
        return;
    LimpezaLista(gFrm->lista())
        .substituir(c, LimpezaLista::AcaoSubstituir(a), edtTexto->text(), edtPor->text());
    gFrm->mostrarPaginaLista();
}

void PaginasLimpeza::aplicarNomes() {
    const int c = colunaEscolhida(lstNomes);
    if (c < 0)
        return;
    // Also receives gPastaDicionario from the constructor. rbAmigavel checked asks for the
    // fallback form; unchecked leaves names that are not identified blank.
    IdentificacaoNomes(gFrm->lista(), gPastaDicionario)
        .identificarNomes(c, rbAmigavel->isChecked());
    // Only this action shows a brief notice before returning to the grid.
    showFade(QStringLiteral("Operação realiza"), 250);
    gFrm->mostrarPaginaLista();
}

void PaginasLimpeza::gerarEmails() {
    const int c = colunaEscolhida(lstGerar);
    if (c < 0)
        return;
    IdentificacaoNomes(gFrm->lista(), gPastaDicionario)
        .gerarEmailPadrao(c, memPrefixos->toPlainText(), chkPadrao->isChecked());
    gFrm->mostrarPaginaLista();
}

void PaginasLimpeza::eliminarListasExclusao() {
    // Without a source nothing is loaded or changed; only the error is shown.
    if (!gFonte) {
        msgErro(QStringLiteral("As listas de exclusão não estão disponíveis"));
        return;
    }
    // All exclusion lists are loaded in one call each time the command runs.
    const ConjuntoExclusao conjunto = gFonte->carregarTodas();
    LimpezaLista(gFrm->lista()).excluirEmListasExclusao(conjunto);
    gFrm->mostrarPaginaLista();
}

void PaginasLimpeza::excluirDominiosInacessiveis() {
    // A new checker is built on each run from the DNS options kept since the constructor.
    const VerificadorDominios verificador(gDns);
    LimpezaLista(gFrm->lista()).excluirDominiosInacessiveis(verificador);
    gFrm->mostrarPaginaLista();
}

// Only reports the count: the list and the current page are left as they are.
void PaginasLimpeza::contarDominios() {
    LimpezaLista(gFrm->lista()).mostrarContagemDominios();
}

void PaginasLimpeza::abrirValidacaoOnline() {
    // Modal on the stack: exec blocks until the window closes, and the window is destroyed when
    // this method returns.
    TfrmQuelvaro janela(gFrm->lista(), gFrm);
    janela.exec();
}
