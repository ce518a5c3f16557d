#include "ClientReader.h"

#include <utility>

namespace velmora::practice {

namespace {

const QChar kBar = QLatin1Char('|');
// A text message as a workstation writes it begins with these words.
const QString kMessageHead = QStringLiteral("Сообщение от ");
const QString kStrongSecretary = kToSecretary + kMessageHead;

bool isDigit(QChar c) {
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

// `rest` is the beginning of `keyword` cut short by the end of what has come.
bool cutShort(QStringView rest, QStringView keyword) {
    return !rest.isEmpty() && rest.size() < keyword.size() && keyword.startsWith(rest);
}

// Digits after "mark" up to a "|": 1 a mark's beginning, 2 perhaps (the
// text ends among the digits), 0 none.
int markStartAt(QStringView rest) {
    if (cutShort(rest, kMarkKeyword))
        return 2;
    if (!rest.startsWith(kMarkKeyword))
        return 0;
    qsizetype i = kMarkKeyword.size();
    while (i < rest.size() && isDigit(rest.at(i)))
        ++i;
    if (i == rest.size())
        return 2;
    return i > kMarkKeyword.size() && rest.at(i) == kBar ? 1 : 0;
}

} // namespace

QList<ClientMessage> ClientReader::take(const QString &read) {
    if (read.isEmpty())
        return {};
    m_text += read;
    // A flood without the rest of a message is not held without end.
    return parse(m_text.size() > kMostHeld);
}

QList<ClientMessage> ClientReader::release() {
    return parse(true);
}

int ClientReader::strongStartAt(qsizetype at) const {
    const QStringView rest = QStringView(m_text).sliced(at);
    for (const QString &keyword : {kKeepAlive, kClosing, kToChiefJudge, kStrongSecretary}) {
        if (rest.startsWith(keyword))
            return 1;
        if (cutShort(rest, keyword))
            return 2;
    }
    return markStartAt(rest);
}

qsizetype ClientReader::nextStart(qsizetype from, bool final, bool *partial) const {
    *partial = false;
    for (qsizetype at = from; at < m_text.size(); ++at) {
        const int found = strongStartAt(at);
        if (found == 1)
            return at;
        if (found == 2 && !final) {
            *partial = true;
            return at;
        }
    }
    return -1;
}

QList<ClientMessage> ClientReader::parse(bool final) {
    QList<ClientMessage> out;
    const qsizetype n = m_text.size();
    qsizetype pos = 0;
    auto passOver = [&](qsizetype from, qsizetype to) {
        if (to <= from)
            return;
        if (!out.isEmpty() && out.last().kind == ClientKind::Garbage)
            out.last().text += m_text.sliced(from, to - from);
        else
            out.append({ClientKind::Garbage, m_text.sliced(from, to - from), {}});
    };
    auto hold = [&](qsizetype from) {
        m_text = m_text.sliced(from);
        return out;
    };
    // Text that follows passed-over text (held, or in the next read) begins
    // a message only on strong evidence, as it would have in one read.
    const bool inText = std::exchange(m_heldInText, false);

    while (pos < n) {
        const QStringView rest = QStringView(m_text).sliced(pos);
        const int strong = pos == 0 && inText ? strongStartAt(0) : 1;
        if (strong == 2 && !final) {
            m_heldInText = true;
            return hold(0);
        }
        if (strong == 1 && (rest.startsWith(kKeepAlive) || rest.startsWith(kClosing))) {
            const bool alive = rest.startsWith(kKeepAlive);
            out.append({alive ? ClientKind::KeepAlive : ClientKind::Closing, QString(), {}});
            pos += alive ? kKeepAlive.size() : kClosing.size();
            continue;
        }
        const bool chief = strong == 1 && rest.startsWith(kToChiefJudge);
        if (chief || (strong == 1 && rest.startsWith(kToSecretary))) {
            // Its text runs up to where the next message begins, which may still be coming.
            const qsizetype textAt = pos + (chief ? kToChiefJudge.size() : kToSecretary.size());
            bool partial = false;
            const qsizetype next = nextStart(textAt, final, &partial);
            if (!final && (next < 0 || partial))
                return hold(pos);
            const qsizetype end = next < 0 ? n : next;
            out.append({chief ? ClientKind::ToChiefJudge : ClientKind::ToSecretary,
                        m_text.sliced(textAt, end - textAt),
                        {}});
            pos = end;
            continue;
        }
        const int mark = strong == 1 ? markStartAt(rest) : 0;
        if (mark == 2 && !final)
            return hold(pos);
        if (mark == 1) {
            // Its five fields end at "|"s; a message beginning before the last one cuts it short.
            const qsizetype digitsAt = pos + kMarkKeyword.size();
            const qsizetype firstBar = m_text.indexOf(kBar, digitsAt);
            QStringList fields;
            qsizetype at = firstBar + 1;
            bool cut = false;
            bool waiting = false;
            while (fields.size() < 4) {
                const qsizetype bar = m_text.indexOf(kBar, at);
                bool partial = false;
                const qsizetype next = nextStart(at, final, &partial);
                if (next >= 0 && (bar < 0 || next < bar)) {
                    // Only the beginning of that message has come: whether it cuts the mark is not known yet.
                    waiting = partial;
                    cut = !partial;
                    break;
                }
                if (bar < 0) {
                    waiting = !final;
                    cut = final;
                    break;
                }
                fields << m_text.sliced(at, bar - at);
                at = bar + 1;
            }
            if (waiting)
                return hold(pos);
            if (cut) {
                // What came of it is passed over, up to the message that cut it.
                bool partial = false;
                const qsizetype next = nextStart(digitsAt, final, &partial);
                const qsizetype end = next < 0 ? n : next;
                passOver(pos, end);
                pos = end;
                continue;
            }
            ReceivedMark received;
            received.workstationIndex = m_text.sliced(digitsAt, firstBar - digitsAt).toInt();
            received.mark = fields.at(0);
            received.judge = fields.at(1);
            received.athlete = fields.at(2);
            received.workstation = fields.at(3);
            out.append({ClientKind::Mark, QString(), received});
            pos = at;
            continue;
        }
        // The beginning of a keyword cut short by the end of what has come waits for its rest.
        if (!final && strong == 1 &&
            (cutShort(rest, kToSecretary) || cutShort(rest, kKeepAlive) || cutShort(rest, kClosing) ||
             cutShort(rest, kToChiefJudge)))
            return hold(pos);
        // Text that begins no message is passed over, up to where one begins.
        bool partial = false;
        const qsizetype next = nextStart(pos + 1, final, &partial);
        const qsizetype end = next < 0 ? n : next;
        passOver(pos, end);
        pos = end;
        // Passed-over text that ran to the end of what has come may go on in the next read.
        m_heldInText = next < 0 || partial;
        if (partial)
            return hold(pos);
    }
    m_text.clear();
    return out;
}

} // namespace velmora::practice
