#pragma once

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QString>
#include <unistd.h>

// Impede que um arquivo seja apagado ou renomeado enquanto o objeto vive, como um
// antivírus ou um programa de sincronização fazem. Como administrador (os testes de CI),
// só o atributo imutável segura (chattr +i); como usuário comum, a pasta somente leitura.
// travado() diz se deu certo aqui.
class TravaArquivo {
public:
    explicit TravaArquivo(const QString& arquivo) : gArquivo(arquivo) {
        if (::geteuid() == 0) {
            gImutavel = rodar(QStringLiteral("+i"));
        } else {
            gPasta = QFileInfo(arquivo).absolutePath();
            gPermissoes = QFile::permissions(gPasta);
            QFile::setPermissions(gPasta, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
        }
        // Confere de verdade: um sistema de arquivos sem o atributo não segura nada.
        gTravado = QFile::exists(arquivo) && !podeApagar();
    }
    ~TravaArquivo() { soltar(); }
    TravaArquivo(const TravaArquivo&) = delete;
    TravaArquivo& operator=(const TravaArquivo&) = delete;

    bool travado() const { return gTravado; }

    void soltar() {
        if (gImutavel)
            rodar(QStringLiteral("-i"));
        gImutavel = false;
        if (!gPasta.isEmpty())
            QFile::setPermissions(gPasta, gPermissoes);
        gPasta.clear();
    }

private:
    bool rodar(const QString& atributo) const {
        QProcess p;
        p.start(QStringLiteral("chattr"), {atributo, gArquivo});
        return p.waitForFinished(10000) && p.exitStatus() == QProcess::NormalExit &&
               p.exitCode() == 0;
    }
    // Tenta renomear para o mesmo lugar com outro nome e volta; sem mexer no conteúdo.
    bool podeApagar() const {
        const QString outro = gArquivo + QStringLiteral(".teste-trava");
        if (!QFile::rename(gArquivo, outro))
            return false;
        QFile::rename(outro, gArquivo);
        return true;
    }

    QString gArquivo;
    QString gPasta;
    QFileDevice::Permissions gPermissoes;
    bool gImutavel = false;
    bool gTravado = false;
};
