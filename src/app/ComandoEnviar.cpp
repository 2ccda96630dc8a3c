#include "app/ComandoEnviar.h"

#include "core/NotificadorTerminal.h"
#include "core/Pasta.h"
#include "core/PedidoParada.h"
#include "core/TravaPasta.h"
#include "database/LogAtividade.h"
#include "database/TdtmBanco.h"
#include "exclusion/ConfiguracoesDescadastramento.h"
#include "exclusion/TdtmUnsubscribe.h"
#include "projeto/ArquivoProjeto.h"
#include "projeto/EnvioSemJanela.h"
#include "sending/RegistroCaixaSaidaBanco.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <cstring>

namespace {

bool ehAjuda(const char* a) {
    return std::strcmp(a, "--help") == 0 || std::strcmp(a, "-h") == 0 ||
           std::strcmp(a, "ajuda") == 0;
}

// O primeiro argumento que não é opção (pulando "--pasta DIR"), ou -1.
int posicaoComando(const QStringList& args) {
    for (int i = 1; i < args.size(); ++i) {
        const QString& a = args.at(i);
        if (a == QLatin1String("--pasta")) {
            ++i;
            continue;
        }
        if (!a.startsWith(QLatin1Char('-')))
            return i;
    }
    return -1;
}

// A pasta pedida por --pasta ou VEXILO_PASTA (vazia: a do executável).
QString pastaPedida(const QStringList& args) {
    for (int i = 1; i < args.size(); ++i) {
        if (args.at(i) == QLatin1String("--pasta") && i + 1 < args.size())
            return args.at(i + 1);
        if (args.at(i).startsWith(QLatin1String("--pasta=")))
            return args.at(i).mid(8);
    }
    return qEnvironmentVariable("VEXILO_PASTA");
}

} // namespace

namespace ComandoEnviar {

bool ehSemJanela(int argc, char** argv) {
    for (int i = 1; i < argc; ++i)
        if (ehAjuda(argv[i]))
            return true;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--pasta") == 0) {
            ++i;
            continue;
        }
        if (argv[i][0] != '-')
            return std::strcmp(argv[i], "enviar") == 0;
    }
    return false;
}

int executar(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    app.setApplicationName(QStringLiteral("Vexilo"));
    app.setOrganizationName(QStringLiteral("Vexilo"));
    SaidaPadrao saida;
    const QStringList args = app.arguments();
    for (const QString& a : args.mid(1))
        if (ehAjuda(a.toLocal8Bit().constData())) {
            saida.saida(ArgumentosEnvio::ajuda());
            return EnvioSemJanela::kSaidaOk;
        }

    QStringList resto = args.mid(1);
    const int comando = posicaoComando(args);
    if (comando > 0)
        resto.removeAt(comando - 1);
    QString erro;
    std::optional<OpcoesEnvio> opcoes = ArgumentosEnvio::interpretar(resto, erro);
    if (!opcoes) {
        saida.erro(QStringLiteral("Erro: ") + erro);
        return EnvioSemJanela::kSaidaEntrada;
    }
    // A janela cria a pasta que não existe; sem janela, uma pasta que não existe é quase
    // sempre um caminho digitado errado no cron.
    const QString pasta = pastaPedida(args);
    if (!pasta.isEmpty() && !QFileInfo(pasta).isDir()) {
        saida.erro(QStringLiteral("Erro: a pasta do programa \"%1\" não existe (--pasta ou "
                                  "VEXILO_PASTA).")
                       .arg(QDir::toNativeSeparators(pasta)));
        return EnvioSemJanela::kSaidaEntrada;
    }
    // Os caminhos da linha de comando valem a partir de onde o comando foi dado.
    const QString projeto = QFileInfo(opcoes->projeto).absoluteFilePath();
    if (!opcoes->lista.isEmpty())
        opcoes->lista = QFileInfo(opcoes->lista).absoluteFilePath();
    if (!QFileInfo(projeto).isFile()) {
        saida.erro(QStringLiteral("Erro: o projeto \"%1\" não existe.")
                       .arg(QDir::toNativeSeparators(opcoes->projeto)));
        return EnvioSemJanela::kSaidaEntrada;
    }

    Pasta::inicializar(args);
    TravaPasta trava;
    if (!trava.tomar(Pasta::programa(), TravaPasta::Modo::Envio)) {
        saida.erro(QStringLiteral("Erro: ") + trava.motivo());
        return EnvioSemJanela::kSaidaEntrada;
    }

    QString erroProjeto;
    const std::optional<ConteudoProjeto> conteudo =
        ArquivoProjeto::lerProjeto(projeto, erroProjeto);
    if (!conteudo) {
        saida.erro(QStringLiteral("Erro: o projeto \"%1\" não pôde ser lido: %2")
                       .arg(QDir::toNativeSeparators(projeto), erroProjeto));
        return EnvioSemJanela::kSaidaEntrada;
    }

    NotificadorTerminal notificador(saida);
    instalarNotificador(&notificador);
    int codigo = EnvioSemJanela::kSaidaEntrada;
    {
        // Os módulos que o envio usa, na ordem da partida do programa: banco, log, listas
        // de exclusão, descadastramento. Sem janela, sem verificador, sem limpeza de memória.
        TdtmBanco banco;
        banco.DataModuleCreate();
        LogAtividade::instancia()->lerConfig();
        TdtmUnsubscribe listas;
        ConfiguracoesDescadastramento descadastramento;
        descadastramento.loadConfigs();
        RegistroCaixaSaidaBanco registro(listas);
        EnvioSemJanela envio(*opcoes, listas, descadastramento, &registro, notificador, saida);
        // Ctrl+C ou o fim do tempo do cron: a preparação para depois do grupo atual, cada
        // processo de envio termina o arquivo que tem, e o resumo sai assim mesmo.
        PedidoParada::ligar(&envio, [&envio] { envio.interromper(); });
        codigo = envio.executar(*conteudo, QFileInfo(projeto).fileName());
    }
    instalarNotificador(nullptr);
    return codigo;
}

} // namespace ComandoEnviar
