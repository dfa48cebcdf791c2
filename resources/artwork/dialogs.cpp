// The pictures under ":/dialogui": dialog and popup backgrounds, the toast
// panel, switches, sliders, badges and the equaliser preset icons.
#include "artkit.h"

namespace Art {

namespace {

// Puts a picture's short name under the /dialogui/ prefix. Names pass through here just once:
// family() calls it itself, so its callers hand over the bare name, while direct c.add() calls
// wrap the name themselves.
QString dlg(const QString &name)
{
    return QStringLiteral("/dialogui/") + name;
}

// Fills a rounded rectangle with a vertical gradient from top to bottom and outlines it in the
// edge colour. The faint white default gives dark panels a soft rim; a caller that wants no rim
// passes Qt::transparent, as wordPicture() does.
QImage roundedPanel(QSize size, const QColor &top, const QColor &bottom, qreal radius, const QColor &edge = QColor(255, 255, 255, 30))
{
    QImage image = canvas(size.width(), size.height());
    QPainter p(&image);
    setupPainter(p);
    QLinearGradient g(0, 0, 0, size.height());
    g.setColorAt(0, top);
    g.setColorAt(1, bottom);
    p.setPen(QPen(edge, 1));
    p.setBrush(g);
    // The rectangle is inset by half a pixel because the pen is centred on its path. At 287 x 115
    // it runs from 0.5 to 286.5 across, so the 1 px line covers exactly the outermost pixels;
    // without the inset half of the line would be cut off.
    p.drawRoundedRect(QRectF(0.5, 0.5, size.width() - 1, size.height() - 1), radius, radius);
    return image;
}

// Centres a glyph in a picture of any shape, on an optional disc. The scale is the share of the
// shorter side that the glyph's square box takes up, so a picture that is not square does not
// distort the glyph.
QImage glyphPicture(QSize size, Glyph glyph, const QColor &color, const QColor &face = Qt::transparent, qreal scale = 0.8)
{
    QImage image = canvas(size.width(), size.height());
    QPainter p(&image);
    setupPainter(p);
    // The default face is transparent, which means no disc at all.
    if (face.alpha() > 0) {
        p.setPen(Qt::NoPen);
        p.setBrush(face);
        p.drawEllipse(QRectF(0.5, 0.5, size.width() - 1, size.height() - 1));
    }
    // For 24 x 26 at scale 1.0 the side is 24 and the box starts at (0, 1); for 50 x 50 at 0.6 it
    // is 30 and starts at (10, 10).
    const qreal side = qMin(size.width(), size.height()) * scale;
    // The stroke of 2.0 is measured on the glyph's 24-unit grid, not in pixels: a glyph drawn 16
    // px wide gets lines of 2 x 16 / 24, about 1.3 px.
    drawGlyph(p, glyph, QRectF((size.width() - side) / 2, (size.height() - side) / 2, side, side), color, 2.0);
    return image;
}

// Paints a caption over a finished roundedPanel(), using a second painter on the returned image.
// The face colour is the bottom of the gradient and a 10% lighter shade the top, so one colour is
// enough to describe the panel.
QImage wordPicture(QSize size, const QString &text, const QColor &face, const QColor &ink, qreal radius, qreal pixel)
{
    QImage image = roundedPanel(size, face.lighter(110), face, radius, Qt::transparent);
    QPainter p(&image);
    setupPainter(p);
    drawCentredText(p, QRectF(0, 0, size.width(), size.height()), text, ink, pixel, true);
    return image;
}

QImage avatar(int side)
{
    QImage image = canvas(side, side);
    QPainter p(&image);
    setupPainter(p);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x3a, 0x3f, 0x4b));
    p.drawEllipse(QRectF(0.5, 0.5, side - 1, side - 1));
    // The box is centred across (0.18 + 0.64 + 0.18 = 1) but sits slightly high, with 0.16 of the
    // side above it and 0.20 below. No stroke is given, since the User glyph consists of filled
    // shapes that ignore it.
    drawGlyph(p, Glyph::User, QRectF(side * 0.18, side * 0.16, side * 0.64, side * 0.64), QColor(0xc9, 0xce, 0xd8));
    return image;
}

// Packs its arguments into a ButtonSpec and leaves the drawing to buttonFamily(). The optional
// arguments are positional, so a caller that only wants another glyph scale must still spell out
// false and an empty text before it.
void family(Catalogue &c, const QString &name, QSize size, Look look, Glyph glyph, bool selected = false,
            const QString &text = QString(), qreal scale = 0.62, const QColor &face = Colors::Green)
{
    ButtonSpec spec;
    spec.name = dlg(name);
    spec.size = size;
    spec.look = look;
    spec.glyph = glyph;
    spec.text = text;
    spec.selected = selected;
    spec.glyphScale = scale;
    spec.face = face;
    buttonFamily(c, spec);
}

// Draws a preset's gains as a small curve on a 40 x 40 tile. The selected version differs only in
// colours and line widths, so switching between the two does not move the curve.
QImage eqPresetIcon(const QList<int> &bands, bool selected)
{
    QImage image = canvas(40, 40);
    QPainter p(&image);
    setupPainter(p);
    p.setPen(selected ? QPen(Colors::Accent, 1.5) : QPen(Colors::Line, 1));
    p.setBrush(selected ? QColor(0x1f, 0x3a, 0x5f) : Colors::Panel);
    p.drawRoundedRect(QRectF(1, 1, 38, 38), 9, 9);
    // The preset's curve: ten band gains from -20 to 20.
    QPainterPath curve;
    for (int i = 0; i < bands.size(); ++i) {
        // Ten bands spread from x = 7 to x = 33; the divisor 9 is the number of gaps between them,
        // so a list of another length would end short of the right side or run past it. The y axis
        // points down, hence the minus: a gain of 17 lands at 10.65, one of -11 at 26.05, and the
        // full range of -20 to 20 stays between 31 and 9, inside the frame.
        const QPointF pt(7 + i * 26.0 / 9.0, 20 - bands.at(i) * 0.55);
        if (i == 0)
            curve.moveTo(pt);
        else
            curve.lineTo(pt);
    }
    // The zero line at y = 20 goes down before the curve, so the curve lies on top where they
    // meet. For the flat default preset the two coincide from x = 7 to 33.
    p.setPen(QPen(QColor(255, 255, 255, 30), 1));
    p.drawLine(QPointF(6, 20), QPointF(34, 20));
    p.setPen(QPen(selected ? Qt::white : Colors::Accent, 1.8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPath(curve);
    return image;
}

} // namespace

// Fills the catalogue with the dialog pictures. No block uses a picture made by another, so blocks
// can be moved or changed on their own; the local scopes let each one reuse short names for its
// image and painter.
void buildDialogPictures(Catalogue &c)
{
    // The toast: a blue panel with rounded corners, and its notifier icon.
    c.add(dlg(QStringLiteral("toast")),
          roundedPanel(QSize(287, 115), QColor(0x2f, 0x86, 0xe8), QColor(0x1b, 0x5e, 0xbd), 14, QColor(255, 255, 255, 60)));
    {
        QImage image = canvas(32, 32);
        QPainter p(&image);
        setupPainter(p);
        p.setPen(QPen(Qt::white, 2));
        p.setBrush(QColor(255, 255, 255, 40));
        p.drawEllipse(QRectF(2, 2, 28, 28));
        // The round cap matters for the dot of the "i": a point drawn with it becomes a disc 3 px
        // across, covering y = 8 to 11. The stem's caps add 1.5 px at each end, so it covers 13 to
        // 24.5 and leaves a gap of 2 px.
        p.setPen(QPen(Qt::white, 3, Qt::SolidLine, Qt::RoundCap));
        p.drawPoint(QPointF(16, 9.5));
        p.drawLine(QPointF(16, 14.5), QPointF(16, 23));
        // Added under a full path of its own rather than through dlg(), so it does not sit under
        // /dialogui/.
        c.add(QStringLiteral("/notifier_icon.png"), image);
    }

    // Backgrounds of popups and panels.
    c.add(dlg(QStringLiteral("changeskin_bg")), roundedPanel(QSize(353, 252), QColor(0x2c, 0x30, 0x3a), QColor(0x1d, 0x20, 0x27), 10));
    c.add(dlg(QStringLiteral("welcome_bg")), roundedPanel(QSize(330, 291), QColor(0x1d, 0x4f, 0x91), QColor(0x15, 0x18, 0x22), 12));
    c.add(dlg(QStringLiteral("timecount_bg")), roundedPanel(QSize(214, 253), QColor(0x2c, 0x30, 0x3a), QColor(0x1d, 0x20, 0x27), 10));
    c.add(dlg(QStringLiteral("zoda_bg")), roundedPanel(QSize(700, 450), QColor(0x1d, 0x4f, 0x91), QColor(0x0c, 0x1f, 0x3d), 6));
    // The two equaliser panels and the gain scale eq_bg3 share a height of 213, and eq_bg2 is as
    // wide as the band labels in eq_bg4. Change these sizes together.
    c.add(dlg(QStringLiteral("eq_bg1")), roundedPanel(QSize(64, 213), QColor(0x26, 0x29, 0x31), QColor(0x1e, 0x21, 0x28), 6));
    c.add(dlg(QStringLiteral("eq_bg2")), roundedPanel(QSize(326, 213), QColor(0x26, 0x29, 0x31), QColor(0x1e, 0x21, 0x28), 6));
    {
        QImage scale = canvas(30, 213);
        QPainter p(&scale);
        setupPainter(p);
        p.setFont(uiFont(10));
        p.setPen(Colors::Muted);
        // The three text boxes are centred at y = 15, 106 and 197, which puts 0 at the middle of
        // the 213 px strip and the two limits 91 px from it on either side.
        p.drawText(QRectF(0, 8, 30, 14), Qt::AlignCenter, QStringLiteral("+20"));
        p.drawText(QRectF(0, 99, 30, 14), Qt::AlignCenter, QStringLiteral("0"));
        p.drawText(QRectF(0, 190, 30, 14), Qt::AlignCenter, QStringLiteral("-20"));
        c.add(dlg(QStringLiteral("eq_bg3")), scale);
        QImage bands = canvas(326, 18);
        QPainter b(&bands);
        setupPainter(b);
        b.setFont(uiFont(10));
        b.setPen(Colors::Muted);
        // Band labels from low to high, one for each of the ten columns below. Each column is 32.6
        // px wide, so together they fill the 326 px strip and label i is centred at 16.3 + 32.6 *
        // i.
        const char *const labels[10] = {"31", "62", "125", "250", "500", "1K", "2K", "4K", "8K", "16K"};
        for (int i = 0; i < 10; ++i)
            b.drawText(QRectF(i * 32.6, 0, 32.6, 18), Qt::AlignCenter, QLatin1String(labels[i]));
        c.add(dlg(QStringLiteral("eq_bg4")), bands);
    }

    // Comment bubbles: middle tile and its two end caps, 23 px high. The
    // bubble writes its text in black, so the face is light.
    {
        const QColor bubble(0xf4, 0xf6, 0xfa, 235);
        QImage middle = canvas(8, 23, Qt::transparent);
        {
            QPainter p(&middle);
            // Fills rows 1 to 21 and leaves one clear row above and below, the same span as the
            // end caps, so the pieces line up. Every column is alike, so the tile can be repeated
            // or stretched sideways without a visible join.
            p.fillRect(QRect(0, 1, 8, 21), bubble);
        }
        c.add(dlg(QStringLiteral("message_bg")), middle);
        for (int right = 0; right < 2; ++right) {
            QImage cap = canvas(11, 23);
            QPainter p(&cap);
            setupPainter(p);
            p.setPen(Qt::NoPen);
            p.setBrush(bubble);
            QPainterPath path;
            // Both caps are cut from one pill, 22 px wide and 21 px high. The left cap shows its
            // left half; for the right one the pill is shifted by -11 so that its right half falls
            // into the 11 px picture. The radius of 10.5 ends the curve before the cut, so the cut
            // side has the full height of the middle tile.
            path.addRoundedRect(QRectF(right ? -11 : 0, 1, 22, 21), 10.5, 10.5);
            p.setClipRect(0, 0, 11, 23);
            p.drawPath(path);
            c.add(dlg(right ? QStringLiteral("message_bg_right") : QStringLiteral("message_bg_left")), cap);
        }
    }

    // Words on pictures.
    c.add(dlg(QStringLiteral("viptip")), wordPicture(QSize(149, 33), QStringLiteral("VIP会员自动播放高音质"), Colors::Amber, QColor(0x3a, 0x28, 0x00), 6, 12));
    c.add(dlg(QStringLiteral("high_vs_low")), wordPicture(QSize(133, 29), QStringLiteral("选择音质对比播放"), QColor(0x3a, 0x3f, 0x4b), Qt::white, 4, 13));
    {
        QImage logo = canvas(105, 24);
        QPainter p(&logo);
        setupPainter(p);
        buildLogo(p, QRectF(1, 1, 22, 22));
        p.setFont(uiFont(15, true));
        p.setPen(Qt::white);
        // The mark ends at x = 23, so the text starts 5 px after it, and its box of 77 reaches the
        // right edge at 105.
        p.drawText(QRectF(28, 0, 77, 24), Qt::AlignVCenter | Qt::AlignLeft, QStringLiteral("Sonvi"));
        c.add(dlg(QStringLiteral("zoda_logo")), logo);
        QImage about = canvas(64, 64);
        QPainter a(&about);
        setupPainter(a);
        buildLogo(a, QRectF(2, 2, 60, 60));
        c.add(dlg(QStringLiteral("about_logo")), about);
    }
    for (int i = 1; i <= 5; ++i) {
        // Member badges of the welcome panel: level i on a medal.
        QImage badge = canvas(52, 60);
        QPainter p(&badge);
        setupPainter(p);
        // Moves the hue by 30 degrees a level: 230, 260, 290, 320 and 350 for levels 1 to 5. The
        // modulo would first matter at level 6, where 380 becomes 20.
        const QColor medal = QColor::fromHsl((200 + i * 30) % 360, 150, 110);
        p.setPen(Qt::NoPen);
        p.setBrush(medal);
        p.drawEllipse(QRectF(4, 2, 44, 44));
        // The star's box shares the medal's centre at (26, 24), and the level text starts at y =
        // 46, where the medal ends.
        drawGlyph(p, Glyph::Star, QRectF(14, 12, 24, 24), Qt::white);
        drawCentredText(p, QRectF(0, 46, 52, 14), QStringLiteral("LV%1").arg(i), Colors::Text, 11, true);
        c.add(dlg(QStringLiteral("logon%1").arg(i)), badge);
    }
    c.add(dlg(QStringLiteral("qq_login1")), wordPicture(QSize(97, 27), QStringLiteral("QQ登录"), QColor(0x12, 0x96, 0xdb), Qt::white, 4, 13));
    c.add(dlg(QStringLiteral("weixin_login1")), wordPicture(QSize(97, 27), QStringLiteral("微信登录"), QColor(0x1a, 0xad, 0x19), Qt::white, 4, 13));

    // Small pictures.
    c.add(dlg(QStringLiteral("big_user")), avatar(121));
    c.add(dlg(QStringLiteral("cry")), glyphPicture(QSize(50, 50), Glyph::Exclamation, Colors::Muted, Colors::PanelLight, 0.6));
    // The transparent face keeps the disc away. The colour given tints only the body of the
    // envelope, as its flap and seal have a fixed yellow.
    c.add(dlg(QStringLiteral("redbag")), glyphPicture(QSize(24, 26), Glyph::Envelope, Colors::Red, Qt::transparent, 1.0));
    c.add(dlg(QStringLiteral("menu_vip")), glyphPicture(QSize(16, 16), Glyph::Crown, Colors::Amber, Qt::transparent, 1.0));
    c.add(dlg(QStringLiteral("vip_no")), glyphPicture(QSize(40, 40), Glyph::Crown, Colors::Muted, Colors::PanelLight, 0.6));
    c.add(dlg(QStringLiteral("skin_selected")), glyphPicture(QSize(16, 16), Glyph::Check, Qt::white, Colors::Accent, 0.75));
    c.add(dlg(QStringLiteral("about_email")), glyphPicture(QSize(16, 16), Glyph::Mail, Colors::Muted, Qt::transparent, 1.0));
    c.add(dlg(QStringLiteral("about_qq")), glyphPicture(QSize(16, 16), Glyph::Chat, Colors::Muted, Qt::transparent, 1.0));
    c.add(dlg(QStringLiteral("about_tel")), glyphPicture(QSize(16, 16), Glyph::Phone, Colors::Muted, Qt::transparent, 1.0));
    {
        QImage frame = canvas(20, 20);
        QPainter p(&frame);
        setupPainter(p);
        p.setPen(QPen(Colors::Accent, 1.2));
        p.drawRoundedRect(QRectF(0.5, 0.5, 19, 19), 4, 4);
        c.add(dlg(QStringLiteral("sq_frame20")), frame);
    }
    {
        // A still of the busy spinner for the loading panels.
        QImage loader = canvas(32, 32);
        QPainter p(&loader);
        setupPainter(p);
        // Moves the origin to the middle of the picture, so that the rotations below turn around
        // it.
        p.translate(16, 16);
        for (int i = 0; i < 12; ++i) {
            QColor capsule = Colors::Amber;
            // Opacity falls by a twelfth for each capsule, from 1 for the first to 1/12 for the
            // last, so none is wholly invisible.
            capsule.setAlphaF(1.0 - i / 12.0);
            p.setPen(Qt::NoPen);
            p.setBrush(capsule);
            // Without save and restore the rotations would add up from one pass to the next. Each
            // angle counts from the top, and negative angles turn anticlockwise, so the fading
            // tail lies behind a clockwise spin: capsule 3 is at the left with opacity 0.75.
            p.save();
            p.rotate(-30.0 * i);
            p.drawRoundedRect(QRectF(-1.5, -15, 3, 8), 1.5, 1.5);
            p.restore();
        }
        c.add(dlg(QStringLiteral("loader")), loader);
    }

    // Sliders of the equaliser and the comparison player.
    // The groove is the strip alone, as high as the filled part, so that a
    // style sheet stretching it over a 4 px groove keeps it whole; it is
    // light enough to show on the dark bar under the players' controls.
    for (const QString &name : {QStringLiteral("slider_small"), QStringLiteral("slider_small_ex")}) {
        QImage groove = canvas(300, 4);
        QPainter p(&groove);
        setupPainter(p);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(255, 255, 255, 110));
        p.drawRoundedRect(QRectF(0, 0, 300, 4), 2, 2);
        c.add(dlg(name), groove);
    }
    for (const QString &name : {QStringLiteral("slider_small2"), QStringLiteral("slider_small2_ex")}) {
        // Same size and corner radius as the groove, so the filled part covers it exactly.
        QImage fill = canvas(300, 4);
        QPainter p(&fill);
        setupPainter(p);
        p.setPen(Qt::NoPen);
        p.setBrush(Colors::Accent);
        p.drawRoundedRect(QRectF(0, 0, 300, 4), 2, 2);
        c.add(dlg(name), fill);
    }
    for (int mini = 0; mini < 2; ++mini) {
        const int side = mini ? 12 : 26;
        QImage knob = canvas(side, side);
        QPainter p(&knob);
        setupPainter(p);
        p.setPen(QPen(Colors::Accent, mini ? 1.5 : 2.5));
        p.setBrush(Qt::white);
        // The margin leaves room for the ring, half of whose width lies outside the ellipse. The
        // small knob reaches from 0.75 to 11.25 of its 12 px; the large one from 4.75 to 21.25 of
        // 26, so it has a clear border around it.
        const qreal m = mini ? 1.5 : 6;
        p.drawEllipse(QRectF(m, m, side - 2 * m, side - 2 * m));
        c.add(dlg(mini ? QStringLiteral("slider_blockmini") : QStringLiteral("slider_block")), knob);
    }

    // Button families.
    family(c, QStringLiteral("xclose"), QSize(32, 32), Look::Close, Glyph::Cross, false, QString(), 0.5);
    family(c, QStringLiteral("time_close2"), QSize(25, 25), Look::Ghost, Glyph::Timer, false, QString(), 0.72);
    family(c, QStringLiteral("player_dan"), QSize(30, 22), Look::Ghost, Glyph::Barrage, false, QString(), 0.85);
    family(c, QStringLiteral("player_dan2"), QSize(30, 22), Look::Ghost, Glyph::BarrageOff, false, QString(), 0.85);
    family(c, QStringLiteral("bnt_skin_1"), QSize(64, 24), Look::Badge, Glyph::Cross, true, QStringLiteral("图片皮肤"));
    family(c, QStringLiteral("bnt_skin_2"), QSize(64, 24), Look::Badge, Glyph::Cross, true, QStringLiteral("纯色皮肤"));
    family(c, QStringLiteral("eq_save"), QSize(60, 24), Look::Filled, Glyph::Save, false, QStringLiteral("保存"), 0.6, Colors::AccentDark);
    family(c, QStringLiteral("eq_delete"), QSize(60, 24), Look::Filled, Glyph::Trash, false, QStringLiteral("删除"), 0.6, QColor(0x4a, 0x50, 0x5e));
    family(c, QStringLiteral("eq_reset"), QSize(60, 24), Look::Filled, Glyph::Reset, false, QStringLiteral("重置"), 0.6, QColor(0x4a, 0x50, 0x5e));
    // The switch is a picture button: it needs its hover and pressed
    // pictures too, or it vanishes under the pointer.
    for (int open = 0; open < 2; ++open) {
        const QColor face = open ? Colors::Green : QColor(0x4a, 0x50, 0x5e);
        const QString name = open ? QStringLiteral("eq_switch_open") : QStringLiteral("eq_switch_close");
        // Each entry pairs a name suffix with a track colour; the empty suffix is the normal
        // state. Hover and pressed are derived from the face, so a new face colour carries over to
        // all three.
        const QList<QPair<QString, QColor>> states = {
            {QString(), face}, {QStringLiteral("_hover"), face.lighter(115)}, {QStringLiteral("_pressed"), face.darker(115)}};
        for (const auto &state : states) {
            QImage sw = canvas(40, 20);
            QPainter p(&sw);
            setupPainter(p);
            p.setPen(Qt::NoPen);
            p.setBrush(state.second);
            p.drawRoundedRect(QRectF(0.5, 0.5, 39, 19), 9.5, 9.5);
            p.setBrush(Qt::white);
            // The knob is at the right, x = 22 to 36, when the switch is open and at the left, 3
            // to 17, when it is closed.
            p.drawEllipse(QRectF(open ? 22 : 3, 3, 14, 14));
            c.add(dlg(name + state.first), sw);
        }
    }

    // Equaliser preset icons, drawn from the presets' own band curves.
    const QList<QPair<QString, QList<int>>> presets = {
        {QStringLiteral("default"), {0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {QStringLiteral("club"), {0, 0, 4, 6, 6, 6, 4, 0, 0, 0}},
        {QStringLiteral("dance"), {10, 7, 2, 0, 0, -6, -8, -8, 0, 0}},
        {QStringLiteral("fullbass"), {14, 14, 14, 8, 4, -4, -9, -10, -11, -11}},
        {QStringLiteral("fulltreble"), {-10, -10, -10, -5, 3, 11, 16, 16, 16, 17}},
        {QStringLiteral("fullbasstreble"), {7, 6, 0, -8, -5, 2, 9, 11, 12, 12}},
        {QStringLiteral("headphones"), {5, 10, 5, -4, 0, -6, -8, -8, 0, 0}},
        {QStringLiteral("largehall"), {10, 10, 6, 6, 0, -5, -5, -5, 0, 0}},
        {QStringLiteral("live"), {-5, 0, 4, 5, 6, 6, 4, 3, 3, 2}},
        {QStringLiteral("party"), {7, 7, 0, 0, 0, 0, 0, 0, 7, 7}},
        {QStringLiteral("pop"), {-2, 5, 7, 8, 5, -1, -3, -3, -2, -2}},
        {QStringLiteral("reggae"), {0, 0, -1, -6, 0, -7, -7, 0, 0, 0}},
        {QStringLiteral("rock"), {8, 5, -6, -8, -4, 4, 9, 11, 11, 11}},
        {QStringLiteral("soft"), {5, 2, -1, -3, -1, 4, 9, 10, 11, 12}},
        {QStringLiteral("ska"), {-3, -5, -5, -1, 4, 6, 9, 10, 11, 10}},
        {QStringLiteral("softrock"), {4, 4, 2, -1, -5, -6, -4, -1, 3, 9}},
        {QStringLiteral("techno"), {8, 6, 0, -6, -5, 0, 8, 10, 10, 9}},
    };
    // Each preset yields two pictures, the plain name and the name with "_selected". A new row
    // needs ten gains, because eqPresetIcon() spaces its points for that number.
    for (const auto &preset : presets) {
        c.add(dlg(preset.first), eqPresetIcon(preset.second, false));
        c.add(dlg(preset.first + QStringLiteral("_selected")), eqPresetIcon(preset.second, true));
    }
}

} // namespace Art
