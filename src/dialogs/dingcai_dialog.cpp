/*
 * Fills a fixed row of round picture places from a track's home ids. The constructor creates the
 * places once, and loadData only changes their pictures, so it can be called again for another
 * track.
 */
#include "dialogs/dingcai_dialog.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPainter>

#include "service/entity_musicifo.h"
#include "service/servicequery.h"
#include "utility/globalvariables.h"
#include "widgets/roundimageview.h"

namespace {
const int kAvatars = 5;
const int kAvatarSize = 40;
} // namespace

Dingcai_Dialog::Dingcai_Dialog(QWidget *parent)
    : QWidget(parent, Qt::Dialog | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("Dingcai_Dialog"));
    setAttribute(Qt::WA_TranslucentBackground);
    resize(290, 73);
    setStyleSheet(QStringLiteral("font-size:12px;"));
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(5, 10, 10, 0);
    // The bound is inclusive: places 0 to 4 hold avatars and place 5 the "more" mark.
    for (int i = 0; i <= kAvatars; ++i) {
        auto *place = new RoundImageView;
        layout->addWidget(place, 0, Qt::AlignVCenter);
        m_places << place;
    }
    hide();
}

Dingcai_Dialog::~Dingcai_Dialog() = default;

void Dingcai_Dialog::loadData(Entity_MusicIfo *info)
{
    m_ids.clear();
    // Emptying the avatar places first keeps pictures of a longer earlier list from staying behind
    // a shorter or missing one.
    for (int i = 0; i < kAvatars; ++i)
        m_places.at(i)->setPicName(QString(), kAvatarSize, kAvatarSize);
    const QList<QString> ids = (info && info->homeID) ? *info->homeID : QList<QString>();
    for (int i = 0; i < ids.size() && i < kAvatars; ++i) {
        // A home id becomes part of an address: anything but decimal digits
        // leaves its place empty.
        const QString &id = ids.at(i);
        if (!ServiceQuery::isDecimalId(id))
            continue;
        // Pictures keep the position of their id, while m_ids closes the gaps: "12", "x", "34"
        // fill places 0 and 2, and m_ids becomes "12", "34". Refused ids still count towards the
        // "more" mark below, which goes by the full list size.
        m_places.at(i)->setPicName(QStringLiteral("%0%1.jpg").arg(GlobalVariables::dj_dj_image120_url, id), kAvatarSize,
                                   kAvatarSize);
        m_ids << id;
    }
    // The mark follows the track shown, so it never outlives a longer list.
    if (ids.size() >= kAvatars)
        m_places.at(kAvatars)->setPicName(QStringLiteral(":sysButton/more"), 20, 20);
    else
        m_places.at(kAvatars)->setPicName(QString(), 20, 20);
}

void Dingcai_Dialog::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.drawPixmap(QRect(1, 1, width() - 2, height() - 2), QPixmap(QStringLiteral(":/sysButton/dingcai_block")));
}

void Dingcai_Dialog::keyPressEvent(QKeyEvent *event)
{
    // Keys other than Escape go on to the base class.
    if (event->key() != Qt::Key_Escape) {
        QWidget::keyPressEvent(event);
        return;
    }
    event->accept();
    hide();
    // A card without a parent has no window to activate and is just hidden.
    if (QWidget *beneath = parentWidget() ? parentWidget()->window() : nullptr)
        beneath->activateWindow();
}
