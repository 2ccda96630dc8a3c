#pragma once

#include <QMap>
#include <QString>

// config_img.txt: o WhatsApp do usuário (só algarismos) e os segredos que o serviço de
// imagens deu, um por identidade (o par WhatsApp + número do disco). Trocar de número e
// voltar não perde o acesso às imagens do número antigo.
//
//   whatsapp=5511987654321
//   segredo_5511987654321_3735928559=vx1:...
//
// Os segredos ficam protegidos como as senhas das contas (ProtecaoSenha); um que não
// abre neste computador é gravado de volta como está.
struct ConfigImagens {
    static constexpr const char* kArquivo = "config_img.txt";

    QString whatsapp;
    // chave "iduser_idhd" → segredo como fica no disco ("vx1:...").
    QMap<QString, QString> segredosGravados;

    static QString caminho();
    // Arquivo ausente ou ilegível: tudo vazio (ok = false).
    static ConfigImagens ler(bool* ok = nullptr);
    bool gravar() const;

    // O segredo em claro da identidade; vazio quando não há ou não abre aqui.
    QString segredo(const QString& iduser, const QString& idhd) const;
    // Há segredo gravado que não abre neste computador.
    bool segredoIlegivel(const QString& iduser, const QString& idhd) const;
    // Guarda protegido (vazio apaga). False quando a chave do usuário não pôde ser lida
    // nem criada (e nada muda).
    bool definirSegredo(const QString& iduser, const QString& idhd, const QString& segredoClaro);

private:
    static QString chave(const QString& iduser, const QString& idhd);
};
