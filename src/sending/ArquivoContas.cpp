#include "ArquivoContas.h"

#include "core/ArquivoTexto.h"
#include "core/Pasta.h"

#include <QFile>
#include <QRandomGenerator>
#include <QRecursiveMutex>

void AvisoContas::avisar() {
    try {
        emit contasMudaram();
    } catch (...) {
        // A conta já está gravada; quem falhou se acerta no próximo aviso.
    }
}

namespace ArquivoContas {

namespace {

const QByteArray kMarca = QByteArrayLiteral("encoded;");
const QByteArray kBom = QByteArrayLiteral("\xEF\xBB\xBF");
// Nem CR nem LF, e todos diferentes: quem lê nunca confunde enchimento com quebra.
constexpr char kEnchimento[] = "kQ7#xZ2%mW9&pR4!v";
constexpr int kQtdEnchimento = int(sizeof(kEnchimento)) - 1;
static_assert(kQtdEnchimento == 17);

// As linhas vão com CR LF, como a versão Windows gravava: um arquivo copiado de lá
// para cá (e de volta) continua igual.
const QString kFimLinha = QStringLiteral("\r\n");

QRecursiveMutex gTrava;

bool quebra(char c) {
    return c == '\r' || c == '\n';
}

// Divide na primeira quebra: a primeira linha e o resto depois da quebra (CR LF conta
// como uma só).
void separarPrimeiraLinha(const QByteArray& t, QByteArray& primeira, QByteArray& resto) {
    qsizetype i = 0;
    while (i < t.size() && !quebra(t.at(i)))
        ++i;
    primeira = t.left(i);
    if (i < t.size() && t.at(i) == '\r')
        ++i;
    if (i < t.size() && t.at(i) == '\n')
        ++i;
    resto = t.mid(i);
}

bool estaEntrelacado(const QByteArray& bytes) {
    QByteArray primeira, resto;
    separarPrimeiraLinha(bytes, primeira, resto);
    return primeira.trimmed() == kMarca;
}

} // namespace

AvisoContas& aviso() {
    static AvisoContas unico;
    return unico;
}

Trava::Trava() {
    gTrava.lock();
}
Trava::~Trava() {
    gTrava.unlock();
}

QString caminho() {
    return Pasta::caminho(QStringLiteral("contas.txt"));
}

QByteArray caracteresEnchimento() {
    return QByteArray(kEnchimento, kQtdEnchimento);
}

QByteArray entrelacar(const QByteArray& puro) {
    if (estaEntrelacado(puro))
        return puro;
    // Semente nova a cada gravação: duas gravações do mesmo texto não saem iguais.
    QRandomGenerator sorteio(QRandomGenerator::system()->generate());
    QByteArray r;
    r.reserve(kMarca.size() + 2 + puro.size() * 2);
    r += kMarca;
    r += "\r\n";
    for (char c : puro) {
        r += c;
        if (!quebra(c))
            r += kEnchimento[sorteio.bounded(kQtdEnchimento)];
    }
    return r;
}

QByteArray desentrelacar(const QByteArray& bytes) {
    QByteArray primeira, resto;
    separarPrimeiraLinha(bytes, primeira, resto);
    if (primeira.trimmed() != kMarca)
        return bytes;
    // Depois de cada byte vem um enchimento; quebras vêm sozinhas. Num arquivo com CR LF
    // isso dá o mesmo que ficar só com as posições ímpares, e ainda aguenta um arquivo
    // que algum editor tenha passado para LF puro.
    QByteArray r;
    r.reserve(resto.size() / 2 + 1);
    for (qsizetype i = 0; i < resto.size(); ++i) {
        const char c = resto.at(i);
        r += c;
        if (!quebra(c))
            ++i;
    }
    return r;
}

QStringList lerLinhas(bool* existe) {
    QFile f(caminho());
    const bool ok = f.open(QIODevice::ReadOnly);
    if (existe)
        *existe = ok;
    if (!ok)
        return {};
    const QByteArray bruto = f.readAll();
    // O embaralhamento é desfeito nos bytes, antes de decidir a codificação: só depois
    // dele o texto volta a ser UTF-8 (ou Windows-1252, dos arquivos da versão Windows).
    const QByteArray semBom = bruto.startsWith(kBom) ? bruto.mid(kBom.size()) : bruto;
    if (estaEntrelacado(semBom))
        return ArquivoTexto::separarLinhas(ArquivoTexto::decodificar(desentrelacar(semBom)));
    return ArquivoTexto::separarLinhas(ArquivoTexto::decodificar(bruto));
}

bool gravarLinhas(const QStringList& linhas) {
    if (linhas.isEmpty())
        return ArquivoTexto::gravarBytes(caminho(), QByteArray());
    QString puro;
    for (const QString& l : linhas) {
        puro += l;
        puro += kFimLinha;
    }
    return ArquivoTexto::gravarBytes(caminho(), entrelacar(puro.toUtf8()));
}

QString primeiroCampo(const QString& linha) {
    const qsizetype p = linha.indexOf(QLatin1Char(';'));
    return (p < 0 ? linha : linha.left(p)).trimmed();
}

qsizetype indiceConta(const QStringList& linhas, const QString& email) {
    const QString alvo = email.trimmed();
    for (qsizetype i = 0; i < linhas.size(); ++i)
        if (primeiroCampo(linhas.at(i)) == alvo)
            return i;
    return -1;
}

bool removerConta(const QString& email) {
    {
        Trava trava;
        bool existe = false;
        QStringList linhas = lerLinhas(&existe);
        const qsizetype i = indiceConta(linhas, email);
        if (!existe || i < 0)
            return false;
        linhas.removeAt(i);
        if (!gravarLinhas(linhas))
            return false;
    }
    aviso().avisar();
    return true;
}

int removerLinhasSemConta() {
    int tiradas = 0;
    {
        Trava trava;
        bool existe = false;
        QStringList linhas = lerLinhas(&existe);
        if (!existe)
            return 0;
        const qsizetype antes = linhas.size();
        linhas.removeIf([](const QString& l) { return primeiroCampo(l).isEmpty(); });
        tiradas = int(antes - linhas.size());
        if (tiradas == 0)
            return 0;
        if (!gravarLinhas(linhas))
            return -1;
    }
    aviso().avisar();
    return tiradas;
}

} // namespace ArquivoContas
