#pragma once

#include <QList>
#include <QString>

#include "service/entity_download_url.h"

// The service's answer to a purchase. The record owns its address list and
// the entries in it, so deleting the record frees everything; it is not
// copied, which would leave two owners.
struct Entity_Download_Req
{
    Entity_Download_Req() = default;
    ~Entity_Download_Req()
    {
        qDeleteAll(*urls);
        delete urls;
    }
    Entity_Download_Req(const Entity_Download_Req &) = delete;
    Entity_Download_Req &operator=(const Entity_Download_Req &) = delete;

    QString HYVIP;         // "1" when the member is a VIP after the purchase
    QString DJbi;          // DJ-coin balance after the purchase
    QString JinBi;         // gold-coin balance after the purchase
    QString backValue;     // "1" when the purchase went through
    QString backInfo;
    // One entry per track that may be downloaded, in answer order; never null.
    QList<Entity_Download_Url *> *urls = new QList<Entity_Download_Url *>;
};
