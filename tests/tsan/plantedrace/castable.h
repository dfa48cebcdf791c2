#pragma once

#include <QObject>

// The object of the planted cast race: a class of its own, moc'd into a
// file of its own, as the program's classes are, so that the race's frames
// read as theirs would.
class Castable : public QObject
{
    Q_OBJECT
};
