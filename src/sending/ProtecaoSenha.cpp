#include "ProtecaoSenha.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QStandardPaths>
#include <memory>
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#if defined(Q_OS_UNIX)
#include <cerrno>
#include <unistd.h>
#endif

namespace ProtecaoSenha {

namespace {

const QString kMarca = QStringLiteral("vx1:");
// Entra na autenticação: um texto cifrado de outro formato nunca passa por este.
constexpr char kDadosAssociados[] = "vx1";
constexpr int kTamChave = 32;
constexpr int kTamNonce = 12;
constexpr int kTamEtiqueta = 16;
// A senha é completada com zeros até um múltiplo disto antes de cifrar, para o
// tamanho do campo não contar o tamanho da senha.
constexpr int kBloco = 32;

QMutex gTravaChave;

struct LiberaCtx {
    void operator()(EVP_CIPHER_CTX* c) const { EVP_CIPHER_CTX_free(c); }
};
using Ctx = std::unique_ptr<EVP_CIPHER_CTX, LiberaCtx>;

void apagar(QByteArray& b) {
    if (!b.isEmpty())
        OPENSSL_cleanse(b.data(), size_t(b.size()));
    b.clear();
}

QByteArray lerArquivoChave(const QString& caminho) {
    QFile f(caminho);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    QByteArray b = f.read(kTamChave + 1);
    if (b.size() != kTamChave) {
        apagar(b);
        return {};
    }
    return b;
}

// Dá ao temporário o nome definitivo sem nunca sobrescrever um arquivo que já esteja
// lá. link() falha com EEXIST quando outro processo chegou antes; onde o sistema de
// arquivos não tem link, o rename do Qt (que também recusa um destino existente).
bool darNome(const QString& temp, const QString& caminho) {
#if defined(Q_OS_UNIX)
    if (::link(QFile::encodeName(temp).constData(), QFile::encodeName(caminho).constData()) == 0)
        return true;
    if (errno == EEXIST)
        return false;
#endif
    return QFile::rename(temp, caminho);
}

// Cria a chave num arquivo temporário já com permissão só do dono e só então dá o nome
// definitivo: outro processo do Vexilo nunca vê meia chave, e se dois criarem ao mesmo
// tempo, o rename do segundo falha (destino existe) e ele fica com a do primeiro.
QByteArray criarArquivoChave(const QString& caminho) {
    const QFileInfo info(caminho);
    const QString pasta = info.absolutePath();
    QDir().mkpath(QFileInfo(pasta).absolutePath());
    QDir().mkdir(pasta, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);

    QByteArray nova(kTamChave, Qt::Uninitialized);
    if (RAND_bytes(reinterpret_cast<unsigned char*>(nova.data()), kTamChave) != 1)
        return {};

    unsigned char sufixo[6];
    RAND_bytes(sufixo, sizeof sufixo);
    const QString temp =
        caminho + QStringLiteral(".novo-") +
        QString::fromLatin1(
            QByteArray(reinterpret_cast<const char*>(sufixo), sizeof sufixo).toHex());
    {
        QFile f(temp);
        if (!f.open(QIODevice::WriteOnly | QIODevice::NewOnly,
                    QFileDevice::ReadOwner | QFileDevice::WriteOwner)) {
            apagar(nova);
            return {};
        }
        const bool gravou = f.write(nova) == kTamChave && f.flush();
#if defined(Q_OS_UNIX)
        // A chave sem os bytes no disco depois de uma queda perderia todas as senhas.
        const bool sincronizou = gravou && ::fsync(f.handle()) == 0;
#else
        const bool sincronizou = gravou;
#endif
        f.close();
        if (!sincronizou) {
            QFile::remove(temp);
            apagar(nova);
            return {};
        }
    }
    if (!darNome(temp, caminho)) {
        QFile::remove(temp);
        apagar(nova);
        return lerArquivoChave(caminho);
    }
    QFile::remove(temp);
    return nova;
}

// A chave do usuário, lida do disco agora; criar diz se ela pode ser criada quando
// falta (só quem cifra precisa: quem só decifra sem chave não tem o que decifrar). Um
// arquivo de chave que existe mas não se lê nunca é trocado por outro: as senhas
// cifradas com ele estariam perdidas.
QByteArray obterChave(bool criar) {
    QMutexLocker trava(&gTravaChave);
    const QString caminho = caminhoChave();
    QByteArray b = lerArquivoChave(caminho);
    if (b.isEmpty() && criar && !QFileInfo::exists(caminho))
        b = criarArquivoChave(caminho);
    return b;
}

// Apaga a cópia da chave ao sair de escopo.
struct ChaveNaMemoria {
    QByteArray bytes;
    ~ChaveNaMemoria() { apagar(bytes); }
};

const unsigned char* uc(const QByteArray& b) {
    return reinterpret_cast<const unsigned char*>(b.constData());
}
unsigned char* uc(QByteArray& b) {
    return reinterpret_cast<unsigned char*>(b.data());
}

} // namespace

QString pastaChave() {
#if defined(Q_OS_UNIX)
    // O padrão XDG de pastas manda ignorar um caminho relativo na variável.
    QString base = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (base.isEmpty() || QDir::isRelativePath(base))
        base = QDir::homePath() + QStringLiteral("/.config");
#else
    const QString base = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
#endif
    return QDir::cleanPath(base + QStringLiteral("/vexilo"));
}

QString caminhoChave() {
    return pastaChave() + QStringLiteral("/chave-contas.bin");
}

bool temMarca(const QString& campo) {
    return campo.startsWith(kMarca);
}

QString proteger(const QString& senha) {
    if (senha.isEmpty())
        return {};
    const ChaveNaMemoria chaveLida{obterChave(true)};
    const QByteArray& chave = chaveLida.bytes;
    if (chave.isEmpty())
        return {};

    QByteArray puro = senha.toUtf8();
    const qsizetype tamanho = ((puro.size() + kBloco - 1) / kBloco) * kBloco;
    puro.append(QByteArray(tamanho - puro.size(), '\0'));

    QByteArray saida(kTamNonce + puro.size() + kTamEtiqueta, Qt::Uninitialized);
    unsigned char* nonce = uc(saida);
    unsigned char* cifrado = nonce + kTamNonce;
    unsigned char* etiqueta = cifrado + puro.size();

    Ctx ctx(EVP_CIPHER_CTX_new());
    int n = 0, fim = 0;
    const bool ok =
        ctx && RAND_bytes(nonce, kTamNonce) == 1 &&
        EVP_EncryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr) == 1 &&
        EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_IVLEN, kTamNonce, nullptr) == 1 &&
        EVP_EncryptInit_ex(ctx.get(), nullptr, nullptr, uc(chave), nonce) == 1 &&
        EVP_EncryptUpdate(ctx.get(), nullptr, &n,
                          reinterpret_cast<const unsigned char*>(kDadosAssociados),
                          int(sizeof kDadosAssociados - 1)) == 1 &&
        EVP_EncryptUpdate(ctx.get(), cifrado, &n, uc(puro), int(puro.size())) == 1 &&
        EVP_EncryptFinal_ex(ctx.get(), cifrado + n, &fim) == 1 && n + fim == puro.size() &&
        EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_GET_TAG, kTamEtiqueta, etiqueta) == 1;
    apagar(puro);
    if (!ok)
        return {};
    return kMarca + QString::fromLatin1(saida.toBase64());
}

SenhaLida abrir(const QString& campo) {
    if (!temMarca(campo))
        return {campo, false};
    const SenhaLida ilegivel{QString(), true};
    const auto decodificado = QByteArray::fromBase64Encoding(
        campo.mid(kMarca.size()).toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!decodificado)
        return ilegivel;
    const QByteArray& dados = *decodificado;
    const qsizetype tamCifrado = dados.size() - kTamNonce - kTamEtiqueta;
    if (tamCifrado <= 0)
        return ilegivel;
    const ChaveNaMemoria chaveLida{obterChave(false)};
    const QByteArray& chave = chaveLida.bytes;
    if (chave.isEmpty())
        return ilegivel;

    const unsigned char* nonce = uc(dados);
    const unsigned char* cifrado = nonce + kTamNonce;
    QByteArray etiqueta = dados.right(kTamEtiqueta);
    QByteArray puro(tamCifrado, Qt::Uninitialized);

    Ctx ctx(EVP_CIPHER_CTX_new());
    int n = 0, fim = 0;
    const bool ok =
        ctx && EVP_DecryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr) == 1 &&
        EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_IVLEN, kTamNonce, nullptr) == 1 &&
        EVP_DecryptInit_ex(ctx.get(), nullptr, nullptr, uc(chave), nonce) == 1 &&
        EVP_DecryptUpdate(ctx.get(), nullptr, &n,
                          reinterpret_cast<const unsigned char*>(kDadosAssociados),
                          int(sizeof kDadosAssociados - 1)) == 1 &&
        EVP_DecryptUpdate(ctx.get(), uc(puro), &n, cifrado, int(tamCifrado)) == 1 &&
        EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_TAG, kTamEtiqueta, uc(etiqueta)) == 1 &&
        EVP_DecryptFinal_ex(ctx.get(), uc(puro) + n, &fim) == 1;
    if (!ok) {
        apagar(puro);
        return ilegivel;
    }
    qsizetype tam = puro.size();
    while (tam > 0 && puro.at(tam - 1) == '\0')
        --tam;
    const QString senha = QString::fromUtf8(puro.constData(), tam);
    apagar(puro);
    return {senha, false};
}

} // namespace ProtecaoSenha
