#pragma once

#include "compose/TabelaHtml.h"

#include <QColor>
#include <QString>
#include <QStringList>
#include <optional>

class QWidget;

// As perguntas que o editor faz ao usuário: cor, arquivos, endereços. A janela usa os
// diálogos de verdade; os testes respondem por roteiro. Vazio (nullopt ou texto vazio)
// quer dizer que o usuário cancelou.
class DialogosEditor {
public:
    virtual ~DialogosEditor() = default;
    virtual std::optional<QColor> escolherCor(QWidget* pai, const QColor& inicial,
                                              const QString& titulo) = 0;
    virtual QString arquivoParaAbrir(QWidget* pai) = 0;
    virtual QString arquivoParaSalvar(QWidget* pai) = 0;
    virtual QString imagemDoComputador(QWidget* pai) = 0;
    virtual std::optional<QString> enderecoLink(QWidget* pai, const QString& atual) = 0;
    virtual std::optional<QString> enderecoImagem(QWidget* pai) = 0;
    virtual QStringList arquivosParaAnexar(QWidget* pai) = 0;
    // As propriedades da página sobre a marca "<body ...>" atual; devolve a marca nova.
    virtual std::optional<QString> propriedadesPagina(QWidget* pai, const QString& tagCorpo) {
        Q_UNUSED(pai);
        Q_UNUSED(tagCorpo);
        return std::nullopt;
    }
    // Os campos do diálogo "Inserir tabela" como o usuário os deixou.
    virtual std::optional<TabelaHtml> tabela(QWidget* pai) {
        Q_UNUSED(pai);
        return std::nullopt;
    }
};

// Os diálogos do Qt e as caixas de entrada do programa.
class DialogosEditorPadrao : public DialogosEditor {
public:
    std::optional<QColor> escolherCor(QWidget* pai, const QColor& inicial,
                                      const QString& titulo) override;
    QString arquivoParaAbrir(QWidget* pai) override;
    QString arquivoParaSalvar(QWidget* pai) override;
    QString imagemDoComputador(QWidget* pai) override;
    std::optional<QString> enderecoLink(QWidget* pai, const QString& atual) override;
    std::optional<QString> enderecoImagem(QWidget* pai) override;
    QStringList arquivosParaAnexar(QWidget* pai) override;
    std::optional<QString> propriedadesPagina(QWidget* pai, const QString& tagCorpo) override;
    std::optional<TabelaHtml> tabela(QWidget* pai) override;
};
