// The main window's background: a picture skin, a colour skin or the
// member's own picture stretched over the window, and the window's opacity.

#include "window/mainwidget.h"

#include <QPainter>
#include <QPixmap>
#include <QRegularExpression>

#include "database/databasemanager.h"
#include "utility/entity_setting.h"
#include "utility/globalvariables.h"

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
    if (skin_name.contains(QLatin1String(":/skin"))) {
        m_backgroundPicture = QStringLiteral("%0_big").arg(skin_name);
    } else {
        // A thumbnail of the member's own picture names the full picture.
        m_backgroundPicture = skin_name;
        m_backgroundPicture.replace(QRegularExpression(QStringLiteral("thumbnail_")), QString());
    }
    update();
}

void MainWidget::changeColorSkin(QString skin_name)
{
    storeSkinName(skin_name);
    m_backgroundPicture = QStringLiteral("%0_big").arg(skin_name);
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
    const QPixmap picture(m_backgroundPicture);
    if (!picture.isNull())
        painter.drawPixmap(QRect(0, 0, width(), height()), picture, picture.rect());
    const int opacity = GlobalVariables::systemSetting ? GlobalVariables::systemSetting->opacity : 0;
    const qreal level = qreal(float(100 - qBound(0, opacity, 100)) / 100.0f);
    if (!qFuzzyCompare(windowOpacity(), level))
        setWindowOpacity(level);
}
