/*
 * Tests ListaAnexos, the attachment path list, and ModeloAnexos, the table model built over it.
 * Each test creates its own list, and the PastaTeste fixture supplies gravar, ler and caminho for
 * files in a test folder. The suite covers sorted insertion without duplicates and the alterada
 * signal, the lastfiles.txt round trip, kilobyte formatting and the model's columns. It also
 * checks that "cid:" image entries stay out of the model and are dropped by updateAnexos.
 */
#include "compose/ListaAnexos.h"

#include "PastaTeste.h"
#include "compose/ModeloAnexos.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>

namespace {

class ListaAnexosTest : public PastaTeste {
protected:
    // Writes a file of exactly `bytes` 'x' characters and returns its full path, so the size
    // column has a known value to check.
    QString arquivo(const QString& nome, int bytes) {
        gravar(nome, QByteArray(bytes, 'x'));
        return caminho(nome);
    }
};

TEST_F(ListaAnexosTest, ordenadaSemRepetidos) {
    ListaAnexos l;
    QSignalSpy mudou(&l, &ListaAnexos::alterada);
    EXPECT_TRUE(l.adicionar(QStringLiteral("/b/relatorio.pdf")));
    EXPECT_TRUE(l.adicionar(QStringLiteral("/a/Zeta.doc")));
    EXPECT_TRUE(l.adicionar(QStringLiteral("/a/alfa.doc")));
    // A path already in the list is rejected with false, and so is the empty string on the next
    // line.
    EXPECT_FALSE(l.adicionar(QStringLiteral("/a/alfa.doc")));
    EXPECT_FALSE(l.adicionar(QString()));
    // Só as maiúsculas diferem: no Linux são dois arquivos.
    EXPECT_TRUE(l.adicionar(QStringLiteral("/a/ALFA.doc")));
    // The expected order ignores case first, so alfa comes before Zeta. When only case differs,
    // the uppercase spelling comes first.
    EXPECT_EQ(l.lista(),
              (QStringList{QStringLiteral("/a/ALFA.doc"), QStringLiteral("/a/alfa.doc"),
                           QStringLiteral("/a/Zeta.doc"), QStringLiteral("/b/relatorio.pdf")}));
    // Four adds succeeded and two were rejected; the signal is expected once per successful add
    // only.
    EXPECT_EQ(mudou.count(), 4);
    EXPECT_EQ(l.textoBotao(), QStringLiteral("Arquivos anexos: 4"));
    // Paths not in the list are ignored, so only one entry goes (4 → 3).
    l.remover({QStringLiteral("/a/alfa.doc"), QStringLiteral("/naoesta")});
    EXPECT_EQ(l.quantidade(), 3);
    l.limpar();
    EXPECT_EQ(l.textoBotao(), QStringLiteral("Arquivos anexos: (nenhum)"));
}

TEST_F(ListaAnexosTest, lastfilesIdaEVolta) {
    ListaAnexos l;
    l.adicionar(QStringLiteral("/home/ana/Promoção de março.pdf"));
    l.adicionar(QStringLiteral("/home/ana/tabela.xlsx"));
    // The expected file is UTF-8 with CR LF after every line, the last included.
    ASSERT_TRUE(l.salvar());
    EXPECT_EQ(
        ler(QStringLiteral("lastfiles.txt")),
        QStringLiteral("/home/ana/Promoção de março.pdf\r\n/home/ana/tabela.xlsx\r\n").toUtf8());

    ListaAnexos outra;
    outra.adicionar(QStringLiteral("/vai/sumir.txt"));
    // Loading replaces the current contents ("/vai/sumir.txt" disappears) instead of merging.
    ASSERT_TRUE(outra.carregar());
    EXPECT_EQ(outra.lista(), l.lista());

    // Arquivo da versão Windows: Windows-1252, linhas fora de ordem, linha vazia.
    gravar(QStringLiteral("lastfiles.txt"),
           "C:\\Anexos\\z.pdf\r\n\r\nC:\\Anexos\\a\xe7\xe3o.pdf\r\n");
    // Bytes that are not UTF-8 are read as Windows-1252, the blank line is dropped and the result
    // is sorted again.
    ASSERT_TRUE(outra.carregar());
    EXPECT_EQ(outra.lista(), (QStringList{QStringLiteral("C:\\Anexos\\ação.pdf"),
                                          QStringLiteral("C:\\Anexos\\z.pdf")}));

    // Sem arquivo: a lista fica como está.
    QFile::remove(caminho(QStringLiteral("lastfiles.txt")));
    // A missing file returns false and leaves the two loaded entries untouched.
    EXPECT_FALSE(outra.carregar());
    EXPECT_EQ(outra.quantidade(), 2);
}

TEST_F(ListaAnexosTest, tamanhosEmQuilobytes) {
    const struct {
        qint64 bytes;
        const char* texto;
    } casos[] = {
        {1500, "1,00 kb"}, {1023, "0,00 kb"}, {2048, "2,00 kb"},
        {-1, "0,00 kb"},   {0, "0,00 kb"},    {1024LL * 1234 + 5, "1.234,00 kb"},
    };
    // Each row gives bytes and the expected text. Division by 1024 truncates: 1500 gives 1, and
    // 1023 gives 0. Negative sizes show as 0. Brazilian separators are used, so 1024*1234+5 gives
    // "1.234,00 kb". textoTotal takes kilobytes already and prints no decimals.
    for (const auto& c : casos)
        EXPECT_EQ(ListaAnexos::textoTamanho(c.bytes), QString::fromUtf8(c.texto)) << c.bytes;
    EXPECT_EQ(ListaAnexos::textoTotal(12345), QStringLiteral("12.345 kb"));
}

TEST_F(ListaAnexosTest, modeloMostraArquivosTamanhosETotal) {
    ListaAnexos l;
    ModeloAnexos m(l);
    l.adicionar(arquivo(QStringLiteral("b.bin"), 4096));
    l.adicionar(arquivo(QStringLiteral("a.bin"), 2048));
    l.adicionar(arquivo(QStringLiteral("c.bin"), 1000));
    l.adicionar(caminho(QStringLiteral("sumiu.pdf"))); // não existe: listado com 0
    // The missing file still gets a row, so there are 4 rows.
    ASSERT_EQ(m.rowCount(), 4);
    EXPECT_EQ(m.headerData(0, Qt::Horizontal).toString(), QStringLiteral("Arquivo"));
    EXPECT_EQ(m.headerData(1, Qt::Horizontal).toString(), QStringLiteral("Tamanho"));
    EXPECT_EQ(m.headerData(2, Qt::Horizontal).toString(), QStringLiteral("Caminho"));
    // Rows follow the list's sort order, so a.bin is first. The columns are file name, size and
    // full path.
    EXPECT_EQ(m.index(0, 0).data().toString(), QStringLiteral("a.bin"));
    EXPECT_EQ(m.index(0, 1).data().toString(), QStringLiteral("2,00 kb"));
    EXPECT_EQ(m.index(0, 2).data().toString(), caminho(QStringLiteral("a.bin")));
    EXPECT_EQ(m.index(1, 1).data().toString(), QStringLiteral("4,00 kb"));
    // c.bin has 1000 bytes, below one kilobyte, so it shows zero.
    EXPECT_EQ(m.index(2, 1).data().toString(), QStringLiteral("0,00 kb"));
    EXPECT_EQ(m.index(3, 0).data().toString(), QStringLiteral("sumiu.pdf"));
    EXPECT_EQ(m.index(3, 1).data().toString(), QStringLiteral("0,00 kb"));
    // 6 comes from 4096 + 2048 + 1000 bytes, with the missing file adding nothing.
    EXPECT_EQ(l.totalKb(), 6);
}

TEST_F(ListaAnexosTest, imagensEmbutidasSaemNaReconstrucao) {
    ListaAnexos l;
    ModeloAnexos m(l);
    l.adicionar(QStringLiteral("/docs/catalogo.pdf"));
    // This is an embedded-image entry. It counts in quantidade but the model hides it.
    l.adicionar(QStringLiteral("cid:img1=/imagens/logo.png"));
    EXPECT_EQ(l.quantidade(), 2);
    EXPECT_EQ(m.rowCount(), 1); // a aba só mostra os arquivos do usuário
    l.updateAnexos();
    EXPECT_EQ(l.lista(), QStringList{QStringLiteral("/docs/catalogo.pdf")});
}

} // namespace
