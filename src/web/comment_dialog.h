#pragma once

#include "webview/webpagedialog.h"

class DorevApi;

// A track's comments page. The page gets "api" (while it is a service page)
// to ask for the signed-in member and to send tracks to be played, which
// leave as transferAddMusic() for the opener to connect to the main
// window's addMusic(). Modal; GUI thread only.
class Comment_Dialog : public WebPageDialog
{
    Q_OBJECT
public:
    explicit Comment_Dialog(qint64 id, QWidget *parent = nullptr);
    ~Comment_Dialog() override;

    qint64 musicId() const { return m_musicId; }
    DorevApi *bridge() const { return m_bridge; }

signals:
    void transferAddMusic(QString);

public slots:
    QString slot_loadUser(QString);
    QString slot_loadUserHomeID(QString);
    void slot_addMusicToList(QString music_json);

private slots:
    void attachWindowObject();

private:
    qint64 m_musicId;
    DorevApi *m_bridge = nullptr;
};
