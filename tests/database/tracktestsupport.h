#pragma once

// Track items for the store's tests: an item with every music key set to a
// value of its own (quotes, commas and Chinese text included), what a
// music-row read gives back for it, and a readable dump of items.

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include "playback/playlistitem.h"

namespace TrackTest {

// A local file's clock key: 13 digits, past the 32-bit range.
inline QString clockKey(int n = 0)
{
    return QString::number(Q_INT64_C(2026121395745) + n);
}

// Every key a music row stores or drops, each with a text of its own.
inline PlayListItem *fullItem(const QString &tag, const QString &musicid = clockKey())
{
    auto *item = new PlayListItem;
    item->setValue(0, QStringLiteral("舞曲 It's \"%1\", 'quoted'").arg(tag));
    item->setValue(10, QStringLiteral("engine address is not stored"));
    item->setValue(11, QStringLiteral("推荐-%1").arg(tag));
    item->setValue(12, QStringLiteral("999"));
    item->setValue(13, musicid);
    item->setValue(14, QStringLiteral("05:07"));
    item->setValue(15, QStringLiteral("11.7 MB"));
    item->setValue(16, QStringLiteral("DJ O'Neil 小明"));
    item->setValue(17, QStringLiteral("3"));
    item->setValue(18, QStringLiteral("/music/%1/o'neil, \"mix\".mp3").arg(tag));
    item->setValue(19, QStringLiteral("downing"));
    item->setValue(20, QStringLiteral("/home/dj/音乐/%1.mp3").arg(tag));
    item->setValue(21, QStringLiteral("/home/dj/音乐"));
    item->setValue(22, QStringLiteral("320k"));
    item->setValue(23, QStringLiteral("专辑 '%1'").arg(tag));
    item->setValue(24, musicid);
    item->setValue(25, QStringLiteral("12"));
    item->setValue(26, QStringLiteral("1"));
    item->setValue(27, QStringLiteral("1"));
    item->setValue(28, QStringLiteral("home'9981"));
    item->setValue(29, QStringLiteral("abc"));
    item->setValue(30, QStringLiteral("3221225472"));
    return item;
}

// What a music-row read gives for fullItem(): key 12 the position, key 10
// the play address again, status "saved", sort key empty, file length 0.
inline QMap<int, QString> readBack(const PlayListItem &stored, const QString &position)
{
    QMap<int, QString> out;
    out.insert(0, stored.value(0));
    for (int key = 11; key <= 30; ++key)
        out.insert(key, stored.value(key));
    out[10] = stored.value(18);
    out[12] = position;
    out[19] = QStringLiteral("saved");
    out[29] = QString();
    out[30] = QStringLiteral("0");
    return out;
}

inline QStringList values(const QList<PlayListItem *> &items, int key)
{
    QStringList out;
    for (const PlayListItem *item : items)
        out << item->value(key);
    return out;
}

// Deletes the items on scope exit.
class Items
{
public:
    explicit Items(QList<PlayListItem *> items = {}) : m_items(items) {}
    ~Items() { qDeleteAll(m_items); }
    Items(const Items &) = delete;
    Items &operator=(const Items &) = delete;
    Items &operator=(QList<PlayListItem *> items)
    {
        qDeleteAll(m_items);
        m_items = items;
        return *this;
    }
    const QList<PlayListItem *> &list() const { return m_items; }
    int size() const { return m_items.size(); }
    PlayListItem *at(int i) const { return m_items.at(i); }
    QStringList values(int key) const { return TrackTest::values(m_items, key); }

private:
    QList<PlayListItem *> m_items;
};

} // namespace TrackTest
