#pragma once

#include <QString>

// O "número do disco" (idhd) que identifica este computador no serviço de imagens, junto
// com o WhatsApp. No Windows era o número de série do volume do programa; aqui é um
// número de 32 bits tirado de duas coisas que não mudam de uma partida para outra:
//
//   - a identidade da instalação do sistema (/etc/machine-id, ou o do D-Bus);
//   - a identidade do sistema de arquivos onde está a pasta do programa: o UUID (a
//     entrada de /dev/disk/by-uuid cujo dispositivo é o da pasta); sem ela (contêineres,
//     sistemas sem udev), o f_fsid do statfs, que nos sistemas comuns também vem do UUID;
//     por último, o número do dispositivo.
//
// As duas vão juntas num SHA-256, e os quatro primeiros bytes viram o número decimal sem
// sinal. A pasta do programa mudada de lugar no mesmo disco dá o mesmo número; o
// programa copiado para outro computador ou outro disco dá outro, como o serial do volume.
namespace IdentificacaoDisco {

struct Fontes {
    QString arquivoMaquina = QStringLiteral("/etc/machine-id");
    QString arquivoMaquinaDbus = QStringLiteral("/var/lib/dbus/machine-id");
    QString pastaUuids = QStringLiteral("/dev/disk/by-uuid");
};

// O idhd da pasta (a do programa, normalmente). Nunca vazio.
QString idhd(const QString& pasta, const Fontes& fontes = {});

// As partes, para os testes e para o diagnóstico.
QString identidadeMaquina(const Fontes& fontes = {});
QString identidadeSistemaArquivos(const QString& pasta, const Fontes& fontes = {});

} // namespace IdentificacaoDisco
