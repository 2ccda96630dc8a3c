#pragma once

#include <QString>

// Os campos de campanha da página "Mensagem" da janela principal, como ficam guardados
// de uma execução para a outra.
struct CamposCampanha {
    QString assunto;           // edtAssunto
    QString nomeRemetente;     // edtNomeRemetente
    QString emailResposta;     // edtEmailResposta
    bool semRemetente = false; // ckbSemRemetente, "Usar a própria conta de envio"
    int formatoMensagem = 0;   // cmbFormatoMensagem: 0, 1 ou 2

    bool operator==(const CamposCampanha&) const = default;
};

// "lastconfigs.txt" na pasta do programa, seis linhas por posição:
//   1 assunto, 2 nome do remetente, 3 e-mail para resposta, 4 reservada (gravada vazia,
//   ignorada na leitura), 5 "true"/"false" da caixa "Usar a própria conta de envio",
//   6 o índice do formato da mensagem.
namespace LastConfigs {

QString caminhoArquivo();
// Lê linha a linha e para em silêncio na primeira que falta: os campos presentes são
// aplicados em `campos`, os outros ficam como estavam. Um formato que não é 0, 1 ou 2
// também fica como estava. false quando o arquivo não existe ou não abre.
bool ler(CamposCampanha& campos, const QString& caminho = caminhoArquivo());
// Grava as seis linhas, cada uma terminada em CR LF.
bool gravar(const CamposCampanha& campos, const QString& caminho = caminhoArquivo());

} // namespace LastConfigs
