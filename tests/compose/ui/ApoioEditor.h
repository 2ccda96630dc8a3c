#pragma once

#include "PastaTeste.h"
#include "compose/Visualizacao.h"
#include "compose/ui/DialogosEditor.h"
#include "compose/ui/EditorDocumento.h"
#include "compose/ui/PaginaMensagem.h"
#include "compose/ui/TfrHTMLEditor.h"
#include "sending/Campanha.h"

#include <QPlainTextEdit>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QVBoxLayout>
#include <functional>
#include <memory>

// Diálogos por roteiro: cada pergunta devolve o que o teste deixou preparado e anota
// que foi feita.
class DialogosRoteiro : public DialogosEditor {
public:
    std::optional<QColor> cor;
    QString abrir, salvar, imagem;
    std::optional<QString> link, enderecoImg;
    // nullopt: faz como o diálogo ausente (não abre nada)
    std::optional<QString> propriedades;
    QStringList tagsRecebidas;
    QStringList anexar;
    QStringList perguntas;

    std::optional<QColor> escolherCor(QWidget*, const QColor&, const QString&) override {
        perguntas << QStringLiteral("cor");
        return cor;
    }
    QString arquivoParaAbrir(QWidget*) override { return abrir; }
    QString arquivoParaSalvar(QWidget*) override { return salvar; }
    QString imagemDoComputador(QWidget*) override { return imagem; }
    std::optional<QString> enderecoLink(QWidget*, const QString& atual) override {
        perguntas << QStringLiteral("link:") + atual;
        return link;
    }
    std::optional<QString> enderecoImagem(QWidget*) override { return enderecoImg; }
    QStringList arquivosParaAnexar(QWidget*) override { return anexar; }
    // Quando dado, faz o papel do diálogo das propriedades (o de verdade, preenchido).
    std::function<std::optional<QString>(QWidget*, const QString&)> aoPropriedades;
    std::optional<QString> propriedadesPagina(QWidget* pai, const QString& tag) override {
        tagsRecebidas << tag;
        if (aoPropriedades)
            return aoPropriedades(pai, tag);
        return propriedades;
    }
    // nullopt: o diálogo da tabela cancelado
    std::optional<TabelaHtml> tabelaPedida;
    std::optional<TabelaHtml> tabela(QWidget*) override { return tabelaPedida; }
};

class AbridorAnotador : public AbridorArquivos {
public:
    QStringList abertos;
    bool abrir(const QString& caminho) override {
        abertos << caminho;
        return true;
    }
};

// Uma janela com as abas "Mensagem" e "Anexos" e a página da mensagem montada nelas,
// como a janela principal faz. O motor só sobe quando o teste mostra a janela.
class EditorTeste : public PastaTeste {
protected:
    void SetUp() override {
        PastaTeste::SetUp();
        montar();
    }
    void TearDown() override {
        gPagina.reset();
        gJanela.reset();
        PastaTeste::TearDown();
    }

    void montar() {
        gPagina.reset();
        gJanela = std::make_unique<QWidget>();
        gJanela->resize(1000, 720);
        auto* v = new QVBoxLayout(gJanela.get());
        gAbas = new QTabWidget(gJanela.get());
        v->addWidget(gAbas);
        gAbaMensagem = new QWidget(gAbas);
        new QVBoxLayout(gAbaMensagem);
        gAbaAnexos = new QWidget(gAbas);
        new QVBoxLayout(gAbaAnexos);
        gAbas->addTab(gAbaMensagem, QStringLiteral("Mensagem"));
        gAbas->addTab(gAbaAnexos, QStringLiteral("Anexos"));
        PaginaMensagem::Opcoes op;
        op.abridor = &gAbridor;
        op.dialogos = &gDialogos;
        op.atrasoMotorMs = -1;
        op.importacao.leituraMs = 2000;
        gPagina = std::make_unique<PaginaMensagem>(gAbaMensagem, gAbaAnexos, gCampanha, op);
        ed = gPagina->frHTMLEditor1;
        QObject::connect(gPagina.get(), &PaginaMensagem::pedirAbaAnexos, gAbas,
                         [this] { gAbas->setCurrentWidget(gAbaAnexos); });
        QObject::connect(gPagina.get(), &PaginaMensagem::pedirAbaMensagem, gAbas,
                         [this] { gAbas->setCurrentWidget(gAbaMensagem); });
    }

    // Mostra a janela e espera o motor ficar pronto.
    void mostrar() {
        gJanela->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(gJanela.get()));
        ASSERT_TRUE(QTest::qWaitFor([this] { return ed->motorPronto(); }, 60000));
    }

    QVariant js(const QString& script) { return ed->documento()->executar(script).valor; }

    // Seleciona, na visão visual, a n-ésima ocorrência de um texto dentro do corpo.
    bool selecionar(const QString& texto, int ocorrencia = 0) {
        return js(QStringLiteral(R"JS(
(function(alvo, n) {
  var w = document.createTreeWalker(document.body, NodeFilter.SHOW_TEXT);
  var no;
  while ((no = w.nextNode())) {
    var i = no.data.indexOf(alvo);
    while (i >= 0) {
      if (n-- === 0) {
        var r = document.createRange();
        r.setStart(no, i);
        r.setEnd(no, i + alvo.length);
        var s = getSelection();
        s.removeAllRanges();
        s.addRange(r);
        return true;
      }
      i = no.data.indexOf(alvo, i + 1);
    }
  }
  return false;
})(%1, %2);)JS")
                      .arg(EditorDocumento::literal(texto))
                      .arg(ocorrencia))
            .toBool();
    }

    // Põe o cursor logo depois do texto dado (sem seleção).
    bool cursorEm(const QString& texto) {
        if (!selecionar(texto))
            return false;
        js(QStringLiteral("getSelection().collapseToEnd();"));
        return true;
    }

    // A troca de aba como o usuário faz: um clique na orelha.
    void clicarAba(int aba) {
        QTabBar* barra = ed->pgcHTML->tabBar();
        QTest::mouseClick(barra, Qt::LeftButton, {}, barra->tabRect(aba).center());
    }

    // O código-fonte como o usuário o deixaria digitando (a visão visual fica atrasada).
    void digitarCodigo(const QString& html) {
        ed->mmoCode->selectAll();
        ed->mmoCode->insertPlainText(html);
    }

    QString codigo() const { return ed->mmoCode->toPlainText(); }

    Campanha gCampanha;
    DialogosRoteiro gDialogos;
    AbridorAnotador gAbridor;
    std::unique_ptr<QWidget> gJanela;
    QTabWidget* gAbas = nullptr;
    QWidget* gAbaMensagem = nullptr;
    QWidget* gAbaAnexos = nullptr;
    std::unique_ptr<PaginaMensagem> gPagina;
    TfrHTMLEditor* ed = nullptr;
};
