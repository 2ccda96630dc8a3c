#include "ContasTeste.h"
#include "sending/ProtecaoSenha.h"

#include <QLocale>
#include <QThread>
#include <atomic>
#include <stdexcept>

class CLContaTeste : public ContasTeste {};

TEST_F(CLContaTeste, Grava19CamposNaOrdemDoArquivoEOsLeDeVolta) {
    const QDateTime ciclo(QDate(2024, 3, 5), QTime(14, 7, 9));
    CLConta c;
    ASSERT_TRUE(c.SalvarConta("ana@x.com", "smtp.x.com", "465", "ana.user", "Senha-Ana-9", "auth",
                              "tls", "ipv4", "modo", "metodo", "ehlo", 11, 264, 3, 40, "Disponível",
                              ciclo, "-1", "alugada"));

    const QStringList linhas = ArquivoContas::lerLinhas();
    ASSERT_EQ(linhas.size(), 1);
    const QStringList f = linhas.first().split(QLatin1Char(';'));
    ASSERT_EQ(f.size(), 19) << "sem ';' sobrando no fim";
    const QStringList esperado = {"ana@x.com",
                                  "smtp.x.com",
                                  "465",
                                  "ana.user",
                                  f.at(4),
                                  "auth",
                                  "tls",
                                  "ipv4",
                                  "modo",
                                  "metodo",
                                  "ehlo",
                                  "11",
                                  "264",
                                  "3",
                                  "40",
                                  "Disponível",
                                  "05/03/2024 14:07:09",
                                  "-1",
                                  "alugada"};
    EXPECT_EQ(f, esperado);
    EXPECT_TRUE(f.at(4).startsWith(QLatin1String("vx1:")));

    CLConta l;
    ASSERT_TRUE(l.carregarConta("ana@x.com"));
    EXPECT_EQ(l.gEmail, "ana@x.com");
    EXPECT_EQ(l.gServidor, "smtp.x.com");
    EXPECT_EQ(l.gPorta, "465");
    EXPECT_EQ(l.gNomeUsuario, "ana.user");
    EXPECT_EQ(l.gSenha, "Senha-Ana-9");
    EXPECT_EQ(l.gTipoAutenticacao, "auth");
    EXPECT_EQ(l.gUsarTLS, "tls");
    EXPECT_EQ(l.gVersaoIP, "ipv4");
    EXPECT_EQ(l.gModoSSL, "modo");
    EXPECT_EQ(l.gMetodoSSL, "metodo");
    EXPECT_EQ(l.gUsarEhlo, "ehlo");
    EXPECT_EQ(l.gMaxHora, 11);
    EXPECT_EQ(l.gMaxDia, 264);
    EXPECT_EQ(l.gConsumoHorario, 3);
    EXPECT_EQ(l.gConsumoDiario, 40);
    EXPECT_EQ(l.gStatus, "Disponível");
    EXPECT_EQ(l.gProximoCiclo, ciclo);
    EXPECT_EQ(l.gAtiva, "-1");
    EXPECT_EQ(l.gAlugada, "alugada");
}

TEST_F(CLContaTeste, LeituraAparaCadaCampoEUmSeparadorNumValorNaoDeslocaOsOutros) {
    gravarPuro({QStringLiteral(" bia@x.com ; mail.x.com ;  587 ; bia ; velha-senha ;;;;;;; 7 ; 70 "
                               "; 1 ; 2 ;  Inativa ; 05/03/2024 ; 0 ; ")});
    CLConta c;
    ASSERT_TRUE(c.carregarConta(" bia@x.com"));
    EXPECT_EQ(c.gEmail, "bia@x.com");
    EXPECT_EQ(c.gServidor, "mail.x.com");
    EXPECT_EQ(c.gSenha, "velha-senha");
    EXPECT_EQ(c.gMaxHora, 7);
    EXPECT_EQ(c.gConsumoDiario, 2);
    EXPECT_EQ(c.gStatus, "Inativa");
    EXPECT_EQ(c.gAtiva, "0");

    c.gServidor = QStringLiteral("smtp;quebrado.com");
    c.gStatus = QStringLiteral("Em\r\npausa");
    ASSERT_TRUE(c.SalvarConta2());
    const QStringList f = ArquivoContas::lerLinhas().value(0).split(QLatin1Char(';'));
    ASSERT_EQ(f.size(), 19);
    EXPECT_EQ(f.at(1), "smtpquebrado.com");
    EXPECT_EQ(f.at(15), "Empausa");
    EXPECT_EQ(f.at(17), "0");
}

// Um endereço que é o fim de outro já gravado antes dele: só a linha exata muda.
TEST_F(CLContaTeste, SalvarSubstituiSoALinhaDoEnderecoExato) {
    ASSERT_TRUE(salvar("joana@x.com", "Senha-da-Joana", 10));
    ASSERT_TRUE(salvar("Ana@x.com", "Senha-da-Outra", 30));
    const QStringList antes = ArquivoContas::lerLinhas();

    ASSERT_TRUE(salvar("ana@x.com", "Senha-da-Ana", 20));
    QStringList linhas = ArquivoContas::lerLinhas();
    ASSERT_EQ(linhas.size(), 3);
    EXPECT_EQ(linhas.at(0), antes.at(0));
    EXPECT_EQ(linhas.at(1), antes.at(1));

    ASSERT_TRUE(salvar("ana@x.com", "Senha-da-Ana", 25));
    linhas = ArquivoContas::lerLinhas();
    ASSERT_EQ(linhas.size(), 3);
    EXPECT_EQ(linhas.at(0), antes.at(0));
    EXPECT_EQ(linhas.at(1), antes.at(1));

    CLConta j, a, o;
    ASSERT_TRUE(j.carregarConta("joana@x.com"));
    ASSERT_TRUE(a.carregarConta("ana@x.com"));
    ASSERT_TRUE(o.carregarConta("Ana@x.com"));
    EXPECT_EQ(j.gMaxHora, 10);
    EXPECT_EQ(j.gSenha, "Senha-da-Joana");
    EXPECT_EQ(a.gMaxHora, 25);
    EXPECT_EQ(o.gMaxHora, 30);
}

TEST_F(CLContaTeste, ContaOuArquivoQueFaltaDeixaOObjetoComoEstava) {
    CLConta c;
    EXPECT_FALSE(c.carregarConta("ana@x.com")); // sem arquivo
    EXPECT_TRUE(c.gEmail.isEmpty());
    EXPECT_EQ(c.gMaxHora, 0);
    EXPECT_EQ(c.gProximoCiclo, CLConta::dataZero());

    ASSERT_TRUE(salvar("joana@x.com"));
    c.gEmail = QStringLiteral("antes");
    c.gMaxDia = 9;
    for (const char* outro : {"ana@x.com", "JOANA@x.com", "oana@x.com", ""}) {
        SCOPED_TRACE(outro);
        EXPECT_FALSE(c.carregarConta(QString::fromUtf8(outro)));
        EXPECT_EQ(c.gEmail, "antes");
        EXPECT_EQ(c.gMaxDia, 9);
    }
}

// Um campo que não converte para a leitura ali: os anteriores já estão no objeto, os
// seguintes continuam com o valor que tinham.
TEST_F(CLContaTeste, CampoQueNaoConverteParaALeituraAli) {
    struct Caso {
        int campo; // 1 a 19
        const char* valor;
    };
    const Caso casos[] = {{12, "cem"},        {13, ""}, {14, "1.5"},   {15, "x"},
                          {17, "31/02/2024"}, {17, ""}, {17, "amanhã"}};
    for (const Caso& k : casos) {
        SCOPED_TRACE(testing::Message() << "campo " << k.campo << " = '" << k.valor << "'");
        QStringList f = linhaPura(QStringLiteral("c@x.com"), QStringLiteral("Disponível"),
                                  QStringLiteral("-1"), QStringLiteral("pw"), 100, 2400, 5, 6)
                            .split(QLatin1Char(';'));
        f[k.campo - 1] = QString::fromUtf8(k.valor);
        gravarPuro({f.join(QLatin1Char(';'))});

        CLConta c;
        c.gMaxHora = c.gMaxDia = c.gConsumoHorario = c.gConsumoDiario = -7;
        c.gStatus = QStringLiteral("velho");
        c.gAtiva = QStringLiteral("velho");
        EXPECT_FALSE(c.carregarConta("c@x.com"));
        EXPECT_EQ(c.gEmail, "c@x.com");
        EXPECT_EQ(c.gUsarEhlo, ""); // campo 11, antes de todos os numéricos
        const qint32 numeros[] = {c.gMaxHora, c.gMaxDia, c.gConsumoHorario, c.gConsumoDiario};
        const qint32 certos[] = {100, 2400, 5, 6};
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(numeros[i], 12 + i < k.campo ? certos[i] : -7) << "campo " << 12 + i;
        EXPECT_EQ(c.gStatus, k.campo > 16 ? QString("Disponível") : QString("velho"));
        EXPECT_EQ(c.gAtiva, "velho");
    }

    // Linha curta: para no primeiro campo que falta.
    gravarPuro({QStringLiteral("d@x.com;smtp.d.com;25")});
    CLConta d;
    EXPECT_FALSE(d.carregarConta("d@x.com"));
    EXPECT_EQ(d.gPorta, "25");
    EXPECT_TRUE(d.gNomeUsuario.isEmpty());
}

// O campo 17 é gravado sempre igual e lido com tolerância, qualquer que seja o idioma
// da máquina.
TEST_F(CLContaTeste, ProximoCicloIndependeDoIdiomaDaMaquina) {
    const QLocale antes;
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));

    const QDateTime zero = CLConta::dataZero();
    const QDateTime tarde(QDate(2024, 3, 5), QTime(14, 7, 9));
    EXPECT_EQ(zero, QDateTime(QDate(1899, 12, 30), QTime(0, 0)));
    EXPECT_EQ(CLConta::textoProximoCiclo(zero), "30/12/1899");
    EXPECT_EQ(CLConta::textoProximoCiclo(tarde), "05/03/2024 14:07:09");
    EXPECT_EQ(CLConta::textoProximoCiclo(QDateTime()), "30/12/1899");

    struct Leitura {
        const char* texto;
        QDateTime esperado; // inválido: não converte
    };
    const Leitura leituras[] = {
        {"30/12/1899", zero},
        {"05/03/2024 14:07:09", tarde},
        {" 5/3/2024 14:07:09 ", tarde},
        {"05/03/2024", QDateTime(QDate(2024, 3, 5), QTime(0, 0))},
        {"05/03/2024 14:07", QDateTime(QDate(2024, 3, 5), QTime(14, 7))},
        {"2024-03-05 14:07:09", tarde},
        {"2024-03-05T14:07:09", tarde},
        {"2024-03-05", QDateTime(QDate(2024, 3, 5), QTime(0, 0))},
        {"3/5/2024 2:07:09 PM", {}},
        {"31/02/2024", {}},
        {"05/03/2024 24:00:00", {}},
        {"05/13/2024", {}},
        {"", {}},
    };
    for (const Leitura& l : leituras) {
        SCOPED_TRACE(l.texto);
        EXPECT_EQ(CLConta::lerProximoCiclo(QString::fromUtf8(l.texto)), l.esperado);
    }

    // E pelo arquivo.
    for (const QDateTime& dh : {zero, tarde}) {
        CLConta c;
        c.gEmail = QStringLiteral("e@x.com");
        c.gProximoCiclo = dh;
        ASSERT_TRUE(c.SalvarConta2());
        CLConta l;
        l.gProximoCiclo = QDateTime::currentDateTime();
        ASSERT_TRUE(l.carregarConta("e@x.com"));
        EXPECT_EQ(l.gProximoCiclo, dh);
    }
    QLocale::setDefault(antes);
}

// Toda gravação de contas.txt avisa quem acompanha as contas, uma vez, depois de gravar;
// uma gravação que falhou ou não mudou nada não avisa.
TEST_F(CLContaTeste, AvisoDepoisDeGravar) {
    int avisos = 0;
    QList<qsizetype> linhasVistas; // quem acompanha já lê o arquivo gravado
    QObject contexto;
    QObject::connect(&ArquivoContas::aviso(), &AvisoContas::contasMudaram, &contexto, [&] {
        ++avisos;
        linhasVistas << ArquivoContas::lerLinhas().size();
        if (avisos == 1)
            throw std::runtime_error("caixa de saída fora do ar");
    });

    // Uma falha de quem acompanha não desfaz nem impede a gravação.
    EXPECT_TRUE(salvar("a@x.com"));
    EXPECT_EQ(avisos, 1);
    CLConta c;
    EXPECT_TRUE(c.carregarConta("a@x.com"));

    EXPECT_TRUE(c.SalvarConta2());
    EXPECT_EQ(avisos, 2);
    EXPECT_TRUE(c.resetarCiclo());
    EXPECT_EQ(avisos, 3);
    // excluir também é mudar as contas (a caixa de saída tira os contadores da conta)
    EXPECT_TRUE(salvar("b@x.com"));
    EXPECT_TRUE(ArquivoContas::removerConta("a@x.com"));
    EXPECT_EQ(avisos, 5);
    EXPECT_FALSE(ArquivoContas::removerConta("a@x.com")); // não havia: sem aviso
    EXPECT_EQ(avisos, 5);
    EXPECT_EQ(linhasVistas, (QList<qsizetype>{1, 1, 1, 2, 1}));
    EXPECT_TRUE(gNotif.mensagens.isEmpty());

    // sem gravar (pasta do programa some), sem aviso
    gDir.remove();
    EXPECT_FALSE(salvar("c@x.com"));
    EXPECT_EQ(avisos, 5);
}

TEST_F(CLContaTeste, ResetarCicloZeraOConsumoEGrava) {
    ASSERT_TRUE(
        salvar("a@x.com", "Segr3do-Forte", 100, 2400, "Aguardando próximo ciclo", "-1", 100, 900));
    CLConta c;
    ASSERT_TRUE(c.carregarConta("a@x.com"));
    const QDateTime antes = QDateTime::currentDateTime().addSecs(-1);
    ASSERT_TRUE(c.resetarCiclo());

    CLConta l;
    ASSERT_TRUE(l.carregarConta("a@x.com"));
    EXPECT_EQ(l.gConsumoHorario, 0);
    EXPECT_EQ(l.gConsumoDiario, 0);
    EXPECT_EQ(l.gStatus, "Disponível");
    EXPECT_GE(l.gProximoCiclo, antes);
    EXPECT_LE(l.gProximoCiclo, QDateTime::currentDateTime());
    EXPECT_EQ(l.gMaxDia, 2400);
    EXPECT_EQ(l.gSenha, "Segr3do-Forte");
}

// Um arquivo antigo, puro e com a senha em claro, é lido; gravado de novo, fica
// embaralhado e sem a senha em lugar nenhum.
TEST_F(CLContaTeste, ArquivoAntigoPuroFicaEmbaralhadoEComSenhaProtegida) {
    const QString senha = QStringLiteral("Antiga-Em-Claro-77");
    gravarPuro({linhaPura("a@x.com", "Disponível", "-1", senha),
                linhaPura("b@x.com", "Inativa", "0", QStringLiteral("Outra-Em-Claro-88"))});
    CLConta c;
    ASSERT_TRUE(c.carregarConta("a@x.com"));
    EXPECT_EQ(c.gSenha, senha);
    ASSERT_TRUE(c.SalvarConta2());

    const QByteArray bruto = ler(QStringLiteral("contas.txt"));
    EXPECT_TRUE(bruto.startsWith("encoded;\r\n"));
    EXPECT_FALSE(bruto.contains(senha.toUtf8()));
    EXPECT_FALSE(posicoesImpares(bruto).contains(senha));
    CLConta l;
    ASSERT_TRUE(l.carregarConta("a@x.com"));
    EXPECT_EQ(l.gSenha, senha);
    // A outra conta não foi regravada: continua como estava até ser salva.
    EXPECT_EQ(ArquivoContas::lerLinhas().value(1),
              linhaPura("b@x.com", "Inativa", "0", QStringLiteral("Outra-Em-Claro-88")));
}

// A senha que não abre com a chave de agora (a chave sumiu) não se perde: desativar,
// zerar o consumo e gravar sem senha devolvem o campo como estava, e com a chave de
// volta a senha volta junto. Só uma senha digitada de novo troca o campo.
TEST_F(CLContaTeste, SenhaIlegivelSobreviveAsGravacoesEVoltaComAChave) {
    const QString senha = QStringLiteral("Senha-Que-Nao-Pode-Sumir");
    ASSERT_TRUE(salvar("a@x.com", senha, 40, 960));
    const QString campo = campoSenha("a@x.com");
    ASSERT_TRUE(campo.startsWith(QLatin1String("vx1:")));
    CLConta comChave;
    ASSERT_TRUE(comChave.carregarConta("a@x.com"));
    EXPECT_EQ(comChave.gSenha, senha);
    EXPECT_FALSE(comChave.senhaPrecisaSerDigitada());

    esconderChave();
    CLConta a;
    ASSERT_TRUE(a.carregarConta("a@x.com"));
    EXPECT_TRUE(a.gSenha.isEmpty()) << "nunca o texto protegido no lugar da senha";
    EXPECT_TRUE(a.senhaPrecisaSerDigitada());
    EXPECT_EQ(a.gMaxHora, 40) << "o resto da conta é lido normalmente";
    EXPECT_FALSE(CLConta::kMsgSenhaIlegivel.isEmpty());

    a.gAtiva = QStringLiteral("0");
    a.gStatus = QStringLiteral("Inativa");
    ASSERT_TRUE(a.SalvarConta2());
    EXPECT_EQ(campoSenha("a@x.com"), campo) << "desativar";
    ASSERT_TRUE(a.resetarCiclo());
    EXPECT_EQ(campoSenha("a@x.com"), campo) << "zerar o consumo";
    EXPECT_TRUE(a.senhaPrecisaSerDigitada()) << "gravar não faz a senha ser lida";
    // Quem grava a conta sem senha, sem tê-la carregado, também não apaga o campo.
    ASSERT_TRUE(salvar("a@x.com", QString(), 10, 240));
    EXPECT_EQ(campoSenha("a@x.com"), campo) << "gravação sem senha de um objeto novo";
    // O campo guardado é da linha de onde veio: a mesma conta gravada com outro
    // endereço não o leva junto.
    a.gEmail = QStringLiteral("c@x.com");
    ASSERT_TRUE(a.SalvarConta2());
    EXPECT_EQ(campoSenha("c@x.com"), QString());
    EXPECT_FALSE(QFile::exists(ProtecaoSenha::caminhoChave()))
        << "gravar sem senha não cria chave nova";
    EXPECT_TRUE(gNotif.mensagens.isEmpty());

    // Carregada sem a chave e gravada depois de a chave voltar: o campo ainda é o mesmo.
    CLConta antes;
    ASSERT_TRUE(antes.carregarConta("a@x.com"));
    devolverChave();
    antes.gAtiva = QStringLiteral("-1");
    ASSERT_TRUE(antes.SalvarConta2());
    EXPECT_EQ(campoSenha("a@x.com"), campo);

    CLConta volta;
    ASSERT_TRUE(volta.carregarConta("a@x.com"));
    EXPECT_EQ(volta.gSenha, senha);
    EXPECT_FALSE(volta.senhaPrecisaSerDigitada());
    EXPECT_EQ(volta.gMaxHora, 10);
    EXPECT_EQ(volta.gAtiva, "-1");

    // Sem a chave outra vez, a senha digitada de novo toma o lugar do campo.
    esconderChave();
    CLConta nova;
    ASSERT_TRUE(nova.carregarConta("a@x.com"));
    ASSERT_TRUE(nova.senhaPrecisaSerDigitada());
    nova.gSenha = QStringLiteral("Senha-Digitada-De-Novo");
    EXPECT_FALSE(nova.senhaPrecisaSerDigitada());
    ASSERT_TRUE(nova.SalvarConta2());
    EXPECT_NE(campoSenha("a@x.com"), campo);
    nova.gSenha.clear();
    EXPECT_FALSE(nova.senhaPrecisaSerDigitada()) << "o campo ilegível já saiu do arquivo";
    CLConta digitada;
    ASSERT_TRUE(digitada.carregarConta("a@x.com"));
    EXPECT_EQ(digitada.gSenha, "Senha-Digitada-De-Novo");
    EXPECT_FALSE(digitada.senhaPrecisaSerDigitada());
}

// Uma linha de envio lê contas enquanto a interface grava: ela nunca vê meio arquivo.
TEST_F(CLContaTeste, LeitorEmOutraLinhaNuncaVeArquivoPelaMetade) {
    for (int i = 0; i < 20; ++i)
        ASSERT_TRUE(salvar(QStringLiteral("conta%1@x.com").arg(i)));
    std::atomic<bool> parar{false};
    std::atomic<int> leituras{0}, falhas{0};
    QThread* leitor = QThread::create([&] {
        while (!parar.load()) {
            CLConta c;
            if (!c.carregarConta(QStringLiteral("conta19@x.com")) ||
                c.gSenha != QLatin1String("Segr3do-Forte"))
                ++falhas;
            ++leituras;
        }
    });
    leitor->start();
    for (int i = 0; i < 150; ++i)
        ASSERT_TRUE(salvar(QStringLiteral("conta%1@x.com").arg(i % 19), "Segr3do-Forte", i));
    while (leituras.load() < 50)
        QThread::msleep(1);
    parar = true;
    leitor->wait();
    delete leitor;
    EXPECT_EQ(falhas.load(), 0) << "de " << leituras.load() << " leituras";
}
