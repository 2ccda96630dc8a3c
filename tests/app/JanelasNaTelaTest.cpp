// Todas as janelas do programa abertas numa tela de 1366 × 768, a mais baixa que os
// usuários têm: cada uma precisa abrir inteira dentro da área útil, com os botões à vista,
// e centrada na janela de onde veio.
//
// O mesmo teste faz o passeio de fotos (scripts/tour.sh): com VEXILO_TOUR_PASTA, ele roda
// numa tela X de verdade (Xvfb com gerenciador de janelas) e fotografa a tela a cada janela.

#include "PastaTeste.h"
#include "app/Partida.h"
#include "compose/ui/DialogosEditor.h"
#include "compose/ui/TfrHTMLEditor.h"
#include "compose/ui/TfrmInserirTabela.h"
#include "compose/ui/TfrmPageColor.h"
#include "compose/ui/TfrmPageProperties.h"
#include "core/Notificador.h"
#include "core/ServicosOnline.h"
#include "core/ui/NotificadorJanelas.h"
#include "core/ui/Posicionamento.h"
#include "core/ui/TfrmError.h"
#include "core/ui/TfrmFade.h"
#include "core/ui/TfrmGetValue.h"
#include "core/ui/TfrmHelp.h"
#include "core/ui/TfrmInput.h"
#include "core/ui/TfrmInputBox.h"
#include "core/ui/TfrmMain.h"
#include "core/ui/TfrmMenuPrincipal.h"
#include "core/ui/TfrmMsg.h"
#include "core/ui/TfrmProgress.h"
#include "core/ui/TfrmSplash.h"
#include "core/ui/TfrmTarja.h"
#include "database/ui/TfrmLog.h"
#include "exclusion/ConfiguracoesDescadastramento.h"
#include "images/ControladorImagens.h"
#include "images/ModeloImagens.h"
#include "images/ui/TfrmFTPImages.h"
#include "images/ui/TfrmImagens.h"
#include "projeto/ui/TfrmAbrirProjeto.h"
#include "sending/ControladorCaixaSaida.h"
#include "sending/ProvedoresSmtp.h"
#include "sending/ui/TfrmCaixaSaida.h"
#include "sending/ui/TfrmCaixaSaidaAction.h"
#include "sending/ui/TfrmContas2.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QDir>
#include <QGroupBox>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QStatusBar>
#include <QTest>
#include <QWindow>
#include <functional>
#include <memory>

namespace {

// Formats a rectangle for failure messages as "x,y wxh"; an 800 × 600 window at 283,84 prints as
// "283,84 800x600".
std::string texto(const QRect& r) {
    return QStringLiteral("%1,%2 %3x%4")
        .arg(r.x())
        .arg(r.y())
        .arg(r.width())
        .arg(r.height())
        .toStdString();
}

// A moldura como o gerenciador de janelas a pôs (o QWidget demora a saber).
QRect molduraDe(const QWidget* w) {
    // Takes the frame from the native window when there is one, since it follows what the window
    // manager applied; otherwise it falls back to the widget's own frame geometry.
    return w->windowHandle() ? w->windowHandle()->frameGeometry() : w->frameGeometry();
}

// Frameless windows and splash screens get no decorations, so waiting for their frame margins
// would only run into the timeout.
bool semMoldura(const QWidget* w) {
    return w->windowFlags().testFlag(Qt::FramelessWindowHint) ||
           w->windowType() == Qt::SplashScreen;
}

// Numa tela X de verdade o gerenciador de janelas põe a moldura depois de mostrar, e a
// janela se reposiciona quando a conhece: espera por isso (na tela sem tela é imediato).
void esperarAssentar(QWidget* w) {
    // On the offscreen platform geometry takes effect at once, so there is nothing to wait for.
    if (QGuiApplication::platformName() == QLatin1String("offscreen"))
        return;
    // Only decorated windows are expected to gain non-zero frame margins; the 2 s limit turns a
    // missing frame into a failed expectation instead of a hang.
    if (!semMoldura(w)) {
        EXPECT_TRUE(
            QTest::qWaitFor([w] { return !w->windowHandle()->frameMargins().isNull(); }, 2000));
    }
    // The available area is read once, before the wait; every frame the lambda checks is compared
    // with this same rectangle.
    const QRect area = w->screen()->availableGeometry();
    // Quem chama confere o resultado e diz o que ficou fora.
    (void)QTest::qWaitFor([&] { return area.contains(molduraDe(w)); }, 1000);
    // Desenhos pendentes (a foto mostra o que o usuário veria).
    QTest::qWait(0);
}

// Screenshots are taken only when VEXILO_TOUR_PASTA is set; an ordinary run returns here and
// captures nothing.
void fotografar(int n, const QString& nome) {
    const QString pasta = qEnvironmentVariable("VEXILO_TOUR_PASTA");
    if (pasta.isEmpty())
        return;
    QString arquivo = nome;
    // Each run of characters outside ASCII letters and digits becomes one hyphen, so "Caixa de
    // saida" becomes "Caixa-de-saida".
    arquivo.replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9]+")), QStringLiteral("-"));
    // The number is zero-padded to two digits so the files sort in visit order: case 7, "Servicos
    // online", becomes "07-Servicos-online.png".
    const QString caminho = QDir(pasta).filePath(
        QStringLiteral("%1-%2.png").arg(n, 2, 10, QLatin1Char('0')).arg(arquivo));
    // Runs `import -window root` to capture the whole screen; QProcess::execute returns the exit
    // code, or a negative value when the program cannot start or crashes, and anything other than
    // 0 fails.
    const int r = QProcess::execute(QStringLiteral("import"),
                                    {QStringLiteral("-window"), QStringLiteral("root"), caminho});
    EXPECT_EQ(r, 0) << caminho.toStdString();
}

// One window to visit: the openers run in list order against the same program, so a case sees
// whatever earlier cases left behind.
struct Caso {
    const char* nome;
    // Abre a janela e a devolve.
    std::function<QWidget*()> abrir;
    // Centrada na janela de onde veio (as faixas e o menu têm lugar próprio).
    bool centrada = true;
};

class JanelasNaTela : public PastaTeste {};

} // namespace

// Opens every case in turn on one running program, then checks that the frame lies inside the
// available area, that visible buttons are on screen, that no style sheet holds an unresolved
// colour name, that dialogs are centred, and that the main window's status bar fits.
TEST_F(JanelasNaTela, cadaJanelaAbreInteiraDentroDaAreaUtil) {
    // Every limit below depends on this exact screen size, so any other size stops the test here.
    const QRect tela = QGuiApplication::primaryScreen()->geometry();
    ASSERT_EQ(tela.size(), QSize(1366, 768)) << "a tela dos testes é a de 1366 × 768";

    Partida p({QStringLiteral("vexilo")});
    instalarNotificador(&gNotif);
    // Points the checker at a file the test never creates, so showing the main window starts no
    // checker process.
    p.frmMain->gCaminhoVerificador = gDir.filePath(QStringLiteral("sem-verificador"));
    p.mostrar();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(p.frmMain));
    TfrmMain* m = p.frmMain;
    NotificadorJanelas* n = p.notificador;

    // Owns each window the openers create with new. It is declared after the Partida, so it is
    // destroyed first, while the main window that parents several of these windows still exists.
    std::vector<std::unique_ptr<QWidget>> criadas;
    auto guardar = [&](QWidget* w) {
        criadas.emplace_back(w);
        return w;
    };
    // Builds an opener that switches the main window's page and, when aba is not negative, its
    // e-mail tab; it returns the main window itself, so the loop applies its main-window checks to
    // these cases.
    auto pagina = [m](int pg, int aba) {
        return [m, pg, aba]() -> QWidget* {
            m->mostrarPagina(TfrmMain::Pagina(pg));
            if (aba >= 0)
                m->mostrarAba(TfrmMain::Aba(aba));
            return m;
        };
    };
    // t and tipo are captured by value because the opener runs later in the loop, after the
    // temporary string passed in has gone.
    auto mensagem = [&](const QString& t, int tipo) {
        return [&, t, tipo]() -> QWidget* {
            auto* j = new TfrmMsg;
            guardar(j);
            j->exibirMensagem(t, tipo, 0);
            j->show();
            return j;
        };
    };
    // A long text of 120 numbered entries for the "Relatorio longo" case, to check that a long
    // report still fits on screen.
    QString relatorio;
    for (int i = 1; i <= 120; ++i)
        relatorio += QStringLiteral("%1 - contato%1@exemplo.com.br: endereço recusado pelo "
                                    "servidor\\n")
                         .arg(i);

    // The ASCII names also become the screenshot file names once fotografar has replaced the
    // spaces.
    const Caso casos[] = {
        {"Janela principal", pagina(TfrmMain::pgInicio, -1)},
        {"Editor de mensagem", pagina(TfrmMain::pgNovoEmail, TfrmMain::abaMensagem)},
        {"Lista de destinatarios", pagina(TfrmMain::pgNovoEmail, TfrmMain::abaDestinatarios)},
        {"Contas de envio", pagina(TfrmMain::pgNovoEmail, TfrmMain::abaContas)},
        {"Listas de exclusao", pagina(TfrmMain::pgNovoEmail, TfrmMain::abaExclusao)},
        {"Ajuda", pagina(TfrmMain::pgAjuda, -1)},
        {"Servicos online", pagina(TfrmMain::pgServicosOnline, -1)},
        {"Menu",
         [m]() -> QWidget* {
             // abrirAbaixoDe places the panel under the menu button, which is why this case is not
             // checked for centring.
             m->frmMenuPrincipal->abrirAbaixoDe(m->btnMenu);
             // O menu se fecha quando o ponteiro fica fora dele, e aqui não há ponteiro.
             m->frmMenuPrincipal->Timer1.stop();
             return m->frmMenuPrincipal;
         },
         false},
        {"Caixa de saida",
         [&]() -> QWidget* {
             // The outbox window belongs to the Partida, not to criadas; it is hidden by the loop
             // and again after it.
             p.frmCaixaSaida->exibir();
             return p.frmCaixaSaida;
         }},
        {"Acoes da caixa de saida",
         [&]() -> QWidget* {
             // The manage button is clicked only after the controller reports that it is paused,
             // waiting up to 3 s; the window opened by the click is then taken from janelaAcoes.
             p.frmCaixaSaida->controlador()->pausar(true);
             EXPECT_TRUE(
                 QTest::qWaitFor([&] { return p.frmCaixaSaida->controlador()->pausado(); }, 3000));
             QTest::mouseClick(p.frmCaixaSaida->btnGerenciar, Qt::LeftButton);
             return p.frmCaixaSaida->janelaAcoes();
         }},
        {"Log de atividades", []() -> QWidget* { return TfrmLog::exibir(); }},
        {"Conta de envio",
         [&]() -> QWidget* {
             auto* d = new TfrmContas2(m);
             guardar(d);
             d->show();
             return d;
         }},
        // O quadro "Importante" aparece ao sair do campo com um endereço do Gmail.
        {"Conta de envio do Gmail",
         [&]() -> QWidget* {
             auto* d = new TfrmContas2(m);
             guardar(d);
             d->show();
             // The dialog must be exposed and active before typing, or the key events would not
             // reach edtEmail; the Tab then moves focus out of the field.
             EXPECT_TRUE(QTest::qWaitForWindowExposed(d));
             d->activateWindow();
             d->edtEmail->setFocus();
             QTest::keyClicks(d->edtEmail, QStringLiteral("fulano@gmail.com"));
             QTest::keyClick(d->edtEmail, Qt::Key_Tab);
             EXPECT_TRUE(d->gbImportante->isVisible());
             // The height is recorded first so the wait ends only once the dialog has grown, and
             // the frame check then measures the enlarged dialog.
             const int antes = d->height();
             EXPECT_TRUE(QTest::qWaitFor([&] { return d->height() > antes; }, 2000));
             return d;
         }},
        {"Base online de imagens",
         [&]() -> QWidget* {
             auto* j = new TfrmImagens(m);
             guardar(j);
             // Sem o serviço configurado a primeira carga só registraria o porquê: a lista
             // de exemplo mostra a janela como o usuário a vê com imagens.
             j->tmStart.stop();
             j->controlador()->gJaabriu = true;
             QList<ImagemOnline> exemplo;
             // Twelve sample entries with sizes rising by 7 for each entry, from 47 to 124.
             for (int i = 1; i <= 12; ++i)
                 exemplo.append({QStringLiteral("KXWZQRTK20261217%1").arg(i),
                                 QStringLiteral("promoção de natal %1.png").arg(i),
                                 QStringLiteral("png"), QDate(2026, 12, i), 40 + i * 7});
             j->controlador()->modelo()->showFiles(exemplo);
             j->controlador()->logAdd(QStringLiteral("Lista de arquivos carregada."));
             // Emitting the controller's signal directly fills the totals display with no server
             // involved.
             emit j->controlador()->totaisMudaram(12, 1134);
             j->abrirParaEscolher();
             return j;
         }},
        {"Base de imagens por FTP",
         [&]() -> QWidget* {
             auto* j = new TfrmFTPImages(m);
             guardar(j);
             j->gerenciar();
             return j;
         }},
        {"Inserir tabela",
         [&]() -> QWidget* {
             auto* d = new TfrmInserirTabela(m);
             guardar(d);
             d->show();
             return d;
         }},
        {"Propriedades da pagina",
         [&]() -> QWidget* {
             // Being static, the dialog provider outlives this lambda while the page-properties
             // dialog stays open.
             static DialogosEditorPadrao dialogos;
             auto* d = new TfrmPageProperties(dialogos, m);
             guardar(d);
             d->setConfig2(QStringLiteral("<body bgcolor=\"#F4F4F4\" text=\"#333\" "
                                          "link=\"#1F84BA\" leftmargin=\"0\" topmargin=\"0\">"));
             d->show();
             return d;
         }},
        {"Cores da pagina",
         [&]() -> QWidget* {
             // Switching to the message tab first makes the editor exist before findChild looks
             // for it under the main window.
             m->mostrarPagina(TfrmMain::pgNovoEmail);
             m->mostrarAba(TfrmMain::abaMensagem);
             auto* ed = m->findChild<TfrHTMLEditor*>();
             EXPECT_NE(ed, nullptr);
             // Returning null makes the loop's ASSERT_NE stop the test under this case's trace,
             // after the EXPECT above has recorded why.
             if (!ed)
                 return nullptr;
             // The colours appear as attributes, hex in styles, rgb(), a named colour and rgba(),
             // so the colour window has samples to list; the check below requires at least one.
             ed->carregarFonte(QStringLiteral(
                 "<html><body bgcolor=\"#F4F4F4\"><table><tr><td bgcolor=\"#1F84BA\" "
                 "style=\"color: #fff\">Oferta</td><td style=\"border: 2px solid #000D3C; "
                 "color: rgb(99, 188, 162)\">Novidade</td><td><font color=\"navy\">x</font>"
                 "<span style=\"color: rgba(0,0,0,0.4)\">y</span></td></tr></table></body>"
                 "</html>"));
             auto* b = m->findChild<QPushButton*>(QStringLiteral("btnCores"));
             EXPECT_NE(b, nullptr);
             if (!b)
                 return nullptr;
             // The click opens the colour window as a child of the main window, which is found
             // there and not added to criadas.
             b->click();
             auto* j = m->findChild<TfrmPageColor*>();
             EXPECT_TRUE(j && !j->gAmostras.isEmpty());
             return j;
         }},
        {"Mensagem de uma linha", mensagem(QStringLiteral("Lista salva."), msgTipoInformacao)},
        {"Pergunta", mensagem(QStringLiteral("Quer mesmo sair sem salvar as alterações feitas "
                                             "na lista de destinatários?"),
                              msgTipoPergunta)},
        {"Relatorio longo", mensagem(relatorio, msgTipoErro)},
        {"Endereco nao configurado",
         [&]() -> QWidget* {
             auto* j = new TfrmMsg;
             guardar(j);
             // The text for an unconfigured service address, shown as a question whose two buttons
             // are then relabelled.
             j->exibirMensagem(ServicosOnline::textoNaoConfigurado(ServicosOnline::kTutorialVideo),
                               msgTipoPergunta, 0);
             j->definirBotoes(QStringLiteral("Configurar agora"), QStringLiteral("Agora não"));
             j->show();
             return j;
         }},
        {"Dica",
         [&]() -> QWidget* {
             auto* j = new TfrmMsg;
             guardar(j);
             j->showTip(QStringLiteral("dicaTour"),
                        QStringLiteral("Dica: arraste um arquivo de lista para a grade."),
                        msgTipoDica);
             j->show();
             return j;
         }},
        {"Aviso de erros",
         [n]() -> QWidget* {
             // The error window is kept by the window notifier and reused; the case returns that
             // same window.
             n->error()->appError(true, QStringLiteral("Falha ao gravar o arquivo de contas."));
             return n->error();
         }},
        {"Ajuda de um campo",
         [n]() -> QWidget* {
             n->help()->exibirAjuda(QStringLiteral("Limite por hora"),
                                    QStringLiteral("Quantas mensagens a conta manda por hora."),
                                    QString(), QString());
             return n->help();
         }},
        {"Entrada de valor",
         [&]() -> QWidget* {
             auto* j = new TfrmGetValue(m);
             guardar(j);
             j->preparar(QStringLiteral("Cole os e-mails, um por linha"), QString());
             j->show();
             return j;
         }},
        {"Texto",
         [&]() -> QWidget* {
             auto* j = new TfrmInput(m);
             guardar(j);
             j->preparar(QStringLiteral("Assinatura"), QStringLiteral("O texto no fim da mensagem"),
                         QStringLiteral("Atenciosamente,"));
             j->show();
             return j;
         }},
        {"Caixa de texto",
         [&]() -> QWidget* {
             auto* j = new TfrmInputBox(m);
             guardar(j);
             j->preparar(QStringLiteral("Nova lista"), QStringLiteral("Nome da lista:"),
                         QStringLiteral("Clientes"));
             j->show();
             return j;
         }},
        {"Abrir um projeto",
         [&]() -> QWidget* {
             auto* j = new TfrmAbrirProjeto(m);
             guardar(j);
             j->show();
             return j;
         }},
        {"Progresso",
         [n]() -> QWidget* {
             n->progress()->setProgress(QStringLiteral("Importando a lista"), 100,
                                        QStringLiteral("clientes.csv"), QString(), QString());
             return n->progress();
         }},
        {"Aviso esmaecido",
         [n]() -> QWidget* {
             // The fade and the band place themselves and are not checked for centring.
             n->fade()->showFade(QStringLiteral("Endereços salvos"), 60000);
             return n->fade();
         },
         false},
        {"Faixa",
         [n]() -> QWidget* {
             n->tarja()->showTarja(QStringLiteral("Enviando: 120 de 5.000"), 0, 60000);
             return n->tarja();
         },
         false},
        {"Abertura",
         [&]() -> QWidget* {
             // The splash has the splash-screen window type, so esperarAssentar does not wait for
             // frame margins on it.
             auto* s = new TfrmSplash(m);
             guardar(s);
             s->show();
             return s;
         },
         false},
    };

    // Counts the visited cases; it is incremented before each capture, so the first screenshot is
    // 01.
    int numero = 0;
    for (const Caso& c : casos) {
        // Adds the case name to every failure reported in this pass of the loop.
        SCOPED_TRACE(c.nome);
        QWidget* w = c.abrir();
        ASSERT_NE(w, nullptr);
        // An ASSERT here ends the whole test at the first window that never appears, skipping the
        // later cases.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(w));
        esperarAssentar(w);
        const QRect area = w->screen()->availableGeometry();
        const QRect moldura = molduraDe(w);
        EXPECT_TRUE(area.contains(moldura)) << texto(moldura) << " fora de " << texto(area);

        // Os botões da janela à vista (os de dentro de uma área de rolagem podem rolar).
        for (QAbstractButton* b : w->findChildren<QAbstractButton*>()) {
            // Skips buttons that are hidden inside w and buttons that belong to another top-level
            // window, such as dialogs parented to the main window that findChildren also returns.
            if (!b->isVisibleTo(w) || b->window() != w)
                continue;
            bool rola = false;
            // Walks the ancestors up to w; any scroll area among them marks the button as
            // scrollable and exempts it.
            for (QWidget* a = b->parentWidget(); a && a != w; a = a->parentWidget())
                rola = rola || qobject_cast<QAbstractScrollArea*>(a);
            if (rola)
                continue;
            // The button's rectangle in global coordinates, so it can be compared with the
            // screen's available area.
            const QRect r(b->mapToGlobal(QPoint(0, 0)), b->size());
            EXPECT_TRUE(area.contains(r)) << b->objectName().toStdString() << " " << texto(r);
        }

        // Toda cor das folhas de estilo passou pelo tema: um "@nome" que sobrou é um nome
        // de cor que não existe (e a folha o ignora em silêncio).
        static const QRegularExpression semCor(QStringLiteral("@[A-Za-z]+"));
        // findChildren leaves out the object itself, so w is appended to check its own style sheet
        // too.
        QList<QWidget*> todos = w->findChildren<QWidget*>();
        todos << w;
        for (QWidget* x : todos) {
            // Matches the first "@" followed by letters; a sheet still containing "color: @fundo"
            // fails and reports "@fundo".
            const auto achado = semCor.match(x->styleSheet());
            EXPECT_FALSE(achado.hasMatch())
                << x->objectName().toStdString() << ": " << achado.captured(0).toStdString();
        }

        // Centring is checked only for cases marked centrada, and never for the main window, which
        // is the reference for the others.
        if (c.centrada && w != m) {
            // A window with no reference window skips the centring check.
            if (QWidget* ref = Posicionamento::referencia(w)) {
                // O centro da janela no centro da referência, salvo quando isso a tiraria
                // da área (aí ela encosta na borda).
                Posicionamento::Pedido ped;
                ped.tamanho = w->size();
                // The frame margins are the frame minus the client geometry: a client area at
                // 300,130 inside a frame at 295,100 gives a left margin of 5 and a top margin of
                // 30.
                ped.moldura = QMargins(w->geometry().left() - moldura.left(),
                                       w->geometry().top() - moldura.top(),
                                       moldura.right() - w->geometry().right(),
                                       moldura.bottom() - w->geometry().bottom());
                ped.referencia = molduraDe(ref);
                ped.area = area;
                // calcular returns the frame the window should have; the centres may differ by 40
                // in Manhattan distance, so an offset of 25 horizontally and 10 vertically (35)
                // still passes.
                const QRect esperado = Posicionamento::calcular(ped);
                EXPECT_LE((moldura.center() - esperado.center()).manhattanLength(), 40)
                    << texto(moldura) << " esperado " << texto(esperado) << " sobre "
                    << texto(ped.referencia) << " janela " << texto(w->geometry());
            }
        }
        // The main window comes up in several page cases, and each of them checks its status bar
        // and minimum height.
        if (w == m) {
            // A barra de status da janela principal inteira na tela.
            QStatusBar* sb = m->statusBar();
            // The status bar's rectangle in global coordinates, so it can be compared with the
            // available area.
            const QRect r(sb->mapToGlobal(QPoint(0, 0)), sb->size());
            EXPECT_TRUE(sb->isVisible());
            EXPECT_TRUE(area.contains(r)) << texto(r);
            // O mínimo da página cabe: senão a janela cresceria além da tela.
            EXPECT_LE(m->minimumSizeHint().height(), area.height())
                << m->minimumSizeHint().height();
        }

        // Captures the screen while the window is still shown.
        fotografar(++numero, QString::fromUtf8(c.nome));
        // Each dialog is hidden before the next case so windows do not pile up; the main window
        // stays shown because the other windows are centred on it.
        if (w != m)
            w->hide();
    }
    // The actions window and the outbox belong to the Partida, not to criadas, so they are closed
    // and hidden here.
    if (QWidget* acoes = p.frmCaixaSaida->janelaAcoes())
        acoes->close();
    p.frmCaixaSaida->hide();
}

// Os nomes das linhas que a página "Serviços online" edita são os que as outras partes leem.
TEST(ServicosOnlineNoPrograma, chavesSaoAsQueAsPartesLeem) {
    // Each key that other parts read must resolve to an entry in ServicosOnline; a null result
    // means the settings page has no line for that key, and the key is printed with the failure.
    for (const char* chave :
         {ConfiguracoesDescadastramento::kLinkServico, ProvedoresSmtp::kLinkSmtpGmail,
          ProvedoresSmtp::kLinkSmtpYahoo, ProvedoresSmtp::kLinkSmtpBol,
          ProvedoresSmtp::kLinkPaginaGmail, ProvedoresSmtp::kLinkPaginaYahoo})
        EXPECT_NE(ServicosOnline::endereco(QString::fromLatin1(chave)), nullptr) << chave;
}
