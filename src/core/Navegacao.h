#pragma once

#include <QString>
#include <QStringList>

// A árvore de navegação da janela principal: os grupos, os itens e a ação de cada um.
namespace Navegacao {

enum class Rota {
    Nenhuma,
    EditorMensagem,
    ListaEmails,
    ContasEnvio,
    BaseImagens,
    CaixaSaida,
    Estatisticas,
    ListasExclusao,
    LogEnvio,
    PastaDados,
    Suporte,
    TutorialVideo,
    NovaMensagem,
    ServicosOnline,
};

struct Grupo {
    QString titulo;
    QStringList itens;
};

// "E-mail" e "Extras", com os itens na ordem em que aparecem.
const QList<Grupo>& grupos();

// As quatro primeiras comparam o texto inteiro; as demais procuram a palavra no
// texto (os itens ganham contadores, como "Caixa de saída (12)"). Vale a primeira.
Rota rotaDoItem(const QString& texto);

} // namespace Navegacao
