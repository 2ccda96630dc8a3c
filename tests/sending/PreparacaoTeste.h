/*
 * Provides a test fixture for preparing a campaign into the outbox. SetUp starts MIME support,
 * creates a fresh work list and a grid seeded with 2026. TearDown drops the list before the base
 * fixture's TearDown. A test loads recipients with carregar or carregarPessoas, runs preparar on
 * an entry built from entradaBase, then checks the .email files in the outbox and the list's
 * status column. CaixaAnotada is the outbox given to the preparation, and it records each pause
 * with how many rows had status "3" at that moment.
 */
#pragma once

// Base dos testes da preparação da campanha: pasta do programa temporária, a lista de
// trabalho, um gerador semeado, e a leitura dos arquivos gravados pela GMime.

#include "../lists/ListaTeste.h"
#include "LeituraMimeTeste.h"
#include "compose/CLNegGrid.h"
#include "core/Pasta.h"
#include "sending/PreparacaoCampanha.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>
#include <memory>

// A caixa de saída vista pela preparação, anotando cada pausa e retomada com quantos
// destinatários a lista já mostrava como gravados naquela hora.
class CaixaAnotada : public CaixaPreparacao {
public:
    explicit CaixaAnotada(const ListaTrabalho& lista, bool pausada = false)
        : gLista(lista), gPausado(pausada) {}
    bool pausado() const override { return gPausado; }
    void pausar(bool aPausa) override {
        // Row 0 is skipped, as in status(). Each row whose status cell equals "3" adds one,
        // because the bool comparison converts to 0 or 1.
        int tres = 0;
        for (int r = 1; r < gLista.RowCount(); ++r)
            tres += gLista.celula(r, ListaTrabalho::colStatus) == QLatin1String("3");
        // The pair is stored before gPausado changes, so it shows the list as it was when the
        // pause or resume was requested.
        gPausas.append({aPausa, tres});
        gPausado = aPausa;
    }
    void atualizarStatus() override { ++gAtualizacoes; }

    const ListaTrabalho& gLista;
    bool gPausado;
    QList<QPair<bool, int>> gPausas;
    int gAtualizacoes = 0;
};

class PreparacaoTeste : public PastaTeste {
protected:
    void SetUp() override {
        PastaTeste::SetUp();
        MensagemMime::iniciar();
        gLista = std::make_unique<ListaTrabalho>();
        gGrid = std::make_unique<CLNegGrid>(2026);
    }
    void TearDown() override {
        // The list is released before the base fixture's TearDown runs.
        gLista.reset();
        PastaTeste::TearDown();
    }

    // Linhas a partir da coluna 1 (status, endereço, campos); cabecalhos a partir da 2.
    void carregar(const QStringList& cabecalhos, const QList<QStringList>& linhas) {
        // Each row gets an empty leading cell for column 0, so {"", "a@x", "Ana"} becomes {"", "",
        // "a@x", "Ana"}. With no rows at all, one row of three empty cells is loaded instead.
        QList<QStringList> completas;
        for (const QStringList& l : linhas)
            completas.append(QStringList{QString()} + l);
        if (completas.isEmpty())
            completas.append(QStringList{QString(), QString(), QString()});
        carregarLinhas(*gLista, completas);
        // Columns are added until there are two leading columns plus one per header. With two
        // headers, ColCount must reach 4, and then columns 2 and 3 are renamed.
        while (gLista->ColCount() < cabecalhos.size() + 2)
            gLista->inserirColuna(QStringLiteral("#x"), 100);
        for (int i = 0; i < cabecalhos.size(); ++i)
            gLista->renomearColuna(i + 2, cabecalhos.at(i));
    }
    // n destinatários "pessoaN@lista.test" com nome "NomeN".
    void carregarPessoas(int n, const QString& status = {}) {
        QList<QStringList> l;
        for (int i = 1; i <= n; ++i)
            l.append({status, QStringLiteral("pessoa%1@lista.test").arg(i),
                      QStringLiteral("Nome%1").arg(i)});
        carregar({QStringLiteral("#email"), QStringLiteral("#nome")}, l);
    }

    static EntradaPreparacao entradaBase() {
        EntradaPreparacao e;
        e.html = QStringLiteral("<html><body><p>Ol&aacute; #nome</p></body></html>");
        e.assunto = QStringLiteral("Oferta para [[nome]]");
        e.versaoTexto = QStringLiteral("  Olá [[nome]]  ");
        e.formato = 1;
        e.nomeRemetente = QStringLiteral("Loja Exemplo");
        e.emailResposta = QStringLiteral("resposta@loja.test");
        e.hoje = QDate(2026, 12, 17);
        return e;
    }

    // The caixa argument defaults to none. Every processamento message is appended to gProc. The
    // test expects EnviaParaOutbox to succeed and the work to finish within 120000 ms.
    ResumoPreparacao preparar(const EntradaPreparacao& e, int agrupamento,
                              CaixaPreparacao* caixa = nullptr) {
        PreparacaoCampanha p(*gLista, caixa, *gGrid);
        QObject::connect(&p, &PreparacaoCampanha::processamento,
                         [this](const QString& m, const QString&) { gProc << m; });
        EXPECT_TRUE(p.EnviaParaOutbox(e, agrupamento));
        EXPECT_TRUE(p.esperar(120000));
        return p.ultimoResumo();
    }

    static QStringList arquivos() {
        QStringList r;
        // Returns full paths of the files matching *.email in the outbox folder.
        const QDir d(Pasta::caixaSaida());
        for (const QString& n : d.entryList({QStringLiteral("*.email")}, QDir::Files))
            r << d.filePath(n);
        return r;
    }
    QStringList status() const {
        QStringList r;
        for (int l = 1; l < gLista->RowCount(); ++l)
            r << gLista->celula(l, ListaTrabalho::colStatus);
        return r;
    }

    // A parte text/html (e a text/plain) de uma mensagem montada em multipart/related.
    static GMimeObject* parteDoTipo(GMimeObject* o, const QString& tipo) {
        if (tipoDe(o) == tipo)
            return o;
        for (int i = 0; i < qtdPartes(o); ++i)
            if (GMimeObject* p = parteDoTipo(parte(o, i), tipo))
                return p;
        return nullptr;
    }
    static QString htmlDe(GMimeMessage* m) {
        GMimeObject* p = parteDoTipo(corpo(m), QStringLiteral("text/html"));
        return p ? textoDe(p) : QString();
    }
    static QString textoPlanoDe(GMimeMessage* m) {
        GMimeObject* p = parteDoTipo(corpo(m), QStringLiteral("text/plain"));
        return p ? textoDe(p) : QString();
    }
    static QString assuntoDe(GMimeMessage* m) {
        // A null subject gives an empty QString.
        const char* s = g_mime_message_get_subject(m);
        return s ? QString::fromUtf8(s) : QString();
    }

    std::unique_ptr<ListaTrabalho> gLista;
    std::unique_ptr<CLNegGrid> gGrid;
    QStringList gProc;
};
