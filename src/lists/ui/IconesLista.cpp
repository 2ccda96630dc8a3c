/*
 * Draws the list icons with QPainter paths, so they stay sharp at any size. desenhar checks the
 * index, picks a square side of at most 14 px, centres it in the area, turns on antialiasing and
 * calls one drawing helper. Each helper in the anonymous namespace scales its shape from fractions
 * of that square. indiceDoStatus turns status text into an icon index.
 */
#include "lists/ui/IconesLista.h"

#include <QPainter>
#include <QPainterPath>
#include <algorithm>

namespace IconesLista {

namespace {

// A two-segment check mark at fixed fractions of q. Its pen is at least 2 px and grows to 17% of
// the width.
void visto(QPainter& p, const QRectF& q) {
    QPainterPath c;
    c.moveTo(q.left() + q.width() * 0.18, q.top() + q.height() * 0.55);
    c.lineTo(q.left() + q.width() * 0.42, q.top() + q.height() * 0.78);
    c.lineTo(q.left() + q.width() * 0.84, q.top() + q.height() * 0.24);
    QPen pen(QColor(24, 140, 60), std::max(2.0, q.width() * 0.17), Qt::SolidLine, Qt::RoundCap,
             Qt::RoundJoin);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    p.drawPath(c);
}

// Inset by half a pixel so the 1 px outline, the fill made 25% darker, stays inside q.
void circulo(QPainter& p, const QRectF& q, const QColor& cor) {
    p.setPen(QPen(cor.darker(125), 1));
    p.setBrush(cor);
    p.drawEllipse(q.adjusted(0.5, 0.5, -0.5, -0.5));
}

void invalido(QPainter& p, const QRectF& q) {
    circulo(p, q, QColor(214, 48, 49));
    // The cross spans the inner 40% of q, with a 30% margin on each side.
    const QRectF x =
        q.adjusted(q.width() * 0.3, q.height() * 0.3, -q.width() * 0.3, -q.height() * 0.3);
    p.setPen(QPen(Qt::white, std::max(1.6, q.width() * 0.13), Qt::SolidLine, Qt::RoundCap));
    p.drawLine(x.topLeft(), x.bottomRight());
    p.drawLine(x.topRight(), x.bottomLeft());
}

void envelope(QPainter& p, const QRectF& q) {
    // The envelope body keeps the middle 64% of the height, and the flap's V reaches 60% down it.
    const QRectF e = q.adjusted(0, q.height() * 0.18, 0, -q.height() * 0.18);
    p.setPen(QPen(QColor(31, 97, 171), 1.2));
    p.setBrush(QColor(221, 235, 252));
    p.drawRoundedRect(e, 1.5, 1.5);
    QPainterPath aba;
    aba.moveTo(e.topLeft());
    aba.lineTo(e.center().x(), e.top() + e.height() * 0.6);
    aba.lineTo(e.topRight());
    p.setBrush(Qt::NoBrush);
    p.drawPath(aba);
}

void relogio(QPainter& p, const QRectF& q) {
    circulo(p, q, QColor(150, 160, 170));
    const QPointF c = q.center();
    p.setPen(QPen(Qt::white, std::max(1.4, q.width() * 0.11), Qt::SolidLine, Qt::RoundCap));
    // The hands run from the centre: one up to 22% of the height, one right to 74% of the width.
    p.drawLine(c, QPointF(c.x(), q.top() + q.height() * 0.22));
    p.drawLine(c, QPointF(q.left() + q.width() * 0.74, c.y()));
}

void erro(QPainter& p, const QRectF& q) {
    QPainterPath t;
    // The triangle is inset half a pixel. Its exclamation bar runs from 38% to 64% of the height,
    // with the dot at 80%.
    t.moveTo(q.center().x(), q.top() + 0.5);
    t.lineTo(q.right() - 0.5, q.bottom() - 0.5);
    t.lineTo(q.left() + 0.5, q.bottom() - 0.5);
    t.closeSubpath();
    p.setPen(QPen(QColor(196, 110, 0), 1));
    p.setBrush(QColor(245, 158, 11));
    p.drawPath(t);
    p.setPen(QPen(Qt::white, std::max(1.6, q.width() * 0.13), Qt::SolidLine, Qt::RoundCap));
    const double x = q.center().x();
    p.drawLine(QPointF(x, q.top() + q.height() * 0.38), QPointF(x, q.top() + q.height() * 0.64));
    p.drawPoint(QPointF(x, q.top() + q.height() * 0.8));
}

void excluido(QPainter& p, const QRectF& q) {
    circulo(p, q, QColor(226, 62, 97));
    p.setPen(QPen(Qt::white, std::max(1.8, q.width() * 0.15), Qt::SolidLine, Qt::RoundCap));
    // A white bar across the middle 46% of the width.
    p.drawLine(QPointF(q.left() + q.width() * 0.27, q.center().y()),
               QPointF(q.right() - q.width() * 0.27, q.center().y()));
}

} // namespace

void desenhar(QPainter& p, const QRectF& area, int indice) {
    if (indice < 0 || indice >= quantidade)
        return;
    // Example: a 20 by 40 area gives min(20, 40, 16) - 2 = 14. An area 3 px wide gives 1 and draws
    // nothing.
    const double lado = std::min({area.width(), area.height(), 16.0}) - 2;
    if (lado <= 2)
        return;
    const QRectF q(area.center().x() - lado / 2, area.center().y() - lado / 2, lado, lado);
    // save/restore keeps the pen, brush and antialiasing changes from leaking into the caller's
    // painter.
    p.save();
    p.setRenderHint(QPainter::Antialiasing, true);
    switch (indice) {
    case 0:
        visto(p, q);
        break;
    case 1:
        // Index 1 is a plain circle inset 20% on each side, so it is 60% of lado.
        circulo(p, q.adjusted(lado * 0.2, lado * 0.2, -lado * 0.2, -lado * 0.2),
                QColor(46, 160, 67));
        break;
    case 2:
        invalido(p, q);
        break;
    case 3:
        envelope(p, q);
        break;
    case 4:
        relogio(p, q);
        break;
    case 5:
        erro(p, q);
        break;
    case 6:
        excluido(p, q);
        break;
    default:
        break;
    }
    p.restore();
}

int indiceDoStatus(const QString& status) {
    // "1" returns -1 before parsing, so status never selects icon 1. "0" parses to 0, the same
    // check icon as the mark.
    if (status.isEmpty() || status == QLatin1String("1"))
        return -1;
    bool ok = false;
    const int n = status.toInt(&ok);
    // Example: "6" gives 6, while "7" and "abc" give -1.
    return ok && n >= 0 && n < quantidade ? n : -1;
}

} // namespace IconesLista
