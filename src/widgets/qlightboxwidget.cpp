/*
 * Paints a dark sheet over a parent widget and keeps it matched to that parent through an event
 * filter. A child added to the parent makes the sheet re-add itself on top. Showing the sheet, or
 * resizing the parent while the sheet is visible, runs updateSelf(), which copies the parent's
 * size. The constructor settles which widget is covered before it installs the filter.
 */
#include "widgets/qlightboxwidget.h"

#include <QChildEvent>
#include <QEvent>
#include <QGridLayout>
#include <QLabel>
#include <QMovie>
#include <QPainter>

QLightBoxWidget::QLightBoxWidget(QWidget *parent, bool coverTopLevel)
    : QWidget(parent)
{
    if (coverTopLevel && parent) {
        QWidget *top = parent;
        while (top->parentWidget())
            top = top->parentWidget();
        setParent(top);
    }
    if (parentWidget())
        parentWidget()->installEventFilter(this);
    setVisible(false);
}

QLightBoxWidget::~QLightBoxWidget() = default;

bool QLightBoxWidget::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::ChildAdded) {
        auto *childEvent = static_cast<QChildEvent *>(event);
        // setParent(parent) below sends ChildAdded for the light box itself; without this test it
        // would re-add itself without end.
        if (childEvent->child() != this) {
            // Re-adding itself makes the light box the parent's last child,
            // so it stays stacked above every sibling (and, like any widget
            // whose parent changes, hidden until shown again).
            QWidget *parent = parentWidget();
            setParent(nullptr);
            setParent(parent);
        }
    } else if (event->type() == QEvent::Resize && isVisible()) {
        updateSelf();
    }
    return QWidget::eventFilter(watched, event);
}

void QLightBoxWidget::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setBrush(QColor(0, 0, 0, 220));
    // The default pen adds a pixel at the right and bottom, hence the - 1.
    painter.drawRect(QRect(0, 0, width() - 1, height() - 1));
}

void QLightBoxWidget::showEvent(QShowEvent *event)
{
    updateSelf();
    QWidget::showEvent(event);
}

void QLightBoxWidget::updateSelf()
{
    // The show() below comes back here through showEvent(); the flag ends that recursion.
    if (m_isInUpdateSelf || !parentWidget())
        return;
    m_isInUpdateSelf = true;
    hide();
    resize(parentWidget()->size());
    show();
    m_isInUpdateSelf = false;
}

QLightBoxWidget *QLightBoxWidget::loadingOverlay(QWidget *parent)
{
    auto *overlay = new QLightBoxWidget(parent);
    auto *title = new QLabel(QStringLiteral("Quindar"));
    title->setStyleSheet(QStringLiteral("font-size: 18px; font-weight: bold; color: white"));
    auto *busy = new QLabel;
    // setMovie() does not take ownership, so the label is made the movie's parent.
    auto *movie = new QMovie(QStringLiteral(":/dialogui/loader"), QByteArray(), busy);
    busy->setMovie(movie);
    movie->start();
    auto *text = new QLabel(QStringLiteral("正在从互联网上下载数据 \n请稍后..."));
    text->setStyleSheet(QStringLiteral("color: white;font-size: 14px; font-weight: bold;"));
    auto *grid = new QGridLayout(overlay);
    // The empty outer rows and columns take the spare room, which keeps the labels together in the
    // middle.
    grid->setRowStretch(0, 1);
    grid->setRowStretch(4, 1);
    grid->setColumnStretch(0, 1);
    grid->setColumnStretch(3, 1);
    grid->addWidget(title, 1, 1);
    grid->addWidget(busy, 1, 2, Qt::AlignRight);
    grid->addWidget(text, 2, 1, 1, 2);
    overlay->hide();
    return overlay;
}
