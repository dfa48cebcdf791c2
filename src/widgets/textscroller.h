#pragma once

#include <QColor>
#include <QFont>
#include <QPixmap>
#include <QString>
#include <QWidget>

#include <memory>

#include "qmmp.h"

class QFontMetrics;
class QTimer;
class Skin;
class SoundCore;

// The one-line title strip of the player bar and the mini window. It shows,
// first match wins: a text its owner set, the engine's buffering text, the
// playing track's name scrolling right to left one pixel per 50 ms, or the
// welcome text. It follows the engine's state and metadata by itself, and
// warns with the toast when a track keeps buffering. The left button drags
// a scrolling title; the strip sets no size of its own.
//
// GUI thread only; the engine's signals arrive there.
class TextScroller : public QWidget
{
    Q_OBJECT
public:
    TextScroller(const QString &colorName, QWidget *parent = nullptr);
    ~TextScroller() override;

    // An explicit text wins over everything until clear().
    void setText(const QString &text);
    // The text shown while the engine buffers; the player bar sets its own
    // at a track start, the engine's progress replaces it, Playing or
    // Stopped removes it.
    void setBufferingText(const QString &text);

    QString explicitText() const { return m_text; }
    QString bufferingText() const { return m_bufferText; }
    QString titleText() const { return m_titleText; }
    QString defaultText() const { return m_defaultText; }
    // The text the strip renders now.
    QString shownText() const { return m_shownText; }
    bool isScrolling() const { return m_scrolling; }
    bool isTicking() const;
    int firstOffset() const { return m_firstOffset; }
    int secondOffset() const { return m_secondOffset; }
    QPixmap pixmap() const
    {
        drawPendingStatic();
        return m_pixmap;
    }

public slots:
    void clear();
    void updateText();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private slots:
    void setProgress(int percent);
    void addOffset();
    void updateSkin();
    void processState(Qmmp::State state);
    void processMetaData();

private:
    void renderStatic(const QString &text);
    void renderScrolling(const QString &text);
    // Draws a static text renderStatic() left for the first paint.
    void drawPendingStatic() const;
    // Repaints the rows the line of text is drawn in.
    void updateTextRows();

    QString m_titleText;
    QString m_bufferText;
    QString m_colorName;
    QString m_defaultText;
    QString m_text;
    QString m_shownText;
    mutable QPixmap m_pixmap;
    mutable bool m_staticPending = false;
    int m_firstOffset = 0;
    int m_secondOffset = 0;
    bool m_scrolling = false;
    bool m_dragging = false;
    int m_pressOffset = 0;
    QFont m_font;
    std::unique_ptr<QFontMetrics> m_metrics;
    Skin *m_skin;
    QColor m_color;
    QTimer *m_timer;
    SoundCore *m_core;
    int m_bufferingCount = 0;
};
