#include "projeto/EnvioSemJanela.h"

#include "compose/CLNegGrid.h"
#include "compose/FormatosMensagem.h"
#include "core/ArquivoTexto.h"
#include "core/NotificadorTerminal.h"
#include "core/Pasta.h"
#include "core/Util.h"
#include "exclusion/ConfiguracoesDescadastramento.h"
#include "exclusion/TdtmUnsubscribe.h"
#include "lists/EscolhaArquivos.h"
#include "lists/HistoricoListas.h"
#include "lists/ImportacaoLista.h"
#include "lists/LeitorArquivoTexto.h"
#include "lists/ListaTrabalho.h"
#include "records/LastConfigs.h"
#include "sending/ArquivoContas.h"
#include "sending/CLConta.h"
#include "sending/CLNegEmail.h"
#include "sending/CaixaPreparacaoControlador.h"
#include "sending/Campanha.h"
#include "sending/ConfigEnvio.h"
#include "sending/EnvioCampanha.h"
#include "sending/PreparacaoCampanha.h"
#include "tracking/ConfigRastreamento.h"

#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMutex>
#include <QMutexLocker>
#include <QSet>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <atomic>

// ------------------------------------------------------------------ argumentos

namespace ArgumentosEnvio {

QString ajuda() {
    return QStringLiteral(
        "Uso:\n"
        "  vexilo [--pasta PASTA]\n"
        "      Abre o Vexilo (janela).\n"
        "  vexilo enviar PROJETO.zip [--lista LISTA] [--agrupar N] [--lista-exclusao NOME]\n"
        "                [--sem-rastreamento] [--esperar] [--pasta PASTA]\n"
        "      Envia a campanha de um projeto sem abrir janela (terminal, cron): prepara as\n"
        "      mensagens na caixa de saída, com as contas, as listas de exclusão e as\n"
        "      configurações da pasta do programa.\n"
        "  vexilo --help\n"
        "      Mostra este texto.\n"
        "\n"
        "Opções de \"enviar\":\n"
        "  --lista LISTA           usa esta lista de destinatários no lugar da do projeto\n"
        "                          (.txt, .csv, .xls, .xlsx ou .ods)\n"
        "  --agrupar N             N destinatários por mensagem, em cópia oculta (modo\n"
        "                          TURBO, sem campos personalizados); padrão 1\n"
        "  --lista-exclusao NOME   não envia para quem está nesta lista de exclusão\n"
        "                          (\"Todas\" = todas as listas); sem ela, vale a escolha\n"
        "                          guardada pela janela \"Enviar e-mail\"\n"
        "  --sem-rastreamento      mensagens sem rastreamento de aberturas e cliques\n"
        "  --esperar               entrega as mensagens antes de terminar, até a caixa de\n"
        "                          saída esvaziar ou todas as contas esperarem a próxima\n"
        "                          janela; sem ela, a entrega fica para o Vexilo\n"
        "  --pasta PASTA           a pasta do programa (ou a variável VEXILO_PASTA)\n"
        "\n"
        "Códigos de saída: 0 tudo enviado ou enfileirado como pedido; 1 entrada com problema\n"
        "ou pasta em uso (nada foi feito); 2 erros na gravação ou na entrega.\n");
}

std::optional<OpcoesEnvio> interpretar(const QStringList& argumentos, QString& erro) {
    OpcoesEnvio o;
    QSet<QString> vistas;
    bool temProjeto = false;
    for (int i = 0; i < argumentos.size(); ++i) {
        QString a = argumentos.at(i);
        QString valor;
        bool temValor = false;
        if (a.startsWith(QLatin1String("--")) && a.contains(QLatin1Char('='))) {
            valor = a.section(QLatin1Char('='), 1);
            a = a.section(QLatin1Char('='), 0, 0);
            temValor = true;
        }
        auto pegarValor = [&]() -> bool {
            if (temValor)
                return true;
            if (i + 1 < argumentos.size() &&
                !argumentos.at(i + 1).startsWith(QLatin1String("--"))) {
                valor = argumentos.at(++i);
                return true;
            }
            erro = QStringLiteral("Falta o valor da opção %1.").arg(a);
            return false;
        };
        const bool comValor = a == QLatin1String("--lista") || a == QLatin1String("--agrupar") ||
                              a == QLatin1String("--lista-exclusao") ||
                              a == QLatin1String("--pasta");
        const bool semValor =
            a == QLatin1String("--sem-rastreamento") || a == QLatin1String("--esperar");
        if (comValor || semValor) {
            if (vistas.contains(a)) {
                erro = QStringLiteral("A opção %1 apareceu mais de uma vez.").arg(a);
                return std::nullopt;
            }
            vistas.insert(a);
        }
        if (semValor && temValor) {
            erro = QStringLiteral("A opção %1 não leva valor.").arg(a);
            return std::nullopt;
        }
        if (comValor && !pegarValor())
            return std::nullopt;
        if (comValor && valor.trimmed().isEmpty()) {
            erro = QStringLiteral("O valor da opção %1 está vazio.").arg(a);
            return std::nullopt;
        }

        if (a == QLatin1String("--pasta")) {
            continue; // já usada na escolha da pasta do programa
        } else if (a == QLatin1String("--lista")) {
            o.lista = valor;
        } else if (a == QLatin1String("--agrupar")) {
            bool ok = false;
            const int n = valor.trimmed().toInt(&ok);
            if (!ok || n < 1 || n > kMaxAgrupar) {
                erro = QStringLiteral("--agrupar precisa de um número inteiro de 1 a %1 "
                                      "(recebido: \"%2\").")
                           .arg(formatarMilharZero(kMaxAgrupar), valor);
                return std::nullopt;
            }
            o.agrupar = n;
        } else if (a == QLatin1String("--lista-exclusao")) {
            o.listaExclusao = valor.trimmed();
        } else if (a == QLatin1String("--sem-rastreamento")) {
            o.semRastreamento = true;
        } else if (a == QLatin1String("--esperar")) {
            o.esperar = true;
        } else if (a.startsWith(QLatin1Char('-')) && a.size() > 1) {
            erro = QStringLiteral("Opção desconhecida: \"%1\". Veja \"vexilo --help\".").arg(a);
            return std::nullopt;
        } else if (temProjeto) {
            erro = QStringLiteral("Argumento a mais: \"%1\" (o projeto já é \"%2\").")
                       .arg(a, o.projeto);
            return std::nullopt;
        } else {
            o.projeto = a;
            temProjeto = true;
        }
    }
    if (!temProjeto || o.projeto.trimmed().isEmpty()) {
        erro = QStringLiteral("Falta o arquivo do projeto: vexilo enviar PROJETO.zip [opções]. "
                              "Veja \"vexilo --help\".");
        return std::nullopt;
    }
    return o;
}

} // namespace ArgumentosEnvio

// ------------------------------------------------------------------ a mensagem

QString FonteMensagemProjeto::codigoFonte() {
    return ArquivoTexto::decodificar(gProjeto.mensagemHtml);
}

QString FonteMensagemProjeto::versaoTexto() {
    return gProjeto.mensagemTexto ? ArquivoTexto::decodificar(*gProjeto.mensagemTexto) : QString();
}

QStringList FonteMensagemProjeto::anexos() {
    QStringList r;
    if (gProjeto.anexos)
        for (const QString& l :
             ArquivoTexto::decodificar(*gProjeto.anexos).split(QLatin1Char('\n')))
            // As imagens embutidas de uma preparação anterior não são anexos.
            if (!l.trimmed().isEmpty() &&
                !l.trimmed().startsWith(QLatin1String("cid:"), Qt::CaseInsensitive))
                r << l.trimmed();
    return r;
}

EntradaPreparacao::Conversor FonteMensagemProjeto::conversorAcentos() const {
    return &FormatosMensagem::convertToHTML;
}

// ------------------------------------------------------------------ a caixa de saída

namespace {

// Sem janelas de escolher arquivo: a importação aqui nunca pergunta onde.
class SemEscolha : public EscolhaArquivos {
public:
    QStringList abrir(const QString&, const QString&, const QStringList&, bool) override {
        return {};
    }
    QString salvar(const QString&, const QString&, const QStringList&) override { return {}; }
};

QString absoluto(const QString& caminho) {
    return QFileInfo(caminho).isAbsolute() ? caminho : Pasta::caminho(caminho);
}

bool legivel(const QString& caminho) {
    const QFileInfo f(absoluto(caminho));
    return f.isFile() && f.isReadable();
}

int contarContasAtivas() {
    // Como a caixa de saída conta: a primeira linha de cada endereço, só as ativas.
    QSet<QString> vistos;
    int n = 0;
    for (const QString& linha : ArquivoContas::lerLinhas()) {
        const QString email = ArquivoContas::primeiroCampo(linha);
        if (email.isEmpty() || vistos.contains(email))
            continue;
        vistos.insert(email);
        CLConta c;
        c.carregarLinha(linha);
        if (c.ativa())
            ++n;
    }
    return n;
}

QString numero(qint64 n) {
    return formatarMilharZero(n);
}

} // namespace

// O que a entrega contou para o resumo. Fica fora da caixa de saída: um processo que
// termina o último arquivo enquanto a caixa é desfeita ainda encontra onde contar.
struct EnvioSemJanela::Contagem {
    mutable QMutex trava;
    std::atomic<quint64> processados{0}; // arquivos que um processo terminou
    quint64 relatos = 0;
    int erros = 0;
    int enviados = 0; // destinatários aceitos, de qualquer campanha
    // As entregas aceitas (nome do arquivo, destinatários aceitos): o código da campanha
    // só se sabe no fim da preparação, e a entrega começa antes (depois da 501ª).
    QList<QPair<QString, int>> entregas;

    struct Copia {
        quint64 processados = 0;
        quint64 relatos = 0;
        int erros = 0;
        int enviados = 0;
    };
    Copia copia() const {
        QMutexLocker l(&trava);
        return {processados.load(), relatos, erros, enviados};
    }
};

// A caixa de saída de sempre, com três diferenças que só valem sem janela: os campos da
// campanha (nome do remetente, resposta) vêm do projeto e não da página "Mensagem"; os
// relatos dos processos são contados para o resumo; e os arquivos que os processos
// terminam são contados, para saber quando o distribuidor já não tem o que entregar.
class EnvioSemJanela::Caixa : public ControladorCaixaSaida {
public:
    Caixa(const PeriodosCaixaSaida& periodos, RegistroCaixaSaida* registro,
          const CamposCampanha& campos, Contagem& contagem)
        : ControladorCaixaSaida(nullptr, periodos, {}, registro), gCampos(campos),
          gContagem(contagem) {}
    ~Caixa() override { encerrarProcessos(); }

    // Para o distribuidor e espera cada processo terminar o arquivo que tem (o relato dele
    // ainda é contado aqui). Os arquivos que ninguém pegou ficam na caixa.
    void encerrarProcessos() {
        acordarParaParar();
        processoDeletar(qtdProcessos());
    }

    CamposCampanha campanha() const override { return gCampos; }

    // Com a trava da caixa segura: só conta.
    void processoLivre() override {
        ++gContagem.processados;
        ControladorCaixaSaida::processoLivre();
    }

    void relatar(const RelatoEnvio& relato) override {
        {
            QMutexLocker l(&gContagem.trava);
            ++gContagem.relatos;
            if (relato.erro)
                ++gContagem.erros;
            if (relato.temEntrega) {
                gContagem.enviados += relato.entrega.log.qtd;
                gContagem.entregas.append({relato.entrega.arquivo, relato.entrega.log.qtd});
            }
        }
        ControladorCaixaSaida::relatar(relato);
    }

private:
    CamposCampanha gCampos;
    Contagem& gContagem;
};

// Tudo o que a preparação vai ler, montado e conferido antes de qualquer efeito.
struct EnvioSemJanela::Entrada {
    ListaTrabalho lista;
    Campanha campanha;
    EntradaPreparacao preparacao;
    // Os arquivos que vieram dentro do projeto e não existem aqui: postos numa pasta
    // temporária (a preparação os embute em cada mensagem; depois dela não são mais lidos).
    std::unique_ptr<QTemporaryDir> levados;
};

EnvioSemJanela::EnvioSemJanela(OpcoesEnvio opcoes, TdtmUnsubscribe& listas,
                               ConfiguracoesDescadastramento& descadastramento,
                               RegistroCaixaSaida* registro, NotificadorTerminal& notificador,
                               SaidaTerminal& saida, QObject* parent)
    : QObject(parent), gOpcoes(std::move(opcoes)), gListas(listas),
      gDescadastramento(descadastramento), gRegistro(registro), gNotificador(notificador),
      gSaida(saida), gContagem(std::make_unique<Contagem>()) {}

EnvioSemJanela::~EnvioSemJanela() = default;

int EnvioSemJanela::falhaEntrada(const QString& mensagem) {
    gSaida.erro(QStringLiteral("Erro: ") + mensagem);
    return kSaidaEntrada;
}

void EnvioSemJanela::interromper() {
    gInterromper = true;
    if (gPreparacao)
        gPreparacao->cancelar();
    if (gLaco)
        gLaco->quit();
}

// ------------------------------------------------------------------ a entrada

bool EnvioSemJanela::carregarLista(const ConteudoProjeto& projeto, Entrada& e) {
    HistoricoListas historico;
    SemEscolha escolha;
    ImportacaoLista importacao(e.lista, historico, escolha);
    gNotificador.zerarErros();
    // Uma lista sem "#" nem e-mail na primeira linha faz a importação perguntar se ela é
    // de títulos: sem ninguém para responder, sim (não há endereço nela).
    const int respostaAntes = gNotificador.resposta;
    gNotificador.resposta = mrSim;
    bool ok = true;
    // Como abrir um arquivo no lugar da lista: a lista começa zerada.
    e.lista.gridZerar();
    if (gOpcoes.lista.isEmpty()) {
        importacao.colarCheck(ArquivoTexto::decodificar(projeto.destinatarios));
    } else {
        const QString arquivo = absoluto(gOpcoes.lista);
        const QString nome = arquivo.toLower();
        if (!QFileInfo(arquivo).isFile()) {
            gSaida.erro(QStringLiteral("Erro: a lista \"%1\" (--lista) não existe.")
                            .arg(QDir::toNativeSeparators(gOpcoes.lista)));
            ok = false;
        } else if (nome.endsWith(QLatin1String(".xls")) || nome.endsWith(QLatin1String(".xlsx")) ||
                   nome.endsWith(QLatin1String(".ods"))) {
            ok = importacao.openExcelToGrid(arquivo);
        } else {
            LeitorArquivoTexto leitor;
            QString texto;
            if (!leitor.abrir(arquivo) || !leitor.lerTudo(texto)) {
                gSaida.erro(QStringLiteral("Erro: ") + leitor.erro());
                ok = false;
            } else {
                importacao.colarCheck(texto);
            }
        }
    }
    gNotificador.resposta = respostaAntes;
    if (ok && gNotificador.qtdErros() > 0)
        ok = false;
    if (!ok && !gOpcoes.lista.isEmpty())
        gSaida.erro(QStringLiteral("A lista \"%1\" não pôde ser lida; nada foi enviado.")
                        .arg(QDir::toNativeSeparators(gOpcoes.lista)));
    return ok;
}

bool EnvioSemJanela::montarEntrada(const ConteudoProjeto& projeto, Entrada& e) {
    // Os campos da campanha do projeto (lastconfigs.txt), lidos pelo mesmo leitor do
    // arquivo de trabalho, numa cópia temporária: o da pasta do programa não é tocado.
    CamposCampanha campos;
    {
        QTemporaryDir tmp;
        const QString arquivo = tmp.filePath(QStringLiteral("lastconfigs.txt"));
        QFile f(arquivo);
        if (!tmp.isValid() || !f.open(QIODevice::WriteOnly) ||
            f.write(projeto.configuracoes) != projeto.configuracoes.size()) {
            gSaida.erro(QStringLiteral("Erro: não foi possível criar uma pasta temporária para "
                                       "ler o projeto."));
            return false;
        }
        f.close();
        LastConfigs::ler(campos, arquivo);
    }
    e.campanha.definir(campos);

    if (!carregarLista(projeto, e))
        return false;

    // As conferências de "Enviar agora". Um ajuste de coluna que lá pede um novo clique
    // aqui vale na hora: a conferência roda de novo sobre a lista ajustada.
    gNotificador.zerarErros();
    const int contas = contarContasAtivas();
    EnvioCampanha::Conferencia c = EnvioCampanha::conferir(&e.lista, e.campanha, contas);
    if (!c.prosseguir && gNotificador.qtdErros() == 0 &&
        e.lista.cabecalho(ListaTrabalho::colBase).toLower() == QLatin1String("#email")) {
        gSaida.saida(QStringLiteral("A coluna dos e-mails foi ajustada só para este envio; a "
                                    "lista do projeto não muda."));
        c = EnvioCampanha::conferir(&e.lista, e.campanha, contas);
    }
    if (!c.prosseguir) {
        if (gNotificador.qtdErros() == 0)
            gSaida.erro(QStringLiteral("Erro: a lista de destinatários não pôde ser conferida."));
        return false;
    }
    campos = e.campanha.instantaneo();

    // O que o diálogo "Enviar e-mail" propõe, como ele guardou da última vez, com as
    // opções da linha de comando por cima.
    const ConfigEnvio cfgEnvio = ConfigEnvio::ler();
    EscolhasEnvio escolhas;
    escolhas.rastreamento = ConfigRastreamento::ler();
    if (gOpcoes.semRastreamento)
        escolhas.rastreamento.ativo = false;
    escolhas.usarDescadastramento = gDescadastramento.gUsarLink;
    if (gOpcoes.listaExclusao) {
        const QString nome = *gOpcoes.listaExclusao;
        escolhas.usarExclusao = true;
        if (nome.compare(QLatin1String("Todas"), Qt::CaseInsensitive) != 0) {
            escolhas.idExclusao = gListas.getIDBlackList(nome);
            if (escolhas.idExclusao <= 0) {
                QStringList nomes{QStringLiteral("Todas")};
                for (const RegistroLista& l : gListas.listas())
                    nomes << l.nome;
                gSaida.erro(QStringLiteral("Erro: a lista de exclusão \"%1\" (--lista-exclusao) "
                                           "não existe. Listas: %2.")
                                .arg(nome, nomes.join(QStringLiteral(", "))));
                return false;
            }
        }
    } else {
        escolhas.usarExclusao = cfgEnvio.usarExclusao;
        // Um nome guardado que não existe mais vale "Todas", como na janela.
        if (escolhas.usarExclusao && !cfgEnvio.nomeExclusao.trimmed().isEmpty())
            escolhas.idExclusao =
                std::max<qint64>(0, gListas.getIDBlackList(cfgEnvio.nomeExclusao));
    }
    FonteMensagemProjeto fonte(projeto);
    e.preparacao =
        EnvioCampanha::montarEntrada(fonte, campos, escolhas, gDescadastramento, gListas);
    return conferirArquivos(projeto, e);
}

bool EnvioSemJanela::conferirArquivos(const ConteudoProjeto& projeto, Entrada& e) {
    EntradaPreparacao& en = e.preparacao;
    // Os arquivos que viajaram com o projeto, quando não estão onde a mensagem e a lista
    // de anexos dizem (o projeto veio de outra máquina): numa pasta temporária, e os
    // caminhos apontam para lá.
    int n = 0;
    for (const ConteudoProjeto::ArquivoLevado& a : projeto.levados) {
        if (a.caminhoOriginal.isEmpty() || legivel(a.caminhoOriginal))
            continue;
        if (!e.levados) {
            e.levados = std::make_unique<QTemporaryDir>();
            if (!e.levados->isValid()) {
                gSaida.erro(QStringLiteral("Erro: não foi possível criar uma pasta temporária "
                                           "para os arquivos do projeto."));
                return false;
            }
        }
        QString nome = a.caminhoOriginal;
        nome = nome.mid(
            std::max(nome.lastIndexOf(QLatin1Char('/')), nome.lastIndexOf(QLatin1Char('\\'))) + 1);
        const QString pasta = e.levados->filePath(QString::number(++n));
        QDir().mkpath(pasta);
        const QString destino =
            QDir(pasta).filePath(nome.isEmpty() ? QStringLiteral("arquivo") : nome);
        QFile f(destino);
        if (!f.open(QIODevice::WriteOnly) || f.write(a.dados) != a.dados.size()) {
            gSaida.erro(QStringLiteral("Erro: não foi possível gravar \"%1\".").arg(destino));
            return false;
        }
        en.html.replace(a.caminhoOriginal, destino);
        for (QString& anexo : en.anexos)
            if (anexo == a.caminhoOriginal)
                anexo = destino;
    }

    // Um anexo ou uma imagem que não existe faria cada mensagem falhar na gravação: melhor
    // dizer qual é antes de começar.
    for (const QString& anexo : std::as_const(en.anexos))
        if (!legivel(anexo)) {
            gSaida.erro(QStringLiteral("Erro: o anexo \"%1\" do projeto não foi encontrado "
                                       "(ou não pode ser lido).")
                            .arg(QDir::toNativeSeparators(anexo)));
            return false;
        }
    if (en.formato != Campanha::fmSomenteTexto) {
        const CLNegEmail neg;
        for (const QString& l : neg.getImagePaths(en.html).split(QLatin1Char('\n'))) {
            const QString imagem = l.trimmed();
            if (!imagem.isEmpty() && !legivel(imagem)) {
                gSaida.erro(QStringLiteral("Erro: a imagem \"%1\" da mensagem não foi "
                                           "encontrada (ou não pode ser lida).")
                                .arg(QDir::toNativeSeparators(imagem)));
                return false;
            }
        }
    }
    return true;
}

std::optional<EntradaPreparacao> EnvioSemJanela::entradaPreparacao(const ConteudoProjeto& projeto) {
    Entrada e;
    if (!montarEntrada(projeto, e))
        return std::nullopt;
    return std::move(e.preparacao);
}

// ------------------------------------------------------------------ a execução

int EnvioSemJanela::executar(const ConteudoProjeto& projeto, const QString& nomeProjeto) {
    gResumo = {};
    Entrada e;
    if (!montarEntrada(projeto, e)) {
        gSaida.erro(QStringLiteral("Nada foi enviado (projeto \"%1\").").arg(nomeProjeto));
        return kSaidaEntrada;
    }
    if (gInterromper)
        return kSaidaEntrada;

    if (gOpcoes.esperar) {
        // A caixa começa antes da preparação, como no programa: ela pausa para as
        // primeiras mensagens e retoma depois da 501ª, e a entrega anda junto.
        PeriodosCaixaSaida p = gPeriodos;
        p.iniciarMs = std::max(p.iniciarMs, 3600 * 1000); // a partida é chamada aqui
        gCaixa = std::make_unique<Caixa>(p, gRegistro, e.campanha.instantaneo(), *gContagem);
        gCaixa->operacoesIniciais();
    }

    const int codigo = preparar(e);
    if (gOpcoes.esperar && !gInterromper)
        esperarEntrega();
    concluirResumo();
    escreverResumo(nomeProjeto);
    if (codigo != kSaidaOk)
        return codigo;
    if (gResumo.interrompido)
        return kSaidaEntrega;
    if (gResumo.falhas > 0 || gResumo.errosEntrega > 0)
        return kSaidaEntrega;
    return kSaidaOk;
}

int EnvioSemJanela::preparar(Entrada& e) {
    std::unique_ptr<CaixaPreparacaoControlador> adaptador;
    if (gCaixa)
        adaptador = std::make_unique<CaixaPreparacaoControlador>(*gCaixa);
    PreparacaoCampanha preparacao(e.lista, adaptador.get(), CLNegGrid::instancia());
    connect(&preparacao, &PreparacaoCampanha::processamento, this,
            [this](const QString& mensagem, const QString&) { gSaida.saida(mensagem); });
    gPreparacao = &preparacao;
    gNotificador.zerarErros();
    if (!preparacao.EnviaParaOutbox(e.preparacao, gOpcoes.agrupar)) {
        gPreparacao = nullptr;
        return falhaEntrada(QStringLiteral("a preparação não pôde começar."));
    }
    if (gInterromper)
        preparacao.cancelar();
    preparacao.esperar();
    gPreparacao = nullptr;
    const ResumoPreparacao& r = preparacao.ultimoResumo();
    gResumo.codigoProjeto = r.codigoProjeto;
    gResumo.mensagens = r.mensagens;
    gResumo.enfileirados = r.destinatarios;
    gResumo.excluidos = r.excluidos;
    gResumo.falhas = r.erros;
    gResumo.interrompido = r.cancelou || gInterromper;
    return r.erros > 0 ? kSaidaEntrega : kSaidaOk;
}

void EnvioSemJanela::esperarEntrega() {
    gResumo.esperou = true;
    Caixa& c = *gCaixa;
    // O fim: nenhum arquivo pego e o distribuidor deu duas voltas inteiras sem que um
    // processo terminasse um arquivo (caixa vazia, todas as contas esperando a próxima
    // janela, só novas tentativas marcadas, ou a caixa pausada). Ele é acordado a cada
    // olhada, para as voltas não esperarem os cinco segundos de quando falta conta. Um
    // processo que acabou de falhar descansa um pouco antes de pegar outro arquivo, já
    // sem nenhum pego: esse descanso também tem de passar sem novidade.
    quint64 processadosVistos = gContagem->copia().processados;
    quint64 relatosVistos = gContagem->copia().relatos;
    quint64 voltasVistas = c.voltas();
    QElapsedTimer desdeNovidade;
    desdeNovidade.start();
    const qint64 quieto =
        std::max(0, gPeriodos.pausaAposErroMs) + 2 * std::max(50, gIntervaloMs / 5);
    bool acabou = false;
    QEventLoop laco;
    gLaco = &laco;
    QTimer olhar;
    olhar.setInterval(std::max(50, gIntervaloMs / 5));
    QElapsedTimer desdeLinha;
    desdeLinha.start();
    connect(&olhar, &QTimer::timeout, &laco, [&] {
        const Contagem::Copia agora = gContagem->copia();
        const quint64 voltas = c.voltas();
        // A pausa entre conexões de uma conta é de segundos: não é o fim.
        if (c.qtdReservados() == 0 && !c.pausaEmSegundos() &&
            agora.processados == processadosVistos && agora.relatos == relatosVistos &&
            voltas >= voltasVistas + 2 && desdeNovidade.elapsed() >= quieto) {
            acabou = true;
            laco.quit();
            return;
        }
        if (agora.processados != processadosVistos || agora.relatos != relatosVistos ||
            c.qtdReservados() != 0) {
            processadosVistos = agora.processados;
            relatosVistos = agora.relatos;
            voltasVistas = voltas;
            desdeNovidade.restart();
        }
        c.acordarApoio();
        if (desdeLinha.elapsed() >= gIntervaloMs) {
            desdeLinha.restart();
            gSaida.saida(
                QStringLiteral("Entrega: %1 destinatário(s) enviados, %2 erro(s), %3 "
                               "mensagem(ns) na caixa de saída")
                    .arg(numero(agora.enviados), numero(agora.erros), numero(c.qtdAguardando())));
        }
    });
    c.updateStatus();
    c.acordarApoio();
    olhar.start();
    if (!gInterromper)
        laco.exec();
    gLaco = nullptr;
    if (!acabou)
        gResumo.interrompido = true;
    gResumo.caixaPausada = c.pausado();
}

void EnvioSemJanela::concluirResumo() {
    if (gCaixa)
        gCaixa->encerrarProcessos();
    // O que desta campanha ficou na caixa de saída (e ainda vai sair). Sem entrega aqui
    // (sem --esperar), tudo o que a preparação gravou continua lá: a trava da pasta deixa
    // o programa de fora enquanto isto roda. Contar de novo abriria o cabeçalho de cada
    // arquivo (dez mil numa campanha de dez mil), o que custava mais que a preparação.
    int aguardando = 0;
    if (!gCaixa) {
        aguardando = gResumo.enfileirados;
    } else if (!gResumo.codigoProjeto.isEmpty()) {
        const QString prefixo = gResumo.codigoProjeto + QLatin1Char('-');
        for (const QString& arquivo : CLNegEmail::arquivosCaixaSaida()) {
            const QString nome = QFileInfo(arquivo).fileName();
            if (!nome.startsWith(prefixo))
                continue;
            if (gCaixa->entregues().jaConcluido(nome))
                continue;
            aguardando += std::max(0, CLNegEmail::qtdEnderecos(arquivo));
        }
    }
    // A caixa grava os relatos que faltam no log de atividades e os contadores das contas.
    gCaixa.reset();
    gResumo.aguardando = aguardando;
    if (gResumo.esperou) {
        const QString prefixo = gResumo.codigoProjeto + QLatin1Char('-');
        QMutexLocker l(&gContagem->trava);
        gResumo.errosEntrega = gContagem->erros;
        for (const auto& [arquivo, qtd] : std::as_const(gContagem->entregas)) {
            if (!gResumo.codigoProjeto.isEmpty() && arquivo.startsWith(prefixo))
                gResumo.enviados += qtd;
            else
                ++gResumo.outrosEnviados;
        }
        // Quem não foi aceito e não espera mais na caixa foi recusado de vez ou posto em
        // "falhas".
        gResumo.falhas += std::max(0, gResumo.enfileirados - gResumo.enviados - gResumo.aguardando);
    }
}

void EnvioSemJanela::escreverResumo(const QString& nomeProjeto) {
    const ResumoEnvio& r = gResumo;
    if (r.caixaPausada && r.aguardando > 0)
        gSaida.erro(QStringLiteral("Aviso: a caixa de saída está pausada; as mensagens ficam "
                                   "nela até alguém tirar a pausa no Vexilo (\"Caixa de saída\", "
                                   "botão \"Tirar pausa\")."));
    if (r.interrompido)
        gSaida.erro(QStringLiteral("Aviso: o envio foi interrompido antes do fim."));
    gSaida.saida(QStringLiteral("Resumo do envio do projeto \"%1\":").arg(nomeProjeto));
    gSaida.saida(QStringLiteral("  Enfileirados: %1 destinatário(s) em %2 mensagem(ns)")
                     .arg(numero(r.enfileirados), numero(r.mensagens)));
    if (r.esperou)
        gSaida.saida(QStringLiteral("  Enviados: %1").arg(numero(r.enviados)));
    else
        gSaida.saida(QStringLiteral("  Enviados: 0 (sem --esperar, a entrega fica com a caixa "
                                    "de saída do Vexilo)"));
    gSaida.saida(QStringLiteral("  Com falha: %1").arg(numero(r.falhas)));
    gSaida.saida(QStringLiteral("  Excluídos: %1").arg(numero(r.excluidos)));
    gSaida.saida(QStringLiteral("  Aguardando: %1").arg(numero(r.aguardando)));
    if (r.esperou && r.errosEntrega > 0)
        gSaida.saida(QStringLiteral("  Erros relatados pela entrega: %1 (veja o log de envio no "
                                    "Vexilo)")
                         .arg(numero(r.errosEntrega)));
    if (r.outrosEnviados > 0)
        gSaida.saida(QStringLiteral("  Outras mensagens que já estavam na caixa de saída e "
                                    "saíram: %1")
                         .arg(numero(r.outrosEnviados)));
    gSaida.saida(
        QStringLiteral("  Caixa de saída: %1").arg(QDir::toNativeSeparators(Pasta::caixaSaida())));
}
