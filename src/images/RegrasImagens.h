#pragma once

#include <QDateTime>
#include <QString>
#include <functional>

// As regras do módulo de imagens online que não dependem de rede nem de janela: o número
// do WhatsApp só com algarismos, a decodificação das respostas do serviço, o id de cada
// imagem nova, os campos do envio e a página da prévia.
namespace RegrasImagens {

// Limites que o programa confere antes de enviar (o serviço confere os dele de novo).
constexpr qint64 kMaxArquivos = 20;
constexpr qint64 kMaxKb = 10999;

// Só os algarismos; o "55" do país fica à parte, um "0" de operadora ou de DDD logo
// depois dele (ou no começo) sai, e o "55" volta na frente.
QString getPhoneFromText(const QString& texto);

// "=XX" (duas letras hexadecimais maiúsculas) com o código ISO 8859-1 de uma das trinta
// letras acentuadas do português vira a letra; o resto do texto fica como está.
QString convertEncoded(const QString& texto);

// Sorteio de 0 a n-1 (os testes fixam).
using Sorteio = std::function<int(int n)>;
// Oito letras maiúsculas sorteadas entre sete, seguidas de ano, mês, dia, hora, minuto e
// segundo sem zeros à esquerda e sem separadores.
QString gerarChaveUnica(const QDateTime& agora, const Sorteio& sortear = {});
// As sete letras do sorteio.
QString letrasChave();

// jpg, jpeg, png e gif (em qualquer caixa).
bool extensaoSuportada(const QString& extensao);
// O tipo do conteúdo da parte do arquivo: image/jpeg, image/png ou image/gif.
QString tipoConteudo(const QString& extensao);
// O tamanho em kb que vai no campo "tamanho": bytes / 1000, para baixo, no mínimo 1.
qint64 tamanhoKb(qint64 bytes);

// Já se chegou ao limite de imagens ou de espaço?
bool limiteAtingido(qint64 totalArquivos, qint64 totalKb);
// O texto da caixa de erro do limite (as quebras como "\n", o jeito das mensagens).
QString msgLimite(qint64 totalArquivos, qint64 totalKb);
QString msgWhatsappObrigatorio();
QString msgFormatoNaoSuportado();

// O endereço público da imagem: base + "/img/get/" + id + "." + extensão.
QString enderecoImagem(const QString& base, const QString& id, const QString& extensao);

// A página da prévia: o endereço em Arial e, duas quebras abaixo, a imagem, centrados
// numa célula de fundo #FFFFFD.
QString paginaPreview(const QString& endereco);

// Uma linha da caixa de registro: a hora no formato do sistema, " - " e o texto.
QString linhaLog(const QDateTime& agora, const QString& texto);

} // namespace RegrasImagens
