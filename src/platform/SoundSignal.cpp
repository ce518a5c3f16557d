#include "SoundSignal.h"

#include <system_error>
#include <utility>

namespace velmora {

SoundSignal::SoundSignal(Player player) : m_player(std::move(player)) {}

SoundSignal::~SoundSignal() {
    m_stop.store(true);
    m_stop.notify_all();
    if (m_worker.joinable())
        m_worker.join();
}

void SoundSignal::play(const QString &path) {
    if (m_playing.exchange(true))
        return; // one is still playing: this one is dropped
    // The previous worker has cleared the flag as its last step; joining it
    // waits at most for its return.
    if (m_worker.joinable())
        m_worker.join();
    try {
        m_worker = std::thread([this, path] {
            m_player(path, m_stop);
            m_playing.store(false);
        });
    } catch (const std::system_error &) {
        m_playing.store(false); // no thread to be had: this signal stays silent
    }
}

} // namespace velmora
