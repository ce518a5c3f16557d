#pragma once

#include "Sound.h"

#include <QString>
#include <atomic>
#include <functional>
#include <thread>

namespace velmora {

// Plays the sound signal on a worker thread of its own, so that play()
// returns at once and the event loop goes on while the signal sounds. One
// signal at a time: a signal asked for while one still plays is dropped
// rather than queued, so a burst of requests never piles up seconds of sound.
//
// The player does the blocking work: it plays the file to its end and
// returns, or stops early once `stop` reads true. The destructor asks a
// playing signal to stop and waits for the worker, so the program ends with
// no thread left behind.
class SoundSignal : public Sound {
public:
    using Player = std::function<void(const QString &path, const std::atomic<bool> &stop)>;

    explicit SoundSignal(Player player);
    ~SoundSignal() override;
    SoundSignal(const SoundSignal &) = delete;
    SoundSignal &operator=(const SoundSignal &) = delete;

    void play(const QString &path) override;
    // True from play() until the player has returned.
    bool playing() const { return m_playing.load(); }

private:
    Player m_player;
    std::atomic<bool> m_playing{false};
    std::atomic<bool> m_stop{false};
    std::thread m_worker;
};

} // namespace velmora
