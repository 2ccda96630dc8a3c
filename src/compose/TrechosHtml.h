#pragma once

#include <QList>
#include <QString>

// Os blocos prontos do menu "Inserir bloco" do editor: HTML fixo, em linhas unidas por
// CR LF, colado sobre a seleção da visão visual.
namespace TrechosHtml {

enum class Trecho {
    TabelaBase,
    SuperTitulo,
    TituloCentralizado,
    LinhaDivisoria,
    TextoGrande,
    EspacoExtra,
    TextoMedio,
    TextoNormal,
    TextoNormal2Colunas,
    TextoPequeno,
    TextoPequeno2Colunas,
    TextoMuitoPequeno,
    BotaoNoCentro,
    ImagemNoCentro,
    Descadastramento,
};

// Na ordem do menu (o descadastramento vem depois de um separador).
QList<Trecho> todos();
// A legenda do item do menu.
QString legenda(Trecho t);

// O HTML do bloco. O de descadastramento leva o endereço da página de
// descadastramento (com o código do usuário), que quem chama já conferiu; os outros o
// ignoram.
QString html(Trecho t, const QString& enderecoDescadastro = {});

// O endereço do link de descadastramento colado na mensagem: a página do serviço com a
// ação, o e-mail do destinatário (o campo [[email]], trocado no envio) e o código do
// usuário. Vazio quando falta a página ou o código.
QString enderecoDescadastro(const QString& pagina, const QString& codigo);

// Os endereços de exemplo do botão e da imagem do centro.
inline constexpr const char* kExemploLink = "https://www.exemplo.com.br/";
inline constexpr const char* kExemploImagem = "https://www.exemplo.com.br/imagem.png";

} // namespace TrechosHtml
