/*
 * Plays a WAV file on ALSA's default playback device on the calling thread, and returns once the
 * sound has ended, failed or been stopped. readWavClip parses the file, its samples go to ALSA
 * interleaved, and the stop flag is checked between writes.
 */
#include "SystemServices.h"

#include "WavClip.h"

#include <QFile>
#include <algorithm>
#include <alsa/asoundlib.h>

namespace velmora {

namespace {

// Installed as ALSA's error handler so that the library prints nothing.
void quietAlsa(const char *, int, const char *, int, const char *, ...) {}

} // namespace

void playWavOnAlsa(const QString &path, const std::atomic<bool> &stop) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return;
    const std::optional<WavClip> read = readWavClip(file.readAll());
    if (!read)
        return;
    const WavClip &clip = *read;
    const snd_pcm_format_t format =
        clip.samples == WavClip::Samples::Unsigned8 ? SND_PCM_FORMAT_U8 : SND_PCM_FORMAT_S16_LE;
    snd_lib_error_set_handler(quietAlsa);
    snd_pcm_t *pcm = nullptr;
    if (snd_pcm_open(&pcm, "default", SND_PCM_STREAM_PLAYBACK, 0) < 0)
        return;
    // 200000 µs of latency, with software resampling allowed.
    if (snd_pcm_set_params(pcm, format, SND_PCM_ACCESS_RW_INTERLEAVED, clip.channels, clip.rate, 1, 200000) <
        0) {
        snd_pcm_close(pcm);
        return;
    }
    // Written in pieces of about 50 ms, so that a request to stop is seen soon.
    const snd_pcm_uframes_t piece = std::max<snd_pcm_uframes_t>(clip.rate / 20, 1);
    const char *p = clip.frames.constData();
    // Counted in frames, not bytes: 16-bit stereo has 4 bytes a frame.
    snd_pcm_uframes_t left = static_cast<snd_pcm_uframes_t>(clip.frames.size()) / clip.bytesPerFrame;
    while (left > 0 && !stop.load()) {
        const snd_pcm_sframes_t written = snd_pcm_writei(pcm, p, std::min(left, piece));
        if (written < 0) {
            // A failed write such as an underrun is recovered and retried; only an unrecoverable
            // error ends playback.
            if (snd_pcm_recover(pcm, static_cast<int>(written), 1) < 0)
                break;
            continue;
        }
        p += static_cast<size_t>(written) * clip.bytesPerFrame;
        left -= static_cast<snd_pcm_uframes_t>(written);
    }
    // When stopped, pending frames are thrown away; otherwise drain waits until everything written
    // has played.
    if (stop.load())
        snd_pcm_drop(pcm);
    else
        snd_pcm_drain(pcm);
    snd_pcm_close(pcm);
}

} // namespace velmora
