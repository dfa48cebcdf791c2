#pragma once

#include <QVector>

#include "widgets/visualbase.h"

class Skin;

namespace mainvisual {

// The oscilloscope: 76 evenly spaced samples of each block, each scaled to
// -4..4, joined into a trace between y = 20 and y = 60. GUI thread only.
class Scope : public VisualBase
{
public:
    enum { Columns = 76 };

    Scope();
    ~Scope() override;

    void clear() override;
    bool process(float *buffer) override;
    void draw(QPainter *painter) override;
    QString kindName() const override;

    QVector<int> columns() const { return m_columns; }

private:
    QVector<int> m_columns;
    Skin *m_skin;
    int m_cell = 5;
};

} // namespace mainvisual
