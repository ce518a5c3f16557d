#pragma once

#include <QString>

namespace velmora {

// The sound signal: starts playing a WAV file and returns at once; the sound
// plays to its end beside the event loop. A signal asked for while one still
// plays is not queued behind it. A missing device or an unplayable file is
// silence, never an error.
class Sound {
public:
    virtual ~Sound() = default;
    virtual void play(const QString &path) = 0;
};

} // namespace velmora
