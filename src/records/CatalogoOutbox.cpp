#include "records/CatalogoOutbox.h"

#include "core/ArquivoTexto.h"
#include "core/Notificador.h"
#include "core/Pasta.h"
#include "records/ArquivoConfig.h"
#include "records/NegConfig.h"
#include "records/NegFileData.h"

#include <QDir>
#include <QFileInfo>

namespace CatalogoOutbox {

namespace {
const QString kId = QStringLiteral("id");

// Acrescenta uma configuração que falta, grava e reabre. false quando não conseguiu.
bool acrescentar(NegConfig& config, const QString& id, const QString& linha) {
    if (config.gNegFileData.findLine(kId, id, true) >= 0)
        return false;
    config.gNegFileData.gFileData.append(linha);
    if (!config.gNegFileData.saveFileData()) {
        // Fica como está no disco; a próxima partida tenta de novo.
        config.gNegFileData.gFileData.removeLast();
        return false;
    }
    // Reabre do disco, para a memória ser exatamente o que ficou gravado.
    config.gNegFileData.openFile(config.gNegFileData.gFileDatapath);
    return true;
}
} // namespace

QStringList linhasIniciais() {
    // "procesoss" está assim desde a primeira versão; o texto é mantido igual para que
    // arquivos antigos e novos não difiram.
    return {
        QStringLiteral("#CONFIGURAÇÕES DA CAIXA DE SAÍDA:"),
        QStringLiteral("[id]1;[config]Quantidade de processos simultâneos;[value]2;[options]{p};"
                       "[notes]Informe o máximo de procesoss simultâneos usados para processar "
                       "as mensagens (entre 1 e 30);"),
        QStringLiteral("[id]2;[config]Estado da caixa de saída;[value]disponível;"
                       "[options]disponível,pausada;[notes]Se estiver disponível, sempre que uma "
                       "nova mensagem for enviada para a caixa de saída, será automaticamente "
                       "processada;"),
        linhaId3(),
    };
}

QString linhaId3() {
    return QStringLiteral("[id]3;[config]Pausa entre conexões (em segundos);[value]0;[options]{p};"
                          "[notes]Define um tempo mínimo até que uma nova conexão possa ser feita "
                          "na conta de envio;");
}

QString linhaId4() {
    return QStringLiteral("[id]4;[config]Evitar travamentos;[value]não;[options]sim,não;"
                          "[notes]Efetua um procedimento a cada ciclo de envio para evitar "
                          "travamentos no computador;");
}

QString nomeParaGuardar() {
    const QString base = Pasta::caminho(kNomeArquivo) + kSufixoIlegivel;
    QString nome = base;
    for (int n = 2; QFileInfo::exists(nome) || QFileInfo(nome).isSymLink(); ++n)
        nome = base + QStringLiteral("-%1").arg(n);
    return nome;
}

bool criarSeFaltar() {
    const QString caminho = Pasta::caminho(kNomeArquivo);
    const QFileInfo info(caminho);
    if (!info.exists() && !info.isSymLink())
        return ArquivoConfig::gravarLinhas(caminho, linhasIniciais());

    if (info.isFile()) {
        const ArquivoTexto::Conteudo c = ArquivoTexto::ler(caminho);
        if (c.ok) {
            // Vazio: não há nada a guardar, o arquivo só é escrito de novo.
            if (c.texto.trimmed().isEmpty())
                return ArquivoConfig::gravarLinhas(caminho, linhasIniciais());
            NegFileData registros;
            registros.gFileData = ArquivoTexto::separarLinhas(c.texto);
            for (int i = 0; i < registros.gFileData.size(); ++i)
                if (!registros.getLineValue(i, kId).trimmed().isEmpty())
                    return true; // serve (o que faltar, ajustaConfigs acrescenta)
        }
    }

    // Não abre, não é arquivo, ou não tem configuração nenhuma. O antigo é guardado, não
    // apagado: pode ter valores que o usuário queira ver.
    const QString guardado = nomeParaGuardar();
    if (!QDir().rename(caminho, guardado))
        return false; // fica como está; a abertura mostra o erro
    if (!ArquivoConfig::gravarLinhas(caminho, linhasIniciais()))
        return false;
    msgAviso(QStringLiteral("O arquivo de configurações da caixa de saída (%1) não pôde ser lido "
                            "e foi criado de novo com os valores padrão. O arquivo antigo foi "
                            "guardado como \"%2\".")
                 .arg(kNomeArquivo, QDir::toNativeSeparators(guardado)));
    return true;
}

bool abrir(NegConfig& config) {
    criarSeFaltar();
    return config.openConfig(kNomeArquivo);
}

Ajuste ajustaConfigs(NegConfig& config) {
    Ajuste a;
    a.id3 = acrescentar(config, QStringLiteral("3"), linhaId3());
    a.id4 = acrescentar(config, QStringLiteral("4"), linhaId4());
    return a;
}

bool criarOuAtualizar(NegConfig& config) {
    const bool aberto = abrir(config);
    if (aberto)
        ajustaConfigs(config);
    return aberto;
}

std::optional<int> quantidadeProcessos(const NegConfig& config) {
    bool ok = false;
    const int n = config.readConfigByID(QStringLiteral("1")).trimmed().toInt(&ok);
    if (!ok)
        return std::nullopt;
    return n;
}

bool quantidadeProcessosValida(const QString& texto, int* valor) {
    bool ok = false;
    const int n = texto.trimmed().toInt(&ok);
    if (!ok || n < 1 || n > 30)
        return false;
    if (valor)
        *valor = n;
    return true;
}

bool pausada(const NegConfig& config) {
    return config.readConfigByID(QStringLiteral("2")).trimmed() == QLatin1String("pausada");
}

QString textoEstado(bool pausada) {
    return pausada ? QStringLiteral("pausada") : QStringLiteral("disponível");
}

int pausaEntreConexoes(const NegConfig& config) {
    bool ok = false;
    const int n = config.readConfigByID(QStringLiteral("3")).trimmed().toInt(&ok);
    return ok ? n : 0;
}

bool evitarTravamentos(const NegConfig& config) {
    return config.readConfigByID(QStringLiteral("4")) == QLatin1String("sim");
}

} // namespace CatalogoOutbox
