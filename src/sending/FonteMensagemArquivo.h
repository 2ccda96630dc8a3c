#pragma once

#include "sending/EnvioCampanha.h"

// A mensagem como a página "Mensagem" a guardou na pasta do programa ("lastmsg.htm",
// "lastmsg.txt", "lastfiles.txt"). É o que "Enviar agora" usa enquanto a página do
// editor não se apresenta como fonte (FonteMensagem) na partida.
class FonteMensagemArquivo : public FonteMensagem {
public:
    QString codigoFonte() override;
    QString versaoTexto() override;
    QStringList anexos() override;
    EntradaPreparacao::Conversor conversorAcentos() const override { return nullptr; }
};
