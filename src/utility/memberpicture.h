#pragma once

#include <QString>

// Where a member's picture comes from. The address is the service's text
// (the member record's "homeImg"), so it is trusted only as far as these
// rules go: it is fetched only when it is an http or https address, never
// opened as a local path, and its copy in the images cache is named after
// the last part of the address only when that part is a plain file name.
//
// Stateless; any thread.
class MemberPicture
{
public:
    MemberPicture() = delete;

    // An http or https address (scheme in any case) with a host.
    static bool isRemoteAddress(const QString &address);
    // The text after the last "/" of the address, when it is a usable file
    // name: not empty, not "." or "..", no "\" and no control characters.
    // Empty otherwise.
    static QString cacheFileName(const QString &address);
    // The cache file of a remote address in
    // GlobalVariables::folder_root_images_cache; empty when the address is
    // not remote, has no usable file name or the folder is not set.
    static QString cachePath(const QString &address);
};
