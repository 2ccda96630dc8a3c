/*
 * Checks the account grid model against the accounts file. Each test writes raw lines through the
 * fixture, reloads the model with carregarContasGrid, and then checks cell text, custom roles and
 * counts. For actions such as delete, toggle, usage reset and preparing a new account, it also
 * checks the notifications queued in gNotif and the bytes left in contas.txt. The grid only
 * reflects the file after a reload, so every scenario writes first and loads second. Answers to
 * confirmation questions must be queued in gNotif.respostas before the call that asks them.
 */
#include "sending/ModeloContas.h"

#include "ContasTeste.h"

#include <QSignalSpy>
#include <vector>

// Fixture that keeps the write-then-reload order in one place and reads model data back by row,
// column and role.
class ModeloContasTeste : public ContasTeste {
protected:
    // The grid only shows what carregarContasGrid last read, so every raw write here is followed
    // by a reload.
    void carregar(const QStringList& linhas) {
        gravarPuro(linhas);
        gModelo.carregarContasGrid();
    }
    // Display text of one cell, read through the model's default role.
    QString celula(int linha, int coluna) const {
        return gModelo.index(linha, coluna).data().toString();
    }
    QVariant papel(int linha, int coluna, int p) const {
        return gModelo.index(linha, coluna).data(p);
    }
    // Reads the account from storage rather than from the grid, so assertions see what was
    // actually saved. If loading fails, the test fails and reports the address.
    CLConta conta(const QString& email) const {
        CLConta c;
        EXPECT_TRUE(c.carregarConta(email)) << email.toStdString();
        return c;
    }
    // Counts question-type notifications, so tests can prove that an invalid selection is refused
    // without asking anything.
    int perguntas() const { return gNotif.contar(msgTipoPergunta); }

    ModeloContas gModelo;
};

// Checks the fixed column layout, then how each raw file line maps to a row, including empty and
// repeated lines.
TEST_F(ModeloContasTeste, GradeMostraCadaLinhaDoArquivo) {
    EXPECT_EQ(gModelo.columnCount(), 7);
    const QStringList titulos = {"Email",   "Máx. hora", "Máx. dia",   "Status",
                                 "Horário", "Diário",    "Próx. ciclo"};
    // Columns 4 to 6 report zero width and are also the hidden ones, matching the check c >= 4
    // below.
    const int larguras[] = {300, 90, 90, 170, 0, 0, 0};
    for (int c = 0; c < 7; ++c) {
        EXPECT_EQ(gModelo.headerData(c, Qt::Horizontal).toString(), titulos.at(c));
        EXPECT_EQ(ModeloContas::larguraColuna(c), larguras[c]);
        EXPECT_EQ(ModeloContas::colunaEscondida(c), c >= 4);
    }

    // Sem arquivo: nenhuma conta.
    gModelo.carregarContasGrid();
    // With no accounts file, loading yields zero rows instead of failing.
    EXPECT_EQ(gModelo.rowCount(), 0);
    EXPECT_FALSE(gModelo.temContas());

    // Builds b's line from the defaults and overwrites only field 16, so the last column shows
    // that text instead of the default value.
    QStringList b = linhaPura("b@x.com", "Aguardando", "-1", "pw", 5, 50, 4, 30).split(';');
    b[16] = QStringLiteral("05/03/2024 14:07:09");
    carregar({linhaPura("a@x.com", "Disponível", "-1", "pw", 100, 2400, 7, 70), b.join(';'),
              QString(), linhaPura("a@x.com", "Inativa", "0", "pw", 1, 2)});
    // Every line becomes a row, the empty one included, so the count is 4 and not 2.
    ASSERT_EQ(gModelo.rowCount(), 4);
    const QStringList esperado[] = {
        {"a@x.com", "100", "2400", "Disponível", "7", "70", "30/12/1899"},
        {"b@x.com", "5", "50", "Aguardando", "4", "30", "05/03/2024 14:07:09"},
        // Linha vazia: uma linha sem endereço e com máximos zero.
        {"", "0", "0", "", "0", "0", "30/12/1899"},
        // Endereço repetido: carregado pelo endereço, mostra a primeira.
        {"a@x.com", "100", "2400", "Disponível", "7", "70", "30/12/1899"},
    };
    // Compares all 28 cells, reporting row and column on mismatch.
    for (int l = 0; l < 4; ++l)
        for (int c = 0; c < 7; ++c)
            EXPECT_EQ(celula(l, c), esperado[l].at(c)) << "linha " << l << " coluna " << c;
    EXPECT_TRUE(gModelo.temContas());
    // Grid cells are read-only; changes go through the model's action methods instead.
    EXPECT_FALSE(gModelo.flags(gModelo.index(0, 0)).testFlag(Qt::ItemIsEditable));

    carregar({QString(), linhaPura("a@x.com")});
    EXPECT_FALSE(gModelo.temContas()) << "a primeira linha não tem endereço";
}

// As duas perguntas sobre a grade concordam: uma linha sem endereço não é conta, nem
// ativa nem disponível, e toda conta disponível é ativa.
TEST_F(ModeloContasTeste, ContasDisponiveisEContaAtiva) {
    // One grid row: the address, and the status text written raw into field 15.
    struct Linha {
        const char* email; // vazio: linha sem endereço
        const char* status;
    };
    // Expected available count and expected active answer for one set of rows.
    struct Caso {
        const char* nome;
        std::vector<Linha> linhas;
        int disponiveis;
        bool ativa;
    };
    // Shows that status is compared after trimming but case-sensitively (lowercase and uppercase
    // forms of Disponível are not available). Any status other than Inativa counts as active, and
    // rows without an address count as neither.
    const Caso casos[] = {
        {"status aparado, maiúsculas contam",
         {{"a@x.com", " Disponível "},
          {"b@x.com", "disponível"},
          {"c@x.com", "Inativa"},
          {"d@x.com", "Disponível"},
          {"e@x.com", "Aguardando"}},
         2,
         true},
        {"só inativas", {{"a@x.com", "Inativa"}, {"b@x.com", " Inativa  "}}, 0, false},
        {"outro status é ativa", {{"a@x.com", "Inativa"}, {"b@x.com", "Em pausa"}}, 0, true},
        {"DISPONÍVEL não é Disponível", {{"a@x.com", "DISPONÍVEL"}}, 0, true},
        {"sem linhas", {}, 0, false},
        {"sem endereço, Disponível", {{"", "Disponível"}}, 0, false},
        {"sem endereço com espaços", {{"", " Disponível "}, {"a@x.com", "Inativa"}}, 0, false},
        {"sem endereço, Aguardando", {{"", "Aguardando"}}, 0, false},
        {"conta e linha sem endereço", {{"a@x.com", "Disponível"}, {"", "Disponível"}}, 1, true},
        {"inativa e linha sem endereço", {{"", "Disponível"}, {"a@x.com", " Inativa"}}, 0, false},
    };
    for (const Caso& k : casos) {
        SCOPED_TRACE(k.nome);
        QStringList linhas;
        for (const Linha& l : k.linhas) {
            // Starts from a default line for the address and replaces only the status field.
            QStringList f = linhaPura(QString::fromUtf8(l.email)).split(';');
            f[15] = QString::fromUtf8(l.status); // sem aparar, como alguém teria editado à mão
            linhas << f.join(';');
        }
        carregar(linhas);
        // Row count matches the input lines, whether or not they carry an address.
        ASSERT_EQ(gModelo.rowCount(), int(k.linhas.size()));
        EXPECT_EQ(gModelo.GetQtdContasDisponiveis(), k.disponiveis);
        EXPECT_EQ(gModelo.temContaAtiva(), k.ativa);
        // Invariant checked in every case: an available account implies an active one.
        if (gModelo.GetQtdContasDisponiveis() > 0) {
            EXPECT_TRUE(gModelo.temContaAtiva());
        }
    }
    // Uma linha vazia de todo também não.
    carregar({QString()});
    // A single completely empty line behaves like a row without an address.
    EXPECT_FALSE(gModelo.temContaAtiva());
    EXPECT_EQ(gModelo.GetQtdContasDisponiveis(), 0);
}

// Deletion refuses invalid rows with one warning, asks before deleting, and deleting the last
// account leaves an existing but empty file.
TEST_F(ModeloContasTeste, ExcluirPerguntaAntesEAUltimaDeixaArquivoVazio) {
    // The middle line holds only separators, so row 1 has no address.
    carregar({linhaPura("a@x.com"), QStringLiteral(";;"), linhaPura("b@x.com")});
    // Byte snapshot used to prove that refusals and a No answer never touch the file.
    const QByteArray original = ler("contas.txt");

    // Sem seleção, fora da grade ou linha sem endereço: recusa, sem perguntar.
    for (int linha : {-1, 3, 1}) {
        // -1 is no selection, 3 is past the three rows, and 1 is the row without an address. All
        // three give the same single warning.
        SCOPED_TRACE(linha);
        gNotif.mensagens.clear();
        EXPECT_FALSE(gModelo.excluirConta(linha));
        ASSERT_EQ(gNotif.mensagens.size(), 1);
        EXPECT_EQ(gNotif.mensagens.first().texto, "Por favor selecione a conta a ser excluída.");
        EXPECT_EQ(gNotif.mensagens.first().tipo, msgTipoAviso);
        EXPECT_EQ(ler("contas.txt"), original);
    }

    gNotif.mensagens.clear();
    // The queued answer is consumed by the next question. No cancels before any write, and no fade
    // message is shown.
    gNotif.respostas = {mrNao};
    EXPECT_FALSE(gModelo.excluirConta(2));
    EXPECT_EQ(gNotif.ultimaMensagem(), "Deseja mesmo excluir a conta b@x.com?");
    EXPECT_EQ(ler("contas.txt"), original);
    EXPECT_TRUE(gNotif.fades.isEmpty());

    gNotif.respostas = {mrSim};
    // With Yes, only b's line leaves the file, and the model reloads to two rows, keeping the
    // separator-only line.
    EXPECT_TRUE(gModelo.excluirConta(2));
    EXPECT_EQ(gNotif.fades, QStringList{"A conta b@x.com foi excluída"});
    EXPECT_EQ(ArquivoContas::lerLinhas(), QStringList({linhaPura("a@x.com"), ";;"}));
    EXPECT_EQ(gModelo.rowCount(), 2);

    carregar({linhaPura("a@x.com")});
    gNotif.respostas = {mrSim};
    // Deleting the only account truncates the file instead of removing it.
    EXPECT_TRUE(gModelo.excluirConta(0));
    EXPECT_TRUE(QFile::exists(caminho("contas.txt")));
    EXPECT_EQ(ler("contas.txt"), QByteArray());
    EXPECT_EQ(gModelo.rowCount(), 0);
    EXPECT_FALSE(gModelo.temContas());
}

TEST_F(ModeloContasTeste, AtivarEDesativarTrocaStatusEFlag) {
    // Saves a with non-default values, so later checks can confirm that toggling only touches the
    // active flag and the status.
    ASSERT_TRUE(salvar("a@x.com", "Senha-Da-A", 40, 960, "Disponível", "-1", 3, 9));
    ASSERT_TRUE(salvar("b@x.com"));
    // The extra line break adds a third row without an address, which must be refused like
    // out-of-range rows.
    gravar("contas.txt", ler("contas.txt") + "\r\n"); // linha vazia no fim
    gModelo.carregarContasGrid();
    ASSERT_EQ(gModelo.rowCount(), 3);

    // -1, 2 (the empty row) and 7 (past the end) all give the same message.
    for (int linha : {-1, 2, 7}) {
        SCOPED_TRACE(linha);
        gNotif.mensagens.clear();
        EXPECT_FALSE(gModelo.ativarDesativar(linha));
        EXPECT_EQ(gNotif.ultimaMensagem(),
                  "Selecione uma conta de e-mail para ativar ou desativar");
    }

    gNotif.mensagens.clear();
    // Deactivating writes ativa "0" and status Inativa, and refreshes the row, which then reports
    // PapelInativa on the email column.
    ASSERT_TRUE(gModelo.ativarDesativar(0));
    CLConta a = conta("a@x.com");
    EXPECT_EQ(a.gAtiva, "0");
    EXPECT_EQ(a.gStatus, "Inativa");
    EXPECT_EQ(celula(0, ModeloContas::colStatus), "Inativa");
    EXPECT_TRUE(papel(0, ModeloContas::colEmail, ModeloContas::PapelInativa).toBool());
    EXPECT_FALSE(papel(1, ModeloContas::colEmail, ModeloContas::PapelInativa).toBool());
    // O resto da conta fica como estava.
    EXPECT_EQ(a.gSenha, "Senha-Da-A");
    EXPECT_EQ(a.gMaxHora, 40);
    EXPECT_EQ(a.gConsumoDiario, 9);

    // Toggling again restores "-1" and Disponível with no message on success; b's stored status
    // never changes.
    ASSERT_TRUE(gModelo.ativarDesativar(0));
    a = conta("a@x.com");
    EXPECT_EQ(a.gAtiva, "-1");
    EXPECT_EQ(a.gStatus, "Disponível");
    EXPECT_FALSE(papel(0, ModeloContas::colEmail, ModeloContas::PapelInativa).toBool());
    EXPECT_TRUE(gNotif.mensagens.isEmpty());
    EXPECT_EQ(conta("b@x.com").gStatus, "Disponível");
}

// Resetting usage needs a valid row and a Yes answer. Only then are usage, status and next cycle
// rewritten.
TEST_F(ModeloContasTeste, ZerarConsumoPedeConfirmacao) {
    const QString confirmacao = QStringLiteral(
        "Essa operação irá zerar o consumo diário da conta selecionada. Isso tem validade apenas "
        "no sistema Vexilo, não afetando o consumo real da conta em seu provedor. Confirma essa "
        "operação?");
    ASSERT_TRUE(salvar("a@x.com", "Senha-Da-A", 10, 240, "Aguardando", "-1", 10, 200));
    // Reloads with an extra empty line, so row 1 exists but has no address.
    carregar(ArquivoContas::lerLinhas() << QString());
    const QByteArray original = ler("contas.txt");

    // Both -1 and the addressless row warn without asking any question.
    for (int linha : {-1, 1}) {
        gNotif.mensagens.clear();
        EXPECT_FALSE(gModelo.zerarConsumo(linha));
        EXPECT_EQ(gNotif.ultimaMensagem(), "Por favor selecione uma conta de email");
        EXPECT_EQ(perguntas(), 0);
    }

    gNotif.mensagens.clear();
    // With No, the confirmation text is shown and the file bytes stay the same.
    gNotif.respostas = {mrNao};
    EXPECT_FALSE(gModelo.zerarConsumo(0));
    EXPECT_EQ(gNotif.ultimaMensagem(), confirmacao);
    EXPECT_EQ(ler("contas.txt"), original);

    gNotif.respostas = {mrSim};
    // Lower bound for the new next-cycle time, taken one second early so a write within the same
    // second still passes.
    const QDateTime antes = QDateTime::currentDateTime().addSecs(-1);
    // Yes sets both usages to 0, status to Disponível and next cycle to about now. The password is
    // kept, and the current account becomes a.
    EXPECT_TRUE(gModelo.zerarConsumo(0));
    const CLConta a = conta("a@x.com");
    EXPECT_EQ(a.gConsumoHorario, 0);
    EXPECT_EQ(a.gConsumoDiario, 0);
    EXPECT_EQ(a.gStatus, "Disponível");
    EXPECT_GE(a.gProximoCiclo, antes);
    EXPECT_EQ(a.gSenha, "Senha-Da-A");
    EXPECT_EQ(contaAtual().gEmail, "a@x.com");
    // The grid cell reflects the reset without an explicit reload.
    EXPECT_EQ(celula(0, ModeloContas::colHorario), "0");
    EXPECT_EQ(ArquivoContas::lerLinhas().size(), 2) << "a linha vazia não é assunto daqui";
}

// An account that cannot be fully read is never rewritten: both actions fail with an error and the
// bytes stay as they were.
TEST_F(ModeloContasTeste, ContaQueNaoLeInteiraNaoEGravada) {
    QStringList f = linhaPura("a@x.com").split(';');
    // Non-numeric text in field 12 makes loading that account fail.
    f[12] = QStringLiteral("muitos");
    carregar({f.join(';')});
    const QByteArray original = ler("contas.txt");
    // Yes is queued so that a refusal here cannot come from a No answer.
    gNotif.respostas = {mrSim};
    EXPECT_FALSE(gModelo.ativarDesativar(0));
    EXPECT_FALSE(gModelo.zerarConsumo(0));
    // One error notification for each of the two actions.
    EXPECT_EQ(gNotif.contar(msgTipoErro), 2);
    EXPECT_EQ(ler("contas.txt"), original);
}

// prepararNovaConta removes rows without an address from the file, keeps account lines in their
// order, and shows nothing.
TEST_F(ModeloContasTeste, AntesDeAdicionarSaemSoAsLinhasSemConta) {
    const QString a = linhaPura("a@x.com");
    const QString b = linhaPura("b@x.com", "Inativa", "0");
    // "  ;sobra" has only blanks in the address field, so it is dropped together with the two
    // empty lines.
    carregar({a, QString(), b, QStringLiteral("  ;sobra"), QString()});
    ASSERT_EQ(gModelo.rowCount(), 5);
    gModelo.prepararNovaConta();
    EXPECT_EQ(ArquivoContas::lerLinhas(), QStringList({a, b}));
    EXPECT_EQ(gModelo.rowCount(), 2);
    EXPECT_TRUE(gNotif.mensagens.isEmpty());
}

// Checks the colour state of the usage cells derived from usage, maximum and status.
TEST_F(ModeloContasTeste, CorDoConsumoPeloMaximo) {
    struct Caso {
        int maximo;
        int consumo;
        const char* status;
        ModeloContas::EstadoConsumo esperado;
    };
    // A maximum of 0 is neutral whatever the usage. Usage below the maximum is free, and at or
    // above it is exhausted. A waiting status below the maximum gives consumoAguardando, but
    // exhaustion wins when usage reaches the maximum (10/10).
    const Caso casos[] = {
        {0, 5, "Disponível", ModeloContas::consumoNeutro},
        {10, 0, "Disponível", ModeloContas::consumoLivre},
        {10, 9, "Disponível", ModeloContas::consumoLivre},
        {10, 10, "Disponível", ModeloContas::consumoEsgotado},
        {10, 12, "Disponível", ModeloContas::consumoEsgotado},
        {10, 3, "Aguardando próximo ciclo", ModeloContas::consumoAguardando},
        {10, 10, "Aguardando próximo ciclo", ModeloContas::consumoEsgotado},
    };
    for (const Caso& k : casos) {
        SCOPED_TRACE(testing::Message() << k.maximo << "/" << k.consumo << " " << k.status);
        // O horário contra o máximo por hora, o diário contra o máximo por dia.
        carregar({linhaPura("h@x.com", k.status, "-1", "pw", k.maximo, 1000, k.consumo, 0),
                  linhaPura("d@x.com", k.status, "-1", "pw", 1000, k.maximo, 0, k.consumo)});
        // h carries the case in its hourly usage and d in its daily usage; the other maximum is
        // 1000, so it never decides the state.
        EXPECT_EQ(papel(0, ModeloContas::colHorario, ModeloContas::PapelEstadoConsumo).toInt(),
                  k.esperado);
        EXPECT_EQ(papel(1, ModeloContas::colDiario, ModeloContas::PapelEstadoConsumo).toInt(),
                  k.esperado);
        // Columns other than the two usage columns always report neutral.
        for (int c : {0, 1, 2, 3, 6})
            EXPECT_EQ(papel(0, c, ModeloContas::PapelEstadoConsumo).toInt(),
                      ModeloContas::consumoNeutro);
    }
}

// The in-use highlight needs both sending on and a matching, non-waiting account, and only real
// changes emit dataChanged.
TEST_F(ModeloContasTeste, ContaEmUsoDestacadaSoDuranteOEnvio) {
    carregar({linhaPura("a@x.com"), linhaPura("b@x.com"),
              linhaPura("c@x.com", "Aguardando próximo ciclo")});
    int avisos = 0;
    // Counts dataChanged emissions, to show that repeated identical calls do not repaint.
    QObject::connect(&gModelo, &QAbstractItemModel::dataChanged, [&] { ++avisos; });
    // Lists each highlighted cell as "row,column", separated by spaces.
    auto destacadas = [&] {
        QString r;
        for (int l = 0; l < gModelo.rowCount(); ++l)
            for (int c = 0; c < gModelo.columnCount(); ++c)
                if (papel(l, c, ModeloContas::PapelEnviandoAgora).toBool())
                    r += QStringLiteral("%1,%2 ").arg(l).arg(c);
        return r.trimmed();
    };

    // Naming the sending account alone highlights nothing until setEnviando(true).
    gModelo.setContaEnviando(QStringLiteral("b@x.com"));
    EXPECT_EQ(destacadas(), "") << "sem envio em andamento";
    gModelo.setEnviando(true);
    // Only the email column of b's row is highlighted.
    EXPECT_EQ(destacadas(), "1,0");
    // PapelEnviando is reported on any cell while sending, whichever account is named.
    EXPECT_TRUE(papel(0, 2, ModeloContas::PapelEnviando).toBool());
    gModelo.setContaEnviando(QStringLiteral("c@x.com"));
    EXPECT_EQ(destacadas(), "") << "conta aguardando o próximo ciclo";
    gModelo.setContaEnviando(QStringLiteral("B@x.com"));
    EXPECT_EQ(destacadas(), "");
    gModelo.setContaEnviando(QStringLiteral("a@x.com"));
    gModelo.setEnviando(false);
    EXPECT_EQ(destacadas(), "");
    EXPECT_FALSE(papel(0, 2, ModeloContas::PapelEnviando).toBool());
    // Six emissions up to here; the repeated setEnviando(false) below adds none.
    EXPECT_EQ(avisos, 6);
    gModelo.setEnviando(false);
    EXPECT_EQ(avisos, 6) << "sem mudança, sem repintar";
}

// Uma conta cuja senha não se lê aparece marcada na grade, e ativar, desativar e zerar
// o consumo pela grade não mexem no campo dela; com a chave de volta, a marca some.
TEST_F(ModeloContasTeste, SenhaIlegivelMarcadaNaGradeEIntactaNosBotoes) {
    ASSERT_TRUE(salvar("a@x.com", "Senha-Da-A", 10, 240, "Disponível", "-1", 4, 40));
    // Keeps a's stored password field, to show later that toggle and reset leave it byte for byte.
    const QString campo = campoSenha("a@x.com");
    esconderChave();
    ASSERT_TRUE(salvar("b@x.com", "Senha-Da-B")); // esta já vai com uma chave nova
    gModelo.carregarContasGrid();
    ASSERT_EQ(gModelo.rowCount(), 2);

    // Only a's row is flagged. Its status text gains a suffix, and its column 0 tooltip ends with
    // kMsgSenhaIlegivel.
    EXPECT_TRUE(papel(0, ModeloContas::colStatus, ModeloContas::PapelSenhaIlegivel).toBool());
    EXPECT_FALSE(papel(1, ModeloContas::colStatus, ModeloContas::PapelSenhaIlegivel).toBool());
    EXPECT_EQ(celula(0, ModeloContas::colStatus), "Disponível – falta a senha");
    EXPECT_EQ(celula(1, ModeloContas::colStatus), "Disponível");
    EXPECT_TRUE(papel(0, 0, Qt::ToolTipRole).toString().endsWith(CLConta::kMsgSenhaIlegivel));
    EXPECT_FALSE(papel(1, 0, Qt::ToolTipRole).toString().contains(CLConta::kMsgSenhaIlegivel));
    EXPECT_EQ(gModelo.qtdSenhasIlegiveis(), 1);
    // As contagens continuam pelo status gravado.
    EXPECT_EQ(gModelo.GetQtdContasDisponiveis(), 2);

    // Toggling rewrites status and active flag but keeps the unreadable password field unchanged,
    // and the suffix follows the new status.
    ASSERT_TRUE(gModelo.ativarDesativar(0));
    EXPECT_EQ(campoSenha("a@x.com"), campo);
    EXPECT_EQ(celula(0, ModeloContas::colStatus), "Inativa – falta a senha");
    EXPECT_TRUE(papel(0, 0, ModeloContas::PapelInativa).toBool());
    // Reactivates first, then resets usage; the reset also keeps the field and reports no error.
    ASSERT_TRUE(gModelo.ativarDesativar(0));
    gNotif.respostas = {mrSim};
    ASSERT_TRUE(gModelo.zerarConsumo(0));
    EXPECT_EQ(campoSenha("a@x.com"), campo);
    EXPECT_EQ(gNotif.contar(msgTipoErro), 0);

    // With the old key back, a reads again and shows the usage reset made while its password was
    // unreadable.
    devolverChave();
    gModelo.carregarContasGrid();
    EXPECT_FALSE(papel(0, ModeloContas::colStatus, ModeloContas::PapelSenhaIlegivel).toBool());
    EXPECT_EQ(celula(0, ModeloContas::colStatus), "Disponível");
    EXPECT_EQ(conta("a@x.com").gSenha, "Senha-Da-A");
    EXPECT_EQ(conta("a@x.com").gConsumoDiario, 0);
    // A chave nova da b saiu para a antiga voltar: agora é a b que espera a senha.
    EXPECT_TRUE(papel(1, ModeloContas::colStatus, ModeloContas::PapelSenhaIlegivel).toBool());

    // Uma linha sem endereço nunca é marcada, nem com um campo de senha ilegível.
    QStringList f = linhaPura(QString()).split(';');
    // Cuts 8 characters off a's stored field to place an unreadable value in the password column
    // of a line without an address.
    f[4] = campo.left(campo.size() - 8);
    carregar({f.join(';')});
    EXPECT_FALSE(papel(0, ModeloContas::colStatus, ModeloContas::PapelSenhaIlegivel).toBool());
    EXPECT_EQ(gModelo.qtdSenhasIlegiveis(), 0);
}

// Outbox situations decorate status text, role and tooltip, while the stored status and the
// available count stay the same.
TEST_F(ModeloContasTeste, ContaEmEsperaNaCaixaDeSaidaDizPorQueNaGrade) {
    ASSERT_TRUE(salvar(QStringLiteral("a@x.com.br")));
    ASSERT_TRUE(salvar(QStringLiteral("b@x.com.br")));
    ModeloContas m;
    m.carregarContasGrid();
    // QSignalSpy counts dataChanged, to show one emission per real change.
    QSignalSpy mudou(&m, &ModeloContas::dataChanged);
    const QString espera =
        QStringLiteral("Em espera até 14:35 — senha recusada pelo servidor (535 5.7.8)");
    // Entries are matched by address. a's non-empty text marks it as waiting, while b's empty text
    // leaves its row plain.
    m.setSituacoesCaixaSaida({{QStringLiteral("a@x.com.br"), 10, 100, 0, 0, espera},
                              {QStringLiteral("b@x.com.br"), 10, 100, 0, 0, QString()}});
    // Both entries are applied with a single emission.
    EXPECT_EQ(mudou.size(), 1);
    const QModelIndex a = m.index(0, ModeloContas::colStatus);
    const QModelIndex b = m.index(1, ModeloContas::colStatus);
    EXPECT_EQ(a.data().toString(), QStringLiteral("Disponível – ") + espera);
    EXPECT_TRUE(a.data(ModeloContas::PapelEmEspera).toBool());
    EXPECT_TRUE(
        m.index(0, ModeloContas::colEmail).data(Qt::ToolTipRole).toString().contains(espera));
    EXPECT_EQ(b.data().toString(), QStringLiteral("Disponível"));
    EXPECT_FALSE(b.data(ModeloContas::PapelEmEspera).toBool());
    // O status gravado continua valendo para as contas disponíveis.
    EXPECT_EQ(m.GetQtdContasDisponiveis(), 2);
    // A mesma situação de novo não redesenha; a conta que voltou volta ao normal.
    m.setSituacoesCaixaSaida({{QStringLiteral("a@x.com.br"), 10, 100, 0, 0, espera}});
    EXPECT_EQ(mudou.size(), 1);
    m.setSituacoesCaixaSaida({});
    EXPECT_EQ(a.data().toString(), QStringLiteral("Disponível"));
}
