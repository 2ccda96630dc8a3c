#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <memory>

// O que a caixa de saída precisa da GMime, num lugar só: iniciar a biblioteca, gravar uma
// mensagem no formato dos arquivos da caixa e ler de volta, e os endereços.
struct _GMimeMessage;
struct _GMimeObject;
using GMimeMessage = _GMimeMessage;

namespace MensagemMime {

// Tipos de endereço, com os mesmos valores de GMimeAddressType (0 seria Sender).
enum class TipoEndereco { Remetente = 1, ResponderPara = 2, Para = 3, Cc = 4, Cco = 5 };

// g_mime_init uma vez por processo, de qualquer linha de execução.
void iniciar();

struct LiberaObjeto {
    void operator()(void* objeto) const;
};
using Mensagem = std::unique_ptr<GMimeMessage, LiberaObjeto>;

Mensagem nova();

// A mensagem inteira com CR LF. As três primeiras linhas são sempre From, Subject e To
// (ou Bcc quando não há To), cada uma numa linha só: as ações da caixa de saída leem o
// assunto e os destinatários pela posição da linha. Um Bcc fora dessa posição também sai
// numa linha só. As outras linhas seguem como a GMime as escreve.
QByteArray serializar(GMimeMessage* mensagem);
// Só os campos de cabeçalho da própria mensagem (sem os da parte do corpo), na mesma
// ordem de serializar, cada linha com CR LF, sem a linha em branco; com MIME-Version.
QByteArray cabecalho(GMimeMessage* mensagem);
// Uma parte inteira (cabeçalho, linha em branco, conteúdo codificado), com CR LF.
QByteArray serializarParte(_GMimeObject* parte);
// Uma mensagem a partir dos bytes; nulo quando não é uma mensagem.
Mensagem interpretar(const QByteArray& bytes);

QStringList enderecos(GMimeMessage* mensagem, TipoEndereco tipo);
// Os endereços separados por ", ".
QString textoEnderecos(GMimeMessage* mensagem, TipoEndereco tipo);
// Troca a lista inteira pelos endereços do texto (separados por vírgula); texto vazio
// tira o campo da mensagem.
void trocarEnderecos(GMimeMessage* mensagem, TipoEndereco tipo, const QString& texto);

// Remetente com nome e endereço; endereço vazio fica só com o nome (os arquivos da caixa
// de saída são gravados antes de se saber a conta que vai enviar).
void definirRemetente(GMimeMessage* mensagem, const QString& nome, const QString& email);
// O nome do remetente, também quando o campo só tem nome (que a GMime não entende como
// endereço ao ler).
QString nomeRemetente(GMimeMessage* mensagem);

} // namespace MensagemMime
