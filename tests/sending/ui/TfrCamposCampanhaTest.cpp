/*
 * Tests the TfrCamposCampanha form against a Campanha it edits: labels and format choices, how
 * checking "own account" removes the reply-address row, that typed edits reach the Campanha at
 * once and can be read from another thread, and that changes made on the Campanha flow back into
 * the controls. Each test builds its own Campanha and form. Tests that click or type first show
 * the form and wait until it is exposed, so visibility and input behave as on screen.
 */
#include "sending/ui/TfrCamposCampanha.h"

#include "PastaTeste.h"
#include "sending/Campanha.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <QThread>

// PastaTeste supplies gravar, used to write lastconfigs.txt before Campanha::carregar reads it.
class TfrCamposCampanhaTest : public PastaTeste {
protected:
    // Digita como o teclado: um evento de tecla por caractere, acentos inclusive (o
    // QTest::keyClicks só conhece ASCII).
    static void digitar(QWidget* w, const QString& texto) {
        for (const QChar ch : texto) {
            // Key code 0 with the character as text makes the line edit insert the text itself
            // instead of handling a key; sendEvent is synchronous, so the text is in place when
            // the loop ends.
            QKeyEvent aperta(QEvent::KeyPress, 0, Qt::NoModifier, QString(ch));
            QKeyEvent solta(QEvent::KeyRelease, 0, Qt::NoModifier, QString(ch));
            QCoreApplication::sendEvent(w, &aperta);
            QCoreApplication::sendEvent(w, &solta);
        }
    }
    // Rótulo que o formulário mostra para um campo.
    static QString rotulo(QWidget* campo) {
        // Returns an empty string when the parent has no QFormLayout or the label is not a QLabel,
        // so the comparison fails instead of crashing.
        auto* form = qobject_cast<QFormLayout*>(campo->parentWidget()->layout());
        auto* l = form ? qobject_cast<QLabel*>(form->labelForField(campo)) : nullptr;
        return l ? l->text() : QString();
    }
};

TEST_F(TfrCamposCampanhaTest, montaOsCamposComRotulosEmPortugues) {
    Campanha c;
    TfrCamposCampanha fr(c, nullptr);
    fr.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&fr));
    EXPECT_EQ(rotulo(fr.edtAssunto), QStringLiteral("Assunto:"));
    EXPECT_EQ(rotulo(fr.edtNomeRemetente), QStringLiteral("Nome do remetente:"));
    EXPECT_EQ(rotulo(fr.edtEmailResposta), QStringLiteral("E-mail para resposta:"));
    EXPECT_EQ(rotulo(fr.cmbFormatoMensagem), QStringLiteral("Formato:"));
    EXPECT_EQ(fr.ckbSemRemetente->text(), QStringLiteral("Usar a própria conta de envio"));
    ASSERT_EQ(fr.cmbFormatoMensagem->count(), 3);
    EXPECT_EQ(fr.cmbFormatoMensagem->itemText(0), QStringLiteral("Somente HTML"));
    EXPECT_EQ(fr.cmbFormatoMensagem->itemText(1), QStringLiteral("HTML e versão texto"));
    EXPECT_EQ(fr.cmbFormatoMensagem->itemText(2), QStringLiteral("Somente texto"));
    EXPECT_FALSE(fr.cmbFormatoMensagem->isEditable());
    // a janela principal acha os controles pelo nome
    EXPECT_EQ(fr.findChild<QLineEdit*>("edtAssunto"), fr.edtAssunto);
    EXPECT_EQ(fr.findChild<QComboBox*>("cmbFormatoMensagem"), fr.cmbFormatoMensagem);
}

TEST_F(TfrCamposCampanhaTest, propriaContaEscondeEDesabilitaOEmailDeResposta) {
    Campanha c;
    TfrCamposCampanha fr(c, nullptr);
    fr.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&fr));
    ASSERT_TRUE(fr.edtEmailResposta->isVisible());
    ASSERT_TRUE(fr.edtEmailResposta->isEnabled());
    // Height with the reply row present, compared after hiding to prove the row is really taken
    // out.
    const int alturaCom = fr.sizeHint().height();

    // Clicks 8 pixels from the left edge at half height, inside the checkbox's own area.
    QTest::mouseClick(fr.ckbSemRemetente, Qt::LeftButton, {},
                      QPoint(8, fr.ckbSemRemetente->height() / 2));
    ASSERT_TRUE(fr.ckbSemRemetente->isChecked());
    EXPECT_FALSE(fr.edtEmailResposta->isVisible());
    EXPECT_FALSE(fr.edtEmailResposta->isEnabled());
    EXPECT_FALSE(fr.lblEmailResposta->isVisible());
    EXPECT_FALSE(fr.lblEmailResposta->isEnabled());
    EXPECT_TRUE(c.semRemetente());
    // a linha some de verdade do formulário, sem deixar buraco
    EXPECT_LT(fr.sizeHint().height(), alturaCom);

    // The second click unchecks it, so the row and its label come back and the Campanha flag
    // returns to false.
    QTest::mouseClick(fr.ckbSemRemetente, Qt::LeftButton, {},
                      QPoint(8, fr.ckbSemRemetente->height() / 2));
    EXPECT_TRUE(fr.edtEmailResposta->isVisible());
    EXPECT_TRUE(fr.edtEmailResposta->isEnabled());
    EXPECT_TRUE(fr.lblEmailResposta->isVisible());
    EXPECT_FALSE(c.semRemetente());
}

TEST_F(TfrCamposCampanhaTest, edicaoVaiParaACampanhaNaHoraEUmaLinhaDeEnvioVe) {
    Campanha c;
    TfrCamposCampanha fr(c, nullptr);
    fr.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&fr));

    digitar(fr.edtAssunto, QStringLiteral("Promoção de inverno"));
    digitar(fr.edtNomeRemetente, QStringLiteral("Loja Ipê"));
    digitar(fr.edtEmailResposta, QStringLiteral("sac@loja.com.br"));
    fr.cmbFormatoMensagem->setFocus();
    // On the focused, non-editable combo, Down moves from index 0 to 1 without opening the popup.
    QTest::keyClick(fr.cmbFormatoMensagem, Qt::Key_Down);
    ASSERT_EQ(fr.cmbFormatoMensagem->currentIndex(), 1);

    // Lido de outra linha de execução, como o remetente lê na hora de enviar.
    CamposCampanha visto;
    // visto is written only inside the thread and read only after wait returns, which orders the
    // two accesses.
    QThread* envio = QThread::create([&] { visto = c.instantaneo(); });
    envio->start();
    ASSERT_TRUE(envio->wait(5000));
    delete envio;
    // Order as checked here: subject, sender name, reply address, semRemetente false, format index
    // 1.
    const CamposCampanha esperado{"Promoção de inverno", "Loja Ipê", "sac@loja.com.br", false, 1};
    EXPECT_EQ(visto, esperado);
}

TEST_F(TfrCamposCampanhaTest, mudancaNaCampanhaVoltaParaOsControles) {
    Campanha c;
    TfrCamposCampanha fr(c, nullptr);
    // The form exists before carregar, so the controls can only get these values through the
    // Campanha's change notification.
    gravar("lastconfigs.txt", "Boletim\r\nEditora\r\nleitor@x.com\r\n\r\ntrue\r\n2\r\n");
    ASSERT_TRUE(c.carregar());
    EXPECT_EQ(fr.edtAssunto->text(), QStringLiteral("Boletim"));
    EXPECT_EQ(fr.edtNomeRemetente->text(), QStringLiteral("Editora"));
    EXPECT_EQ(fr.edtEmailResposta->text(), QStringLiteral("leitor@x.com"));
    EXPECT_TRUE(fr.ckbSemRemetente->isChecked());
    EXPECT_FALSE(fr.edtEmailResposta->isEnabled());
    EXPECT_EQ(fr.cmbFormatoMensagem->currentIndex(), 2);

    // Quem liga o seletor de formato (a troca de editores) fica sabendo da carga.
    QSignalSpy formato(fr.cmbFormatoMensagem, &QComboBox::currentIndexChanged);
    // Changing from index 2 to 0 must emit currentIndexChanged exactly once.
    c.setFormatoMensagem(0);
    EXPECT_EQ(formato.count(), 1);

    // Digitar no meio do texto não faz o cursor pular para o fim na volta.
    fr.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&fr));
    fr.edtAssunto->setFocus();
    // Cursor after "Bol"; typing x gives "Bolxetim" and the cursor must stay at 4 when the value
    // comes back to the control.
    fr.edtAssunto->setCursorPosition(3);
    QTest::keyClicks(fr.edtAssunto, QStringLiteral("x"));
    EXPECT_EQ(c.assunto(), QStringLiteral("Bolxetim"));
    EXPECT_EQ(fr.edtAssunto->cursorPosition(), 4);

    // Um controle novo sobre uma campanha já preenchida começa mostrando o que ela tem.
    TfrCamposCampanha outro(c, nullptr);
    EXPECT_EQ(outro.edtAssunto->text(), QStringLiteral("Bolxetim"));
    // outro was never shown, so isHidden checks the explicit hide; isVisible would be false
    // anyway.
    EXPECT_TRUE(outro.edtEmailResposta->isHidden());
}
