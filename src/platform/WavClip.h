#pragma once

#include <QByteArray>
#include <QByteArrayView>

#include <optional>

namespace velmora {

// The PCM samples of a WAVE file, ready for a sound device.
struct WavClip {
    enum class Samples { Unsigned8, Signed16LittleEndian };
    Samples samples = Samples::Signed16LittleEndian;
    unsigned channels = 0;
    unsigned rate = 0;          // frames per second
    unsigned bytesPerFrame = 0; // one sample of every channel
    QByteArray frames;          // whole frames only, interleaved
};

// Reads a RIFF/WAVE file of 8- or 16-bit PCM samples. Anything else, a file
// without at least one whole frame, or a malformed one, gives nothing.
std::optional<WavClip> readWavClip(QByteArrayView file);

} // namespace velmora
