#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <optional>

// O que um arquivo de projeto leva, já lido e conferido, em memória. Quem abre um projeto
// (a janela principal ou o envio sem janela) recebe isto inteiro ou nada: um arquivo
// danificado não chega a trocar arquivo de trabalho nenhum.
struct ConteudoProjeto {
    QByteArray mensagemHtml;                 // lastmsg.htm
    std::optional<QByteArray> mensagemTexto; // lastmsg.txt, quando o projeto tem
    QByteArray destinatarios;                // lastrecipients.txt
    QByteArray configuracoes;                // lastconfigs.txt
    std::optional<QByteArray> anexos;        // lastfiles.txt, quando o projeto tem

    // Arquivos que viajam com o projeto (anexos e imagens locais da mensagem): o caminho
    // que a mensagem ou a lista de anexos usava na máquina de origem, e o conteúdo.
    struct ArquivoLevado {
        QString caminhoOriginal;
        QByteArray dados;
    };
    QList<ArquivoLevado> levados;
};
