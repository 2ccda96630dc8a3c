/*
 * Tests TfrmQuelvaro over a ListaTeste list: totals are shown with "." as the thousands separator,
 * and toggling a filter checkbox in gFiltros recomputes the invalid and final totals at once, with
 * no request sent. It also covers the help panel, and what "Iniciar validação" says when no online
 * service is configured.
 */
#include "core/ServicosOnline.h"
#include "lists/ui/TfrmQuelvaro.h"

#include "../ListaTeste.h"

#include <QCheckBox>
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QTest>

class TfrmQuelvaroTeste : public ListaTeste {};

TEST_F(TfrmQuelvaroTeste, ResumoAcompanhaOsFiltrosSemPedido) {
    QStringList e;
    for (int i = 0; i < 1500; ++i)
        e << QStringLiteral("p%1@x.com").arg(i);
    enderecos(e);
    TfrmQuelvaro j(*gLista);
    EXPECT_EQ(j.windowTitle(), "Validação online dos e-mails");
    EXPECT_EQ(j.lblTotal->text(), "1.500");
    EXPECT_FALSE(j.btnProcessar->isEnabled());
    EXPECT_EQ(j.btnCancelar->text(), "Cancelar");
    EXPECT_FALSE(j.gFiltros.at(0).caixa->isVisibleTo(&j)); // repetidos escondido

    // Index 0 (repetidos) is hidden and unchecked, so the invalid total is 10+20+30+40+50 = 150
    // and the final total is 1500 - 150 = 1350.
    j.atualizarContagens({7, 10, 20, 30, 40, 50}, 1500);
    EXPECT_EQ(j.lbProcessados->text(), "1.500");
    EXPECT_EQ(j.lbTotalInvalidos->text(), "150"); // sem os repetidos (desmarcado)
    EXPECT_EQ(j.lbTotalFinal->text(), "1.350");
    EXPECT_EQ(j.gFiltros.at(5).contagem->text(), "50");

    // Unchecking index 3 removes its 30: 120 invalid and 1380 final, and the box is struck through
    // in dark red.
    j.gFiltros.at(3).caixa->setChecked(false); // outros países
    EXPECT_EQ(j.lbTotalInvalidos->text(), "120");
    EXPECT_EQ(j.lbTotalFinal->text(), "1.380");
    EXPECT_TRUE(j.gFiltros.at(3).caixa->font().strikeOut());
    EXPECT_TRUE(j.gFiltros.at(3).caixa->styleSheet().contains("#800000"));
    EXPECT_FALSE(j.gFiltros.at(2).caixa->font().strikeOut());

    for (const auto& f : j.gFiltros)
        f.caixa->setChecked(false);
    EXPECT_EQ(j.lbTotalInvalidos->text(), "0");
    // With every box unchecked, filtros() returns all five flags false.
    const ValidacaoOnline::Filtros f = j.filtros();
    EXPECT_FALSE(f.empirico || f.sintaxe || f.internacional || f.armadilhas || f.dominios);
}

TEST_F(TfrmQuelvaroTeste, AjudaEFechar) {
    enderecos({"a@x.com"});
    TfrmQuelvaro j(*gLista);
    j.show();
    EXPECT_FALSE(j.pnlAjuda->isVisible());
    // Shows the help for filter 4, with its own title and text.
    j.showhint(j.gFiltros.at(4).titulo, j.gFiltros.at(4).ajuda);
    EXPECT_TRUE(j.pnlAjuda->isVisible());
    EXPECT_EQ(j.lblAjudaTitulo->text(), "Armadilhas");
    EXPECT_TRUE(j.lblAjudaTexto->text().startsWith("Alguns sites e serviços usam"));
    QTest::mouseClick(j.pnlAjuda->findChild<QPushButton*>("btnFecharAjuda"), Qt::LeftButton);
    EXPECT_FALSE(j.pnlAjuda->isVisible());
    EXPECT_TRUE(
        j.gFiltros.at(1).ajuda.startsWith("Utilizando conceitos de inteligência artificial"));
    EXPECT_TRUE(j.gFiltros.at(1).ajuda.endsWith("?"));

    // Sem serviço configurado, "Iniciar validação" explica e nada muda.
    QTest::mouseClick(j.btnIniciar, Qt::LeftButton);
    EXPECT_EQ(gNotif.ultimaMensagem(),
              ServicosOnline::textoNaoConfigurado(ServicosOnline::kServicoValidacao));
    EXPECT_TRUE(gNotif.ultimaMensagem().contains(QStringLiteral("\"Validação de listas\"")));
    EXPECT_FALSE(j.btnProcessar->isEnabled());
    QTest::mouseClick(j.btnCancelar, Qt::LeftButton);
    EXPECT_FALSE(j.isVisible());
}
