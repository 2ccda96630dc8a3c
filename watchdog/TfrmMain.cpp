/*
 * Builds the checker's always-on-top tool window, a bold title over a read-only log, hidden until
 * the checker's restart signal shows, centers and raises it; each log line from the checker is
 * appended as it arrives.
 */
#include "TfrmMain.h"

#include "Verificador.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QScreen>
#include <QVBoxLayout>

TfrmMain::TfrmMain(Verificador& verificador, QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::WindowStaysOnTopHint) {
    setWindowTitle(QStringLiteral("Módulo anti-travamento do Vexilo"));
    setFixedSize(640, 361);

    lblTitulo = new QLabel(QStringLiteral("Ativando anti-travamento do Vexilo..."), this);
    QFont negrito = lblTitulo->font();
    negrito.setBold(true);
    lblTitulo->setFont(negrito);

    mmoLog = new QPlainTextEdit(this);
    mmoLog->setReadOnly(true);
    mmoLog->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lblTitulo);
    layout->addWidget(mmoLog);

    connect(&verificador, &Verificador::reinicioIniciado, this, &TfrmMain::mostrarNaFrente);
    connect(&verificador, &Verificador::linhaLog, mmoLog, &QPlainTextEdit::appendPlainText);
}

void TfrmMain::mostrarNaFrente() {
    // Centraliza antes de mostrar, para não aparecer num canto e pular, e de novo
    // depois, quando a moldura real já é conhecida.
    centralizar();
    show();
    centralizar();
    raise();
    activateWindow();
}

void TfrmMain::centralizar() {
    // Without a known screen the window stays where it is; frameGeometry includes the frame, so
    // centering it keeps the whole window inside the available area.
    if (const QScreen* tela = screen()) {
        QRect r = frameGeometry();
        r.moveCenter(tela->availableGeometry().center());
        move(r.topLeft());
    }
}
