#include "StreamReader.h"

#include <algorithm>
#include <utility>

namespace velmora::wire {

namespace {

const QString kOkBar = QStringLiteral("OK|");
const QChar kBar = QLatin1Char('|');

// Keywords that carry nothing and are long enough never to stand inside a
// word: wherever they appear, a message begins.
const QString kLongKeywords[] = {kSrvCanceled, kErrField, kNotReplay};
// Keywords short enough to stand inside a word: they begin a message only
// where a message may begin, or where a read begins after a whole message
// (as does "OK", which a server sends as a message of its own).
const QString kShortKeywords[] = {kMsg, kGet, kOk};

bool isAsciiDigit(QChar c) {
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

// `rest` is the beginning of `keyword` cut short by the end of what has come.
bool cutShort(QStringView rest, QStringView keyword) {
    return !rest.isEmpty() && rest.size() < keyword.size() && keyword.startsWith(rest);
}

// The beginning of any keyword (or of a request after "OK"), cut short by
// the end of what has come.
bool cutKeywordOfAny(QStringView rest) {
    if (cutShort(rest, kOkBar))
        return true;
    for (const Keyword &keyword : keywords()) {
        if (cutShort(rest, keyword.text))
            return true;
    }
    return false;
}

} // namespace

void StreamReader::startConnection() {
    clear();
    m_answerPending = true;
}

void StreamReader::clear() {
    m_text.clear();
    m_readStarts.clear();
    m_heldAtMessage = true;
    m_ended = false;
    m_answerPending = false;
    m_open = Open::Nothing;
}

int StreamReader::holdMilliseconds() const {
    if (m_text.isEmpty() || (m_heldAtMessage && m_text.startsWith(kMsg)))
        return kMessageHoldMs;
    return kRequestHoldMs;
}

QList<Message> StreamReader::take(const QString &read, bool answerAwaited) {
    if (read.isEmpty() || m_ended)
        return {};
    m_answerAwaited = answerAwaited;
    if (!m_text.isEmpty())
        m_readStarts.append(m_text.size());
    m_text += read;
    // A flood without the rest of a message is not held without end.
    return parse(m_text.size() > kMostHeld);
}

QList<Message> StreamReader::release() {
    return parse(true);
}

qsizetype StreamReader::barFrom(qsizetype at) const {
    const auto found = std::lower_bound(m_bars.cbegin(), m_bars.cend(), at);
    return found == m_bars.cend() ? -1 : *found;
}

int StreamReader::strongStartAt(qsizetype at) const {
    const QStringView rest = QStringView(m_text).sliced(at);
    for (const QString &keyword : kLongKeywords) {
        if (rest.startsWith(keyword))
            return 1;
        if (cutShort(rest, keyword))
            return 2;
    }
    if (cutShort(rest, kMember))
        return 2;
    if (!rest.startsWith(kMember))
        return 0;
    // A request inside a text needs its athlete and a sport number of digits between "|"s.
    const qsizetype bar = barFrom(at + kMember.size());
    if (bar < 0)
        return 2;
    qsizetype i = bar + 1;
    while (i < m_text.size() && isAsciiDigit(m_text.at(i)))
        ++i;
    if (i == m_text.size())
        return 2;
    return i > bar + 1 && m_text.at(i) == kBar ? 1 : 0;
}

int StreamReader::keywordAt(qsizetype at) const {
    const int strong = strongStartAt(at);
    if (strong == 1)
        return 1;
    const QStringView rest = QStringView(m_text).sliced(at);
    for (const QString &keyword : kShortKeywords) {
        if (rest.startsWith(keyword))
            return 1;
        if (cutShort(rest, keyword))
            return 2;
    }
    return strong;
}

StreamReader::Start StreamReader::readStartIn(qsizetype textAt, qsizetype end, bool final) const {
    for (const qsizetype start : m_readStarts) {
        if (start <= textAt)
            continue;
        if (start >= end)
            break;
        const int found = keywordAt(start);
        if (found == 1 || (found == 2 && !final))
            return {start, found == 2};
    }
    return {};
}

StreamReader::Start StreamReader::nextStart(qsizetype from, bool final) const {
    for (qsizetype at = from; at < m_text.size(); ++at) {
        const int found = strongStartAt(at);
        if (found == 1 || (found == 2 && !final))
            return {at, found == 2};
    }
    return {};
}

void StreamReader::holdFrom(qsizetype pos, bool atMessage) {
    m_text = m_text.sliced(pos);
    m_readStarts.removeIf([pos](qsizetype start) { return start <= pos; });
    for (qsizetype &start : m_readStarts)
        start -= pos;
    m_heldAtMessage = atMessage;
}

QList<Message> StreamReader::parse(bool final) {
    QList<Message> out;
    qsizetype pos = 0;
    const qsizetype n = m_text.size();
    m_bars.clear();
    for (qsizetype i = m_text.indexOf(kBar); i >= 0; i = m_text.indexOf(kBar, i + 1))
        m_bars.append(i);
    bool atMessage = std::exchange(m_heldAtMessage, true);

    // The read may go on with what the previous one ended in.
    if (!goOnFrom(std::exchange(m_open, Open::Nothing), final, pos, atMessage, out))
        return out; // all of it held

    if (m_answerPending && pos < n && !readAnswer(pos, final, out, atMessage)) {
        holdFrom(pos, true);
        return out;
    }
    // Where the text that is not read began, when it runs to the end.
    qsizetype unreadFrom = pos;

    while (pos < n) {
        const qsizetype from = pos;
        const bool fromMessage = atMessage;
        const bool done = atMessage ? readMessageAt(pos, final, out, atMessage) : skipText(pos, final);
        if (!done) {
            holdFrom(from, fromMessage);
            return out;
        }
        if (!fromMessage)
            atMessage = pos < n; // text is passed over up to where a message begins
        else if (!atMessage)
            unreadFrom = pos;
    }
    m_text.clear();
    m_readStarts.clear();
    // Text that is not read may go on in the next read, within the hold; a
    // message that reads nothing after it ended the read whole.
    if (!atMessage && !final && m_open == Open::Nothing)
        m_open = unreadFrom == n ? Open::Whole : Open::Text;
    return out;
}

bool StreamReader::goOnFrom(Open open, bool final, qsizetype &pos, bool &atMessage, QList<Message> &out) {
    const qsizetype n = m_text.size();
    if (open == Open::Nothing || n == 0)
        return true;
    if (open == Open::Text) {
        // Text that is not read goes on, whatever the read begins with.
        atMessage = false;
        return true;
    }
    if (open == Open::BareAcceptance && m_text.startsWith(kBar)) {
        if (readRequestAt(pos, 1, Kind::AnswerRequest, final, out))
            return true;
        m_open = open;
        return false;
    }
    // After a whole message, a read that begins with a keyword begins a new
    // one; a request whose group has not begun is not whole.
    const int begins = open == Open::EmptyGroup ? strongStartAt(0) : keywordAt(0);
    if (begins == 2 && !final) {
        // Whether it is a keyword is not known yet.
        m_open = open;
        return false;
    }
    if (begins == 1) {
        atMessage = true;
        return true;
    }
    if (open != Open::Group && open != Open::EmptyGroup) {
        // What follows a bare acceptance or "get" is not read.
        atMessage = false;
        return true;
    }
    // The rest of the group, up to where a message begins in it.
    const Start next = nextStart(0, final);
    if (next.partial) {
        m_open = open;
        return false;
    }
    const qsizetype end = next.at < 0 ? n : next.at;
    out.append({Kind::GroupRest, m_text.sliced(0, end)});
    if (end == n && !final)
        m_open = Open::Group;
    pos = end;
    return true;
}

bool StreamReader::readAnswer(qsizetype &pos, bool final, QList<Message> &out, bool &atMessage) {
    const QStringView answer = QStringView(m_text).sliced(pos);
    if (answer.startsWith(kOk)) {
        m_answerPending = false;
        out.append({m_answerAwaited ? Kind::Acceptance : Kind::LateAcceptance, QString()});
        pos += kOk.size();
        if (pos < m_text.size() && m_text.at(pos) == kBar) {
            // The request it carries waits for its rest after the "|".
            if (readRequestAt(pos, pos + 1, Kind::AnswerRequest, final, out))
                return true;
            m_open = Open::BareAcceptance;
            return false;
        }
        if (pos == m_text.size() && !final)
            m_open = Open::BareAcceptance;
        // What follows a bare acceptance is not read.
        atMessage = false;
        return true;
    }
    if (!final && cutShort(answer, kOk))
        return false;
    if (!m_answerAwaited) {
        // A late first read that is a message of its own is handled as that message.
        if (classify(answer) != Kind::Other) {
            m_answerPending = false;
            return true;
        }
        if (!final && cutKeywordOfAny(answer))
            return false;
    }
    // A refusal; nothing more of the connection is read.
    m_answerPending = false;
    out.append({Kind::Refusal, QString()});
    pos = m_text.size();
    m_ended = true;
    return true;
}

bool StreamReader::readMessageAt(qsizetype &pos, bool final, QList<Message> &out, bool &atMessage) {
    const qsizetype n = m_text.size();
    const QStringView rest = QStringView(m_text).sliced(pos);
    if (rest.startsWith(kOkBar))
        return readRequestAt(pos, pos + kOkBar.size(), Kind::AnswerRequest, final, out);
    const Kind kind = classify(rest);
    switch (kind) {
    case Kind::SrvCanceled:
        // The server ends the connection: nothing after it is read.
        out.append({kind, QString()});
        pos = n;
        m_ended = true;
        return true;
    case Kind::Msg: {
        // Its text runs up to the next message, which may still be coming.
        // A later read that begins with a keyword after some of the text ends it there.
        const qsizetype textAt = pos + kMsg.size();
        Start next = nextStart(textAt, final);
        const Start read = readStartIn(textAt, next.at < 0 ? n : next.at, final);
        if (read.at >= 0)
            next = read;
        if (!final && (next.at < 0 || next.partial))
            return false;
        const qsizetype end = next.at < 0 ? n : next.at;
        out.append({kind, m_text.sliced(textAt, end - textAt)});
        pos = end;
        return true;
    }
    case Kind::ErrField:
        out.append({kind, QString()});
        pos += keywordLength(kind);
        return true;
    case Kind::NotReplay:
        pos += keywordLength(kind);
        return true;
    case Kind::Get:
        // What follows it is not read, up to where a message begins.
        out.append({kind, QString()});
        pos += keywordLength(kind);
        atMessage = false;
        return true;
    case Kind::Member:
        return readRequestAt(pos, pos + kMember.size(), kind, final, out);
    default:
        break;
    }
    // The beginning of a keyword cut short by the end of what has come waits
    // for its rest; other text begins no message.
    if (!final && cutKeywordOfAny(rest))
        return false;
    atMessage = false;
    return true;
}

bool StreamReader::skipText(qsizetype &pos, bool final) {
    const Start next = nextStart(pos, final);
    if (next.at < 0) {
        pos = m_text.size();
        return true;
    }
    pos = next.at;
    // A message that may begin at the end of what has come waits for its rest.
    return !next.partial;
}

bool StreamReader::readRequestAt(qsizetype &pos, qsizetype fieldsAt, Kind kind, bool final,
                                 QList<Message> &out) {
    const qsizetype n = m_text.size();
    // The athlete and the sport end at "|"; a message beginning before that
    // ends the request as it stands.
    qsizetype at = fieldsAt;
    for (int bars = 0; bars < 2; ++bars) {
        const qsizetype bar = barFrom(at);
        const Start next = nextStart(at, final);
        if (next.at >= 0 && next.partial && (bar < 0 || next.at < bar))
            return false; // whether the field ends there is not known yet
        if (next.at >= 0 && (bar < 0 || next.at < bar)) {
            out.append({kind, m_text.sliced(fieldsAt, next.at - fieldsAt)});
            pos = next.at;
            return true;
        }
        if (bar < 0) {
            if (!final)
                return false;
            out.append({kind, m_text.sliced(fieldsAt)});
            pos = n;
            return true;
        }
        at = bar + 1;
    }
    // The group runs up to the next message, or to the end of what has come;
    // one that ends in the beginning of a message waits for its rest.
    const Start next = nextStart(at, final);
    if (next.partial)
        return false;
    const qsizetype end = next.at < 0 ? n : next.at;
    out.append({kind, m_text.sliced(fieldsAt, end - fieldsAt)});
    if (end == n && !final)
        m_open = end == at ? Open::EmptyGroup : Open::Group;
    pos = end;
    return true;
}

} // namespace velmora::wire
