#pragma once

#include <QMetaObject>
#include <QObject>
#include <QString>
#include <utility>

// Um comando que uma janela oferece e que outra parte do programa faz (a caixa de saída,
// as estatísticas, a importação da lista...). Enquanto ninguém o liga, acionar só avisa,
// numa linha, que ele chega numa próxima versão: nada de clicar e não acontecer nada.
//
// Quem faz o comando liga-o na partida do programa (app/), com ligar; a partir daí o
// aviso some sozinho. Um comando tem um só fazedor; a ligação cai junto com o contexto.
class Comando : public QObject {
    Q_OBJECT
public:
    // nome: como o usuário conhece o comando (vai no aviso).
    explicit Comando(const QString& nome, QObject* parent = nullptr);

    QString nome() const { return gNome; }
    bool disponivel() const { return gDisponivel; }

    // Liga quem faz o comando: acionar passa a chamar f no contexto dado.
    template <typename Contexto, typename Funcao> void ligar(Contexto* contexto, Funcao&& f) {
        desligar();
        gLigacao = connect(this, &Comando::acionado, contexto, std::forward<Funcao>(f));
        gAoSumir = connect(contexto, &QObject::destroyed, this, &Comando::desligar);
        mudarDisponivel(true);
    }
    // Volta a só avisar.
    void desligar();

    // O que o menu, o botão ou o item da árvore chama.
    void acionar();

    // O aviso de um comando que ainda não chegou.
    static QString textoEmBreve(const QString& nome);
    static constexpr int kTempoAvisoMs = 1500;

signals:
    // Pedido de fazer o comando (só quando há quem o faça).
    void acionado();
    void disponibilidadeMudou(bool disponivel);

private:
    void mudarDisponivel(bool disponivel);

    QString gNome;
    bool gDisponivel = false;
    QMetaObject::Connection gLigacao;
    QMetaObject::Connection gAoSumir;
};
