/*
 * Modal dialog for bringing addresses into the list, with one tab each for a text or CSV file, a
 * spreadsheet, and text pasted by the user. Each tab's main button hands the work to
 * ImportacaoLista and closes the dialog with accept when it succeeds. Every tab also has a button
 * that closes it with reject. The page passed to the constructor picks the tab shown first.
 */
#include "lists/ui/TfrmAbrir.h"

#include "core/ui/Controles.h"
#include "core/ui/Posicionamento.h"
#include "lists/ImportacaoLista.h"

#include <QBoxLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QTabWidget>

namespace {

// The lines are joined with newlines into one wrapped label. The label can be selected with the
// mouse but not edited.
QLabel* instrucoes(const QStringList& linhas, QWidget* pai) {
    auto* l = new QLabel(linhas.join(QLatin1Char('\n')), pai);
    l->setWordWrap(true);
    l->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return l;
}

} // namespace

TfrmAbrir::TfrmAbrir(ImportacaoLista& importacao, TdtmExtrator& extrator, Pagina pagina,
                     QWidget* parent)
    : QDialog(parent), gImportacao(importacao), gExtrator(extrator) {
    setObjectName(QStringLiteral("frmAbrir"));
    setWindowTitle(QStringLiteral("Abrir / importar"));
    setModal(true);
    auto* lay = new QVBoxLayout(this);
    abas = new QTabWidget(this);
    abas->addTab(criarPaginaTexto(), QStringLiteral("Arquivo texto"));
    abas->addTab(criarPaginaExcel(), QStringLiteral("Arquivo Excel"));
    abas->addTab(criarPaginaExtrair(), QStringLiteral("Extrair de um texto"));
    // The Pagina value is used directly as the tab index, so it counts in the order the three tabs
    // are added above.
    abas->setCurrentIndex(pagina);
    lay->addWidget(abas);
    resize(640, 440);
    // The dialog is centred again each time it is shown, not only the first time.
    Posicionamento::aoMostrar(this, Posicionamento::Centrar::SempreQueAbrir);
}

QPushButton* TfrmAbrir::botaoFechar(QWidget* pagina) {
    auto* b = new QPushButton(QStringLiteral("Cancelar e fechar"), pagina);
    // Turning auto-default off keeps Enter from pressing this button while it has focus.
    b->setAutoDefault(false);
    Controles::ajustarBotao(b, 140);
    connect(b, &QPushButton::clicked, this, &QDialog::reject);
    return b;
}

QWidget* TfrmAbrir::criarPaginaTexto() {
    auto* p = new QWidget(this);
    p->setObjectName(QStringLiteral("pgArquivoTexto"));
    auto* lay = new QVBoxLayout(p);
    lay->addWidget(Controles::titulo(QStringLiteral("Abrir arquivo texto ou CSV"), p, 18));
    lay->addWidget(instrucoes(
        {QStringLiteral("1- O arquivo precisa estar em formato texto ou CSV (.txt ou .csv)"),
         QStringLiteral("2- Precisa ter um e-mail em cada linha"),
         QStringLiteral("3- Pode ter campos extras, separados por ; (ponto e vírgula). Ex: "
                        "email;nome"),
         QStringLiteral("4- A primeira coluna tem que ser a de e-mails;"),
         QStringLiteral("5- Se o arquivo for do Excel, use outra função nas opções de abertura. "
                        "Aqui é só para texto!")},
        p));
    auto* grupo = new QGroupBox(p);
    auto* lg = new QVBoxLayout(grupo);
    // Created without a parent; adding them to lg places them in grupo, where they are mutually
    // exclusive. Discarding is preselected.
    rbDescartar =
        new QRadioButton(QStringLiteral("Os dados atuais serão descartados ao abrir este arquivo"));
    rbAdicionar = new QRadioButton(
        QStringLiteral("Os dados deste arquivo devem ser adicionados aos já existentes"));
    rbDescartar->setChecked(true);
    lg->addWidget(rbDescartar);
    lg->addWidget(rbAdicionar);
    lay->addWidget(grupo);
    lay->addStretch(1);
    auto* botoes = new QHBoxLayout;
    btnSelecionarTexto = new QPushButton(style()->standardIcon(QStyle::SP_DialogOpenButton),
                                         QStringLiteral("Selecionar arquivo"), p);
    btnSelecionarTexto->setObjectName(QStringLiteral("btnSelecionarTexto"));
    Controles::ajustarBotao(btnSelecionarTexto, 160);
    connect(btnSelecionarTexto, &QPushButton::clicked, this, &TfrmAbrir::selecionarArquivoTexto);
    botoes->addWidget(btnSelecionarTexto);
    botoes->addStretch(1);
    botoes->addWidget(botaoFechar(p));
    lay->addLayout(botoes);
    return p;
}

QWidget* TfrmAbrir::criarPaginaExcel() {
    auto* p = new QWidget(this);
    p->setObjectName(QStringLiteral("pgArquivoExcel"));
    auto* lay = new QVBoxLayout(p);
    lay->addWidget(Controles::titulo(QStringLiteral("Abrir planilha (.xls, .xlsx, .ods)"), p, 18));
    // O Vexilo lê as planilhas sozinho: não é preciso ter o Excel nem o LibreOffice.
    lay->addWidget(instrucoes(
        {QStringLiteral("1- O arquivo pode ser do Excel (.xls, .xlsx) ou do LibreOffice (.ods); "
                        "não é preciso ter nenhum dos dois instalado"),
         QStringLiteral("2- Assumiremos que a primeira linha contém o nome das colunas"),
         QStringLiteral("3- Apenas a primeira planilha do arquivo será importada"),
         QStringLiteral("4- É muito recomendável que a primeira coluna seja a de e-mails")},
        p));
    lay->addStretch(1);
    auto* botoes = new QHBoxLayout;
    btnSelecionarExcel = new QPushButton(style()->standardIcon(QStyle::SP_DialogOpenButton),
                                         QStringLiteral("Selecionar arquivo"), p);
    btnSelecionarExcel->setObjectName(QStringLiteral("btnSelecionarExcel"));
    Controles::ajustarBotao(btnSelecionarExcel, 160);
    connect(btnSelecionarExcel, &QPushButton::clicked, this, &TfrmAbrir::selecionarArquivoExcel);
    botoes->addWidget(btnSelecionarExcel);
    botoes->addStretch(1);
    botoes->addWidget(botaoFechar(p));
    lay->addLayout(botoes);
    return p;
}

QWidget* TfrmAbrir::criarPaginaExtrair() {
    auto* p = new QWidget(this);
    p->setObjectName(QStringLiteral("pgExtrairTexto"));
    auto* lay = new QVBoxLayout(p);
    lay->addWidget(Controles::titulo(QStringLiteral("Extrair e-mails de um texto"), p, 18));
    lay->addWidget(
        new QLabel(QStringLiteral("Instruções: Cole um texto e clique no botão \"Abrir\""), p));
    memoTexto = new QPlainTextEdit(p);
    memoTexto->setObjectName(QStringLiteral("memoTexto"));
    memoTexto->setPlaceholderText(
        QStringLiteral("Cole aqui o texto (uma página da internet, um documento, uma conversa)"));
    lay->addWidget(memoTexto, 1);
    auto* botoes = new QHBoxLayout;
    btnExtrair = new QPushButton(style()->standardIcon(QStyle::SP_DialogOpenButton),
                                 QStringLiteral("Abrir"), p);
    btnExtrair->setObjectName(QStringLiteral("btnExtrair"));
    Controles::ajustarBotao(btnExtrair, 120);
    connect(btnExtrair, &QPushButton::clicked, this, &TfrmAbrir::extrairDoTexto);
    botoes->addWidget(btnExtrair);
    botoes->addStretch(1);
    botoes->addWidget(botaoFechar(p));
    lay->addLayout(botoes);
    return p;
}

// A checked rbDescartar asks ImportacaoLista to replace the current data; otherwise the file is
// added to it.
void TfrmAbrir::selecionarArquivoTexto() {
    // Só um "não" à pergunta de descartar a lista deixa a janela aberta.
    if (gImportacao.abrirArquivoTexto(rbDescartar->isChecked()))
        accept();
}

void TfrmAbrir::selecionarArquivoExcel() {
    // The dialog closes only when the import reports success.
    if (gImportacao.abrirPlanilha())
        accept();
}

void TfrmAbrir::extrairDoTexto() {
    // The extracted addresses replace the pasted text in the box. The dialog is then accepted
    // whatever the result, including an empty one.
    const QString enderecos = gImportacao.extrairEmails(memoTexto->toPlainText(), gExtrator);
    memoTexto->setPlainText(enderecos);
    accept();
}
