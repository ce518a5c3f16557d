// What the competition server sends: bytes in Windows-1251, split into the
// messages a read holds. The codec gives every byte back, every message's
// text is a piece of the read it came from, a stream cut into reads within
// the hold reads as one read (except where a read begins exactly with a
// keyword: there it may also begin a message of its own), and nothing is
// glued on after the hold.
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

// A read that begins here begins with a keyword (or "OK"): after a whole
// message it begins a new one.
bool keywordAt(const QString &stream, qsizetype at) {
    const QStringView rest = QStringView(stream).sliced(at);
    if (rest.startsWith(wire::kOk))
        return true;
    for (const wire::Keyword &keyword : wire::keywords()) {
        if (rest.startsWith(keyword.text))
            return true;
    }
    return false;
}

// The stream as reads of the given lengths, all within the hold, then the
// held text let go of; nothing stays held.
QList<wire::Message> readInPieces(const QString &stream, const QList<qsizetype> &lengths, bool awaited) {
    wire::StreamReader reader;
    reader.startConnection();
    QList<wire::Message> messages;
    qsizetype at = 0;
    for (const qsizetype length : lengths) {
        messages += reader.take(stream.sliced(at, length), awaited);
        at += length;
    }
    messages += reader.release();
    require(!reader.holding());
    return messages;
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
    // none exactly before a keyword, all arriving within the hold: it gives
    // what one read gives (the rest of a group joined to its request), and
    // nothing stays held once the held text is let go of.
    if (!read.isEmpty()) {
        const uint seed = static_cast<uchar>(bytes.at(0));
        const bool awaited = (seed & 1) != 0;
        const wire::ReadAs as = awaited ? wire::ReadAs::Answer : wire::ReadAs::LateAnswer;
        const QList<wire::Message> whole = joined(wire::readMessages(read, as));
        QList<qsizetype> lengths;
        qsizetype at = 0;
        for (uint step = seed % 7 + 1; at < read.size(); step = (step * 5 + seed) % 13 + 1) {
            qsizetype length = qMin<qsizetype>(step, read.size() - at);
            while (at + length < read.size() && keywordAt(read, at + length))
                ++length;
            lengths.append(length);
            at += length;
        }
        const QList<wire::Message> messages = readInPieces(read, lengths, awaited);
        for (const wire::Message &message : messages)
            require(read.contains(message.text));
        require(joined(messages) == whole);

        // Cut exactly before the first keyword after the start: the second
        // read either goes on with the message before, as one read gives, or
        // begins a message of its own, as two reads a hold apart give.
        qsizetype before = 1;
        while (before < read.size() && !keywordAt(read, before))
            ++before;
        if (before < read.size()) {
            const QList<wire::Message> split =
                joined(readInPieces(read, {before, read.size() - before}, awaited));
            QList<wire::Message> apart = wire::readMessages(read.left(before), as);
            apart += wire::readMessages(read.sliced(before), wire::ReadAs::Keywords);
            require(split == whole || split == joined(apart));
        }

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
