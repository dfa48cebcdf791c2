#pragma once

#include <QByteArray>
#include <QString>
#include <QVector>

// The texts of the cells of consecutive rows, as the list readers hand them
// to track items: integers as their decimal text, null as empty text, text
// and blobs as their UTF-8 read. A cell equal to the same column's cell in
// the row before is handed out as that row's QString (shared, not copied):
// the rows of a list repeat most of their columns.
//
// One instance follows one run of rows; it is not shared between threads.
class CellTexts
{
public:
    // One cell as SQLite gave it. The bytes of a text stay where they are
    // until text() has read them.
    struct Cell
    {
        enum Type { Null, Integer, Real, Text };
        Type type = Null;
        qint64 number = 0;
        double real = 0;
        const char *bytes = nullptr;
        int size = 0;
    };

    explicit CellTexts(int columns = 0);
    // Forgets the rows before; the next row shares nothing with them.
    void reset(int columns);

    // The text of column's cell in the current row. With sameAs, a column
    // that often repeats another of its row (read that one first): when the
    // cell equals it, that one's string.
    QString text(int column, const Cell &cell, int sameAs = -1);

    // The decimal text QString::number() gives, written straight into the
    // string: Qt's own goes through its locale code, which a list of many
    // thousand tracks feels.
    static QString decimalText(qint64 number);

private:
    // A column's cell in the row before: its text, and what it was read
    // from (an integer, or text bytes).
    struct LastCell
    {
        QString text;
        QByteArray bytes;
        qint64 number = 0;
        bool isNumber = false;
    };

    QVector<LastCell> m_last;
};
