#pragma once

#include <QElapsedTimer>
#include <QFile>
#include <QSet>
#include <QString>
#include <QStringList>

// O diário da preparação da campanha ("dados/preparacao-em-andamento.txt"): cada grupo
// de destinatários gravado na caixa de saída entra aqui logo depois do arquivo dele. Os
// status da lista de trabalho só existem na memória; se o programa cai (queda de
// energia, kill) no meio de uma preparação de 50 mil mensagens, o próximo "Enviar
// agora" leria a lista de novo sem os "3" e mandaria outra vez para quem já está na
// fila. Com o diário, a preparação seguinte marca esses destinatários antes de andar.
//
// Formato: linhas "codigo=<código do projeto>" (uma por preparação que usou o diário) e
// linhas com os endereços de um arquivo, separados por vírgula. O diário só some quando
// uma preparação termina (ou é cancelada) normalmente: aí os status já estão na lista.
//
// Cada registro vai ao sistema na hora (sobrevive a um kill); a sincronia com o disco
// (queda de energia) sai a cada poucos segundos.
class DiarioPreparacao {
public:
    static QString caminho();
    static bool existe();

    // Os endereços (minúsculos, aparados) de uma preparação interrompida: os do diário e
    // os dos arquivos que ainda estão na caixa de saída com os códigos do diário (o que
    // foi gravado no instante da queda, antes de entrar no diário). Vazio sem diário.
    static QSet<QString> enderecosInterrompidos();

    // Abre (ou continua) o diário e anota o código desta preparação.
    bool abrir(const QString& codigoProjeto, int sincroniaMs = 3000);
    // Os endereços de um arquivo gravado.
    bool registrar(const QStringList& enderecos);
    void fechar();
    // A preparação terminou e os status estão na lista: o diário sai.
    static bool apagar();

    static QString chave(const QString& endereco) { return endereco.trimmed().toLower(); }

private:
    QFile gArquivo;
    QElapsedTimer gDesdeSincronia;
    int gSincroniaMs = 3000;
};
