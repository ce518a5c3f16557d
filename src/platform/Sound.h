#pragma once

#include <QString>

namespace velmora {

// Plays a WAV file and returns only when it has finished. A missing device or
// an unplayable file is silence, never an error.
class Sound {
public:
    virtual ~Sound() = default;
    virtual void playFileSync(const QString &path) = 0;
};

} // namespace velmora
