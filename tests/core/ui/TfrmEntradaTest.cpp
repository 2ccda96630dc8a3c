/*
 * Drives the three text-entry dialogs through appInputBox, entradaTexto and janelaTexto, and
 * checks what each returns for each way of closing. Modal cases install a responder lambda that
 * reads the open dialog, types into it and ends it while the blocking call waits; rodou()
 * afterwards confirms the lambda ran. The non-modal janelaTexto case instead reaches the dialog
 * through gJanelas, inspects it while it stays open and hides it at the end.
 */
#include "ApoioJanelas.h"
#include "core/Notificador.h"
#include "core/ui/TfrmGetValue.h"
#include "core/ui/TfrmInput.h"
#include "core/ui/TfrmInputBox.h"

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <gtest/gtest.h>

namespace {
// The three ways a case can end a dialog: the OK path, the cancel button, or the Escape key.
enum class Fim { Ok, Cancelar, Esc };
}

class TfrmEntradaTeste : public JanelasTeste {};

TEST_F(TfrmEntradaTeste, inputBoxSoTrocaOValorNoOk) {
    struct Caso {
        const char* nome;
        Fim fim;
        bool resultado;
        const char* valorDepois;
    } casos[] = {
        {"ok", Fim::Ok, true, "Campanha 2024"},
        {"cancelar", Fim::Cancelar, false, "padrão"},
        {"esc", Fim::Esc, false, "padrão"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        QString valor = QStringLiteral("padrão");
        QString titulo, texto, inicial;
        // Title, label and initial field text are captured inside the responder, while the dialog
        // is up, and compared only after appInputBox returns.
        AoAbrirModal<TfrmInputBox> responder([&](TfrmInputBox* j) {
            titulo = j->windowTitle();
            texto = j->lbTexto->text();
            inicial = j->edValor->text();
            // digitar substitui o valor, que entra selecionado
            QTest::keyClicks(j->edValor, QStringLiteral("Campanha 2024"));
            // Return reaches OK only because OK is the default button; Cancel and Escape must both
            // return false and leave valor as "padrão".
            if (c.fim == Fim::Ok)
                QTest::keyClick(j->edValor, Qt::Key_Return); // OK é o botão padrão
            else if (c.fim == Fim::Cancelar)
                QTest::mouseClick(j->btCancelar, Qt::LeftButton);
            else
                QTest::keyClick(j->edValor, Qt::Key_Escape);
        });
        Salvaguarda salvaguarda;
        const bool r =
            appInputBox(QStringLiteral("Nome do projeto"), QStringLiteral("Digite o nome:"), valor);
        EXPECT_TRUE(responder.rodou());
        EXPECT_EQ(r, c.resultado);
        // valor is an in/out argument, so it holds the typed text only on the OK path.
        EXPECT_EQ(valor, QString::fromUtf8(c.valorDepois));
        EXPECT_EQ(titulo, QStringLiteral("Nome do projeto"));
        EXPECT_EQ(texto, QStringLiteral("Digite o nome:"));
        EXPECT_EQ(inicial, QStringLiteral("padrão"));
    }
}

TEST_F(TfrmEntradaTeste, entradaTextoDevolveCadaLinhaComQuebraSoNoOk) {
    struct Caso {
        const char* nome;
        const char* inicial;
        const char* digitar;
        Fim fim;
        // Expected return: on OK each line followed by a newline, the last one included, so two
        // lines give "...\n...\n"; an empty memo and every non-OK close give an empty string.
        const char* esperado;
    } casos[] = {
        {"ok com duas linhas", "Ana Lúcia <ana@x.com.br>", "\nbia@y.com.br", Fim::Ok,
         "Ana Lúcia <ana@x.com.br>\nbia@y.com.br\n"},
        {"ok com uma linha", "", "uma linha", Fim::Ok, "uma linha\n"},
        {"ok vazio", "", "", Fim::Ok, ""},
        {"cancelar", "ana@x.com.br", "", Fim::Cancelar, ""},
        {"esc", "ana@x.com.br", "mais", Fim::Esc, ""},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        QString titulo, inicial;
        bool focoNoMemo = false;
        AoAbrirModal<TfrmGetValue> responder([&](TfrmGetValue* j) {
            titulo = j->windowTitle();
            inicial = j->mmValor->toPlainText();
            // Recorded on entry, before anything is typed: the memo must already hold focus when
            // the dialog opens.
            focoNoMemo = j->focusWidget() == j->mmValor;
            const QStringList partes = QString::fromUtf8(c.digitar).split(QLatin1Char('\n'));
            for (int i = 0; i < partes.size(); ++i) {
                if (i > 0)
                    QTest::keyClick(j->mmValor, Qt::Key_Return);
                QTest::keyClicks(j->mmValor, partes[i]);
            }
            if (c.fim == Fim::Ok)
                QTest::mouseClick(j->btOk, Qt::LeftButton);
            else if (c.fim == Fim::Cancelar)
                QTest::mouseClick(j->btCancelar, Qt::LeftButton);
            else
                QTest::keyClick(j->mmValor, Qt::Key_Escape);
        });
        Salvaguarda salvaguarda;
        const QString r =
            entradaTexto(QStringLiteral("Cole os endereços"), QString::fromUtf8(c.inicial));
        EXPECT_TRUE(responder.rodou());
        EXPECT_EQ(r, QString::fromUtf8(c.esperado));
        // The title stays "Entrada de valor" whatever title string entradaTexto receives.
        EXPECT_EQ(titulo, QStringLiteral("Entrada de valor"));
        EXPECT_EQ(inicial, QString::fromUtf8(c.inicial));
        EXPECT_TRUE(focoNoMemo);
    }
}

TEST_F(TfrmEntradaTeste, janelaTextoModalDevolveOTextoSoPeloBotao) {
    struct Caso {
        const char* nome;
        Fim fim;
        const char* esperado;
    } casos[] = {
        {"botão", Fim::Ok, "linha 1\nlinha 2"},
        {"esc", Fim::Esc, ""},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        QString botao, dica;
        QSize tamanho;
        AoAbrirModal<TfrmInput> responder([&](TfrmInput* j) {
            botao = j->btOk->text();
            dica = j->lbDica->text();
            tamanho = j->size();
            // Only the button returns the text; Escape, sent to the dialog itself, gives an empty
            // string even though the text was shown.
            if (c.fim == Fim::Ok)
                QTest::mouseClick(j->btOk, Qt::LeftButton);
            else
                QTest::keyClick(j, Qt::Key_Escape);
        });
        Salvaguarda salvaguarda;
        const QString r = janelaTexto(QStringLiteral("Relatório"), QStringLiteral("Descrição"),
                                      QStringLiteral("linha 1\nlinha 2"), QStringLiteral("Usar"));
        EXPECT_TRUE(responder.rodou());
        EXPECT_EQ(r, QString::fromUtf8(c.esperado));
        EXPECT_EQ(botao, QStringLiteral("Usar"));
        EXPECT_EQ(dica, QStringLiteral("Pressione ESC para fechar"));
        EXPECT_EQ(tamanho, QSize(582, 576));
    }
}

TEST_F(TfrmEntradaTeste, janelaTextoNaoModalApresentaEEntrarNoTextoSelecionaTudo) {
    // With the final false argument the call returns at once with an empty string and leaves the
    // dialog visible, so it is checked through gJanelas.
    const QString r =
        janelaTexto(QStringLiteral("Resultado da limpeza"), QStringLiteral("Endereços removidos:"),
                    QStringLiteral("a@x.com\nb@y.com"), QString(), false);
    EXPECT_EQ(r, QString());
    TfrmInput* j = gJanelas->input();
    ASSERT_TRUE(j->isVisible());
    EXPECT_EQ(j->lbTitulo->text(), QStringLiteral("Resultado da limpeza"));
    EXPECT_EQ(j->lbDescricao->text(), QStringLiteral("Endereços removidos:"));
    EXPECT_EQ(j->btOk->text(), QStringLiteral("Ok")); // legenda vazia volta ao padrão

    // The window is activated and focus is put on OK first, so the click below is what moves focus
    // into the text and must select it all.
    j->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(j));
    j->btOk->setFocus();
    // The click lands inside the first line; the selection must then run from 0 to the full text
    // length.
    QTest::mouseClick(j->mmTexto->viewport(), Qt::LeftButton, {}, QPoint(20, 8));
    ASSERT_TRUE(QTest::qWaitFor([&] { return j->mmTexto->textCursor().hasSelection(); }, 3000));
    const QTextCursor cur = j->mmTexto->textCursor();
    EXPECT_EQ(cur.selectionStart(), 0);
    EXPECT_EQ(cur.selectionEnd(), j->mmTexto->toPlainText().size());
    j->hide();
}
