/*
 * Supplies the fixed menu of the main window and turns the text of a clicked item into a Rota. The
 * two sides are linked only by text, so a renamed menu item must keep matching one of the strings
 * in rotaDoItem, or it falls through to Nenhuma.
 */
#include "Navegacao.h"

namespace Navegacao {

const QList<Grupo>& grupos() {
    // Built on the first call; every later call returns a reference to the same list.
    static const QList<Grupo> g = {
        {QStringLiteral("E-mail"),
         {QStringLiteral("Nova mensagem"), QStringLiteral("Editor de mensagem"),
          QStringLiteral("Lista de E-mails"), QStringLiteral("Contas de envio"),
          QStringLiteral("Base de imagens"), QStringLiteral("Estatísticas"),
          QStringLiteral("Listas de exclusão"), QStringLiteral("Caixa de saída"),
          QStringLiteral("Log de envio")}},
        {QStringLiteral("Extras"),
         {QStringLiteral("Pasta de dados"), QStringLiteral("Serviços online"),
          QStringLiteral("Suporte"), QStringLiteral("Tutorial em vídeo")}},
    };
    return g;
}

Rota rotaDoItem(const QString& t) {
    // These four need the whole text to match, so a counter appended to them breaks the match:
    // "Lista de E-mails (3)" contains none of the words below and yields Nenhuma.
    if (t == QLatin1String("Editor de mensagem"))
        return Rota::EditorMensagem;
    if (t == QLatin1String("Lista de E-mails"))
        return Rota::ListaEmails;
    if (t == QLatin1String("Contas de envio"))
        return Rota::ContasEnvio;
    if (t == QLatin1String("Base de imagens"))
        return Rota::BaseImagens;
    // Table order decides ties, because the first word found in the text wins. "Caixa de saída
    // (12)" matches its first entry, and "Listas de exclusão" is found by "exclusão" alone.
    static const std::pair<const char*, Rota> contem[] = {
        {"Caixa de saída", Rota::CaixaSaida},       {"Estatísticas", Rota::Estatisticas},
        {"exclusão", Rota::ListasExclusao},         {"Log de envio", Rota::LogEnvio},
        {"Pasta de dados", Rota::PastaDados},       {"Suporte", Rota::Suporte},
        {"Tutorial em vídeo", Rota::TutorialVideo}, {"Nova mensagem", Rota::NovaMensagem},
        {"Serviços online", Rota::ServicosOnline},
    };
    // The literals hold accented text in UTF-8, so each one is converted before the case-sensitive
    // search.
    for (const auto& [palavra, rota] : contem)
        if (t.contains(QString::fromUtf8(palavra)))
            return rota;
    return Rota::Nenhuma;
}

} // namespace Navegacao
