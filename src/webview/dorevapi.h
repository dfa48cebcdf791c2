#pragma once

#include <QObject>
#include <QString>

// The object that the service's page scripts see as "api". A script calls a
// signal as a function with one text; the page's host has connected the
// signals it answers to its own slots. The signals that return a text hand
// the script what the last connected slot returned, or an empty text when
// no slot is connected. The order of the members is the interface the
// pages were written against; it must not change.
//
// Each page host owns its own instance and puts it into its page only while
// the page is one of the service's (ServiceHosts, WebViewSetup::attachBridge).
//
// GUI thread: scripts run there and every signal reaches its slot directly.
class DorevApi : public QObject
{
    Q_OBJECT
public:
    explicit DorevApi(QObject *parent = nullptr);
    ~DorevApi() override;

signals:
    void addMusicWithFolder(QString music_json);
    void addMusic(QString music_json);
    void addMusicDownload(QString music_json);
    void addMusicSingleDownload(QString music_json);
    void appendMusicToListWidthFolder(QString music_json);
    void appendMusicToList(QString music_json);
    void addRadio(QString music_json);
    void addCollectMusic(QString music_json);
    void addCollectRadio(QString music_json);
    void addGuangZhuAuthor(QString music_json);
    void signal_updateUser(QString music_json);
    void signal_loginUser(QString music_json);
    void openHighTest(QString music_json);
    void addCollectMusicZJ(QString music_json);
    QString signal_loadUser(QString music_json);
    QString signal_loadUserHYpwd(QString music_json);
    QString signal_loadUserVip(QString music_json);
    QString signal_loadUserPCID(QString music_json);
    QString signal_loadUserHomeID(QString music_json);

public slots:
    void os_foo(QString msg);

protected:
    // The web engine offers every slot of the object to the page, QObject's
    // deleteLater() among them; the bridge lives exactly as long as its host,
    // so a page must not be able to delete it under the host's feet.
    bool event(QEvent *event) override;
};
