#include "Processos.h"
#include "Relogio.h"
#include "TfrmMain.h"
#include "Verificador.h"

#include <QApplication>
#include <QDir>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    // Roda escondido a maior parte do tempo; fechar a janela durante o reinício não
    // pode interromper a sequência no meio.
    app.setQuitOnLastWindowClosed(false);

    // Onde ficam as coisas. O Vexilo nos inicia sem argumentos, com a pasta do programa
    // como pasta de trabalho (que pode não ser a do executável, com --pasta ou
    // VEXILO_PASTA): o batimento é lido de lá, e o Vexilo novo começa lá. O executável
    // do Vexilo é procurado ao lado do nosso, porque é dali que o Vexilo nos inicia e
    // porque, com outra pasta de programa, lá não há executável nenhum.
    const QString pastaPrograma = QDir::currentPath();
    const QString executavelVexilo =
        QDir(QCoreApplication::applicationDirPath()).filePath(Verificador::nomeVexilo());

    ProcessosSistema processos;
    RelogioSistema relogio;
    Verificador verificador(pastaPrograma, executavelVexilo, processos, relogio);
    TfrmMain janela(verificador);
    QObject::connect(&verificador, &Verificador::terminou, &app, &QCoreApplication::quit,
                     Qt::QueuedConnection);
    return app.exec();
}
