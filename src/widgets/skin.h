#pragma once

#include <QByteArray>
#include <QColor>
#include <QCursor>
#include <QDir>
#include <QHash>
#include <QList>
#include <QMap>
#include <QObject>
#include <QPixmap>
#include <QString>

// The process's one skin: reads a skin folder (or the built-in skin
// ":/default") into the number glyphs, list pictures, list colour values and
// visualisation colours that the skinned widgets draw with. Everything is
// cut or parsed once per setSkin(); the accessors are plain lookups, because
// the time digits read a glyph per digit and the spectrum reads the colours
// on every frame.
//
// A skin folder lacking a file, or holding one that cannot be read, falls
// back to the built-in copy of that file alone (with a warning for the
// unreadable case). Only a built-in skin that lacks a file is fatal.
//
// GUI thread only: created, loaded and read there. No locks.
class Skin : public QObject
{
    Q_OBJECT
public:
    // Ids of the cut pictures that have readers.
    enum ButtonId { ListSliderNormal = 31, ListSliderPressed = 32 };
    // Ids of the skin cursors that widgets ask for.
    enum CursorId { CurTitleBar = 5, CurPlaylist = 16, CurPvscroll = 19, CurPlaylistScroll = 20 };

    explicit Skin(QObject *parent = nullptr);
    ~Skin() override;

    // The singleton; made (without a parent) on the first call when nobody
    // made one before. Never null.
    static Skin *instance();

    // Picture lookup in the skin folder by base name (the file name before
    // its first ".", ignoring case). A new picture the caller deletes, or
    // null when no file matches.
    QPixmap *getPixmap(const QString &name);
    // The same lookup in the built-in skin; a miss is fatal.
    QPixmap *getDummyPixmap(const QString &name);
    // Full path of the first regular file of dir whose whole lower-cased name
    // equals name; empty when none does.
    QString findFile(const QString &name, QDir dir);

    // Glyph n (0-9 the digits, 10 a blank); a null picture outside 0-10.
    QPixmap getNumberGlyph(uint n) const { return n < uint(m_numbers.size()) ? m_numbers.at(int(n)) : QPixmap(); }
    QPixmap getButtonPixmap(uint id) const { return m_buttons.value(id); }
    QCursor getSkinCursor(uint id) const { return m_cursors.value(id, QCursor()); }
    QByteArray getListValue(const QByteArray &key) const { return m_listValues.value(key); }
    const QList<QColor> &getVisualColors() const { return m_visColors; }

    // The current skin folder's path (":/default" for the built-in skin).
    QString skinPath() const { return m_skinDir.path(); }

public slots:
    void setSkin(const QString &path);

signals:
    void skinChanged();

private:
    QString textFile(const QString &name);
    void loadPlEdit();
    void loadNumbers();
    void loadListSheet();
    void loadVisColor();

    static Skin *m_instance;

    QDir m_skinDir;
    QMap<uint, QPixmap> m_buttons;
    QMap<uint, QCursor> m_cursors;
    QHash<QByteArray, QByteArray> m_listValues;
    QList<QPixmap> m_numbers;
    QList<QColor> m_visColors;
};
