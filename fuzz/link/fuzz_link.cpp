// What the competition server sends: bytes in Windows-1251, split into the
// messages a read holds. The codec gives every byte back, every message's
// text is a piece of the read it came from, a stream cut into reads within
// the hold reads as one read, and nothing is glued on after the hold.
#include "Require.h"
#include "link/StreamReader.h"
#include "link/WireProtocol.h"
#include "platform/Windows1251.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>

using namespace velmora;

namespace {

// The messages with the rest of a group joined to its request, as the
// workstation shows them.
QList<wire::Message> joined(const QList<wire::Message> &messages) {
    QList<wire::Message> whole;
    for (const wire::Message &message : messages) {
        if (message.kind == wire::Kind::GroupRest && !whole.isEmpty())
            whole.last().text += message.text;
        else
            whole.append(message);
    }
    return whole;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));

    // Every byte is one character, and encoding gives the same bytes back.
    const QString read = cp1251::decode(bytes);
    require(read.size() == bytes.size());
    require(cp1251::encode(read) == bytes);
    // Text the code page holds survives the way back; any other character
    // (a pair of surrogates counting as one) becomes "?".
    const QList<uint> characters = QString::fromUtf8(bytes).toUcs4();
    const QByteArray encoded = cp1251::encode(QString::fromUtf8(bytes));
    require(encoded.size() == characters.size());
    const QString back = cp1251::decode(encoded);
    for (qsizetype i = 0; i < characters.size(); ++i)
        require(back.at(i).unicode() == characters.at(i) || back.at(i) == QLatin1Char('?'));

    for (const wire::ReadAs as : {wire::ReadAs::Answer, wire::ReadAs::LateAnswer, wire::ReadAs::Keywords}) {
        const QList<wire::Message> messages = wire::readMessages(read, as);
        for (const wire::Message &message : messages)
            require(read.contains(message.text));
        for (const wire::Message &message : messages) {
            if (message.kind != wire::Kind::AnswerRequest && message.kind != wire::Kind::Member)
                continue;
            const wire::Request request(message.text);
            require(request.fieldCount() == (message.text.isEmpty() ? 0 : message.text.count(u'|') + 1));
            (void)request.sportValue();
            (void)request.group();
        }
    }
    // The same text as a stream cut into reads at places the input chooses,
    // all arriving within the hold: it gives what one read gives (the rest
    // of a group joined to its request), and nothing stays held once the
    // held text is let go of.
    if (!read.isEmpty()) {
        const uint seed = static_cast<uchar>(bytes.at(0));
        const bool awaited = (seed & 1) != 0;
        const wire::ReadAs as = awaited ? wire::ReadAs::Answer : wire::ReadAs::LateAnswer;
        wire::StreamReader reader;
        reader.startConnection();
        QList<wire::Message> messages;
        qsizetype at = 0;
        for (uint step = seed % 7 + 1; at < read.size(); step = (step * 5 + seed) % 13 + 1) {
            const qsizetype length = qMin<qsizetype>(step, read.size() - at);
            messages += reader.take(read.sliced(at, length), awaited);
            at += length;
        }
        messages += reader.release();
        require(!reader.holding());
        for (const wire::Message &message : messages)
            require(read.contains(message.text));
        require(joined(messages) == joined(wire::readMessages(read, as)));

        // Cut once where the input says, with the hold run out between the
        // two reads: the second read's text is never glued onto the first's.
        const qsizetype cut = static_cast<qsizetype>(seed) % read.size();
        wire::StreamReader late;
        late.startConnection();
        (void)late.take(read.left(cut), awaited);
        (void)late.release();
        require(!late.holding());
        QList<wire::Message> after = late.take(read.sliced(cut), awaited);
        after += late.release();
        for (const wire::Message &message : after) {
            require(message.kind != wire::Kind::GroupRest);
            require(read.sliced(cut).contains(message.text));
        }
    }
    (void)wire::leadingNumber(read);
    return 0;
}
