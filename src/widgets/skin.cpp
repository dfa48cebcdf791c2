#include "widgets/skin.h"

#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QSettings>
#include <QtGlobal>

#include <memory>

#include "qmmp.h"
#include "widgets/picturelimit.h"

Skin *Skin::m_instance = nullptr;

namespace {

const char *const kDefaultSkin = ":/default";
const int kGlyphWidth = 19;
const int kGlyphCount = 11;
const int kVisColorCount = 24;

QFileInfoList skinEntries(const QDir &dir)
{
    // Regular files only (hidden ones too, symbolic links not), in name
    // order ignoring case: the first match wins.
    return dir.entryInfoList(QDir::Files | QDir::Hidden | QDir::NoSymLinks, QDir::Name | QDir::IgnoreCase);
}

QString pictureBaseName(const QFileInfo &info)
{
    return info.fileName().toLower().section(QLatin1Char('.'), 0, 0);
}

// A skin's text files hold a few dozen short lines.
const qint64 kLargestTextFile = 1024 * 1024;

QPixmap *lookupPicture(const QDir &dir, const QString &name)
{
    for (const QFileInfo &info : skinEntries(dir)) {
        if (pictureBaseName(info) != name)
            continue;
        // The header first, so that such a picture is never decoded; found
        // all the same, as a picture that cannot be used.
        if (!PictureLimit::fits(QImageReader(info.filePath()).size()))
            return new QPixmap;
        return new QPixmap(info.filePath()); // format from the content
    }
    return nullptr;
}

bool isBuiltIn(const QString &path)
{
    return path.startsWith(QLatin1Char(':'));
}

} // namespace

Skin::Skin(QObject *parent)
    : QObject(parent)
{
    m_instance = this;

    QString path;
    {
        QSettings settings(Qmmp::configFile(), QSettings::IniFormat);
        path = settings.value(QStringLiteral("Skinned/skin_path")).toString();
    }
    if (path.isEmpty() || !QDir(path).exists())
        path = QLatin1String(kDefaultSkin);
    setSkin(QDir::cleanPath(path));

    // The folder where members may drop skins of their own; one level only,
    // and silently nothing when ~/.sonvi does not exist.
    QDir(QDir::homePath() + QStringLiteral("/.sonvi")).mkdir(QStringLiteral("skins"));
}

Skin::~Skin()
{
    if (m_instance == this)
        m_instance = nullptr;
}

Skin *Skin::instance()
{
    if (!m_instance)
        new Skin(nullptr); // the constructor registers itself
    return m_instance;
}

QPixmap *Skin::getPixmap(const QString &name)
{
    return lookupPicture(m_skinDir, name);
}

QPixmap *Skin::getDummyPixmap(const QString &name)
{
    QPixmap *picture = lookupPicture(QDir(QLatin1String(kDefaultSkin)), name);
    if (!picture)
        qFatal("Skin: default skin is corrupted");
    return picture;
}

QString Skin::findFile(const QString &name, QDir dir)
{
    for (const QFileInfo &info : skinEntries(dir)) {
        if (info.fileName().toLower() == name)
            return info.filePath();
    }
    return QString();
}

void Skin::setSkin(const QString &path)
{
    {
        // Written only when it changes: a write rewrites and syncs the whole
        // file, at every start.
        QSettings settings(Qmmp::configFile(), QSettings::IniFormat);
        if (settings.value(QStringLiteral("Skinned/skin_path")).toString() != path)
            settings.setValue(QStringLiteral("Skinned/skin_path"), path);
    }
    qDebug("Skin: using %s", qPrintable(path));
    m_skinDir = QDir(path);

    m_listValues.clear();
    m_buttons.clear();
    m_cursors.clear();
    m_numbers.clear();
    m_visColors.clear();

    loadPlEdit();
    loadNumbers();
    loadListSheet();
    loadVisColor();

    emit skinChanged();
}

// The path of a text file of the skin, else of the built-in skin. A skin
// file that exists but cannot be opened is passed over like a missing one:
// the built-in copy exists for exactly that case, and one broken file of a
// member's skin must not stop the program.
QString Skin::textFile(const QString &name)
{
    QString path = findFile(name, m_skinDir);
    if (!path.isEmpty() && !isBuiltIn(path)) {
        QFile probe(path);
        if (!probe.open(QIODevice::ReadOnly)) {
            qWarning("Skin: unable to open %s, using the built-in copy", qPrintable(path));
            path.clear();
        } else if (probe.size() > kLargestTextFile) {
            // Read line by line, a file of one endless line would be held
            // whole in memory.
            qWarning("Skin: %s is too large, using the built-in copy", qPrintable(path));
            path.clear();
        }
    }
    if (path.isEmpty())
        path = findFile(name, QDir(QLatin1String(kDefaultSkin)));
    if (path.isEmpty())
        qFatal("Skin: invalid default skin");
    return path;
}

void Skin::loadPlEdit()
{
    const QString path = textFile(QStringLiteral("pledit.txt"));
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        qFatal("Skin: unable to open %s", qPrintable(path));

    while (!file.atEnd()) {
        const QByteArray line = file.readLine();
        if (line.isEmpty())
            break;
        // Exactly one "=": the key keeps its blanks (so "NormalBG = x" is
        // stored under "normalbg "), the value is trimmed of its line end.
        const QList<QByteArray> parts = line.split('=');
        if (parts.size() != 2)
            continue;
        m_listValues.insert(parts.at(0).toLower(), parts.at(1).trimmed());
    }

    if (!m_listValues.contains("mbbg"))
        m_listValues.insert("mbbg", m_listValues.value("normalbg"));
    if (!m_listValues.contains("mbfg"))
        m_listValues.insert("mbfg", m_listValues.value("normal"));
}

void Skin::loadNumbers()
{
    // A sheet that is present but no readable picture would leave the time
    // display blank; it is treated as missing, like the text files.
    std::unique_ptr<QPixmap> sheet;
    for (const QString &name : {QStringLiteral("nums_ex"), QStringLiteral("numbers")}) {
        sheet.reset(getPixmap(name));
        if (sheet && sheet->isNull()) {
            qWarning("Skin: unable to read the picture \"%s\" of %s, passing it over", qPrintable(name),
                     qPrintable(m_skinDir.path()));
            sheet.reset();
        }
        if (sheet)
            break;
    }
    if (!sheet)
        sheet.reset(getDummyPixmap(QStringLiteral("numbers")));

    for (int i = 0; i < kGlyphCount; ++i)
        m_numbers.append(sheet->copy(i * kGlyphWidth, 0, kGlyphWidth, sheet->height()));
}

void Skin::loadListSheet()
{
    // Always the program's own sheet: these parts do not change with a skin.
    const QPixmap sheet(QStringLiteral(":/main/pledit"));
    m_buttons.insert(ListSliderNormal, sheet.copy(52, 53, 8, 18));
    m_buttons.insert(ListSliderPressed, sheet.copy(61, 53, 8, 18));
}

void Skin::loadVisColor()
{
    const QString path = textFile(QStringLiteral("viscolor.txt"));
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        qFatal("Skin: unable to open %s", qPrintable(path));

    for (int lineNo = 0; lineNo < kVisColorCount && !file.atEnd(); ++lineNo) {
        QByteArray raw = file.readLine();
        if (raw.isEmpty())
            break;
        const int nul = raw.indexOf('\0');
        if (nul >= 0)
            raw.truncate(nul);
        QString line = QString::fromLatin1(raw).trimmed();
        const int comment = line.indexOf(QLatin1String("//"));
        if (comment > 0)
            line.truncate(comment);
        const QStringList parts = line.split(QLatin1Char(','));
        if (parts.size() < 3)
            continue; // blank and comment lines still count toward the 24
        int rgb[3];
        for (int i = 0; i < 3; ++i)
            rgb[i] = qBound(0, parts.at(i).trimmed().toInt(), 255);
        m_visColors.append(QColor(rgb[0], rgb[1], rgb[2]));
    }

    if (m_visColors.size() < kVisColorCount) {
        qWarning("Skin: cannot parse viscolor.txt");
        while (m_visColors.size() < kVisColorCount)
            m_visColors.append(QColor(0, 0, 0));
    }
}
