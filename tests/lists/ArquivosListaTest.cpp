#include "ArquivosTeste.h"
#include "lists/LeitorArquivoTexto.h"

#include <QDir>
#include <QFile>
#include <QStringEncoder>

namespace {

QByteArray utf16le(const QString& s) {
    QStringEncoder e(QStringConverter::Utf16LE);
    return e.encode(s);
}

} // namespace

class ArquivosListaTeste : public ArquivosTeste {
protected:
    // Uma lista já carregada, que nenhum arquivo ruim pode levar.
    void listaAnterior() {
        carregar({{"0", "3", "antiga@x.com.br", "Antiga"}});
        gLista->gArquivo = caminho("antiga.txt");
        gLista->gLastFile = gLista->gArquivo;
    }
};

// Codificações e separadores que chegam de verdade: BOM manda; sem BOM, UTF-8 válido é
// UTF-8 e o resto é Windows-1252; UTF-16 com e sem BOM; CSV com aspas.
TEST_F(ArquivosListaTeste, codificacoesESeparadores) {
    const QString texto = QStringLiteral("#email;#nome\r\nana@x.com.br;Conceição\r\n");
    struct Caso {
        const char* nome;
        QByteArray bytes;
        QStringList dados;
    } casos[] = {
        {"UTF-8 com BOM", "\xEF\xBB\xBF" + texto.toUtf8(), {"|ana@x.com.br|Conceição"}},
        {"UTF-8 sem BOM", texto.toUtf8(), {"|ana@x.com.br|Conceição"}},
        {"Windows-1252",
         QByteArray("#email;#nome\r\nana@x.com.br;Concei\xE7\xE3o\r\n"),
         {"|ana@x.com.br|Conceição"}},
        {"UTF-16 com BOM", "\xFF\xFE" + utf16le(texto), {"|ana@x.com.br|Conceição"}},
        {"UTF-16 sem BOM", utf16le(texto), {"|ana@x.com.br|Conceição"}},
        {"CSV exportado com aspas e separador dentro",
         "#nome;#email;#obs\n\"Silva; Ana\";ana@x.com.br;\"disse \"\"oi\"\"\"\nBia;bia@x;\n",
         {"|Silva; Ana|ana@x.com.br|disse \"oi\"", "|Bia|bia@x|"}},
        {"CR sozinho como fim de linha", "#email\ra@x\rb@x", {"|a@x", "|b@x"}},
    };
    for (const Caso& c : casos) {
        gLista->gridZerar();
        gLista->gridStart();
        gNotif.mensagens.clear();
        gravar("lista.csv", c.bytes);
        EXPECT_TRUE(gImportacao->abrirArquivos({caminho("lista.csv")}, true)) << c.nome;
        QStringList d = dados();
        for (QString& l : d) // a coluna "#nome" da lista nova pode sobrar vazia
            while (l.endsWith('|') && l.count('|') > c.dados.value(0).count('|'))
                l.chop(1);
        EXPECT_EQ(d, c.dados) << c.nome;
        EXPECT_EQ(gNotif.contar(msgTipoErro), 0) << c.nome << gNotif.ultimaMensagem().toStdString();
        EXPECT_EQ(gLista->gArquivo, caminho("lista.csv")) << c.nome;
    }
}

// Arquivos ruins: uma mensagem clara, e a lista carregada continua como estava.
TEST_F(ArquivosListaTeste, arquivoRuimNaoLevaALista) {
    QFile xlsx(QStringLiteral(VEXILO_FONTES_TESTE_PADRAO "/fixtures/planilhas/contatos.xlsx"));
    ASSERT_TRUE(xlsx.open(QIODevice::ReadOnly));
    QByteArray binario(4096, '\0');
    for (int i = 0; i < binario.size(); ++i)
        binario[i] = char((i * 37) & 0xFF);
    struct Caso {
        const char* nome;
        QByteArray bytes;
        const char* mensagem;
    } casos[] = {
        {"vazio", {}, "está vazio"},
        {"binário renomeado", binario, "não é um arquivo de texto"},
        {"planilha renomeada", xlsx.readAll(), "é uma planilha"},
    };
    for (const Caso& c : casos) {
        listaAnterior();
        gNotif.mensagens.clear();
        gravar("ruim.csv", c.bytes);
        EXPECT_FALSE(gImportacao->abrirArquivos({caminho("ruim.csv")}, true)) << c.nome;
        ASSERT_FALSE(gNotif.mensagens.isEmpty()) << c.nome;
        EXPECT_EQ(gNotif.mensagens.last().tipo, int(msgTipoErro)) << c.nome;
        EXPECT_TRUE(gNotif.ultimaMensagem().contains(QString::fromUtf8(c.mensagem)))
            << c.nome << gNotif.ultimaMensagem().toStdString();
        EXPECT_EQ(dados(), (QStringList{"3|antiga@x.com.br|Antiga"})) << c.nome;
        EXPECT_EQ(gLista->gArquivo, caminho("antiga.txt")) << c.nome;
    }
    // um arquivo que sumiu
    gNotif.mensagens.clear();
    EXPECT_FALSE(gImportacao->abrirArquivos({caminho("nao-existe.txt")}, true));
    EXPECT_TRUE(gNotif.ultimaMensagem().contains("não foi encontrado"));
    EXPECT_EQ(gLista->RowCount(), 2);
}

// Acima do limite, o arquivo é recusado antes de ser lido (com o tamanho na mensagem).
TEST_F(ArquivosListaTeste, arquivoGrandeDemaisERecusado) {
    gravar("grande.txt", QByteArray(3 << 20, 'a'));
    LeitorArquivoTexto leitor(qint64(2) << 20);
    EXPECT_FALSE(leitor.abrir(caminho("grande.txt")));
    EXPECT_EQ(leitor.erro(), "O arquivo \"grande.txt\" tem 3 MB. O Vexilo abre listas de até 2 MB: "
                             "divida o arquivo em partes menores.");
}

// Linhas de 1 MB (um campo enorme, um campo entre aspas sem fim) entram sem travar; as
// aspas abertas não engolem o resto do arquivo.
TEST_F(ArquivosListaTeste, linhasDeUmMega) {
    const QByteArray grande(1 << 20, 'x');
    gravar("longo.txt", "#email;#obs\r\na@x;" + grande + "\r\nb@x;\"" + grande + "\r\nc@x;ok\r\n");
    EXPECT_TRUE(gImportacao->abrirArquivos({caminho("longo.txt")}, true));
    ASSERT_EQ(gLista->RowCount(), 4);
    EXPECT_EQ(gLista->celula(1, 3).size(), 1 << 20);
    EXPECT_EQ(gLista->celula(2, 2), "b@x");
    EXPECT_EQ(gLista->celula(3, 2), "c@x");
    EXPECT_EQ(gLista->celula(3, 3), "ok");
}

// Vários arquivos: acrescentados em ordem, a lista não fica com o nome de nenhum, todos
// vão para as recentes.
TEST_F(ArquivosListaTeste, variosArquivos) {
    gravar("a.txt", "a@x\r\n");
    gravar("b.txt", "b@x\r\nc@x");
    gEscolha.aberturas = {{caminho("a.txt"), caminho("b.txt")}};
    EXPECT_TRUE(gImportacao->abrirDeArquivo(true));
    EXPECT_EQ(coluna(2), (QStringList{"a@x", "b@x", "c@x"}));
    EXPECT_TRUE(gLista->gArquivo.isEmpty());
    EXPECT_TRUE(gLista->gLastFile.isEmpty());
    ASSERT_EQ(gHistorico->recentes().size(), 2);
    EXPECT_EQ(gHistorico->recentes().at(0).nome, "b.txt");
    EXPECT_EQ(gHistorico->recentes().at(0).linhas, "2");
    EXPECT_TRUE(QFile::exists(caminho("recentfiles.txt")));
    // a janela começa na pasta das listas, e ela é criada
    EXPECT_EQ(gEscolha.pastasPedidas.first(), caminho("dados/listas"));
    EXPECT_TRUE(QDir(caminho("dados/listas")).exists());
}

// Gravar e abrir de volta: status, nomes das colunas e valores com ";" voltam iguais.
TEST_F(ArquivosListaTeste, gravarEAbrirDeVolta) {
    carregar({{"0", "3", "ana@x.com.br", "Ana; Maria"},
              {"1", "", "bia@x.com.br", "Bia \"B\""},
              {"0", "6", "caio@x.com.br", ""}});
    gLista->renomearColuna(3, "#nome");
    gLista->gEditou = true;
    const QString arquivo = caminho("dados/listas/clientes.txt");
    gEscolha.salvamentos = {arquivo};
    EXPECT_TRUE(gGravacao->salvarComo(false));
    EXPECT_FALSE(gLista->gEditou);
    EXPECT_EQ(gLista->gArquivo, arquivo);
    EXPECT_EQ(gLista->gLastFile, arquivo);
    EXPECT_EQ(gNotif.fades.last(), "Lista salva");
    const QByteArray bytes = ler("dados/listas/clientes.txt");
    EXPECT_TRUE(bytes.startsWith("*;#email;#nome\r\n3;ana@x.com.br;\"Ana; Maria\"\r\n"))
        << bytes.toStdString();
    EXPECT_TRUE(bytes.endsWith("\r\n"));

    const QStringList antes = dados();
    gLista->gridZerar();
    gLista->gridStart();
    EXPECT_TRUE(gImportacao->abrirViaFilename(arquivo));
    EXPECT_EQ(cabecalhos().mid(1, 3), (QStringList{"*", "#email", "#nome"}));
    EXPECT_EQ(dados(), antes);
    EXPECT_EQ(gLista->gArquivo, arquivo);
    EXPECT_FALSE(gLista->gEditou);

    // só os marcados: o "Salvar" continua indo para o arquivo completo
    gEscolha.salvamentos = {caminho("dados/listas/marcados.txt")};
    gLista->selecionarLinha(2, true);
    EXPECT_TRUE(gGravacao->salvarComo(true));
    EXPECT_EQ(ler("dados/listas/marcados.txt"),
              "*;#email;#nome\r\n;bia@x.com.br;\"Bia \"\"B\"\"\"\r\n");
    EXPECT_EQ(gLista->gLastFile, arquivo);
}

// Falha na gravação: o usuário é avisado, a lista continua não salva, nada pela metade.
TEST_F(ArquivosListaTeste, falhaNaGravacaoAvisaENaoMarcaSalvo) {
    carregar({{"0", "", "ana@x.com.br"}});
    gLista->gEditou = true;
    gravar("arquivo", "não é pasta");
    gEscolha.salvamentos = {caminho("arquivo/lista.txt")};
    EXPECT_FALSE(gGravacao->salvarComo(false));
    EXPECT_EQ(gNotif.mensagens.last().tipo, int(msgTipoErro));
    EXPECT_TRUE(gNotif.ultimaMensagem().startsWith("Não foi possível salvar a lista"));
    EXPECT_TRUE(gLista->gEditou);
    EXPECT_TRUE(gLista->gArquivo.isEmpty());
    EXPECT_EQ(ler("arquivo"), "não é pasta");

    // arquivo existente e "Não" para sobrepor: nada muda
    gravar("dados/listas/x.txt", "antigo");
    gEscolha.salvamentos = {caminho("dados/listas/x.txt")};
    gNotif.respostas = {mrNao};
    EXPECT_FALSE(gGravacao->salvarComo(false));
    EXPECT_EQ(gNotif.ultimaMensagem(), "O arquivo já existe. Deseja sobrepor?");
    EXPECT_EQ(ler("dados/listas/x.txt"), "antigo");
}

// A lista gravada automaticamente volta na próxima execução; "Salvar" logo depois não
// grava por cima dela, pede um nome.
TEST_F(ArquivosListaTeste, ultimaListaVoltaNaProximaExecucao) {
    carregar({{"0", "3", "ana@x.com.br", "Ana"}, {"0", "", "bia@x.com.br", "Bia"}});
    EXPECT_TRUE(gGravacao->salvarDestinatarios(false));
    EXPECT_TRUE(gNotif.fades.isEmpty()); // em silêncio
    const QStringList antes = dados();

    ListaTrabalho nova;
    HistoricoListas historico;
    ImportacaoLista importacao(nova, historico, gEscolha);
    nova.setLeitorColagem(&importacao);
    EXPECT_TRUE(importacao.carregarDestinatarios());
    QStringList depois;
    for (int l = 1; l < nova.RowCount(); ++l)
        depois << nova.valoresLinha(l).mid(1).join('|');
    EXPECT_EQ(depois.size(), 2);
    EXPECT_EQ(nova.celula(1, 1), "3");
    EXPECT_EQ(nova.celula(2, 3), "Bia");
    EXPECT_EQ(nova.gArquivo, caminho("lastrecipients.txt"));
    EXPECT_FALSE(nova.gEditou);
    nova.setLeitorColagem(nullptr);

    // "Salvar" com a lista vinda da gravação automática pede o nome
    gLista->gLastFile = caminho("lastrecipients.txt");
    gEscolha.salvamentos = {caminho("dados/listas/nova.txt")};
    EXPECT_TRUE(gGravacao->salvar());
    EXPECT_TRUE(gEscolha.salvamentos.isEmpty());
    EXPECT_TRUE(QFile::exists(caminho("dados/listas/nova.txt")));
    EXPECT_EQ(dados(), antes);

    // só os endereços
    EXPECT_TRUE(gGravacao->salvarDestinatarios(true));
    EXPECT_EQ(ler("lastrecipients.txt"), "ana@x.com.br\r\nbia@x.com.br\r\n");
}

// Histórico: no máximo 15 recentes, a reaberta sobe para o topo, os comandos da página.
TEST_F(ArquivosListaTeste, historico) {
    QStringList linhas;
    for (int i = 0; i < 20; ++i)
        linhas << QStringLiteral("l%1.txt;1;01/01/2026;/x/l%1.txt;").arg(i);
    gravar("recentfiles.txt", linhas.join("\r\n").toUtf8());
    gHistorico->recentesLoad();
    ASSERT_EQ(gHistorico->recentes().size(), 15);
    EXPECT_EQ(gHistorico->recentes().at(3).caminho, "/x/l3.txt");

    gHistorico->hoje = [] { return QDate(2026, 12, 17); };
    gravar("dados/listas/b.txt", "*;#email\r\n;b@x\r\n;c@x\r\n");
    gHistorico->recentesAdd(caminho("dados/listas/b.txt"));
    gHistorico->recentesAdd("/x/l7.txt");
    EXPECT_EQ(gHistorico->recentes().at(0).nome, "l7.txt");
    EXPECT_EQ(gHistorico->recentes().at(1).linhas, "3");
    EXPECT_EQ(gHistorico->recentes().at(1).data, "17/12/2026");
    EXPECT_EQ(gHistorico->recentes().size(), 15);

    // remover sem seleção avisa; com seleção tira e grava
    EXPECT_FALSE(gHistorico->removerRecente(-1));
    EXPECT_EQ(gNotif.ultimaMensagem(), "Primeiro selecione um arquivo na lista de Recentes");
    EXPECT_TRUE(gHistorico->removerRecente(0));
    gHistorico->recentesLoad();
    EXPECT_EQ(gHistorico->recentes().at(0).nome, "b.txt");

    // busca: a partir da atual, volta ao começo
    EXPECT_EQ(HistoricoListas::localizar(gHistorico->recentes(), "L1", 2), 2);
    EXPECT_EQ(HistoricoListas::localizar(gHistorico->recentes(), "L1", 3), 10);
    EXPECT_EQ(HistoricoListas::localizar(gHistorico->recentes(), "b.t", 5), 0);
    EXPECT_EQ(HistoricoListas::localizar(gHistorico->recentes(), "zzz", 0), -1);

    // salvas: os arquivos da pasta, contados; excluir pergunta e apaga
    gravar("dados/listas/a.txt", "x");
    gHistorico->exibirListasSalvas();
    ASSERT_EQ(gHistorico->salvas().size(), 2);
    EXPECT_EQ(gHistorico->salvas().at(1).linhas, "3");
    gNotif.respostas = {mrNao, mrSim};
    EXPECT_FALSE(gHistorico->excluirSalva(0));
    EXPECT_TRUE(QFile::exists(caminho("dados/listas/a.txt")));
    EXPECT_TRUE(gHistorico->excluirSalva(0));
    EXPECT_EQ(gNotif.ultimaMensagem(), "Excluir o arquivo \"a.txt\"?");
    EXPECT_FALSE(QFile::exists(caminho("dados/listas/a.txt")));
    EXPECT_EQ(gHistorico->salvas().size(), 1);
}

// Abrir pelo histórico com a lista tendo dados: duas perguntas; um "Não" em qualquer uma
// deixa a lista como está.
TEST_F(ArquivosListaTeste, abrirDoHistoricoPergunta) {
    gravar("dados/listas/b.txt", "*;#email;#nome\r\n;b@x;Bia\r\n");
    const QString b = caminho("dados/listas/b.txt");
    EXPECT_FALSE(gImportacao->abrirDoHistorico({}));
    EXPECT_EQ(gNotif.ultimaMensagem(), "Você precisa selecionar um arquivo da lista para abrir");

    carregar({{"0", "", "a@x", "Ana"}, {"0", "", "c@x", "Caio"}});
    for (const QList<int>& r : {QList<int>{mrNao}, QList<int>{mrSim, mrNao}}) {
        gNotif.respostas = r;
        EXPECT_FALSE(gImportacao->abrirDoHistorico(b));
        EXPECT_EQ(gLista->RowCount(), 3);
    }
    gNotif.mensagens.clear();
    gNotif.respostas = {mrSim, mrSim};
    EXPECT_TRUE(gImportacao->abrirDoHistorico(b));
    EXPECT_EQ(gNotif.contar(msgTipoPergunta), 2);
    EXPECT_EQ(gNotif.ultimaMensagem(), "Deseja abrir o arquivo \"b.txt\"?");
    EXPECT_EQ(coluna(2), (QStringList{"a@x", "c@x", "b@x"}));
    EXPECT_EQ(gLista->gArquivo, b);
    EXPECT_EQ(gHistorico->recentes().at(0).caminho, b);
}
