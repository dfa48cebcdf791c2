#pragma once

#include <QString>

#include "webview/webpagedialog.h"

// A track's share page. The title goes into the page address encoded as a
// whole, so "&", "#" or "%" in it stay part of the title. Modal; GUI thread
// only.
class Share_Dialog : public WebPageDialog
{
    Q_OBJECT
public:
    Share_Dialog(qint64 musicId, QString name, QWidget *parent = nullptr);
    ~Share_Dialog() override;

    qint64 musicId() const { return m_musicId; }
    QString musicName() const { return m_name; }

private:
    qint64 m_musicId;
    QString m_name;
};
