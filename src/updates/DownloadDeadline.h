#pragma once

#include <QtGlobal>
#include <deque>
#include <utility>

namespace velmora {

// When a download has taken too long: it ends as failed ten minutes after it
// began, or as soon as any 30 seconds of it brought less than 30 KiB (under
// 1 KiB/s), so that a site that trickles can hold the program neither for
// ever nor for long. Times are milliseconds of a steady clock.
class DownloadDeadline {
public:
    static constexpr qint64 kTotalMs = 10 * 60 * 1000;
    static constexpr qint64 kWindowMs = 30 * 1000;
    static constexpr qint64 kWindowBytes = 30 * 1024;

    explicit DownloadDeadline(qint64 startMs);

    // Notes that `total` bytes have arrived by `nowMs` (counted over every
    // file of the download); true while the download may go on.
    bool allows(qint64 nowMs, qint64 total);

private:
    qint64 m_start;
    // (time, bytes by then), oldest first: enough to tell what the last 30 s brought.
    std::deque<std::pair<qint64, qint64>> m_seen;
};

} // namespace velmora
