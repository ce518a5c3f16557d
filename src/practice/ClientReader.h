#pragma once

#include <QList>
#include <QString>

namespace velmora::practice {

// The keywords of what a workstation sends.
inline const QString kMarkKeyword = QStringLiteral("mark");
inline const QString kToSecretary = QStringLiteral("msg");
inline const QString kToChiefJudge = QStringLiteral("MailToMain");
inline const QString kKeepAlive = QStringLiteral("NoReplay");
inline const QString kClosing = QStringLiteral("Canceled");
// What the server sends.
inline const QString kAccept = QStringLiteral("OK");
inline const QString kRefuse = QStringLiteral("NO");
inline const QString kRequest = QStringLiteral("member");
inline const QString kServerStops = QStringLiteral("SrvCanceled");
inline const QString kErrField = QStringLiteral("errField");
inline const QString kGet = QStringLiteral("get");

// A mark as a workstation sends it: "mark" + index + "|" + mark + "|" +
// judge + "|" + athlete + "|" + workstation + "|".
struct ReceivedMark {
    int workstationIndex = 0;
    QString mark;
    QString judge;
    QString athlete;
    QString workstation;
    friend bool operator==(const ReceivedMark &, const ReceivedMark &) = default;
};

enum class ClientKind {
    Mark,
    ToSecretary,  // "msg" + text
    ToChiefJudge, // "MailToMain" + text
    KeepAlive,
    Closing,
    Garbage, // text that begins no message, passed over
};

struct ClientMessage {
    ClientKind kind = ClientKind::Garbage;
    QString text; // a message's text after its keyword; the passed-over text
    ReceivedMark mark;
    friend bool operator==(const ClientMessage &, const ClientMessage &) = default;
};

// Reads what one workstation sends out of its stream. TCP keeps no message
// boundaries: a keep-alive and a mark sent right after it come in one read,
// a mark may come in two. Messages are therefore recognised by their
// keywords and fields, whatever the reads were:
// - where a message may begin, its keyword says which it is; text that
//   begins none is passed over up to where one begins;
// - a mark ends at its fifth "|"; until then it waits for its rest;
// - a text message runs up to where another message begins; one that runs
//   to the end of what has come waits for its rest until release();
// - inside a text or a mark's fields a message begins only on strong
//   evidence: "NoReplay", "Canceled", "MailToMain", "msgСообщение от " or
//   "mark" + digits + "|". A mark cut short by one is passed over.
// Text ending in the beginning of a keyword waits for its rest as well.
// Passed-over text may go on in the next read: there, too, only strong
// evidence begins a message (every message a workstation sends has it).
class ClientReader {
public:
    // Held text beyond this many characters is taken as it stands.
    static constexpr qsizetype kMostHeld = 64 * 1024;
    // How long held text waits for its rest before release().
    static constexpr int kHoldMs = 500;

    // Takes the text of one read (already decoded from Windows-1251) and
    // returns the messages it completes, in order.
    QList<ClientMessage> take(const QString &read);
    // Takes what is held as it stands: a text message as it is, a mark that
    // has not come whole as passed-over text.
    QList<ClientMessage> release();
    bool holding() const { return !m_text.isEmpty(); }

private:
    QList<ClientMessage> parse(bool final);
    // 0 no message begins at `at` on strong evidence, 1 one does, 2 perhaps
    // (what has come is its beginning).
    int strongStartAt(qsizetype at) const;
    // The first strong start at or after `from`; partial tells whether only its beginning has come.
    qsizetype nextStart(qsizetype from, bool final, bool *partial) const;

    QString m_text;
    bool m_heldInText = false; // m_text (or the next read) begins inside passed-over text
};

} // namespace velmora::practice
