#pragma once

#include <QDateTime>
#include <QString>

// Um só Vexilo por pasta do programa de cada vez: a janela ou um envio sem janela
// ("vexilo enviar"). Dois programas sobre a mesma caixa de saída, os mesmos contadores das
// contas e o mesmo banco mandariam mensagens duas vezes e passariam dos limites das contas.
//
// A trava é o arquivo "vexilo.trava" da pasta do programa, travado pelo sistema enquanto
// o processo vive. Quando o processo termina, mesmo morto por kill -9 ou por uma queda, o
// sistema solta a trava sozinho e o próximo a toma sem perguntar nada: não existe trava
// velha de um processo morto. O que vai escrito dentro (processo, modo, desde quando) só
// serve para dizer ao usuário quem está com a pasta; o arquivo nunca é apagado (apagar
// abriria a porta para dois donos em dois arquivos diferentes).
class TravaPasta {
public:
    enum class Modo { Janela, Envio };

    struct Dono {
        bool conhecido = false; // o conteúdo do arquivo pôde ser lido
        qint64 pid = 0;
        Modo modo = Modo::Janela;
        QDateTime desde;
    };

    static inline const QString kNomeArquivo = QStringLiteral("vexilo.trava");

    TravaPasta() = default;
    ~TravaPasta();
    TravaPasta(const TravaPasta&) = delete;
    TravaPasta& operator=(const TravaPasta&) = delete;

    // Toma a trava da pasta para este processo. false quando outro processo está com ela
    // (dono() diz quem) ou quando o arquivo não pôde ser criado; motivo() explica.
    bool tomar(const QString& pastaPrograma, Modo modo);
    void soltar();
    bool tomada() const { return gFd >= 0; }

    const Dono& dono() const { return gDono; }
    // A recusa explicada ao usuário: quem está com a pasta e o que fazer.
    QString motivo() const { return gMotivo; }
    QString caminho() const { return gCaminho; }

private:
    int gFd = -1;
    QString gCaminho;
    Dono gDono;
    QString gMotivo;
};
