#include "app/LigacaoLimpeza.h"

#include "exclusion/ConjuntoExclusao.h"
#include "exclusion/TdtmUnsubscribe.h"
#include "lists/ui/PaginasLimpeza.h"
#include "lists/ui/TfrmLista.h"

namespace {

// Todas as listas de exclusão do banco, numa consulta só.
class FonteExclusaoBanco : public FonteListasExclusao {
public:
    ConjuntoExclusao carregarTodas() override {
        TdtmUnsubscribe* u = TdtmUnsubscribe::instancia();
        return u ? u->carregarConjunto(0) : ConjuntoExclusao();
    }
};

} // namespace

void ligarLimpezaLista(TfrmLista* frm) {
    static FonteExclusaoBanco fonte; // sem estado: vale para a janela que existir
    new PaginasLimpeza(frm, &fonte);
}
