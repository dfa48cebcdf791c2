// What the player bar tells the service about the playing track (listen and
// popularity records, the weekly row) and what it shows of the service's
// statistics: listeners, comments, favourites state, the listeners card and
// page and the author's page.

#include "window/mainlefttopwidget.h"

#include <QEvent>
#include <QLabel>
#include <QPushButton>
#include <QtConcurrent>

#include "database/databasemanager.h"
#include "playback/playlistitem.h"
#include "service/entity_musicifo.h"
#include "service/entity_chunshao.h"
#include "service/entity_result.h"
#include "service/parser_chunshao.h"
#include "service/parser_collect_action.h"
#include "service/parser_musicifo.h"
#include "service/servicequery.h"
#include "utility/entity_setting.h"
#include "utility/entity_userinfo.h"
#include "utility/globalvariables.h"
#include "web/mainrightmiddlewidget.h"
#include "web/ting_dialog.h"
#include "widgets/globalwidgets.h"
#include "widgets/popupwidget.h"
#include "widgets/pushbutton.h"
#include "widgets/roundimageview.h"
#include "dialogs/chunshao_dialog.h"
#include "dialogs/dingcai_dialog.h"
#include "utility/watchedjob.h"
#include "widgets/dialogowner.h"
#include "widgets/dialogplacement.h"

namespace {

// The id the listen and popularity records name. Removing the playing row
// makes a neighbour current while the removed track plays on: the records
// then still credit the track the bar started (startedId), not that
// neighbour. Nothing without a current item, and nothing for an id that is
// not a decimal number (such a record would name no track of the service).
QString recordId(const PlayListItem *current, const QString &startedId)
{
    if (!current)
        return QString();
    const QString text = startedId.isEmpty() ? current->value(PlayListItem::MusicId) : startedId;
    return ServiceQuery::isDecimalId(text) ? QString::number(text.toLongLong()) : QString();
}

// Sends a record whose answer nobody reads.
void sendRecord(const QString &url)
{
    if (url.isEmpty())
        return;
    delete parser_collect_action().startParser(url);
}

} // namespace

void MainLeftTopWidget::startStatistics(const QString &trackId)
{
    // The player starts a track from a list twice (page and player), and a
    // resumed track starts again: one pair of requests per track.
    if (trackId == m_lastStatisticsId)
        return;
    m_lastStatisticsId = trackId;
    m_statistics.reset();
    m_segments.clear();
    // The mix button and an open piece popup belong to the track before:
    // a click on a piece would seek this track to that one's second.
    m_bntChunShao->hide();
    if (m_segmentDialog)
        m_segmentDialog->hide();
    // Likewise the listeners card shown while hovering the count, and the
    // counts and the favourites mark until this track's answer comes: a slow
    // answer would leave the track before's figures, and its filled heart,
    // on this one.
    if (m_listenersCard)
        m_listenersCard->hide();
    m_lblTingCount->hide();
    m_lblTingWord->hide();
    m_lblCommentCount->hide();
    m_bntCollect->setPicName(QStringLiteral(":/sysButton/player_collect"));

    const Entity_Userinfo *member = GlobalVariables::currentUserInfo;
    const bool signedIn = !member->HYname.isEmpty();
    const QString infoUrl = ServiceQuery::musicInfo(trackId, signedIn ? member->HYname : QString());
    const QString segmentUrl =
        ServiceQuery::chunShao(trackId, signedIn ? member->HYVIP : QString(), signedIn ? member->HYzhuchedate : QString(),
                               GlobalVariables::systemSetting->days);

    // Each reader runs on a pool thread and hands its answer back through a
    // watcher of its own; an answer for a track that is no longer the last
    // one started is dropped.
    startWatchedJob(
        this,
        [infoUrl]() {
            Entity_MusicIfo *record = nullptr;
            parser_musicifo reader;
            QObject::connect(&reader, &parser_musicifo::dataReady, [&record](Entity_MusicIfo *r) { record = r; });
            reader.startParser(infoUrl);
            return record;
        },
        [this, trackId](Entity_MusicIfo *record) {
            if (trackId == m_lastStatisticsId)
                handleDownloadMusicInfo(record);
            else
                delete record;
        });
    startWatchedJob(
        this,
        [segmentUrl]() {
            QList<Entity_ChunShao *> *list = nullptr;
            parser_chunshao reader;
            QObject::connect(&reader, &parser_chunshao::dataReady,
                             [&list](QList<Entity_ChunShao *> *segments) { list = segments; });
            reader.startParser(segmentUrl);
            return list;
        },
        [this, trackId](QList<Entity_ChunShao *> *list) {
            if (trackId == m_lastStatisticsId) {
                handleDownloadChunShaoInfo(list);
            } else if (list) {
                qDeleteAll(*list);
                delete list;
            }
        });
}

void MainLeftTopWidget::handleDownloadMusicInfo(Entity_MusicIfo *r)
{
    m_statistics.reset(r);
    if (r) {
        m_lblTingCount->setText(QStringLiteral("%1人").arg(r->TingCount));
        // A failed or odd answer gives no number: "人 正在听" alone says
        // nothing, so the pair stays away until a count comes.
        bool counted = false;
        r->TingCount.trimmed().toLongLong(&counted);
        m_lblTingCount->setVisible(counted);
        m_lblTingWord->setVisible(counted);
        m_lblCommentCount->setText(QStringLiteral("%1").arg(r->PLcount));
        m_bntCollect->setPicName(r->SCgequ == QLatin1String("1") ? QStringLiteral(":/sysButton/player_collectted")
                                                                  : QStringLiteral(":/sysButton/player_collect"));
    } else {
        m_bntCollect->setPicName(QStringLiteral(":/sysButton/player_collect"));
        m_lblTingCount->setText(QStringLiteral("%1人").arg(QStringLiteral("0")));
        m_lblTingCount->show();
        m_lblTingWord->show();
        m_lblCommentCount->setText(QStringLiteral("%1").arg(QStringLiteral("0")));
    }
    // An empty count (a failed answer) would leave a bare red dot.
    m_lblCommentCount->setVisible(!m_lblCommentCount->text().isEmpty());
}

void MainLeftTopWidget::addWeekSongAndRenQi()
{
    if (GlobalVariables::g_databaseManager)
        GlobalVariables::g_databaseManager->insertWeekSong(m_currentTrackId);
    const QString id = recordId(currentItem(), m_currentTrackId);
    if (id.isEmpty())
        return;
    const QString url = ServiceQuery::upRenQi(id);
    startWatchedJob(this, [url]() { sendRecord(url); }, [] {});
}

void MainLeftTopWidget::startUpdateTing()
{
    const QString id = recordId(currentItem(), m_currentTrackId);
    if (id.isEmpty())
        return;
    const Entity_Userinfo *member = GlobalVariables::currentUserInfo;
    const bool signedIn = !member->HYname.isEmpty();
    const QString url = ServiceQuery::upTing(id, signedIn ? member->HYname : QString(),
                                             signedIn ? member->homeID : QString());
    QtConcurrent::run([url]() { sendRecord(url); });
}

bool MainLeftTopWidget::eventFilter(QObject *o, QEvent *e)
{
    // Only the two count buttons (the picture buttons are PushButtons).
    const bool countButton = qstrcmp(o->metaObject()->className(), "QPushButton") == 0;
    if (countButton && e->type() == QEvent::Enter && m_statistics && !m_statistics->homeID->isEmpty()) {
        if (currentItem() && !(m_listenersCard && m_listenersCard->isVisible())) {
            auto *button = static_cast<QWidget *>(o);
            Dingcai_Dialog *card = listenersCard();
            card->move(button->mapToGlobal(QPoint(-3, 25)));
            card->loadData(m_statistics.get());
            card->show();
            card->setFocus(Qt::OtherFocusReason);
        }
    } else if (countButton && e->type() == QEvent::Leave && m_listenersCard) {
        // Whatever the statistics are by now: the card shown on entering
        // may be of a track whose answer has since been replaced by one
        // without listeners, and would otherwise stay up.
        m_listenersCard->hide();
    }
    return PixmapWidget::eventFilter(o, e);
}

void MainLeftTopWidget::slot_openTingList()
{
    if (!m_statistics || m_statistics->homeID->isEmpty())
        return;
    PlayListItem *item = startedItem();
    if (!item)
        return;
    const qint64 id = item->value(PlayListItem::MusicId).toLongLong();
    if (id <= 0)
        return;
    DialogOwner::renew(m_tingDialog, id, this);
    centreOnDesktop(m_tingDialog);
    m_tingDialog->open();
}

void MainLeftTopWidget::bntUserName_Click()
{
    if (!sender())
        return;
    const QString homeId = m_authorPicture->property("homeid").toString();
    const QString djName = m_authorPicture->property("djname").toString();
    if (homeId.isEmpty() || djName.isEmpty()) {
        GlobalVariables::g_PopupWidget->showMetaData(QStringLiteral("本地音乐不能操作."));
        return;
    }
    emit authorWanted(homeId, djName);
}
