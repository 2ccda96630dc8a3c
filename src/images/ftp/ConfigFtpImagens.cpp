/*
 * Loads and saves the FTP settings file as key=value lines. ler builds a value from the file; it
 * decodes the stored password through ProtecaoSenha and keeps an undecodable field raw in
 * senhaIlegivel. gravar writes every field back in a fixed order, protecting a typed password
 * again or writing the raw unreadable field back untouched.
 */
#include "images/ftp/ConfigFtpImagens.h"

#include "core/ArquivoTexto.h"
#include "core/Pasta.h"
#include "sending/ProtecaoSenha.h"

#include <QFileInfo>
#include <QStringList>

QString ConfigFtpImagens::caminho() {
    return Pasta::caminho(QLatin1String(kArquivo));
}

bool ConfigFtpImagens::existe() {
    return QFileInfo(caminho()).isFile();
}

ConfigFtpImagens ConfigFtpImagens::ler(bool* ok) {
    bool lido = false;
    const QStringList linhas = ArquivoTexto::lerLinhas(caminho(), &lido);
    if (ok)
        *ok = lido;
    ConfigFtpImagens c;
    // When the file cannot be read, the defaults remain, including port 21 and the default folder.
    if (!lido)
        return c;
    // Uma chave que falta deixa a caixa vazia.
    c.porta.clear();
    c.pasta.clear();
    for (const QString& linha : linhas) {
        // Splits at the first "=", so a value may itself contain "="; the key is trimmed but the
        // value keeps its spaces. When a key repeats, the later line overwrites the earlier one.
        const qsizetype igual = linha.indexOf(QLatin1Char('='));
        if (igual < 0)
            continue;
        const QString chave = linha.left(igual).trimmed();
        const QString valor = linha.mid(igual + 1);
        if (chave == QLatin1String("server")) {
            c.servidor = valor;
        } else if (chave == QLatin1String("port")) {
            c.porta = valor;
        } else if (chave == QLatin1String("user")) {
            c.usuario = valor;
        } else if (chave == QLatin1String("pass")) {
            const ProtecaoSenha::SenhaLida s = ProtecaoSenha::abrir(valor);
            c.senha = s.senha;
            // Only an unreadable field is kept raw; a readable one clears senhaIlegivel, so the
            // next gravar protects the password again.
            c.senhaIlegivel = s.ilegivel ? valor : QString();
        } else if (chave == QLatin1String("cript")) {
            bool numero = false;
            const int i = valor.trimmed().toInt(&numero);
            // Values out of range or not numeric leave cript at its default of 0.
            if (numero && i >= 0 && i <= 3)
                c.cript = i;
        } else if (chave == QLatin1String("folder")) {
            c.pasta = valor;
        } else if (chave == QLatin1String("url")) {
            c.url = valor;
        }
    }
    return c;
}

bool ConfigFtpImagens::gravar(QString* erro) const {
    // Senha digitada: protegida agora. Sem senha digitada, o campo ilegível volta como
    // veio.
    QString campoSenha = senha.isEmpty() ? senhaIlegivel : ProtecaoSenha::proteger(senha);
    // True when a password was typed but protecting it produced nothing; in that case "pass=" is
    // written empty.
    const bool senhaPerdida = !senha.isEmpty() && campoSenha.isEmpty();
    // Removing CR and LF keeps each value on its own line, so a value cannot add a line that ler
    // would read as another key.
    auto limpa = [](QString v) {
        v.remove(QLatin1Char('\r'));
        v.remove(QLatin1Char('\n'));
        return v;
    };
    const QStringList linhas = {
        QStringLiteral("server=") + limpa(servidor),
        QStringLiteral("port=") + limpa(porta),
        QStringLiteral("user=") + limpa(usuario),
        QStringLiteral("pass=") + campoSenha,
        QStringLiteral("cript=") + QString::number(cript),
        QStringLiteral("folder=") + limpa(pasta),
        QStringLiteral("url=") + limpa(url),
    };
    // The file write is checked first, so a write failure takes precedence over the lost-password
    // message.
    if (!ArquivoTexto::gravarLinhas(caminho(), linhas)) {
        if (erro)
            *erro = QStringLiteral("Não foi possível gravar o arquivo %1.")
                        .arg(QLatin1String(kArquivo));
        return false;
    }
    // Reached only after the file was written: the other fields are saved, yet the call still
    // reports false.
    if (senhaPerdida) {
        if (erro)
            *erro = QStringLiteral("Não foi possível proteger a senha do FTP: ela não foi "
                                   "gravada e precisará ser digitada de novo.");
        return false;
    }
    return true;
}
