/*
 * Works out and paints the look of each cell in the settings grid. estiloCelula reads the model's
 * title and display roles plus the selection flag and returns the background, text colour, weight
 * and text to show. paint only draws that result, and sizeHint keeps rows at least kAlturaLinha
 * pixels tall.
 */
#include "sending/ui/DelegadoConfig.h"

#include "core/ui/Tema.h"
#include "records/ModeloConfig.h"

#include <QPainter>

namespace {

// As cores da grade são as da versão Windows, em $BBGGRR.
constexpr quint32 clPrata = 0xC0C0C0;
constexpr quint32 clFaceBotao = 0xF0F0F0;
constexpr quint32 clSelecao = 0xD77800;
constexpr quint32 clBranco = 0xFFFFFF;
constexpr quint32 clPreto = 0x000000;
constexpr quint32 clVerde = 0x008000;
constexpr quint32 clVermelho = 0x0000FF;

constexpr int kMargemTexto = 6;
constexpr int kAlturaLinha = 24;

} // namespace

DelegadoConfig::Estilo DelegadoConfig::estiloCelula(const QModelIndex& index, bool selecionada) {
    using Tema::corWindows;
    Estilo e;
    // Title rows return early, so selection never recolours a title. A title cell outside
    // colConfig keeps an empty textoMostrado and gets only its background filled.
    if (index.data(ModeloConfig::PapelTitulo).toBool()) {
        e.fundo = corWindows(clPrata);
        e.texto = corWindows(clPreto);
        e.negrito = true;
        // O título ocupa a linha: o texto sem "#" vai na primeira coluna.
        if (index.column() == ModeloConfig::colConfig)
            e.textoMostrado = index.data(ModeloConfig::PapelTextoTitulo).toString();
        return e;
    }
    const QString texto = index.data(Qt::DisplayRole).toString();
    e.fundo = corWindows(clFaceBotao);
    e.texto = corWindows(clPreto);
    // The "-" row keeps its colours but shows no text, so paint draws only the background.
    e.textoMostrado = texto == QLatin1String("-") ? QString() : texto;
    // The match is exact, so "Sim" or " sim" stays black and normal weight.
    if (texto == QLatin1String("sim")) {
        e.texto = corWindows(clVerde);
        e.negrito = true;
    } else if (texto == QStringLiteral("não")) {
        e.texto = corWindows(clVermelho);
    }
    // Na linha selecionada vale o branco sobre a cor de seleção (verde sobre azul não se
    // lê); o negrito do "sim" continua.
    if (selecionada) {
        e.fundo = corWindows(clSelecao);
        e.texto = corWindows(clBranco);
    }
    return e;
}

void DelegadoConfig::paint(QPainter* painter, const QStyleOptionViewItem& option,
                           const QModelIndex& index) const {
    const Estilo e = estiloCelula(index, option.state.testFlag(QStyle::State_Selected));
    // save and restore keep the font and pen set here from carrying over to the next cell the view
    // paints.
    painter->save();
    painter->fillRect(option.rect, e.fundo);
    if (!e.textoMostrado.isEmpty()) {
        QFont fonte = option.font;
        fonte.setBold(e.negrito);
        painter->setFont(fonte);
        painter->setPen(e.texto);
        // The margin trims 6 px on each side: a 100 px cell leaves 88 px for the elided text.
        const QRect area = option.rect.adjusted(kMargemTexto, 0, -kMargemTexto, 0);
        const QString texto =
            QFontMetrics(fonte).elidedText(e.textoMostrado, Qt::ElideRight, area.width());
        painter->drawText(area, int(Qt::AlignLeft | Qt::AlignVCenter), texto);
    }
    painter->restore();
}

QSize DelegadoConfig::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
    QSize s = QStyledItemDelegate::sizeHint(option, index);
    // The base hint only grows: a base height of 18 becomes 24, and 30 stays 30.
    s.setHeight(qMax(s.height(), kAlturaLinha));
    return s;
}
