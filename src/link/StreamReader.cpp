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

bool isLatinLetter(QChar c) {
    return (c >= QLatin1Char('a') && c <= QLatin1Char('z')) ||
           (c >= QLatin1Char('A') && c <= QLatin1Char('Z'));
}

// A sport number as the server writes it between "|"s: digits, perhaps with
// blanks, a sign or a decimal part. `whole` says the field has ended.
bool looksLikeSport(QStringView field, bool whole) {
    bool digit = false;
    for (QChar c : field) {
        if (c.isDigit() && c.unicode() < 128)
            digit = true;
        else if (c != QLatin1Char(' ') && c != QLatin1Char('+') && c != QLatin1Char('-') &&
                 c != QLatin1Char('.'))
            return false;
    }
    return digit || !whole;
}

// `rest` is the beginning of `keyword` cut short by the end of what has come.
bool cutKeyword(QStringView rest, const QString &keyword) {
    return rest.size() >= 3 && rest.size() < keyword.size() && QStringView(keyword).startsWith(rest);
}

// The beginning of any keyword, cut short by the end of what has come.
bool cutKeywordOfAny(QStringView rest) {
    for (const Keyword &keyword : keywords()) {
        if (rest.size() < keyword.text.size() && QStringView(keyword.text).startsWith(rest))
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
    m_answerPending = false;
    m_open = Open::Nothing;
}

int StreamReader::holdMilliseconds() const {
    return m_text.startsWith(kMsg) ? kMessageHoldMs : kRequestHoldMs;
}

QList<Message> StreamReader::take(const QString &read, bool answerAwaited) {
    if (read.isEmpty())
        return {};
    m_answerAwaited = answerAwaited;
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

int StreamReader::startAt(qsizetype at) const {
    const QStringView rest = QStringView(m_text).sliced(at);
    // A read that begins with a keyword begins a message, whatever its fields.
    if (m_readStarts.contains(at) && (rest.startsWith(kOkBar) || classify(rest) != Kind::Other))
        return 1;
    for (const QString &keyword : kLongKeywords) {
        if (rest.startsWith(keyword))
            return 1;
        if (cutKeyword(rest, keyword))
            return 2;
    }
    if (rest.startsWith(kMsg))
        return 1;
    if (rest.startsWith(kGet)) {
        // "get" stands inside many a Latin word ("Margaret", "target").
        const bool afterLetter = at > 0 && isLatinLetter(m_text.at(at - 1)) && !m_readStarts.contains(at);
        return afterLetter ? 0 : 1;
    }
    if (cutKeyword(rest, kMember))
        return 2;
    if (!rest.startsWith(kMember))
        return 0;
    // A request needs its athlete and a sport number between "|"s.
    const qsizetype bar1 = barFrom(at + kMember.size());
    if (bar1 < 0)
        return 2;
    const qsizetype bar2 = barFrom(bar1 + 1);
    const QStringView sport = bar2 < 0 ? QStringView(m_text).sliced(bar1 + 1)
                                       : QStringView(m_text).sliced(bar1 + 1, bar2 - bar1 - 1);
    if (!looksLikeSport(sport, bar2 >= 0))
        return 0;
    return bar2 < 0 ? 2 : 1;
}

StreamReader::Start StreamReader::nextStart(qsizetype from) const {
    for (qsizetype at = from; at < m_text.size(); ++at) {
        if (const int found = startAt(at))
            return {at, found == 2};
    }
    return {};
}

void StreamReader::holdFrom(qsizetype pos) {
    m_text = m_text.sliced(pos);
    QList<qsizetype> starts;
    for (qsizetype s : std::as_const(m_readStarts)) {
        if (s >= pos)
            starts.append(s - pos);
    }
    m_readStarts = starts;
}

QList<Message> StreamReader::parse(bool final) {
    QList<Message> out;
    qsizetype pos = 0;
    const qsizetype n = m_text.size();
    m_bars.clear();
    for (qsizetype i = m_text.indexOf(kBar); i >= 0; i = m_text.indexOf(kBar, i + 1))
        m_bars.append(i);

    // The read may go on with what the previous one ended in.
    const Open open = std::exchange(m_open, Open::Nothing);
    if (open == Open::BareAcceptance && m_text.startsWith(kBar)) {
        if (!readRequestAt(pos, 1, Kind::AnswerRequest, final, out)) {
            m_open = open;
            return out; // all of it held
        }
    } else if (open == Open::Group && n > 0 && !startAt(0)) {
        const Start next = nextStart(1);
        const qsizetype end = next.at < 0 ? n : next.at;
        out.append({Kind::GroupRest, m_text.sliced(0, end)});
        if (end == n && !final)
            m_open = Open::Group;
        pos = end;
    }

    if (m_answerPending && pos < n && !readAnswer(pos, final, out)) {
        holdFrom(pos);
        return out;
    }

    while (pos < n) {
        if (!readMessageAt(pos, final, out)) {
            holdFrom(pos);
            return out;
        }
    }
    m_text.clear();
    m_readStarts.clear();
    return out;
}

bool StreamReader::readAnswer(qsizetype &pos, bool final, QList<Message> &out) {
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
        return true;
    }
    if (!final && answer.size() < kOk.size() && QStringView(kOk).startsWith(answer))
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
    // A refusal; nothing more of it is read.
    m_answerPending = false;
    out.append({Kind::Refusal, QString()});
    pos = m_text.size();
    return true;
}

bool StreamReader::readMessageAt(qsizetype &pos, bool final, QList<Message> &out) {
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
        return true;
    case Kind::Msg: {
        const qsizetype textAt = pos + kMsg.size();
        const Start next = nextStart(textAt);
        if (next.at < 0 && !final)
            return false; // its end is not known yet
        const qsizetype end = next.at < 0 ? n : next.at;
        out.append({kind, m_text.sliced(textAt, end - textAt)});
        pos = end;
        return true;
    }
    case Kind::ErrField:
    case Kind::Get:
        out.append({kind, QString()});
        pos += keywordLength(kind);
        return true;
    case Kind::NotReplay:
        pos += keywordLength(kind);
        return true;
    case Kind::Member:
        return readRequestAt(pos, pos + kMember.size(), kind, final, out);
    default:
        break;
    }
    // Text that begins no message: passed over up to the next one. The
    // beginning of a keyword cut short by the end of the read waits for its rest.
    const Start next = nextStart(pos + 1);
    if (next.at < 0) {
        if (!final && startAt(pos) == 2)
            return false;
        pos = n;
        return true;
    }
    pos = next.at;
    return true;
}

bool StreamReader::readRequestAt(qsizetype &pos, qsizetype fieldsAt, Kind kind, bool final,
                                 QList<Message> &out) {
    const qsizetype n = m_text.size();
    // The athlete and the sport end at "|"; a message beginning before that
    // ends the request as it stands.
    qsizetype at = fieldsAt;
    for (int bars = 0; bars < 2; ++bars) {
        const qsizetype bar = barFrom(at);
        const Start next = nextStart(at);
        if (next.at >= 0 && !next.partial && (bar < 0 || next.at < bar)) {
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
    // The group runs up to the next message, or to the end of what has come.
    const Start next = nextStart(at);
    const qsizetype end = next.at < 0 ? n : next.at;
    out.append({kind, m_text.sliced(fieldsAt, end - fieldsAt)});
    if (end == n && !final)
        m_open = Open::Group;
    pos = end;
    return true;
}

} // namespace velmora::wire
