#pragma once

#include <QVector>

#include "visual.h"

// A spectrum display as the program's would be, that records what the engine
// does to it and lets a test pull the samples.
class ProbeVisual : public Visual
{
    Q_OBJECT
public:
    explicit ProbeVisual(QWidget *parent = nullptr)
        : Visual(parent, Qt::WindowFlags())
    {
    }

    int starts = 0;
    int stops = 0;

    void start() override { ++starts; }
    void stop() override { ++stops; }

    bool take(QVector<float> *left, QVector<float> *right = nullptr)
    {
        left->resize(512);
        if (right)
            right->resize(512);
        return takeData(left->data(), right ? right->data() : nullptr);
    }
};
