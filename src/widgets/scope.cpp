/*
 * Samples a block into columns and draws them as a joined trace, then zeroes them, so that a
 * draw() without a new process() gives a flat line.
 */
#include "widgets/scope.h"

#include <QPainter>
#include <QtGlobal>

#include <cstdlib>

#include "widgets/skin.h"

namespace mainvisual {

Scope::Scope()
    : m_columns(Columns, 5)
    , m_skin(Skin::instance())
{
}

Scope::~Scope() = default;

void Scope::clear()
{
    m_columns.fill(5);
}

bool Scope::process(float *buffer)
{
    // 1724 is 512 * 256 / 76 rounded down: fixed-point steps that spread the
    // 76 columns evenly over the block (indices 6 to 511).
    int pos = 0;
    for (int i = 0; i < Columns; ++i) {
        pos += 1724;
        // The last column reads index 511, so buffer must hold at least 512 floats. A sample of
        // 0.3 gives 2; from 0.5 upwards the result stays at 4.
        m_columns[i] = qBound(-4, int(buffer[pos / 256] * 8.0), 4);
    }
    return true;
}

void Scope::draw(QPainter *painter)
{
    const QList<QColor> &colors = m_skin->getVisualColors();
    for (int i = 0; i < Columns - 1; ++i) {
        const int a = m_columns.at(i);
        const int b = m_columns.at(i + 1);
        const int lo = qMin(a, b);
        const int hi = qMax(a, b);
        // After process() the index runs from 18 to 22, by the distance of lo from the middle.
        painter->setPen(colors.value(18 + std::abs(lo)));
        painter->drawLine(m_cell * i, m_cell * (8 - hi), m_cell * (i + 1), m_cell * (8 - lo));
    }
    m_columns.fill(0);
}

QString Scope::kindName() const
{
    return QStringLiteral("Scope");
}

} // namespace mainvisual
