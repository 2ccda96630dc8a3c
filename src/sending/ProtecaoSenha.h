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
// Pode ser chamado de qualquer linha: a carga da chave é protegida por trava.
namespace ProtecaoSenha {

// "vx1:..." para uma senha não vazia; vazio para vazio (nada a esconder). Vazio também
// quando a chave não pôde ser lida nem criada: quem grava não deve gravar nada então.
QString proteger(const QString& senha);

// A senha de um campo protegido. Um campo que não decifra (sem a marca, base64 ruim,
// chave de outro usuário, conteúdo adulterado) é a própria senha em texto puro, de
// arquivos antigos; ela fica protegida na próxima gravação.
QString desproteger(const QString& campo);

// true quando o campo tem a marca de senha protegida (não quer dizer que decifre).
bool temMarca(const QString& campo);

// Pasta e arquivo da chave do usuário atual.
QString pastaChave();
QString caminhoChave();

} // namespace ProtecaoSenha
