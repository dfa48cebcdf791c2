// The main window's background: a picture skin, a colour skin or the
// member's own picture stretched over the window, and the window's opacity.

#include "window/mainwidget.h"

#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QtConcurrent>

#include "database/databasemanager.h"
#include "utility/entity_setting.h"
#include "utility/globalvariables.h"
#include "widgets/picturepreload.h"
#include "widgets/skinbackground.h"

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
    m_backgroundLoad = QtConcurrent::run([path] { return PicturePreload::readyForPixmap(QImage(path)); });
    m_backgroundPending = true;
    m_background = QPixmap();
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
        m_background = QPixmap::fromImage(m_backgroundLoad.result(), Qt::NoOpaqueDetection);
        m_backgroundLoad = QFuture<QImage>();
        m_backgroundPending = false;
    }
    if (!m_background.isNull())
        painter.drawPixmap(QRect(0, 0, width(), height()), m_background, m_background.rect());
    const int opacity = GlobalVariables::systemSetting ? GlobalVariables::systemSetting->opacity : 0;
    const qreal level = qreal(float(100 - qBound(0, opacity, 100)) / 100.0f);
    if (!qFuzzyCompare(windowOpacity(), level))
        setWindowOpacity(level);
}
