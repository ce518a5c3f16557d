// The RIFF chunk reader, and the WAV and Motion-JPEG AVI readers built on it,
// over well-formed and malformed files: a file that cannot be read gives
// silence or no animation, never an error.
#include "platform/AnimationControl.h"
#include "platform/RiffReader.h"
#include "platform/SystemServices.h"
#include "platform/WavClip.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>

using namespace velmora;

namespace {

// Writes the value low byte first, the order RIFF uses for its numbers: 0x0102 becomes the bytes
// 02 01.
QByteArray le16(quint16 value) {
    QByteArray bytes(2, '\0');
    qToLittleEndian(value, bytes.data());
    return bytes;
}

// Four bytes low first, for chunk sizes, rates and frame times.
QByteArray le32(quint32 value) {
    QByteArray bytes(4, '\0');
    qToLittleEndian(value, bytes.data());
    return bytes;
}

// A chunk whose header gives `declared` as its size, followed by `body` as it is.
QByteArray chunkSized(const char *id, quint32 declared, const QByteArray &body) {
    // The id is taken as exactly four bytes, and no pad byte is added, so the declared size can
    // disagree with the body to build malformed chunks.
    return QByteArray(id, 4) + le32(declared) + body;
}

// A well-formed chunk, padded to an even length.
QByteArray chunk(const char *id, const QByteArray &body) {
    // The header declares the body's own size, without the pad: a 3-byte body gives size 3, then 3
    // bytes and one zero, 12 bytes in all.
    QByteArray bytes = chunkSized(id, static_cast<quint32>(body.size()), body);
    if (body.size() % 2)
        bytes += '\0';
    return bytes;
}

QByteArray list(const char *type, const QByteArray &content) {
    // A LIST body begins with its four-byte type, so the declared size counts it: list("movi", six
    // bytes) declares 10.
    return chunk("LIST", QByteArray(type, 4) + content);
}

QByteArray riffSized(const char *form, quint32 declared, const QByteArray &content) {
    // The form type sits inside the declared body, as a list's type does.
    return chunkSized("RIFF", declared, QByteArray(form, 4) + content);
}

QByteArray riff(const char *form, const QByteArray &content) {
    // The declared size is 4 plus the content, so riff("WAVE", {}) declares 4 and is 12 bytes
    // long.
    return riffSized(form, static_cast<quint32>(4 + content.size()), content);
}

// Counting bytes, so that a body read from the wrong place shows.
QByteArray bytes(int count) {
    // The letters a to z repeat, so bytes(28) ends in "ab"; comparing against bytes(n) checks both
    // the length and that the bytes came from the start of the right body.
    QByteArray result;
    for (int i = 0; i < count; ++i)
        result += static_cast<char>('a' + i % 26);
    return result;
}

// The body of a "fmt " chunk.
QByteArray format(quint16 tag, quint16 channels, quint32 rate, quint16 bits) {
    // Block align is the bytes in one frame: 2 channels of 16 bits give 4, and at 44100 Hz the
    // byte rate is 176400; the body is 16 bytes.
    const quint16 blockAlign = static_cast<quint16>(channels * bits / 8);
    return le16(tag) + le16(channels) + le32(rate) + le32(rate * blockAlign) + le16(blockAlign) + le16(bits);
}

QByteArray wav(const QByteArray &formatBody, const QByteArray &data) {
    // The format chunk comes before the data, as the "data before format" row requires.
    return riff("WAVE", chunk("fmt ", formatBody) + chunk("data", data));
}

QByteArray avih(quint32 microsecondsPerFrame) {
    // A 56-byte body whose first field is the frame time in microseconds, the rest zero, so walks
    // report it as "avih 56".
    return chunk("avih", le32(microsecondsPerFrame) + QByteArray(52, '\0'));
}

QByteArray readFile(const char *path) {
    QFile file(QString::fromUtf8(path));
    // An unreadable file yields an empty array, which the readers are expected to treat as no
    // sound or no animation.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// What a walk shows, one "id size @depth" line a chunk.
QStringList walked(const QByteArray &file, const char *form, int maxListDepth, bool *isRiff = nullptr) {
    QStringList seen;
    // Depth counts the lists a chunk sits in, 0 at the top; the rows expect LIST chunks themselves
    // never to be reported, only what they hold.
    const bool recognised = walkRiff(file, form, maxListDepth, [&seen](const RiffChunk &c) {
        seen << QStringLiteral("%1 %2 @%3")
                    .arg(QString::fromLatin1(c.id.toByteArray()))
                    .arg(c.body.size())
                    .arg(c.depth);
        return RiffWalk::Continue;
    });
    if (isRiff)
        *isRiff = recognised;
    return seen;
}

} // namespace

class tst_riff : public QObject {
    Q_OBJECT

private slots:
    void walksChunks_data();
    void walksChunks();
    void chunkBodiesAreTheirBytes();
    void stopsWhenTold();
    void readsWav_data();
    void readsWav();
    void malformedSoundIsSilence_data();
    void malformedSoundIsSilence();
    void readsAviFrames_data();
    void readsAviFrames();
    void readsTheProgramsOwnFiles();
};

void tst_riff::walksChunks_data() {
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<int>("maxListDepth");
    QTest::addColumn<bool>("isRiff");
    QTest::addColumn<QStringList>("seen");

    const QByteArray fmt = chunk("fmt ", bytes(16));
    // hdrl holds avih at depth 1 and strl, whose strh is at depth 2, while idx1 stays at the top,
    // so the depth-limit rows show which levels are entered.
    const QByteArray nested =
        list("hdrl", avih(1) + list("strl", chunk("strh", bytes(1)))) + chunk("idx1", {});

    QTest::addRow("empty") << QByteArray() << 2 << false << QStringList();
    // The RIFF header is 12 bytes (id, size, form type), so 11 bytes cut the form type short.
    QTest::addRow("header cut short") << riff("WAVE", fmt).left(11) << 2 << false << QStringList();
    QTest::addRow("wrong magic") << ("RIFX" + riff("WAVE", fmt).mid(4)) << 2 << false << QStringList();
    QTest::addRow("another form") << riff("AVIX", fmt) << 2 << false << QStringList();
    QTest::addRow("no chunks") << riff("WAVE", {}) << 2 << true << QStringList();
    QTest::addRow("two chunks") << riff("WAVE", fmt + chunk("data", bytes(4))) << 2 << true
                                << QStringList{"fmt  16 @0", "data 4 @0"};
    // The 3-byte chunk is followed by its pad, and the next chunk is expected one byte past its
    // body.
    QTest::addRow("odd size skips its pad byte")
        << riff("WAVE", chunk("abcd", bytes(3)) + chunk("data", bytes(2))) << 2 << true
        << QStringList{"abcd 3 @0", "data 2 @0"};
    QTest::addRow("odd last chunk without its pad byte")
        << riff("WAVE", chunkSized("data", 3, bytes(3))) << 2 << true << QStringList{"data 3 @0"};
    QTest::addRow("zero size") << riff("WAVE", chunk("zero", {}) + chunk("data", bytes(2))) << 2 << true
                               << QStringList{"zero 0 @0", "data 2 @0"};
    // A declared 1000 bytes where only 8 follow: the chunk is not reported and the walk ends,
    // keeping what came before.
    QTest::addRow("chunk past the end of the file")
        << riff("WAVE", fmt + chunkSized("data", 1000, bytes(8))) << 2 << true << QStringList{"fmt  16 @0"};
    // Adding header and pad to 0xFFFFFFFF passes the 32-bit range, and the row expects no chunk at
    // all.
    QTest::addRow("size near four gigabytes")
        << riff("WAVE", chunkSized("data", 0xFFFFFFFFu, bytes(8))) << 2 << true << QStringList();
    QTest::addRow("chunk header cut short")
        << riff("WAVE", fmt + "dat") << 2 << true << QStringList{"fmt  16 @0"};
    // The walk is held to the bytes present, whatever the RIFF size claims.
    QTest::addRow("RIFF size past the end of the file")
        << riffSized("WAVE", 0xFFFFFFF0u, chunk("data", bytes(2))) << 2 << true << QStringList{"data 2 @0"};
    // A declared 14 covers the form type (4) and the first chunk (8 header + 2 body), so bbbb lies
    // outside it.
    QTest::addRow("RIFF size ends before the second chunk")
        << riffSized("WAVE", 4 + 10, chunk("aaaa", bytes(2)) + chunk("bbbb", bytes(2))) << 2 << true
        << QStringList{"aaaa 2 @0"};
    // Recognised as RIFF, yet the declared size cannot hold even the form type, so no chunks.
    QTest::addRow("RIFF size shorter than its form type")
        << riffSized("WAVE", 2, chunk("aaaa", bytes(2))) << 2 << true << QStringList();
    QTest::addRow("lists entered") << riff("AVI ", nested) << 2 << true
                                   << QStringList{"avih 56 @1", "strh 1 @2", "idx1 0 @0"};
    // Depth 1 enters hdrl but passes over strl whole, strh included.
    QTest::addRow("list deeper than the limit passed over")
        << riff("AVI ", nested) << 1 << true << QStringList{"avih 56 @1", "idx1 0 @0"};
    QTest::addRow("no lists entered at depth 0")
        << riff("AVI ", nested) << 0 << true << QStringList{"idx1 0 @0"};
    // A LIST declaring 2 bytes cannot hold its type; the row expects it skipped unreported and the
    // walk to go on to data.
    QTest::addRow("list too short for its type")
        << riff("AVI ", chunkSized("LIST", 2, bytes(2)) + chunk("data", bytes(2))) << 2 << true
        << QStringList{"data 2 @0"};
    // 01dc claims 50 bytes that movi does not have: the walk of movi stops there, but idx1 after
    // the list is still reported.
    QTest::addRow("chunk past the end of its list ends only the list")
        << riff("AVI ",
                list("movi", chunk("00dc", bytes(2)) + chunkSized("01dc", 50, bytes(2))) + chunk("idx1", {}))
        << 2 << true << QStringList{"00dc 2 @1", "idx1 0 @0"};
    QTest::addRow("list past the end of the file")
        << riff("AVI ", chunk("aaaa", {}) + chunkSized("LIST", 100, "movi" + chunk("00dc", bytes(2)))) << 2
        << true << QStringList{"aaaa 0 @0"};
}

void tst_riff::walksChunks() {
    QFETCH(QByteArray, file);
    QFETCH(int, maxListDepth);
    QFETCH(bool, isRiff);
    QFETCH(QStringList, seen);
    // The form to ask for comes from bytes 8 to 11, so "AVI " files walk as AVI and every other
    // row as WAVE; the "another form" row (AVIX) is asked for as WAVE and so does not match.
    const char *form = file.mid(8, 4) == "AVI " ? "AVI " : "WAVE";
    // Starts opposite to the expected value, so a walk that never sets it fails the compare.
    bool recognised = !isRiff;
    QCOMPARE(walked(file, form, maxListDepth, &recognised), seen);
    QCOMPARE(recognised, isRiff);
}

void tst_riff::chunkBodiesAreTheirBytes() {
    // "xyz" is odd, so a pad byte follows it; the bodies must exclude headers and pads.
    const QByteArray file = riff("AVI ", chunk("abcd", "xyz") + list("movi", chunk("00dc", "frame")));
    QList<QByteArray> bodies;
    walkRiff(file, "AVI ", 1, [&bodies](const RiffChunk &c) {
        bodies << c.id.toByteArray() + '=' + c.body.toByteArray();
        return RiffWalk::Continue;
    });
    QCOMPARE(bodies, (QList<QByteArray>{"abcd=xyz", "00dc=frame"}));
}

void tst_riff::stopsWhenTold() {
    const QByteArray file = riff("WAVE", chunk("aaaa", {}) + chunk("bbbb", {}) + chunk("cccc", {}));
    QStringList seen;
    walkRiff(file, "WAVE", 0, [&seen](const RiffChunk &c) {
        seen << QString::fromLatin1(c.id.toByteArray());
        // Returning Stop at bbbb means cccc is never passed to the callback.
        return c.is("bbbb") ? RiffWalk::Stop : RiffWalk::Continue;
    });
    QCOMPARE(seen, (QStringList{"aaaa", "bbbb"}));
}

void tst_riff::readsWav_data() {
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<bool>("playable");
    QTest::addColumn<int>("channels");
    QTest::addColumn<int>("rate");
    QTest::addColumn<int>("bits");
    QTest::addColumn<int>("frameBytes");

    // PCM (tag 1), one channel, 22050 Hz, 16 bits: two bytes a frame.
    const QByteArray mono16 = format(1, 1, 22050, 16);
    QTest::addRow("16-bit mono") << wav(mono16, bytes(8)) << true << 1 << 22050 << 16 << 8;
    QTest::addRow("8-bit stereo") << wav(format(1, 2, 8000, 8), bytes(6)) << true << 2 << 8000 << 8 << 6;
    // fmt and data are expected to be found among other chunks, a LIST at the top included.
    QTest::addRow("other chunks around")
        << riff("WAVE", list("INFO", chunk("INAM", bytes(5))) + chunk("fmt ", mono16) +
                            chunk("fact", bytes(4)) + chunk("data", bytes(8)) + chunk("junk", bytes(3)))
        << true << 1 << 22050 << 16 << 8;
    // An 18-byte format body: the bytes past the first 16 do not stop the read.
    QTest::addRow("longer format chunk") << wav(mono16 + le16(0), bytes(4)) << true << 1 << 22050 << 16 << 4;
    QTest::addRow("odd data size, padded")
        << wav(format(1, 1, 8000, 8), bytes(3)) << true << 1 << 8000 << 8 << 3;
    // Stereo 16-bit frames are 4 bytes, so 10 bytes hold 2 whole frames: 8 bytes kept, 2 dropped.
    QTest::addRow("part of a frame at the end dropped")
        << wav(format(1, 2, 44100, 16), bytes(10)) << true << 2 << 44100 << 16 << 8;
    QTest::addRow("RIFF size past the end of the file")
        << riffSized("WAVE", 0xFFFFFFFFu, chunk("fmt ", mono16) + chunk("data", bytes(4))) << true << 1
        << 22050 << 16 << 4;

    // From here each row expects no clip; the zeros are never fetched, since readsWav returns
    // before reading them.
    QTest::addRow("empty") << QByteArray() << false << 0 << 0 << 0 << 0;
    QTest::addRow("header cut short") << wav(mono16, bytes(8)).left(10) << false << 0 << 0 << 0 << 0;
    QTest::addRow("wrong magic") << ("RIFX" + wav(mono16, bytes(8)).mid(4)) << false << 0 << 0 << 0 << 0;
    QTest::addRow("not a WAVE") << riff("AVI ", chunk("fmt ", mono16) + chunk("data", bytes(8))) << false << 0
                                << 0 << 0 << 0;
    // Tag 3 is not PCM, and 24 bits is neither of the two sample sizes the clip can hold.
    QTest::addRow("not PCM") << wav(format(3, 1, 22050, 32), bytes(8)) << false << 0 << 0 << 0 << 0;
    QTest::addRow("24-bit") << wav(format(1, 1, 22050, 24), bytes(6)) << false << 0 << 0 << 0 << 0;
    QTest::addRow("no channels") << wav(format(1, 0, 22050, 16), bytes(8)) << false << 0 << 0 << 0 << 0;
    QTest::addRow("nine channels") << wav(format(1, 9, 22050, 16), bytes(18)) << false << 0 << 0 << 0 << 0;
    QTest::addRow("zero rate") << wav(format(1, 1, 0, 16), bytes(8)) << false << 0 << 0 << 0 << 0;
    // 14 bytes are two short of the 16-byte format body.
    QTest::addRow("format chunk too short") << wav(mono16.left(14), bytes(8)) << false << 0 << 0 << 0 << 0;
    QTest::addRow("data before format")
        << riff("WAVE", chunk("data", bytes(8)) + chunk("fmt ", mono16)) << false << 0 << 0 << 0 << 0;
    QTest::addRow("no data") << riff("WAVE", chunk("fmt ", mono16)) << false << 0 << 0 << 0 << 0;
    QTest::addRow("empty data") << wav(mono16, {}) << false << 0 << 0 << 0 << 0;
    // Stereo 16-bit frames take 4 bytes, so 3 bytes make no frame.
    QTest::addRow("less than one frame")
        << wav(format(1, 2, 8000, 16), bytes(3)) << false << 0 << 0 << 0 << 0;
    QTest::addRow("data past the end of the file")
        << riff("WAVE", chunk("fmt ", mono16) + chunkSized("data", 1000, bytes(8))) << false << 0 << 0 << 0
        << 0;
    QTest::addRow("format past the end of the file")
        << riff("WAVE", chunkSized("fmt ", 1000, mono16)) << false << 0 << 0 << 0 << 0;
}

void tst_riff::readsWav() {
    QFETCH(QByteArray, file);
    QFETCH(bool, playable);
    const std::optional<WavClip> clip = readWavClip(file);
    QCOMPARE(clip.has_value(), playable);
    if (!playable)
        return;
    QFETCH(int, channels);
    QFETCH(int, rate);
    QFETCH(int, bits);
    QFETCH(int, frameBytes);
    QCOMPARE(clip->channels, static_cast<unsigned>(channels));
    QCOMPARE(clip->rate, static_cast<unsigned>(rate));
    // 8-bit samples are unsigned and 16-bit ones signed little-endian, as WAV stores them.
    QCOMPARE(clip->samples, bits == 8 ? WavClip::Samples::Unsigned8 : WavClip::Samples::Signed16LittleEndian);
    QCOMPARE(clip->bytesPerFrame, static_cast<unsigned>(channels * bits / 8));
    // The frames must equal the data chunk's first bytes, cut down to whole frames.
    QCOMPARE(clip->frames, bytes(frameBytes));
}

void tst_riff::malformedSoundIsSilence_data() {
    // The same rows, so every file the reader judges, good or malformed, is also played.
    readsWav_data();
}

void tst_riff::malformedSoundIsSilence() {
    // Whatever the file holds, playing it returns; without a sound device in
    // the test machine the well-formed ones are silent too.
    QFETCH(QByteArray, file);
    QTemporaryDir dir;
    QFile written(dir.filePath(QStringLiteral("Beep.wav")));
    QVERIFY(written.open(QIODevice::WriteOnly));
    written.write(file);
    written.close();
    // Never set, so a play ends only on its own; the test passes if both calls return.
    const std::atomic<bool> stop{false};
    playWavOnAlsa(written.fileName(), stop);
    playWavOnAlsa(dir.filePath(QStringLiteral("missing.wav")), stop);
}

void tst_riff::readsAviFrames_data() {
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<int>("frames");
    QTest::addColumn<int>("microsecondsPerFrame");

    // 40000 microseconds a frame, 25 a second, with a stream list ahead of the movie.
    const QByteArray header = list("hdrl", avih(40000) + list("strl", chunk("strh", bytes(56))));
    // Two 00dc frames of 5 and 6 bytes; the idx1 chunk after movi adds none.
    QTest::addRow("frames and frame time")
        << riff("AVI ", header + list("movi", chunk("00dc", bytes(5)) + chunk("00dc", bytes(6))) +
                            chunk("idx1", bytes(32)))
        << 2 << 40000;
    // 0xFFFFFFFF microseconds is over an hour; the read holds it to 10,000,000.
    QTest::addRow("frame time held to ten seconds")
        << riff("AVI ", list("hdrl", avih(0xFFFFFFFFu)) + list("movi", chunk("00dc", bytes(5)))) << 1
        << 10'000'000;
    // The empty 00dc and the 01wb chunk are passed over, leaving the 2-byte frame.
    QTest::addRow("empty frames and sound passed over")
        << riff("AVI ",
                header + list("movi", chunk("00dc", {}) + chunk("01wb", bytes(4)) + chunk("00dc", bytes(2))))
        << 1 << 40000;
    QTest::addRow("frames in records")
        << riff("AVI ", header + list("movi", list("rec ", chunk("00dc", bytes(3))) +
                                                  list("rec ", chunk("00dc", bytes(3)))))
        << 2 << 40000;
    // The second frame claims 99 bytes that are not there; the first is kept.
    QTest::addRow("frame cut short ends the movie")
        << riff("AVI ", header + list("movi", chunk("00dc", bytes(5)) + chunkSized("00dc", 99, bytes(5))))
        << 1 << 40000;
    // With no avih the frame time is 0; frames count only down to four lists deep, as the next row
    // shows.
    QTest::addRow("frames five lists deep not read")
        << riff("AVI ",
                list("aaaa", list("bbbb", list("cccc", list("dddd", list("eeee", chunk("00dc", bytes(4))))))))
        << 0 << 0;
    QTest::addRow("frames four lists deep read")
        << riff("AVI ", list("aaaa", list("bbbb", list("cccc", list("dddd", chunk("00dc", bytes(4))))))) << 1
        << 0;
    QTest::addRow("a WAVE file") << riff("WAVE", list("movi", chunk("00dc", bytes(4)))) << 0 << 0;

    QByteArray many;
    // 2500 one-byte frames, of which the read keeps 2000.
    for (int i = 0; i < 2500; ++i)
        many += chunk("00dc", bytes(1));
    QTest::addRow("no more than 2000 frames") << riff("AVI ", list("movi", many)) << 2000 << 0;
}

void tst_riff::readsAviFrames() {
    QFETCH(QByteArray, file);
    QFETCH(int, frames);
    QFETCH(int, microsecondsPerFrame);
    const AviClip clip = readMjpegAvi(file);
    QCOMPARE(clip.frames.size(), qsizetype(frames));
    QCOMPARE(clip.microsecondsPerFrame, microsecondsPerFrame);
}

void tst_riff::readsTheProgramsOwnFiles() {
    const std::optional<WavClip> beep = readWavClip(readFile(VELMORA_BEEP_WAV));
    QVERIFY(beep);
    QCOMPARE(beep->channels, 1u);
    QCOMPARE(beep->rate, 22050u);
    QCOMPARE(beep->samples, WavClip::Samples::Signed16LittleEndian);
    // Mono 16-bit, so 6174 frames of 2 bytes each.
    QCOMPARE(beep->frames.size(), qsizetype(6174 * 2));

    const AviClip animation = readMjpegAvi(readFile(VELMORA_FRONTPAGE_AVI));
    QVERIFY(animation.frames.size() > 1);
    QVERIFY(animation.microsecondsPerFrame > 0);
    for (const QByteArray &frame : animation.frames)
        QVERIFY(frame.startsWith("\xFF\xD8")); // each one a JPEG picture
    AnimationControl control;
    // AnimationControl opens the same file by path and must count as many frames as readMjpegAvi
    // found.
    QVERIFY(control.openAndPlay(QStringLiteral(VELMORA_FRONTPAGE_AVI)));
    QCOMPARE(qsizetype(control.frameCount()), animation.frames.size());
    QVERIFY(control.isPlaying());
}

QTEST_MAIN(tst_riff)
#include "tst_riff.moc"
