#include "DelegadoContas.h"

#include "core/ui/Tema.h"
#include "sending/ModeloContas.h"

#include <QPainter>

namespace {

// Cores nomeadas da versão Windows, no valor $BBGGRR de lá.
constexpr quint32 clBranco = 0xFFFFFF;
constexpr quint32 clPreto = 0x000000;
constexpr quint32 clPrata = 0xC0C0C0;
constexpr quint32 clMarinho = 0x800000;
constexpr quint32 clVerde = 0x008000;
constexpr quint32 clVermelho = 0x0000FF;
constexpr quint32 clCinza = 0x808080;
constexpr quint32 clFundoInativa = 0xF8F8F8;
constexpr quint32 clSalmao = 0x7985F2;
// Âmbar: a conta que não vai enviar enquanto a senha não for digitada de novo.
constexpr quint32 clAmbar = 0x4DC8FF;

constexpr int kMargemTexto = 6;
constexpr int kAlturaLinha = 26;

} // namespace

DelegadoContas::Cores DelegadoContas::coresCelula(const QModelIndex& index, bool selecionada) {
    using Tema::corWindows;
    // Cada regra por cima da anterior, na ordem em que a grade sempre pintou: seleção,
    // conta em uso, consumo, a senha que falta e, por último, a conta inativa.
    Cores c{corWindows(clBranco), corWindows(clPreto)};
    if (selecionada && !index.data(ModeloContas::PapelEnviando).toBool())
        c = {corWindows(clPrata), corWindows(clPreto)};
    if (index.data(ModeloContas::PapelEnviandoAgora).toBool())
        c = {corWindows(clMarinho), corWindows(clBranco)};
    switch (index.data(ModeloContas::PapelEstadoConsumo).toInt()) {
    case ModeloContas::consumoLivre:
        c = {corWindows(clVerde), corWindows(clBranco)};
        break;
    case ModeloContas::consumoEsgotado:
        c = {corWindows(clVermelho), corWindows(clBranco)};
        break;
    case ModeloContas::consumoAguardando:
        c = {corWindows(clCinza), corWindows(clBranco)};
        break;
    default:
        break;
    }
    if (index.column() == ModeloContas::colStatus &&
        (index.data(ModeloContas::PapelSenhaIlegivel).toBool() ||
         index.data(ModeloContas::PapelEmEspera).toBool()))
        c = {corWindows(clAmbar), corWindows(clPreto)};
    if (index.data(ModeloContas::PapelInativa).toBool()) {
        if (index.column() == ModeloContas::colStatus)
            c = {corWindows(clSalmao), corWindows(clBranco)};
        else
            c = {corWindows(clFundoInativa), corWindows(clPrata)};
    }
    return c;
}

void DelegadoContas::paint(QPainter* painter, const QStyleOptionViewItem& option,
                           const QModelIndex& index) const {
    using Tema::corWindows;
    const bool selecionada = option.state.testFlag(QStyle::State_Selected);
    const Cores c = coresCelula(index, selecionada);
    painter->save();
    painter->fillRect(option.rect, c.fundo);

    // A conta inativa não muda de fundo ao ser selecionada; um fio em cima e embaixo
    // mostra qual linha está selecionada.
    if (selecionada && index.data(ModeloContas::PapelInativa).toBool()) {
        painter->setPen(corWindows(clCinza));
        painter->drawLine(option.rect.topLeft(), option.rect.topRight());
        painter->drawLine(option.rect.bottomLeft(), option.rect.bottomRight());
    }

    const QRect area = option.rect.adjusted(kMargemTexto, 0, -kMargemTexto, 0);
    const auto alinhamento =
        index.data(Qt::TextAlignmentRole).value<Qt::Alignment>() | Qt::AlignVCenter;
    const QString texto = option.fontMetrics.elidedText(index.data(Qt::DisplayRole).toString(),
                                                        Qt::ElideRight, area.width());
    painter->setFont(option.font);
    painter->setPen(c.texto);
    painter->drawText(area, int(alinhamento), texto);
    painter->restore();
}

QSize DelegadoContas::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
    QSize s = QStyledItemDelegate::sizeHint(option, index);
    s.setHeight(qMax(s.height(), kAlturaLinha));
    return s;
}
