// O módulo de imagens do Vexilo (controlador e cliente) contra o vexilo-servicos de
// verdade: cadastro do computador, envio até os limites e além, arquivo que não é imagem,
// lista com acentos, exclusão, totais e o segredo de outro usuário.

#include "images/ClienteImagens.h"

#include "ImagensTeste.h"
#include "images/ConfigImagens.h"
#include "images/ModeloImagens.h"
#include "images/RegrasImagens.h"

#include <QSignalSpy>

namespace {

class ImagensServico : public ImagensTeste {};

TEST_F(ImagensServico, enviaListaComAcentosBaixaPeloEnderecoPublicoEExclui) {
    auto c = novoControlador();
    c->gAgora = [] { return QDateTime(QDate(2026, 3, 7), QTime(9, 5, 4)); };
    c->gSortear = [](int) { return 2; };
    const QString idEsperado =
        QString(8, RegrasImagens::letrasChave().at(2)) + QStringLiteral("202637954");
    QStringList log;
    QObject::connect(c.get(), &ControladorImagens::logAdicionado,
                     [&](const QString& l) { log << l; });

    const QByteArray foto = png(2500);
    ASSERT_TRUE(c->enviarImagem(arquivo(QStringLiteral("Promoção de verão.PNG"), foto)));
    ASSERT_TRUE(esperarOcioso(c.get()));
    ASSERT_TRUE(mensagens(msgTipoErro).isEmpty()) << mensagens(msgTipoErro).join('|').toStdString();
    // A resposta do envio, decodificada, numa caixa de informação.
    ASSERT_EQ(mensagens(msgTipoInformacao).size(), 1);
    EXPECT_EQ(mensagens(msgTipoInformacao).at(0),
              QStringLiteral("Arquivo enviado com sucesso. ID: ") + idEsperado);

    // O cadastro do computador aconteceu no primeiro pedido e o segredo ficou guardado.
    const ConfigImagens cfg = ConfigImagens::ler();
    EXPECT_EQ(cfg.whatsapp, QStringLiteral("11987654321"));
    EXPECT_EQ(cfg.segredo(QStringLiteral("11987654321"), c->gIdhd).size(), 64);

    ModeloImagens* m = c->modelo();
    ASSERT_EQ(m->rowCount(), 1);
    const ImagemOnline img = m->imagem(0);
    EXPECT_EQ(img.id, idEsperado);
    EXPECT_EQ(img.nomeOriginal, QStringLiteral("Promoção de verão.PNG"));
    EXPECT_EQ(img.extensao, QStringLiteral("png"));
    EXPECT_EQ(img.tamanhoKb, 2);
    EXPECT_EQ(img.cadastro, QDateTime::currentDateTimeUtc().date());
    EXPECT_EQ(c->gTotalFiles, 1);
    EXPECT_EQ(c->gTotalSize, 2);
    EXPECT_TRUE(log.contains(QStringLiteral("09:05:04 - Lista de arquivos carregada.")));
    EXPECT_TRUE(log.contains(QStringLiteral("09:05:04 - Total de arquivos: 1")));
    EXPECT_TRUE(log.contains(QStringLiteral("09:05:04 - Tamanho total usado: 2")));

    // O endereço público entrega a imagem a qualquer um (um leitor de e-mail).
    const QString endereco = c->enderecoDe(0);
    EXPECT_EQ(endereco, QString::fromStdString(gServico.base()) + QStringLiteral("/img/get/") +
                            idEsperado + QStringLiteral(".png"));
    const ClienteImagens::Imagem baixada = ClienteImagens(c->base()).baixar(endereco);
    ASSERT_TRUE(baixada.ok) << baixada.erro.toStdString();
    EXPECT_EQ(baixada.dados, foto);

    // Excluir pergunta antes; "Não" não exclui.
    gNotif.respostas = {mrNao};
    EXPECT_FALSE(c->excluirLinha(0));
    EXPECT_TRUE(c->ocioso());
    gNotif.respostas = {mrSim};
    ASSERT_TRUE(c->excluirLinha(0));
    EXPECT_EQ(gNotif.mensagens.last().texto, QStringLiteral("Excluir o arquivo selecionado?"));
    ASSERT_TRUE(esperarOcioso(c.get()));
    EXPECT_EQ(m->rowCount(), 0);
    EXPECT_EQ(c->gTotalFiles, 0);
    EXPECT_EQ(c->gTotalSize, 0);
    EXPECT_TRUE(log.contains(QStringLiteral("09:05:04 - Excluindo arquivo: ") + idEsperado));
    EXPECT_TRUE(log.contains(QStringLiteral("09:05:04 - Resultado: Arquivo excluído.")));
    EXPECT_FALSE(ClienteImagens(c->base()).baixar(endereco).ok);
}

TEST_F(ImagensServico, nomeQueComecaComoUmEscapeChegaInteiro) {
    // Na resposta a linha fica "nome_original=E9 =C9vora.gif": o "=E9" logo depois do nome
    // do campo não é um "é".
    auto c = novoControlador();
    ASSERT_TRUE(c->enviarImagem(arquivo(QStringLiteral("E9 Évora.gif"), png(700))));
    ASSERT_TRUE(esperarOcioso(c.get()));
    ASSERT_EQ(c->modelo()->rowCount(), 1) << gNotif.ultimaMensagem().toStdString();
    EXPECT_EQ(c->modelo()->imagem(0).nomeOriginal, QStringLiteral("E9 Évora.gif"));
}

TEST_F(ImagensServico, vinteImagensPassamAVigesimaPrimeiraNemEPedida) {
    auto c = novoControlador();
    for (int i = 1; i <= 20; ++i) {
        ASSERT_TRUE(c->enviarImagem(arquivo(QStringLiteral("foto%1.png").arg(i), png(500))))
            << i << " " << gNotif.ultimaMensagem().toStdString();
        ASSERT_TRUE(esperarOcioso(c.get()));
        ASSERT_EQ(c->gTotalFiles, i) << gNotif.ultimaMensagem().toStdString();
    }
    EXPECT_EQ(c->modelo()->rowCount(), 20);
    EXPECT_EQ(c->gTotalSize, 20);

    EXPECT_FALSE(c->enviarImagem(arquivo(QStringLiteral("foto21.png"), png(500))));
    EXPECT_TRUE(c->ocioso());
    EXPECT_EQ(gNotif.mensagens.last().tipo, msgTipoErro);
    EXPECT_EQ(gNotif.mensagens.last().texto, RegrasImagens::msgLimite(20, 20));
    // Nada foi ao serviço (sem "Enviando", sem pedido na fila; lá continuam 20).
    const QStringList nomes = nomesNoServico(c.get());
    EXPECT_EQ(nomes.size(), 20);
    EXPECT_FALSE(nomes.contains(QStringLiteral("foto21.png")));
}

class ImagensServicoGrandes : public ImagensTeste {
protected:
    ImagensServicoGrandes() : ImagensTeste("imagem_max_kb = 11000\n") {}
};

TEST_F(ImagensServicoGrandes, ate10999kbEnviaDaiEmDianteRecusa) {
    auto c = novoControlador();
    ASSERT_TRUE(c->enviarImagem(arquivo(QStringLiteral("grande.jpg.png"), png(10998 * 1000))));
    ASSERT_TRUE(esperarOcioso(c.get()));
    ASSERT_EQ(c->gTotalSize, 10998) << gNotif.ultimaMensagem().toStdString();
    // Abaixo do limite: vai.
    ASSERT_TRUE(c->enviarImagem(arquivo(QStringLiteral("um.png"), png(1500))));
    ASSERT_TRUE(esperarOcioso(c.get()));
    ASSERT_EQ(c->gTotalSize, 10999);
    // Em 10999 kb ainda vai (o limite é passar de 10999).
    ASSERT_TRUE(c->enviarImagem(arquivo(QStringLiteral("dois.png"), png(1000))));
    ASSERT_TRUE(esperarOcioso(c.get()));
    ASSERT_EQ(c->gTotalSize, 11000);
    EXPECT_TRUE(mensagens(msgTipoErro).isEmpty());
    // Passou: recusado aqui mesmo, com o total em milhares.
    EXPECT_FALSE(c->enviarImagem(arquivo(QStringLiteral("tres.png"), png(1000))));
    EXPECT_TRUE(c->ocioso());
    EXPECT_EQ(gNotif.ultimaMensagem(), RegrasImagens::msgLimite(3, 11000));
    EXPECT_TRUE(gNotif.ultimaMensagem().contains(QStringLiteral("Espaço total: 11.000 kb")));
}

TEST_F(ImagensServico, arquivoQueNaoEImagemEFormatoNaoSuportado) {
    auto c = novoControlador();
    // Extensão de imagem, conteúdo de texto: o serviço recusa e o motivo aparece.
    ASSERT_TRUE(c->enviarImagem(arquivo(QStringLiteral("falsa.png"), "isto não é uma imagem")));
    ASSERT_TRUE(esperarOcioso(c.get()));
    ASSERT_FALSE(mensagens(msgTipoErro).isEmpty());
    EXPECT_TRUE(mensagens(msgTipoErro)
                    .first()
                    .contains(QStringLiteral(
                        "Formato de arquivo não suportado: o conteúdo não é uma imagem")))
        << mensagens(msgTipoErro).first().toStdString();
    EXPECT_TRUE(mensagens(msgTipoInformacao).isEmpty());
    EXPECT_EQ(c->modelo()->rowCount(), 0);
    EXPECT_EQ(c->gTotalFiles, 0);

    // Uma extensão que não é de imagem nem sai daqui.
    gNotif.mensagens.clear();
    QStringList log;
    QObject::connect(c.get(), &ControladorImagens::logAdicionado,
                     [&](const QString& l) { log << l; });
    EXPECT_FALSE(c->enviarImagem(arquivo(QStringLiteral("foto.bmp"), png(500))));
    EXPECT_TRUE(c->ocioso());
    ASSERT_EQ(gNotif.mensagens.size(), 1);
    EXPECT_EQ(gNotif.mensagens.at(0).texto, QStringLiteral("Formato de arquivo não suportado"));
    EXPECT_TRUE(log.isEmpty()) << log.join('|').toStdString();
}

TEST_F(ImagensServico, segredoDeOutroUsuarioERecusado) {
    auto ana = novoControlador(QStringLiteral("(11) 98765-4321"));
    ASSERT_TRUE(ana->enviarImagem(arquivo(QStringLiteral("ana.gif"), png(600))));
    ASSERT_TRUE(esperarOcioso(ana.get()));
    ASSERT_EQ(ana->modelo()->rowCount(), 1);
    const QString idAna = ana->modelo()->imagem(0).id;
    const QString segredoAna =
        ConfigImagens::ler().segredo(QStringLiteral("11987654321"), ana->gIdhd);

    // Outro usuário, no mesmo computador, com o segredo dele.
    const ClienteImagens cliente(ana->base());
    const ClienteImagens::Cadastro bia =
        cliente.registrar(QStringLiteral("21912345678"), ana->gIdhd);
    ASSERT_TRUE(bia.ok) << bia.erro.toStdString();
    ASSERT_NE(bia.segredo, segredoAna);

    // Com o segredo da outra, a Ana não lista, não exclui e não envia.
    const ClienteImagens::Identidade anaComOutro{QStringLiteral("11987654321"), ana->gIdhd,
                                                 bia.segredo};
    for (const ClienteImagens::Resposta& r :
         {cliente.listar(anaComOutro), cliente.totais(anaComOutro),
          cliente.excluir(anaComOutro, idAna, QStringLiteral("gif")),
          cliente.enviar(anaComOutro, arquivo(QStringLiteral("x.png"), png(500)),
                         QStringLiteral("X"))}) {
        EXPECT_FALSE(r.ok);
        EXPECT_EQ(r.status, 403);
        EXPECT_TRUE(r.erro.contains(QStringLiteral("segredo inválido"))) << r.erro.toStdString();
    }
    // A Bia, com o segredo dela, não vê as imagens da Ana.
    const ClienteImagens::Resposta listaBia =
        cliente.listar({QStringLiteral("21912345678"), ana->gIdhd, bia.segredo});
    ASSERT_TRUE(listaBia.ok);
    EXPECT_TRUE(ClienteImagens::lerLista(listaBia.bruto).isEmpty());

    // O segredo guardado trocado pelo da outra: a janela mostra a recusa, e a imagem segue lá.
    ConfigImagens cfg = ConfigImagens::ler();
    ASSERT_TRUE(cfg.definirSegredo(QStringLiteral("11987654321"), ana->gIdhd, bia.segredo));
    ASSERT_TRUE(cfg.gravar());
    gNotif.mensagens.clear();
    ana->exibirListaArquivos();
    ASSERT_TRUE(esperarOcioso(ana.get()));
    ASSERT_EQ(mensagens(msgTipoErro).size(), 1);
    EXPECT_TRUE(mensagens(msgTipoErro).at(0).contains(QStringLiteral("segredo inválido")));
    EXPECT_EQ(ana->modelo()->rowCount(), 1);
    ASSERT_TRUE(cliente.listar({QStringLiteral("11987654321"), ana->gIdhd, segredoAna})
                    .texto.contains(idAna));
}

TEST_F(ImagensServico, semWhatsappPedeAsConfiguracoesENaoEnvia) {
    auto c = novoControlador(QString());
    QSignalSpy config(c.get(), &ControladorImagens::pedirConfiguracoes);
    EXPECT_FALSE(c->enviarImagem(arquivo(QStringLiteral("a.png"), png(500))));
    EXPECT_EQ(config.size(), 1);
    EXPECT_EQ(gNotif.ultimaMensagem(), RegrasImagens::msgWhatsappObrigatorio());
    // A primeira carga sem WhatsApp só registra o porquê (nada de caixa de erro).
    gNotif.mensagens.clear();
    c->carregarInicio();
    EXPECT_TRUE(c->ocioso());
    EXPECT_TRUE(gNotif.mensagens.isEmpty());
    EXPECT_FALSE(QFile::exists(caminho(QStringLiteral("config_img.txt"))) &&
                 ler(QStringLiteral("config_img.txt")).contains("segredo_"));
}

TEST_F(ImagensServico, servicoNaoConfiguradoAvisaENaoEspera) {
    ASSERT_TRUE(Links::definir(QStringLiteral("servico_imagens"), QString()));
    auto c = novoControlador();
    QStringList log;
    QObject::connect(c.get(), &ControladorImagens::logAdicionado,
                     [&](const QString& l) { log << l; });
    c->carregarInicio();
    EXPECT_TRUE(c->ocioso());
    ASSERT_EQ(log.size(), 1);
    EXPECT_TRUE(log.at(0).contains(QStringLiteral("não está configurado")));
    EXPECT_FALSE(c->enviarImagem(arquivo(QStringLiteral("a.png"), png(500))));
    EXPECT_TRUE(c->ocioso());
    EXPECT_EQ(gNotif.mensagens.last().tipo, msgTipoAviso);
    EXPECT_EQ(gNotif.mensagens.last().texto, ClienteImagens::msgServicoNaoConfigurado());
}

} // namespace
