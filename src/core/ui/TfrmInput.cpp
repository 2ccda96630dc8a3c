/*
 * Builds a large text window with a bold title, a description and an editable text area. The OK
 * button accepts the dialog, and a hint about Esc sits in the button row. preparar sets all of the
 * texts and hides the labels that are empty. texto reads back what the user left in the editor.
 * When the editor gains focus, eventFilter selects its whole content.
 */
#include "TfrmInput.h"

#include "Tema.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

TfrmInput::TfrmInput(QWidget* parent)
    : MolduraDialogo(parent, Rolagem::Nao, kFlags | Qt::WindowStaysOnTopHint) {
    setObjectName(QStringLiteral("frmInput"));
    setWindowTitle(QStringLiteral("Vexilo"));

    lbTitulo = new QLabel(corpo());
    lbTitulo->setObjectName(QStringLiteral("lbTitulo"));
    lbTitulo->setWordWrap(true);
    lbTitulo->setTextFormat(Qt::PlainText);
    QFont f = lbTitulo->font();
    f.setBold(true);
    // The title grows 20% over the base size, so 10pt becomes 12pt. When the base font has no
    // point size (pointSizeF is -1), a fixed 12pt is used.
    f.setPointSizeF(f.pointSizeF() > 0 ? f.pointSizeF() * 1.2 : 12);
    lbTitulo->setFont(f);

    lbDescricao = new QLabel(corpo());
    lbDescricao->setObjectName(QStringLiteral("lbDescricao"));
    lbDescricao->setWordWrap(true);
    lbDescricao->setTextFormat(Qt::PlainText);

    mmTexto = new QPlainTextEdit(corpo());
    mmTexto->setObjectName(QStringLiteral("mmTexto"));
    // The filter is installed only to watch FocusIn on the editor, which eventFilter turns into a
    // select-all.
    mmTexto->installEventFilter(this);

    btOk =
        adicionarBotao(QStringLiteral("btOk"), QStringLiteral("Ok"), QDialogButtonBox::AcceptRole);
    // Accept ends a modal exec with QDialog::Accepted. A caller reading texto() after exec can use
    // that result to tell OK apart from Esc.
    connect(btOk, &QPushButton::clicked, this, &QDialog::accept);

    lbDica = new QLabel(QStringLiteral("Pressione ESC para fechar"), this);
    lbDica->setObjectName(QStringLiteral("lbDica"));
    QPalette pd = lbDica->palette();
    pd.setColor(QPalette::WindowText, Tema::cor(Tema::corTextoSuave));
    lbDica->setPalette(pd);
    extras()->addWidget(lbDica);

    auto* l = new QVBoxLayout(corpo());
    l->setContentsMargins(18, 16, 18, 4);
    l->setSpacing(8);
    l->addWidget(lbTitulo);
    l->addWidget(lbDescricao);
    l->addWidget(mmTexto, 1);

    resize(582, 576);
}

void TfrmInput::preparar(const QString& titulo, const QString& descricao, const QString& texto,
                         const QString& botao) {
    // An empty title falls back to "Vexilo" for the window title. The bold title label is hidden
    // instead of showing an empty line.
    setWindowTitle(titulo.isEmpty() ? QStringLiteral("Vexilo") : titulo);
    lbTitulo->setText(titulo);
    lbTitulo->setVisible(!titulo.isEmpty());
    lbDescricao->setText(descricao);
    // The description label is likewise hidden when empty, so the layout does not reserve space
    // for it.
    lbDescricao->setVisible(!descricao.isEmpty());
    mmTexto->setPlainText(texto);
    // An empty botao passed explicitly also falls back to "Ok", the same as the default argument.
    btOk->setText(botao.isEmpty() ? QStringLiteral("Ok") : botao);
}

QString TfrmInput::texto() const {
    return mmTexto->toPlainText();
}

bool TfrmInput::eventFilter(QObject* obj, QEvent* e) {
    if (obj == mmTexto && e->type() == QEvent::FocusIn) {
        // Quem entra no texto quase sempre quer copiar ou trocar tudo. Depois do evento,
        // porque o clique que deu o foco ainda vai posicionar o cursor.
        QTimer::singleShot(0, mmTexto, &QPlainTextEdit::selectAll);
    }
    // The event is not consumed, so the editor still receives focus normally and the deferred
    // select-all runs afterwards.
    return MolduraDialogo::eventFilter(obj, e);
}
