#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QStringList>

// O aviso de que contas.txt mudou (conta gravada, ativada, desativada, editada, excluída).
// Um só, como o próprio arquivo: quem grava não precisa saber quem acompanha as contas,
// e quem acompanha (a caixa de saída, a grade da aba "Contas de envio") não precisa
// saber quem grava. A partida do programa (app/) liga o sinal.
class AvisoContas : public QObject {
    Q_OBJECT
public:
    // Chamado por quem acabou de gravar, já fora da trava do arquivo. Uma falha de quem
    // acompanha não desfaz nem atrapalha a gravação: ele se acerta no próximo aviso.
    void avisar();

signals:
    // Na linha de quem gravou; quem vive noutra linha (ou não pode ser interrompido no
    // meio do que faz, como a caixa de saída) liga pela fila.
    void contasMudaram();
};

// O arquivo de contas de envio, contas.txt: uma linha por conta, campos separados por ';'.
// No disco ele fica sempre "embaralhado": a primeira linha é "encoded;" e, depois dela,
// cada byte (menos CR e LF) vem seguido de um caractere de enchimento sorteado.
// Não é proteção de verdade (a senha tem a sua, em ProtecaoSenha); só evita que o
// arquivo seja lido de relance. Arquivos antigos, sem embaralhar, continuam sendo lidos.
//
// Toda gravação reescreve o arquivo inteiro por arquivo temporário + renomear, então a
// linha de envio que lê uma conta enquanto a interface grava vê o arquivo velho ou o
// novo, nunca a metade.
namespace ArquivoContas {

// Pasta do programa + "contas.txt".
QString caminho();

// O aviso das gravações: SalvarConta, removerConta e removerLinhasSemConta avisam depois
// de gravar. gravarLinhas sozinho não avisa (quem o chama avisa quando terminar).
AvisoContas& aviso();

// Bytes puros -> embaralhados. Como na versão Windows, que gravava numa página de
// código de 8 bits, o enchimento vai depois de cada byte: o mesmo leitor serve para os
// arquivos de lá e os daqui (UTF-8). Um texto que já está embaralhado volta como está;
// as quebras de linha são copiadas sem enchimento.
QByteArray entrelacar(const QByteArray& puro);
// Embaralhado -> puro; bytes cuja primeira linha não é "encoded;" voltam como estão.
QByteArray desentrelacar(const QByteArray& bytes);
// Os 17 caracteres de enchimento.
QByteArray caracteresEnchimento();

// As linhas puras do arquivo. existe (quando dado) diz se o arquivo pôde ser lido.
QStringList lerLinhas(bool* existe = nullptr);
// Reescreve o arquivo inteiro, embaralhado; sem linhas, o arquivo fica vazio.
bool gravarLinhas(const QStringList& linhas);

// O primeiro campo da linha (o endereço), aparado.
QString primeiroCampo(const QString& linha);
// Índice da primeira linha cujo primeiro campo é exatamente o endereço, ou -1.
qsizetype indiceConta(const QStringList& linhas, const QString& email);

// Tira do arquivo a primeira linha da conta. false quando ela não existe ou a gravação
// falha.
bool removerConta(const QString& email);
// Tira as linhas que não dão conta nenhuma (primeiro campo vazio). Só grava quando há
// o que tirar; devolve quantas saíram (-1 quando a gravação falha).
int removerLinhasSemConta();

// Trava das reescritas (ler, mudar, gravar): duas gravações ao mesmo tempo perderiam
// a mudança de uma delas.
class Trava {
public:
    Trava();
    ~Trava();
    Trava(const Trava&) = delete;
    Trava& operator=(const Trava&) = delete;
};

} // namespace ArquivoContas
