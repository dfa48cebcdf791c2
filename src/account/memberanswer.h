#pragma once

#include <QSharedPointer>
#include <QString>

#include "utility/entity_userinfo.h"

class QFont;
class QHBoxLayout;
class QMargins;
class QPainter;
class QPushButton;
class QWidget;

// What the sign-in and registration dialogs share: the request of a member
// answer, taking an accepted answer in, the title band and the
// partner sign-in strip.
namespace MemberAnswer {

// The job of a pool thread: asks the service at address (which carries the
// password: it is never logged) and reads the answer; null when no answer
// came back.
QSharedPointer<Entity_Userinfo> fetch(const QString &address);

// Signs the member of an accepted answer in: the answer is copied into the
// one member record, and the settings record in memory takes the name and
// password for this run. With remember set the password is kept for the
// next start (the remembered account and the settings row hold it, and the
// row signs the member in automatically); without it the remembered
// account and the row keep the name only, with an empty password, and
// automatic sign-in is off.
void signIn(const Entity_Userinfo &answer, bool remember);

// The background of the two dialogs: the skin picture as the band behind
// the title row, a white body below it.
void paintBackground(QWidget *dialog);

// The title row of the two dialogs: logo, title and a close button that
// closes dialog. font takes the title's font (12 px), which the dialogs'
// fields use too.
QHBoxLayout *titleRow(QWidget *dialog, const QString &title, const QMargins &margins, QFont *font);

// The strip below the form: "使用合作网站登录：" and the QQ and WeChat
// buttons, which qq and weixin take (the dialog connects them). The buttons
// get buttonFocus; both dialogs put them in the Tab chain after the form
// (Qt::TabFocus: a press on one, slid off, leaves the focus and Enter where
// they were).
QWidget *partnerStrip(const QFont &font, Qt::FocusPolicy buttonFocus, QPushButton **qq, QPushButton **weixin);

} // namespace MemberAnswer
