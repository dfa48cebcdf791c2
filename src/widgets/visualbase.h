#pragma once

#include <QString>

class QPainter;

// A renderer of the spectrum display: takes blocks of 512 samples and draws
// its state into the display's 380 x 80 picture. GUI thread only.
class VisualBase
{
public:
    virtual ~VisualBase() = default;
    // Forgets what was drawn so far.
    virtual void clear() = 0;
    // Takes one block of 512 samples (-1..1). False when what draw() would
    // draw now is what it drew last time.
    virtual bool process(float *buffer) = 0;
    virtual void draw(QPainter *painter) = 0;
    // "Analyzer" or "Scope"; also the value the display stores.
    virtual QString kindName() const = 0;
};
