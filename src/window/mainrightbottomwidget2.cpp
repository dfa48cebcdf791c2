/*
 * Builds a thin bar that does two separate jobs: it stops playback after a chosen time, and it
 * sends and counts the on-screen comments of the playing track. For the first, a popup reports a
 * choice, which sets a count-down that a one-second timer wears away until the sound core is
 * stopped. For the second, playback signals keep the current second at hand, and a typed text goes
 * out with that second on a thread of its own, whose answer comes back as a signal. The comment
 * list opens only once a dialog owner has been set.
 */
#include "window/mainrightbottomwidget2.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QPixmap>
#include <QPushButton>
#include <QTimer>

#include <climits>

#include "player/playlistmanager.h"
#include "player/playlistmodel.h"
#include "playback/playlistitem.h"
#include "service/servicequery.h"
#include "soundcore.h"
#include "utility/entity_userinfo.h"
#include "utility/globalvariables.h"
#include "utility/util.h"
#include "web/comment_dialog.h"
#include "web/mainrightmiddlewidget.h"
#include "widgets/dialogowner.h"
#include "widgets/dialogplacement.h"
#include "widgets/globalwidgets.h"
#include "widgets/popupwidget.h"
#include "widgets/pushbutton.h"
#include "service/sendmessagethread.h"
#include "dialogs/timecountdown_dialog.h"

namespace {

using GlobalVariables::toast;

// Shown whenever no count-down runs: at the start, after a cancel and after the time is up.
QString idleText()
{
    return QStringLiteral("定时停止");
}

// Marks a choice whose length is in the typed minutes; with other tags the tag itself is the
// number of minutes.
const char kCustomTag[] = "999";

// The count-down of custom minutes as typed: digits only, but of any
// length; a number too large for the count-down holds the longest one it
// can. Text that is no number gives none.
qint64 customSeconds(const QString &minutes)
{
    bool ok = false;
    const qint64 customMinutes = minutes.toLongLong(&ok);
    // The test comes before the multiplication so that the product cannot overflow 64 bits. The
    // result may still exceed an int: 40000000 minutes give 2400000000 seconds, which
    // slotTimeCount cuts to INT_MAX.
    if (ok)
        return customMinutes > INT_MAX ? qint64(INT_MAX) : customMinutes * 60;
    // A row of digits too long even for 64 bits fails to convert and ends here, while an empty
    // text falls through to 0.
    if (!minutes.isEmpty() && minutes.at(0).isDigit())
        return INT_MAX;
    return 0;
}

// Null when the manager, the current list or its current item is absent, so callers must test the
// result.
PlayListItem *playingItem()
{
    PlayListManager *lists = PlayListManager::instance();
    PlayListModel *list = lists ? lists->currentPlayList() : nullptr;
    return list ? list->currentItem() : nullptr;
}

} // namespace

MainRightBottomWidget2::MainRightBottomWidget2(QWidget *parent)
    : QWidget(parent)
    , m_core(SoundCore::instance())
{
    m_sleepTimer = new QTimer(this);
    connect(m_sleepTimer, &QTimer::timeout, this, &MainRightBottomWidget2::updateTimeCount);

    m_countButton = new QPushButton(QStringLiteral("全部弹幕 0"));
    m_countButton->setStyleSheet(QStringLiteral("color:#9b9c9c;background-color:transparent;"));
    m_countButton->setCursor(Qt::PointingHandCursor);
    m_popIcon = new QLabel;
    const QPixmap icon(QStringLiteral(":/sysButton/popicon"));
    m_popIcon->setPixmap(icon);
    m_popIcon->setFixedSize(icon.size());

    m_popButton = new PushButton;
    m_popButton->setPicName(QStringLiteral(":/dialogui/player_dan2"));
    m_messageEdit = new QLineEdit;
    m_messageEdit->setFixedSize(350, 20);
    m_messageEdit->setStyleSheet(
        QStringLiteral("color:white;background-color: rgba(255, 255, 255, 20%); border:1px solid #9b9c9c;"));
    m_sendButton = new QPushButton(QStringLiteral("发送"));
    m_sendButton->setObjectName(QStringLiteral("PopButton"));
    m_sendButton->setFixedSize(50, 20);

    connect(m_sendButton, &QPushButton::clicked, this, &MainRightBottomWidget2::slot_SendMessage_Button);
    connect(m_popButton, &PushButton::clicked, this, &MainRightBottomWidget2::slot_Pop_Button);
    connect(m_countButton, &QPushButton::clicked, this, &MainRightBottomWidget2::slot_PopCount);

    m_popCloseLabel = new QLabel(QStringLiteral("弹幕已关闭"));
    m_popCloseLabel->setStyleSheet(QStringLiteral("color:#9b9c9c;background-color:transparent;"));

    auto *left = new QHBoxLayout;
    left->setContentsMargins(0, 0, 0, 0);
    left->addSpacing(10);
    left->addWidget(m_popButton, 0, Qt::AlignVCenter);
    left->addSpacing(10);
    // A box layout gives hidden widgets no room, so this label and the message field appear at the
    // same place, one at a time.
    left->addWidget(m_popCloseLabel, 0, Qt::AlignVCenter);
    left->addWidget(m_messageEdit, 0, Qt::AlignVCenter);
    left->addSpacing(10);
    left->addWidget(m_sendButton, 0, Qt::AlignVCenter);
    left->addSpacing(30);
    left->addWidget(m_popIcon, 0, Qt::AlignVCenter);
    left->addWidget(m_countButton, 0, Qt::AlignVCenter);
    left->addStretch();

    m_timeButton = new PushButton;
    m_timeButton->setPicName(QStringLiteral(":/dialogui/time_close2"));
    m_timeButton->setFixedSize(25, 25);
    connect(m_timeButton, &PushButton::clicked, this, &MainRightBottomWidget2::slot_Time_Button_Click);
    m_timeLabel = new QLabel(idleText());
    m_timeLabel->setStyleSheet(QStringLiteral("color:#9b9c9c; margin-right:5px;"));

    auto *right = new QHBoxLayout;
    right->setContentsMargins(0, 0, 0, 0);
    right->addStretch();
    right->addWidget(m_timeButton, 0, Qt::AlignRight);
    right->addWidget(m_timeLabel, 0, Qt::AlignRight);

    auto *outer = new QHBoxLayout;
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addLayout(left);
    outer->addStretch();
    outer->addLayout(right);

    // Without a sound core the bar still works as a widget, but the second for comments is not
    // updated and a finished count-down has nothing to stop.
    if (m_core) {
        // A comment is sent at the second shown, a paused seek's too.
        connect(m_core, &SoundCore::elapsedChanged, this, &MainRightBottomWidget2::setTime);
        connect(m_core, &SoundCore::seeked, this, &MainRightBottomWidget2::setTime);
    }

    resize(609, 28);
    // Setting the layout makes this bar the parent of the widgets created above without one. The
    // show() below must come after it, or the label would open as a window of its own.
    setLayout(outer);
    // A child widget paints its palette's window brush only with this switched on. The picture is
    // scaled to the size given to resize() above; on a wider bar the brush repeats it.
    setAutoFillBackground(true);
    QPalette palette;
    palette.setBrush(QPalette::Window,
                     QBrush(QPixmap(QStringLiteral(":/sysButton/bottom_middle"))
                                .scaled(609, 28, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)));
    setPalette(palette);

    // Comments start switched off.
    m_messageEdit->hide();
    m_sendButton->hide();
    m_popIcon->hide();
    m_countButton->hide();
    m_popCloseLabel->show();
}

MainRightBottomWidget2::~MainRightBottomWidget2() = default;

// --- sleep timer ------------------------------------------------------------------

void MainRightBottomWidget2::slot_Time_Button_Click()
{
    auto *popup = DialogOwner::renew(m_sleepPopup, this);
    connect(popup, &timeCountDown_dialog::hideTimeCount, this, &MainRightBottomWidget2::slotTimeCount);
    // The negative offset puts the popup 250 pixels above the top edge of this bar.
    popup->move(mapToGlobal(QPoint(400, -250)));
    popup->show();
    popup->setFocus(Qt::OtherFocusReason);
}

void MainRightBottomWidget2::slotTimeCount(QString tag, QString minutes)
{
    // Closing the popup without a new choice repeats the last one: a running
    // count-down is left alone.
    if (tag == m_lastChoice && tag != QLatin1String(kCustomTag))
        return;
    // The popup reopens on the number typed ("05" as "5"): the same number
    // is the same choice.
    if (tag == m_lastChoice && tag == QLatin1String(kCustomTag)
        && customSeconds(minutes) == customSeconds(m_lastCustomMinutes))
        return;
    // Remembered before the cancel branch, so that a cancel counts as a choice too: after "30" and
    // then "0", another "30" differs from the last choice and starts anew.
    m_lastChoice = tag;
    m_lastCustomMinutes = minutes;

    if (tag.isEmpty() || tag == QLatin1String("0")) {
        m_sleepTimer->stop();
        m_timeLabel->setText(idleText());
        return;
    }

    qint64 seconds = 0;
    if (tag == QLatin1String(kCustomTag)) {
        seconds = customSeconds(minutes);
    } else {
        // A tag of "30" gives 1800 seconds; a tag that is no number gives 0.
        seconds = qint64(tag.toInt()) * 60;
    }
    // Brings the 64-bit value into the range of an int; negative typed minutes become 0.
    m_secondsLeft = int(qBound<qint64>(0, seconds, INT_MAX));
    // The full length and the clock's start stay fixed during the count-down, so each tick can
    // work out afresh what should be left.
    m_countSeconds = m_secondsLeft;
    m_countClock.start();

    m_sleepTimer->stop();
    m_timeLabel->setText(Util::formatSecondTime(m_secondsLeft));
    m_sleepTimer->start(1000);
}

void MainRightBottomWidget2::updateTimeCount()
{
    // One second less per tick; but the event loop drops the ticks it could
    // not deliver while it was held up, so the count also never stays above
    // what the clock leaves of the chosen time.
    int left = m_secondsLeft - 1;
    // With 600 seconds chosen, 500 left and 130 gone by the clock, the tick alone gives 499 but
    // the clock gives 470, and 470 is taken.
    if (m_countClock.isValid()) {
        const qint64 byClock = m_countSeconds - m_countClock.elapsed() / 1000;
        left = int(qMin<qint64>(left, byClock));
    }
    m_secondsLeft = left;
    // A late tick can jump past zero to a negative number, so the end is anything not above zero
    // rather than exactly zero.
    if (left > 0) {
        m_timeLabel->setText(Util::formatSecondTime(left));
        return;
    }
    if (m_core)
        m_core->stop();
    m_timeLabel->setText(idleText());
    m_sleepTimer->stop();
}

// --- on-screen comments -----------------------------------------------------------

void MainRightBottomWidget2::slot_Pop_Button()
{
    // The global flag and the visible widgets change together here. Hiding the field does not
    // clear it, so a half-typed comment is there again when comments are switched back on.
    if (GlobalVariables::g_ispop_message) {
        GlobalVariables::g_ispop_message = false;
        m_messageEdit->hide();
        m_sendButton->hide();
        m_popIcon->hide();
        m_countButton->hide();
        m_popCloseLabel->show();
        m_popButton->setPicName(QStringLiteral(":/dialogui/player_dan2"));
    } else {
        GlobalVariables::g_ispop_message = true;
        m_messageEdit->show();
        m_sendButton->show();
        m_popIcon->show();
        m_countButton->show();
        m_popCloseLabel->hide();
        m_popButton->setPicName(QStringLiteral(":/dialogui/player_dan"));
    }
}

void MainRightBottomWidget2::setTime(qint64 ms)
{
    // Cut down, not rounded: 83999 ms is second 83. The hint and the stored value come from the
    // same number, so a comment is sent with the second the hint names.
    const qint64 second = ms / 1000;
    m_playSecond = QString::number(second);
    m_messageEdit->setPlaceholderText(QStringLiteral("在 %0 处发一弹").arg(Util::formatSecondTime_Ex(second)));
}

void MainRightBottomWidget2::slot_SendMessage_Button()
{
    const QString text = m_messageEdit->text();
    if (text.isEmpty()) {
        toast(QStringLiteral("请输入评论内容"));
        return;
    }
    const Entity_Userinfo *user = GlobalVariables::currentUserInfo;
    if (!user || user->HYname.isEmpty()) {
        toast(QStringLiteral("请输入登陆"));
        return;
    }
    // The item is read at the moment of sending, so the comment goes to the track that is current
    // then; with none, nothing is sent and the text stays.
    const PlayListItem *item = playingItem();
    if (!item)
        return;

    auto *post = new SendMessageThread(text, item->value(PlayListItem::MusicId), m_playSecond, user->homeID,
                                       user->HYname);
    // Connected before start(), so that a quick answer is not missed; queued, so the slot runs
    // from this bar's event loop.
    connect(post, &SendMessageThread::sendMessageThreadSignal, this, &MainRightBottomWidget2::slot_AfterSendMesssage,
            Qt::QueuedConnection);
    post->start();
}

void MainRightBottomWidget2::slot_AfterSendMesssage(QString backValue, QString, QString msg)
{
    // A refusal, or a request that failed, is silent: the text stays for
    // another try.
    if (backValue != QLatin1String("1"))
        return;
    m_messageEdit->clear();
    emit messageToShow(msg, QString());
}

void MainRightBottomWidget2::updatePopCount()
{
    // A list that does not exist yet counts as empty. The number is read only on this call, so it
    // must be called again after the list changes.
    const int count = GlobalVariables::g_CommentList ? GlobalVariables::g_CommentList->size() : 0;
    m_countButton->setText(QStringLiteral("全部弹幕 %0").arg(count));
}

void MainRightBottomWidget2::slot_PopCount()
{
    // Does nothing without a current track or before setDialogOwner has supplied an owner.
    const PlayListItem *item = playingItem();
    if (!item || !m_dialogs)
        return;
    m_dialogs->open(DialogOwner::Comment, this,
                    {QString::number(ServiceQuery::pageMusicId(item->value(PlayListItem::MusicId)))});
}

// --- accessors ---------------------------------------------------------------

timeCountDown_dialog *MainRightBottomWidget2::sleepPopup() const
{
    return m_sleepPopup;
}

Comment_Dialog *MainRightBottomWidget2::commentDialog() const
{
    // Null as long as no dialog owner is set.
    return m_dialogs ? m_dialogs->last<Comment_Dialog>(DialogOwner::Comment) : nullptr;
}

void MainRightBottomWidget2::setDialogOwner(DialogOwner *dialogs)
{
    m_dialogs = dialogs;
}
