#include "account/memberanswer.h"

#include <QPainter>
#include <QPixmap>
#include <QVariant>
#include <QWidget>

#include "database/databasemanager.h"
#include "service/parser_login.h"
#include "utility/entity_setting.h"
#include "utility/globalvariables.h"
#include "widgets/globalwidgets.h"
#include "webview/webpagedialog.h"
#include "widgets/popupwidget.h"

namespace MemberAnswer {

QSharedPointer<Entity_Userinfo> fetch(const QString &address)
{
    parser_login reader;
    return QSharedPointer<Entity_Userinfo>(reader.startParser(address));
}

void signIn(const Entity_Userinfo &answer, bool remember)
{
    *GlobalVariables::currentUserInfo = answer;

    Entity_Setting *setting = GlobalVariables::systemSetting;
    setting->currentuser_name = answer.HYname;
    setting->password = answer.HYpwd;
    setting->autologin = remember ? 1 : 0;

    DatabaseManager *store = GlobalVariables::g_databaseManager;
    if (!store)
        return;
    const QString kept = remember ? answer.HYpwd : QString();
    if (!store->insertAccount(answer.HYname, kept))
        store->updateAccount(answer.HYname, kept);
    store->updateScript({{QStringLiteral("currentuser_name"), QVariant(answer.HYname)},
                         {QStringLiteral("password"), QVariant(kept)},
                         {QStringLiteral("autologin"), QVariant(remember ? 1 : 0)}});
}

void toast(const QString &text)
{
    if (PopupWidget *popup = GlobalVariables::g_PopupWidget)
        popup->showMetaData(text);
}

void paintBackground(QWidget *dialog)
{
    const QString skin = GlobalVariables::systemSetting ? GlobalVariables::systemSetting->skin_name : QString();
    const QPixmap picture(WebPageDialog::backgroundPictureFor(skin));
    QPainter painter(dialog);
    painter.setPen(Qt::NoPen);
    if (!picture.isNull())
        painter.drawPixmap(QRect(6, 6, dialog->width() - 12, dialog->height() - 12), picture, picture.rect());
    painter.fillRect(QRect(QPoint(6, 35), QPoint(dialog->width() - 7, dialog->height() - 7)), Qt::white);
}

} // namespace MemberAnswer
