#include "account/memberanswer.h"

#include <QHBoxLayout>
#include <QLabel>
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
#include "widgets/pushbutton.h"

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

QHBoxLayout *titleRow(QWidget *dialog, const QString &title, const QMargins &margins, QFont *font)
{
    auto *titleLabel = new QLabel(title);
    *font = titleLabel->font();
    font->setPixelSize(12);
    titleLabel->setFont(*font);
    titleLabel->setStyleSheet(QStringLiteral("color:white;"));
    titleLabel->setFixedHeight(25);

    auto *logo = new QLabel;
    logo->setFixedSize(16, 16);
    logo->setScaledContents(true);
    logo->setPixmap(QPixmap(QStringLiteral(":/sysButton/logo_header")));

    auto *closeButton = new PushButton;
    closeButton->setPicName(QStringLiteral(":/sysButton/close"));
    closeButton->setFocusPolicy(Qt::NoFocus);
    QObject::connect(closeButton, &PushButton::clicked, dialog, &QWidget::close);

    auto *row = new QHBoxLayout;
    row->setSpacing(5);
    row->setContentsMargins(margins);
    row->addWidget(logo, 0, Qt::AlignVCenter);
    row->addWidget(titleLabel, 0, Qt::AlignVCenter);
    row->addStretch();
    row->addWidget(closeButton, 0, Qt::AlignTop);
    return row;
}

} // namespace MemberAnswer
