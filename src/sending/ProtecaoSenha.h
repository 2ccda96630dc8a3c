#pragma once

#include <QString>

// Proteção das senhas das contas de envio no disco. A senha é cifrada com AES-256-GCM
// sob uma chave aleatória do usuário, guardada fora da pasta do programa
// ($XDG_CONFIG_HOME/vexilo/chave-contas.bin, ou ~/.config/vexilo/, só o dono lê).
// Quem copia a pasta do programa para outra máquina ou outro usuário leva o contas.txt
// mas não a chave, e as senhas não saem dali.
//
// Texto gravado: "vx1:" + base64(nonce de 12 bytes | cifrado | etiqueta de 16 bytes).
// O base64 comum não tem ';', então o campo não quebra a linha do contas.txt.
//
// A chave é lida do disco a cada uso, nunca guardada na memória: apagada ou trocada com o
// programa aberto, o que se cifra daí em diante é com a chave que está no disco, e uma
// senha que só a chave antiga abriria não é dada como lida.
//
// Pode ser chamado de qualquer linha: a criação da chave é protegida por trava.
namespace ProtecaoSenha {

// "vx1:..." para uma senha não vazia; vazio para vazio (nada a esconder). Vazio também
// quando a chave não pôde ser lida nem criada: quem grava não deve gravar nada então.
QString proteger(const QString& senha);

// O que saiu de um campo de senha do arquivo.
struct SenhaLida {
    // A senha; vazia quando o campo é ilegível.
    QString senha;
    // O campo tem a marca de protegido mas não abre aqui: a chave deste usuário não é a
    // que o cifrou (pasta copiada de outra máquina ou usuário, outro XDG_CONFIG_HOME,
    // chave apagada) ou o campo foi estragado. Quem grava deve guardá-lo como está: com
    // a chave certa de volta, a senha volta junto.
    bool ilegivel = false;
};

// A senha de um campo do arquivo. Sem a marca é a senha em texto puro, de arquivos
// antigos (fica protegida na próxima gravação). Com a marca, ou decifra ou é ilegível;
// nunca o texto "vx1:..." como se fosse a senha, que nenhum servidor aceitaria.
SenhaLida abrir(const QString& campo);

// true quando o campo tem a marca de senha protegida (não quer dizer que decifre).
bool temMarca(const QString& campo);

// Pasta e arquivo da chave do usuário atual.
QString pastaChave();
QString caminhoChave();

} // namespace ProtecaoSenha
