/*
 * Keeps one picture, which the application's style draws at each repaint.
 */
#include "widgets/pixmapwidget.h"

#include <QApplication>
#include <QPainter>
#include <QStyle>

PixmapWidget::PixmapWidget(QWidget *parent)
    : QWidget(parent)
{
}

PixmapWidget::~PixmapWidget() = default;

void PixmapWidget::setPixmap(QPixmap pixmap)
{
    m_pixmap = pixmap;
    resize(m_pixmap.size());
    // With a new picture of the old size, resize() alone would repaint nothing.
    update();
}

void PixmapWidget::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    QApplication::style()->drawItemPixmap(&painter, rect(), Qt::AlignCenter, m_pixmap);
}
