// O cliente de imagens diante de um serviço que faz o que o vexilo-servicos nunca faz:
// fica mudo, responde lixo ou erro 500. E os campos do envio, vistos do outro lado.

#include "../net/HttplibTeste.h"
#include "ImagensTeste.h"
#include "images/ConfigImagens.h"

#include <mutex>

namespace {

// Um serviço de imagens de mentira: o cadastro sempre dá certo e cada ação responde o que
// o teste mandar. Guarda as partes de cada envio, na ordem em que chegaram.
struct ServicoFalso {
    // Each part of a received multipart body: the form field name, the file name and content type
    // sent with it (empty for plain text fields), and the bytes that arrived for it.
    struct Parte {
        std::string nome, arquivo, tipo, conteudo;
    };
    // Guards envios and respostas, which the handler touches on server threads while the test
    // reads them on its own thread.
    std::mutex trava;
    // One entry per upload (action 1), in arrival order, each holding that request's parts in the
    // order the client sent them.
    std::vector<std::vector<Parte>> envios;
    // A test sets an entry before starting the flow; an action with no entry gets status 200 and
    // an empty body.
    std::map<std::string, std::pair<int, std::string>> respostas; // action → status, corpo
    // Delay applied to every request after its body is read; 0 answers at once.
    int esperaMs = 0;
    // Atomic because it is bumped on server threads and read by the test without taking the lock.
    std::atomic<int> pedidos{0};
    ServidorTeste servidor;

    bool iniciar() {
        // The handler takes a ContentReader so it can stream the multipart body and keep each
        // part's headers and content separately.
        servidor.servidor().Post("/img/proc.php", [this](const httplib::Request&,
                                                         httplib::Response& res,
                                                         const httplib::ContentReader& leitor) {
            std::vector<Parte> partes;
            // The header callback opens a new part and the content callback appends to the latest
            // one, so content always lands in the part whose header came before it.
            leitor(
                [&](const httplib::MultipartFormData& p) {
                    partes.push_back({p.name, p.filename, p.content_type, {}});
                    return true;
                },
                [&](const char* d, size_t n) {
                    partes.back().conteudo.append(d, n);
                    return true;
                });
            // Counted before any delay, so a request the client gave up on still shows up here.
            ++pedidos;
            std::string action;
            for (const Parte& p : partes)
                if (p.nome == "action")
                    action = p.conteudo;
            // When the wait is cut short, the handler returns without setting any content.
            if (esperaMs > 0 && !servidor.esperarOuParar(esperaMs))
                return;
            std::lock_guard<std::mutex> t(trava);
            // Only uploads are kept; list, totals, delete and registration requests are counted
            // but not stored.
            if (action == "1")
                envios.push_back(partes);
            // Registration succeeds unless a test overrides action 6: it echoes the iduser it
            // received and a secret of 64 'a' characters, which later requests are expected to
            // send back in the segredo field.
            if (action == "6" && !respostas.count("6")) {
                std::string iduser;
                for (const Parte& p : partes)
                    if (p.nome == "iduser")
                        iduser = p.conteudo;
                res.set_content(iduser + "\r\n" + std::string(64, 'a') + "\r\n", "text/plain");
                return;
            }
            const auto r =
                respostas.count(action) ? respostas[action] : std::make_pair(200, std::string());
            res.status = r.first;
            // rfind with position 0 is a starts-with test, so a body beginning with "<html" is
            // served as an HTML page, like a real error or maintenance page.
            res.set_content(r.second, r.second.rfind("<html", 0) == 0 ? "text/html" : "text/plain");
        });
        return servidor.iniciar();
    }
};

class ImagensFalhas : public PastaTeste {
protected:
    void SetUp() override {
        PastaTeste::SetUp();
        gXdgAntes = qgetenv("XDG_CONFIG_HOME");
        // qgetenv gives an empty value both when the variable is unset and when it is set to
        // nothing, so this flag decides whether TearDown restores or unsets it.
        gTinhaXdg = qEnvironmentVariableIsSet("XDG_CONFIG_HOME");
        qputenv("XDG_CONFIG_HOME", gDir.filePath(QStringLiteral("xdg")).toUtf8());
        ASSERT_TRUE(gFalso.iniciar());
        ASSERT_TRUE(Links::definir(QStringLiteral("servico_imagens"), gFalso.servidor.base()));
        gControlador = std::make_unique<ControladorImagens>();
        gControlador->gTempos = {1000, 400};
        // The formatted number becomes the iduser sent to the service; for "+55 (011) 98765-4321"
        // the upload test below expects "5511987654321", with the area code's leading zero
        // dropped.
        ASSERT_TRUE(gControlador->gravarConfig(QStringLiteral("+55 (011) 98765-4321")));
    }
    void TearDown() override {
        gControlador.reset();
        gFalso.servidor.parar();
        if (gTinhaXdg)
            qputenv("XDG_CONFIG_HOME", gXdgAntes);
        else
            qunsetenv("XDG_CONFIG_HOME");
        PastaTeste::TearDown();
    }
    // qWaitFor keeps the event loop running while it polls, so results from the background
    // requests can reach the controller; it returns false once ms runs out.
    bool esperarOcioso(int ms = 10000) {
        return QTest::qWaitFor([this] { return gControlador->ocioso(); }, ms);
    }
    // The file holds only 'x' bytes, which the fake never checks, so its size alone drives the
    // tamanho field.
    QString foto(const QString& nome, qsizetype bytes) {
        gravar(QStringLiteral("fotos/") + nome, QByteArray(bytes, 'x'));
        return gDir.filePath(QStringLiteral("fotos/") + nome);
    }
    int erros() const { return gNotif.contar(msgTipoErro); }

    ServicoFalso gFalso;
    std::unique_ptr<ControladorImagens> gControlador;
    QByteArray gXdgAntes;
    bool gTinhaXdg = false;
};

TEST_F(ImagensFalhas, camposDoEnvioNaOrdemETamanhoEmKb) {
    // The body contains an escaped character; the information message checked below expects it
    // decoded.
    gFalso.respostas["1"] = {200, "Arquivo enviado com sucesso =E0s 10h"};
    gControlador->gAgora = [] { return QDateTime(QDate(2026, 11, 20), QTime(14, 30, 0)); };
    // A fixed clock and a draw that always returns 0 make idfile predictable: eight copies of the
    // first key letter, the clock's digits, then "0".
    gControlador->gSortear = [](int) { return 0; };
    ASSERT_TRUE(gControlador->enviarImagem(foto(QStringLiteral("Foto 1.JPEG"), 500)));
    ASSERT_TRUE(esperarOcioso());
    // Each upload waits until the controller is idle, so envios[0] is the JPEG and envios[1] is
    // the GIF.
    ASSERT_TRUE(gControlador->enviarImagem(foto(QStringLiteral("b.gif"), 2500)));
    ASSERT_TRUE(esperarOcioso());
    EXPECT_EQ(erros(), 0) << gNotif.ultimaMensagem().toStdString();
    EXPECT_EQ(gNotif.mensagens.at(0).texto, QStringLiteral("Arquivo enviado com sucesso às 10h"));
    EXPECT_EQ(gNotif.mensagens.at(0).tipo, msgTipoInformacao);

    // Takes the handler's lock before reading what it recorded.
    std::lock_guard<std::mutex> t(gFalso.trava);
    ASSERT_EQ(gFalso.envios.size(), 2u);
    std::vector<std::string> nomes;
    std::map<std::string, std::string> valor;
    for (const auto& p : gFalso.envios[0]) {
        nomes.push_back(p.nome);
        valor[p.nome] = p.conteudo;
    }
    // The file part comes first, followed by the text fields in this exact order.
    EXPECT_EQ(nomes, (std::vector<std::string>{"imagem", "action", "iduser", "idhd", "idfile",
                                               "nomeoriginal", "extensao", "securecode", "tamanho",
                                               "segredo"}));
    EXPECT_EQ(gFalso.envios[0][0].arquivo, "Foto 1.JPEG");
    EXPECT_EQ(gFalso.envios[0][0].tipo, "image/jpeg");
    EXPECT_EQ(gFalso.envios[0][0].conteudo, std::string(500, 'x'));
    EXPECT_EQ(valor["action"], "1");
    EXPECT_EQ(valor["iduser"], "5511987654321");
    EXPECT_EQ(valor["idhd"], gControlador->gIdhd.toStdString());
    EXPECT_EQ(valor["idfile"],
              (RegrasImagens::letrasChave().left(1).repeated(8) + QStringLiteral("202611201430"))
                      .toStdString() +
                  "0");
    EXPECT_EQ(valor["nomeoriginal"], "Foto 1.JPEG");
    EXPECT_EQ(valor["extensao"], "jpeg");
    EXPECT_EQ(valor["securecode"], "");
    // 500 bytes are reported as "1".
    EXPECT_EQ(valor["tamanho"], "1");
    EXPECT_EQ(valor["segredo"], std::string(64, 'a'));
    // 2500 bytes: 2 kb; GIF com o tipo dele.
    for (const auto& p : gFalso.envios[1]) {
        if (p.nome == "tamanho") {
            EXPECT_EQ(p.conteudo, "2");
        }
        if (p.nome == "imagem") {
            EXPECT_EQ(p.tipo, "image/gif");
        }
    }
}

TEST_F(ImagensFalhas, limiteFormatoEArquivoAusenteNaoPedemNada) {
    // With num=19 the local limit check still allows a twentieth upload.
    gFalso.respostas["3"] = {200, "num=19\r\nsize=100\r\n"};
    gControlador->carregarInicio();
    ASSERT_TRUE(esperarOcioso());
    ASSERT_EQ(gControlador->gTotalFiles, 19);
    // 19 imagens: ainda vai (e os totais que voltam dizem 20).
    gFalso.respostas["3"] = {200, "num=20\r\nsize=101\r\n"};
    ASSERT_TRUE(gControlador->enviarImagem(foto(QStringLiteral("vigesima.png"), 800)));
    ASSERT_TRUE(esperarOcioso());
    ASSERT_EQ(gControlador->gTotalFiles, 20);
    // Baseline for checking that the refusals below send nothing.
    const int antes = gFalso.pedidos;
    ASSERT_EQ(antes, 1 + 3 + 3); // cadastro; lista, totais, uso; envio, lista, totais

    // Refused before any request, because the totals now report 20 files; the message carries the
    // count and the size from the last totals.
    EXPECT_FALSE(gControlador->enviarImagem(foto(QStringLiteral("vigesima-primeira.png"), 800)));
    EXPECT_EQ(gNotif.ultimaMensagem(), RegrasImagens::msgLimite(20, 101));
    // Totals are brought back down so the next refusal can only come from the format check.
    gFalso.respostas["3"] = {200, "num=1\r\nsize=1\r\n"};
    gControlador->atualizarTotais();
    ASSERT_TRUE(esperarOcioso());
    EXPECT_FALSE(gControlador->enviarImagem(foto(QStringLiteral("foto.bmp"), 800)));
    EXPECT_EQ(gNotif.ultimaMensagem(), QStringLiteral("Formato de arquivo não suportado"));
    // A missing file is refused and the controller stays idle, with no request queued.
    EXPECT_FALSE(gControlador->enviarImagem(gDir.filePath(QStringLiteral("nao-existe.png"))));
    EXPECT_TRUE(gControlador->ocioso());
    // Só os totais pedidos no meio.
    EXPECT_EQ(gFalso.pedidos, antes + 1);
}

TEST_F(ImagensFalhas, servicoMudoEstouraOTempoSemTravarEAvisaUmaVez) {
    // The delay also hits registration, the first request, so nothing queued after it is sent.
    gFalso.esperaMs = 5000;
    QElapsedTimer relogio;
    relogio.start();
    gControlador->carregarInicio();
    // Os pedidos andam fora da linha da interface: aqui nada esperou.
    EXPECT_LT(relogio.elapsed(), 300);
    EXPECT_FALSE(gControlador->ocioso());
    ASSERT_TRUE(esperarOcioso());
    // The controller must become idle well before the fake's 5000 ms delay ends, so the client
    // gave up on its own.
    EXPECT_LT(relogio.elapsed(), 4000);
    // O cadastro não respondeu: um aviso só, e os pedidos que vinham atrás não foram.
    ASSERT_EQ(erros(), 1);
    EXPECT_TRUE(gNotif.ultimaMensagem().contains(QStringLiteral("tempo esgotado")))
        << gNotif.ultimaMensagem().toStdString();
    // A registration that timed out leaves no stored secret.
    EXPECT_TRUE(ConfigImagens::ler().segredosGravados.isEmpty());
}

TEST_F(ImagensFalhas, cadastroComRespostaEstranhaNaoViraSegredo) {
    // Overriding action 6 turns off the default echo, so registration gets an HTML page instead of
    // an id and a secret.
    gFalso.respostas["6"] = {200, "<html><body>Manutenção</body></html>"};
    gControlador->carregarInicio();
    ASSERT_TRUE(esperarOcioso());
    ASSERT_EQ(erros(), 1);
    EXPECT_TRUE(gNotif.ultimaMensagem().contains(QStringLiteral("jeito inesperado")));
    EXPECT_TRUE(ConfigImagens::ler().segredosGravados.isEmpty());
}

TEST_F(ImagensFalhas, erro500ComPaginaMostraOErroHttpEALinhaRuimFicaDeFora) {
    // The 500 body is an HTML page; the error shown must name the status and leave the page markup
    // out.
    gFalso.respostas["2"] = {500, "<html><body>Internal Server Error</body></html>"};
    gFalso.respostas["3"] = {200, "num=2\r\nsize=lixo\r\n"};
    gControlador->carregarInicio();
    ASSERT_TRUE(esperarOcioso());
    ASSERT_EQ(erros(), 1);
    EXPECT_TRUE(gNotif.ultimaMensagem().contains(QStringLiteral("erro HTTP 500")))
        << gNotif.ultimaMensagem().toStdString();
    EXPECT_FALSE(gNotif.ultimaMensagem().contains(QStringLiteral("<html")));
    // Os totais seguiram: o número que se lê entrou, o outro ficou como estava.
    EXPECT_EQ(gControlador->gTotalFiles, 2);
    // "size=lixo" cannot be read as a number, so gTotalSize keeps its earlier 0 while num=2 is
    // applied.
    EXPECT_EQ(gControlador->gTotalSize, 0);
    // O segredo do cadastro ficou guardado, protegido.
    EXPECT_EQ(ConfigImagens::ler().segredo(QStringLiteral("5511987654321"), gControlador->gIdhd),
              QString(64, QLatin1Char('a')));
}

} // namespace
