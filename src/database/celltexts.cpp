#include "database/celltexts.h"

#include <QLocale>

#include <cstring>

namespace {

// Whether two cells' bytes are equal. The cells of a list are short texts
// compared some ten times a row: eight bytes at a time here, without a call.
inline bool sameBytes(const char *a, const char *b, int size)
{
    for (; size >= 8; a += 8, b += 8, size -= 8) {
        quint64 x;
        quint64 y;
        std::memcpy(&x, a, 8);
        std::memcpy(&y, b, 8);
        if (x != y)
            return false;
    }
    for (; size > 0; ++a, ++b, --size) {
        if (*a != *b)
            return false;
    }
    return true;
}

} // namespace

CellTexts::CellTexts(int columns)
{
    reset(columns);
}

void CellTexts::reset(int columns)
{
    m_last.clear();
    m_last.resize(qMax(columns, 0));
}

QString CellTexts::decimalText(qint64 number)
{
    QChar digits[20];
    int first = 20;
    // The magnitude as unsigned, which the smallest number also has.
    quint64 rest = number < 0 ? 0 - quint64(number) : quint64(number);
    do {
        digits[--first] = QLatin1Char(char('0' + rest % 10));
        rest /= 10;
    } while (rest);
    if (number < 0)
        digits[--first] = QLatin1Char('-');
    return QString(digits + first, 20 - first);
}

QString CellTexts::text(int column, const Cell &cell, int sameAs)
{
    if (column < 0 || column >= m_last.size())
        return QString();
    LastCell &last = m_last[column];
    switch (cell.type) {
    case Cell::Null:
        return QStringLiteral("");
    case Cell::Real:
        // As QVariant gives a double.
        return QString::number(cell.real, 'g', QLocale::FloatingPointShortest);
    case Cell::Integer:
        // Decimal, as QVariant gives a 64-bit integer.
        if (!last.isNumber || last.number != cell.number) {
            last.text = decimalText(cell.number);
            last.number = cell.number;
            last.isNumber = true;
        }
        return last.text;
    case Cell::Text:
        break;
    }
    const char *bytes = cell.bytes;
    const int size = cell.size;
    if (!bytes || size <= 0)
        return QStringLiteral("");
    if (!last.isNumber && last.bytes.size() == size && sameBytes(last.bytes.constData(), bytes, size))
        return last.text;
    // The buffer keeps its room from row to row, so this copy allocates only
    // when a text is longer than any before it.
    last.bytes.resize(size);
    std::memcpy(last.bytes.data(), bytes, size_t(size));
    last.isNumber = false;
    if (sameAs >= 0 && sameAs < m_last.size() && sameAs != column) {
        // The other column's cell of this row, as read just before: its
        // bytes, or for a number its decimal text, which is ASCII (so equal
        // bytes read as Latin-1 are the same digits).
        const LastCell &other = m_last.at(sameAs);
        const bool equal = other.isNumber ? other.text == QLatin1String(bytes, size)
                                          : other.bytes.size() == size && sameBytes(other.bytes.constData(), bytes, size);
        if (equal) {
            last.text = other.text;
            return last.text;
        }
    }
    last.text = QString::fromUtf8(bytes, size);
    return last.text;
}
