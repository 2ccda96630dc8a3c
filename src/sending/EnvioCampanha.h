#pragma once

#include "sending/PreparacaoCampanha.h"

#include <QString>
#include <QStringList>

class Campanha;
class ConfiguracoesDescadastramento;
class ListaTrabalho;
class TdtmUnsubscribe;
struct CamposCampanha;

// A mensagem como está no editor, para a preparação: a página "Mensagem" implementa
// (acertando a visão do código-fonte com a visual antes de responder). Linha da
// interface.
class FonteMensagem {
public:
    virtual ~FonteMensagem() = default;
    // O código-fonte completo do editor.
    virtual QString codigoFonte() = 0;
    // A versão texto (aba texto), sem aparar.
    virtual QString versaoTexto() = 0;
    // A lista de anexos (gListaAnexos) recarregada da aba dos anexos.
    virtual QStringList anexos() = 0;
    // A conversão dos acentos (convertToHTML); função pura, usada também na linha de
    // preparação.
    virtual EntradaPreparacao::Conversor conversorAcentos() const = 0;
};

// O que o diálogo "Enviar e-mail" decidiu para esta campanha (sem janela: o que ele
// guardou da última vez, com as opções da linha de comando por cima).
struct EscolhasEnvio {
    ConfigRastreamento rastreamento;
    bool usarDescadastramento = false;
    bool usarExclusao = false;
    qint64 idExclusao = 0; // 0: todas as listas de exclusão
};

// "Enviar agora" (enviarEmails): as conferências antes do diálogo de envio.
namespace EnvioCampanha {

// As abas da página "Novo email" que as conferências pedem para mostrar.
enum Aba { abaNenhuma = -1, abaMensagem = 0, abaDestinatarios = 1, abaContas = 2 };

struct Conferencia {
    bool prosseguir = false;
    Aba aba = abaNenhuma;
};

inline const QString kListaNaoCarregada = QStringLiteral(
    "A seção de destinatários ainda não foi carregada. O Vexilo vai carregá-la e em seguida "
    "você pode tentar novamente");
inline const QString kColunaTrocada = QStringLiteral(
    "A primeira coluna deve conter os e-mails. Esse ajuste foi feito automaticamente para "
    "você. Clique novamente no botão \"Enviar agora\" para processar a mensagem");
inline const QString kColunaRenomeada = QStringLiteral(
    "Importante: A primeira coluna precisa se chamar \"email\". Esse ajuste foi feito "
    "automaticamente. Caso você tenha usado campos personalizados em sua mensagem, faça a "
    "correção no conteúdo se usou o marcador de substituição para o campo de e-mail, que deve "
    "agora se chamar [[email]]. Clique novamente no botão \"Enviar agora\" para processar a "
    "mensagem");
inline const QString kSemAssunto = QStringLiteral("A mensagem está sem assunto");
inline const QString kSemColunaEmail = QStringLiteral(
    "Atenção: a primeira coluna de dados precisa conter os e-mails. Além disso, o nome da "
    "primeira coluna precisa se chamar \"email\"");
inline const QString kSemConta =
    QStringLiteral("Você ainda não configurou nenhuma conta de envio de e-mails");
inline const QString kBarraNoAssunto = QStringLiteral(
    "Por questões de compatibilidade, não é permitido usar o caractere \"/\" no campo "
    "assunto.");
inline const QString kSemDestinatarios =
    QStringLiteral("Verifique se você já definiu os e-mails dos destinatários");

// Passos 1 a 6 e a lista vazia do passo 7. lista: nula quando a aba dos destinatários
// ainda não foi criada. Pode trocar colunas e renomear a do endereço (e então para), e
// troca "/" por espaço no assunto da campanha (e segue).
Conferencia conferir(ListaTrabalho* lista, Campanha& campanha, int contasAtivas);

// A entrada da preparação a partir da mensagem, dos campos da campanha, das escolhas do
// envio e das configurações (rodapé, endereço e segredo do rastreamento, lista de
// exclusão carregada do banco). "Enviar agora" e o envio sem janela passam os dois por
// aqui: a mesma campanha dá a mesma entrada. A grade e o agrupamento ficam para
// EnviaParaOutbox. Linha da interface.
EntradaPreparacao montarEntrada(FonteMensagem& fonte, const CamposCampanha& campos,
                                const EscolhasEnvio& escolhas,
                                const ConfiguracoesDescadastramento& descadastramento,
                                TdtmUnsubscribe& listas);

} // namespace EnvioCampanha
