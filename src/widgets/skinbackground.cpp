#include "widgets/skinbackground.h"

#include <QColor>
#include <QDateTime>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QPixmapCache>
#include <QRect>
#include <QWidget>

#include <cmath>

#include "database/databasemanager.h"
#include "utility/globalvariables.h"

QString skinBackgroundPicture(const QString &skinName)
{
    if (skinName.contains(QLatin1String(":/skin")))
        return skinName + QStringLiteral("_big");
    DatabaseManager *store = GlobalVariables::g_databaseManager;
    if (!store || skinName.isEmpty())
        return skinName;
    // Windows ask on every paint (the mini window's scrolling title repaints
    // it twenty times a second): the store is asked again only for another
    // name, or once a store's skins have changed or a store was opened.
    static struct
    {
        quint64 revision = 0;
        QString name;
        QString answer;
    } last;
    const quint64 revision = DatabaseManager::skinsRevision();
    if (last.revision != revision || last.name != skinName) {
        const QString picture = store->getSkinPicture(skinName);
        last = {revision, skinName, picture.isEmpty() ? skinName : picture};
    }
    return last.answer;
}

QPixmap loadSkinPicture(const QString &path, bool *fallback)
{
    if (fallback)
        *fallback = false;
    // Windows load their picture at every paint (the mini window twenty
    // times a second while its title scrolls), and the skins' own pictures
    // all carry an alpha channel: the picture laid on the ground is kept, by
    // the file's time and size as Qt keeps the pictures it reads.
    const QFileInfo file(path);
    const QString key = QStringLiteral("sonvi-skin-on-ground:%1:%2:%3")
                            .arg(file.absoluteFilePath())
                            .arg(file.lastModified().toMSecsSinceEpoch())
                            .arg(file.size());
    QPixmap picture;
    if (QPixmapCache::find(key, &picture))
        return picture;
    picture = QPixmap(path);
    if (picture.isNull()) {
        if (fallback)
            *fallback = true;
        picture = QPixmap(1, 1);
        picture.fill(skinPlainGround());
        return picture;
    }
    if (picture.hasAlphaChannel()) {
        // A picture of the member's own may be see-through. The main window
        // shows its dark ground through it; a dialog has nothing of its own
        // under the picture, so the desktop (often white) showed through,
        // and the white title on it could not be read.
        QPixmap flat(picture.size());
        flat.fill(skinPlainGround());
        QPainter painter(&flat);
        painter.drawPixmap(0, 0, picture);
        painter.end();
        picture = flat;
    }
    QPixmapCache::insert(key, picture);
    return picture;
}

QColor skinPlainGround()
{
    // The main window's own ground (its style sheet's), which it shows when
    // its picture is missing too.
    return QColor(0x1e, 0x20, 0x26);
}

void paintDialogGround(QWidget *dialog, const QString &picture, int bodyTop)
{
    QPainter painter(dialog);
    const QPixmap ground(loadSkinPicture(picture));
    const QRect target(6, 6, dialog->width() - 12, dialog->height() - 12);
    painter.drawPixmap(target, ground, ground.rect());
    SkinShade::shadeBand(painter, ground, target, bodyTop);
    painter.fillRect(QRect(QPoint(6, bodyTop), QPoint(dialog->width() - 7, dialog->height() - 7)), Qt::white);
}

namespace {
// The picture shrunk to this many cells is enough to judge its bands.
const int kCellColumns = 16;
const int kCellRows = 64;

double luminance(const QColor &colour)
{
    // Drawn over a dark base: a see-through cell counts darker.
    const auto channel = [&colour](double v) {
        v *= colour.alphaF();
        return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(colour.redF()) + 0.7152 * channel(colour.greenF()) + 0.0722 * channel(colour.blueF());
}
} // namespace

QImage SkinShade::cells(const QImage &picture)
{
    if (picture.isNull())
        return QImage();
    return picture.scaled(kCellColumns, kCellRows, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
        .convertToFormat(QImage::Format_ARGB32);
}

int SkinShade::bandShade(const QImage &cells, int rows, double darkEnough)
{
    return areaShade(cells, QRect(0, 0, cells.width(), qBound(0, rows, cells.height())), darkEnough);
}

int SkinShade::areaShade(const QImage &cells, const QRect &area, double darkEnough, int veil)
{
    const QRect inside = area & cells.rect();
    const double veiled = 1.0 - qBound(0, veil, 255) / 255.0;
    const auto lightestUnder = [&cells, &inside, veiled](int shade) {
        const double keep = (1.0 - shade / 255.0) * veiled;
        double lightest = 0;
        for (int y = inside.top(); y <= inside.bottom(); ++y) {
            for (int x = inside.left(); x <= inside.right(); ++x) {
                QColor c = cells.pixelColor(x, y);
                c.setRgbF(c.redF() * keep, c.greenF() * keep, c.blueF() * keep, c.alphaF());
                lightest = qMax(lightest, luminance(c));
            }
        }
        return lightest;
    };
    if (lightestUnder(0) <= darkEnough)
        return 0;
    int low = 0;
    int high = 255;
    while (high - low > 1) {
        const int middle = (low + high) / 2;
        (lightestUnder(middle) <= darkEnough ? high : low) = middle;
    }
    return high;
}

QRect SkinShade::cellsUnder(const QImage &cells, const QSize &windowSize, const QRect &area)
{
    if (cells.isNull() || windowSize.isEmpty() || area.isEmpty())
        return QRect();
    const auto first = [](int at, int cellCount, int length) { return int(std::floor(qreal(at) * cellCount / length)); };
    const auto last = [](int end, int cellCount, int length) { return int(std::ceil(qreal(end) * cellCount / length)) - 1; };
    const QRect under(QPoint(first(area.left(), cells.width(), windowSize.width()),
                             first(area.top(), cells.height(), windowSize.height())),
                      QPoint(last(area.right() + 1, cells.width(), windowSize.width()),
                             last(area.bottom() + 1, cells.height(), windowSize.height())));
    return under & cells.rect();
}

double SkinShade::groundFor(const QColor &text, double ratio)
{
    return (luminance(text) + 0.05) / ratio - 0.05;
}

void SkinShade::shadeBand(QPainter &painter, const QPixmap &picture, const QRect &target, int bandBottom,
                          double darkEnough)
{
    if (picture.isNull() || target.height() <= 0 || bandBottom <= target.top())
        return;
    // Dialogs repaint often, and the mini window twenty times a second while
    // its title scrolls, each time over the same picture: its cells and the
    // band's shade are worked out once.
    static struct
    {
        qint64 key = 0;
        QImage cells;
        int rows = -1;
        double darkEnough = -1;
        int shade = 0;
    } last;
    if (last.key != picture.cacheKey()) {
        last.key = picture.cacheKey();
        last.cells = cells(picture.toImage());
        last.rows = -1;
    }
    const int band = qMin(bandBottom, target.bottom() + 1) - target.top();
    const int rows = qBound(1, int(std::ceil(qreal(band) * last.cells.height() / target.height())), last.cells.height());
    if (rows != last.rows || !qFuzzyCompare(darkEnough, last.darkEnough)) {
        last.rows = rows;
        last.darkEnough = darkEnough;
        last.shade = bandShade(last.cells, rows, darkEnough);
    }
    if (last.shade > 0)
        painter.fillRect(QRect(target.left(), target.top(), target.width(), band), QColor(0, 0, 0, last.shade));
}

QPixmap SkinShade::stretchedWithBand(const QPixmap &picture, const QSize &size, int bandBottom,
                                     Qt::TransformationMode mode)
{
    QPixmap stretched = picture.scaled(size, Qt::IgnoreAspectRatio, mode);
    if (stretched.isNull())
        return stretched;
    QPainter painter(&stretched);
    shadeBand(painter, picture, stretched.rect(), bandBottom);
    return stretched;
}
