// O editor da mensagem com uma newsletter de 2 MB (tabelas aninhadas, estilos em linha,
// 200 imagens), comparado na mesma execução com o motor web puro:
//
//   1. trocar visual → código-fonte → visual, cada troca contra carregar o mesmo arquivo
//      num QWebEngineView sem nada (meta: no máximo 1,5 ×);
//   2. o custo da atualização da barra (a cada 1 s) na linha da interface (meta: < 5 ms);
//   3. da partida do processo até a janela principal aparecer, contra uma janela vazia do
//      Qt Widgets (meta: no máximo 3 ×), e se o motor web ainda não subiu nessa hora.
//
// Uso: bench_editor [repeticoes]

#include "app/Partida.h"
#include "compose/ui/EditorDocumento.h"
#include "compose/ui/PaginaMensagem.h"
#include "compose/ui/TfrHTMLEditor.h"
#include "core/Pasta.h"
#include "core/ui/Aparencia.h"
#include "core/ui/TfrmMain.h"
#include "core/ui/VexiloApplication.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QMainWindow>
#include <QPainter>
#include <QPlainTextEdit>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <QVBoxLayout>
#include <QWebEnginePage>
#include <QWebEngineScript>
#include <QWebEngineView>
#include <QWindow>
#include <algorithm>
#include <cstdio>

namespace {

void ambientePadrao() {
    auto padrao = [](const char* nome, const char* valor) {
        if (qEnvironmentVariableIsEmpty(nome))
            qputenv(nome, QByteArray(valor));
    };
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        padrao("QT_QPA_PLATFORM", "offscreen");
    padrao("QTWEBENGINE_DISABLE_SANDBOX", "1");
    padrao("QTWEBENGINE_CHROMIUM_FLAGS", "--disable-gpu");
}

double mediana(QList<double> v) {
    std::sort(v.begin(), v.end());
    return v.isEmpty() ? 0 : v.at(v.size() / 2);
}

// Uma newsletter de verdade: moldura centralizada, um bloco por produto com imagem,
// título, parágrafos com estilos em linha e botão, tabelas dentro de tabelas.
QString newsletter(const QString& pastaImagens, int imagens, qsizetype tamanho) {
    QString h = QStringLiteral(
        "<!DOCTYPE html PUBLIC \"-//W3C//DTD XHTML 1.0 Transitional//EN\" "
        "\"http://www.w3.org/TR/xhtml1/DTD/xhtml1-transitional.dtd\">\n"
        "<html><head><meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\">\n"
        "<title>Ofertas da semana</title><style>td{font-family:Arial}.btn:hover{opacity:.9}"
        "</style></head>\n<body style=\"margin:0;background:#eeeeee\">\n"
        "<!-- Tabela base -->\n<table width=\"100%\" cellpadding=\"0\" cellspacing=\"0\" "
        "border=\"0\"><tr><td align=\"center\"><table width=\"640\" cellpadding=\"0\" "
        "cellspacing=\"0\" border=\"0\" style=\"background:#ffffff\">\n");
    const QString paragrafo = QStringLiteral(
        "<p style=\"margin:0 0 12px 0;font-size:15px;line-height:22px;color:#444444;"
        "font-family:Arial,Helvetica,sans-serif\">Olá [[nome]], a promoção desta semana vale "
        "até domingo: frete grátis para todo o Brasil nas compras acima de R$ 99,00 e "
        "parcelamento em até 10 vezes sem juros no cartão.</p>\n");
    // o texto de cada bloco é ajustado para as imagens pedidas somarem o tamanho pedido
    const qsizetype fixo = 900;
    const int paragrafos = int(qMax<qsizetype>(1, (tamanho / imagens - fixo) / paragrafo.size()));
    for (int n = 1; n <= imagens; ++n) {
        h += QStringLiteral(
                 "<tr><td style=\"padding:10px 20px;border-bottom:1px solid #dddddd\">"
                 "<table width=\"100%\" cellpadding=\"0\" cellspacing=\"0\" border=\"0\"><tr>"
                 "<td width=\"180\" valign=\"top\" style=\"padding-right:12px\">"
                 "<a href=\"https://loja.exemplo.com.br/p/%1?c=[[codigo]]\"><img src=\"%2/%1.png\" "
                 "width=\"180\" height=\"120\" alt=\"Produto %1\" style=\"display:block;border:0\">"
                 "</a></td><td valign=\"top\"><h3 style=\"margin:0 0 8px 0;font-size:18px;"
                 "color:#0b4f8a\">Produto %1</h3>\n")
                 .arg(n)
                 .arg(QUrl::fromLocalFile(pastaImagens).toString());
        for (int k = 0; k < paragrafos; ++k)
            h += paragrafo;
        h += QStringLiteral(
            "<table cellpadding=\"0\" cellspacing=\"0\" border=\"0\"><tr><td style=\"background:"
            "#000D3C;border-radius:4px\"><a class=\"btn\" href=\"https://loja.exemplo.com.br/c\" "
            "style=\"color:#FFFFFF;text-decoration:none;padding:10px 18px;display:block\">"
            "Comprar</a></td></tr></table></td></tr></table></td></tr>\n");
    }
    h += QStringLiteral("</table></td></tr></table>\n</body></html>\n");
    return h;
}

// Espera um sinal ou o tempo acabar.
template <typename Emissor, typename Sinal> bool esperar(Emissor* e, Sinal s, int ms = 60000) {
    QEventLoop laco;
    QTimer limite;
    limite.setSingleShot(true);
    QObject::connect(&limite, &QTimer::timeout, &laco, &QEventLoop::quit);
    bool veio = false;
    QObject::connect(e, s, &laco, [&] {
        veio = true;
        laco.quit();
    });
    limite.start(ms);
    laco.exec();
    return veio;
}

// Uma conversa vazia com o motor: volta quando ele terminou o que tinha na fila (o
// documento escrito está montado e desenhado).
void esperarMotorLivre(QWebEnginePage* p) {
    EditorDocumento d(p);
    d.executar(QStringLiteral("document.body ? document.body.offsetHeight : 0;"));
}

int medirEditor(int repeticoes) {
    QTemporaryDir dir;
    QDir().mkpath(dir.filePath(QStringLiteral("img")));
    for (int n = 1; n <= 200; ++n) {
        QImage img(180, 120, QImage::Format_RGB32);
        img.fill(QColor::fromHsv((n * 37) % 360, 90, 230));
        QPainter g(&img);
        g.drawText(img.rect(), Qt::AlignCenter, QStringLiteral("Produto %1").arg(n));
        g.end();
        img.save(dir.filePath(QStringLiteral("img/%1.png").arg(n)));
    }
    const QString html = newsletter(dir.filePath(QStringLiteral("img")), 200, 2 * 1024 * 1024);
    const QString arquivo = dir.filePath(QStringLiteral("newsletter.htm"));
    {
        QFile f(arquivo);
        f.open(QIODevice::WriteOnly);
        f.write(html.toUtf8());
    }
    std::printf("newsletter: %.2f MB, 200 imagens\n", html.toUtf8().size() / 1048576.0);
    Pasta::definir(dir.path());

    // referência: o motor puro carregando o arquivo
    QWebEngineView puro;
    puro.resize(900, 700);
    puro.show();
    QList<double> tPuro;
    for (int i = 0; i <= repeticoes; ++i) {
        puro.setHtml(QStringLiteral("<p>vazio</p>"));
        esperar(&puro, &QWebEngineView::loadFinished);
        QElapsedTimer t;
        t.start();
        puro.load(QUrl::fromLocalFile(arquivo));
        esperar(&puro, &QWebEngineView::loadFinished);
        esperarMotorLivre(puro.page());
        if (i > 0) // a primeira aquece o motor
            tPuro << t.nsecsElapsed() / 1e6;
    }
    puro.hide();

    QWidget janela;
    janela.resize(900, 700);
    auto* v = new QVBoxLayout(&janela);
    auto* ed = new TfrHTMLEditor(&janela);
    v->addWidget(ed);
    janela.show();
    if (!ed->garantirMotor()) {
        std::printf("o motor do editor não subiu\n");
        return 1;
    }
    ed->carregarFonte(html);
    esperarMotorLivre(ed->WebBrowser1->page());

    QList<double> tCodigo, tVisual, tVisualSemMudanca;
    for (int i = 0; i <= repeticoes; ++i) {
        QElapsedTimer t;
        t.start();
        ed->mudarAba(TfrHTMLEditor::abaCodigo);
        QCoreApplication::processEvents(); // a pintura do código-fonte colorido
        const double codigo = t.nsecsElapsed() / 1e6;

        // volta sem mudar nada: a visão visual já está em dia
        t.restart();
        ed->mudarAba(TfrHTMLEditor::abaHTML);
        esperarMotorLivre(ed->WebBrowser1->page());
        const double semMudanca = t.nsecsElapsed() / 1e6;

        // agora com uma mudança no código-fonte: o documento inteiro é reescrito
        ed->mudarAba(TfrHTMLEditor::abaCodigo);
        QTextCursor c(ed->mmoCode->document());
        c.movePosition(QTextCursor::End);
        c.insertText(QStringLiteral(" "));
        t.restart();
        ed->mudarAba(TfrHTMLEditor::abaHTML);
        esperarMotorLivre(ed->WebBrowser1->page());
        const double visual = t.nsecsElapsed() / 1e6;
        if (i > 0) {
            tCodigo << codigo;
            tVisual << visual;
            tVisualSemMudanca << semMudanca;
        }
    }
    const double puroMs = mediana(tPuro);
    std::printf("carregar o arquivo no motor puro:        %8.1f ms\n", puroMs);
    std::printf("visual -> código-fonte:                   %8.1f ms  (%.2f x)\n", mediana(tCodigo),
                mediana(tCodigo) / puroMs);
    std::printf("código-fonte alterado -> visual:          %8.1f ms  (%.2f x)\n", mediana(tVisual),
                mediana(tVisual) / puroMs);
    std::printf("código-fonte sem mudança -> visual:       %8.1f ms  (%.2f x)\n",
                mediana(tVisualSemMudanca), mediana(tVisualSemMudanca) / puroMs);

    // a barra: o cursor no meio do documento, 30 atualizações
    ed->documento()->executar(QStringLiteral(
        "(function(){var p=document.querySelectorAll('p')[500];var r=document.createRange();"
        "r.setStart(p.firstChild,10);r.collapse(true);var s=getSelection();s.removeAllRanges();"
        "s.addRange(r);})();"));
    QList<double> custo, volta;
    for (int i = 0; i < 30; ++i) {
        QElapsedTimer t;
        t.start();
        ed->updateDisplay();
        // a resposta chega pela fila; espera por ela sem contar a espera como custo
        QEventLoop laco;
        QTimer::singleShot(0, &laco, [&] {
            ed->documento()->executar(QStringLiteral("0;"));
            laco.quit();
        });
        laco.exec();
        volta << t.nsecsElapsed() / 1e6;
        custo << ed->custoUltimaAtualizacaoUs() / 1000.0;
    }
    std::printf("atualização da barra, na linha da interface: %6.2f ms por vez (ida e volta "
                "ao motor %.1f ms, sem bloquear)\n",
                mediana(custo), mediana(volta));
    return 0;
}

// ---------------------------------------------------------------------------- partida

// Filho: avisa na saída padrão quando a janela é exposta, e sai.
int filho(const QString& modo, int argc, char** argv) {
    QTemporaryDir dir;
    if (modo == QLatin1String("vazia")) {
        QApplication app(argc, argv);
        QMainWindow w;
        w.resize(1200, 760);
        w.show();
        QObject::connect(w.windowHandle(), &QWindow::visibleChanged, &app, [] {});
        QTimer espera;
        QObject::connect(&espera, &QTimer::timeout, &app, [&] {
            if (w.windowHandle() && w.windowHandle()->isExposed()) {
                std::printf("JANELA\n");
                std::fflush(stdout);
                app.quit();
            }
        });
        espera.start(0);
        return app.exec();
    }
    VexiloApplication app(argc, argv);
    app.setQuitOnLastWindowClosed(false);
    aplicarAparencia(app);
    Pasta::definir(dir.path());
    Partida partida({QStringLiteral("vexilo")});
    partida.mostrar();
    QTimer espera;
    QObject::connect(&espera, &QTimer::timeout, &app, [&] {
        QWindow* w = partida.frmMain->windowHandle();
        if (w && w->isExposed()) {
            espera.stop();
            auto* ed = partida.frmMain->findChild<TfrHTMLEditor*>();
            std::printf("JANELA motor=%s\n", ed && ed->WebBrowser1 ? "criado" : "ausente");
            std::fflush(stdout);
            app.quit();
        }
    });
    espera.start(0);
    return app.exec();
}

// Sem QApplication ainda (a medição da partida vem antes): o caminho vem de argv[0].
QString gPrograma;

double medirPartida(const QString& modo) {
    QProcess p;
    p.setProgram(gPrograma);
    p.setArguments({QStringLiteral("--filho"), modo});
    p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QElapsedTimer t;
    t.start();
    p.start();
    // O filho sai logo depois de avisar: a linha pode chegar junto com o fim do processo.
    while (true) {
        const bool rodando = p.state() != QProcess::NotRunning;
        if (rodando)
            p.waitForReadyRead(20);
        while (p.canReadLine()) {
            const QByteArray linha = p.readLine();
            if (linha.startsWith("JANELA")) {
                const double ms = t.nsecsElapsed() / 1e6;
                if (linha.contains("criado"))
                    std::printf("  (o motor já tinha subido quando a janela apareceu)\n");
                p.waitForFinished(30000);
                return ms;
            }
        }
        if (!rodando)
            break;
    }
    return -1;
}

} // namespace

int main(int argc, char** argv) {
    ambientePadrao();
    if (argc >= 3 && QByteArray(argv[1]) == "--filho")
        return filho(QString::fromLatin1(argv[2]), argc, argv);
    const int repeticoes = argc >= 2 ? qMax(1, atoi(argv[1])) : 5;
    gPrograma = QFileInfo(QString::fromLocal8Bit(argv[0])).absoluteFilePath();

    QList<double> vazia, vexilo;
    for (int i = 0; i <= repeticoes; ++i) {
        const double a = medirPartida(QStringLiteral("vazia"));
        const double b = medirPartida(QStringLiteral("vexilo"));
        if (i > 0) { // a primeira enche o cache de disco
            vazia << a;
            vexilo << b;
        }
    }
    std::printf("partida até a janela principal: Vexilo %.0f ms, janela vazia %.0f ms (%.2f x)\n",
                mediana(vexilo), mediana(vazia), mediana(vexilo) / mediana(vazia));

    QApplication app(argc, argv);
    return medirEditor(repeticoes);
}
