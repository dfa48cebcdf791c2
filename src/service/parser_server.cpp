#include "service/parser_server.h"

#include <QSqlDatabase>
#include <QXmlStreamReader>

#include <memory>
#include <mutex>

#include "database/databasemanager.h"
#include "service/answerwalker.h"
#include "service/serverlistdocument.h"
#include "service/servicerequest.h"
#include "utility/entity_server.h"
#include "utility/entity_setting.h"
#include "utility/globalvariables.h"
#include "utility/simplecrypt.h"

namespace {

constexpr int kNoUpperBound = 999999;

// The stored list type of each container, in the order of pathType.
const struct {
    const char *container;
    int listType;
} kContainers[] = {
    {"HQpathS", GlobalVariables::HighPlay},
    {"path64k", GlobalVariables::LowPlay},
    {"TEMPHQpathS", GlobalVariables::HighNoLink},
    {"TEMPpath64k", GlobalVariables::LowNoLink},
    {"HQdownload", GlobalVariables::HighDownload},
};

// The text between the first `open` and the first `close` after it; false
// when either is missing.
bool between(const QString &text, const QString &open, const QString &close, QString *out)
{
    const int start = text.indexOf(open);
    if (start < 0)
        return false;
    const int from = start + open.size();
    const int end = text.indexOf(close, from);
    if (end < 0)
        return false;
    *out = text.mid(from, end - from);
    return true;
}

bool securityFlag(const QString &text, const QString &block, int *value)
{
    QString inner;
    QString jm;
    if (!between(text, QStringLiteral("<%1>").arg(block), QStringLiteral("</%1>").arg(block), &inner)
        || !between(inner, QStringLiteral("<JM>"), QStringLiteral("</JM>"), &jm))
        return false;
    *value = AnswerWalker::number(jm);
    return true;
}

bool storeServers(DatabaseManager *store, const ServerListDocument &document)
{
    // All rows or none: a failure halfway leaves the earlier table whole.
    QSqlDatabase db = store->connection();
    if (!db.isValid() || !db.transaction())
        return false;
    bool ok = store->deleteServer(QString());
    for (const auto &entry : document.servers) {
        if (!ok)
            break;
        ok = store->insertServer(entry.second, entry.first);
    }
    ok = ok && store->updateSetting_Field(QStringLiteral("key_set_ver"), document.version);
    if (ok && db.commit())
        return true;
    db.rollback();
    return false;
}

} // namespace

void parser_server::readDocument(const QByteArray &body, ServerListDocument *document)
{
    // The service may percent-encode the whole document; the version and
    // the flags are looked up in the decoded text.
    const QString decoded = QString::fromUtf8(QByteArray::fromPercentEncoding(body));
    QString version;
    if (between(decoded, QStringLiteral("<HQversion>"), QStringLiteral("</HQversion>"), &version)
        && !version.trimmed().isEmpty()) {
        document->hasVersion = true;
        document->version = version;
    }
    document->hasLowSecurity = securityFlag(decoded, QStringLiteral("JMplay64k"), &document->lowSecurity);
    document->hasHighSecurity = securityFlag(decoded, QStringLiteral("JMplay320k"), &document->highSecurity);

    // The records are read from the body as received.
    SimpleCrypt cipher(GlobalVariables::cipherKey());
    const QString record = QStringLiteral("PLANT");
    QXmlStreamReader xml(body);
    AnswerWalker::forEachElement(xml, [&](const QStringRef &element) {
        if (element != record) {
            for (int type = 0; type < int(sizeof kContainers / sizeof kContainers[0]); ++type) {
                if (element == QLatin1String(kContainers[type].container))
                    pathType = type;
            }
            return true;
        }
        std::unique_ptr<Entity_Server> server(new Entity_Server);
        QString cipherText;
        Entity_Server *target = server.get();
        AnswerWalker::readRecord(xml, record, [target, &cipherText](const QStringRef &field, const QString &text) {
            if (field == QLatin1String("Min"))
                target->min_n = AnswerWalker::number(text);
            else if (field == QLatin1String("Max"))
                target->max_n = AnswerWalker::number(text);
            else if (field == QLatin1String("ServerURL"))
                cipherText = text;
        });
        if (xml.hasError())
            return false;   // a record cut short is not a server
        if (server->max_n == 0)
            server->max_n = kNoUpperBound;
        server->key_name = cipher.decryptToString(cipherText);
        if (!GlobalVariables::isAcceptableServerAddress(server->key_name)) {
            ++document->skipped;
            return true;
        }
        document->servers.append(qMakePair(kContainers[pathType].listType, server.release()));
        return true;
    });
    if (xml.hasError()) {
        document->walkEnd = xml.error() == QXmlStreamReader::PrematureEndOfDocumentError
            ? ServerListDocument::CutShort
            : ServerListDocument::Broken;
    }
}

void parser_server::startParser(QString url)
{
    pathType = 0;
    const ServiceAnswer answer = ServiceRequest::get(url);
    if (!answer.ok || !answer.complete)
        return;

    ServerListDocument document;
    readDocument(answer.body, &document);
    // Not a server list (a portal or error page), or one cut short: its
    // flags and servers cannot be trusted.
    if (!document.hasVersion || document.walkEnd == ServerListDocument::CutShort)
        return;

    {
        std::lock_guard<std::mutex> locker(GlobalVariables::serverListLock);
        if (document.hasLowSecurity)
            GlobalVariables::lowSecurity = document.lowSecurity;
        if (document.hasHighSecurity)
            GlobalVariables::highSecurity = document.highSecurity;
    }

    DatabaseManager *store = GlobalVariables::g_databaseManager;
    if (!store)
        return;
    const QString storedVersion = GlobalVariables::systemSetting ? GlobalVariables::systemSetting->key_set_ver : QString();
    const bool rewrite = !store->checkServerExist() || document.version != storedVersion
        || GlobalVariables::serverListSize(GlobalVariables::LowPlay) == 0;
    if (!rewrite)
        return;
    // Without a low-quality play server nothing could be played; the table
    // in force (or the built-in one) is better than that.
    if (document.walkEnd != ServerListDocument::Clean || document.count(GlobalVariables::LowPlay) == 0)
        return;
    if (storeServers(store, document))
        store->getServerList();
}
