#pragma once

// The messages exchanged with the competition server: their text forms in both
// directions and the Windows-1251 byte form they travel in. Plain functions, no widgets.

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <optional>

namespace velmora::wire {

// --- Windows-1251 ---------------------------------------------------------

// One byte per character; a character the code page lacks becomes "?".
QByteArray encode1251(const QString &text);
// Every byte maps to one character (0x98, unassigned, maps to U+0098).
QString decode1251(const QByteArray &bytes);

// --- Outgoing ------------------------------------------------------------

inline const QString kKeepAlive = QStringLiteral("NoReplay");
inline const QString kClosing = QStringLiteral("Canceled");
inline const QString kToSecretary = QStringLiteral("msg");
inline const QString kToChiefJudge = QStringLiteral("MailToMain");

// "mark" + index + "|" + mark + "|" + judge + "|" + athlete + "|" + workstation + "|"
QString markMessage(int workstationIndex, const QString &mark, const QString &judgeName,
                    const QString &athlete, const QString &workstationName);

// keyword + "Сообщение от " + judge + " " + workstation + ":" + CR + CR + text
QString textMessage(const QString &keyword, const QString &judgeName, const QString &workstationName,
                    const QString &text);

// A multi-line box's text with its line breaks as a Windows text box holds them (CR LF).
QString withWindowsLineBreaks(const QString &text);

// --- Incoming ------------------------------------------------------------

enum class Kind {
    SrvCanceled,
    Msg,
    ErrField,
    Get,
    NotReplay,
    Member,
    Other,
    // Forms that only a whole read is recognised as (see readMessages).
    Refusal,       // the connection answer refuses the connection
    Acceptance,    // the connection answer accepts it
    AnswerRequest, // a request for marks carried after "OK|"
};

inline const QString kSrvCanceled = QStringLiteral("SrvCanceled");
inline const QString kMsg = QStringLiteral("msg");
inline const QString kErrField = QStringLiteral("errField");
inline const QString kGet = QStringLiteral("get");
inline const QString kNotReplay = QStringLiteral("NotReplay");
inline const QString kMember = QStringLiteral("member");
inline const QString kOk = QStringLiteral("OK");

// Recognises a message by its first characters, in the server's keyword order.
Kind classify(const QString &message);
// Length of the keyword of that kind (0 for Other).
qsizetype keywordLength(Kind kind);

// The keep-alive answers the server sends back are no message of their own:
// those standing before or after a message arrived in the same read are taken off.
QString withoutKeepAliveAnswers(const QString &message);

// After a message whose content is not read ("errField", "get", a bare "OK"),
// the rest of the read is a further message when it starts with a known keyword.
// Returns that rest, or nothing.
std::optional<QString> followingMessage(const QString &rest);

// The connection answer: an acceptance starts with "OK"; "OK|" carries a request.
struct ConnectionAnswer {
    bool accepted = false;
    std::optional<QString> request; // the request's text after "OK|"
    QString rest;                   // after a bare "OK": the characters that follow it
};
ConnectionAnswer parseConnectionAnswer(const QString &message);

// One message recognised in a read: its kind and the text after its keyword
// (a "msg" message's text, a request's fields; empty for the other kinds).
struct Message {
    Kind kind = Kind::Other;
    QString text;
    friend bool operator==(const Message &, const Message &) = default;
};

// How a read is to be taken.
enum class ReadAs {
    Answer,     // the connection answer the workstation is waiting for
    LateAnswer, // the first read of a connection whose answer the check tick stopped waiting for
    Keywords,   // any later read
};

// Splits one read into the messages it holds and recognises each one, in the
// order they are to be handled. Keep-alive answers and unknown texts give no
// message. One read is one message, except that a message whose content is not
// read ("errField", "get", "NotReplay", a bare "OK") may be followed by further
// ones, up to a few per read; "SrvCanceled", "msg", "member" and "OK|" take
// the rest of the read. "OK|" carries a request whenever it comes; a bare "OK"
// that is not the answer awaited changes nothing; a late answer that is no
// "OK" is still a refusal.
QList<Message> readMessages(const QString &read, ReadAs as);

// The fields of a request for marks, split at every "|".
class Request {
public:
    explicit Request(const QString &text);
    qsizetype fieldCount() const { return m_fields.size(); }
    bool hasField(qsizetype i) const { return i >= 0 && i < m_fields.size(); }
    // Field 0, unchanged.
    QString athlete() const { return m_fields.value(0); }
    // Field 1 as a number: its leading numeric part, 0 when there is none.
    double sportValue() const;
    // Field 2 without leading and trailing blanks.
    QString group() const;

private:
    QStringList m_fields;
};

// The leading numeric part of a text, as the classic Val reads it: blanks,
// tabs and line feeds are passed over, "." is the decimal point, an exponent
// may follow; 0 when the text does not start with a number.
double leadingNumber(const QString &text);

// Whole-number rounding with halves to the even neighbour.
double roundHalfEven(double value);

// Leading and trailing blanks (spaces) removed.
QString trimBlanks(const QString &text);

} // namespace velmora::wire
