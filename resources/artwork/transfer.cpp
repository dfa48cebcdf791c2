// The pictures of the phone-transfer page and dialog (":/main/transfer_song",
// ":/main/transfer_mobile", ":/main/transfer_mobile2", ":/main/transfer_pc").
// The page lies on the dark left column, so its pictures are light; the
// dialog's two pictures lie on its white body and carry the accent colour.
#include "artkit.h"

namespace Art {

namespace {

// A phone drawn into box: rounded body, screen, speaker slit and home dot,
// with a note on the screen.
void drawPhone(QPainter &p, const QRectF &box, const QColor &body, const QColor &screen, const QColor &note)
{
    const qreal w = box.width();
    const qreal h = box.height();
    p.setPen(Qt::NoPen);
    p.setBrush(body);
    p.drawRoundedRect(box, w * 0.16, w * 0.16);
    const QRectF glass(box.left() + w * 0.1, box.top() + h * 0.13, w * 0.8, h * 0.7);
    p.setBrush(screen);
    p.drawRoundedRect(glass, w * 0.04, w * 0.04);
    p.setBrush(screen);
    p.drawRoundedRect(QRectF(box.center().x() - w * 0.15, box.top() + h * 0.055, w * 0.3, h * 0.025), 1, 1);
    p.drawEllipse(QPointF(box.center().x(), box.bottom() - h * 0.085), w * 0.07, w * 0.07);
    const qreal side = qMin(glass.width(), glass.height()) * 0.62;
    drawGlyph(p, Glyph::Note, QRectF(glass.center().x() - side / 2, glass.center().y() - side / 2, side, side), note);
}

// A monitor on a stand with a note on its screen.
void drawComputer(QPainter &p, const QRectF &box, const QColor &body, const QColor &screen, const QColor &note)
{
    const qreal w = box.width();
    const qreal h = box.height();
    const QRectF monitor(box.left(), box.top(), w, h * 0.74);
    p.setPen(Qt::NoPen);
    p.setBrush(body);
    p.drawRoundedRect(monitor, w * 0.05, w * 0.05);
    const QRectF glass = monitor.adjusted(w * 0.05, w * 0.05, -w * 0.05, -w * 0.09);
    p.setBrush(screen);
    p.drawRect(glass);
    QPainterPath stand;
    stand.moveTo(box.center().x() - w * 0.08, monitor.bottom());
    stand.lineTo(box.center().x() + w * 0.08, monitor.bottom());
    stand.lineTo(box.center().x() + w * 0.12, box.bottom() - h * 0.06);
    stand.lineTo(box.center().x() - w * 0.12, box.bottom() - h * 0.06);
    stand.closeSubpath();
    p.setBrush(body);
    p.drawPath(stand);
    p.drawRoundedRect(QRectF(box.center().x() - w * 0.26, box.bottom() - h * 0.07, w * 0.52, h * 0.07), 2, 2);
    const qreal side = glass.height() * 0.7;
    drawGlyph(p, Glyph::Note, QRectF(glass.center().x() - side / 2, glass.center().y() - side / 2, side, side), note);
}

// Two arrows between the computer and the phone, one each way.
void drawExchange(QPainter &p, const QRectF &box, const QColor &colour)
{
    QPen pen(colour, box.height() * 0.1, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    const qreal y1 = box.top() + box.height() * 0.3;
    const qreal y2 = box.top() + box.height() * 0.7;
    const qreal head = box.height() * 0.18;
    p.drawLine(QPointF(box.left(), y1), QPointF(box.right(), y1));
    p.drawLine(QPointF(box.right() - head, y1 - head), QPointF(box.right(), y1));
    p.drawLine(QPointF(box.right() - head, y1 + head), QPointF(box.right(), y1));
    p.drawLine(QPointF(box.left(), y2), QPointF(box.right(), y2));
    p.drawLine(QPointF(box.left() + head, y2 - head), QPointF(box.left(), y2));
    p.drawLine(QPointF(box.left() + head, y2 + head), QPointF(box.left(), y2));
}

} // namespace

void buildTransferPictures(Catalogue &c)
{
    const QColor light(0xe8, 0xea, 0xf0);
    const QColor dim(0x4a, 0x50, 0x5e);
    {
        // Drawn at twice the size the page shows it (97 x 60), for a smooth
        // scale-down.
        QImage image = canvas(194, 120);
        QPainter p(&image);
        setupPainter(p);
        drawComputer(p, QRectF(6, 18, 92, 84), light, dim, Colors::Amber);
        drawExchange(p, QRectF(104, 44, 34, 34), Colors::Amber);
        drawPhone(p, QRectF(148, 20, 42, 80), light, dim, Colors::Amber);
        p.end();
        c.add(QStringLiteral("/main/transfer_song"), image);
    }
    {
        QImage image = canvas(64, 108);
        QPainter p(&image);
        setupPainter(p);
        drawPhone(p, QRectF(4, 2, 56, 104), light, dim, Colors::Amber);
        p.end();
        c.add(QStringLiteral("/main/transfer_mobile"), image);
    }
    {
        QImage image = canvas(51, 84);
        QPainter p(&image);
        setupPainter(p);
        drawPhone(p, QRectF(5, 2, 41, 80), Colors::AccentDark, QColor(0xea, 0xf3, 0xff), Colors::Accent);
        p.end();
        c.add(QStringLiteral("/main/transfer_mobile2"), image);
    }
    {
        QImage image = canvas(99, 84);
        QPainter p(&image);
        setupPainter(p);
        drawComputer(p, QRectF(4, 4, 91, 78), Colors::AccentDark, QColor(0xea, 0xf3, 0xff), Colors::Accent);
        p.end();
        c.add(QStringLiteral("/main/transfer_pc"), image);
    }
}

} // namespace Art
