/*
 * Draws button pictures, writes them as PNG files below one output folder and lists them for the
 * Qt resource compiler. buttonFamily draws a ButtonSpec once per state and hands each image to a
 * Catalogue, which writes it at once and remembers its resource path. finish turns the remembered
 * entries into the list, so it has to come after the last add. A picture that cannot be written
 * does not stop the run: it clears m_ok, which finish returns.
 */
#include "artkit.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFont>
#include <QTextStream>

namespace Art {

QImage canvas(int w, int h, const QColor &fill)
{
    QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds uninitialised pixels, so the fill is needed even for a transparent
    // canvas.
    image.fill(fill);
    return image;
}

void setupPainter(QPainter &painter)
{
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform | QPainter::TextAntialiasing);
}

QFont uiFont(qreal pixelSize, bool bold)
{
    // CJK-capable families first; fontconfig falls back per glyph anyway.
    QFont font;
    font.setFamilies({QStringLiteral("WenQuanYi Micro Hei"), QStringLiteral("Noto Sans CJK SC"),
                      QStringLiteral("DejaVu Sans")});
    // Qt rejects pixel sizes of zero or less, hence the floor of 1. Fractions are rounded: a 44 x
    // 25 badge has a tag 19 high, and 19 * 0.62 = 11.78 gives 12 pixels.
    font.setPixelSize(qMax(1, qRound(pixelSize)));
    font.setBold(bold);
    font.setHintingPreference(QFont::PreferNoHinting);
    return font;
}

void drawCentredText(QPainter &painter, const QRectF &box, const QString &text, const QColor &color,
                     qreal pixelSize, bool bold)
{
    // Save and restore keep the caller's font and pen as they were.
    painter.save();
    painter.setFont(uiFont(pixelSize, bold));
    painter.setPen(color);
    painter.drawText(box, Qt::AlignCenter, text);
    painter.restore();
}

Catalogue::Catalogue(const QString &outDir)
    : m_outDir(outDir)
{
}

// "/sysButton/close" is written to "png/sysButton/close.png". The path must start with a slash,
// which both the file name and the list rely on. The entry is recorded even when writing fails;
// m_ok carries the failure.
void Catalogue::add(const QString &resourcePath, const QImage &image)
{
    const QString file = QStringLiteral("png") + resourcePath + QStringLiteral(".png");
    write(file, image);
    m_entries.append({resourcePath, file});
}

void Catalogue::addLoose(const QString &file, const QImage &image)
{
    write(file, image);
}

void Catalogue::write(const QString &file, const QImage &image)
{
    const QString full = m_outDir + QLatin1Char('/') + file;
    QDir().mkpath(QFileInfo(full).absolutePath());
    // Written only when changed, so that the resource compiler and the
    // libraries after it do not rebuild on every run of the generator.
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    QFile existing(full);
    // A missing file fails to open and so counts as changed, which covers the first run.
    if (!existing.open(QIODevice::ReadOnly) || existing.readAll() != bytes) {
        existing.close();
        QFile out(full);
        if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate) || out.write(bytes) != bytes.size()) {
            qWarning("artgen: cannot write %s", qPrintable(full));
            m_ok = false;
        }
    }
}

void Catalogue::addFile(const QString &resourcePath, const QString &sourcePath)
{
    // A missing source is left out of the list, and m_ok makes finish report the failure.
    if (!QFileInfo::exists(sourcePath)) {
        qWarning("artgen: missing source %s", qPrintable(sourcePath));
        m_ok = false;
        return;
    }
    // The file is listed where it lies and not copied, so its path must be absolute to be found
    // from the output folder.
    m_entries.append({resourcePath, QFileInfo(sourcePath).absoluteFilePath()});
}

bool Catalogue::finish(const QString &qrcName)
{
    QString text;
    QTextStream out(&text);
    out << "<!DOCTYPE RCC>\n<RCC version=\"1.0\">\n<qresource prefix=\"/\">\n";
    // The prefix already supplies the leading slash, so mid(1) drops it from the alias:
    // "/sysButton/close" becomes "sysButton/close" and loads as ":/sysButton/close".
    for (const Entry &e : qAsConst(m_entries))
        out << "    <file alias=\"" << e.resourcePath.mid(1) << "\">" << e.file << "</file>\n";
    out << "</qresource>\n</RCC>\n";
    out.flush();

    const QString path = m_outDir + QLatin1Char('/') + qrcName;
    QFile existing(path);
    // An unchanged list still returns m_ok and not true, since a picture may have failed earlier.
    if (existing.open(QIODevice::ReadOnly) && existing.readAll() == text.toUtf8())
        return m_ok;
    existing.close();
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        qWarning("artgen: cannot write %s", qPrintable(path));
        return false;
    }
    file.write(text.toUtf8());
    return m_ok;
}

namespace {

enum class State { Normal, Hover, Pressed, Selected };

// Draws one face of a button. The layout depends on the spec alone and the state changes only
// colours and plates, so the faces of a family can be swapped without the glyph or word moving.
QImage drawButton(const ButtonSpec &spec, State state)
{
    const int w = spec.size.width();
    const int h = spec.size.height();
    QImage image = canvas(w, h);
    QPainter p(&image);
    setupPainter(p);
    const QRectF box(0, 0, w, h);
    const qreal side = qMin(w, h);
    // A centred square measured on the shorter side: 28 x 24 at scale 0.6 gives 14.4 pixels,
    // starting at 6.8, 4.8.
    const QRectF glyphBox(w / 2.0 - side * spec.glyphScale / 2, h / 2.0 - side * spec.glyphScale / 2,
                          side * spec.glyphScale, side * spec.glyphScale);

    switch (spec.look) {
    case Look::Ghost:
    case Look::Round: {
        QColor glyph = Colors::Muted;
        if (state == State::Hover)
            glyph = Qt::white;
        else if (state == State::Pressed)
            glyph = Colors::Accent.lighter(115);
        else if (state == State::Selected)
            glyph = Colors::Accent;
        if (spec.look == Look::Round) {
            // A ring around the glyph (the big transport buttons).
            const QRectF ring = box.adjusted(1.5, 1.5, -1.5, -1.5);
            QColor ringColor = state == State::Normal ? Colors::Muted : glyph;
            p.setPen(QPen(ringColor, 1.6));
            p.setBrush(state == State::Pressed ? QColor(255, 255, 255, 24) : QColor(255, 255, 255, 8));
            p.drawEllipse(ring);
        } else if (state == State::Hover || state == State::Pressed) {
            // Only hover and pressed get a plate; a selected ghost button shows by its accent
            // glyph alone.
            p.setPen(Qt::NoPen);
            p.setBrush(QColor(255, 255, 255, state == State::Hover ? 22 : 14));
            p.drawRoundedRect(box.adjusted(0.5, 0.5, -0.5, -0.5), side * 0.25, side * 0.25);
        }
        drawGlyph(p, spec.glyph, glyphBox, glyph);
        break;
    }
    case Look::TitleBar:
    case Look::Close: {
        if (state == State::Hover || state == State::Pressed) {
            QColor face = spec.look == Look::Close ? Colors::Red : QColor(255, 255, 255, 36);
            if (state == State::Pressed)
                face = spec.look == Look::Close ? Colors::Red.darker(125) : QColor(255, 255, 255, 20);
            p.setPen(Qt::NoPen);
            p.setBrush(face);
            p.drawRoundedRect(box.adjusted(1, 1, -1, -1), 4, 4);
        }
        const QColor glyph = state == State::Normal ? QColor(0xdd, 0xe3, 0xee) : Qt::white;
        drawGlyph(p, spec.glyph, glyphBox, glyph, 2.0);
        break;
    }
    case Look::Badge: {
        // A small outlined tag with a word (quality choosers).
        const QRectF tag = box.adjusted(2, 3, -2, -3);
        QColor edge = Colors::Muted;
        QColor word = Colors::Muted;
        QBrush fill(Qt::NoBrush);
        if (state == State::Hover) {
            edge = word = Qt::white;
        } else if (state == State::Pressed) {
            edge = word = Colors::Accent.lighter(115);
        } else if (state == State::Selected) {
            edge = Colors::Accent;
            word = Qt::white;
            fill = QBrush(Colors::Accent);
        }
        p.setPen(QPen(edge, 1.2));
        p.setBrush(fill);
        p.drawRoundedRect(tag, 3, 3);
        drawCentredText(p, tag, spec.text, word, tag.height() * 0.62, true);
        break;
    }
    case Look::Filled: {
        QColor face = spec.face;
        if (state == State::Hover)
            face = face.lighter(112);
        else if (state == State::Pressed)
            face = face.darker(115);
        else if (state == State::Selected)
            face = Colors::Accent;
        // Shaded from the state's face colour, so hover, pressed and selected keep the same slight
        // fall from light to dark.
        QLinearGradient gradient(0, 0, 0, h);
        gradient.setColorAt(0, face.lighter(108));
        gradient.setColorAt(1, face.darker(104));
        p.setPen(Qt::NoPen);
        p.setBrush(gradient);
        p.drawRoundedRect(box.adjusted(0.5, 0.5, -0.5, -0.5), h * 0.22, h * 0.22);
        drawCentredText(p, box, spec.text, Qt::white, h * 0.42, true);
        break;
    }
    }
    return image;
}

} // namespace

// The normal face takes the bare name and the others add a suffix. Without spec.selected no
// "_selected" picture exists to load.
void buttonFamily(Catalogue &catalogue, const ButtonSpec &spec)
{
    catalogue.add(spec.name, drawButton(spec, State::Normal));
    catalogue.add(spec.name + QStringLiteral("_hover"), drawButton(spec, State::Hover));
    catalogue.add(spec.name + QStringLiteral("_pressed"), drawButton(spec, State::Pressed));
    if (spec.selected)
        catalogue.add(spec.name + QStringLiteral("_selected"), drawButton(spec, State::Selected));
}

} // namespace Art
