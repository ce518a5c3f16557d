/*
 * Pulls the PCM samples and format of a WAVE file into a WavClip. readWavClip walks the top-level
 * RIFF chunks. A usable "fmt " chunk must come before "data", because the frame size it sets is
 * what trims the data to whole frames. An unsupported format stops the walk and gives nothing.
 */
#include "WavClip.h"

#include "RiffReader.h"

#include <QtEndian>

namespace velmora {

namespace {

constexpr quint16 kPcm = 1;
constexpr unsigned kMostChannels = 8;

quint16 word(QByteArrayView body, qsizetype at) {
    return qFromLittleEndian<quint16>(body.data() + at);
}
quint32 dword(QByteArrayView body, qsizetype at) {
    return qFromLittleEndian<quint32>(body.data() + at);
}

// Fills the clip's format from a "fmt " chunk; false for a format not played.
bool readFormat(QByteArrayView body, WavClip &clip) {
    const quint16 tag = word(body, 0);
    clip.channels = word(body, 2);
    clip.rate = dword(body, 4);
    const quint16 bits = word(body, 14);
    // Only uncompressed PCM with one to eight channels and a nonzero rate is played.
    if (tag != kPcm || clip.channels == 0 || clip.channels > kMostChannels || clip.rate == 0)
        return false;
    if (bits == 8)
        clip.samples = WavClip::Samples::Unsigned8;
    else if (bits == 16)
        clip.samples = WavClip::Samples::Signed16LittleEndian;
    else
        return false;
    // Never zero here: channels is at least 1 and bits is 8 or 16. For example, 16-bit stereo
    // gives 2 * 2 = 4 bytes.
    clip.bytesPerFrame = clip.channels * (bits / 8u);
    return true;
}

} // namespace

std::optional<WavClip> readWavClip(QByteArrayView file) {
    WavClip clip;
    bool haveFormat = false;
    bool haveFrames = false;
    // A WAVE file keeps its chunks at the top level.
    walkRiff(file, "WAVE", 0, [&](const RiffChunk &chunk) {
        // A "fmt " body shorter than 16 bytes is passed over, as is a "data" chunk met before any
        // format.
        if (chunk.is("fmt ") && chunk.body.size() >= 16) {
            haveFormat = readFormat(chunk.body, clip);
            return haveFormat ? RiffWalk::Continue : RiffWalk::Stop;
        }
        if (chunk.is("data") && haveFormat) {
            // A trailing partial frame is dropped: a 10-byte body with 4-byte frames keeps 10 - 10
            // % 4 = 8 bytes.
            const qsizetype whole = chunk.body.size() - chunk.body.size() % clip.bytesPerFrame;
            clip.frames = chunk.body.first(whole).toByteArray();
            haveFrames = whole > 0;
            return RiffWalk::Stop;
        }
        return RiffWalk::Continue;
    });
    // A data chunk too short for one frame, or no data chunk at all, gives nothing.
    if (!haveFrames)
        return std::nullopt;
    return clip;
}

} // namespace velmora
