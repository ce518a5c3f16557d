#include "Outbox.h"

#include "Connection.h"
#include "LinkTexts.h"
#include "platform/AppError.h"
#include "platform/ClientSocket.h"

#include <algorithm>

namespace velmora {

namespace {

// The Russian word for a count: one, a few, many.
QString countWord(int n, const char *one, const char *few, const char *many) {
    const int lastTwo = n % 100;
    const int last = n % 10;
    if (lastTwo >= 11 && lastTwo <= 14)
        return QString::fromUtf8(many);
    if (last == 1)
        return QString::fromUtf8(one);
    if (last >= 2 && last <= 4)
        return QString::fromUtf8(few);
    return QString::fromUtf8(many);
}

} // namespace

QString linktext::unreachedWarning(int marks, int messages) {
    QStringList parts;
    if (marks > 0)
        parts << QString::number(marks) + QLatin1Char(' ') + countWord(marks, "оценка", "оценки", "оценок");
    if (messages > 0)
        parts << QString::number(messages) + QLatin1Char(' ') +
                     countWord(messages, "сообщение", "сообщения", "сообщений");
    return QStringLiteral("Сервер ещё не получил: ") + parts.join(QStringLiteral(" и ")) +
           QStringLiteral(".\r\rОни сохранены: при следующем запуске, как только сервер примет "
                          "соединение, программа предложит их отправить.");
}

qint64 Outbox::track(What what, const QString &message, const QString &athlete, const QString &mark) {
    Item item{what, message, athlete, mark};
    item.key = m_nextKey++;
    item.attempt = m_session.attempt;
    item.end = m_socket.bytesSent();
    passOver([&] { item.storeKey = m_store.keep({-1, what == What::Mark, message, athlete, mark}); });
    m_items.append(item);
    return item.key;
}

void Outbox::recordStored(qint64 key, qint64 recordId) {
    for (const Item &item : std::as_const(m_items)) {
        if (item.key == key && item.storeKey >= 0)
            passOver([&] { m_store.linkRecord(item.storeKey, recordId); });
    }
}

void Outbox::checkAcknowledged() {
    const qint64 acknowledged = m_socket.bytesAcknowledged();
    m_items.removeIf([&](const Item &item) {
        const bool delivered = item.written && item.attempt == m_session.attempt && item.end <= acknowledged;
        if (delivered && item.storeKey >= 0)
            passOver([&] { m_store.release(item.storeKey); });
        return delivered;
    });
}

void Outbox::connectionEnded() {
    checkAcknowledged();
    for (Item &item : m_items) {
        item.written = false;
        item.waited = true;
    }
}

int Outbox::resend() {
    // Anything still written on an earlier connection has lost it.
    for (Item &item : m_items) {
        if (item.attempt != m_session.attempt) {
            item.written = false;
            item.waited = true;
        }
    }
    int sent = 0;
    for (Item &item : m_items) {
        if (item.written || item.leftOver)
            continue;
        try {
            m_socket.SendData(item.message);
        } catch (const AppError &) {
            break; // the connection went again: the rest waits for the next one
        }
        item.written = true;
        item.attempt = m_session.attempt;
        item.end = m_socket.bytesSent();
        ++sent;
    }
    return sent;
}

void Outbox::takeLeftOver() {
    QList<OutboxEntry> entries;
    passOver([&] { entries = m_store.leftOver(); });
    for (const OutboxEntry &entry : std::as_const(entries)) {
        Item item{entry.mark ? What::Mark : What::Message, entry.message, entry.athlete, entry.markText};
        item.key = m_nextKey++;
        item.storeKey = entry.key;
        item.written = false;
        item.waited = true;
        item.leftOver = true;
        m_items.append(item);
    }
}

QString Outbox::leftOverQuestion() const {
    if (m_leftOverAsked)
        return {};
    QStringList lines;
    for (const Item &item : m_items) {
        if (!item.leftOver)
            continue;
        if (item.what == What::Mark)
            lines << QStringLiteral("оценка ") + item.mark + QStringLiteral(" — ") + item.athlete;
        else
            lines << QStringLiteral("сообщение «") + item.mark + QStringLiteral("»");
    }
    if (lines.isEmpty())
        return {};
    return linktext::kLeftOverHead + lines.join(QLatin1Char('\r')) + linktext::kLeftOverQuestion;
}

void Outbox::answerLeftOver(bool send) {
    m_leftOverAsked = true;
    if (!send) {
        for (const Item &item : std::as_const(m_items)) {
            if (item.leftOver && item.storeKey >= 0)
                passOver([&] { m_store.giveUp(item.storeKey); });
        }
        m_items.removeIf([](const Item &item) { return item.leftOver; });
        return;
    }
    for (Item &item : m_items)
        item.leftOver = false;
}

bool Outbox::inFlight() const {
    return std::any_of(m_items.cbegin(), m_items.cend(), [](const Item &item) { return item.written; });
}

bool Outbox::waiting() const {
    return std::any_of(m_items.cbegin(), m_items.cend(), [](const Item &item) { return item.waited; });
}

bool Outbox::waitingMark() const {
    return std::any_of(m_items.cbegin(), m_items.cend(),
                       [](const Item &item) { return item.waited && item.what == What::Mark; });
}

int Outbox::unreached(What what) const {
    return static_cast<int>(
        std::count_if(m_items.cbegin(), m_items.cend(), [&](const Item &item) { return item.what == what; }));
}

} // namespace velmora
