// The pictures under ":/sysButton": the button families of the bars and
// dialogs, the marks drawn in the lists and the backgrounds of the bars.
#include "artkit.h"

namespace Art {

namespace {

// Gives the resource path without the leading ":", as Catalogue expects: "close" becomes
// "/sysButton/close". Names are read as Latin-1.
QString sys(const char *name)
{
    return QStringLiteral("/sysButton/") + QLatin1String(name);
}

// Adds a family with a bare glyph, leaving the look at the spec's default. scale is the glyph's
// share of the shorter side: a 44 x 25 button at 0.62 gets a glyph box of 15.5 pixels in the
// middle of its width. Small buttons pass a larger scale to stay readable.
void ghost(Catalogue &c, const char *name, QSize size, Glyph glyph, bool selected = false, qreal scale = 0.62)
{
    ButtonSpec spec;
    spec.name = sys(name);
    spec.size = size;
    spec.glyph = glyph;
    spec.selected = selected;
    spec.glyphScale = scale;
    buttonFamily(c, spec);
}

// One size and one glyph scale for every title bar button keeps them in line when they stand side
// by side. close changes only the plate behind the glyph, which turns red on hover and when
// pressed.
void titleButton(Catalogue &c, const char *name, Glyph glyph, bool close = false)
{
    ButtonSpec spec;
    spec.name = sys(name);
    spec.size = QSize(28, 24);
    spec.look = close ? Look::Close : Look::TitleBar;
    spec.glyph = glyph;
    spec.glyphScale = 0.6;
    buttonFamily(c, spec);
}

// Badges ask for the selected face every time, so each call adds four pictures.
void badge(Catalogue &c, const char *name, QSize size, const QString &text)
{
    ButtonSpec spec;
    spec.name = sys(name);
    spec.size = size;
    spec.look = Look::Badge;
    spec.text = text;
    spec.selected = true;
    buttonFamily(c, spec);
}

// Takes the full resource path, unlike the helpers above, so callers wrap the name in sys()
// themselves.
void filled(Catalogue &c, const QString &name, QSize size, const QString &text, const QColor &face)
{
    ButtonSpec spec;
    spec.name = name;
    spec.size = size;
    spec.look = Look::Filled;
    spec.text = text;
    spec.face = face;
    buttonFamily(c, spec);
}

// A small tag with a word: the quality marks in the lists.
QImage tag(QSize size, const QString &text, const QColor &color)
{
    QImage image = canvas(size.width(), size.height());
    QPainter p(&image);
    setupPainter(p);
    p.setPen(Qt::NoPen);
    p.setBrush(color);
    p.drawRoundedRect(QRectF(0, 0, size.width(), size.height()), 2, 2);
    // The word is sized from the tag's height: 11 * 0.78 = 8.58 gives 9 pixels.
    drawCentredText(p, QRectF(0, 0, size.width(), size.height()), text, Qt::white, size.height() * 0.78, true);
    return image;
}

QImage roundIcon(int side, const QColor &face, Glyph glyph, const QColor &glyphColor, qreal scale = 0.6)
{
    QImage image = canvas(side, side);
    QPainter p(&image);
    setupPainter(p);
    p.setPen(Qt::NoPen);
    p.setBrush(face);
    p.drawEllipse(QRectF(0.5, 0.5, side - 1, side - 1));
    const qreal g = side * scale;
    drawGlyph(p, glyph, QRectF((side - g) / 2, (side - g) / 2, g, g), glyphColor, 2.4);
    return image;
}

// Draws a rounded panel with a vertical gradient and a faint light edge. With pointer set, a tip
// sticks out on the left, at a fixed height of 22 to 38 pixels, so such a panel must be taller
// than that.
QImage panel(QSize size, const QColor &top, const QColor &bottom, qreal radius, bool pointer = false)
{
    QImage image = canvas(size.width(), size.height());
    QPainter p(&image);
    setupPainter(p);
    QPainterPath path;
    // The tip needs room inside the picture, so the body gives up its first 8 pixels: a 341 wide
    // panel keeps a body 332 wide, starting at 8.5.
    const qreal inset = pointer ? 8 : 0;
    // The half pixel offsets put the one pixel outline on whole pixels; on whole coordinates it
    // would smear over two.
    path.addRoundedRect(QRectF(inset + 0.5, 0.5, size.width() - inset - 1, size.height() - 1), radius, radius);
    if (pointer) {
        QPainterPath tip;
        // The tip's base lies at 9, just inside the body's edge at 8.5, so the two shapes overlap
        // and can merge.
        tip.moveTo(inset + 1, 22);
        tip.lineTo(1, 30);
        tip.lineTo(inset + 1, 38);
        tip.closeSubpath();
        // United into one outline; drawn as two shapes, the edge line would cut the tip off from
        // the body.
        path = path.united(tip);
    }
    QLinearGradient g(0, 0, 0, size.height());
    g.setColorAt(0, top);
    g.setColorAt(1, bottom);
    p.setPen(QPen(QColor(255, 255, 255, 28), 1));
    p.setBrush(g);
    p.drawPath(path);
    return image;
}

// Fills the whole square, corners included, so whoever shows it has to do any rounding. The
// figure's box scales with side.
QImage defaultAvatar(int side)
{
    QImage image = canvas(side, side);
    QPainter p(&image);
    setupPainter(p);
    QLinearGradient g(0, 0, 0, side);
    g.setColorAt(0, QColor(0x4a, 0x50, 0x5e));
    g.setColorAt(1, QColor(0x2c, 0x30, 0x3a));
    p.setPen(Qt::NoPen);
    p.setBrush(g);
    p.drawRect(0, 0, side, side);
    drawGlyph(p, Glyph::User, QRectF(side * 0.14, side * 0.16, side * 0.72, side * 0.72), QColor(0xc9, 0xce, 0xd8));
    return image;
}

} // namespace

// Adds every picture of the group to the catalogue, which writes each as it arrives; finish must
// follow for them to reach the resource list. The strings become the paths the program loads, so a
// changed spelling here has to change there too. The catalogue does not look for duplicates: a
// name used twice would overwrite the first picture and be listed twice.
void buildSystemButtons(Catalogue &c)
{
    // Title bars of the main window and the dialogs.
    titleButton(c, "close", Glyph::Cross, true);
    titleButton(c, "close_button", Glyph::Cross, true);
    titleButton(c, "minimun_button", Glyph::Minimise);
    titleButton(c, "menu_button", Glyph::Menu);
    titleButton(c, "changeskin_button", Glyph::Shirt);
    titleButton(c, "shink_button", Glyph::ListMode);
    titleButton(c, "shink2_button", Glyph::ShrinkBack);
    titleButton(c, "expend_button", Glyph::MiniMode);
    // At 15 pixels the default scale would leave a glyph of 9.3 pixels; 0.9 gives 13.5.
    ghost(c, "header_menu", QSize(15, 15), Glyph::Menu, false, 0.9);

    // Web navigation.
    ghost(c, "left_button", QSize(24, 24), Glyph::Back);
    ghost(c, "right_button", QSize(24, 24), Glyph::Forward);
    ghost(c, "refresh_button", QSize(24, 24), Glyph::Refresh);

    // Player bar transport and tools.
    {
        ButtonSpec play;
        play.name = sys("player_play");
        play.size = QSize(46, 46);
        play.look = Look::Round;
        play.glyph = Glyph::Play;
        play.glyphScale = 0.5;
        buttonFamily(c, play);
        // The spec is reused with only the name and glyph changed, so play and pause share size,
        // ring and scale and can replace each other in place.
        play.name = sys("player_pause");
        play.glyph = Glyph::Pause;
        buttonFamily(c, play);
    }
    ghost(c, "player_previous", QSize(32, 32), Glyph::Previous);
    ghost(c, "player_next", QSize(32, 32), Glyph::Next);
    // The one ghost button here with a selected face, for a state that stays on.
    ghost(c, "player_eq", QSize(26, 26), Glyph::Equaliser, true);
    // The three play modes are separate families, not states of one, so each has its own hover and
    // pressed faces.
    ghost(c, "player_circle", QSize(26, 26), Glyph::RepeatAll);
    ghost(c, "player_circle2", QSize(26, 26), Glyph::RepeatOne);
    ghost(c, "player_circle3", QSize(26, 26), Glyph::Shuffle);
    ghost(c, "player_speaker", QSize(22, 22), Glyph::Speaker, false, 0.8);
    ghost(c, "player_unspeaker", QSize(22, 22), Glyph::SpeakerMuted, false, 0.8);
    ghost(c, "player_collect", QSize(44, 25), Glyph::Heart);
    // Same size as the outlined heart above, so swapping the two does not shift the bar.
    ghost(c, "player_collectted", QSize(44, 25), Glyph::HeartFilled);
    ghost(c, "player_download", QSize(44, 25), Glyph::Download);
    ghost(c, "player_comment", QSize(44, 25), Glyph::Comment);
    ghost(c, "player_share", QSize(44, 25), Glyph::Share);
    badge(c, "player_low", QSize(44, 25), QStringLiteral("LQ"));
    badge(c, "player_hq", QSize(44, 25), QStringLiteral("HQ"));
    badge(c, "player_flac", QSize(44, 25), QStringLiteral("SQ"));

    // Quality marks and row buttons of the lists (18 x 18).
    c.add(sys("hq"), tag(QSize(17, 11), QStringLiteral("HQ"), Colors::Accent));
    c.add(sys("sq"), tag(QSize(17, 11), QStringLiteral("SQ"), Colors::Amber.darker(110)));
    c.add(sys("sqico"), tag(QSize(23, 12), QStringLiteral("SQ"), Colors::Amber.darker(110)));
    ghost(c, "small_collect", QSize(18, 18), Glyph::Heart, false, 0.85);
    ghost(c, "small_download", QSize(18, 18), Glyph::Download, false, 0.85);
    ghost(c, "small_rabishi", QSize(18, 18), Glyph::Trash, false, 0.85);
    ghost(c, "small_folder", QSize(18, 18), Glyph::Folder, false, 0.85);
    ghost(c, "small_share", QSize(18, 18), Glyph::Share, false, 0.85);
    ghost(c, "collect_move", QSize(18, 18), Glyph::FolderMove, false, 0.85);
    // The delete mark of the lists: light at rest for the dark download
    // list; its hover and pressed faces are red, so that the transfer
    // dialog's white queue, which shows the hover face in every row, reads
    // them too.
    {
        // Drawn here and not through ghost, because buttonFamily fixes the glyph colours at muted,
        // white and accent. The suffixes must match those buttonFamily adds, so that the mark
        // loads like any other button.
        const QPair<const char *, QColor> faces[] = {
            {"", Colors::Text}, {"_hover", Colors::Red}, {"_pressed", Colors::Red.darker(130)}};
        for (const auto &face : faces) {
            QImage image = canvas(18, 18);
            QPainter p(&image);
            setupPainter(p);
            // 11.16 pixels, which leaves a margin of 3.42 on each side.
            const qreal side = 18 * 0.62;
            drawGlyph(p, Glyph::Cross, QRectF((18 - side) / 2, (18 - side) / 2, side, side), face.second, 2.2);
            p.end();
            c.add(sys("down_delete") + QLatin1String(face.first), image);
        }
    }
    ghost(c, "down_start", QSize(18, 18), Glyph::Play, false, 0.8);
    ghost(c, "down_stop", QSize(18, 18), Glyph::Pause, false, 0.8);
    ghost(c, "delete", QSize(16, 16), Glyph::Cross, false, 0.8);

    // Radio list.
    ghost(c, "radioplay_button", QSize(24, 24), Glyph::Play, false, 0.7);
    ghost(c, "radiopause_button", QSize(24, 24), Glyph::Pause, false, 0.7);
    ghost(c, "radionext_button", QSize(24, 24), Glyph::Next, false, 0.7);
    ghost(c, "radionotlike_button", QSize(18, 18), Glyph::ThumbDown, false, 0.85);
    ghost(c, "radioadd_button", QSize(18, 18), Glyph::Plus, false, 0.85);
    ghost(c, "radioadd_buttonbig", QSize(22, 22), Glyph::Plus, false, 0.8);
    ghost(c, "radiosequance", QSize(22, 22), Glyph::Shuffle, false, 0.8);

    // Filled buttons with words.
    filled(c, sys("bnt_login"), QSize(135, 37), QStringLiteral("登录"), Colors::Green);
    filled(c, sys("bnt_register"), QSize(135, 37), QStringLiteral("注册"), Colors::Green);
    filled(c, sys("bnt_download"), QSize(135, 37), QStringLiteral("立即下载"), Colors::Accent);
    filled(c, sys("bnt_addLocalMusic"), QSize(100, 27), QStringLiteral("添加本地音乐"), Colors::Green);
    filled(c, sys("bnt_addLocalFolderMusic"), QSize(139, 26), QStringLiteral("添加文件夹"), Colors::AccentDark);

    // Marks and pictures.
    c.add(sys("attention"), roundIcon(45, Colors::Amber, Glyph::Exclamation, Qt::white));
    c.add(sys("alert_error"), roundIcon(45, Colors::Red, Glyph::Exclamation, Qt::white));
    {
        QImage image = canvas(16, 16);
        QPainter p(&image);
        setupPainter(p);
        buildLogo(p, QRectF(0, 0, 16, 16));
        c.add(sys("logo_header"), image);
    }
    c.add(sys("user"), defaultAvatar(114));
    c.add(sys("dj"), roundIcon(39, Colors::PanelLight, Glyph::Radio, Colors::Text, 0.55));
    c.add(sys("vip_button"), roundIcon(40, Colors::Amber, Glyph::Crown, Qt::white, 0.6));
    // The transparent faces here and in the next two leave only the glyph, so they sit on any
    // background.
    c.add(sys("timecomer"), roundIcon(14, Qt::transparent, Glyph::Clock, Colors::Muted, 1.0));
    c.add(sys("popicon"), roundIcon(16, Qt::transparent, Glyph::Comment, Colors::Muted, 1.0));
    c.add(sys("ico_pause"), roundIcon(30, Qt::transparent, Glyph::Bars, Colors::Accent, 0.7));
    {
        // The listeners card's "more" mark: three dots in a ring.
        QImage image = canvas(20, 20);
        QPainter p(&image);
        setupPainter(p);
        p.setPen(QPen(Colors::Muted, 1));
        p.setBrush(Colors::PanelLight);
        p.drawEllipse(QRectF(0.5, 0.5, 19, 19));
        p.setPen(Qt::NoPen);
        p.setBrush(Colors::Text);
        // The dots start at 4.5, 9 and 13.5. Their height of 2.5 from 8.75 centres them on 10, the
        // middle of the ring.
        for (int i = 0; i < 3; ++i)
            p.drawEllipse(QRectF(4.5 + i * 4.5, 8.75, 2.5, 2.5));
        c.add(sys("more"), image);
    }
    {
        QImage image = canvas(8, 8);
        QPainter p(&image);
        setupPainter(p);
        p.setPen(Qt::NoPen);
        p.setBrush(Colors::Accent);
        p.drawEllipse(QRectF(1, 1, 6, 6));
        c.add(sys("point"), image);
    }
    {
        QImage image = canvas(20, 18);
        QPainter p(&image);
        setupPainter(p);
        p.setPen(Qt::NoPen);
        p.setBrush(Colors::Red);
        p.drawRoundedRect(QRectF(0.5, 0.5, 19, 14), 7, 7);
        // The tail starts at 13, inside the bubble that ends at 14.5, so the two red shapes join
        // without a gap. Filling closes the open path by itself.
        QPainterPath tail;
        tail.moveTo(5, 13);
        tail.lineTo(4, 17.5);
        tail.lineTo(9.5, 13);
        p.drawPath(tail);
        c.add(sys("count1"), image);
    }
    {
        QImage image = canvas(80, 30);
        QPainter p(&image);
        setupPainter(p);
        p.setPen(QPen(QColor(0x7f, 0xbc, 0xbd), 1));
        p.setBrush(QColor(0x7f, 0xbc, 0xbd, 30));
        // The radius is half the height of 29, which makes both ends full half circles.
        p.drawRoundedRect(QRectF(0.5, 0.5, 79, 29), 14.5, 14.5);
        c.add(sys("chunqu_frame"), image);
    }
    {
        QImage image = canvas(220, 110);
        QPainter p(&image);
        setupPainter(p);
        // The heart is centred on 110, half the width, and ends at 58, clear of the text box that
        // begins at 66.
        drawGlyph(p, Glyph::Heart, QRectF(85, 8, 50, 50), Colors::Muted, 1.2);
        drawCentredText(p, QRectF(0, 66, 220, 40), QStringLiteral("登录后查看云端收藏"), Colors::Muted, 14);
        c.add(sys("collect-nologin"), image);
    }

    // Panels and bar backgrounds.
    c.add(sys("small_block2"), panel(QSize(341, 115), QColor(0x33, 0x37, 0x41), QColor(0x26, 0x29, 0x31), 8, true));
    c.add(sys("chunshao_block"), panel(QSize(320, 240), QColor(0x2c, 0x30, 0x3a), QColor(0x1f, 0x22, 0x29), 8));
    c.add(sys("dingcai_block"), panel(QSize(330, 110), QColor(0x2c, 0x30, 0x3a), QColor(0x1f, 0x22, 0x29), 8, true));
    // The fill of the canvas is the whole picture, so no painter is needed.
    c.add(sys("grey_block"), canvas(64, 64, QColor(0xee, 0xf0, 0xf3)));
    {
        QImage image = canvas(609, 28);
        // No antialiasing is set up: the fill and the straight line fall on whole pixels and stay
        // sharp without it. The line runs from 0 to 608 inclusive, the full 609 pixels.
        QPainter p(&image);
        QLinearGradient g(0, 0, 0, 28);
        g.setColorAt(0, QColor(0x22, 0x25, 0x2d));
        g.setColorAt(1, QColor(0x1a, 0x1c, 0x22));
        p.fillRect(image.rect(), g);
        p.setPen(QColor(255, 255, 255, 20));
        p.drawLine(0, 0, 608, 0);
        c.add(sys("bottom_middle"), image);
    }
    {
        QImage image = canvas(352, 252);
        QPainter p(&image);
        setupPainter(p);
        QLinearGradient g(0, 0, 0, 252);
        g.setColorAt(0, QColor(0x1d, 0x22, 0x2d));
        g.setColorAt(1, QColor(0x12, 0x14, 0x1a));
        p.fillRect(image.rect(), g);
        // A glow from the upper right corner. Both stops use the same blue and differ only in
        // alpha, so it fades without a change of hue, and past the radius of 220 it adds nothing.
        QRadialGradient glow(QPointF(300, 30), 220);
        glow.setColorAt(0, QColor(0x3d, 0x9b, 0xff, 50));
        glow.setColorAt(1, QColor(0x3d, 0x9b, 0xff, 0));
        p.fillRect(image.rect(), glow);
        c.add(sys("left_widget_top1"), image);
    }

    // Position and volume sliders.
    {
        QImage groove = canvas(310, 15);
        QPainter p(&groove);
        setupPainter(p);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(255, 255, 255, 40));
        // The rail is 4 high from 5.5, centred on 7.5 in the 15 pixel picture, with 4 pixels left
        // free at either end.
        p.drawRoundedRect(QRectF(4, 5.5, 302, 4), 2, 2);
        c.add(sys("posbar2"), groove);
    }
    {
        QImage fill = canvas(300, 8);
        QPainter p(&fill);
        setupPainter(p);
        // The gradient spans the full 300 pixels, so a colour belongs to a position on the bar.
        QLinearGradient g(0, 0, 300, 0);
        g.setColorAt(0, Colors::Accent);
        g.setColorAt(1, Colors::Violet);
        p.setPen(Qt::NoPen);
        p.setBrush(g);
        p.drawRoundedRect(QRectF(0, 2, 300, 4), 2, 2);
        c.add(sys("posbar2_add"), fill);
    }
    // The knob has just two faces, at rest and pressed, so it is drawn directly; a button family
    // would add a hover picture as well.
    for (int pressed = 0; pressed < 2; ++pressed) {
        QImage knob = canvas(15, 15);
        QPainter p(&knob);
        setupPainter(p);
        p.setPen(QPen(pressed ? Colors::Accent : QColor(255, 255, 255, 120), 1.5));
        p.setBrush(pressed ? QColor(Qt::white) : Colors::Text);
        p.drawEllipse(QRectF(2, 2, 11, 11));
        c.add(sys(pressed ? "posbar2_block_pressed" : "posbar2_block"), knob);
    }
    {
        QImage groove = canvas(17, 75);
        QPainter p(&groove);
        setupPainter(p);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(255, 255, 255, 45));
        // The upright rail is centred on 8.5, half the width of 17, and stops 2 pixels short of
        // both ends.
        p.drawRoundedRect(QRectF(6.5, 2, 4, 71), 2, 2);
        c.add(sys("volumnslider"), groove);
        QImage knob = canvas(15, 16);
        // A second painter, since the first is still active on the groove.
        QPainter k(&knob);
        setupPainter(k);
        k.setPen(QPen(QColor(255, 255, 255, 120), 1.5));
        k.setBrush(Colors::Text);
        // The circle spans 2.5 to 13.5 and so sits centred in a picture 16 high; this knob has no
        // pressed face.
        k.drawEllipse(QRectF(2, 2.5, 11, 11));
        c.add(sys("volumnslider_block"), knob);
    }
}

} // namespace Art
