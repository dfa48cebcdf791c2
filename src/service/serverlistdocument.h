#pragma once

#include <QList>
#include <QPair>
#include <QString>

struct Entity_Server;

// A media-server list document as read from the service, before anything
// is stored: its version, its two download flags and its servers with the
// list type each is stored under (GlobalVariables::ServerListKind), in
// document order. Owns the server records.
struct ServerListDocument
{
    ServerListDocument() = default;
    ~ServerListDocument();
    ServerListDocument(const ServerListDocument &) = delete;
    ServerListDocument &operator=(const ServerListDocument &) = delete;

    bool hasVersion = false;
    QString version;
    bool hasLowSecurity = false;
    int lowSecurity = 0;
    bool hasHighSecurity = false;
    int highSecurity = 0;

    QList<QPair<int, Entity_Server *>> servers;
    // Records left out because their address did not decipher to a server
    // address.
    int skipped = 0;

    // How the XML walk ended: cleanly, cut short (the document ends inside
    // it), or on some other error (not XML at all, or broken inside).
    enum WalkEnd { Clean, CutShort, Broken };
    WalkEnd walkEnd = Clean;

    int count(int listType) const;
};
