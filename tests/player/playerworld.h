#pragma once

// The world of the tests that play through MediaPlayer from the loopback
// fake service: a private home whose service hosts are the fake service, the
// program's store, the settings row in its start state, the folder tree, and
// every media-server list serving track ids 0 to 1000 from the fake service.

#include <QScopedPointer>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>

#include "fakeservice.h"
#include "../playback/playbacktestsupport.h"
#include "player/playlistmodel.h"
#include "soundcore.h"
#include "utility/entity_server.h"
#include "utility/globalvariables.h"

namespace PlaybackTest {

// One media server at base for the track ids 0 to 1000.
inline QList<Entity_Server *> *serverList(const QString &base)
{
    auto *server = new Entity_Server;
    server->min_n = 0;
    server->max_n = 1000;
    server->key_name = base;
    return new QList<Entity_Server *>({server});
}

// The low play list at "/", the high one at "/high/", the no-link lists by
// host and port and at "/plainhigh/", the download list at "/". False when
// the home cannot be made or the store does not open.
inline bool startPlayerWorld(const QTemporaryDir &home, const FakeService &service, QScopedPointer<Store> &store)
{
    if (!DbTest::useHome(home, service.baseUrl()))
        return false;
    store.reset(new Store);
    if (!store->isOpen())
        return false;
    resetSettings();
    GlobalVariables::createFolders();
    const QString base = service.baseUrl();
    GlobalVariables::replaceServerLists(serverList(base + QStringLiteral("/")), serverList(base + QStringLiteral("/high/")),
                                        serverList(QStringLiteral("127.0.0.1:%1").arg(service.port())),
                                        serverList(base + QStringLiteral("/plainhigh/")), serverList(base + QStringLiteral("/")));
    return true;
}

// A shuffled order after its first next() played row first: two more
// next() calls, each waited for until the engine plays and checked to play
// the file of the row it made current (files[row]). The rows played, or an
// empty set when a step did not play or played another file.
template <typename Next, typename Playing>
QSet<int> shuffledRows(int first, Next next, Playing playing, const QStringList &files)
{
    QSet<int> rows{first};
    SoundCore *core = SoundCore::instance();
    for (int i = 0; i < 2; ++i) {
        next();
        if (!QTest::qWaitFor([core] { return core->state() == Qmmp::Playing; }, 30000))
            return {};
        const int row = playing()->currentIndex();
        if (core->url() != files.value(row))
            return {};
        rows << row;
    }
    return rows;
}

} // namespace PlaybackTest
