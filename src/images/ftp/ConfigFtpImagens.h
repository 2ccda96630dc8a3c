#pragma once

#include <QString>

// O arquivo "config-ftpimages.txt" da pasta do programa: os dados de FTP do site do
// usuário, uma linha "chave=valor" por campo, sempre nesta ordem: server, port, user,
// pass, cript, folder, url.
//
// A senha nunca vai às claras: "pass" leva a senha protegida (a mesma proteção das
// senhas das contas de envio). Um valor sem a marca de protegido é uma senha gravada às
// claras (arquivo antigo ou escrito à mão): é usado como está e sai protegido na próxima
// gravação. Um valor protegido que não abre neste computador é guardado byte a byte
// (com a chave certa de volta, a senha volta) e o usuário precisa digitá-la de novo.
struct ConfigFtpImagens {
    static constexpr const char* kArquivo = "config-ftpimages.txt";
    static constexpr const char* kPastaPadrao = "/public_html/vexilo-img";

    QString servidor;
    QString porta = QStringLiteral("21"); // como está na caixa (pode não ser número)
    QString usuario;
    QString senha;
    int cript = 0; // índice da escolha de criptografia (0 a 3)
    QString pasta = QString::fromLatin1(kPastaPadrao);
    QString url;
    // O campo "pass" protegido que não abriu aqui, exatamente como veio.
    QString senhaIlegivel;

    bool operator==(const ConfigFtpImagens&) const = default;

    static QString caminho();
    static bool existe();
    // Os valores do arquivo; uma chave que falta deixa o campo vazio, e um "cript" que
    // não é um índice válido fica 0.
    static ConfigFtpImagens ler(bool* ok = nullptr);
    // Grava o arquivo inteiro (por arquivo temporário). Falso quando não gravou, ou
    // quando a senha não pôde ser protegida (aí o resto é gravado sem a senha).
    bool gravar(QString* erro = nullptr) const;
};
