/*
 * Stores a track's texts by key in little memory. For keys that fit the 64-bit masks, m_held marks
 * a key as set, m_packed one with a non-empty text and m_nullTexts one whose text is null. The
 * non-empty texts stand in key order without gaps, first inside the object and then in a heap
 * block; other keys go to the map m_otherKeys. Every method that writes must keep masks and texts
 * in step, because value() trusts the bits.
 */
#include "playback/playlistitem.h"

#include <QtAlgorithms>

#include <utility>

#include "fileinfo.h"

PlayListItem::PlayListItem() = default;

PlayListItem::PlayListItem(FileInfo *info)
    : m_info(info)
{
    // Without a FileInfo the item starts with no values.
    if (!info)
        return;
    const QMap<Qmmp::MetaData, QString> tags = info->metaData();
    for (auto it = tags.constBegin(); it != tags.constEnd(); ++it)
        setValue(int(it.key()), it.value());
    m_length = info->length();
    // Set after the tags, so the path wins if a tag came under the same key.
    setValue(Url, info->path());
}

PlayListItem::~PlayListItem()
{
    delete[] m_moreTexts;
    delete m_info;
}

namespace {

// The set bits of bits. Counted here rather than by the compiler's builtin,
// which on a build for any x86-64 is a library call: a list of many
// thousand tracks counts some forty times a track.
inline int bitCount(quint64 bits)
{
    // Sums bits in pairs, then fours, then bytes, and the multiplication adds all eight bytes into
    // the top one. For binary 1011 the pairs hold 1 and 2, which gives 3.
    bits -= (bits >> 1) & Q_UINT64_C(0x5555555555555555);
    bits = (bits & Q_UINT64_C(0x3333333333333333)) + ((bits >> 2) & Q_UINT64_C(0x3333333333333333));
    bits = (bits + (bits >> 4)) & Q_UINT64_C(0x0f0f0f0f0f0f0f0f);
    return int((bits * Q_UINT64_C(0x0101010101010101)) >> 56);
}

} // namespace

inline int PlayListItem::packedIndex(int key) const
{
    // The packed keys below this one give its place. With 1, 4 and 6 packed, key 6 is at index 2,
    // and key 5 would be inserted at 2 as well.
    return bitCount(m_packed & (bit(key) - 1));
}

// The key must lie in the mask and not be packed yet, or its bit would stand for two texts. m_held
// and m_nullTexts are left to the caller.
void PlayListItem::insertPacked(int key, QString &&value)
{
    const int count = m_packedCount;
    const int needed = count + 1 - InlineTexts;
    if (needed > m_moreCapacity) {
        // Few items hold more texts than fit inside; those that do grow
        // their block by doubling, as keys are set one at a time.
        const int capacity = qMin(qMax(4, 2 * int(m_moreCapacity)), MaskedKeys - InlineTexts);
        auto *grown = new QString[size_t(capacity)];
        for (int i = 0; i < m_moreCapacity; ++i)
            grown[i] = std::move(m_moreTexts[i]);
        delete[] m_moreTexts;
        m_moreTexts = grown;
        m_moreCapacity = quint8(capacity);
    }
    // Moving a QString swaps its pointer: the null text at the end travels
    // down to the new key's place.
    const int index = packedIndex(key);
    // Runs from the end down to keep the order. Adding key 5 to 1, 4 and 6 first moves the text of
    // key 6 from index 2 to 3.
    for (int i = count; i > index; --i)
        packedAt(i) = std::move(packedAt(i - 1));
    packedAt(index) = std::move(value);
    m_packed |= bit(key);
    ++m_packedCount;
}

// The key must be packed. The later texts close the gap, and a heap block keeps its capacity for
// later keys.
void PlayListItem::erasePacked(int key)
{
    const int count = m_packedCount;
    for (int i = packedIndex(key); i < count - 1; ++i)
        packedAt(i) = std::move(packedAt(i + 1));
    // Assigning an empty text releases whatever the moves left in the last place.
    packedAt(count - 1) = QString();
    m_packed &= ~bit(key);
    --m_packedCount;
}

// Text is either a const reference or a movable QString, so one body serves both forms of
// setValue().
template <class Text>
void PlayListItem::store(int key, Text &&value)
{
    if (!inMask(key)) {
        m_otherKeys.insert(key, value);
        return;
    }
    // Any text for Id, even an empty one, ends its number form; otherwise value() would still
    // return the old number in place of an empty text.
    if (key == Id)
        m_idIsNumber = false;
    m_held |= bit(key);
    // An empty text, null or not, is its bits alone.
    if (value.isEmpty()) {
        // A text that becomes empty gives up its packed place.
        if (m_packed & bit(key))
            erasePacked(key);
        if (value.isNull())
            m_nullTexts |= bit(key);
        else
            m_nullTexts &= ~bit(key);
        return;
    }
    m_nullTexts &= ~bit(key);
    // Replaces in place, appends inside the object or inserts in the middle. The append needs
    // every packed key to be smaller: keys 1 and 4 make m_packed 18, which is below 64, the bit of
    // key 6.
    if (m_packed & bit(key)) {
        packedAt(packedIndex(key)) = std::forward<Text>(value);
    } else if (m_packed < bit(key) && m_packedCount < InlineTexts) {
        // After every packed key, as a row read in key order sets them.
        m_inlineTexts[m_packedCount++] = std::forward<Text>(value);
        m_packed |= bit(key);
    } else {
        insertPacked(key, QString(std::forward<Text>(value)));
    }
}

QString PlayListItem::value(int key) const
{
    if (!inMask(key))
        return m_otherKeys.value(key);
    if (m_packed & bit(key))
        return packedAt(packedIndex(key));
    // The order of the tests matters: past this line the key is set and not null, so it is either
    // the numeric Id or an empty text.
    if (!(m_held & bit(key)) || (m_nullTexts & bit(key)))
        return QString();
    if (key == Id && m_idIsNumber)
        return QString::number(m_idNumber);
    return QStringLiteral("");
}

void PlayListItem::setValue(int key, const QString &value)
{
    store(key, value);
}

void PlayListItem::setValue(int key, QString &&value)
{
    store(key, std::move(value));
}

void PlayListItem::setIdNumber(qint64 number)
{
    // value() looks at packed texts first, so an old text left here would hide the number.
    if (m_packed & bit(Id))
        erasePacked(Id);
    m_held |= bit(Id);
    m_nullTexts &= ~bit(Id);
    m_idNumber = number;
    m_idIsNumber = true;
}

bool PlayListItem::hasValue(int key) const
{
    // A key set to an empty or null text counts as held, which value() alone cannot tell from an
    // unset key when the text is null.
    return inMask(key) ? (m_held & bit(key)) != 0 : m_otherKeys.contains(key);
}

void PlayListItem::removeValue(int key)
{
    if (!inMask(key)) {
        m_otherKeys.remove(key);
        return;
    }
    if (m_packed & bit(key))
        erasePacked(key);
    m_held &= ~bit(key);
    m_nullTexts &= ~bit(key);
    if (key == Id)
        m_idIsNumber = false;
}

QMap<int, QString> PlayListItem::metaData() const
{
    QMap<int, QString> out = m_otherKeys;
    // Each step clears the lowest set bit, so keys come in rising order: 82, for keys 1, 4 and 6,
    // becomes 80, 64 and then 0.
    for (quint64 rest = m_held; rest; rest &= rest - 1) {
        const int key = qCountTrailingZeroBits(rest);
        out.insert(key, value(key));
    }
    return out;
}

void PlayListItem::setSelected(bool selected)
{
    m_selected = selected;
}

bool PlayListItem::isSelected() const
{
    return m_selected;
}

void PlayListItem::setHighlight(bool highlight)
{
    m_highlight = highlight;
}

bool PlayListItem::isHighlight() const
{
    return m_highlight;
}

void PlayListItem::setCurrent(bool current)
{
    m_current = current;
}

bool PlayListItem::isCurrent() const
{
    return m_current;
}

void PlayListItem::setFlag(FLAGS flag)
{
    // The flag is kept in one byte, so the values of FLAGS must stay between 0 and 255.
    m_flag = quint8(flag);
}

PlayListItem::FLAGS PlayListItem::flag() const
{
    return FLAGS(m_flag);
}

void PlayListItem::setLength(qint64 seconds)
{
    m_length = seconds;
}

qint64 PlayListItem::length() const
{
    return m_length;
}

void PlayListItem::setText(const QString &text)
{
    m_text = text;
}

FileInfo *PlayListItem::fileInfo() const
{
    // The item keeps ownership, so the pointer is valid only while the item lives; it is null for
    // an item made without one.
    return m_info;
}

QString PlayListItem::text() const
{
    return value(Name);
}

QString PlayListItem::url() const
{
    return value(UploadUrl);
}

QString PlayListItem::playTime() const
{
    return value(PlayTime);
}
