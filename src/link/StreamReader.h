#pragma once

#include "WireProtocol.h"

#include <QList>
#include <QString>

namespace velmora::wire {

// Reads the messages of one connection out of the text the server sends.
// TCP keeps no message boundaries: one read may bring several messages, and
// one message may come in several reads. Messages are therefore recognised
// in the stream by their keywords and fields, whatever the reads were:
// - a request ("member" + athlete + "|" + sport + "|" + group) ends where the
//   next recognised message begins, as does a server message ("msg" + text);
// - inside such a text a message begins at a keyword that is followed by the
//   fields its message has: for a request, a sport number between "|"s;
//   "get", which stands inside many a Latin word, counts only at the start
//   of a read or after a character that is no Latin letter;
// - "errField", "get" and "NotReplay" carry nothing; what follows them up to
//   the next message is not read, nor is anything after "SrvCanceled";
// - text that begins no message is passed over up to the next one.
// A request whose athlete or sport has not come whole, and a server message
// that runs to the end of what has come, are held back until their rest
// arrives or the holding time runs out (see holdMilliseconds); then they are
// taken as they stand. A request whose group ran to the end of a read is
// handled at once; text that then opens the next read completes its group.
class StreamReader {
public:
    // Held text beyond this many characters is taken as it stands.
    static constexpr qsizetype kMostHeld = 64 * 1024;
    // How long held text waits for its rest: a request, and a server message.
    static constexpr int kRequestHoldMs = 1000;
    static constexpr int kMessageHoldMs = 500;

    // A new connection: nothing held, and its first message is the connection answer.
    void startConnection();
    // The connection is gone: nothing held, no answer awaited.
    void clear();

    // Takes the text of one read and returns the messages it completes, in
    // order. answerAwaited: the workstation still waits for the connection
    // answer; otherwise a first message is a late answer, which is a refusal
    // only when it is neither "OK…" nor a recognised message.
    QList<Message> take(const QString &read, bool answerAwaited);
    // The held text, taken as it stands once its rest has not come in time.
    QList<Message> release();

    bool holding() const { return !m_text.isEmpty(); }
    int holdMilliseconds() const;

private:
    enum class Open { Nothing, Group, BareAcceptance };
    struct Start {
        qsizetype at = -1;
        bool partial = false; // only the beginning of a message has come so far
    };

    QList<Message> parse(bool final);
    bool readAnswer(qsizetype &pos, bool final, QList<Message> &out);
    // Where the next message begins at or after `from`, if anywhere.
    Start nextStart(qsizetype from) const;
    // Whether a message begins at `at` inside a text.
    int startAt(qsizetype at) const; // 0 none, 1 whole, 2 partial
    // The message that begins at `pos`; returns false when it must wait for more.
    bool readMessageAt(qsizetype &pos, bool final, QList<Message> &out);
    bool readRequestAt(qsizetype &pos, qsizetype fieldsAt, Kind kind, bool final, QList<Message> &out);
    void holdFrom(qsizetype pos);
    // The first "|" at or after `at`, or -1.
    qsizetype barFrom(qsizetype at) const;

    QString m_text;                // what has come and is not yet taken
    QList<qsizetype> m_readStarts; // where in m_text each read began
    QList<qsizetype> m_bars;       // where in m_text each "|" stands
    bool m_answerPending = false;  // the connection's first message has not come
    bool m_answerAwaited = false;
    Open m_open = Open::Nothing; // what the next read may continue
};

} // namespace velmora::wire
