// The main window's background: a picture skin, a colour skin or the
// member's own picture stretched over the window, and the window's opacity.

#include "window/mainwidget.h"

#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QtConcurrent>

#include <cmath>

#include "database/databasemanager.h"
#include "utility/entity_setting.h"
#include "utility/globalvariables.h"
#include "widgets/mainvisual.h"
#include "widgets/picturepreload.h"
#include "widgets/skinbackground.h"
#include "window/mainleftmiddlewidget.h"
#include "window/mainleftwidget.h"
#include "window/mainrighttopwidget.h"
#include "window/mainrightwidget.h"

namespace {
void storeSkinName(const QString &skinName)
{
    if (GlobalVariables::g_databaseManager)
        GlobalVariables::g_databaseManager->updateSetting_Field(QStringLiteral("skin_name"), skinName);
    if (GlobalVariables::systemSetting)
        GlobalVariables::systemSetting->skin_name = skinName;
}
} // namespace

void MainWidget::changeSkin(QString skin_name)
{
    storeSkinName(skin_name);
    showSkin(skin_name);
}

void MainWidget::showSkin(const QString &skin_name)
{
    // A thumbnail of the member's own picture: the full picture stored with it.
    setBackgroundPicture(skinBackgroundPicture(skin_name));
}

void MainWidget::changeColorSkin(QString skin_name)
{
    storeSkinName(skin_name);
    setBackgroundPicture(QStringLiteral("%0_big").arg(skin_name));
}

void MainWidget::setBackgroundPicture(const QString &path)
{
    m_backgroundPicture = path;
    // Decoded on the pool (a picture as large as the window takes a while);
    // the next paint takes the result, waiting for it only if it must.
    // The job reads nothing of the window. The picture is made ready for a
    // pixmap there, so that taking it in on the GUI thread neither scans nor
    // copies it.
    m_backgroundLoad = QtConcurrent::run([path] {
        BackgroundLoad load;
        load.picture = PicturePreload::readyForPixmap(QImage(path));
        load.cells = SkinShade::cells(load.picture);
        return load;
    });
    m_backgroundPending = true;
    m_background = QPixmap();
    m_backgroundCells = QImage();
    m_bandShadeRows = -1;
    m_paneShadeCells = QRect();
    // The spectrum keeps a copy of the picture beneath it.
    MainVisual::refreshGrounds(this);
    update();
}

void MainWidget::changeSkinOpacity(int opacity)
{
    if (GlobalVariables::g_databaseManager)
        GlobalVariables::g_databaseManager->updateSetting_Field(QStringLiteral("opacity"), QString::number(opacity));
    if (GlobalVariables::systemSetting)
        GlobalVariables::systemSetting->opacity = opacity;
    update();
}

void MainWidget::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::white);
    if (m_backgroundPending) {
        const BackgroundLoad load = m_backgroundLoad.result();
        m_background = QPixmap::fromImage(load.picture, Qt::NoOpaqueDetection);
        m_backgroundCells = load.cells;
        m_bandShadeRows = -1;
        m_paneShadeCells = QRect();
        m_backgroundLoad = QFuture<BackgroundLoad>();
        m_backgroundPending = false;
    }
    if (!m_background.isNull()) {
        painter.drawPixmap(QRect(0, 0, width(), height()), m_background, m_background.rect());
        shadeTitleBand(painter);
        shadeListPane(painter);
    }
    const int opacity = GlobalVariables::systemSetting ? GlobalVariables::systemSetting->opacity : 0;
    const qreal level = qreal(float(100 - qBound(0, opacity, 100)) / 100.0f);
    if (!qFuzzyCompare(windowOpacity(), level))
        setWindowOpacity(level);
}

void MainWidget::shadeTitleBand(QPainter &painter)
{
    // The window's captions and buttons (title, sign-in, menu, minimise,
    // close) are white on the band of the skin behind the account bar. A
    // light colour or picture there is darkened just enough for them to
    // stand out; a dark skin is drawn as it is.
    const QWidget *bar = m_rightWidget ? m_rightWidget->topWidget() : nullptr;
    if (!bar || m_backgroundCells.isNull() || height() <= 0)
        return;
    const int band = bar->mapTo(this, QPoint(0, bar->height())).y();
    if (band <= 0)
        return;
    const int rows = qBound(1, int(std::ceil(qreal(band) * m_backgroundCells.height() / height())),
                            m_backgroundCells.height());
    if (m_bandShadeRows != rows) {
        m_bandShadeRows = rows;
        m_bandShade = SkinShade::bandShade(m_backgroundCells, rows);
    }
    if (m_bandShade > 0)
        painter.fillRect(QRect(0, 0, width(), band), QColor(0, 0, 0, m_bandShade));
}

void MainWidget::shadeListPane(QPainter &painter)
{
    // The lower pane of the left column (the local lists, the tab strip and
    // the pages beside them) writes its texts straight on the skin under its
    // own veil. Where the skin is light there, even with the veil, it is
    // darkened just enough for the pane's dimmest text to stand out 3 to 1
    // (aimed a little higher: the thin strokes of small antialiased text
    // never quite reach its colour); a dark skin is drawn as it is.
    const MainLeftMiddleWidget *pane = m_leftWidget ? m_leftWidget->middleWidget() : nullptr;
    if (!pane || !pane->isVisible() || m_backgroundCells.isNull())
        return;
    const QRect area(pane->mapTo(this, QPoint(0, 0)), pane->size());
    const QRect cells = SkinShade::cellsUnder(m_backgroundCells, size(), area);
    if (cells.isEmpty())
        return;
    if (m_paneShadeCells != cells) {
        m_paneShadeCells = cells;
        m_paneShade = SkinShade::areaShade(m_backgroundCells, cells,
                                           SkinShade::groundFor(MainLeftMiddleWidget::dimmestText(), 3.2),
                                           MainLeftMiddleWidget::kVeil);
    }
    if (m_paneShade > 0)
        painter.fillRect(area, QColor(0, 0, 0, m_paneShade));
}
