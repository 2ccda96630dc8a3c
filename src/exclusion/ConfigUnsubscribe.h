#pragma once

#include <QString>

// config_unsubscribe.txt: linhas nome=valor com o usuário do serviço de descadastramento
// e o bloco que vai no fim das mensagens.
struct ConfigUnsubscribe {
    static constexpr const char* kArquivo = "config_unsubscribe.txt";

    QString coduser;
    QString email;
    bool useLink = false;
    QString unsubscribeText;
    bool temUnsubscribeText = false; // a chave estava no arquivo (mesmo vazia)
    // O segredo do usuário no serviço, como fica no disco (protegido, "vx1:..."). A
    // linha só é gravada quando há segredo.
    QString segredo;

    static QString caminho();
    static bool existe();
    // Arquivo ausente ou ilegível: ok = false e tudo vazio. Chaves ausentes ficam vazias;
    // use_link ilegível é "não".
    static ConfigUnsubscribe ler(bool* ok = nullptr);
    // O texto vai numa linha só: as quebras de linha são retiradas.
    bool gravar() const;
    static bool apagar();
};
