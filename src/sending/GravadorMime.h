#pragma once

#include <QByteArray>
#include <QString>

// A escrita rápida das partes que mudam a cada mensagem de uma campanha. Numa preparação
// de dez mil mensagens só os textos (e os destinatários) mudam; as imagens e os anexos,
// já codificados na primeira mensagem, são copiados como estão.
namespace GravadorMime {

// Quoted-printable (RFC 2045) com linhas CR LF de no máximo 76 caracteres. Aceita quebras
// LF, CR LF ou CR na entrada; a saída termina com CR LF.
QByteArray quotedPrintable(const QByteArray& bytes);

// Texto em ISO-8859-1 quando cabe nele, senão em UTF-8. Devolve o charset usado.
const char* codificarTexto(const QString& texto, bool latin1SeCouber, QByteArray& bytes);

// Acrescenta uma parte de texto inteira (cabeçalho, linha em branco e o corpo em
// quoted-printable).
void anexarParteTexto(QByteArray& saida, const char* subtipo, const QString& texto,
                      bool latin1SeCouber);

// Fronteira de multipart que não pode aparecer em quoted-printable nem em base64 ("=_"
// nunca aparece em nenhum dos dois).
QByteArray novaFronteira();

// Remetente, destinatários e assunto de uma mensagem em montagem (os textos como
// setMessageConfig os recebe).
struct CamposCabecalho {
    QString nome;
    QString email;
    QString resposta;
    QString para;
    QString cco;
    QString assunto;
};

// As linhas de cabeçalho do arquivo da caixa de saída: From, Subject e To (ou Bcc) nas três
// primeiras, cada uma numa linha só, depois Reply-To, Bcc e MIME-Version. Os textos não
// ASCII vão em palavras codificadas (RFC 2047). Cada campo guarda a última codificação:
// numa campanha só os destinatários mudam de uma mensagem para a outra.
class EscritorCabecalho {
public:
    QByteArray escrever(const CamposCabecalho& campos);

private:
    class Memoria {
    public:
        const QByteArray& de(const QString& chave, QByteArray (*codificar)(const QString&));

    private:
        bool gValido = false;
        QString gChave;
        QByteArray gValor;
    };
    Memoria gRemetente, gAssunto, gPara, gCco, gResposta;
};

} // namespace GravadorMime
