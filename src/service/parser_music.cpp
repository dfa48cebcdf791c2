#include "service/parser_music.h"

#include <QXmlStreamReader>

#include <memory>

#include "database/databasemanager.h"
#include "playback/entity_music.h"
#include "service/answerwalker.h"
#include "service/parser_collect_music.h"
#include "service/servicerequest.h"
#include "utility/globalvariables.h"

namespace {

constexpr int kDefaultListId = 1;

} // namespace

void parser_music::startParser(QString url)
{
    const ServiceAnswer answer = ServiceRequest::get(url);
    if (!answer.ok)
        return;
    DatabaseManager *store = GlobalVariables::g_databaseManager;
    readAnswer(answer.body, [store](Entity_Music *music) {
        // The store skips a track the default list already holds; its
        // answer is of no use here.
        if (store)
            store->insertFolderMusicList(music, kDefaultListId);
    });
}

int parser_music::readAnswer(const QByteArray &body, const std::function<void(Entity_Music *)> &store)
{
    int count = 0;
    QXmlStreamReader xml(body);
    const QString record = QStringLiteral("PLANT");
    AnswerWalker::forEachElement(xml, [&](const QStringRef &element) {
        // The default list ends where the document's folder and uploader
        // sections begin; their records are not tracks of the list.
        if (element == QLatin1String("zjs") || element == QLatin1String("ZZs"))
            return false;
        if (element != record)
            return true;
        std::unique_ptr<Entity_Music> music(new Entity_Music);
        Entity_Music *target = music.get();
        AnswerWalker::readRecord(xml, record, [target](const QStringRef &field, const QString &text) {
            parser_collect_music::setTrackField(target, field, text);
        });
        store(music.get());
        ++count;
        return true;
    });
    return count;
}
