#pragma once

// The messages exchanged with the competition server: their text forms in both
// directions and the Windows-1251 byte form they travel in. Plain functions, no widgets.

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <optional>

namespace velmora::wire {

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
    // Forms that depend on where in the connection's stream a message stands.
    Refusal,        // the connection answer refuses the connection
    Acceptance,     // the connection answer accepts it
    LateAcceptance, // "OK" after the check tick had stopped waiting for it
    AnswerRequest,  // a request for marks carried after "OK|"
    GroupRest,      // the rest of a request's group that came in the next read
};

inline const QString kSrvCanceled = QStringLiteral("SrvCanceled");
inline const QString kMsg = QStringLiteral("msg");
inline const QString kErrField = QStringLiteral("errField");
inline const QString kGet = QStringLiteral("get");
inline const QString kNotReplay = QStringLiteral("NotReplay");
inline const QString kMember = QStringLiteral("member");
inline const QString kOk = QStringLiteral("OK");

// The keywords of the server's messages, in the order they are tested.
struct Keyword {
    Kind kind;
    const QString &text;
};
const QList<Keyword> &keywords();

// Recognises a message by its first characters, in the server's keyword order.
Kind classify(QStringView message);
// Length of the keyword of that kind (0 for Other).
qsizetype keywordLength(Kind kind);

// One message recognised in a read: its kind and the text after its keyword
// (a "msg" message's text, a request's fields; empty for the other kinds).
struct Message {
    Kind kind = Kind::Other;
    QString text;
    friend bool operator==(const Message &, const Message &) = default;
};

// How a read is to be taken when it is the only one.
enum class ReadAs {
    Answer,     // the connection answer the workstation is waiting for
    LateAnswer, // the first read of a connection whose answer the check tick stopped waiting for
    Keywords,   // any later read
};

// The messages of one read taken by itself, as the stream reader takes it
// when nothing comes before or after it (see StreamReader).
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

} // namespace velmora::wire
