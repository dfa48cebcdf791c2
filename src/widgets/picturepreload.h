#pragma once

#include <QImage>
#include <QString>
#include <QStringList>
#include <QThreadPool>

#include <memory>
#include <vector>

// Decodes pictures on the thread pool while the program starts, ahead of
// their first use: once handed over, QPixmap's own loading (a QPixmap made
// from the name, a style sheet's url(), a button's picture) finds each one
// in QPixmapCache instead of decoding it on the GUI thread in its turn.
//
// A picture that cannot be read is left out; QPixmap then fails on it just
// as it would have. Names are as given to QPixmap: resource paths or files.
//
// Measured on a real display (Xvfb, beside Audacious, 21 paired rounds a
// run): with 4 cores the window maps 5 to 10 ms sooner on a warm start
// (66 against 72 ms, 76 against 81, 78 against 88) and about as soon on a
// first one; with 2 cores, where the pool is one thread, it is even (warm
// 82 against 81 ms, 80 against 78; cold 86 against 89, 88 against 89).
//
// GUI thread only. The decoding runs on a pool of its own, a thread short of
// the cores, so that the GUI thread keeps one; it reads nothing but the
// names it was given. What the pool has not begun when the pictures are
// handed over, the GUI thread decodes itself, so that handing over never
// waits on a thread that has not started.
class PicturePreload
{
public:
    explicit PicturePreload(const QStringList &names);
    // Waits for what is still decoding and drops it.
    ~PicturePreload();

    PicturePreload(const PicturePreload &) = delete;
    PicturePreload &operator=(const PicturePreload &) = delete;

    // Finishes the decoding and puts every picture read into QPixmapCache;
    // the number put there. Once only: later calls do nothing.
    int handOver();

    // The key under which QPixmap's loading of name looks in QPixmapCache.
    static QString cacheKey(const QString &name);

    // The image in the form a pixmap keeps it, so that making the pixmap
    // neither scans nor converts it: RGB32 when no pixel is see-through,
    // premultiplied otherwise.
    static QImage readyForPixmap(QImage image);

private:
    class Decode;
    // Declared before the pool, so that the pool, which may still run them,
    // goes first.
    std::vector<std::unique_ptr<Decode>> m_decodes;
    QThreadPool m_pool;
};
