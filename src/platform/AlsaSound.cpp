#include "SystemServices.h"

#include <QFile>
#include <alsa/asoundlib.h>
#include <cstring>

namespace velmora {

namespace {

struct PcmClip {
    snd_pcm_format_t format = SND_PCM_FORMAT_UNKNOWN;
    unsigned channels = 0;
    unsigned rate = 0;
    unsigned bytesPerFrame = 0;
    QByteArray frames;
};

quint32 le32(const char *p) {
    const auto *u = reinterpret_cast<const unsigned char *>(p);
    return u[0] | (u[1] << 8) | (u[2] << 16) | (static_cast<quint32>(u[3]) << 24);
}
quint16 le16(const char *p) {
    const auto *u = reinterpret_cast<const unsigned char *>(p);
    return static_cast<quint16>(u[0] | (u[1] << 8));
}

// Reads a RIFF/WAVE file with PCM samples; false for anything else.
bool readWav(const QString &path, PcmClip &clip) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray data = file.readAll();
    if (data.size() < 12 || std::memcmp(data.constData(), "RIFF", 4) != 0 ||
        std::memcmp(data.constData() + 8, "WAVE", 4) != 0)
        return false;
    qsizetype pos = 12;
    bool haveFormat = false;
    while (pos + 8 <= data.size()) {
        const char *chunk = data.constData() + pos;
        const quint32 size = le32(chunk + 4);
        const qsizetype body = pos + 8;
        if (size > static_cast<quint64>(data.size() - body))
            return false;
        if (std::memcmp(chunk, "fmt ", 4) == 0 && size >= 16) {
            const char *fmt = data.constData() + body;
            const quint16 tag = le16(fmt);
            clip.channels = le16(fmt + 2);
            clip.rate = le32(fmt + 4);
            const quint16 bits = le16(fmt + 14);
            if (tag != 1 || clip.channels == 0 || clip.channels > 8 || clip.rate == 0)
                return false;
            if (bits == 8)
                clip.format = SND_PCM_FORMAT_U8;
            else if (bits == 16)
                clip.format = SND_PCM_FORMAT_S16_LE;
            else
                return false;
            clip.bytesPerFrame = clip.channels * (bits / 8);
            haveFormat = true;
        } else if (std::memcmp(chunk, "data", 4) == 0 && haveFormat) {
            clip.frames = data.mid(body, size);
            return clip.frames.size() >= static_cast<qsizetype>(clip.bytesPerFrame);
        }
        pos = body + size + (size & 1);
    }
    return false;
}

void quietAlsa(const char *, int, const char *, int, const char *, ...) {}

} // namespace

void AlsaSound::playFileSync(const QString &path) {
    PcmClip clip;
    if (!readWav(path, clip))
        return;
    snd_lib_error_set_handler(quietAlsa);
    snd_pcm_t *pcm = nullptr;
    if (snd_pcm_open(&pcm, "default", SND_PCM_STREAM_PLAYBACK, 0) < 0)
        return;
    if (snd_pcm_set_params(pcm, clip.format, SND_PCM_ACCESS_RW_INTERLEAVED, clip.channels, clip.rate, 1,
                           200000) < 0) {
        snd_pcm_close(pcm);
        return;
    }
    const char *p = clip.frames.constData();
    snd_pcm_uframes_t left = static_cast<snd_pcm_uframes_t>(clip.frames.size()) / clip.bytesPerFrame;
    while (left > 0) {
        const snd_pcm_sframes_t written = snd_pcm_writei(pcm, p, left);
        if (written < 0) {
            if (snd_pcm_recover(pcm, static_cast<int>(written), 1) < 0)
                break;
            continue;
        }
        p += static_cast<size_t>(written) * clip.bytesPerFrame;
        left -= static_cast<snd_pcm_uframes_t>(written);
    }
    snd_pcm_drain(pcm);
    snd_pcm_close(pcm);
}

} // namespace velmora
