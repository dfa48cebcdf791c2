#include "dialogs/dingcai_dialog.h"

#include <QHBoxLayout>

#include "service/entity_musicifo.h"
#include "service/servicequery.h"
#include "utility/globalvariables.h"
#include "widgets/roundimageview.h"

namespace {
const int kMostListeners = 5;
const int kPictureSize = 40;
}

Dingcai_Dialog::Dingcai_Dialog(QWidget *parent)
    : QWidget(parent, Qt::ToolTip | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("Dingcai_Dialog"));
    setStyleSheet(QStringLiteral("#Dingcai_Dialog{background:#1f2a33;border:1px solid #3a4a55;}"));
    setAttribute(Qt::WA_StyledBackground);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(8, 8, 8, 8);
    layout->setSpacing(6);
    for (int i = 0; i < kMostListeners; ++i) {
        auto *picture = new RoundImageView(this);
        picture->setFixedSize(kPictureSize, kPictureSize);
        picture->hide();
        layout->addWidget(picture);
        m_pictures.append(picture);
    }
    hide();
}

Dingcai_Dialog::~Dingcai_Dialog() = default;

void Dingcai_Dialog::loadData(Entity_MusicIfo *record)
{
    m_ids.clear();
    for (RoundImageView *picture : qAsConst(m_pictures))
        picture->hide();
    if (!record || !record->homeID)
        return;
    for (const QString &id : qAsConst(*record->homeID)) {
        if (m_ids.size() == kMostListeners)
            break;
        RoundImageView *picture = m_pictures.at(m_ids.size());
        // A home id goes into the picture's address; anything but digits
        // gets the default picture.
        if (ServiceQuery::isDecimalId(id))
            picture->setPicName(GlobalVariables::dj_dj_image120_url + id + QStringLiteral(".jpg"), kPictureSize,
                                kPictureSize);
        else
            picture->setPicName(QStringLiteral(":/sysButton/user"), kPictureSize, kPictureSize);
        picture->show();
        m_ids.append(id);
    }
    adjustSize();
}
