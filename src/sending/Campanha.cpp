/*
 * Holds the campaign fields behind one mutex. Every getter copies the whole set through
 * instantaneo, and every setter goes through mudar, which compares the fields before and after the
 * change. It emits alterada only when something really changed, and only after releasing the lock.
 * carregar and salvar move the fields to and from LastConfigs.
 */
#include "sending/Campanha.h"

#include <QMutexLocker>

QStringList Campanha::legendasFormato() {
    return {QStringLiteral("Somente HTML"), QStringLiteral("HTML e versão texto"),
            QStringLiteral("Somente texto")};
}

Campanha::Campanha(QObject* parent) : QObject(parent) {}

// A function-local static, created on the first call and shared by every later caller.
Campanha& Campanha::instancia() {
    static Campanha campanha;
    return campanha;
}

CamposCampanha Campanha::instantaneo() const {
    QMutexLocker l(&gMutex);
    return gCampos;
}

QString Campanha::assunto() const {
    return instantaneo().assunto;
}
QString Campanha::nomeRemetente() const {
    return instantaneo().nomeRemetente;
}
QString Campanha::emailResposta() const {
    return instantaneo().emailResposta;
}
bool Campanha::semRemetente() const {
    return instantaneo().semRemetente;
}
int Campanha::formatoMensagem() const {
    return instantaneo().formatoMensagem;
}

template <typename F> void Campanha::mudar(F&& alteracao) {
    bool mudou = false;
    {
        QMutexLocker l(&gMutex);
        const CamposCampanha antes = gCampos;
        alteracao(gCampos);
        // Whole structs are compared, so setting a field to its current value emits nothing.
        mudou = !(antes == gCampos);
    }
    // O sinal sai sem a trava: quem o recebe pode ler a campanha de volta.
    if (mudou)
        emit alterada();
}

void Campanha::setAssunto(const QString& valor) {
    mudar([&](CamposCampanha& c) { c.assunto = valor; });
}

void Campanha::setNomeRemetente(const QString& valor) {
    mudar([&](CamposCampanha& c) { c.nomeRemetente = valor; });
}

void Campanha::setEmailResposta(const QString& valor) {
    mudar([&](CamposCampanha& c) { c.emailResposta = valor; });
}

void Campanha::setSemRemetente(bool valor) {
    mudar([&](CamposCampanha& c) { c.semRemetente = valor; });
}

void Campanha::setFormatoMensagem(int valor) {
    // Out-of-range values are dropped silently: 3 leaves the format as it was, and nothing is
    // emitted.
    if (valor < fmSomenteHtml || valor > fmSomenteTexto)
        return;
    mudar([&](CamposCampanha& c) { c.formatoMensagem = valor; });
}

void Campanha::definir(const CamposCampanha& campos) {
    mudar([&](CamposCampanha& c) {
        // Saved before the overwrite so that an invalid incoming index, such as -1, can be put
        // back.
        const int formato = c.formatoMensagem;
        c = campos;
        // Um índice que o seletor não tem deixaria a campanha sem formato válido.
        if (c.formatoMensagem < fmSomenteHtml || c.formatoMensagem > fmSomenteTexto)
            c.formatoMensagem = formato;
    });
}

bool Campanha::carregar() {
    // Starting from the current snapshot means fields absent from the file keep their present
    // values.
    CamposCampanha campos = instantaneo();
    if (!LastConfigs::ler(campos))
        return false;
    definir(campos);
    return true;
}

bool Campanha::salvar() const {
    return LastConfigs::gravar(instantaneo());
}
