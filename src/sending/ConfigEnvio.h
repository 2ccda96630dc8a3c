#pragma once

#include <QDateTime>
#include <QString>

// config_send.txt (pasta do programa): o que o diálogo "Enviar e-mail" lembra de uma vez
// para a outra. Linhas nome=valor; o booleano vai como "-1" (sim) ou "0" (não).
struct ConfigEnvio {
    static constexpr const char* kArquivo = "config_send.txt";
    static constexpr int kMaxCampanha = 40;

    bool usarExclusao = false; // use_exclusion
    QString nomeExclusao;      // exclusion_name
    QString campanha;          // campaign

    static QString caminho();
    // Arquivo ausente: os padrões (caixa desmarcada, primeira lista, nome vazio).
    static ConfigEnvio ler(bool* ok = nullptr);
    bool gravar() const;
};

// O agendamento do diálogo ("Iniciar em:").
namespace AgendaEnvio {
// Já é hora: agora não é anterior à data, hora e minuto escolhidos.
bool chegou(const QDateTime& agora, const QDate& data, int hora, int minuto);
// "Iniciará em: 2 dia(s), 3 h e 25 min." (o que falta, nunca negativo).
QString contagem(const QDateTime& agora, const QDate& data, int hora, int minuto);
} // namespace AgendaEnvio
