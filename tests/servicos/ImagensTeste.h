#pragma once

// Base dos testes do módulo de imagens do Vexilo contra o vexilo-servicos de verdade: a
// pasta do programa temporária, a chave de proteção numa pasta do teste, o serviço numa
// porta livre e o endereço dele no config_links.txt.

#include "PastaTeste.h"
#include "ProcessoServico.h"
#include "core/Links.h"
#include "images/ClienteImagens.h"
#include "images/ConfigImagens.h"
#include "images/ControladorImagens.h"

#include <QFile>
#include <QTest>

class ImagensTeste : public PastaTeste {
protected:
    explicit ImagensTeste(std::string configServico = {}) : gServico(std::move(configServico)) {}

    void SetUp() override {
        PastaTeste::SetUp();
        gXdgAntes = qgetenv("XDG_CONFIG_HOME");
        gTinhaXdg = qEnvironmentVariableIsSet("XDG_CONFIG_HOME");
        qputenv("XDG_CONFIG_HOME", gDir.filePath(QStringLiteral("xdg")).toUtf8());
        ASSERT_TRUE(gServico.iniciar()) << gServico.saida();
        ASSERT_TRUE(Links::definir(QStringLiteral("servico_imagens"),
                                   QString::fromStdString(gServico.base())));
    }
    void TearDown() override {
        if (gTinhaXdg)
            qputenv("XDG_CONFIG_HOME", gXdgAntes);
        else
            qunsetenv("XDG_CONFIG_HOME");
        PastaTeste::TearDown();
    }

    // Um controlador com tempos curtos e o WhatsApp já gravado.
    std::unique_ptr<ControladorImagens>
    novoControlador(const QString& whatsapp = QStringLiteral("(11) 98765-4321")) {
        auto c = std::make_unique<ControladorImagens>();
        c->gTempos = {2000, 10000};
        if (!whatsapp.isEmpty()) {
            EXPECT_TRUE(c->gravarConfig(whatsapp));
        }
        return c;
    }

    static bool esperarOcioso(ControladorImagens* c, int ms = 30000) {
        return QTest::qWaitFor([c] { return c->ocioso(); }, ms);
    }

    // Um PNG que o serviço aceita (assinatura e cabeçalho IHDR de verdade), completado
    // até o tamanho pedido.
    static QByteArray png(qsizetype bytes, quint32 lado = 10) {
        QByteArray d("\x89PNG\r\n\x1a\n", 8);
        d += QByteArray("\x00\x00\x00\x0dIHDR", 8);
        for (quint32 v : {lado, lado})
            for (int s = 24; s >= 0; s -= 8)
                d += char((v >> s) & 0xFF);
        d += QByteArray("\x08\x02\x00\x00\x00", 5);
        d += QByteArray(4, '\0'); // CRC: o serviço não confere
        if (d.size() < bytes)
            d += QByteArray(bytes - d.size(), 'x');
        return d;
    }

    // Grava um arquivo na pasta do teste e devolve o caminho.
    QString arquivo(const QString& nome, const QByteArray& dados) {
        const QString c = gDir.filePath(QStringLiteral("fotos/") + nome);
        gravar(QStringLiteral("fotos/") + nome, dados);
        return c;
    }

    // As imagens que o serviço tem agora para o usuário do controlador (pedido direto).
    QStringList nomesNoServico(ControladorImagens* c) {
        const ClienteImagens cliente(c->base());
        const ClienteImagens::Resposta r = cliente.listar(
            {c->gWhatsapp, c->gIdhd, ConfigImagens::ler().segredo(c->gWhatsapp, c->gIdhd)});
        EXPECT_TRUE(r.ok) << r.erro.toStdString();
        QStringList nomes;
        for (const ImagemOnline& i : ClienteImagens::lerLista(r.bruto))
            nomes << i.nomeOriginal;
        return nomes;
    }

    // As mensagens mostradas de um tipo.
    QStringList mensagens(int tipo) const {
        QStringList r;
        for (const auto& m : gNotif.mensagens)
            if (m.tipo == tipo)
                r << m.texto;
        return r;
    }

    teste::Servico gServico;
    QByteArray gXdgAntes;
    bool gTinhaXdg = false;
};
