/*
 * Takes a member answer from the service to the session, the settings in memory and the database,
 * and builds the widgets the two member dialogs have in common. The data path has two halves:
 * fetch() is the part for a pool thread and only reads, while signIn() writes shared records once
 * a dialog has accepted the answer. The builders keep no state; what a dialog needs later, the
 * font and the two partner buttons, comes back through pointer arguments.
 */
#include "account/memberanswer.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QVariant>
#include <QWidget>

#include "database/databasemanager.h"
#include "service/parser_login.h"
#include "utility/entity_setting.h"
#include "utility/globalvariables.h"
#include "utility/membersession.h"
#include "widgets/globalwidgets.h"
#include "webview/webpagedialog.h"
#include "widgets/pushbutton.h"
#include "widgets/skinbackground.h"

namespace MemberAnswer {

QSharedPointer<Entity_Userinfo> fetch(const QString &address)
{
    // The parser lives on this call's stack, so requests running at the same time share none. The
    // shared pointer takes over the object startParser() returns, and a null result stays a null
    // pointer for the caller to test.
    parser_login reader;
    return QSharedPointer<Entity_Userinfo>(reader.startParser(address));
}

void signIn(const Entity_Userinfo &answer, bool remember)
{
    MemberSession::instance()->signIn(answer);

    // Memory gets the real password whatever remember says, as this run may still need it; only
    // the stored copies below depend on the choice.
    Entity_Setting *setting = GlobalVariables::systemSetting;
    setting->currentuser_name = answer.HYname;
    setting->password = answer.HYpwd;
    setting->autologin = remember ? 1 : 0;

    DatabaseManager *store = GlobalVariables::g_databaseManager;
    // Without a database the member is still signed in for this run; nothing is kept for the next
    // start.
    if (!store)
        return;
    // With remember off an empty password is written rather than the write being skipped, so one
    // stored by an earlier sign-in is overwritten.
    const QString kept = remember ? answer.HYpwd : QString();
    if (!store->insertAccount(answer.HYname, kept))
        store->updateAccount(answer.HYname, kept);
    store->updateScript({{QStringLiteral("currentuser_name"), QVariant(answer.HYname)},
                         {QStringLiteral("password"), QVariant(kept)},
                         {QStringLiteral("autologin"), QVariant(remember ? 1 : 0)}});
}

void paintBackground(QWidget *dialog)
{
    const QString skin = GlobalVariables::systemSetting ? GlobalVariables::systemSetting->skin_name : QString();
    paintDialogGround(dialog, skinBackgroundPicture(skin), 35);
}

QHBoxLayout *titleRow(QWidget *dialog, const QString &title, const QMargins &margins, QFont *font)
{
    auto *titleLabel = new QLabel(title);
    *font = titleLabel->font();
    // The size is set on the copy handed back through font, so the caller must call this before
    // building anything that uses that font.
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

QWidget *partnerStrip(const QFont &font, Qt::FocusPolicy buttonFocus, QPushButton **qq, QPushButton **weixin)
{
    auto *strip = new QWidget;
    strip->setFixedSize(400, 42);
    strip->setAttribute(Qt::WA_StyledBackground);
    // The rule has no selector, so it reaches the child widgets too and the label shows the same
    // colour as the strip.
    strip->setStyleSheet(QStringLiteral("background-color:#c4d5e5"));

    auto *text = new QLabel(QStringLiteral("使用合作网站登录："));
    text->setFont(font);
    const auto button = [buttonFocus](const QString &style) {
        auto *b = new QPushButton;
        b->setFixedSize(97, 27);
        b->setCursor(Qt::PointingHandCursor);
        b->setFocusPolicy(buttonFocus);
        b->setStyleSheet(style);
        return b;
    };
    // The picture fills the button; focused, a ring is drawn over its edge
    // and the picture stays where it is.
    const QString focusRing = QStringLiteral(
        "QPushButton:focus{border:2px solid #0b3c6e;border-radius:3px;background-origin:border;background-clip:border;}");
    *qq = button(QStringLiteral("QPushButton{background-image:url(:/dialogui/qq_login1);background-repeat:none; border:none;}")
                 + focusRing);
    *weixin = button(QStringLiteral("QPushButton{background-image:url(:/dialogui/weixin_login1);background-repeat:none;border:none;}")
                     + focusRing);

    auto *layout = new QHBoxLayout(strip);
    layout->addStretch();
    layout->addWidget(text);
    layout->addSpacing(5);
    layout->addWidget(*qq);
    layout->addSpacing(5);
    layout->addWidget(*weixin);
    layout->addStretch();
    return strip;
}

} // namespace MemberAnswer
