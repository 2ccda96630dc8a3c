/*
 * Runs the checks that must pass before a campaign is sent, and builds the preparation input from
 * the message source, campaign fields, send choices and unsubscribe settings. conferir stops at
 * the first problem, showing a message and naming the tab to open. Some checks also fix the list
 * or the subject, so after a stop the user presses the button again. montarEntrada only copies and
 * derives values and shows no message.
 */
#include "sending/EnvioCampanha.h"

#include "core/Notificador.h"
#include "exclusion/ConfiguracoesDescadastramento.h"
#include "exclusion/TdtmUnsubscribe.h"
#include "lists/ListaTrabalho.h"
#include "sending/Campanha.h"
#include "tracking/LinksRastreamento.h"

#include <algorithm>

namespace EnvioCampanha {

namespace {

// A coluna dos endereços: a primeira, da 2 em diante, cujo cabeçalho fala de e-mail ou
// cuja primeira linha tem "@". -1 quando nenhuma.
int colunaEmail(const ListaTrabalho& lista) {
    // Scans from colBase onward. A header containing either spelling, or an "@" in row 1 of that
    // column, picks it; only row 1 is inspected for "@".
    for (int c = ListaTrabalho::colBase; c < lista.ColCount(); ++c) {
        const QString cab = lista.cabecalho(c).toLower();
        if (cab.contains(QLatin1String("email")) || cab.contains(QLatin1String("e-mail")) ||
            lista.celula(1, c).contains(QLatin1Char('@')))
            return c;
    }
    return -1;
}

bool temEndereco(const ListaTrabalho& lista) {
    // Row 0 is skipped; one non-blank cell in the address column from row 1 on is enough.
    for (int r = 1; r < lista.RowCount(); ++r)
        if (!lista.celula(r, ListaTrabalho::colBase).trimmed().isEmpty())
            return true;
    return false;
}

Conferencia parar(Aba aba = abaNenhuma) {
    return Conferencia{false, aba};
}

} // namespace

Conferencia conferir(ListaTrabalho* lista, Campanha& campanha, int contasAtivas) {
    if (!lista) {
        msgAviso(kListaNaoCarregada);
        return parar(abaDestinatarios);
    }
    bool semColuna = false;
    // The header comparison ignores case, so "#Email" goes straight on to the subject check.
    if (lista->cabecalho(ListaTrabalho::colBase).toLower() != QLatin1String("#email")) {
        const int c = colunaEmail(*lista);
        if (c > ListaTrabalho::colBase) {
            // As duas colunas trocam de lugar inteiras.
            lista->moverColuna(c, ListaTrabalho::colBase);
            lista->moverColuna(ListaTrabalho::colBase + 1, c);
            msgAviso(kColunaTrocada);
            // Either fix stops with abaNenhuma: the list has changed, so the user must press
            // "Enviar agora" again.
            return parar();
        }
        if (c == ListaTrabalho::colBase) {
            lista->renomearColuna(c, QStringLiteral("#email"));
            msgAviso(kColunaRenomeada);
            return parar();
        }
        // The missing-column error is held until after the subject check. A campaign with neither
        // a subject nor an address column therefore reports the subject first.
        semColuna = true;
    }
    if (campanha.assunto().trimmed().isEmpty()) {
        msgErro(kSemAssunto);
        return parar(abaMensagem);
    }
    if (semColuna) {
        msgErro(kSemColunaEmail);
        return parar();
    }
    if (contasAtivas <= 0) {
        msgErro(kSemConta);
        return parar(abaContas);
    }
    // Replacing "/" does not stop the checks: "Oferta 10/20" becomes "Oferta 10 20" and conferir
    // goes on.
    if (campanha.assunto().contains(QLatin1Char('/'))) {
        msgAviso(kBarraNoAssunto);
        QString a = campanha.assunto();
        a.replace(QLatin1Char('/'), QLatin1Char(' '));
        campanha.setAssunto(a);
    }
    if (!temEndereco(*lista)) {
        msgErro(kSemDestinatarios);
        return parar(abaDestinatarios);
    }
    return Conferencia{true, abaNenhuma};
}

EntradaPreparacao montarEntrada(FonteMensagem& fonte, const CamposCampanha& campos,
                                const EscolhasEnvio& escolhas,
                                const ConfiguracoesDescadastramento& descadastramento,
                                TdtmUnsubscribe& listas) {
    EntradaPreparacao en;
    en.converterAcentos = fonte.conversorAcentos();
    const QString codigo = fonte.codigoFonte();
    // With a null converter, as FonteMensagemArquivo gives, the editor source is used unchanged.
    en.html = en.converterAcentos ? en.converterAcentos(codigo) : codigo;
    en.versaoTexto = fonte.versaoTexto();
    en.anexos = fonte.anexos();
    en.assunto = campos.assunto;
    en.formato = campos.formatoMensagem;
    en.nomeRemetente = campos.nomeRemetente;
    en.emailResposta = campos.emailResposta;
    en.semRemetente = campos.semRemetente;

    en.usarDescadastramento = escolhas.usarDescadastramento;
    en.codigoDescadastramento = descadastramento.gCodUser;
    en.textoDescadastramento = descadastramento.gTextoDescadastramento;
    en.paginaDescadastramento = ConfiguracoesDescadastramento::paginaDescadastramento();

    // Os valores que o diálogo completa (campo do nome, nome da campanha) valem também
    // quando as opções vêm direto do arquivo.
    en.rastreamento = escolhas.rastreamento;
    en.rastreamento.normalizar();
    en.baseRastreamento = LinksRastreamento::enderecoServico();
    // The secret is read after normalizar, so it reflects the normalized settings.
    en.segredoRastreamento = en.rastreamento.segredo();

    en.usarExclusao = escolhas.usarExclusao;
    if (en.usarExclusao)
        en.exclusao = listas.carregarConjunto(std::max<qint64>(0, escolhas.idExclusao));
    return en;
}

} // namespace EnvioCampanha
