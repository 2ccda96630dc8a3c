#pragma once

class TfrmLista;

// Liga as ferramentas de limpeza e de nomes na janela da lista (menus, painel lateral,
// menu da coluna), com as listas de exclusão do banco.
void ligarLimpezaLista(TfrmLista* frm);
