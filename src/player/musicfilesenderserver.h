#pragma once

#include <QObject>

// STAND-IN until the phone-transfer area is built: the player makes the
// phone-transfer server at construction and keeps it to exit. This one holds
// the singleton rule only; the real server listens on TCP port 8488 and
// replaces this class (and these two files) when phone transfer lands.
class MusicFileSenderServer : public QObject
{
    Q_OBJECT
public:
    explicit MusicFileSenderServer(QObject *parent = nullptr);
    ~MusicFileSenderServer() override;

    static MusicFileSenderServer *instance();

private:
    static MusicFileSenderServer *m_instance;
};
