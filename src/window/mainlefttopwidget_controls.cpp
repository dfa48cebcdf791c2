// The player bar's sound controls: volume and mute, play order, stream
// quality, equaliser and the pieces of a DJ mix.

#include "window/mainlefttopwidget.h"

#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QSignalBlocker>
#include <QSlider>
#include <QStyle>
#include <QTimer>
#include <QtDebug>

#include "database/databasemanager.h"
#include "player/playbackcontroller.h"
#include "service/entity_chunshao.h"
#include "soundcore.h"
#include "utility/entity_setting.h"
#include "utility/entity_userinfo.h"
#include "utility/globalvariables.h"
#include "utility/playmode.h"
#include "widgets/globalwidgets.h"
#include "widgets/dialogowner.h"
#include "widgets/popupwidget.h"
#include "widgets/pushbutton.h"
#include "account/alert_dialog.h"
#include "dialogs/chunshao_dialog.h"
#include "dialogs/eq_dialog.h"
#include "widgets/dialogplacement.h"

namespace {

// The volume handle's height in the slider's style sheet.
const int kVolumeHandleHeight = 16;
// The volume value beside the handle: the title strip's colour on a dark
// patch, readable on every skin.
const char kVolumeValueStyle[] = "color:#7fbcbd;font-size:12px;background-color:rgba(0,0,0,150);"
                                 "border-radius:3px;padding:1px 3px;";

// A mode other than the two named cases gets the play-in-order picture, so a stored number outside
// the known modes still yields a picture path.
QString playOrderPicture(int mode)
{
    switch (mode) {
    case PlayShuffled:
        return QStringLiteral(":/sysButton/player_circle3");
    case PlayRepeatOne:
        return QStringLiteral(":/sysButton/player_circle2");
    default:
        return QStringLiteral(":/sysButton/player_circle");
    }
}

// The overloads are chosen by the argument's type, and a bare string literal would convert to bool
// and land here rather than in the text version. Callers therefore wrap text in QStringLiteral.
// Without a database manager the write is skipped and the change lives in memory alone.
void storeSetting(const QString &column, bool value)
{
    if (GlobalVariables::g_databaseManager)
        GlobalVariables::g_databaseManager->updateSetting_Field(column, value);
}

void storeSetting(const QString &column, const QString &value)
{
    if (GlobalVariables::g_databaseManager)
        GlobalVariables::g_databaseManager->updateSetting_Field(column, value);
}

} // namespace

// Brings the bar in line with the stored settings: play order first, then the engine's volume and
// the mute button, then the slider and its value label. It creates the label and timer and makes
// the connections, so a second call would connect the slider twice.
void MainLeftTopWidget::applyStoredControls()
{
    Entity_Setting *setting = GlobalVariables::systemSetting;
    // Set here as well as in setSequence, which leaves the picture alone when the stored mode is
    // out of range; the button would then have none from this code.
    m_bntPlaySequence->setPicName(playOrderPicture(setting->playmode));
    setSequence();

    // The flag reads the other way round from its name: 0 means muted, any other value means
    // sound. The button's "volumn" property repeats the state as "voice" or "mute", and
    // bntNoVolumn_Click decides by that property, so the two must change together.
    if (setting->mute != 0) {
        if (m_core)
            m_core->setVolume(setting->voice_volumn, setting->voice_volumn);
        m_bntNoVolumn->setPicName(QStringLiteral(":/sysButton/player_speaker"));
        m_bntNoVolumn->setProperty("volumn", QStringLiteral("voice"));
    } else {
        // Muting silences the engine but leaves voice_volumn as it was, so the slider below still
        // shows the stored volume and unmuting can return to it.
        if (m_core)
            m_core->setVolume(0, 0);
        m_bntNoVolumn->setPicName(QStringLiteral(":/sysButton/player_unspeaker"));
        m_bntNoVolumn->setProperty("volumn", QStringLiteral("mute"));
    }

    // Connected after the value is set, so that starting writes nothing back.
    m_prgbarVolumn->setRange(0, 100);
    // The range has to be set first: QSlider's own maximum is 99, and a stored 100 would be cut to
    // that.
    m_prgbarVolumn->setValue(setting->voice_volumn);
    connect(m_prgbarVolumn, &QSlider::valueChanged, this, &MainLeftTopWidget::prgbarVolumn_ValueChanged);

    // The value shows beside the handle while it changes, and a moment
    // after; also while the handle is held without moving.
    m_volumeValue = new QLabel(this);
    m_volumeValue->setObjectName(QStringLiteral("volumeValue"));
    m_volumeValue->setStyleSheet(QLatin1String(kVolumeValueStyle));
    m_volumeValue->setAlignment(Qt::AlignCenter);
    m_volumeValue->hide();
    m_volumeValueTimer = new QTimer(this);
    m_volumeValueTimer->setSingleShot(true);
    m_volumeValueTimer->setInterval(VolumeValueShownMs);
    connect(m_volumeValueTimer, &QTimer::timeout, m_volumeValue, &QWidget::hide);
    connect(m_prgbarVolumn, &QSlider::valueChanged, this, &MainLeftTopWidget::showVolumeValue);
    connect(m_prgbarVolumn, &QSlider::sliderPressed, this, &MainLeftTopWidget::showVolumeValue);
    // While the handle is held showVolumeValue keeps the timer stopped, so the release has to
    // start it or the label would stay on screen.
    connect(m_prgbarVolumn, &QSlider::sliderReleased, m_volumeValueTimer, qOverload<>(&QTimer::start));
}

// Places the label by working out where the style draws the handle. With a slider 116 high the
// handle can travel 116 - 16 = 100 pixels; at value 75 its top lies 25 below the slider's top and
// its middle 8 further down, at 33, where the label is centred.
void MainLeftTopWidget::showVolumeValue()
{
    const int value = m_prgbarVolumn->value();
    m_volumeValue->setText(QStringLiteral("%1%").arg(value));
    // Resized before it is placed, because the centring below uses the label's height and "100%"
    // needs more room than "5%".
    m_volumeValue->adjustSize();
    // Level with the handle: a vertical slider has its maximum at the top.
    const QRect groove = m_prgbarVolumn->geometry();
    // A slider shorter than the handle would give a negative span; it counts as no travel instead.
    const int span = qMax(0, groove.height() - kVolumeHandleHeight);
    const int handleTop = groove.top()
        + QStyle::sliderPositionFromValue(m_prgbarVolumn->minimum(), m_prgbarVolumn->maximum(), value, span, true);
    m_volumeValue->move(groove.right() + 3, handleTop + kVolumeHandleHeight / 2 - m_volumeValue->height() / 2);
    m_volumeValue->show();
    m_volumeValue->raise();
    // A held handle keeps the label up until sliderReleased. Other changes, such as wheel steps,
    // restart the interval, so the label goes once the last of them is past.
    if (m_prgbarVolumn->isSliderDown())
        m_volumeValueTimer->stop();
    else
        m_volumeValueTimer->start();
}

// Shows the mode held in the settings and changes nothing there. An unknown mode leaves both
// picture and tool tip as they were.
void MainLeftTopWidget::setSequence()
{
    const int mode = GlobalVariables::systemSetting->playmode;
    // The picture follows too: the keys change the order as well, not only
    // this button.
    if (mode >= PlayInOrder && mode <= PlayRepeatOne)
        m_bntPlaySequence->setPicName(playOrderPicture(mode));
    switch (mode) {
    case PlayInOrder:
        m_bntPlaySequence->setToolTip(QStringLiteral("播放模式：顺序播放"));
        break;
    case PlayShuffled:
        m_bntPlaySequence->setToolTip(QStringLiteral("播放模式：随机播放"));
        break;
    case PlayRepeatOne:
        m_bntPlaySequence->setToolTip(QStringLiteral("播放模式：单曲循环"));
        break;
    default:
        break;
    }
}

// Steps from in order to shuffled, to repeat one and back to in order. The new mode is handed on
// by signal and not written to the settings here; an unknown stored mode ends the click without
// any change.
void MainLeftTopWidget::bntPlaySequence_Click()
{
    int next = 0;
    QString toast;
    switch (GlobalVariables::systemSetting->playmode) {
    case PlayInOrder:
        next = PlayShuffled;
        toast = QStringLiteral("播放模式：随机播放");
        break;
    case PlayShuffled:
        next = PlayRepeatOne;
        toast = QStringLiteral("播放模式：单曲循环");
        break;
    case PlayRepeatOne:
        next = PlayInOrder;
        toast = QStringLiteral("播放模式：顺序播放");
        break;
    default:
        return;
    }
    m_bntPlaySequence->setPicName(playOrderPicture(next));
    // The left column stores the mode and sets the tool tip before this
    // returns.
    emit changePlayMode(next);
    GlobalVariables::g_PopupWidget->showMetaData(toast);
}

// Switches between muted and audible. The engine, the setting in memory, its database column, the
// picture and the property change together; leaving one out would make the next click or the next
// start disagree with what is heard.
void MainLeftTopWidget::bntNoVolumn_Click()
{
    Entity_Setting *setting = GlobalVariables::systemSetting;
    if (m_bntNoVolumn->property("volumn").toString() == QLatin1String("voice")) {
        if (m_core)
            m_core->setVolume(0, 0);
        setting->mute = 0;
        storeSetting(QStringLiteral("mute"), false);
        m_bntNoVolumn->setPicName(QStringLiteral(":/sysButton/player_unspeaker"));
        m_bntNoVolumn->setProperty("volumn", QStringLiteral("mute"));
    } else {
        setting->mute = 1;
        storeSetting(QStringLiteral("mute"), true);
        // Muting did not touch voice_volumn, so a track muted at 40 comes back at 40.
        if (m_core)
            m_core->setVolume(setting->voice_volumn, setting->voice_volumn);
        m_bntNoVolumn->setPicName(QStringLiteral(":/sysButton/player_speaker"));
        m_bntNoVolumn->setProperty("volumn", QStringLiteral("voice"));
    }
}

// Runs for each new slider value, also during a drag, and gives both channels the same volume.
void MainLeftTopWidget::prgbarVolumn_ValueChanged()
{
    const int v = m_prgbarVolumn->value();
    if (m_core)
        m_core->setVolume(v, v);
    // Passed as text: a plain int would convert to bool and choose the other overload, losing the
    // number.
    storeSetting(QStringLiteral("voice_volumn"), QStringLiteral("%0").arg(v));
    GlobalVariables::systemSetting->voice_volumn = v;
}

// Moves the handle without its signals, so prgbarVolumn_ValueChanged neither sets the engine nor
// stores the number, and the value label does not pop up.
void MainLeftTopWidget::showVolume(int volume)
{
    const QSignalBlocker quiet(m_prgbarVolumn);
    m_prgbarVolumn->setValue(volume);
}

void MainLeftTopWidget::bntLowMusic_Click()
{
    Entity_Setting *setting = GlobalVariables::systemSetting;
    if (setting->playing_music_type == QLatin1String("64k"))
        return;
    // In memory only: the next start begins with the stored quality again.
    setting->playing_music_type = QStringLiteral("64k");
    // setState paints the buttons from current_music_type when playback starts, so leaving the old
    // value here would undo the mark set below.
    setting->current_music_type = QStringLiteral("64k");
    showQuality(setting->current_music_type);
    if (m_controller)
        m_controller->restartCurrent();
}

// "flac" selects the high button with the lossless picture, "320k" selects it with the HQ picture,
// and any other text selects the low button. One flag drives both buttons, so exactly one is
// selected.
void MainLeftTopWidget::showQuality(const QString &quality)
{
    const bool lossless = quality == QLatin1String("flac");
    const bool high = lossless || quality == QLatin1String("320k");
    m_bntLowMusic->setSelected(!high);
    // A lossless mark left from the track before would promise what a
    // click does not give.
    m_bntHighMusic->setPicName(lossless ? QStringLiteral(":/sysButton/player_flac")
                                        : QStringLiteral(":/sysButton/player_hq"));
    m_bntHighMusic->setSelected(high);
}

// A member function rather than a lambda, because Qt::UniqueConnection in bntHighMusic_Click works
// for member functions alone.
void MainLeftTopWidget::tellHighQualityNeedsMember()
{
    GlobalVariables::g_PopupWidget->showMetaData(QStringLiteral("会员登录才能播放320K高音质音乐。"));
}

void MainLeftTopWidget::bntHighMusic_Click()
{
    const Entity_Userinfo *member = GlobalVariables::currentUserInfo;
    if (member->HYname.isEmpty()) {
        // Told once the member has answered the dialog, whatever he did.
        if (QDialog *dialog = openSignin())
            connect(dialog, &QDialog::finished, this, &MainLeftTopWidget::tellHighQualityNeedsMember,
                    Qt::UniqueConnection);
        else
            tellHighQualityNeedsMember();
        // Signing in does not carry on with the switch; the member has to press the button again.
        return;
    }
    if (member->HYVIP != QLatin1String("1")) {
        // slot_quit uses the same m_alert and hides or rewires its buttons, so it is renewed
        // before being filled and connected here.
        DialogOwner::renew(m_alert, this);
        m_alert->setInfo(QStringLiteral("温馨提示"),
                         QStringLiteral("您还不是VIP会员无法在线听高音质DJ，推荐使用好的耳机或音响听高音质，音质更清晰效果更好。"),
                         QPixmap(QStringLiteral(":/sysButton/alert_error")), false);
        connect(m_alert, &Alert_Dialog::chongDJBi, this, &MainLeftTopWidget::chongJiWanted);
        connect(m_alert, &Alert_Dialog::highSongTest, this, &MainLeftTopWidget::highSongTestWanted);
        centreOnDesktop(m_alert);
        // open() returns at once, so the member's choice arrives through the two signals connected
        // above.
        m_alert->open();
        return;
    }
    Entity_Setting *setting = GlobalVariables::systemSetting;
    if (setting->playing_music_type == QLatin1String("320k"))
        return;
    setting->playing_music_type = QStringLiteral("320k");
    setting->current_music_type = QStringLiteral("320k");
    showQuality(setting->current_music_type);
    if (m_controller)
        m_controller->restartCurrent();
}

void MainLeftTopWidget::bntEQ_Click()
{
    if (m_dialogs)
        m_dialogs->open(DialogOwner::Equaliser, this);
}

// Takes over the pieces for a track and shows their count on the button, 12 pieces giving "串曲12".
// Without pieces the button is hidden, or it would keep the count of an earlier track.
void MainLeftTopWidget::handleDownloadChunShaoInfo(QList<Entity_ChunShao *> *list)
{
    m_segments.setSegments(list);
    if (m_segments.hasSegments()) {
        m_bntChunShao->setText(QStringLiteral("串曲%0").arg(m_segments.segments()->size()));
        m_bntChunShao->show();
    } else {
        m_bntChunShao->hide();
    }
}

// setTime calls this with whole seconds, so 61500 ms arrives as 61.
void MainLeftTopWidget::highlightSegment(int second)
{
    m_segments.highlight(second);
}

void MainLeftTopWidget::bntChunShao_Click()
{
    if (!currentItem() || !m_segments.segments())
        return;
    ChunShao_Dialog *dialog = segmentDialog();
    // The list opens to the right of the button, past the narrow shrunk
    // window; with that window at the screen's right edge it would open
    // off the screen, so it is moved back inside.
    QPoint place = m_bntChunShao->mapToGlobal(QPoint(80, 0));
    if (const QScreen *screen = m_bntChunShao->screen())
        place = keptInside(QRect(place, dialog->size().expandedTo(dialog->minimumSizeHint())),
                           screen->availableGeometry());
    // Moved before it is shown, so that it does not appear elsewhere first and then jump.
    dialog->move(place);
    dialog->loadData(m_segments.segmentsForDisplay());
    dialog->show();
    // The dialog may already be open behind other windows, where show() alone would not bring it
    // forward.
    dialog->raise();
    dialog->activateWindow();
    dialog->setFocus(Qt::OtherFocusReason);
}

// Seeks to a chosen piece under the same rule as updatePosition: a target beyond the received part
// of a stream is dropped, and the row mark then stays where it was.
void MainLeftTopWidget::slot_Seeking(qint64 ms, int row)
{
    qDebug() << "seek-downloaded size:" << m_receivedBytes;
    qDebug() << "file size;" << m_fileSize;
    // The slider's maximum is the track length in milliseconds, as setDuration sets it, so it is
    // on the same scale as ms.
    if (!isWithinReceived(ms, m_positionSlider->maximum(), m_fileSize, m_receivedBytes))
        return;
    qDebug() << "seek-value:" << ms;
    qDebug() << "max:" << m_positionSlider->maximum();
    seekTo(ms);
    if (m_segmentDialog)
        m_segmentDialog->resetData(row);
}
