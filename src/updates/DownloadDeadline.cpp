#include "DownloadDeadline.h"

namespace velmora {

DownloadDeadline::DownloadDeadline(qint64 startMs) : m_start(startMs) {
    m_seen.emplace_back(startMs, 0);
}

bool DownloadDeadline::allows(qint64 nowMs, qint64 total) {
    if (nowMs - m_start >= kTotalMs)
        return false;
    m_seen.emplace_back(nowMs, total);
    const qint64 windowStart = nowMs - kWindowMs;
    if (windowStart < m_start)
        return true;
    // Keep the last sighting at or before the window's start: the bytes there
    // are what had arrived when the window began.
    while (m_seen.size() > 1 && m_seen[1].first <= windowStart)
        m_seen.pop_front();
    return total - m_seen.front().second >= kWindowBytes;
}

} // namespace velmora
