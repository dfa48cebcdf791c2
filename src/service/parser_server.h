#pragma once

#include <QByteArray>
#include <QString>

struct ServerListDocument;

// Keeps the media-server table current: fetches the service's server-list
// document once per start and, when its version is new (or the stored table
// or the low-quality list is empty), replaces the stored servers and the
// five lists of GlobalVariables; it also sets the two download flags.
//
// A working table is never given up for a bad answer: the document is read
// whole first, and the rows and lists are replaced, in one transaction, only
// when it carries a version, was read to its end and holds at least one
// usable low-quality play server. Servers whose address does not decipher
// are left out. A portal page, an error page or a cut-off document changes
// nothing at all.
//
// Threads: runs on a pool job of the main window while the GUI thread
// builds media addresses. The rows are written through this thread's own
// connection of the store, the lists are published whole by
// DatabaseManager::getServerList under GlobalVariables::serverListLock, and
// the two flags are written under the same lock.
class parser_server
{
public:
    // Kind of the servers being read (0 HQpathS, 1 path64k, 2 TEMPHQpathS,
    // 3 TEMPpath64k, 4 HQdownload).
    int pathType = 0;

    void startParser(QString url);

    // Reads a document without storing anything: the version and flags
    // from the percent-decoded text, the servers from the XML walk of the
    // body as received.
    void readDocument(const QByteArray &body, ServerListDocument *document);
};
