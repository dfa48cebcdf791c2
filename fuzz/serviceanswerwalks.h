/*
 * Hands the same bytes to one reader after another and disposes of each answer as its type
 * demands: a single object is deleted, a list goes through freeList and comments go back to their
 * own parser's deleter. The results are not inspected, so an input passes when every walk returns
 * without a crash or a sanitizer report. The readers share nothing here but data.
 */
#pragma once

// Runs the XML walk of every answer reader over one input, freeing what
// each returns. Shared by the fuzz target and by the test that replays the
// inputs the fuzzer once crashed on.

#include <QByteArray>

#include "database/entity_folder.h"
#include "database/entity_radio.h"
#include "playback/entity_music.h"
#include "service/entity_chunshao.h"
#include "service/entity_download_info.h"
#include "service/entity_download_req.h"
#include "service/entity_highsong.h"
#include "service/entity_musicifo.h"
#include "service/entity_result.h"
#include "service/parser_chunshao.h"
#include "service/parser_collect_action.h"
#include "service/parser_collect_folder.h"
#include "service/parser_collect_music.h"
#include "service/parser_download.h"
#include "service/parser_download_real.h"
#include "service/parser_highsong.h"
#include "service/parser_login.h"
#include "service/parser_music.h"
#include "service/parser_music_comment.h"
#include "service/parser_musicifo.h"
#include "service/parser_radio.h"
#include "service/parser_server.h"
#include "service/serverlistdocument.h"
#include "utility/entity_userinfo.h"

namespace ServiceAnswerWalks {

// Deletes the elements before the list, because deleting a QList of pointers leaves the objects
// behind. The list must not be null; an empty one is fine.
template <typename T>
inline void freeList(QList<T *> *list)
{
    qDeleteAll(*list);
    delete list;
}

inline void walkEveryReader(const QByteArray &data)
{
    delete parser_login::readAnswer(data);
    delete parser_collect_action::readAnswer(data);
    parser_music::readAnswer(data, [](Entity_Music *) {});
    {
        parser_collect_music reader;
        freeList(reader.readAnswer(data));
    }
    freeList(parser_collect_folder::readAnswer(data));
    freeList(parser_radio::readAnswer(data, [](Entity_Radio *) {}));
    freeList(parser_download::readAnswer(data));
    delete parser_download_real::readAnswer(data);
    delete parser_musicifo::readAnswer(data);
    freeList(parser_chunshao::readAnswer(data));
    parser_music_comment::deleteComments(parser_music_comment::readAnswer(data));
    freeList(parser_highsong::readAnswer(data));
    {
        // Lives on the stack: readDocument fills it through the pointer and the scope frees it.
        ServerListDocument document;
        parser_server().readDocument(data, &document);
    }
}

} // namespace ServiceAnswerWalks
