#pragma once

#include "compose/CoresPagina.h"
#include "core/ui/MolduraDialogo.h"

#include <QList>
#include <QPointer>

class DialogosEditor;
class QLabel;
class QPushButton;
class QScrollArea;
class QVBoxLayout;
class TfrHTMLEditor;

// "Altere as cores da página atual": uma amostra por cor usada na página; um clique numa
// amostra troca aquela cor por outra na página inteira. Fica por cima da janela
// principal, sem prendê-la: o usuário vê a mensagem mudar enquanto troca.
class TfrmPageColor : public MolduraDialogo {
    Q_OBJECT
public:
    TfrmPageColor(TfrHTMLEditor& editor, DialogosEditor& dialogos, QWidget* parent = nullptr);

    // "Recarregar cores": lê a página do editor e refaz as amostras.
    void recarregarCores();
    // O clique na amostra de número indice (a ordem da lista).
    void trocarCor(int indice);

    // A página como foi lida por último.
    QString gSourceCode;
    CoresPagina::Levantamento gCores;
    QScrollArea* scrollColor = nullptr;
    QList<QPushButton*> gAmostras;
    QLabel* lblFicam = nullptr;
    QLabel* lblVazio = nullptr;
    QPushButton* btnRecarregar = nullptr;
    QPushButton* btnAjuda = nullptr;
    QPushButton* btnFechar = nullptr;

private:
    void montarAmostras();

    QPointer<TfrHTMLEditor> gEditor;
    DialogosEditor& gDialogos;
    QWidget* gLista = nullptr;
    QVBoxLayout* gLayLista = nullptr;
};
