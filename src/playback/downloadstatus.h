#pragma once

#include <QLatin1String>

// The words a row of the download queue carries as its status (the track
// item's Status value, a music record's status). The store keeps only
// Waiting and Stopped: a row that was downloading or failed is waiting again
// at the next start.
namespace DownloadStatus {

// Sized from the literal: the constructor from a bare pointer counts with
// strlen(), which only some compilers take as a constant expression.
template <int N>
constexpr QLatin1String word(const char (&text)[N])
{
    return QLatin1String(text, N - 1);
}

// Queued; starts when a download place is free.
constexpr QLatin1String Waiting = word("waiting");
// Its download runs.
constexpr QLatin1String Downloading = word("downing");
// Stopped by the member.
constexpr QLatin1String Stopped = word("stop");
// Its download failed; the member may start it again.
constexpr QLatin1String Failed = word("error");

} // namespace DownloadStatus
