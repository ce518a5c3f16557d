// Files read at start: the beep (RIFF/WAVE) and the animation (RIFF/AVI),
// both through the one chunk reader. Every chunk it shows lies inside the
// file, and a WAV clip holds whole frames only.
#include "Require.h"
#include "platform/AnimationControl.h"
#include "platform/RiffReader.h"
#include "platform/WavClip.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>

using namespace velmora;

namespace {

bool inside(QByteArrayView part, QByteArrayView file) {
    return part.data() >= file.data() && part.data() + part.size() <= file.data() + file.size();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    const QByteArrayView file(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));

    for (const char *form : {"WAVE", "AVI "}) {
        constexpr int kDepth = 3;
        walkRiff(file, form, kDepth, [&](const RiffChunk &chunk) {
            require(chunk.id.size() == 4 && inside(chunk.id, file));
            require(chunk.body.isEmpty() || inside(chunk.body, file));
            require(chunk.depth >= 0 && chunk.depth <= kDepth);
            return RiffWalk::Continue;
        });
    }

    if (const std::optional<WavClip> clip = readWavClip(file)) {
        require(clip->channels > 0 && clip->rate > 0 && clip->bytesPerFrame > 0);
        const unsigned sampleBytes = clip->samples == WavClip::Samples::Unsigned8 ? 1u : 2u;
        require(clip->bytesPerFrame == clip->channels * sampleBytes);
        require(!clip->frames.isEmpty() && clip->frames.size() % clip->bytesPerFrame == 0);
        require(clip->frames.size() <= file.size());
    }

    const AviClip avi = readMjpegAvi(file);
    require(avi.microsecondsPerFrame >= 0);
    qsizetype total = 0;
    for (const QByteArray &frame : avi.frames)
        total += frame.size();
    require(total <= file.size());
    return 0;
}
