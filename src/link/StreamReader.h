#pragma once

#include "WireProtocol.h"

#include <QList>
#include <QString>

namespace velmora::wire {

// Reads the messages of one connection out of the text the server sends.
// TCP keeps no message boundaries: one read may bring several messages, and
// one message may come in several reads. Messages are therefore recognised
// in the stream by their keywords and fields, and by where a read began.
// Where the evidence for a boundary is weak the text stays whole: a merged
// message loses nothing, a wrongly cut one does.
// - Where a message may begin (the start of the stream, what follows the end
//   of a message), its first characters say which it is, as the server's
//   keywords are tested; text that begins no message is passed over.
// - Inside a text (a server message, a request's fields, what follows "get"
//   or a bare "OK"), a message begins on strong evidence: a request with its
//   fields ("member" + athlete + "|" + digits + "|"), or one of the long
//   keywords "SrvCanceled", "errField" and "NotReplay". "msg" and "get"
//   inside a read never cut a text.
// - A read that begins with a keyword (or "OK") right after a whole message
//   begins a new message: a server writes each message in one send, so a
//   read boundary there is the end of a message. Whole is a server message
//   with text, a request with a group, "get" and a bare "OK" ("|" after it
//   goes on with the request it carries). A read goes on with the message
//   before where that one is visibly incomplete (a request without its
//   sport or group, a message without text, a keyword cut short) or where it
//   begins with no keyword.
// - "errField" and "NotReplay" carry nothing: a message may begin right
//   after them. Nothing after "SrvCanceled" or a refusal is read.
// A request whose athlete or sport has not come whole, a server message that
// runs to the end of what has come, and text that ends in the beginning of a
// keyword are held back until their rest arrives or the holding time runs
// out (see holdMilliseconds); then they are taken as they stand. A request
// whose group ran to the end of a read is handled at once; text that opens a
// read within the holding time and begins no message completes its group
// (GroupRest), and so does text that is not read go on. Text that comes after
// the holding time begins no message unless it begins with a keyword, and is
// then passed over.
class StreamReader {
public:
    // Held text beyond this many characters is taken as it stands.
    static constexpr qsizetype kMostHeld = 64 * 1024;
    // How long held text waits for its rest: a request (and the beginning of
    // a keyword), and a server message or a group that may go on.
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
    // The held text, taken as it stands once its rest has not come in time;
    // a group or an acceptance that might have gone on is closed.
    QList<Message> release();

    // Something waits for its rest: held text, or a group that may go on.
    bool holding() const { return !m_text.isEmpty() || m_open != Open::Nothing; }
    // Text that has come waits for its rest (not only a message that may go on).
    bool holdsText() const { return !m_text.isEmpty(); }
    int holdMilliseconds() const;

private:
    enum class Open {
        Nothing,
        Group,          // a request's group that ran to the end of what has come
        EmptyGroup,     // a request that ended at the "|" before its group
        BareAcceptance, // an "OK" that ran to the end: a request's "|" may follow
        Text,           // text that is not read (after "get", say) ran to the end
        Whole,          // a message that reads nothing after it ("get") ran to the end
    };
    struct Start {
        qsizetype at = -1;
        bool partial = false; // only the beginning of a message has come so far
    };

    QList<Message> parse(bool final);
    bool readAnswer(qsizetype &pos, bool final, QList<Message> &out, bool &atMessage);
    // Where a message begins inside a text at or after `from`, on strong
    // evidence; once final, a beginning that has not come whole is none.
    Start nextStart(qsizetype from, bool final) const;
    // Whether a message begins at `at` inside a text: 0 no, 1 yes, 2 perhaps
    // (what has come is its beginning).
    int strongStartAt(qsizetype at) const;
    // Whether a message begins at `at` by its keyword, the short ones
    // included; the same answers as strongStartAt.
    int keywordAt(qsizetype at) const;
    // Where a read that began inside a server message's text, in (textAt, end],
    // begins a new message by its keyword; the text before it is whole.
    Start readStartIn(qsizetype textAt, qsizetype end, bool final) const;
    // What the read that opens m_text does after a message that ran to the
    // end of the previous read; false when all of it is held.
    bool goOnFrom(Open open, bool final, qsizetype &pos, bool &atMessage, QList<Message> &out);
    // The message that begins at `pos`; returns false when it must wait for
    // more. atMessage tells whether a message may begin where it ends.
    bool readMessageAt(qsizetype &pos, bool final, QList<Message> &out, bool &atMessage);
    bool readRequestAt(qsizetype &pos, qsizetype fieldsAt, Kind kind, bool final, QList<Message> &out);
    // Passes over text that begins no message, up to the next message.
    bool skipText(qsizetype &pos, bool final);
    void holdFrom(qsizetype pos, bool atMessage);
    // The first "|" at or after `at`, or -1.
    qsizetype barFrom(qsizetype at) const;

    QString m_text;                // what has come and is not yet taken
    bool m_heldAtMessage = true;   // a message may begin where m_text begins
    QList<qsizetype> m_bars;       // where in m_text each "|" stands
    QList<qsizetype> m_readStarts; // where in m_text a later read began, in order
    bool m_ended = false;          // the connection was refused or ended: nothing more is read
    bool m_answerPending = false;  // the connection's first message has not come
    bool m_answerAwaited = false;
    Open m_open = Open::Nothing; // what the next read may continue
};

} // namespace velmora::wire
