// Hand-drawn icon glyphs of the program, designed on a 24 x 24 grid with
// round caps and joins, in one stroke weight, so every button shares a look.
#include "artkit.h"

#include <QtMath>

namespace Art {

namespace {

// Joins the points with straight lines, in the order given. Left open, the path ends in the pen's
// caps; closed, it gets a join at the first point as well. An empty list gives an empty path,
// which draws nothing.
QPainterPath polyline(std::initializer_list<QPointF> points, bool closed = false)
{
    QPainterPath path;
    bool first = true;
    for (const QPointF &pt : points) {
        if (first)
            path.moveTo(pt);
        else
            path.lineTo(pt);
        first = false;
    }
    // Closing adds the last edge itself, so callers do not repeat the first point.
    if (closed)
        path.closeSubpath();
    return path;
}

// Starts at the lower tip and goes round clockwise: left side, left lobe to the dip at (12, 7.8),
// then the same two curves mirrored about x = 12. A change to one half needs its mirror value in
// the other, for example 4.6 and 19.4. Outline and filled heart share the path and so have the
// same shape.
QPainterPath heartPath()
{
    QPainterPath path;
    path.moveTo(12, 20);
    path.cubicTo(4.5, 14.8, 2.8, 10.6, 4.6, 7.6);
    path.cubicTo(6.4, 4.6, 10.4, 4.8, 12, 7.8);
    path.cubicTo(13.6, 4.8, 17.6, 4.6, 19.4, 7.6);
    path.cubicTo(21.2, 10.6, 19.5, 14.8, 12, 20);
    path.closeSubpath();
    return path;
}

// The loudspeaker body common to Speaker and SpeakerMuted. It ends at x = 12.5, which leaves the
// right side of the grid for the waves or the cross.
QPainterPath speakerPath()
{
    return polyline({{3.5, 9.5}, {7.5, 9.5}, {12.5, 5.5}, {12.5, 18.5}, {7.5, 14.5}, {3.5, 14.5}}, true);
}

// Builds an open chevron whose point lies at tip. Angle 0 points right and, as y grows downwards,
// positive angles turn clockwise, so 90 points down. Each wing ends size units behind the tip and
// size units to the side: tip (19, 7) at angle 0 with size 3.2 gives (15.8, 10.2), (19, 7), (15.8,
// 3.8).
QPainterPath arrowHead(QPointF tip, qreal angleDegrees, qreal size = 3.2)
{
    const qreal a = qDegreesToRadians(angleDegrees);
    const QPointF back(-std::cos(a) * size, -std::sin(a) * size);
    const QPointF side(-std::sin(a) * size, std::cos(a) * size);
    return polyline({tip + back + side, tip, tip + back - side});
}

} // namespace

// Draws a glyph, designed in 24 x 24 units, into any box. The stroke is in the same units and
// scales with the box: 2.4 in a box of 10 px gives a line of 1 px. A box that is not square
// stretches shapes and lines alike, so callers pass square ones to keep the proportions.
void drawGlyph(QPainter &painter, Glyph glyph, const QRectF &box, const QColor &color, qreal stroke)
{
    // The caller's transform, pen and brush come back at the restore() on the last line, so a case
    // may leave the painter's settings changed when it is done.
    painter.save();
    // The translation has to come before the scaling, because the box's corner is in the caller's
    // coordinates. The other way round the offset would be scaled too: a corner at 3 in a 10 px
    // box would land at 1.25.
    painter.translate(box.topLeft());
    painter.scale(box.width() / 24.0, box.height() / 24.0);
    const QPen pen(color, stroke, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    painter.setPen(pen);
    // Callers often arrive with a brush still set, such as the colour of the disc behind the
    // glyph. Left in place it would fill the outline shapes, open paths like the tick included.
    painter.setBrush(Qt::NoBrush);

    // Draws a solid shape. Its outline is always 1 unit wide, whatever the stroke, which rounds
    // the corners and makes the shape half a unit larger all round. Afterwards the stroke pen and
    // the empty brush are put back, so a case can mix solid parts and lines in any order.
    auto fill = [&](const QPainterPath &path) {
        painter.setPen(QPen(color, 1.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter.setBrush(color);
        painter.drawPath(path);
        painter.setPen(pen);
        painter.setBrush(Qt::NoBrush);
    };

    // There is no default case: a value not listed draws nothing. The cases leave by break and
    // never return, so that restore() is reached.
    switch (glyph) {
    case Glyph::Cross:
        painter.drawLine(QPointF(6.5, 6.5), QPointF(17.5, 17.5));
        painter.drawLine(QPointF(17.5, 6.5), QPointF(6.5, 17.5));
        break;
    case Glyph::Minimise:
        painter.drawLine(QPointF(6, 15), QPointF(18, 15));
        break;
    case Glyph::Menu:
        for (qreal y : {7.0, 12.0, 17.0})
            painter.drawLine(QPointF(5, y), QPointF(19, y));
        break;
    case Glyph::Play:
        // The triangle spans x = 8 to 19, but its centre of mass is at 35 / 3, about 11.7, which
        // makes it look centred on the grid.
        fill(polyline({{8, 5}, {19, 12}, {8, 19}}, true));
        break;
    // The bars mirror each other about x = 12: the first covers 6.5 to 10.1, the second 13.9 to
    // 17.5.
    case Glyph::Pause: {
        QPainterPath bars;
        bars.addRoundedRect(QRectF(6.5, 5, 3.6, 14), 1, 1);
        bars.addRoundedRect(QRectF(13.9, 5, 3.6, 14), 1, 1);
        fill(bars);
        break;
    }
    case Glyph::Previous: {
        fill(polyline({{18, 6}, {9.5, 12}, {18, 18}}, true));
        QPainterPath bar;
        bar.addRoundedRect(QRectF(5.5, 6, 2.4, 12), 1, 1);
        fill(bar);
        break;
    }
    // The mirror image of Previous about x = 12, so the two buttons look balanced on either side
    // of Play; 9.5 there becomes 14.5 here.
    case Glyph::Next: {
        fill(polyline({{6, 6}, {14.5, 12}, {6, 18}}, true));
        QPainterPath bar;
        bar.addRoundedRect(QRectF(16.1, 6, 2.4, 12), 1, 1);
        fill(bar);
        break;
    }
    case Glyph::Stop: {
        QPainterPath square;
        square.addRoundedRect(QRectF(6.5, 6.5, 11, 11), 2, 2);
        fill(square);
        break;
    }
    case Glyph::Equaliser:
        painter.drawLine(QPointF(6, 4), QPointF(6, 20));
        painter.drawLine(QPointF(12, 4), QPointF(12, 20));
        painter.drawLine(QPointF(18, 4), QPointF(18, 20));
        // The knobs sit at different heights on their rails, at y = 14, 8 and 16, to suggest a
        // setting.
        for (const QPointF &knob : {QPointF(6, 14), QPointF(12, 8), QPointF(18, 16)}) {
            QPainterPath dot;
            dot.addEllipse(knob, 2.4, 2.4);
            fill(dot);
        }
        break;
    case Glyph::Speaker:
        fill(speakerPath());
        // Qt counts arc angles in sixteenths of a degree, anticlockwise from three o'clock.
        // Starting at -50 and spanning 100 gives a wave that opens evenly above and below the
        // speaker's axis at y = 12.
        painter.drawArc(QRectF(10, 8, 8, 8), -50 * 16, 100 * 16);
        painter.drawArc(QRectF(8.5, 4.5, 13, 15), -50 * 16, 100 * 16);
        break;
    case Glyph::SpeakerMuted:
        fill(speakerPath());
        // The cross is centred at (18, 12), in the place where Speaker has its waves.
        painter.drawLine(QPointF(15.5, 9.5), QPointF(20.5, 14.5));
        painter.drawLine(QPointF(20.5, 9.5), QPointF(15.5, 14.5));
        break;
    case Glyph::Heart:
        painter.drawPath(heartPath());
        break;
    case Glyph::HeartFilled:
        fill(heartPath());
        break;
    case Glyph::Download:
        painter.drawLine(QPointF(12, 4), QPointF(12, 15));
        painter.drawPath(polyline({{7.5, 10.5}, {12, 15}, {16.5, 10.5}}));
        painter.drawLine(QPointF(5, 19.5), QPointF(19, 19.5));
        break;
    case Glyph::Upload:
        // Same shaft and base line as Download; only the arrow head moves, from the lower end at y
        // = 15 to the upper end at y = 4.
        painter.drawLine(QPointF(12, 15), QPointF(12, 4));
        painter.drawPath(polyline({{7.5, 8.5}, {12, 4}, {16.5, 8.5}}));
        painter.drawLine(QPointF(5, 19.5), QPointF(19, 19.5));
        break;
    case Glyph::Comment: {
        QPainterPath bubble;
        bubble.addRoundedRect(QRectF(4, 5, 16, 11), 3, 3);
        painter.drawPath(bubble);
        // The tail is left open, and both its ends lie on the bubble's lower edge at y = 16, which
        // closes it.
        painter.drawPath(polyline({{8.5, 16}, {8, 20}, {12.5, 16}}));
        break;
    }
    case Glyph::Share: {
        painter.drawLine(QPointF(8, 11), QPointF(16, 6.5));
        painter.drawLine(QPointF(8, 13), QPointF(16, 17.5));
        // The connecting lines stop about 1.8 units from the centres of the dots. The dots have a
        // radius of 2.6, so they cover the ends and no gap shows.
        for (const QPointF &c : {QPointF(17.5, 5.5), QPointF(6.5, 12), QPointF(17.5, 18.5)}) {
            QPainterPath dot;
            dot.addEllipse(c, 2.6, 2.6);
            fill(dot);
        }
        break;
    }
    case Glyph::RepeatAll:
    case Glyph::RepeatOne: {
        QPainterPath top;
        top.moveTo(4.5, 12);
        top.lineTo(4.5, 10);
        top.quadTo(4.5, 7, 7.5, 7);
        top.lineTo(18.5, 7);
        painter.drawPath(top);
        painter.drawPath(arrowHead(QPointF(19, 7), 0));
        // The lower half is the upper one turned by 180 degrees about (12, 12), so a point (x, y)
        // there becomes (24 - x, 24 - y) here, and the arrow points left instead of right. Keep
        // both halves in step.
        QPainterPath bottom;
        bottom.moveTo(19.5, 12);
        bottom.lineTo(19.5, 14);
        bottom.quadTo(19.5, 17, 16.5, 17);
        bottom.lineTo(5.5, 17);
        painter.drawPath(bottom);
        painter.drawPath(arrowHead(QPointF(5, 17), 180));
        if (glyph == Glyph::RepeatOne) {
            // The figure 1 uses a pen at 80% of the stroke to stay clear inside the loop. The pen
            // is not set back, because nothing else is drawn in this case.
            painter.setPen(QPen(color, stroke * 0.8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
            painter.drawPath(polyline({{10.8, 10.6}, {12.3, 9.8}, {12.3, 14.4}}));
        }
        break;
    }
    case Glyph::Shuffle: {
        QPainterPath a;
        a.moveTo(4, 7.5);
        a.lineTo(7, 7.5);
        a.cubicTo(12, 7.5, 12, 16.5, 17, 16.5);
        a.lineTo(19.5, 16.5);
        painter.drawPath(a);
        painter.drawPath(arrowHead(QPointF(20, 16.5), 0));
        // The first curve mirrored about y = 12. The control points at x = 12 make both pass
        // through (12, 12), so they cross in the middle of the grid.
        QPainterPath b;
        b.moveTo(4, 16.5);
        b.lineTo(7, 16.5);
        b.cubicTo(12, 16.5, 12, 7.5, 17, 7.5);
        b.lineTo(19.5, 7.5);
        painter.drawPath(b);
        painter.drawPath(arrowHead(QPointF(20, 7.5), 0));
        break;
    }
    case Glyph::Folder:
    case Glyph::FolderMove: {
        QPainterPath folder;
        folder.moveTo(4, 18);
        folder.lineTo(4, 7);
        // Rounds the corner: the control point is the sharp corner itself, and the curve starts
        // and ends one unit away from it. The other rounded corners work the same way.
        folder.quadTo(4, 6, 5, 6);
        folder.lineTo(9.5, 6);
        folder.lineTo(11.5, 8);
        folder.lineTo(19, 8);
        folder.quadTo(20, 8, 20, 9);
        folder.lineTo(20, 18);
        folder.quadTo(20, 19, 19, 19);
        folder.lineTo(5, 19);
        folder.quadTo(4, 19, 4, 18);
        painter.drawPath(folder);
        if (glyph == Glyph::FolderMove) {
            painter.drawLine(QPointF(8.5, 13.5), QPointF(15, 13.5));
            // A smaller head than the default 3.2: its wings reach from y = 10.9 to 16.1 and so
            // stay within the folder, whose front runs from 8 to 19.
            painter.drawPath(arrowHead(QPointF(15.5, 13.5), 0, 2.6));
        }
        break;
    }
    case Glyph::Trash:
        painter.drawLine(QPointF(4.5, 7), QPointF(19.5, 7));
        // The handle and the can below are open paths that end on the lid's line at y = 7, which
        // closes them.
        painter.drawPath(polyline({{9.5, 7}, {9.5, 4.5}, {14.5, 4.5}, {14.5, 7}}));
        painter.drawPath(polyline({{6.5, 7}, {7.5, 19.5}, {16.5, 19.5}, {17.5, 7}}));
        painter.drawLine(QPointF(10.3, 10.5), QPointF(10.3, 16));
        painter.drawLine(QPointF(13.7, 10.5), QPointF(13.7, 16));
        break;
    case Glyph::Plus:
        painter.drawLine(QPointF(12, 5), QPointF(12, 19));
        painter.drawLine(QPointF(5, 12), QPointF(19, 12));
        break;
    case Glyph::Minus:
        painter.drawLine(QPointF(5, 12), QPointF(19, 12));
        break;
    case Glyph::Check:
        painter.drawPath(polyline({{5, 12.5}, {10, 17.5}, {19, 7}}));
        break;
    case Glyph::Clock:
        painter.drawEllipse(QPointF(12, 12), 8, 8);
        // One path for both hands, so they meet at the centre in a round join.
        painter.drawPath(polyline({{12, 7.5}, {12, 12}, {15.5, 14}}));
        break;
    case Glyph::Back:
        painter.drawPath(polyline({{15, 5}, {8, 12}, {15, 19}}));
        break;
    case Glyph::Forward:
        painter.drawPath(polyline({{9, 5}, {16, 12}, {9, 19}}));
        break;
    case Glyph::Refresh:
        // The arc starts at 60 degrees and runs anticlockwise for 290, which leaves a gap of 70
        // degrees at the right. The arrow head sits at the start, near (15.5, 5.9). Note the
        // opposite senses: arc angles grow anticlockwise, those of arrowHead() clockwise, so -25
        // there tilts the head upwards.
        painter.drawArc(QRectF(5, 5, 14, 14), 60 * 16, 290 * 16);
        painter.drawPath(arrowHead(QPointF(15.8, 6.2), -25, 3.0));
        break;
    case Glyph::Home:
        painter.drawPath(polyline({{4, 11.5}, {12, 4.5}, {20, 11.5}}));
        painter.drawPath(polyline({{6.5, 10}, {6.5, 19.5}, {17.5, 19.5}, {17.5, 10}}));
        painter.drawPath(polyline({{10.2, 19.5}, {10.2, 14.5}, {13.8, 14.5}, {13.8, 19.5}}));
        break;
    case Glyph::ListMode: {
        QPainterPath frame;
        frame.addRoundedRect(QRectF(4, 5, 16, 14), 2, 2);
        painter.drawPath(frame);
        painter.drawLine(QPointF(10, 5), QPointF(10, 19));
        break;
    }
    case Glyph::ShrinkBack:
        painter.drawPath(polyline({{12.5, 6}, {6.5, 12}, {12.5, 18}}));
        painter.drawPath(polyline({{18.5, 6}, {12.5, 12}, {18.5, 18}}));
        break;
    case Glyph::MiniMode: {
        QPainterPath frame;
        frame.addRoundedRect(QRectF(4, 5, 16, 14), 2, 2);
        painter.drawPath(frame);
        QPainterPath inner;
        // Lies in the lower right, 2.5 units from the frame's right and bottom edges. The frame is
        // the same as in ListMode.
        inner.addRoundedRect(QRectF(11.5, 11.5, 6, 5), 1, 1);
        fill(inner);
        break;
    }
    case Glyph::Maximise: {
        QPainterPath frame;
        frame.addRoundedRect(QRectF(5.5, 5.5, 13, 13), 2, 2);
        painter.drawPath(frame);
        break;
    }
    case Glyph::Shirt:
        painter.drawPath(polyline({{9, 4.5}, {4, 7.5}, {5.5, 11.5}, {7.5, 10.5}, {7.5, 19.5}, {16.5, 19.5},
                                   {16.5, 10.5}, {18.5, 11.5}, {20, 7.5}, {15, 4.5}}));
        // The collar is the lower half of an ellipse. It runs from (9, 4.5) to (15, 4.5), the two
        // open ends of the outline above, so moving the shoulders means moving this box as well.
        painter.drawArc(QRectF(9, 2, 6, 5), 180 * 16, 180 * 16);
        break;
    case Glyph::Note: {
        QPainterPath heads;
        heads.addEllipse(QPointF(7.5, 17), 2.8, 2.3);
        heads.addEllipse(QPointF(16.5, 15), 2.8, 2.3);
        fill(heads);
        painter.drawPath(polyline({{10, 17}, {10, 6.5}, {19, 4.5}, {19, 15}}));
        // The second beam has the same slope as the first, 2 units up over 9 across, and lies 3.3
        // units below it.
        painter.drawLine(QPointF(10, 9.8), QPointF(19, 7.8));
        break;
    }
    case Glyph::User: {
        QPainterPath head;
        head.addEllipse(QPointF(12, 8.5), 4, 4);
        fill(head);
        // The shoulders start at y = 14, while the head ends at 12.5. Since fill() widens each by
        // half a unit, a gap of 0.5 is what keeps them apart.
        QPainterPath body;
        body.moveTo(4.5, 20.5);
        body.cubicTo(4.5, 15.5, 8, 14, 12, 14);
        body.cubicTo(16, 14, 19.5, 15.5, 19.5, 20.5);
        body.closeSubpath();
        fill(body);
        break;
    }
    case Glyph::Mail: {
        QPainterPath frame;
        frame.addRoundedRect(QRectF(3.5, 6, 17, 12), 2, 2);
        painter.drawPath(frame);
        painter.drawPath(polyline({{4.5, 7.5}, {12, 13}, {19.5, 7.5}}));
        break;
    }
    case Glyph::Phone: {
        QPainterPath frame;
        frame.addRoundedRect(QRectF(7, 3, 10, 18), 2, 2);
        painter.drawPath(frame);
        painter.drawLine(QPointF(11, 17.5), QPointF(13, 17.5));
        break;
    }
    case Glyph::Chat: {
        QPainterPath bubble;
        bubble.addEllipse(QRectF(3.5, 4.5, 17, 13));
        painter.drawPath(bubble);
        // The tail's ends lie just inside the ellipse's outline, so they merge with its line.
        painter.drawPath(polyline({{7, 16}, {6, 20}, {10.5, 17.3}}));
        break;
    }
    case Glyph::Star: {
        QPainterPath star;
        // Ten points, 36 degrees apart, alternate between the outer radius 8.5 and the inner
        // radius 3.8. Starting at -90 puts the first tip straight up at (12, 4), since y grows
        // downwards; the two lowest tips reach about y = 19.4.
        for (int i = 0; i < 10; ++i) {
            const qreal r = (i % 2) ? 3.8 : 8.5;
            const qreal a = qDegreesToRadians(-90.0 + i * 36.0);
            const QPointF pt(12 + r * std::cos(a), 12.5 + r * std::sin(a));
            if (i == 0)
                star.moveTo(pt);
            else
                star.lineTo(pt);
        }
        star.closeSubpath();
        fill(star);
        break;
    }
    case Glyph::Crown:
        fill(polyline({{4, 8}, {8.5, 12}, {12, 5.5}, {15.5, 12}, {20, 8}, {18.5, 17.5}, {5.5, 17.5}}, true));
        break;
    case Glyph::Envelope: {
        QPainterPath body;
        body.addRoundedRect(QRectF(5, 3.5, 14, 17), 2, 2);
        fill(body);
        // The flap and the seal keep this yellow whatever colour the caller chose, so they stand
        // out from the body. They come after fill(), which would otherwise cover them and reset
        // the pen.
        painter.setPen(QPen(QColor(0xf6, 0xd3, 0x65), 1.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter.drawPath(polyline({{5.5, 8}, {12, 11.5}, {18.5, 8}}));
        painter.setBrush(QColor(0xf6, 0xd3, 0x65));
        painter.drawEllipse(QPointF(12, 12), 1.8, 1.8);
        break;
    }
    case Glyph::ThumbDown:
        painter.drawPath(polyline({{8.5, 4.5}, {8.5, 13.5}, {11.5, 20}, {13.5, 19}, {13, 14}, {18.5, 14},
                                   {20, 12.5}, {18.5, 5.5}, {17, 4.5}}, true));
        painter.drawPath(polyline({{4, 4.5}, {4, 13.5}}));
        break;
    // All three bars end at y = 20, so a bar's top and height must change together: 11 + 9, 5 + 15
    // and 8.5 + 11.5.
    case Glyph::Bars: {
        QPainterPath bars;
        bars.addRoundedRect(QRectF(4.5, 11, 3.5, 9), 1, 1);
        bars.addRoundedRect(QRectF(10.25, 5, 3.5, 15), 1, 1);
        bars.addRoundedRect(QRectF(16, 8.5, 3.5, 11.5), 1, 1);
        fill(bars);
        break;
    }
    case Glyph::Exclamation:
        painter.drawLine(QPointF(12, 5.5), QPointF(12, 13.5));
        // The pen's round cap turns this point into a disc as wide as the stroke.
        painter.drawPoint(QPointF(12, 18));
        break;
    case Glyph::Barrage:
    case Glyph::BarrageOff: {
        QPainterPath frame;
        frame.addRoundedRect(QRectF(3.5, 5, 17, 14), 2.5, 2.5);
        painter.drawPath(frame);
        painter.drawLine(QPointF(7, 10), QPointF(13, 10));
        painter.drawLine(QPointF(10, 14), QPointF(17, 14));
        // The off version adds a slash from corner to corner over the same picture.
        if (glyph == Glyph::BarrageOff)
            painter.drawLine(QPointF(4, 20), QPointF(20, 4));
        break;
    }
    case Glyph::Timer:
        // The dial's centre is at y = 13 rather than 12 to leave room for the button line above it
        // at 3.5.
        painter.drawEllipse(QPointF(12, 13), 7.5, 7.5);
        painter.drawPath(polyline({{12, 9}, {12, 13}, {14.5, 15}}));
        painter.drawLine(QPointF(10, 3.5), QPointF(14, 3.5));
        break;
    case Glyph::Save:
        painter.drawPath(polyline({{5, 5}, {16, 5}, {19, 8}, {19, 19}, {5, 19}}, true));
        painter.drawPath(polyline({{8, 5}, {8, 9.5}, {15, 9.5}, {15, 5}}));
        painter.drawPath(polyline({{8, 19}, {8, 14}, {16, 14}, {16, 19}}));
        break;
    case Glyph::Reset:
        painter.drawArc(QRectF(5, 5, 14, 14), 100 * 16, 290 * 16);
        painter.drawPath(arrowHead(QPointF(8.2, 6.3), 200, 3.0));
        break;
    case Glyph::Power:
        painter.drawArc(QRectF(5, 5.5, 14, 14), 125 * 16, -250 * 16);
        painter.drawLine(QPointF(12, 4), QPointF(12, 11.5));
        break;
    case Glyph::Radio: {
        QPainterPath body;
        body.addRoundedRect(QRectF(3.5, 8, 17, 12), 2, 2);
        painter.drawPath(body);
        painter.drawLine(QPointF(7, 8), QPointF(16, 3.5));
        painter.drawEllipse(QPointF(15.5, 14), 2.7, 2.7);
        painter.drawLine(QPointF(6.5, 12), QPointF(10, 12));
        painter.drawLine(QPointF(6.5, 16), QPointF(10, 16));
        break;
    }
    case Glyph::Device: {
        // The same frame as Phone, here with a downward arrow in place of the short line near the
        // bottom.
        QPainterPath frame;
        frame.addRoundedRect(QRectF(7, 3, 10, 18), 2, 2);
        painter.drawPath(frame);
        painter.drawPath(polyline({{12, 7.5}, {12, 14}}));
        painter.drawPath(polyline({{9.5, 11.5}, {12, 14}, {14.5, 11.5}}));
        break;
    }
    case Glyph::Computer: {
        QPainterPath screen;
        screen.addRoundedRect(QRectF(3.5, 4.5, 17, 11.5), 1.5, 1.5);
        painter.drawPath(screen);
        // The stand starts at y = 16, the lower edge of the screen (4.5 + 11.5), and ends on the
        // foot at 19.5.
        painter.drawLine(QPointF(12, 16), QPointF(12, 19.5));
        painter.drawLine(QPointF(8, 19.5), QPointF(16, 19.5));
        break;
    }
    }
    painter.restore();
}

} // namespace Art
