#include "projeto/OperacoesProjeto.h"

#include "core/ArquivoTexto.h"
#include "core/MemoriaPronta.h"
#include "core/Notificador.h"
#include "core/Pasta.h"
#include "core/TdtmPrincipal.h"
#include "core/Util.h"
#include "database/LogAtividade.h"
#include "database/TiposLog.h"
#include "extraction/CLPageExtractor.h"
#include "sending/CLNegEmail.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSaveFile>
#include <QSet>
#include <QUrl>
#include <algorithm>
#include <memory>
#include <vector>

using namespace ArquivoProjeto;

namespace {

QString noPrograma(const QString& nome) {
    return Pasta::caminho(nome);
}

std::optional<QByteArray> lerBytes(const QString& caminho, qint64 limite = -1) {
    QFile f(caminho);
    if (!f.open(QIODevice::ReadOnly))
        return std::nullopt;
    if (limite >= 0 && f.size() > limite)
        return std::nullopt;
    // A lista de um milhão de linhas tem dezenas de MB: lida de uma vez num bloco já
    // pronto (ver blocoPronto). O que não é arquivo comum (sem tamanho) vai aos poucos.
    const qint64 tamanho = f.size();
    if (tamanho <= 0)
        return f.readAll();
    QByteArray dados = blocoPronto(qsizetype(tamanho));
    qint64 lidos = 0;
    while (lidos < tamanho) {
        const qint64 n = f.read(dados.data() + lidos, tamanho - lidos);
        if (n < 0)
            return std::nullopt;
        if (n == 0)
            break;
        lidos += n;
    }
    dados.truncate(qsizetype(lidos));
    // O arquivo cresceu entre o tamanho e a leitura: o resto também vale.
    dados += f.readAll();
    return dados;
}

bool gravarBytes(const QString& caminho, const QByteArray& dados, QString& erro) {
    QSaveFile f(caminho);
    if (!f.open(QIODevice::WriteOnly) || f.write(dados) != dados.size() || !f.commit()) {
        erro = QDir::toNativeSeparators(caminho) + QStringLiteral(": ") + f.errorString();
        return false;
    }
    return true;
}

// O arquivo que um caminho da mensagem ou da lista de anexos nomeia ("file:///...",
// "%20" e as barras do Windows como a montagem da mensagem os entende).
QString arquivoDoCaminho(const QString& caminho) {
    QString c = CLNegEmail::convertHtmlFilePath(caminho.trimmed());
    if (!QFileInfo::exists(c))
        c = QUrl::fromPercentEncoding(c.toUtf8());
    return c;
}

// As imagens do disco que a mensagem usa, como aparecem no HTML (é esse texto que volta
// a ser trocado quando o projeto abre em outra máquina).
QStringList imagensLocais(const QString& html) {
    CLPageExtractor extrator;
    for (QString linha : html.split(QLatin1Char('\n'))) {
        if (linha.endsWith(QLatin1Char('\r')))
            linha.chop(1);
        extrator.pTextoOriginal << linha;
    }
    extrator.seekLinks(QString(), QStringLiteral("SRC"));
    extrator.seekLinks(QString(), QStringLiteral("BACKGROUND"));
    QStringList r;
    for (const QString& bruto : std::as_const(extrator.gLinksInternos)) {
        const QString alvo = bruto.trimmed();
        if (alvo.startsWith(QLatin1String("http://"), Qt::CaseInsensitive) ||
            alvo.startsWith(QLatin1String("https://"), Qt::CaseInsensitive) ||
            alvo.startsWith(QLatin1String("cid:"), Qt::CaseInsensitive))
            continue;
        if (!r.contains(alvo))
            r << alvo;
    }
    return r;
}

// Um nome de arquivo que serve em qualquer sistema.
QString nomeSeguro(const QString& nome) {
    QString n = nome;
    for (QChar& c : n)
        if (c.unicode() < 0x20 || QStringLiteral("/\\:*?\"<>|").contains(c))
            c = QLatin1Char('_');
    while (n.startsWith(QLatin1Char('.')))
        n.remove(0, 1);
    n = n.trimmed();
    return n.isEmpty() ? QStringLiteral("arquivo") : n;
}

// "nome.ext", "nome (2).ext", ... o primeiro que ainda não foi usado nesta abertura.
QString nomeLivre(const QString& nome, QSet<QString>& usados) {
    const QFileInfo fi(nome);
    const QString base = fi.completeBaseName();
    const QString ext = fi.suffix().isEmpty() ? QString() : QLatin1Char('.') + fi.suffix();
    QString n = nome;
    for (int i = 2; usados.contains(n.toLower()); ++i)
        n = base + QStringLiteral(" (") + QString::number(i) + QLatin1Char(')') + ext;
    usados.insert(n.toLower());
    return n;
}

bool mesmoConteudo(const QString& arquivo, const QByteArray& dados) {
    const QFileInfo fi(arquivo);
    if (!fi.isFile() || fi.size() != dados.size())
        return false;
    const auto atual = lerBytes(arquivo);
    return atual && *atual == dados;
}

// Troca cada caminho antigo pelo novo, os mais compridos primeiro ("a.png" não pode
// morder "fotos/a.png").
QString trocarCaminhos(QString texto, QList<QPair<QString, QString>> trocas) {
    std::stable_sort(trocas.begin(), trocas.end(),
                     [](const auto& a, const auto& b) { return a.first.size() > b.first.size(); });
    for (const auto& [antigo, novo] : trocas)
        texto.replace(antigo, novo);
    return texto;
}

} // namespace

OperacoesProjeto::OperacoesProjeto(ParticipantesProjeto& participantes, QObject* parent)
    : QObject(parent), gParticipantes(participantes) {}

QString OperacoesProjeto::pastaLevados(const QString& arquivoProjeto) {
    return Pasta::projetos() + QLatin1Char('/') +
           nomeSeguro(QFileInfo(arquivoProjeto).completeBaseName());
}

// ---------------------------------------------------------------------------- salvar

ConteudoProjeto OperacoesProjeto::montarConteudo(bool comVersaoTexto) const {
    ConteudoProjeto c;
    c.mensagemHtml = lerBytes(noPrograma(kMensagemHtml)).value_or(QByteArray());
    if (comVersaoTexto)
        c.mensagemTexto = lerBytes(noPrograma(kMensagemTexto));
    c.destinatarios = lerBytes(noPrograma(kDestinatarios)).value_or(QByteArray());
    c.configuracoes = lerBytes(noPrograma(kConfiguracoes)).value_or(QByteArray());
    c.anexos = lerBytes(noPrograma(kAnexos));

    // Os arquivos que viajam: os anexos do usuário e as imagens do disco da mensagem.
    QStringList caminhos;
    if (c.anexos)
        for (const QString& l : ArquivoTexto::separarLinhas(ArquivoTexto::decodificar(*c.anexos)))
            if (!l.trimmed().isEmpty() && !l.trimmed().startsWith(QLatin1String("cid:")))
                caminhos << l.trimmed();
    caminhos << imagensLocais(ArquivoTexto::decodificar(c.mensagemHtml));
    // O que não caberia na leitura do outro lado fica de fora (continua apontado pelo
    // caminho de origem): um projeto salvo sempre abre.
    qint64 total = c.mensagemHtml.size() + c.mensagemTexto.value_or(QByteArray()).size() +
                   c.destinatarios.size() + c.configuracoes.size() +
                   c.anexos.value_or(QByteArray()).size() + (qint64(1) << 20);
    QSet<QString> vistos;
    for (const QString& caminho : std::as_const(caminhos)) {
        if (vistos.contains(caminho))
            continue;
        vistos.insert(caminho);
        const QFileInfo fi(arquivoDoCaminho(caminho));
        if (!fi.isAbsolute() || !fi.isFile() || fi.size() > gLimites.porParte ||
            total + fi.size() > gLimites.total)
            continue;
        const auto dados = lerBytes(fi.filePath(), gLimites.porParte);
        if (!dados)
            continue;
        total += dados->size();
        c.levados.append({caminho, *dados});
    }
    return c;
}

bool OperacoesProjeto::SalvarProjeto(bool forcarDialog) {
    TdtmPrincipal::instancia()->checkProjectFolder();
    processarEventos();
    const QString proposto =
        gLastSavedFile.trimmed().isEmpty() ? gParticipantes.assunto().trimmed() : gLastSavedFile;
    QString destino;
    if (gLastSavedFile.trimmed().isEmpty() || forcarDialog) {
        destino = gParticipantes.escolherDestino(Pasta::projetos(), proposto);
        if (destino.isEmpty())
            return false;
    } else {
        destino = gLastSavedFile;
        showFade(QStringLiteral("Salvando projeto: ") + destino, 300);
    }

    QString erro;
    if (!gParticipantes.gravarArquivosTrabalho(erro)) {
        msgErro(QStringLiteral("Não foi possível salvar o projeto: ") + erro);
        return false;
    }
    if (!destino.toLower().contains(QLatin1String(".zip")))
        destino += QStringLiteral(".zip");

    // O projeto anterior só é trocado quando o novo está inteiro no disco.
    const ConteudoProjeto c = montarConteudo(!gParticipantes.versaoTextoVazia());
    if (!gravarProjeto(destino, c, erro)) {
        msgErro(QStringLiteral("Não foi possível salvar o projeto \"") +
                QDir::toNativeSeparators(destino) + QStringLiteral("\": ") + erro);
        return false;
    }
    gLastSavedFile = destino;
    tbLogInsert(TiposLog::PROJETO_SALVO, QDateTime::currentDateTime(),
                gParticipantes.qtdDestinatarios(), QString(), destino);
    showFade(QStringLiteral("Projeto salvo: ") + destino, 250);
    emit salvo(destino);
    return true;
}

// ---------------------------------------------------------------------------- abrir

bool OperacoesProjeto::aplicar(const ConteudoProjeto& c, const QString& arquivo,
                               QString& erro) const {
    // 1. Os arquivos levados, cada um onde o caminho de origem diz (se já está lá, igual)
    // ou na pasta do projeto.
    QList<QPair<QString, QString>> trocas;
    QSet<QString> usados;
    const QString pasta = pastaLevados(arquivo);
    for (const ConteudoProjeto::ArquivoLevado& l : c.levados) {
        if (mesmoConteudo(arquivoDoCaminho(l.caminhoOriginal), l.dados))
            continue;
        if (!QDir().mkpath(pasta)) {
            erro = QStringLiteral("a pasta ") + QDir::toNativeSeparators(pasta) +
                   QStringLiteral(" não pôde ser criada");
            return false;
        }
        // O nome vem do projeto: só o nome do arquivo, limpo, dentro da pasta do projeto.
        const QString destino = pasta + QLatin1Char('/') +
                                nomeLivre(nomeSeguro(nomeArquivo(l.caminhoOriginal)), usados);
        if (!mesmoConteudo(destino, l.dados) && !gravarBytes(destino, l.dados, erro))
            return false;
        const bool eraUrl =
            l.caminhoOriginal.startsWith(QLatin1String("file:"), Qt::CaseInsensitive);
        trocas.append({l.caminhoOriginal, eraUrl ? QUrl::fromLocalFile(destino).toString()
                                                 : QDir::toNativeSeparators(destino)});
    }

    // 2. Os arquivos de trabalho, com os caminhos apontando para os levados.
    QByteArray html = c.mensagemHtml;
    std::optional<QByteArray> anexos = c.anexos;
    if (!trocas.isEmpty()) {
        html = trocarCaminhos(ArquivoTexto::decodificar(html), trocas).toUtf8();
        if (anexos) {
            QStringList linhas = ArquivoTexto::separarLinhas(ArquivoTexto::decodificar(*anexos));
            for (QString& linha : linhas)
                for (const auto& [antigo, novo] : std::as_const(trocas))
                    if (linha.trimmed() == antigo)
                        linha = novo;
            anexos = linhas.isEmpty()
                         ? QByteArray()
                         : (linhas.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")).toUtf8();
        }
    }
    // Todos são gravados ao lado, com outro nome, antes de qualquer um tomar o lugar do
    // antigo: um disco cheio ou um arquivo que não pode ser gravado no meio não deixa a
    // mensagem de um projeto com a lista do outro. Os que não chegam a ser confirmados
    // têm o temporário apagado ao sair.
    std::vector<std::unique_ptr<QSaveFile>> novos;
    const auto preparar = [&](const QString& nome, const QByteArray& dados) {
        auto f = std::make_unique<QSaveFile>(noPrograma(nome));
        if (!f->open(QIODevice::WriteOnly) || f->write(dados) != dados.size()) {
            erro = QDir::toNativeSeparators(noPrograma(nome)) + QStringLiteral(": ") +
                   f->errorString();
            return false;
        }
        novos.push_back(std::move(f));
        return true;
    };
    if (!preparar(kMensagemHtml, html) ||
        (c.mensagemTexto && !preparar(kMensagemTexto, *c.mensagemTexto)) ||
        !preparar(kDestinatarios, c.destinatarios) || !preparar(kConfiguracoes, c.configuracoes) ||
        (anexos && !preparar(kAnexos, *anexos)))
        return false;
    for (const auto& f : novos)
        if (!f->commit()) {
            erro =
                QDir::toNativeSeparators(f->fileName()) + QStringLiteral(": ") + f->errorString();
            return false;
        }
    // Sem versão texto no projeto, a de uma campanha anterior não pode voltar com ele.
    if (!c.mensagemTexto)
        QFile::remove(noPrograma(kMensagemTexto));
    return true;
}

bool OperacoesProjeto::AbrirProjeto() {
    TdtmPrincipal::instancia()->checkProjectFolder();
    processarEventos();
    const QStringList arquivos = gParticipantes.escolherProjetos(Pasta::projetos());
    if (arquivos.isEmpty())
        return false;
    if (arquivos.size() > 1) {
        gEscolha.destinatarios = true;
        gEscolha.mensagem = false;
        gEscolha.configuracoes = false;
        gEscolha.zerar = false;
    }
    gEscolha.podeMudar = arquivos.size() == 1;
    if (!gParticipantes.escolherPartes(gEscolha))
        return false;

    // Todos lidos e conferidos antes de qualquer arquivo de trabalho mudar.
    QList<ConteudoProjeto> conteudos;
    for (const QString& arquivo : arquivos) {
        QString erro;
        std::optional<ConteudoProjeto> c = lerProjeto(arquivo, erro, gLimites);
        if (!c) {
            msgErro(QStringLiteral("Não foi possível abrir o projeto \"") +
                    QFileInfo(arquivo).fileName() + QStringLiteral("\": ") + erro +
                    QStringLiteral(".\n\nNada foi alterado."));
            return false;
        }
        conteudos.append(std::move(*c));
        processarEventos();
    }

    for (qsizetype i = 0; i < arquivos.size(); ++i) {
        const QString& arquivo = arquivos[i];
        QString erro;
        if (!aplicar(conteudos[i], arquivo, erro)) {
            msgErro(QStringLiteral("Não foi possível abrir o projeto \"") +
                    QFileInfo(arquivo).fileName() + QStringLiteral("\": ") + erro);
            return i > 0;
        }
        conteudos[i] = ConteudoProjeto(); // a memória de um projeto grande volta logo
        processarEventos();
        if (gEscolha.mensagem)
            gParticipantes.recarregarMensagem();
        if (gEscolha.configuracoes)
            gParticipantes.recarregarConfiguracoes();
        if (gEscolha.anexos)
            gParticipantes.recarregarAnexos();
        if (gEscolha.zerar)
            gParticipantes.zerarDestinatarios();
        if (gEscolha.destinatarios)
            gParticipantes.carregarDestinatarios();
        tbLogInsert(TiposLog::PROJETO_ABERTO, QDateTime::currentDateTime(),
                    gParticipantes.qtdDestinatarios(), QString(), arquivo);
        gLastSavedFile = arquivo;
        emit aberto(arquivo);
    }
    return true;
}

// ---------------------------------------------------------------------------- novo

void OperacoesProjeto::novoProjeto() {
    if (msgPergunta(QStringLiteral("Se houver mensagem ou lista de e-mails carregadas, serão "
                                   "perdidas. Continuar criando um novo projeto?")) != mrSim)
        return;
    // Cada passo segue mesmo que o anterior falhe.
    try {
        QFile::remove(noPrograma(kDestinatarios));
        QFile::remove(noPrograma(kMensagemHtml));
    } catch (...) {
    }
    try {
        gParticipantes.comecarDoZero();
    } catch (...) {
    }
    gLastSavedFile.clear();
    try {
        gParticipantes.gravarMensagemELista();
    } catch (...) {
    }
}
