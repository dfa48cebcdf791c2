// The player bar's reaction to the engine and the player: track start,
// state, elapsed time, duration, stream progress, seeking and the network
// alert.

#include "utility/seekrule.h"
#include "window/mainlefttopwidget.h"

#include <QHostInfo>
#include <QPointer>
#include <QProcessEnvironment>
#include <QProgressBar>
#include <QPushButton>
#include <QSettings>
#include <QSignalBlocker>
#include <QSlider>
#include <QTimer>
#include <QUrl>
#include <QtDebug>

#include "player/mediaplayer.h"
#include "player/playbackerrortext.h"
#include "playback/playlistitem.h"
#include "window/startedtrack.h"
#include "service/entity_comment.h"
#include "service/servicequery.h"
#include "soundcore.h"
#include "utility/entity_setting.h"
#include "utility/globalvariables.h"
#include "web/mainrightmiddlewidget.h"
#include "widgets/globalwidgets.h"
#include "widgets/popupwidget.h"
#include "widgets/pushbutton.h"
#include "widgets/qprogressindicator.h"
#include "widgets/roundimageview.h"
#include "widgets/textscroller.h"
#include "widgets/timeindicator.h"
#include "window/mainrightbottomwidget2.h"
#include "utility/olderedition.h"
#include "account/alert_dialog.h"
#include "widgets/dialogowner.h"
#include "widgets/dialogplacement.h"

namespace {
const char kDefaultProbeHost[] = "www.baidu.com";
}

void MainLeftTopWidget::slot_playMusic(QString)
{
    m_networkTimer->stop();

    m_textScroller->setBufferingText(QStringLiteral("音乐即将开始，请稍后..."));
    m_spinner->show();
    m_spinner->startAnimation();
    // The player announces a resume like a start, but the paused track goes
    // on from the place the digits and the handle show. Zeroed, the digits
    // read 00:00 beside the handle until a whole second has played, and
    // stay so when the member pauses again before that.
    if (!m_core || m_core->state() != Qmmp::Paused)
        m_timeIndicator->setTime(0);
    m_textScroller->updateText();

    PlayListItem *item = currentItem();
    if (!item || item->url().isEmpty()) {
        // Nothing to start (an empty playing list, the start-up restore of
        // an empty last list, a row with no address such as the favourites'
        // next-page row that play runs on to): the player announces a start
        // before it looks, and "music is about to start" would spin for the
        // rest of the run.
        m_textScroller->setBufferingText(QString());
        m_textScroller->updateText();
        m_spinner->stopAnimation();
        m_spinner->hide();
        return;
    }
    // The player announces a resume like a start, but the engine goes on
    // with the paused track. When that track's row was removed meanwhile, a
    // neighbour is current: taking it would show its author and statistics
    // and credit it with the records and the buttons of the track that plays.
    if (m_core && m_core->state() == Qmmp::Paused && !StartedTrack::isCurrentRow(item, m_currentTrackId))
        return;
    m_currentTrackId = item->value(PlayListItem::MusicId);

    const QString homeId = item->value(PlayListItem::HYhomeID);
    m_authorPicture->setProperty("homeid", homeId);
    m_authorPicture->setProperty("djname", item->value(PlayListItem::UploadHy));
    // The home id becomes part of a picture address; only digits may.
    if (ServiceQuery::isDecimalId(homeId))
        m_authorPicture->setPicName(QStringLiteral("%0%1.jpg").arg(GlobalVariables::dj_dj_image120_url, homeId), 50,
                                    50);
    else
        m_authorPicture->setPicName(QStringLiteral(":/sysButton/user"), 50, 50);

    startStatistics(m_currentTrackId);
}

void MainLeftTopWidget::setState(Qmmp::State state)
{
    if (m_core && m_core->mtype() == 1)
        m_streamProgress->hide();

    switch (state) {
    case Qmmp::Playing: {
        m_spinner->hide();
        m_spinner->stopAnimation();
        showQuality(GlobalVariables::systemSetting ? GlobalVariables::systemSetting->current_music_type : QString());
        m_bntPlay->setPicName(QStringLiteral(":/sysButton/player_pause"));
        m_timeIndicator->setNeedToShowTime(true);
        setDuration(m_core ? m_core->totalTime() : 0);
        break;
    }
    case Qmmp::Paused:
        m_spinner->hide();
        m_spinner->stopAnimation();
        m_bntPlay->setPicName(QStringLiteral(":/sysButton/player_play"));
        break;
    case Qmmp::Stopped:
        m_spinner->hide();
        m_spinner->stopAnimation();
        m_listen.reset();
        m_bntPlay->setPicName(QStringLiteral(":/sysButton/player_play"));
        m_timeIndicator->setNeedToShowTime(false);
        // Not blocked: a slider away from 0 runs the seek path once with 0.
        m_positionSlider->setValue(0);
        m_positionSlider->setMaximum(0);
        break;
    case Qmmp::Buffering:
        m_receivedBytes = 0;
        m_listen.reset();
        m_spinner->show();
        m_spinner->startAnimation();
        break;
    case Qmmp::NormalError:
    case Qmmp::FatalError:
        // The notice comes from the player (showFailure): by the time the
        // engine's report reaches here, the player may have started the
        // next track, and the engine then names that one.
        break;
    default:
        break;
    }
    update();
}

void MainLeftTopWidget::showFailure(Qmmp::State state, const QString &address, const QString &name)
{
    // What failed decides the words: a missing file, one that does not
    // decode, a stream, or no sound output at all.
    const QString text = PlaybackErrorText::message(state, address, name);
    if (!text.isEmpty())
        GlobalVariables::g_PopupWidget->showMetaData(text);
}

void MainLeftTopWidget::processMetaData()
{
    if (m_core && m_core->state() == Qmmp::Playing) {
        m_spinner->hide();
        m_spinner->stopAnimation();
    }
}

void MainLeftTopWidget::setTime(qint64 ms)
{
    // A comparison sample on the engine is not the list's track: it counts
    // for no listen, weekly or popularity record.
    const bool ownTrack = !m_player || m_player->playsOwnTrack();
    const qint64 length = m_core ? m_core->totalTime() : 0;
    const ListenCounter::Due due = ownTrack ? m_listen.tick(length) : ListenCounter::Due();
    showComments();
    if (due.weekly)
        addWeekSongAndRenQi();
    if (due.listen)
        startUpdateTing();

    // The engine may learn the track's length, or learn it better, only as
    // the track plays: a streamed MP3 of varying bitrate without a length
    // header is timed from the frames read so far, and a stream's size can
    // come late.
    // The bar follows it rather than keep the first figure, which would hold
    // the handle at the end of a track that goes on. With the slider's
    // signals held, a shorter length cannot seek by itself.
    if (length > 0 && length / 1000 != m_duration / 1000 && m_core->state() == Qmmp::Playing) {
        const QSignalBlocker quiet(m_positionSlider);
        setDuration(length);
    }
    showPlace(ms);
    highlightSegment(int(ms / 1000));
}

void MainLeftTopWidget::showComments()
{
    // The player installs the comments of the playing track in this thread;
    // they are keyed by the second at which they were posted.
    const auto *comments = GlobalVariables::g_CommentList;
    if (!comments || comments->isEmpty())
        return;
    const QList<Entity_Comment *> *atSecond = comments->value(QString::number(m_listen.count()));
    if (!atSecond || atSecond->isEmpty())
        return;
    for (const Entity_Comment *comment : *atSecond)
        emit messageToShow(comment->PLTXT, comment->HYID);
}

void MainLeftTopWidget::setDuration(qint64 d)
{
    if (d != 0) {
        m_duration = d;
        m_positionSlider->setMaximum(int(d));
        m_timeIndicator->setSongDuration(int(d / 1000));
    } else {
        m_duration = qint64(musicTimeConvert(m_core ? m_core->mplaytime() : QString())) * 1000;
        m_positionSlider->setMaximum(int(m_duration));
        m_timeIndicator->setSongDuration(0);
    }
}

int MainLeftTopWidget::musicTimeConvert(const QString &text)
{
    const QStringList parts = text.split(QLatin1Char(':'));
    const auto number = [&parts](int i) { return parts.at(i).toInt(); };
    switch (parts.size()) {
    case 1:
        return number(0);
    case 2:
        return number(0) * 60 + number(1);
    case 3:
        return number(0) * 3600 + number(1) * 60 + number(2);
    default:
        return 0;
    }
}

void MainLeftTopWidget::slot_getFileSize(int n)
{
    m_fileSize = n;
    m_streamProgress->show();
    m_streamProgress->setMaximum(n / 1024);
}

void MainLeftTopWidget::slot_downloadedFileSize(int received, int total)
{
    if (m_fileSize == 0) {
        m_fileSize = total;
        m_streamProgress->setMaximum(total / 1024);
    }
    m_receivedBytes = received;
    m_streamProgress->setValue(received / 1024);
}

void MainLeftTopWidget::slot_downloadFinished()
{
    m_receivedBytes = m_fileSize;
    m_streamProgress->hide();
}

bool MainLeftTopWidget::isWithinReceived(qint64 value, qint64 maximum, qint64 fileSize, qint64 received)
{
    return ::isWithinReceived(value, maximum, fileSize, received);
}

void MainLeftTopWidget::seekTo(qint64 ms)
{
    m_textScroller->clear();
    if (!m_core)
        return;
    // The engine tells where the seek went (seeked), which the digits and
    // the handle show at once.
    m_core->seek(ms);
}

void MainLeftTopWidget::showPlace(qint64 ms)
{
    {
        // Showing the place is no seek.
        const QSignalBlocker quiet(m_positionSlider);
        m_positionSlider->setValue(int(ms));
    }
    m_timeIndicator->setTime(int(ms / 1000));
}

void MainLeftTopWidget::updatePosition()
{
    const qint64 value = m_positionSlider->value();
    const qint64 maximum = m_positionSlider->maximum();
    qDebug() << "seek-downloaded size:" << m_receivedBytes;
    qDebug() << "file size;" << m_fileSize;
    // A stream cannot jump past what has arrived: the handle stays where the
    // member left it and the sound goes on.
    if (!isWithinReceived(value, maximum, m_fileSize, m_receivedBytes))
        return;
    qDebug() << "seek-value:" << value;
    qDebug() << "max:" << maximum;
    seekTo(value);
}

void MainLeftTopWidget::slot_SliderPressed()
{
    if (m_core)
        m_core->setVolume(0, 0);
}

void MainLeftTopWidget::slot_SliderReleased()
{
    // Only a player that is not muted gets its sound back: the mute button
    // still shows "muted" and keeps its word.
    if (!m_core || !GlobalVariables::systemSetting || GlobalVariables::systemSetting->mute == 0)
        return;
    const int v = GlobalVariables::systemSetting->voice_volumn;
    m_core->setVolume(v, v);
}

QString MainLeftTopWidget::networkProbeHost()
{
    QSettings settings(Qmmp::configFile(), QSettings::IniFormat);
    const QString configured = settings.value(QStringLiteral("Service/network_probe_host")).toString().trimmed();
    if (!configured.isEmpty())
        return configured;
    // Pointed at a local service (tests, local trials): look up that host,
    // so that nothing leaves the machine.
    const QString base = QProcessEnvironment::systemEnvironment().value(QStringLiteral("SONVI_SERVICE_BASE"));
    const QString baseHost = QUrl(base).host();
    if (!baseHost.isEmpty())
        return baseHost;
    return QLatin1String(kDefaultProbeHost);
}

void MainLeftTopWidget::slot_problems()
{
    QHostInfo::lookupHost(networkProbeHost(), this, &MainLeftTopWidget::lookedUp);
    m_networkTimer->start();
}

void MainLeftTopWidget::lookedUp(QHostInfo info)
{
    if (info.error() != QHostInfo::NoError)
        GlobalVariables::g_isconnect_internet = 0;
    else if (!info.addresses().isEmpty())
        GlobalVariables::g_isconnect_internet = 1;
}

void MainLeftTopWidget::slot_quit()
{
    DialogOwner::renew(m_alert, this);
    const QPixmap icon(QStringLiteral(":/sysButton/alert_error"));
    if (GlobalVariables::g_isconnect_internet == 0) {
        GlobalVariables::g_isconnect_internet = 1;
        m_alert->setInfo(QStringLiteral("温馨提示"),
                         QStringLiteral("系统检测到您当前的网络有问题，请检查网络，然后再试。"), icon, false);
        m_alert->firstButton()->hide();
        m_alert->secondButton()->hide();
    } else {
        m_alert->setInfo(QStringLiteral("温馨提示"), OlderEdition::serviceDownText(), icon, false);
        m_alert->firstButton()->hide();
        if (OlderEdition::isOffered()) {
            m_alert->secondButton()->setText(OlderEdition::buttonText());
            m_alert->secondButton()->setFixedWidth(200);
            m_alert->secondButton()->disconnect();
            connect(m_alert->secondButton(), &QPushButton::clicked, m_alert.data(), [this] {
                OlderEdition::start();
                if (m_alert)
                    m_alert->close();
            });
        } else {
            m_alert->secondButton()->hide();
        }
    }
    centreOnDesktop(m_alert);
    // The check rests while the member reads the alert.
    connect(m_alert.data(), &QDialog::finished, m_networkTimer, &QTimer::stop);
    m_alert->open();
}

void MainLeftTopWidget::slot_downloadedPopMessage()
{
    emit commentsCounted();
}
