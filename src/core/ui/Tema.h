#pragma once

#include <QColor>
#include <QString>

// As cores do programa, num lugar só. As janelas não escrevem "#0b4f8a" nas folhas de
// estilo: escrevem "@marca" e passam a folha por Tema::folha, que troca cada nome pela
// cor. Assim o azul do título é o mesmo em todas as janelas, e mudar o tom de uma cor
// muda o programa inteiro.
namespace Tema {

// 0xRRGGBB.
enum Cor : quint32 {
    corMarca = 0x0b4f8a,           // o azul do Vexilo: faixas de título, números em destaque
    corMarcaFim = 0x14869e,        // fim do degradê das faixas de título
    corTitulo = 0x123b63,          // títulos de página e de seção
    corTexto = 0x1f2d3d,           // texto comum sobre fundo claro
    corTextoCorpo = 0x3d4b5a,      // parágrafos de explicação
    corTextoSuave = 0x5a6b7b,      // notas, legendas, rótulos secundários
    corTextoApagado = 0x808080,    // dicas de rodapé
    corBorda = 0xd5dde6,           // bordas de painéis e divisórias
    corGrade = 0xdcdcdc,           // linhas das grades
    corFundoBarra = 0xeef2f6,      // barras de ferramentas, de status e rodapés
    corFundoPainel = 0xf7f9fb,     // painéis de opções
    corFundoArvore = 0xf3f6fa,     // a árvore de navegação
    corRealce = 0xe3edf7,          // item sob o mouse
    corSelecao = 0xcfe2f5,         // item escolhido
    corSelecaoForte = 0x1a6fb5,    // linha escolhida nas grades (texto branco por cima)
    corLink = 0x0b62b0,            // "(ajuda)", "Configurar agora" e outros links
    corVermelho = 0xd40000,        // situação que pede atenção
    corVermelhoNaFaixa = 0xff5c5c, // o mesmo aviso, legível sobre o azul das faixas
    corFaixaPausa = 0xd9534f,      // a faixa "pausado" da caixa de saída
    corFaixaPausaRealce = 0xc9302c,
    corErro = 0xb00000,       // texto de erro
    corOk = 0x2e7d32,         // texto de "tudo certo"
    corAvisoFundo = 0xfff8dc, // quadros "Importante"
    corAvisoBorda = 0xe3c770,
    corAvisoTexto = 0x8a5a00,
    corSelo = 0xd93025, // o selo vermelho do menu
};

QColor cor(Cor c);
// "#0b4f8a", para as folhas de estilo.
QString hex(Cor c);

// As cores da versão Windows vinham em $BBGGRR.
QColor corWindows(quint32 bgr);

// A folha de estilo com as cores do tema: cada "@nome" (o nome da cor sem o "cor" e com
// a primeira letra minúscula: @marca, @textoSuave, @fundoBarra...) vira "#rrggbb". Um
// nome que não existe fica como está (e a folha o ignora): os testes procuram por "@".
QString folha(const QString& modelo);

// Trechos de folha de estilo que se repetem pelas janelas.
// Texto suave de notas e explicações.
QString estiloNota();
// Um painel claro com borda arredondada (o seletor é o nome do objeto: "QFrame#pnOpcoes").
QString estiloPainel(const QString& seletor);
// Grades: linhas cinza-claras e cabeçalho com folga.
QString estiloGrade();

} // namespace Tema
