// Projetos no programa montado pela partida: os botões da aba "Mensagem" salvam a
// campanha da tela (campos, editor, lista, anexos), "Novo projeto" a esvazia e "Abrir
// projeto" a devolve.

#include "PastaTeste.h"
#include "app/LigacaoProjeto.h"
#include "app/Partida.h"
#include "compose/ui/PaginaMensagem.h"
#include "compose/ui/TfrHTMLEditor.h"
#include "core/Pasta.h"
#include "core/ui/TfrmMain.h"
#include "lists/ListaTrabalho.h"
#include "lists/ui/TfrmLista.h"
#include "projeto/ArquivoProjeto.h"
#include "sending/Campanha.h"

#include <QDir>
#include <QFile>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>

namespace {

class DialogosRoteiro : public DialogosProjeto {
public:
    QStringList destinos;
    QList<QStringList> aberturas;
    std::function<void(EscolhaAbertura&)> marcar;
    QString escolherDestino(QWidget*, const QString&, const QString&) override {
        return destinos.isEmpty() ? QString() : destinos.takeFirst();
    }
    QStringList escolherProjetos(QWidget*, const QString&) override {
        return aberturas.isEmpty() ? QStringList() : aberturas.takeFirst();
    }
    bool escolherPartes(QWidget*, EscolhaAbertura& e) override {
        if (marcar)
            marcar(e);
        return true;
    }
};

// Campanha is a process-wide singleton, so SetUp snapshots its fields and TearDown writes them
// back. This keeps the subject and sender set here from leaking into other tests. SetUp also makes
// sure the projects folder exists before anything is saved there.
class ProjetoNoProgramaTest : public PastaTeste {
protected:
    void SetUp() override {
        PastaTeste::SetUp();
        gCampanhaAntes = Campanha::instancia().instantaneo();
        QDir().mkpath(Pasta::projetos());
    }
    void TearDown() override {
        Campanha::instancia().definir(gCampanhaAntes);
        PastaTeste::TearDown();
    }

    // Collects the colBase cell of every row starting at row 1, so row 0 is never included. A list
    // holding one empty data row therefore yields a single empty string.
    static QStringList emails(TfrmLista* l) {
        QStringList r;
        for (int i = 1; i < l->lista().RowCount(); ++i)
            r << l->lista().celula(i, ListaTrabalho::colBase);
        return r;
    }

    CamposCampanha gCampanhaAntes;
};

TEST_F(ProjetoNoProgramaTest, SalvarNovoAbrirPelosBotoes) {
    Partida p({QStringLiteral("vexilo")});
    instalarNotificador(&gNotif);
    ASSERT_NE(p.projeto, nullptr);
    DialogosRoteiro dialogos;
    // Replaces the interactive dialogs so the button clicks below run without user input,
    // answering from the queues filled before each click.
    p.projeto->setDialogos(&dialogos);
    TfrmMain* m = p.frmMain;
    auto botao = [m](const char* nome) {
        return m->tabMensagem->findChild<QPushButton*>(QString::fromLatin1(nome));
    };
    // Checks each project button by object name and its caption, so the later lookups by name can
    // be trusted.
    for (const auto& [nome, texto] : {std::pair{"btnNovoProjeto", "Novo projeto"},
                                      {"btnAbrirProjeto", "Abrir projeto"},
                                      {"btnSalvarProjeto", "Salvar projeto"},
                                      {"btnSalvarComo", "..."}}) {
        ASSERT_NE(botao(nome), nullptr) << nome;
        EXPECT_EQ(botao(nome)->text(), QString::fromUtf8(texto));
    }

    // A campanha na tela: campos, mensagem com versão texto, dois destinatários, um anexo.
    const QString anexo = gDir.filePath(QStringLiteral("tabela.pdf"));
    {
        // Writes real bytes so the attachment path names an existing file when the project is
        // packed.
        QFile f(anexo);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("%PDF tabela");
    }
    Campanha::instancia().setAssunto(QStringLiteral("Ofertas de Natal"));
    Campanha::instancia().setNomeRemetente(QStringLiteral("Loja da Ana"));
    auto* pagina = m->findChild<PaginaMensagem*>();
    ASSERT_NE(pagina, nullptr);
    TfrHTMLEditor* editor = pagina->frHTMLEditor1;
    editor->carregarFonte(QStringLiteral("<p>Promoção de Natal</p>"));
    editor->setCorpoTexto(QStringLiteral("Promoção de Natal"));
    pagina->gListaAnexos.adicionar(anexo);
    m->mostrarAba(TfrmMain::abaDestinatarios);
    TfrmLista* lista = p.formDestinatarios();
    ASSERT_NE(lista, nullptr);
    // Row 1 already exists in the list, so it is filled in place, and only the second address
    // needs a new row.
    lista->lista().setCelula(1, ListaTrabalho::colBase, QStringLiteral("ana@exemplo.com.br"));
    const int l2 = lista->lista().acrescentarLinha();
    lista->lista().setCelula(l2, ListaTrabalho::colBase, QStringLiteral("bia@exemplo.com"));
    ASSERT_EQ(emails(lista), (QStringList{"ana@exemplo.com.br", "bia@exemplo.com"}));

    // "Salvar projeto": pede o nome, grava e volta à aba da mensagem.
    const QString destino = Pasta::projetos() + QStringLiteral("/Natal");
    // The queued path answers the name prompt, and the project is written as that path plus
    // ".zip", for example Natal becomes Natal.zip.
    dialogos.destinos = {destino};
    botao("btnSalvarProjeto")->click();
    // Saving is started while the recipients tab is showing, yet it must leave the message tab
    // current.
    EXPECT_EQ(m->pgControlEmail->currentIndex(), int(TfrmMain::abaMensagem));
    const QString salvo = destino + QStringLiteral(".zip");
    // If no file was recorded, the last notification is printed to show why the save failed.
    ASSERT_EQ(p.projeto->operacoes().gLastSavedFile, salvo)
        << gNotif.ultimaMensagem().toStdString();
    QString erro;
    const auto lido = ArquivoProjeto::lerProjeto(salvo, erro);
    ASSERT_TRUE(lido) << erro.toStdString();
    EXPECT_TRUE(lido->destinatarios.contains("bia@exemplo.com"));
    // The settings text starts with the subject and then the sender name, each followed by CRLF.
    EXPECT_TRUE(lido->configuracoes.startsWith("Ofertas de Natal\r\nLoja da Ana\r\n"));
    EXPECT_TRUE(QString::fromUtf8(lido->mensagemHtml).contains(QStringLiteral("Promoção")));
    // The plain-text body is stored with a trailing CRLF, which is why the reopened text is
    // trimmed before comparing.
    EXPECT_EQ(lido->mensagemTexto.value_or(QByteArray()), QByteArray("Promoção de Natal\r\n"));
    ASSERT_EQ(lido->levados.size(), 1);
    EXPECT_EQ(lido->levados[0].caminhoOriginal, anexo);

    // "Nova mensagem" na árvore: pergunta, e tudo fica vazio.
    gNotif.respostas = {mrSim};
    // The queued mrSim answers the confirmation. After clearing, the fields, both bodies and
    // attachments are empty, the list keeps one empty row, and the last saved file is forgotten.
    m->cmdNovoProjeto.acionar();
    EXPECT_TRUE(Campanha::instancia().assunto().isEmpty());
    EXPECT_TRUE(editor->corpoTexto().isEmpty());
    EXPECT_FALSE(editor->corpoHtml().contains(QStringLiteral("Promoção")));
    EXPECT_EQ(pagina->gListaAnexos.quantidade(), 0);
    EXPECT_EQ(pagina->btnAnexos->text(), QStringLiteral("Arquivos anexos: (nenhum)"));
    EXPECT_EQ(emails(lista), QStringList{QString()});
    EXPECT_TRUE(p.projeto->operacoes().gLastSavedFile.isEmpty());

    // "Abrir projeto" com tudo marcado: a campanha volta inteira.
    dialogos.aberturas = {{salvo}};
    // With marcar unset the parts choice is left as the program filled it, and the whole saved
    // campaign is expected back, including the last saved file.
    botao("btnAbrirProjeto")->click();
    EXPECT_FALSE(m->gIgnorarLastFile);
    EXPECT_EQ(m->pgControlEmail->currentIndex(), int(TfrmMain::abaMensagem));
    EXPECT_EQ(Campanha::instancia().assunto(), QStringLiteral("Ofertas de Natal"));
    EXPECT_EQ(Campanha::instancia().nomeRemetente(), QStringLiteral("Loja da Ana"));
    EXPECT_TRUE(editor->corpoHtml().contains(QStringLiteral("Promoção de Natal")));
    EXPECT_EQ(editor->corpoTexto().trimmed(), QStringLiteral("Promoção de Natal"));
    EXPECT_EQ(pagina->gListaAnexos.lista(), QStringList{anexo});
    EXPECT_EQ(emails(lista), (QStringList{"ana@exemplo.com.br", "bia@exemplo.com"}));
    EXPECT_EQ(p.projeto->operacoes().gLastSavedFile, salvo);

    // De novo, só com a lista e sem zerar: os destinatários somam.
    dialogos.marcar = [](EscolhaAbertura& e) {
        // Only the first and last of the six flags are set. With this choice the subject changed
        // just before is kept, and the two saved addresses are appended after the two already
        // listed, giving four rows.
        e = EscolhaAbertura{true, false, false, false, false, true};
    };
    Campanha::instancia().setAssunto(QStringLiteral("outro"));
    dialogos.aberturas = {{salvo}};
    botao("btnAbrirProjeto")->click();
    EXPECT_EQ(Campanha::instancia().assunto(), QStringLiteral("outro"));
    EXPECT_EQ(emails(lista), (QStringList{"ana@exemplo.com.br", "bia@exemplo.com",
                                          "ana@exemplo.com.br", "bia@exemplo.com"}));
}

} // namespace
