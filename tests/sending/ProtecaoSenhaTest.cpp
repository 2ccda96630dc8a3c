#include "sending/ProtecaoSenha.h"

#include "ContasTeste.h"
#include "core/Pasta.h"

#include <QDir>
#include <QFile>
#include <QThread>
#include <atomic>
#include <memory>
#include <sys/stat.h>
#include <vector>

namespace {

int modo(const QString& caminho) {
    struct stat st {};
    if (::stat(QFile::encodeName(caminho).constData(), &st) != 0)
        return -1;
    return int(st.st_mode & 07777);
}

} // namespace

class ProtecaoSenhaTeste : public ContasTeste {};

TEST_F(ProtecaoSenhaTeste, SenhaVaiEVoltaSemAparecerNoArquivo) {
    const QString senhas[] = {
        QStringLiteral("Simples-123"),
        QStringLiteral("sEnhá#1 ção Ü"),
        QStringLiteral("  com espaços nas pontas  "),
        QStringLiteral("com;ponto;e;vírgula"),
        QString(100, QLatin1Char('x')) + QStringLiteral("-fim"),
        QStringLiteral("rosto \U0001F642 sorrindo"),
    };
    for (const QString& senha : senhas) {
        SCOPED_TRACE(senha.toStdString());
        const QString p1 = ProtecaoSenha::proteger(senha);
        const QString p2 = ProtecaoSenha::proteger(senha);
        EXPECT_TRUE(p1.startsWith(QLatin1String("vx1:")));
        EXPECT_NE(p1, p2) << "cada cifragem com nonce novo";
        EXPECT_FALSE(p1.contains(QLatin1Char(';')));
        EXPECT_FALSE(p1.contains(QLatin1Char('\n')));
        EXPECT_EQ(ProtecaoSenha::abrir(p1).senha, senha);
        EXPECT_EQ(ProtecaoSenha::abrir(p2).senha, senha);
        EXPECT_FALSE(ProtecaoSenha::abrir(p1).ilegivel);

        // Pelo arquivo, com o embaralhamento por cima.
        ASSERT_TRUE(salvar(QStringLiteral("a@x.com"), senha));
        const QByteArray bruto = ler(QStringLiteral("contas.txt"));
        EXPECT_FALSE(bruto.contains(senha.trimmed().toUtf8()));
        EXPECT_FALSE(posicoesImpares(bruto).contains(senha.trimmed()));
        CLConta c;
        ASSERT_TRUE(c.carregarConta(QStringLiteral("a@x.com")));
        EXPECT_EQ(c.gSenha, senha);
    }
    EXPECT_TRUE(gNotif.mensagens.isEmpty());
}

TEST_F(ProtecaoSenhaTeste, TamanhoDoCampoNaoContaOTamanhoDaSenha) {
    const qsizetype curta = ProtecaoSenha::proteger(QStringLiteral("a")).size();
    EXPECT_EQ(ProtecaoSenha::proteger(QString(31, QLatin1Char('b'))).size(), curta);
    EXPECT_GT(ProtecaoSenha::proteger(QString(33, QLatin1Char('b'))).size(), curta);
    EXPECT_EQ(ProtecaoSenha::proteger(QString()), QString());
    EXPECT_EQ(ProtecaoSenha::abrir(QString()).senha, QString());
    EXPECT_FALSE(ProtecaoSenha::abrir(QString()).ilegivel);
}

// A chave nasce só quando há o que cifrar, com permissão só do dono desde a criação:
// nem uma máscara de criação aberta (umask 0) a deixa legível para outros.
TEST_F(ProtecaoSenhaTeste, ChaveCriadaNoPrimeiroUsoSoParaODono) {
    const QString arquivo = ProtecaoSenha::caminhoChave();
    EXPECT_EQ(arquivo, gConfig.path() + QStringLiteral("/vexilo/chave-contas.bin"));
    // Bem formado (nonce, 32 bytes cifrados, etiqueta), mas sem chave não decifra.
    const QString semChave = QStringLiteral("vx1:") + QString(80, QLatin1Char('A'));
    EXPECT_TRUE(ProtecaoSenha::abrir(semChave).ilegivel);
    EXPECT_EQ(ProtecaoSenha::abrir(semChave).senha, QString());
    EXPECT_FALSE(QFile::exists(arquivo)) << "ler não cria chave";

    const mode_t mascara = ::umask(0);
    const QString protegido = ProtecaoSenha::proteger(QStringLiteral("Primeira-Senha"));
    ::umask(mascara);
    ASSERT_FALSE(protegido.isEmpty());

    EXPECT_EQ(modo(arquivo), 0600);
    EXPECT_EQ(modo(QFileInfo(arquivo).absolutePath()), 0700);
    QFile f(arquivo);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray chave = f.readAll();
    f.close();
    EXPECT_EQ(chave.size(), 32);
    EXPECT_EQ(QDir(QFileInfo(arquivo).absolutePath()).entryList(QDir::Files),
              QStringList{"chave-contas.bin"})
        << "sem temporário sobrando";

    ProtecaoSenha::proteger(QStringLiteral("Segunda-Senha"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), chave) << "a chave não é trocada";
}

TEST_F(ProtecaoSenhaTeste, PastaDaChaveSegueXdgOuCaiNaConfigDoUsuario) {
    QTemporaryDir casa;
    const QByteArray casaAntes = qgetenv("HOME");
    qputenv("HOME", QFile::encodeName(casa.path()));
    struct Caso {
        const char* xdg;
        QString pasta;
    };
    const Caso casos[] = {
        {"/tmp/outra-config", QStringLiteral("/tmp/outra-config/vexilo")},
        {"", casa.path() + QStringLiteral("/.config/vexilo")},
        {"relativa/config", casa.path() + QStringLiteral("/.config/vexilo")},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.xdg);
        qputenv("XDG_CONFIG_HOME", c.xdg);
        EXPECT_EQ(ProtecaoSenha::pastaChave(), c.pasta);
    }
    qputenv("HOME", casaAntes);
}

// Um campo com a marca que não abre (adulterado, cortado, de formato estranho) é
// ilegível: a senha fica vazia, nunca o texto do campo, e a gravação o devolve como
// estava. Sem a marca, é a senha em texto puro de um arquivo antigo, protegida na
// próxima gravação.
TEST_F(ProtecaoSenhaTeste, CampoMarcadoQueNaoAbreFicaComoEstaESemMarcaESenhaAntiga) {
    const QString bom = ProtecaoSenha::proteger(QStringLiteral("Senha-Boa-1"));
    const QString corpo = bom.mid(4);
    auto trocar = [&](qsizetype pos) {
        QString t = bom;
        const qsizetype i = 4 + pos;
        t[i] = t.at(i) == QLatin1Char('A') ? QLatin1Char('B') : QLatin1Char('A');
        return t;
    };
    struct Caso {
        QString campo;
        bool ilegivel;
    };
    const Caso casos[] = {
        {trocar(2), true},                // nonce
        {trocar(corpo.size() / 2), true}, // texto cifrado
        {trocar(corpo.size() - 3), true}, // etiqueta
        {bom.left(bom.size() - 8), true}, // cortado
        {QStringLiteral("vx1:@@não-é-base64@@"), true},
        {QStringLiteral("vx1:"), true},
        {QStringLiteral("vx1:QUJD"), true}, // curto demais para nonce + etiqueta
        {corpo, false},                     // sem a marca
        {QStringLiteral("senha-antiga"), false},
    };
    for (const Caso& k : casos) {
        SCOPED_TRACE(k.campo.toStdString());
        const ProtecaoSenha::SenhaLida lida = ProtecaoSenha::abrir(k.campo);
        EXPECT_EQ(lida.ilegivel, k.ilegivel);
        EXPECT_EQ(lida.senha, k.ilegivel ? QString() : k.campo);

        QStringList f = linhaPura(QStringLiteral("a@x.com")).split(QLatin1Char(';'));
        f[4] = k.campo;
        gravarPuro({f.join(QLatin1Char(';'))});
        CLConta c;
        ASSERT_TRUE(c.carregarConta(QStringLiteral("a@x.com")));
        EXPECT_EQ(c.gSenha, lida.senha);
        EXPECT_EQ(c.senhaPrecisaSerDigitada(), k.ilegivel);
        ASSERT_TRUE(c.SalvarConta2());
        const QString gravado = campoSenha(QStringLiteral("a@x.com"));
        if (k.ilegivel) {
            EXPECT_EQ(gravado, k.campo);
        } else {
            EXPECT_NE(gravado, k.campo);
            EXPECT_EQ(ProtecaoSenha::abrir(gravado).senha, k.campo);
        }
    }
    EXPECT_TRUE(gNotif.mensagens.isEmpty());
}

// A pasta do programa copiada para outro usuário (outra chave) não entrega a senha.
TEST_F(ProtecaoSenhaTeste, CopiaDaPastaComOutraChaveNaoRevelaASenha) {
    const QString senha = QStringLiteral("Senha-Que-Nao-Viaja");
    ASSERT_TRUE(salvar(QStringLiteral("a@x.com"), senha));
    const QByteArray bruto = ler(QStringLiteral("contas.txt"));

    QTemporaryDir outraPasta, outraConfig;
    Pasta::definir(outraPasta.path());
    apontarConfig(outraConfig.path());
    gravar(QStringLiteral("contas.txt"), bruto);
    ProtecaoSenha::proteger(QStringLiteral("cria a chave do outro usuário"));
    ASSERT_TRUE(QFile::exists(outraConfig.path() + QStringLiteral("/vexilo/chave-contas.bin")));

    const QString campo = campoSenha(QStringLiteral("a@x.com"));
    CLConta c;
    ASSERT_TRUE(c.carregarConta(QStringLiteral("a@x.com")));
    EXPECT_TRUE(c.gSenha.isEmpty()) << "nem a senha, nem o texto protegido como senha";
    EXPECT_TRUE(c.senhaPrecisaSerDigitada());
    // Mexer na conta lá (desativar) não troca o campo por outro cifrado com a chave errada.
    c.gAtiva = QStringLiteral("0");
    c.gStatus = QStringLiteral("Inativa");
    ASSERT_TRUE(c.SalvarConta2());
    EXPECT_EQ(campoSenha(QStringLiteral("a@x.com")), campo);

    // De volta à chave certa, a mesma cópia decifra.
    apontarConfig(gConfig.path());
    CLConta d;
    ASSERT_TRUE(d.carregarConta(QStringLiteral("a@x.com")));
    EXPECT_EQ(d.gSenha, senha);
    EXPECT_FALSE(d.senhaPrecisaSerDigitada());
    EXPECT_EQ(d.gStatus, "Inativa");
}

// A chave é a do disco a cada uso: apagada com o programa aberto, as senhas dela deixam
// de abrir (e não são regravadas), a próxima senha nova vai com uma chave nova que fica
// no disco, e a chave antiga de volta abre as antigas de novo.
TEST_F(ProtecaoSenhaTeste, ChaveApagadaComOProgramaAbertoNaoFicaNaMemoria) {
    const QString antiga = ProtecaoSenha::proteger(QStringLiteral("Com-A-Chave-Antiga"));
    ASSERT_EQ(ProtecaoSenha::abrir(antiga).senha, "Com-A-Chave-Antiga");
    esconderChave();
    EXPECT_TRUE(ProtecaoSenha::abrir(antiga).ilegivel);
    EXPECT_FALSE(QFile::exists(ProtecaoSenha::caminhoChave())) << "ler não cria chave";

    const QString nova = ProtecaoSenha::proteger(QStringLiteral("Com-A-Chave-Nova"));
    ASSERT_TRUE(QFile::exists(ProtecaoSenha::caminhoChave()));
    EXPECT_EQ(ProtecaoSenha::abrir(nova).senha, "Com-A-Chave-Nova");
    EXPECT_TRUE(ProtecaoSenha::abrir(antiga).ilegivel);

    devolverChave();
    EXPECT_EQ(ProtecaoSenha::abrir(antiga).senha, "Com-A-Chave-Antiga");
    EXPECT_TRUE(ProtecaoSenha::abrir(nova).ilegivel);

    // Uma chave que existe mas não se lê (tamanho errado) nunca é trocada por outra.
    QFile f(ProtecaoSenha::caminhoChave());
    auto bytesDaChave = [&f] {
        f.open(QIODevice::ReadOnly);
        const QByteArray b = f.readAll();
        f.close();
        return b;
    };
    ASSERT_TRUE(f.open(QIODevice::Append));
    f.write("x");
    f.close();
    const QByteArray estragada = bytesDaChave();
    ASSERT_EQ(estragada.size(), 33);
    EXPECT_TRUE(ProtecaoSenha::proteger(QStringLiteral("qualquer")).isEmpty());
    EXPECT_TRUE(ProtecaoSenha::abrir(antiga).ilegivel);
    EXPECT_EQ(bytesDaChave(), estragada);
}

// Várias linhas de envio pedindo a chave ao mesmo tempo, antes de ela existir: uma só
// chave nasce e todas a usam.
TEST_F(ProtecaoSenhaTeste, VariasLinhasAoMesmoTempoUsamUmaSoChave) {
    constexpr int kLinhas = 8;
    std::atomic<int> prontas{0}, falhas{0};
    std::vector<std::unique_ptr<QThread>> linhas;
    QStringList protegidos[kLinhas];
    for (int t = 0; t < kLinhas; ++t) {
        linhas.emplace_back(QThread::create([&, t] {
            ++prontas;
            while (prontas.load() < kLinhas) {
            }
            for (int i = 0; i < 40; ++i) {
                const QString senha = QStringLiteral("linha%1-senha%2").arg(t).arg(i);
                const QString p = ProtecaoSenha::proteger(senha);
                protegidos[t] << p;
                if (ProtecaoSenha::abrir(p).senha != senha)
                    ++falhas;
            }
        }));
        linhas.back()->start();
    }
    for (auto& l : linhas)
        l->wait();
    EXPECT_EQ(falhas.load(), 0);
    // Todos cifrados com a chave que ficou no disco: um processo novo (sem a chave na
    // memória) decifraria cada um. Trocar de pasta e voltar força reler o arquivo.
    QTemporaryDir outra;
    apontarConfig(outra.path());
    ProtecaoSenha::proteger(QStringLiteral("outra chave"));
    apontarConfig(gConfig.path());
    for (int t = 0; t < kLinhas; ++t)
        for (int i = 0; i < protegidos[t].size(); ++i)
            EXPECT_EQ(ProtecaoSenha::abrir(protegidos[t].at(i)).senha,
                      QStringLiteral("linha%1-senha%2").arg(t).arg(i));
}
