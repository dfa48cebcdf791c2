#include "widgets/translucentwindowmask.h"

#include <QApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QImage>
#include <QPointer>
#include <QVector>
#include <QWidget>
#include <QX11Info>

namespace {
// A drop shadow's innermost ring is painted at alpha 150; the bodies the
// windows paint are opaque, apart from their corners' smoothing.
constexpr int kOpaqueEnough = 160;

int s_shapesNeededForTest = -1;

// Set on a window this filter shaped, so that a compositor that starts
// later gets the window's own look back.
const char kShapedProperty[] = "_sonvi_shaped_for_no_compositor";
// Whether the window was last shaped for a desktop without a compositor
// (true) or with one (false).
const char kSeenForProperty[] = "_sonvi_shape_seen_without_compositor";

// Set while a window waits to be shaped again after its parts changed.
const char kPendingProperty[] = "_sonvi_shape_pending";

// The display tells of a compositor coming or going only to the X11
// connection, not to the windows: how often the open windows look again.
constexpr int kCompositorWatchMs = 1000;

bool isTranslucentWindow(const QWidget *widget)
{
    return widget->isWindow() && widget->testAttribute(Qt::WA_TranslucentBackground);
}
} // namespace

TranslucentWindowMask::TranslucentWindowMask(QObject *parent)
    : QObject(parent)
{
    m_compositorWatch.setInterval(kCompositorWatchMs);
    connect(&m_compositorWatch, &QTimer::timeout, this, &TranslucentWindowMask::followCompositor);
}

bool TranslucentWindowMask::shapesNeeded()
{
    if (s_shapesNeededForTest >= 0)
        return s_shapesNeededForTest != 0;
    return QX11Info::isPlatformX11() && !QX11Info::isCompositingManagerRunning();
}

void TranslucentWindowMask::setShapesNeededForTest(int needed)
{
    s_shapesNeededForTest = needed;
}

QRegion TranslucentWindowMask::paintedRegion(QWidget *window)
{
    const QSize size = window->size();
    if (size.isEmpty())
        return QRegion();
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    window->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);

    // Runs of opaque pixels row by row, rows of the same runs merged into
    // one band: a handful of rectangles for a rounded panel.
    QVector<QRect> rects;
    QVector<QPair<int, int>> previousRuns;
    int bandStart = 0;
    auto closeBand = [&](int endRow) {
        for (const auto &run : previousRuns)
            rects.append(QRect(run.first, bandStart, run.second - run.first, endRow - bandStart));
    };
    for (int y = 0; y < size.height(); ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        QVector<QPair<int, int>> runs;
        int x = 0;
        while (x < size.width()) {
            while (x < size.width() && qAlpha(line[x]) < kOpaqueEnough)
                ++x;
            const int start = x;
            while (x < size.width() && qAlpha(line[x]) >= kOpaqueEnough)
                ++x;
            if (x > start)
                runs.append({start, x});
        }
        if (runs != previousRuns) {
            closeBand(y);
            previousRuns = runs;
            bandStart = y;
        }
    }
    closeBand(size.height());
    QRegion region;
    region.setRects(rects.constData(), rects.size());
    return region;
}

void TranslucentWindowMask::apply(QWidget *window)
{
    // A look asked for by parts shown meanwhile is this one: a window's
    // parts are shown just before the window itself.
    window->setProperty(kPendingProperty, QVariant());
    window->setProperty(kSeenForProperty, shapesNeeded());
    if (shapesNeeded()) {
        // A window paints into its mask only, at the mask's corner: the
        // earlier shape goes first, so a grown window is read whole.
        if (window->property(kShapedProperty).toBool())
            window->clearMask();
        const QRegion painted = paintedRegion(window);
        // A window that paints nothing opaque keeps its whole area, rather
        // than vanishing.
        const bool shaped = !painted.isEmpty();
        if (shaped)
            window->setMask(painted);
        window->setProperty(kShapedProperty, shaped ? QVariant(true) : QVariant());
    } else if (window->property(kShapedProperty).toBool()) {
        window->clearMask();
        window->setProperty(kShapedProperty, QVariant());
    }
}

void TranslucentWindowMask::followCompositor()
{
    const bool needed = shapesNeeded();
    bool anyOpen = false;
    const QWidgetList windows = QApplication::topLevelWidgets();
    for (QWidget *window : windows) {
        if (!isTranslucentWindow(window) || !window->isVisible())
            continue;
        anyOpen = true;
        const QVariant seenFor = window->property(kSeenForProperty);
        if (!seenFor.isValid() || seenFor.toBool() != needed)
            apply(window);
    }
    if (!anyOpen)
        m_compositorWatch.stop();
}

void TranslucentWindowMask::applyLater(QWidget *window)
{
    if (window->property(kPendingProperty).toBool())
        return;
    window->setProperty(kPendingProperty, true);
    QTimer::singleShot(0, this, [this, guard = QPointer<QWidget>(window)] {
        // Gone, or shaped since it was asked for.
        if (!guard || !guard->property(kPendingProperty).toBool())
            return;
        guard->setProperty(kPendingProperty, QVariant());
        if (guard->isVisible() && isTranslucentWindow(guard))
            apply(guard);
    });
}

bool TranslucentWindowMask::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type type = event->type();
    if ((type == QEvent::Show || type == QEvent::Hide || type == QEvent::Resize) && watched->isWidgetType()) {
        auto *widget = static_cast<QWidget *>(watched);
        if (isTranslucentWindow(widget)) {
            if (type == QEvent::Show || (type == QEvent::Resize && widget->isVisible())) {
                apply(widget);
                // Only an X11 desktop's compositor comes and goes.
                if (!m_compositorWatch.isActive() && QX11Info::isPlatformX11())
                    m_compositorWatch.start();
            }
        } else if (type != QEvent::Resize && !widget->isWindow()) {
            // A part shown or hidden inside an open window changes what the
            // window paints: a loading cover over the whole dialog, shadow
            // included, that goes once the answer is in, or a part standing
            // beside the body. Looked at once the events in hand are done,
            // so that many parts coming up together cost one look.
            QWidget *window = widget->window();
            if (isTranslucentWindow(window) && window->isVisible())
                applyLater(window);
        }
    }
    return QObject::eventFilter(watched, event);
}
