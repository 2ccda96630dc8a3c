/*
 * Implements the project dialogs with the Qt file dialogs and the TfrmAbrirProjeto window. The
 * save and open dialogs return an empty result when cancelled, which callers read as a
 * cancellation.
 */
#include "projeto/ui/DialogosProjeto.h"

#include "projeto/ui/TfrmAbrirProjeto.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>

namespace {
// Both file dialogs share this filter, so only .zip projects are listed.
const QString kFiltro = QStringLiteral("Projetos do Vexilo (*.zip)");
}

QString DialogosProjetoPadrao::escolherDestino(QWidget* pai, const QString& pasta,
                                               const QString& proposto) {
    // O nome proposto pode ser um caminho inteiro (o projeto salvo por último) ou só o
    // assunto da campanha, que entra na pasta de projetos.
    const QString inicial =
        QFileInfo(proposto).isAbsolute() ? proposto : QDir(pasta).filePath(proposto);
    QFileDialog dlg(pai, QStringLiteral("Salvar projeto"), inicial, kFiltro);
    dlg.setAcceptMode(QFileDialog::AcceptSave);
    dlg.setFileMode(QFileDialog::AnyFile);
    // setDefaultSuffix appends the suffix when the typed name has none, so "Campanha" comes back
    // as "Campanha.zip".
    dlg.setDefaultSuffix(QStringLiteral("zip"));
    // This pre-fills the name box with the proposed path, not just the starting folder.
    dlg.selectFile(inicial);
    // An accepted dialog with no selection also returns empty, so the caller never receives an
    // empty name as a real choice.
    if (dlg.exec() != QDialog::Accepted || dlg.selectedFiles().isEmpty())
        return {};
    return dlg.selectedFiles().constFirst();
}

QStringList DialogosProjetoPadrao::escolherProjetos(QWidget* pai, const QString& pasta) {
    QFileDialog dlg(pai, QStringLiteral("Abrir projeto"), pasta, kFiltro);
    dlg.setAcceptMode(QFileDialog::AcceptOpen);
    dlg.setFileMode(QFileDialog::ExistingFiles);
    dlg.setDefaultSuffix(QStringLiteral("zip"));
    if (dlg.exec() != QDialog::Accepted)
        return {};
    return dlg.selectedFiles();
}

bool DialogosProjetoPadrao::escolherPartes(QWidget* pai, EscolhaAbertura& escolha) {
    return TfrmAbrirProjeto::escolher(escolha, pai);
}
