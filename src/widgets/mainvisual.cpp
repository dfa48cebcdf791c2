#include "widgets/mainvisual.h"

#include <QActionGroup>
#include <QImage>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QSettings>
#include <QTimer>

#include <cstring>

#include "qmmp.h"
#include "soundcore.h"
#include "widgets/analyzer.h"
#include "widgets/scope.h"
#include "widgets/skin.h"

namespace {
const int kCellsWide = 76;
const int kCellsHigh = 16;
const int kIntervalMs = 25;
const QSize kPictureSize(380, 80);

// The smallest rectangle that holds every pixel in which two frames differ,
// looked for only inside area; a null rectangle when they agree there.
QRect changedArea(const QImage &before, const QImage &after, const QRect &area)
{
    if (before.size() != after.size() || before.format() != after.format() || before.depth() != 32)
        return area;
    const QRect shown = area & after.rect();
    if (shown.isEmpty())
        return QRect();
    int top = -1, bottom = -1, left = shown.right() + 1, right = shown.left() - 1;
    const size_t rowBytes = size_t(shown.width()) * sizeof(quint32);
    for (int y = shown.top(); y <= shown.bottom(); ++y) {
        const auto *was = reinterpret_cast<const quint32 *>(before.constScanLine(y));
        const auto *is = reinterpret_cast<const quint32 *>(after.constScanLine(y));
        // Most rows are alike: compared whole first, searched from both ends
        // only when they differ.
        if (std::memcmp(was + shown.left(), is + shown.left(), rowBytes) == 0)
            continue;
        int x = shown.left();
        while (was[x] == is[x])
            ++x;
        left = qMin(left, x);
        x = shown.right();
        while (was[x] == is[x])
            --x;
        right = qMax(right, x);
        if (top < 0)
            top = y;
        bottom = y;
    }
    return top < 0 ? QRect() : QRect(QPoint(left, top), QPoint(right, bottom));
}

// The picture (premultiplied ARGB, as the panel keeps it) squeezed into
// folded's rows, each the brightest of the picture rows it stands for. The
// bars are steps of one-pixel lines five rows apart: a smooth squeeze would
// average each line with the gaps around it and leave a low panel's bars a
// faint haze. Only the part of folded that area of the picture lands in is
// folded anew.
void foldRows(const QImage &picture, QImage &folded, const QRect &area)
{
    const QRect part = area & QRect(0, 0, qMin(picture.width(), folded.width()), picture.height());
    if (part.isEmpty())
        return;
    const int rows = folded.height();
    const int left = part.left();
    const size_t rowBytes = size_t(part.width()) * sizeof(QRgb);
    for (int r = 0; r < rows; ++r) {
        const int first = r * picture.height() / rows;
        const int last = qMax(first, (r + 1) * picture.height() / rows - 1);
        if (last < part.top() || first > part.bottom())
            continue;
        auto *out = reinterpret_cast<QRgb *>(folded.scanLine(r));
        std::memcpy(out + left, reinterpret_cast<const QRgb *>(picture.constScanLine(first)) + left, rowBytes);
        for (int y = first + 1; y <= last; ++y) {
            const auto *in = reinterpret_cast<const QRgb *>(picture.constScanLine(y));
            for (int x = left; x <= part.right(); ++x) {
                if (qAlpha(in[x]) > qAlpha(out[x]))
                    out[x] = in[x];
            }
        }
    }
}

// Where a rectangle of a picture of pictureSize lands when the picture is
// drawn over the whole of widgetRect, with a pixel of room for smoothing.
// A picture folded to a lower panel is drawn row for row: there the rows
// are exactly the folded rows the area's picture rows fall in. The player
// bar's position slider lies over the panel's lowest row, and repaints
// with every repaint that reaches it.
QRect shownArea(const QRect &area, const QSize &pictureSize, const QRect &widgetRect)
{
    if (pictureSize == widgetRect.size() || pictureSize.isEmpty())
        return area;
    const qreal sx = widgetRect.width() / qreal(pictureSize.width());
    const qreal sy = widgetRect.height() / qreal(pictureSize.height());
    const QRectF scaled(area.x() * sx, area.y() * sy, area.width() * sx, area.height() * sy);
    QRect shown = scaled.toAlignedRect().adjusted(-1, -1, 1, 1);
    const int rows = widgetRect.height();
    if (rows < pictureSize.height()) {
        // Folded row r stands for the picture rows from r * h / rows on, as
        // foldRows() reads them.
        const int h = pictureSize.height();
        int top = -1, bottom = -1;
        for (int r = 0; r < rows; ++r) {
            const int first = r * h / rows;
            const int last = qMax(first, (r + 1) * h / rows - 1);
            if (last >= area.top() && first <= area.bottom()) {
                if (top < 0)
                    top = r;
                bottom = r;
            }
        }
        if (top < 0)
            return QRect();
        shown.setTop(widgetRect.top() + top);
        shown.setBottom(widgetRect.top() + bottom);
    }
    return shown & widgetRect;
}
}

MainVisual::MainVisual(QWidget *parent)
    : Visual(parent, Qt::WindowFlags())
    , m_skin(Skin::instance())
{
    std::fill(m_buffer, m_buffer + 512, 0.0f);
    // Painted whole by paintEvent once the ground is kept; see-through until
    // then.
    setAttribute(Qt::WA_OpaquePaintEvent, false);
    watchParents();
    connect(m_skin, &Skin::skinChanged, this, &MainVisual::readSettings);
    m_timer = new QTimer(this);
    connect(m_timer, &QTimer::timeout, this, &MainVisual::timeout);
    createMenu();
    readSettings();
}

MainVisual::~MainVisual()
{
    writeSettings();
    delete m_renderer;
    m_renderer = nullptr;
}

bool MainVisual::isRefreshing() const
{
    return m_timer->isActive();
}

void MainVisual::start()
{
    m_running = true;
    // A pause keeps the display running (the bars stay as they were), but
    // no samples flow: the timer rests until the sound goes on.
    if (SoundCore *core = SoundCore::instance())
        connect(core, &SoundCore::stateChanged, this, &MainVisual::syncTimer, Qt::UniqueConnection);
    syncTimer();
}

void MainVisual::stop()
{
    m_running = false;
    m_timer->stop();
    if (m_renderer)
        m_renderer->clear();
    m_picture = m_background;
    m_unfolded = m_picture.rect();
    update();
}

void MainVisual::syncTimer()
{
    const SoundCore *core = SoundCore::instance();
    const bool paused = core && core->state() == Qmmp::Paused;
    // A running timer is left to run: a state change while playing (the
    // end of buffering) would otherwise delay the next frame.
    if (m_renderer && m_running && !paused && isVisible()) {
        if (!m_timer->isActive())
            m_timer->start();
    } else {
        m_timer->stop();
    }
}

void MainVisual::timeout()
{
    if (!m_renderer)
        return;
    if (!takeData(m_buffer, nullptr))
        return; // no new samples: the picture stays as it is
    // Nor is anything drawn when the renderer would draw the picture as it
    // is (its state is reset with every new picture).
    if (!m_renderer->process(m_buffer))
        return;
    // The new frame is drawn beside the last one, which it is compared with,
    // into the picture the frame before last used: forty new pictures a
    // second would each be allocated and copied. The background is all
    // see-through: cleared, not copied.
    if (m_frame.size() != m_background.size() || m_frame.format() != m_background.format())
        m_frame = QImage(m_background.size(), m_background.format());
    m_frame.fill(Qt::transparent);
    {
        QPainter painter(&m_frame);
        m_renderer->draw(&painter);
    }
    // A repaint here also repaints whatever lies above the panel (the
    // position slider over its lowest row), and beneath it while it paints
    // see-through, forty times a second: only the pixels of the panel that
    // changed are repainted, and nothing when the frame is the same (bars
    // moving below what the panel shows).
    const QRect changed = changedArea(m_picture, m_frame, m_frame.rect());
    m_picture.swap(m_frame);
    m_unfolded |= changed;
    // Taken before the frame is shown. What the see-through panel showed so
    // far stays right: only the changed part is repainted, now opaque.
    if (m_groundStale)
        takeGround();
    if (!changed.isEmpty())
        update(shownArea(changed, m_picture.size(), rect()));
}

void MainVisual::refreshGround()
{
    if (m_groundStale)
        return;
    m_groundStale = true;
    m_ground = QPixmap();
    setAttribute(Qt::WA_OpaquePaintEvent, false);
    update();
}

void MainVisual::refreshGrounds(QWidget *window)
{
    if (!window)
        return;
    const QList<MainVisual *> panels = window->findChildren<MainVisual *>();
    for (MainVisual *panel : panels)
        panel->refreshGround();
}

void MainVisual::takeGround()
{
    QWidget *top = window();
    const QRect area(mapTo(top, QPoint(0, 0)), size());
    const qreal ratio = devicePixelRatioF();
    QPixmap ground(area.size() * ratio);
    ground.setDevicePixelRatio(ratio);
    // A see-through window starts from nothing, as its backing store does.
    ground.fill(Qt::transparent);

    // Painted as the window paints that place, stopping at the panel: from
    // the window down to the panel's parent, each one's own painting, then
    // its children stacked beneath the next one down with all they hold.
    // What is stacked above the panel (the position slider's top row) paints
    // over it anyway and is left out.
    QList<QWidget *> line;
    for (QWidget *w = this; w; w = w->isWindow() ? nullptr : w->parentWidget())
        line.prepend(w);
    const auto paintPart = [&](QWidget *w, QWidget::RenderFlags flags) {
        const QPoint at = w->mapTo(top, QPoint(0, 0));
        const QRect part = area.translated(-at) & w->rect();
        if (part.isEmpty())
            return;
        w->render(&ground, part.topLeft() + at - area.topLeft(), QRegion(part), flags);
    };
    for (int i = 0; i + 1 < line.size(); ++i) {
        QWidget *w = line.at(i);
        paintPart(w, i == 0 ? QWidget::DrawWindowBackground : QWidget::RenderFlags());
        const QObjectList &children = w->children();
        for (QObject *child : children) {
            if (child == line.at(i + 1))
                break;
            QWidget *beneath = child->isWidgetType() ? static_cast<QWidget *>(child) : nullptr;
            if (beneath && !beneath->isWindow() && beneath->isVisible())
                paintPart(beneath, QWidget::DrawChildren);
        }
    }
    m_ground = ground;
    m_groundStale = false;
    setAttribute(Qt::WA_OpaquePaintEvent, true);
}

void MainVisual::watchParents()
{
    for (const QPointer<QWidget> &parent : qAsConst(m_watchedParents)) {
        if (parent)
            parent->removeEventFilter(this);
    }
    m_watchedParents.clear();
    // The panel's own moves, resizes and new parents too.
    installEventFilter(this);
    for (QWidget *parent = parentWidget(); parent; parent = parent->parentWidget()) {
        parent->installEventFilter(this);
        m_watchedParents.append(parent);
        if (parent->isWindow())
            break;
    }
}

bool MainVisual::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::Resize:
    case QEvent::PaletteChange:
    case QEvent::StyleChange:
        refreshGround();
        break;
    case QEvent::Move:
        // The window's place on the screen changes nothing beneath the
        // panel; a parent's place in it does.
        if (!(watched->isWidgetType() && static_cast<QWidget *>(watched)->isWindow()))
            refreshGround();
        break;
    case QEvent::ParentChange:
        refreshGround();
        // Not while the event passes the filters being changed.
        QMetaObject::invokeMethod(this, [this] { watchParents(); }, Qt::QueuedConnection);
        break;
    default:
        break;
    }
    return Visual::eventFilter(watched, event);
}

void MainVisual::paintEvent(QPaintEvent *event)
{
    QPainter painter(this);
    if (!m_groundStale) {
        const QRect area = event->rect();
        const qreal ratio = m_ground.devicePixelRatioF();
        painter.drawPixmap(area, m_ground,
                           QRectF(area.x() * ratio, area.y() * ratio, area.width() * ratio, area.height() * ratio)
                               .toAlignedRect());
    }
    if (m_picture.size() == size()) {
        painter.drawImage(0, 0, m_picture);
        return;
    }
    // A panel smaller than the picture (the player bar's) shows the whole
    // picture scaled into it: drawn at its own size, the bars' feet would
    // lie below the panel and only the tallest tops show, as loose marks.
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    if (height() < m_picture.height()) {
        const QSize folded(m_picture.width(), height());
        if (m_folded.size() != folded) {
            m_folded = QImage(folded, QImage::Format_ARGB32_Premultiplied);
            m_unfolded = m_picture.rect();
        }
        // The frames fold only what they changed; the rest of the folded
        // picture is kept from the paints before.
        foldRows(m_picture, m_folded, m_unfolded);
        m_unfolded = QRect();
        painter.drawImage(rect(), m_folded);
    } else {
        painter.drawImage(rect(), m_picture);
    }
}

void MainVisual::showEvent(QShowEvent *event)
{
    Visual::showEvent(event);
    syncTimer();
}

void MainVisual::hideEvent(QHideEvent *event)
{
    Visual::hideEvent(event);
    m_timer->stop();
}

void MainVisual::setRenderer(VisualBase *renderer)
{
    m_timer->stop();
    delete m_renderer;
    m_renderer = renderer;
    syncTimer();
}

void MainVisual::switchOff()
{
    m_timer->stop();
    delete m_renderer;
    m_renderer = nullptr;
    m_picture.fill(Qt::transparent);
    m_unfolded = m_picture.rect();
    update();
}

void MainVisual::createMenu()
{
    m_menu = new QMenu(this);
    QMenu *visMode = m_menu->addMenu(QStringLiteral("频谱开启"));
    m_onOffGroup = new QActionGroup(this);
    m_onOffGroup->setExclusive(true);
    QAction *on = visMode->addAction(QStringLiteral("开启"));
    on->setCheckable(true);
    on->setData(QStringLiteral("Analyzer"));
    m_onOffGroup->addAction(on);
    QAction *off = visMode->addAction(QStringLiteral("关闭"));
    off->setCheckable(true);
    off->setData(QStringLiteral("Off"));
    m_onOffGroup->addAction(off);

    QMenu *analyzerType = m_menu->addMenu(QStringLiteral("视觉效果"));
    analyzerType->addSeparator();
    m_effectGroup = new QActionGroup(this);
    QAction *dots = analyzerType->addAction(QStringLiteral("点状"));
    dots->setCheckable(true);
    dots->setData(0);
    m_effectGroup->addAction(dots);
    QAction *lines = analyzerType->addAction(QStringLiteral("线条"));
    lines->setCheckable(true);
    lines->setData(1);
    m_effectGroup->addAction(lines);

    // Store the check marks first, then rebuild the display from them.
    connect(m_menu, &QMenu::triggered, this, &MainVisual::writeSettings);
    connect(m_menu, &QMenu::triggered, this, &MainVisual::readSettings);
}

void MainVisual::readSettings()
{
    QSettings settings(Qmmp::configFile(), QSettings::IniFormat);
    settings.beginGroup(QStringLiteral("Skinned"));
    const QString visType = settings.value(QStringLiteral("vis_type"), QStringLiteral("Analyzer")).toString();
    if (!m_menuInitialised) {
        m_menuInitialised = true;
        const QList<QAction *> modes = m_onOffGroup->actions();
        for (QAction *action : modes) {
            if (action->data().toString() == visType)
                action->setChecked(true);
        }
        const int analyzerType = settings.value(QStringLiteral("vis_analyzer_type"), 1).toInt();
        const QList<QAction *> types = m_effectGroup->actions();
        for (QAction *action : types) {
            if (action->data().toInt() == analyzerType)
                action->setChecked(true);
        }
    }
    settings.endGroup();

    m_cellSize = 5;
    m_background = QImage(kPictureSize, QImage::Format_ARGB32_Premultiplied);
    m_background.fill(Qt::transparent);
    m_picture = m_background;
    m_unfolded = m_picture.rect();
    m_timer->setInterval(kIntervalMs);

    if (visType == QLatin1String("Analyzer"))
        setRenderer(new mainvisual::Analyzer);
    else
        switchOff();

    resize(kCellsWide * m_cellSize, kCellsHigh * m_cellSize);
    update();
}

void MainVisual::writeSettings()
{
    QSettings settings(Qmmp::configFile(), QSettings::IniFormat);
    settings.beginGroup(QStringLiteral("Skinned"));
    QAction *type = m_effectGroup->checkedAction();
    settings.setValue(QStringLiteral("vis_analyzer_type"), type ? type->data().toInt() : 1);
    QAction *mode = m_onOffGroup->checkedAction();
    settings.setValue(QStringLiteral("vis_type"), mode ? mode->data().toString() : QStringLiteral("Off"));
}

void MainVisual::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::RightButton) {
        m_menu->exec(event->globalPos());
        return;
    }

    m_picture = m_background;
    m_unfolded = m_picture.rect();
    if (!m_renderer)
        setRenderer(new mainvisual::Analyzer);
    else if (m_renderer->kindName() == QLatin1String("Analyzer"))
        setRenderer(new mainvisual::Scope);
    else
        switchOff();

    // The oscilloscope has no menu item: the marks stay and the stored
    // choice remains "Analyzer".
    const QString kind = m_renderer ? m_renderer->kindName() : QStringLiteral("Off");
    const QList<QAction *> modes = m_onOffGroup->actions();
    for (QAction *action : modes) {
        if (action->data().toString() == kind) {
            action->setChecked(true);
            break;
        }
    }
    writeSettings();
}
