#pragma once

#include <QColor>
#include <QImage>
#include <QList>
#include <QPainter>
#include <QPainterPath>
#include <QSize>
#include <QString>

// Drawing kit of the artwork generator: the palette of the program's one
// look, the catalogue that writes pictures and the resource list, and the
// helpers that make whole button families (normal, hover, pressed and
// optionally selected) from one glyph.
namespace Art {

namespace Colors {
const QColor Base(0x16, 0x18, 0x1d);
const QColor Panel(0x22, 0x25, 0x2d);
const QColor PanelLight(0x2c, 0x30, 0x3a);
const QColor Line(0x3a, 0x3f, 0x4b);
const QColor Text(0xe8, 0xea, 0xf0);
const QColor Muted(0xa3, 0xa9, 0xb6);
const QColor Accent(0x3d, 0x9b, 0xff);
const QColor AccentDark(0x1f, 0x6f, 0xd1);
const QColor Violet(0x7b, 0x61, 0xff);
const QColor Green(0x1f, 0xa4, 0x63);
const QColor Amber(0xf1, 0xb5, 0x24);
const QColor Red(0xe5, 0x48, 0x4d);
const QColor Navy(0x12, 0x2a, 0x4f);
} // namespace Colors

enum class Glyph {
    Cross, Minimise, Menu, Play, Pause, Previous, Next, Stop, Equaliser, Speaker, SpeakerMuted,
    Heart, HeartFilled, Download, Upload, Comment, Share, RepeatAll, RepeatOne, Shuffle, Folder,
    FolderMove, Trash, Plus, Minus, Check, Clock, Back, Forward, Refresh, Home, ListMode, ShrinkBack,
    MiniMode, Maximise, Shirt, Note, User, Mail, Phone, Chat, Star, Crown, Envelope, ThumbDown,
    Bars, Exclamation, Barrage, BarrageOff, Timer, Save, Reset, Power, Radio, Device, Computer
};

// Draws a glyph designed on a 24 x 24 grid into box. Stroked glyphs use
// pen width `stroke` in grid units; solid glyphs are filled.
void drawGlyph(QPainter &painter, Glyph glyph, const QRectF &box, const QColor &color, qreal stroke = 1.8);

// A transparent ARGB picture with an antialiasing painter ready.
QImage canvas(int w, int h, const QColor &fill = Qt::transparent);
void setupPainter(QPainter &painter);

QFont uiFont(qreal pixelSize, bool bold = false);
void drawCentredText(QPainter &painter, const QRectF &box, const QString &text, const QColor &color,
                     qreal pixelSize, bool bold = false);

// Collects the pictures and text files and writes them with the resource
// list. Names are resource paths without the leading ":" ("/sysButton/close").
class Catalogue
{
public:
    explicit Catalogue(const QString &outDir);
    void add(const QString &resourcePath, const QImage &image);
    // A picture written below the output folder (file is relative to it)
    // but left out of the resource list: the desktop's icons.
    void addLoose(const QString &file, const QImage &image);
    void addFile(const QString &resourcePath, const QString &sourcePath);
    bool finish(const QString &qrcName);
    int count() const { return m_entries.size(); }

private:
    struct Entry { QString resourcePath; QString file; };
    void write(const QString &file, const QImage &image);
    QString m_outDir;
    QList<Entry> m_entries;
    bool m_ok = true;
};

// Button looks, all light-on-dark except Filled, which carries a coloured face.
enum class Look { Ghost, TitleBar, Close, Badge, Filled, Round };

struct ButtonSpec {
    QString name;          // resource path of the base picture
    QSize size;
    Look look = Look::Ghost;
    Glyph glyph = Glyph::Cross;
    QString text;          // for Badge and Filled looks
    bool selected = false; // also write name + "_selected"
    QColor face = Colors::Green;
    qreal glyphScale = 0.62;
};

void buttonFamily(Catalogue &catalogue, const ButtonSpec &spec);

// Builders of the picture groups.
void buildSkinFiles(Catalogue &catalogue);      // ":/default", ":/main/pledit", ":/main/titlebar"
void buildSkinBackgrounds(Catalogue &catalogue); // ":/skin/*"
void buildSystemButtons(Catalogue &catalogue);   // ":/sysButton/*"
void buildDialogPictures(Catalogue &catalogue);  // ":/dialogui/*", ":/notifier_icon.png"
void buildListPictures(Catalogue &catalogue);    // ":/main/m_music", ":/main/m_recent"
void buildTabPictures(Catalogue &catalogue);     // ":/main/m_collect", m_radio, m_download, m_transfer
void buildMiniPictures(Catalogue &catalogue);    // ":/mini/*"
void buildTransferPictures(Catalogue &catalogue); // ":/main/transfer_song", _mobile, _mobile2, _pc
void buildDownloadPictures(Catalogue &catalogue); // ":/download/*"
void buildDesktopIcons(Catalogue &catalogue);   // icons/hicolor/<n>x<n>/apps/sonviplayer.png, not resources
void buildLogo(QPainter &painter, const QRectF &box);

} // namespace Art
