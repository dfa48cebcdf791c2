#pragma once

#include <QLatin1String>

// The words a row of the download queue carries as its status (the track
// item's Status value, a music record's status). The store keeps only
// Waiting and Stopped: a row that was downloading or failed is waiting again
// at the next start.
namespace DownloadStatus {

// Queued; starts when a download place is free.
constexpr QLatin1String Waiting("waiting");
// Its download runs.
constexpr QLatin1String Downloading("downing");
// Stopped by the member.
constexpr QLatin1String Stopped("stop");
// Its download failed; the member may start it again.
constexpr QLatin1String Failed("error");

} // namespace DownloadStatus
