// The wire messages as plain functions: byte forms, building, recognising, fields.

#include "link/StreamReader.h"
#include "link/WireProtocol.h"
#include "platform/Windows1251.h"

#include <QStringDecoder>
#include <QTest>
#include <cmath>

using namespace velmora;
using namespace velmora::wire;

namespace {

// A read's messages as "kind:text", one entry each.
QStringList described(const QList<Message> &messages) {
    // Entries keep the order and count of the messages, so comparing with a table row checks both.
    // Each entry is the label, a colon, then the message text, so a get with no text shows as
    // "get:".
    QStringList out;
    for (const Message &m : messages) {
        QString kind;
        // Labels follow the table wording, not the enum names: SrvCanceled shows as "end" and
        // Member as "request". NotReplay and Other share "nothing?", which no row expects, so any
        // such message the reader returned would make the comparison fail visibly.
        switch (m.kind) {
        case Kind::Refusal:
            kind = QStringLiteral("refusal");
            break;
        case Kind::Acceptance:
            kind = QStringLiteral("acceptance");
            break;
        case Kind::LateAcceptance:
            kind = QStringLiteral("late acceptance");
            break;
        case Kind::GroupRest:
            kind = QStringLiteral("group rest");
            break;
        case Kind::AnswerRequest:
            kind = QStringLiteral("answer request");
            break;
        case Kind::SrvCanceled:
            kind = QStringLiteral("end");
            break;
        case Kind::Msg:
            kind = QStringLiteral("msg");
            break;
        case Kind::ErrField:
            kind = QStringLiteral("errField");
            break;
        case Kind::Get:
            kind = QStringLiteral("get");
            break;
        case Kind::Member:
            kind = QStringLiteral("request");
            break;
        case Kind::NotReplay:
        case Kind::Other:
            kind = QStringLiteral("nothing?");
            break;
        }
        // An empty text still keeps the colon: an acceptance reads "acceptance:" and a bare end
        // reads "end:".
        out << kind + QLatin1Char(':') + m.text;
    }
    return out;
}

// The same, with the rest of a group joined to its request, as the
// workstation shows it.
QStringList joined(const QList<Message> &messages) {
    // A group cut across reads comes back as a request plus a GroupRest. Merging them lets
    // piecewise reads compare equal to one whole read. For example, "request:А|0|Груп" and "group
    // rest:па4" become "request:А|0|Группа4".
    QList<Message> whole;
    for (const Message &m : messages) {
        // The rest is appended to whatever message came last, whatever its kind. A GroupRest with
        // nothing before it is kept as its own entry, so it still shows up in the comparison.
        if (m.kind == Kind::GroupRest && !whole.isEmpty())
            whole.last().text += m.text;
        else
            whole.append(m);
    }
    return described(whole);
}

} // namespace

// Qt Test runs each private slot as a test function. A slot whose name ends in _data builds the
// rows for the slot of the same name, which reads each column back by name with QFETCH, once per
// row.
class TestWireProtocol : public QObject {
    Q_OBJECT
private slots:
    // Covers the code-page table both ways: chosen characters encoded here, every byte decoded and
    // re-encoded, and agreement with Qt's own codec.
    void encodesWindows1251_data();
    void encodesWindows1251();
    void everyByteRoundTrips();
    void agreesWithTheToolkitsCodec();

    // Covers outgoing messages: how a mark message and a text message are laid out, and how
    // multi-line box text gets CR LF breaks before sending.
    void markMessage_data();
    void markMessage();
    void textMessages();
    void lineBreaksOfMultiLineBoxes_data();
    void lineBreaksOfMultiLineBoxes();

    // Covers the kind of a single message, judged from how its text begins.
    void classifies_data();
    void classifies();

    // Covers a single read in each of the three read modes, then a reader fed several reads in
    // turn. The remaining slots hold its bound, arbitrary cut points, late text, request fields,
    // number reading and rounding.
    void readsMessages_data();
    void readsMessages();
    void readsAStream_data();
    void readsAStream();
    void holdsNoMoreThanItsBound();
    void cutAnywhereReadsAsOneRead_data();
    void cutAnywhereReadsAsOneRead();
    void nothingIsGluedAfterTheHold_data();
    void nothingIsGluedAfterTheHold();
    void requestFields_data();
    void requestFields();
    void leadingNumber_data();
    void leadingNumber();
    void roundsHalvesToEven_data();
    void roundsHalvesToEven();
};

// Each row pairs a text with its expected bytes. A character the code page lacks becomes a single
// ?, and control characters are passed through untouched.
void TestWireProtocol::encodesWindows1251_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addRow("ascii keyword") << QStringLiteral("NoReplay") << QByteArray("NoReplay");
    QTest::addRow("cyrillic capitals and small letters")
        << QStringLiteral("АаЯяЁё") << QByteArray::fromHex("c0e0dfffa8b8");
    QTest::addRow("upper half symbols") << QStringLiteral("№€—«»") << QByteArray::fromHex("b98897abbb");
    QTest::addRow("ukrainian and belarusian letters")
        << QStringLiteral("ЇїІіЎў") << QByteArray::fromHex("afbfb2b3a1a2");
    QTest::addRow("outside the code page becomes ?") << QStringLiteral("a中b") << QByteArray("a?b");
    // U+1F600 is two UTF-16 units inside QString, yet the row expects one ?. The encoder has to
    // treat a surrogate pair as one character, not as two unmappable halves.
    QTest::addRow("a character beyond the basic plane is one ?")
        << (QStringLiteral("x") + QString::fromUcs4(U"\U0001F600") + QStringLiteral("y"))
        << QByteArray("x?y");
    // An unpaired high surrogate has no partner to combine with and still maps to one ?.
    QTest::addRow("a lone surrogate half is ?") << QString(QChar(0xD800)) << QByteArray("?");
    // No line-break translation happens here. CR, TAB and LF go out as the same bytes; turning LF
    // into CR LF is left to withWindowsLineBreaks.
    QTest::addRow("control characters pass unchanged")
        << QStringLiteral("\r\r\t\n") << QByteArray("\r\r\t\n");
    // A null QString encodes to an empty byte array, not to a terminator or a placeholder.
    QTest::addRow("nothing added to an empty text") << QString() << QByteArray();
}

// Only the encoding direction is checked per row; decoding is checked over the whole byte range by
// the next two tests.
void TestWireProtocol::encodesWindows1251() {
    QFETCH(QString, text);
    QFETCH(QByteArray, bytes);
    QCOMPARE(cp1251::encode(text), bytes);
}

void TestWireProtocol::everyByteRoundTrips() {
    QByteArray all;
    // b runs over 0 to 255, so the buffer holds each possible byte value once, in order.
    for (int b = 0; b < 256; ++b)
        all.append(static_cast<char>(b));
    const QString text = cp1251::decode(all);
    // One QChar per byte: the decoder has to map every byte, including the upper half, to a single
    // UTF-16 unit. Otherwise the size differs before the round trip is even compared.
    QCOMPARE(text.size(), 256);
    // Re-encoding the decoded text has to give back all 256 bytes unchanged. This catches any two
    // bytes that decode to the same character, or a character the encoder cannot map back.
    QCOMPARE(cp1251::encode(text), all);
}

void TestWireProtocol::agreesWithTheToolkitsCodec() {
    QStringDecoder toolkit("windows-1251");
    // Not every Qt build can provide a windows-1251 decoder, so the test is skipped, not failed,
    // when the decoder is invalid.
    if (!toolkit.isValid())
        QSKIP("this Qt build has no windows-1251 codec");
    QByteArray all;
    for (int b = 0; b < 256; ++b)
        all.append(static_cast<char>(b));
    // Decodes the same 256 bytes both ways and compares the whole texts, so a difference at any
    // single position fails the test.
    QCOMPARE(cp1251::decode(all), QString(toolkit.decode(all)));
}

// The expected form is "mark" directly followed by the index, then the mark, judge, athlete and
// workstation, each followed by a bar. This includes a trailing bar, e.g. index 6 gives
// "mark6|9,50|Петрова А.|Иванова Мария|E1|".
void TestWireProtocol::markMessage_data() {
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("mark");
    QTest::addColumn<QString>("judge");
    QTest::addColumn<QString>("athlete");
    QTest::addColumn<QString>("workstation");
    QTest::addColumn<QString>("expected");
    QTest::addRow("usual") << 6 << QStringLiteral("9,50") << QStringLiteral("Петрова А.")
                           << QStringLiteral("Иванова Мария") << QStringLiteral("E1")
                           << QStringLiteral("mark6|9,50|Петрова А.|Иванова Мария|E1|");
    // An empty judge name leaves two bars side by side; the field is kept empty, not dropped.
    QTest::addRow("empty judge name")
        << 0 << QStringLiteral("0,00") << QString() << QStringLiteral("Смирнов") << QStringLiteral("ТЦ 1")
        << QStringLiteral("mark0|0,00||Смирнов|ТЦ 1|");
    QTest::addRow("two-digit index") << 14 << QStringLiteral("100,50") << QStringLiteral("J")
                                     << QStringLiteral("A") << QStringLiteral("Упражнение15")
                                     << QStringLiteral("mark14|100,50|J|A|Упражнение15|");
    // No escaping is applied: "Ким|Ли" goes out as is, so this message holds one bar more than the
    // usual five.
    QTest::addRow("a bar in the name is sent unchanged")
        << 1 << QStringLiteral("5,00") << QStringLiteral("Ким|Ли") << QStringLiteral("B")
        << QStringLiteral("E2") << QStringLiteral("mark1|5,00|Ким|Ли|B|E2|");
}

void TestWireProtocol::markMessage() {
    QFETCH(int, index);
    QFETCH(QString, mark);
    QFETCH(QString, judge);
    QFETCH(QString, athlete);
    QFETCH(QString, workstation);
    QFETCH(QString, expected);
    QCOMPARE(wire::markMessage(index, mark, judge, athlete, workstation), expected);
}

// The first argument picks the leading keyword: kToSecretary gives "msg" and kToChiefJudge gives
// "MailToMain". The text follows as "Сообщение от", the sender, a blank, the workstation, a colon,
// two CRs, then the body.
void TestWireProtocol::textMessages() {
    QCOMPARE(textMessage(kToSecretary, QStringLiteral("Петрова"), QStringLiteral("E1"),
                         QStringLiteral("Перерыв?")),
             QStringLiteral("msgСообщение от Петрова E1:\r\rПерерыв?"));
    // With an empty sender, the blank before the sender and the blank after it stand side by side,
    // giving two blanks before "D1D2".
    QCOMPARE(textMessage(kToChiefJudge, QString(), QStringLiteral("D1D2"), QStringLiteral("x")),
             QStringLiteral("MailToMainСообщение от  D1D2:\r\rx"));
    // All fields are empty and the result is compared as encoded bytes, which pins down the exact
    // code-page form of the fixed wording together with the spacing and the two CRs.
    QCOMPARE(cp1251::encode(textMessage(kToSecretary, QString(), QString(), QString())),
             QByteArray("msg\xd1\xee\xee\xe1\xf9\xe5\xed\xe8\xe5 \xee\xf2  :\r\r"));
}

// Each lone LF becomes CR LF, including leading, trailing and repeated ones. An existing CR LF is
// left as is rather than getting a second CR.
void TestWireProtocol::lineBreaksOfMultiLineBoxes_data() {
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("sent");
    QTest::addRow("one line") << QStringLiteral("abc") << QStringLiteral("abc");
    QTest::addRow("two lines") << QStringLiteral("a\nb") << QStringLiteral("a\r\nb");
    QTest::addRow("leading and trailing breaks") << QStringLiteral("\na\n") << QStringLiteral("\r\na\r\n");
    QTest::addRow("already CR LF") << QStringLiteral("a\r\nb") << QStringLiteral("a\r\nb");
    QTest::addRow("empty lines") << QStringLiteral("a\n\nb") << QStringLiteral("a\r\n\r\nb");
}

void TestWireProtocol::lineBreaksOfMultiLineBoxes() {
    QFETCH(QString, box);
    QFETCH(QString, sent);
    QCOMPARE(withWindowsLineBreaks(box), sent);
}

// Only how the text begins matters: a keyword followed by anything still counts as that keyword,
// so "getaway" is Get. Case matters, nothing may come before the keyword, and a keyword cut short
// is Other.
void TestWireProtocol::classifies_data() {
    QTest::addColumn<QString>("message");
    QTest::addColumn<int>("kind");
    QTest::addRow("SrvCanceled") << QStringLiteral("SrvCanceled") << int(Kind::SrvCanceled);
    QTest::addRow("SrvCanceled with more") << QStringLiteral("SrvCanceledxyz") << int(Kind::SrvCanceled);
    QTest::addRow("msg") << QStringLiteral("msgПривет") << int(Kind::Msg);
    QTest::addRow("msg alone") << QStringLiteral("msg") << int(Kind::Msg);
    QTest::addRow("errField") << QStringLiteral("errField") << int(Kind::ErrField);
    QTest::addRow("get") << QStringLiteral("get") << int(Kind::Get);
    QTest::addRow("getaway is still get") << QStringLiteral("getaway") << int(Kind::Get);
    QTest::addRow("NotReplay") << QStringLiteral("NotReplay") << int(Kind::NotReplay);
    // For member, the letters right after the keyword start the athlete's name, so "members|0|Г"
    // is still a request, for an athlete whose name begins with "s".
    QTest::addRow("member") << QStringLiteral("memberИванов|0|Г") << int(Kind::Member);
    QTest::addRow("members: letters after member start the name")
        << QStringLiteral("members|0|Г") << int(Kind::Member);
    QTest::addRow("keywords are case-sensitive") << QStringLiteral("MEMBERa|0|g") << int(Kind::Other);
    QTest::addRow("truncated keyword") << QStringLiteral("SrvCancel") << int(Kind::Other);
    QTest::addRow("truncated member") << QStringLiteral("membe") << int(Kind::Other);
    QTest::addRow("leading blank") << QStringLiteral(" get") << int(Kind::Other);
    QTest::addRow("empty") << QString() << int(Kind::Other);
    // OK is not one of the keywords here. It counts only when a read is taken as a connection
    // answer, as the readsMessages rows show.
    QTest::addRow("OK outside the answer") << QStringLiteral("OK|a|0|g") << int(Kind::Other);
}

void TestWireProtocol::classifies() {
    QFETCH(QString, message);
    QFETCH(int, kind);
    // The kind column holds an int, so the table needs no metatype registered for Kind; the
    // classified kind is cast the same way before comparing.
    QCOMPARE(int(classify(message)), kind);
}

// The text is split on bars. fieldCount counts every piece, and the three accessors read only the
// first three: the athlete as sent, the sport as a number, and the group with spaces trimmed.
void TestWireProtocol::requestFields_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("count");
    QTest::addColumn<QString>("athlete");
    QTest::addColumn<double>("sport");
    QTest::addColumn<QString>("group");
    QTest::addRow("three fields") << QStringLiteral("Иванова Мария|3|  Юниоры ") << 3
                                  << QStringLiteral("Иванова Мария") << 3.0 << QStringLiteral("Юниоры");
    // Five pieces are counted, but the fourth and fifth reach no accessor.
    QTest::addRow("more fields use the first three")
        << QStringLiteral("A|1|G|x|y") << 5 << QStringLiteral("A") << 1.0 << QStringLiteral("G");
    // Fields that are absent read as defaults: a sport of 0 and an empty group.
    QTest::addRow("two fields") << QStringLiteral("A|2") << 2 << QStringLiteral("A") << 2.0 << QString();
    QTest::addRow("one field") << QStringLiteral("A") << 1 << QStringLiteral("A") << 0.0 << QString();
    // An empty text counts as zero fields, not as one empty field.
    QTest::addRow("empty text has no fields") << QString() << 0 << QString() << 0.0 << QString();
    // A sport that does not start with a number reads 0, the same value as a missing sport field.
    QTest::addRow("sport not a number reads 0")
        << QStringLiteral("A|x|G") << 3 << QStringLiteral("A") << 0.0 << QStringLiteral("G");
    QTest::addRow("athlete blanks kept")
        << QStringLiteral(" A |4| G") << 3 << QStringLiteral(" A ") << 4.0 << QStringLiteral("G");
    // Tabs around the group survive, so the trimming is narrower than QString::trimmed, which
    // would also remove tabs.
    QTest::addRow("only spaces are trimmed from the group")
        << QStringLiteral("A|0|\tG\t") << 3 << QStringLiteral("A") << 0.0 << QStringLiteral("\tG\t");
}

void TestWireProtocol::requestFields() {
    QFETCH(QString, text);
    QFETCH(int, count);
    QFETCH(QString, athlete);
    QFETCH(double, sport);
    QFETCH(QString, group);
    const Request request(text);
    QCOMPARE(request.fieldCount(), count);
    QCOMPARE(request.athlete(), athlete);
    QCOMPARE(request.sportValue(), sport);
    QCOMPARE(request.group(), group);
}

// The rows describe reading the longest leading decimal number. Blanks anywhere in it are skipped
// ("  1 2" reads 12), the point is the decimal separator, the comma is not, an exponent is
// optional, and text that starts with no number reads 0.
void TestWireProtocol::leadingNumber_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("value");
    QTest::addRow("integer") << QStringLiteral("3") << 3.0;
    QTest::addRow("leading part") << QStringLiteral("3abc") << 3.0;
    QTest::addRow("blanks passed over") << QStringLiteral("  1 2") << 12.0;
    QTest::addRow("decimal point") << QStringLiteral("2.5") << 2.5;
    // "2,5" reads 2: the comma ends the number rather than standing for a decimal point.
    QTest::addRow("comma ends it") << QStringLiteral("2,5") << 2.0;
    QTest::addRow("negative") << QStringLiteral("-1") << -1.0;
    QTest::addRow("exponent") << QStringLiteral("1e1") << 10.0;
    // A trailing e with no exponent digits is ignored, so "4e" reads 4 rather than failing as a
    // whole.
    QTest::addRow("exponent without digits") << QStringLiteral("4e") << 4.0;
    QTest::addRow("no number") << QStringLiteral("x1") << 0.0;
    QTest::addRow("empty") << QString() << 0.0;
    QTest::addRow("point alone") << QStringLiteral(".") << 0.0;
    QTest::addRow("fraction only") << QStringLiteral(".5") << 0.5;
    // 1e400 is beyond the range of double, and the row expects HUGE_VAL from cmath, the reason
    // that header is included. Likewise 1e-400 reads 0.
    QTest::addRow("huge") << QStringLiteral("1e400") << HUGE_VAL;
    QTest::addRow("tiny") << QStringLiteral("1e-400") << 0.0;
    // A digit outside ASCII ends the number: "1" followed by one reads 1, not a two-digit value.
    QTest::addRow("non-ascii digits end it") << QStringLiteral("1٣") << 1.0;
}

void TestWireProtocol::leadingNumber() {
    QFETCH(QString, text);
    QFETCH(double, value);
    QCOMPARE(wire::leadingNumber(text), value);
}

// Exact halves go to the even neighbour: 0.5 gives 0, 1.5 gives 2, 2.5 gives 2, and -1.5 gives -2.
// Any other value goes to the nearest whole number: 2.6 gives 3 and 3.4 gives 3. All these inputs
// are exact in binary, so the halves really are halves.
void TestWireProtocol::roundsHalvesToEven_data() {
    QTest::addColumn<double>("value");
    QTest::addColumn<double>("rounded");
    QTest::addRow("0.5") << 0.5 << 0.0;
    QTest::addRow("1.5") << 1.5 << 2.0;
    QTest::addRow("2.5") << 2.5 << 2.0;
    QTest::addRow("2.6") << 2.6 << 3.0;
    QTest::addRow("-0.5") << -0.5 << 0.0;
    QTest::addRow("-1.5") << -1.5 << -2.0;
    QTest::addRow("3.4") << 3.4 << 3.0;
}

void TestWireProtocol::roundsHalvesToEven() {
    QFETCH(double, value);
    QFETCH(double, rounded);
    // Adding 0.0 turns a negative zero, which the -0.5 row may produce, into positive zero, so the
    // comparison with 0.0 does not depend on the sign of zero.
    QCOMPARE(roundHalfEven(value) + 0.0, rounded);
}

void TestWireProtocol::readsMessages_data() {
    QTest::addColumn<int>("as");
    QTest::addColumn<QString>("read");
    QTest::addColumn<QStringList>("messages");
    // ReadAs is kept as an int for the same reason as the kind column. Answer is the first read
    // after connecting, LateAnswer is an answer that came after waiting stopped, and Keywords is
    // any later read.
    const int answer = int(ReadAs::Answer);
    const int late = int(ReadAs::LateAnswer);
    const int keywords = int(ReadAs::Keywords);
    // The connection answer awaited.
    QTest::addRow("answer: OK") << answer << "OK" << QStringList{"acceptance:"};
    QTest::addRow("answer: OK with a request")
        << answer << "OK|Иванова|3|Юниоры" << QStringList{"acceptance:", "answer request:Иванова|3|Юниоры"};
    // After OK, the rest of the read is read for keywords: the NotReplay keep-alive answer yields
    // nothing, and the member after it is a request.
    QTest::addRow("answer: OK and a request in the same read")
        << answer << "OKNotReplaymemberА|0|Г" << QStringList{"acceptance:", "request:А|0|Г"};
    // Text after OK that is neither a bar nor a keyword, like "AY, welcome", is not read.
    QTest::addRow("answer: OK and text") << answer << "OKAY, welcome" << QStringList{"acceptance:"};
    QTest::addRow("answer: refusal") << answer << "NO" << QStringList{"refusal:"};
    // As an answer, a read that does not begin with OK is a refusal, even when it is a well-formed
    // request.
    QTest::addRow("answer: a keyword refuses") << answer << "memberА|0|Г" << QStringList{"refusal:"};
    // The answer after the check tick stopped waiting for it: "OK" changes
    // nothing but what waits in the outbox; a message is that message.
    QTest::addRow("late: OK with a request")
        << late << "OK|А|0|Г" << QStringList{"late acceptance:", "answer request:А|0|Г"};
    QTest::addRow("late: bare OK") << late << "OK" << QStringList{"late acceptance:"};
    // A bare late OK is followed by nothing more from the same read, not even a get.
    QTest::addRow("late: what follows a bare OK is not read")
        << late << "OKget" << QStringList{"late acceptance:"};
    QTest::addRow("late: refusal") << late << "NO" << QStringList{"refusal:"};
    // As a late answer, a read that begins with a keyword is read as that message rather than as a
    // refusal; "NO" is still a refusal.
    QTest::addRow("late: a request is a request")
        << late << "memberВера|0|Г" << QStringList{"request:Вера|0|Г"};
    QTest::addRow("late: a message is a message") << late << "msgПривет" << QStringList{"msg:Привет"};
    QTest::addRow("late: keep-alive answer, then a request")
        << late << "NotReplaymemberВера|0|Г" << QStringList{"request:Вера|0|Г"};
    // Any later read: one message alone is that message.
    QTest::addRow("request") << keywords << "memberА|0|Г" << QStringList{"request:А|0|Г"};
    // Outside the answer, "OK|" with fields still yields an answer request, but with no acceptance
    // before it. A bare OK yields nothing.
    QTest::addRow("OK with a request is a request")
        << keywords << "OK|А|0|Г" << QStringList{"answer request:А|0|Г"};
    QTest::addRow("bare OK is nothing") << keywords << "OK" << QStringList{};
    // Line breaks inside a message's text are kept as received.
    QTest::addRow("msg with line breaks")
        << keywords << "msgПерерыв\r\n10 минут" << QStringList{"msg:Перерыв\r\n10 минут"};
    QTest::addRow("empty msg") << keywords << "msg" << QStringList{"msg:"};
    QTest::addRow("request with more fields")
        << keywords << "memberА|0|Г|x|y" << QStringList{"request:А|0|Г|x|y"};
    QTest::addRow("request without a group") << keywords << "memberА|0" << QStringList{"request:А|0"};
    QTest::addRow("request of the athlete alone") << keywords << "memberА" << QStringList{"request:А"};
    // "membership" yields the athlete "ship": the keyword is cut off and the rest is the first
    // field.
    QTest::addRow("member with more letters names the athlete")
        << keywords << "membership|0|Г" << QStringList{"request:ship|0|Г"};
    // NotReplay keep-alive answers yield nothing wherever they stand, and they also end the
    // message before them.
    QTest::addRow("keep-alive answers around")
        << keywords << "NotReplaymsgВнимание!NotReplay" << QStringList{"msg:Внимание!"};
    QTest::addRow("keep-alive answers only") << keywords << "NotReplayNotReplay" << QStringList{};
    // SrvCanceled ends the read: the request after it is never reported.
    QTest::addRow("end: nothing after it") << keywords << "SrvCanceledmemberА|0|Г" << QStringList{"end:"};
    QTest::addRow("unknown") << keywords << "hello" << QStringList{};
    QTest::addRow("keywords are case-sensitive") << keywords << "Member" << QStringList{};
    // Several messages in one read, each whole and in order.
    QTest::addRow("two requests") << keywords << "memberАлла|0|Группа1memberБелла|1|Группа2"
                                  << QStringList{"request:Алла|0|Группа1", "request:Белла|1|Группа2"};
    QTest::addRow("a message, then a request") << keywords << "msgПерерыв 10 минутmemberВера|0|Г"
                                               << QStringList{"msg:Перерыв 10 минут", "request:Вера|0|Г"};
    // Unlike a request, msg does not end a group: "Гmsgx" stays the group's text.
    QTest::addRow("msg does not cut a group")
        << keywords << "memberА|0|Гmsgx" << QStringList{"request:А|0|Гmsgx"};
    // Nine msg keywords in a row make one message, since msg does not end a message's text. The
    // first message swallows the eight after it, and only the request ends it.
    QTest::addRow("nine messages and a request: msg does not cut a text")
        << keywords << QStringLiteral("msgСообщение").repeated(9) + QStringLiteral("memberВера|2|Г")
        << QStringList{QStringLiteral("msg:Сообщение") + QStringLiteral("msgСообщение").repeated(8),
                       "request:Вера|2|Г"};
    QTest::addRow("msg inside a message's Latin text")
        << keywords << "msgBreak 1msgBreak 2" << QStringList{"msg:Break 1msgBreak 2"};
    QTest::addRow("a request, then a keep-alive answer")
        << keywords << "memberА|0|ГNotReplay" << QStringList{"request:А|0|Г"};
    // Compare "getmsgx" and twenty gets in a row, which each yield a single get. Here a keep-alive
    // answer stands between get and member, and the request after it is read.
    QTest::addRow("get, then a request")
        << keywords << "getNotReplaymemberБ|0|Г" << QStringList{"get:", "request:Б|0|Г"};
    // errField is followed directly by get and both are read; the "xyz" after get is not.
    QTest::addRow("errField, then get") << keywords << "errFieldgetxyz" << QStringList{"errField:", "get:"};
    QTest::addRow("get and unknown text") << keywords << "get and more" << QStringList{"get:"};
    QTest::addRow("unknown text, then a request")
        << keywords << "xyzmemberА|0|Г" << QStringList{"request:А|0|Г"};
    QTest::addRow("get inside a Latin word is no message")
        << keywords << "msgMargaret is late" << QStringList{"msg:Margaret is late"};
    // A member whose sport is not a number does not start a request inside a message, so the bars
    // stay part of the text.
    QTest::addRow("member without a sport number is no message inside a text")
        << keywords << "msgmember of team|x|y" << QStringList{"msg:member of team|x|y"};
    QTest::addRow("what follows get is not read, not even get")
        << keywords << QStringLiteral("get").repeated(20) << QStringList{"get:"};
    // Single messages with keywords inside them are read as one message.
    QTest::addRow("get inside a text") << keywords << "msgСудьям: get ready, старт через 1 минуту"
                                       << QStringList{"msg:Судьям: get ready, старт через 1 минуту"};
    QTest::addRow("member and a bar inside a text")
        << keywords << "msgПросьба: member-карточки сдать к 12|30 у судейского стола"
        << QStringList{"msg:Просьба: member-карточки сдать к 12|30 у судейского стола"};
    // A sport like "1.5" is not plain digits either, and leaves member inside the text as text.
    QTest::addRow("member and a sport of no digits inside a text")
        << keywords << "msgmember Иван|1.5|Г" << QStringList{"msg:member Иван|1.5|Г"};
    QTest::addRow("msg inside a text")
        << keywords << "msgСм. msgПривет выше" << QStringList{"msg:См. msgПривет выше"};
    QTest::addRow("get inside an athlete's name")
        << keywords << "memberBridget Jones|0|Final" << QStringList{"request:Bridget Jones|0|Final"};
    QTest::addRow("keywords inside a group")
        << keywords << "memberА|0|Target msg get" << QStringList{"request:А|0|Target msg get"};
    QTest::addRow("get, then text with msg") << keywords << "getmsgx" << QStringList{"get:"};
    // errField does end a message's text, unlike msg or get: what came before it is one message
    // and errField is another.
    QTest::addRow("errField inside a text ends it")
        << keywords << "msgПоле errField" << QStringList{"msg:Поле ", "errField:"};
    // A member with a whole set of fields ends a message even when it follows msg directly,
    // leaving a message with empty text.
    QTest::addRow("the one exception: a whole request inside a text")
        << keywords << "msgmemberВера|0|Г" << QStringList{"msg:", "request:Вера|0|Г"};
    // A group runs until the next member that has its fields. The athlete's blank in "Дина Пятая"
    // does not stop that member from ending the group.
    QTest::addRow("a request's group ends at a request with its fields")
        << keywords << "memberА|0|Группа4memberДина Пятая|0|Группа5"
        << QStringList{"request:А|0|Группа4", "request:Дина Пятая|0|Группа5"};
}

// Feeds each read in turn to one StreamReader. Taken is what the calls to take return together,
// and released is what one release call hands back afterwards.
void TestWireProtocol::readsAStream_data() {
    QTest::addColumn<int>("as");
    QTest::addColumn<QStringList>("reads");
    QTest::addColumn<QStringList>("taken");    // what the reads complete
    QTest::addColumn<QStringList>("released"); // what was held, once its time is up
    const int answer = int(ReadAs::Answer);
    const int late = int(ReadAs::LateAnswer);
    const int keywords = int(ReadAs::Keywords);
    // A cut inside the athlete's name is held until the rest arrives, and the pieces come back as
    // one request.
    QTest::addRow("request cut in the athlete")
        << keywords << QStringList{"memberГалина Четв", "ёртая|0|Группа4"}
        << QStringList{"request:Галина Четвёртая|0|Группа4"} << QStringList{};
    QTest::addRow("request cut in the keyword")
        << keywords << QStringList{"mem", "berА|0|Г"} << QStringList{"request:А|0|Г"} << QStringList{};
    QTest::addRow("request cut before the sport")
        << keywords << QStringList{"memberА|", "0|Г"} << QStringList{"request:А|0|Г"} << QStringList{};
    // A cut inside the group gives the request at once with the group as far as it has come, then
    // a GroupRest for the next read. joined merges the two when the cut-anywhere test compares
    // them.
    QTest::addRow("request cut in the group")
        << keywords << QStringList{"memberА|0|Груп", "па4"}
        << QStringList{"request:А|0|Груп", "group rest:па4"} << QStringList{};
    QTest::addRow("rest of the group, then a request")
        << keywords << QStringList{"memberА|0|Груп", "па4memberБ|1|Г"}
        << QStringList{"request:А|0|Груп", "group rest:па4", "request:Б|1|Г"} << QStringList{};
    QTest::addRow("the next read begins a message of its own")
        << keywords << QStringList{"memberА|0|Г1", "memberБ|0|Г2"}
        << QStringList{"request:А|0|Г1", "request:Б|0|Г2"} << QStringList{};
    QTest::addRow("two requests cut between them")
        << keywords << QStringList{"memberАлла|0|Группа1memberБел", "ла|1|Группа2"}
        << QStringList{"request:Алла|0|Группа1", "request:Белла|1|Группа2"} << QStringList{};
    // Text that never gets its end is neither lost nor taken: release hands it back as it stands.
    QTest::addRow("request whose rest never comes") << keywords << QStringList{"memberГалина Четв"}
                                                    << QStringList{} << QStringList{"request:Галина Четв"};
    // A keyword at the start of the next read ends a request that has no fields yet, so "Галина"
    // is taken alone.
    QTest::addRow("request ended by a message before its fields")
        << keywords << QStringList{"memberГалина", "NotReplaymemberВера|0|Г"}
        << QStringList{"request:Галина", "request:Вера|0|Г"} << QStringList{};
    // A message is held rather than taken, since the next read may go on with it. The whole text
    // comes back only from release.
    QTest::addRow("message cut in two") << keywords << QStringList{"msgПерерыв 10", " минут"} << QStringList{}
                                        << QStringList{"msg:Перерыв 10 минут"};
    QTest::addRow("message, then a request in the next read")
        << keywords << QStringList{"msgПерерыв", "memberВера|0|Г"}
        << QStringList{"msg:Перерыв", "request:Вера|0|Г"} << QStringList{};
    // A read that begins with a keyword after a whole message begins a new one.
    QTest::addRow("get in the next read after a message's text")
        << keywords << QStringList{"msgHello", "get"} << QStringList{"msg:Hello", "get:"} << QStringList{};
    // A second msg read ends the first message, which is taken; the second is held in turn.
    QTest::addRow("a message after a message") << keywords << QStringList{"msgПервое", "msgВторое"}
                                               << QStringList{"msg:Первое"} << QStringList{"msg:Второе"};
    QTest::addRow("a message after a request's group")
        << keywords << QStringList{"memberА|0|Финал", "msgВнимание судьям"}
        << QStringList{"request:А|0|Финал"} << QStringList{"msg:Внимание судьям"};
    QTest::addRow("a message after get") << keywords << QStringList{"get", "msgВнимание"}
                                         << QStringList{"get:"} << QStringList{"msg:Внимание"};
    QTest::addRow("get after get") << keywords << QStringList{"get", "get"} << QStringList{"get:", "get:"}
                                   << QStringList{};
    QTest::addRow("a request after get") << keywords << QStringList{"get", "memberА|0|Г"}
                                         << QStringList{"get:", "request:А|0|Г"} << QStringList{};
    QTest::addRow("a message cut in its keyword after a message")
        << keywords << QStringList{"msgПервое", "ms", "gВторое"} << QStringList{"msg:Первое"}
        << QStringList{"msg:Второе"};
    // "ms" that turns out not to be msg joins the held message, and the blanks on both sides are
    // kept.
    QTest::addRow("ms that is no keyword after a message goes on with it")
        << keywords << QStringList{"msgПервое ", "ms", " Смит"} << QStringList{}
        << QStringList{"msg:Первое ms Смит"};
    // A lone "m" after a group is held until the next read shows whether it starts a keyword.
    QTest::addRow("a message cut after its m after a group")
        << keywords << QStringList{"memberА|0|Г", "m", "sgВнимание"} << QStringList{"request:А|0|Г"}
        << QStringList{"msg:Внимание"};
    QTest::addRow("a request cut in the athlete after a message")
        << keywords << QStringList{"msgВнимание", "memberBrid", "get Jones|0|Final"}
        << QStringList{"msg:Внимание", "request:Bridget Jones|0|Final"} << QStringList{};
    QTest::addRow("OK after a message")
        << keywords << QStringList{"msgВнимание", "OK"} << QStringList{"msg:Внимание"} << QStringList{};
    QTest::addRow("a request after OK after a group")
        << keywords << QStringList{"memberА|0|Г", "OK|Б|0|Г2"}
        << QStringList{"request:А|0|Г", "answer request:Б|0|Г2"} << QStringList{};
    // OK at the start of a read inside a group is not an answer; it goes on with the group.
    QTest::addRow("OK inside a group goes on with it")
        << keywords << QStringList{"memberА|0|", "OKAY"} << QStringList{"request:А|0|", "group rest:OKAY"}
        << QStringList{};
    // A read goes on with the message before where that one is incomplete,
    // or where the read begins with no keyword.
    QTest::addRow("a message without text goes on")
        << keywords << QStringList{"msg", "get ready"} << QStringList{} << QStringList{"msg:get ready"};
    QTest::addRow("member without a request's fields goes on with a message")
        << keywords << QStringList{"msgКоманда ", "member of the year|x"} << QStringList{}
        << QStringList{"msg:Команда member of the year|x"};
    QTest::addRow("member without sport digits goes on with a message")
        << keywords << QStringList{"msgСм. ", "memberА||Г"} << QStringList{}
        << QStringList{"msg:См. memberА||Г"};
    QTest::addRow("a request without its group goes on")
        << keywords << QStringList{"memberА|0|", "get"} << QStringList{"request:А|0|", "group rest:get"}
        << QStringList{};
    // After get, a member without its fields yields nothing, not even after release.
    QTest::addRow("member without a request's fields after get is not read")
        << keywords << QStringList{"get", "memberАнна"} << QStringList{"get:"} << QStringList{};
    // After a complete group, a member with no fields is group text: it comes back as a GroupRest
    // at release, and the NotReplay after it yields nothing.
    QTest::addRow("member without a request's fields after a group goes on with it")
        << keywords << QStringList{"memberА|0|Г", "memberБNotReplay"} << QStringList{"request:А|0|Г"}
        << QStringList{"group rest:memberБ"};
    // Text after get is passed over across reads, whether the cut falls in the text, right after
    // get, or inside a keyword.
    QTest::addRow("text after get is not read wherever a read ends in it")
        << keywords << QStringList{"getСудьям: ", "msgпривет"} << QStringList{"get:"} << QStringList{};
    QTest::addRow("text after get cut right after it is not read")
        << keywords << QStringList{"get", "Судьям: msgпривет"} << QStringList{"get:"} << QStringList{};
    QTest::addRow("text after get cut in a keyword is not read")
        << keywords << QStringList{"getСудьям: m", "sgпривет"} << QStringList{"get:"} << QStringList{};
    QTest::addRow("first read only m") << keywords << QStringList{"m", "emberДина Пятая|0|Группа5"}
                                       << QStringList{"request:Дина Пятая|0|Группа5"} << QStringList{};
    QTest::addRow("first read only me") << keywords << QStringList{"me", "mberДина Пятая|0|Группа5"}
                                        << QStringList{"request:Дина Пятая|0|Группа5"} << QStringList{};
    // A group ending in "m" may be the start of member, so it is held. The next read completes the
    // keyword, and the group ends before it.
    QTest::addRow("a group that ends in m is held")
        << keywords << QStringList{"memberА|0|Группа4m", "emberДина Пятая|0|Группа5"}
        << QStringList{"request:А|0|Группа4", "request:Дина Пятая|0|Группа5"} << QStringList{};
    // With no next read, release gives the "m" back to the group: "Team".
    QTest::addRow("a group that ends in m, and nothing more")
        << keywords << QStringList{"memberА|0|Team"} << QStringList{} << QStringList{"request:А|0|Team"};
    // get at the start of a read ends the message before it and is read as get. When the cut falls
    // inside get, as in the next row, it stays message text.
    QTest::addRow("get at the start of a read inside a message: two messages")
        << keywords << QStringList{"msgСудьям: ", "get ready, старт через 1 минуту"}
        << QStringList{"msg:Судьям: ", "get:"} << QStringList{};
    QTest::addRow("get cut inside a message")
        << keywords << QStringList{"msgСудьям: g", "et ready, старт через 1 минуту"} << QStringList{}
        << QStringList{"msg:Судьям: get ready, старт через 1 минуту"};
    QTest::addRow("member cut inside a message")
        << keywords << QStringList{"msgПросьба: member-к", "арточки сдать к 12|30 у судейского стола"}
        << QStringList{} << QStringList{"msg:Просьба: member-карточки сдать к 12|30 у судейского стола"};
    QTest::addRow("get at the start of a read inside an athlete")
        << keywords << QStringList{"memberBrid", "get Jones|0|Final"}
        << QStringList{"request:Bridget Jones|0|Final"} << QStringList{};
    QTest::addRow("get at the start of a read after a group")
        << keywords << QStringList{"memberА|0|Tar", "get"} << QStringList{"request:А|0|Tar", "get:"}
        << QStringList{};
    // "ge" alone could still be get, so it is held. "rman" shows it is not, and both pieces join
    // the group as "german".
    QTest::addRow("the rest of a group that begins like get")
        << keywords << QStringList{"memberА|0|Tar", "ge", "rman"}
        << QStringList{"request:А|0|Tar", "group rest:german"} << QStringList{};
    QTest::addRow("msg cut in its keyword")
        << keywords << QStringList{"ms", "gПривет"} << QStringList{} << QStringList{"msg:Привет"};
    QTest::addRow("end cut in its keyword")
        << keywords << QStringList{"Srv", "Canceled"} << QStringList{"end:"} << QStringList{};
    QTest::addRow("nothing is read after the end")
        << keywords << QStringList{"SrvCanceled", "memberА|0|Г"} << QStringList{"end:"} << QStringList{};

    // The part of NotReplay that arrives ("NotRe") is held rather than added to the message's
    // text, and the next read completes it.
    QTest::addRow("keyword cut at the end of a message")
        << keywords << QStringList{"msgТекстNotRe", "playmemberА|0|Г"}
        << QStringList{"msg:Текст", "request:А|0|Г"} << QStringList{};
    // A cut inside OK is held, and the second read completes the acceptance.
    QTest::addRow("answer cut in two")
        << answer << QStringList{"O", "K"} << QStringList{"acceptance:"} << QStringList{};
    QTest::addRow("answer, then its request")
        << answer << QStringList{"OK", "|А|0|Г"} << QStringList{"acceptance:", "answer request:А|0|Г"}
        << QStringList{};
    QTest::addRow("answer's request cut in the athlete")
        << answer << QStringList{"OK|Ан", "на|0|Г"} << QStringList{"acceptance:", "answer request:Анна|0|Г"}
        << QStringList{};
    QTest::addRow("answer, then a request") << answer << QStringList{"OK", "memberА|0|Г"}
                                            << QStringList{"acceptance:", "request:А|0|Г"} << QStringList{};
    // Any read that does not begin with OK is a refusal, and the reader reports nothing more
    // afterwards.
    QTest::addRow("nothing is read after a refusal")
        << answer << QStringList{"Нет мест", "memberА|0|Г"} << QStringList{"refusal:"} << QStringList{};
    QTest::addRow("what follows a bare acceptance with no keyword is not read")
        << answer << QStringList{"OK", "AY get"} << QStringList{"acceptance:"} << QStringList{};
    // After a bare acceptance, a msg in the next read is read but held like any message, so it
    // comes back at release.
    QTest::addRow("a message after a bare acceptance")
        << answer << QStringList{"OK", "msgПривет"} << QStringList{"acceptance:"}
        << QStringList{"msg:Привет"};
    QTest::addRow("get after a bare acceptance")
        << answer << QStringList{"OK", "get"} << QStringList{"acceptance:", "get:"} << QStringList{};
    QTest::addRow("a request cut after its m after a bare acceptance")
        << answer << QStringList{"OK", "m", "emberВера|0|Г"} << QStringList{"acceptance:", "request:Вера|0|Г"}
        << QStringList{};
    QTest::addRow("the end after a bare acceptance")
        << answer << QStringList{"OK", "SrvCanceled"} << QStringList{"acceptance:", "end:"} << QStringList{};
    QTest::addRow("a late bare acceptance, then a message")
        << late << QStringList{"OK", "msgПривет"} << QStringList{"late acceptance:"}
        << QStringList{"msg:Привет"};
    QTest::addRow("late request cut in two")
        << late << QStringList{"memberВе", "ра|0|Г"} << QStringList{"request:Вера|0|Г"} << QStringList{};
    QTest::addRow("late request cut in its keyword")
        << late << QStringList{"mem", "berВера|0|Г"} << QStringList{"request:Вера|0|Г"} << QStringList{};
    // A late answer stopped at "O" comes back at release as a refusal, because it never became OK.
    QTest::addRow("late answer's first letter")
        << late << QStringList{"O"} << QStringList{} << QStringList{"refusal:"};
}

// Fails on the first difference, in taken or in released, with both lists printed by QCOMPARE.
void TestWireProtocol::readsAStream() {
    QFETCH(int, as);
    QFETCH(QStringList, reads);
    QFETCH(QStringList, taken);
    QFETCH(QStringList, released);
    StreamReader reader;
    // startConnection is called for both answer modes. The second argument of take is true only
    // for Answer, so LateAnswer differs from Keywords only in having had startConnection.
    if (ReadAs(as) != ReadAs::Keywords)
        reader.startConnection();
    QList<Message> messages;
    for (const QString &read : reads)
        messages += reader.take(read, ReadAs(as) == ReadAs::Answer);
    QCOMPARE(described(messages), taken);
    // What was taken may still go on (a group, what follows "get"): the
    // reader holds it open until the hold runs out.
    QVERIFY(reader.holding() || released.isEmpty());
    // Releasing ends the hold, so afterwards the reader holds nothing.
    QCOMPARE(described(reader.release()), released);
    QVERIFY(!reader.holding());
}

// A stream cut anywhere, into two or three reads that all come within the
// hold, gives what one read gives; except a cut exactly before a keyword
// after a whole message (`split`: where the stream may be cut so), where the
// pieces read as reads of their own.
void TestWireProtocol::cutAnywhereReadsAsOneRead_data() {
    QTest::addColumn<int>("as");
    QTest::addColumn<QString>("stream");
    QTest::addColumn<QStringList>("messages"); // what one read gives
    // Offsets into the stream where a cut makes the pieces read as separate reads; an empty list
    // means no cut changes the result.
    QTest::addColumn<QList<int>>("split");
    const int answer = int(ReadAs::Answer);
    const int late = int(ReadAs::LateAnswer);
    const int keywords = int(ReadAs::Keywords);
    QTest::addRow("request") << keywords << "memberДина Пятая|0|Группа5"
                             << QStringList{"request:Дина Пятая|0|Группа5"} << QList<int>{};
    QTest::addRow("two requests") << keywords << "memberА|0|Группа4memberДина Пятая|0|Группа5"
                                  << QStringList{"request:А|0|Группа4", "request:Дина Пятая|0|Группа5"}
                                  << QList<int>{};
    // Offset 11 is right after "msgСудьям: " (3 letters for msg, 7 for the word and colon, then
    // the blank). A cut there puts get at the start of a read, which ends the message as in
    // readsAStream.
    QTest::addRow("get inside a message") << keywords << "msgСудьям: get ready, старт"
                                          << QStringList{"msg:Судьям: get ready, старт"} << QList<int>{11};
    QTest::addRow("member inside a message")
        << keywords << "msgПросьба: member-к 12|30 у стола"
        << QStringList{"msg:Просьба: member-к 12|30 у стола"} << QList<int>{};
    QTest::addRow("member without sport digits inside a message")
        << keywords << "msgСм. memberА||Г" << QStringList{"msg:См. memberА||Г"} << QList<int>{};
    // Offset 7 falls after "msgСм. ", putting msg at the start of the second read, where it begins
    // a message of its own.
    QTest::addRow("msg inside a message")
        << keywords << "msgСм. msg выше" << QStringList{"msg:См. msg выше"} << QList<int>{7};
    QTest::addRow("get inside an athlete") << keywords << "memberBridget Jones|0|Final"
                                           << QStringList{"request:Bridget Jones|0|Final"} << QList<int>{};
    // Offset 13 is after "memberА|0|Юн " (6 + 1 + 1 + 1 + 1 + 2 + 1), where "msg get" begins.
    // Offset 17 is after "msg ", where get begins; each cut starts a new message.
    QTest::addRow("msg and get inside a group")
        << keywords << "memberА|0|Юн msg get" << QStringList{"request:А|0|Юн msg get"} << QList<int>{13, 17};
    QTest::addRow("get inside a group that has not begun")
        << keywords << "memberА|0|get" << QStringList{"request:А|0|get"} << QList<int>{};
    QTest::addRow("message, then a request")
        << keywords << "msgПерерывmemberВера|0|Г" << QStringList{"msg:Перерыв", "request:Вера|0|Г"}
        << QList<int>{};
    QTest::addRow("keep-alive answers and get") << keywords << "NotReplaygetNotReplaymemberБ|1|Г"
                                                << QStringList{"get:", "request:Б|1|Г"} << QList<int>{};
    QTest::addRow("text after get") << keywords << "getСудьям: msgпривет" << QStringList{"get:"}
                                    << QList<int>{};
    QTest::addRow("rejection, then a message")
        << keywords << "errFieldmsgПоле" << QStringList{"errField:", "msg:Поле"} << QList<int>{};
    QTest::addRow("end") << keywords << "SrvCanceledmemberА|0|Г" << QStringList{"end:"} << QList<int>{};
    // "memberА" has no fields before the next member, so it is a request of the athlete alone. The
    // second group ends at the bar before the third member, so it keeps a trailing bar: "Г|".
    QTest::addRow("a request inside the fields of another")
        << keywords << "memberАmemberБ|0|Г|memberВ|1|Г2"
        << QStringList{"request:А", "request:Б|0|Г|", "request:В|1|Г2"} << QList<int>{};
    QTest::addRow("a request inside the sport of another")
        << keywords << "memberА|Б member x|3|Г" << QStringList{"request:А|Б ", "request: x|3|Г"}
        << QList<int>{};
    QTest::addRow("group with Latin capitals")
        << keywords << "memberА|0|Юн 4 November" << QStringList{"request:А|0|Юн 4 November"} << QList<int>{};
    QTest::addRow("answer with a request")
        << answer << "OK|Анна|0|Г" << QStringList{"acceptance:", "answer request:Анна|0|Г"} << QList<int>{};
    QTest::addRow("bare answer, then a request")
        << answer << "OKNotReplaymemberА|0|Г" << QStringList{"acceptance:", "request:А|0|Г"} << QList<int>{};
    // Read whole, "OKget" gives only the acceptance. Cut at 2, "get" starts the second read and is
    // read, as the readsAStream row "get after a bare acceptance" shows.
    QTest::addRow("bare answer, then get")
        << answer << "OKget" << QStringList{"acceptance:"} << QList<int>{2};
    QTest::addRow("refusal") << answer << "Нет местmemberА|0|Г" << QStringList{"refusal:"} << QList<int>{};
    QTest::addRow("late request") << late << "memberВера|0|Г" << QStringList{"request:Вера|0|Г"}
                                  << QList<int>{};
}

void TestWireProtocol::cutAnywhereReadsAsOneRead() {
    QFETCH(int, as);
    QFETCH(QString, stream);
    QFETCH(QStringList, messages);
    QFETCH(QList<int>, split);
    // First checks the table itself: the stream read as one read gives the expected messages.
    QCOMPARE(joined(readMessages(stream, ReadAs(as))), messages);
    // Each call uses a fresh reader and ends with release, so held text is counted, and the same
    // pieces always give the same result.
    const auto read = [&](const QStringList &reads) {
        StreamReader reader;
        if (ReadAs(as) != ReadAs::Keywords)
            reader.startConnection();
        QList<Message> out;
        for (const QString &piece : reads)
            out += reader.take(piece, ReadAs(as) == ReadAs::Answer);
        out += reader.release();
        return joined(out);
    };
    // What the reads give: each piece between cuts where the stream may be
    // split reads as one read of its own.
    const auto expected = [&](const QList<qsizetype> &cuts) {
        QList<Message> out;
        qsizetype from = 0;
        bool first = true;
        // Adding the stream's end as a final cut makes the last piece always read, since the end
        // passes the split check. For "OKget" with cut 1: 1 is skipped, then the whole stream is
        // read once, giving the acceptance only.
        for (const qsizetype cut : cuts + QList<qsizetype>{stream.size()}) {
            if (cut < stream.size() && !split.contains(int(cut)))
                continue;
            out += readMessages(stream.sliced(from, cut - from), first ? ReadAs(as) : ReadAs::Keywords);
            from = cut;
            first = false;
        }
        return joined(out);
    };
    // Tries every single cut and every pair of cuts, so the number of cases grows with the square
    // of the stream's length, each with a fresh reader.
    for (qsizetype i = 1; i < stream.size(); ++i) {
        const QStringList two{stream.left(i), stream.sliced(i)};
        // On failure the reads are run again only to build the message; the fresh reader makes
        // that second run give the same output.
        if (read(two) != expected({i}))
            QFAIL(qPrintable(two.join(QStringLiteral(" / ")) + QStringLiteral(": ") +
                             read(two).join(QStringLiteral(", "))));
        for (qsizetype j = i + 1; j < stream.size(); ++j) {
            const QStringList three{stream.left(i), stream.sliced(i, j - i), stream.sliced(j)};
            if (read(three) != expected({i, j}))
                QFAIL(qPrintable(three.join(QStringLiteral(" / ")) + QStringLiteral(": ") +
                                 read(three).join(QStringLiteral(", "))));
        }
    }
    // Where the stream may be split, it is.
    for (const int cut : split)
        QVERIFY(read({stream.left(cut), stream.sliced(cut)}) != messages);
}

// Text that comes after the hold has run out begins no message: it is passed
// over, never glued onto the group or the message before it.
void TestWireProtocol::nothingIsGluedAfterTheHold_data() {
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("late");
    QTest::addColumn<QStringList>("messages");
    // The rest of a group, or of a message, that arrives after release is not added to what was
    // taken, and it begins no message itself.
    QTest::addRow("rest of a group") << "memberКозлова Ира|0|Юни"
                                     << "орки Б" << QStringList{"request:Козлова Ира|0|Юни"};
    QTest::addRow("rest of a message") << "msgПерерыв"
                                       << " 10 минут" << QStringList{"msg:Перерыв"};
    QTest::addRow("a request's bar after a bare acceptance") << "OK"
                                                             << "|А|0|Г" << QStringList{"acceptance:"};
    // Text after the hold that begins with a keyword is read normally: the get here is read, and
    // the "msgx" after it is not.
    QTest::addRow("a message after the hold is read") << "memberА|0|Г"
                                                      << "getmsgx" << QStringList{"request:А|0|Г", "get:"};
}

void TestWireProtocol::nothingIsGluedAfterTheHold() {
    QFETCH(QString, first);
    QFETCH(QString, late);
    QFETCH(QStringList, messages);
    StreamReader reader;
    // The connection is started only when the first read begins with OK, so the acceptance row is
    // read as an answer and the others as keyword reads.
    if (first.startsWith(kOk))
        reader.startConnection();
    QList<Message> out = reader.take(first, true);
    // This release stands for the hold running out before the second read arrives.
    out += reader.release();
    QVERIFY(!reader.holding());
    out += reader.take(late, true);
    out += reader.release();
    QCOMPARE(described(out), messages);
}

void TestWireProtocol::holdsNoMoreThanItsBound() {
    // A message without an end is taken as it stands once it outgrows the bound.
    StreamReader reader;
    // Repeats one non-ASCII character kMostHeld times, so each character counts as one unit toward
    // the bound.
    const QString text(StreamReader::kMostHeld, QChar(0x044F));
    // "msg" and 100 characters stay under the bound and are held, so nothing is taken.
    QVERIFY(reader.take(QStringLiteral("msg") + text.left(100), false).isEmpty());
    // The second read brings the held text to 100 + kMostHeld characters, past the bound. It is
    // taken at once as one message whose text, without the keyword, is kMostHeld + 100 long, and
    // nothing stays held.
    const QList<Message> taken = reader.take(text, false);
    QCOMPARE(taken.size(), 1);
    QCOMPARE(taken.first().kind, Kind::Msg);
    QCOMPARE(taken.first().text.size(), StreamReader::kMostHeld + 100);
    QVERIFY(!reader.holding());
}

void TestWireProtocol::readsMessages() {
    QFETCH(int, as);
    QFETCH(QString, read);
    QFETCH(QStringList, messages);
    // readMessages reads one read without a StreamReader, so each row starts with nothing held
    // from earlier rows.
    QCOMPARE(described(readMessages(read, ReadAs(as))), messages);
}

// Qt's test main is used without creating an application object. The moc include is needed because
// the Q_OBJECT class is declared in this source file.
QTEST_APPLESS_MAIN(TestWireProtocol)
#include "tst_wireprotocol.moc"
