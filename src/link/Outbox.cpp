#include "Outbox.h"

#include "ConnectionLifecycle.h"
#include "platform/AppError.h"
#include "platform/ClientSocket.h"

#include <algorithm>

namespace velmora {

void Outbox::track(What what, const QString &message) {
    m_items.append({what, message, m_session.attempt, m_socket.bytesSent(), true});
}

void Outbox::checkAcknowledged() {
    const qint64 acknowledged = m_socket.bytesAcknowledged();
    m_items.removeIf([&](const Item &item) {
        return item.written && item.attempt == m_session.attempt && item.end <= acknowledged;
    });
}

void Outbox::connectionEnded() {
    checkAcknowledged();
    for (Item &item : m_items)
        item.written = false;
}

int Outbox::resend() {
    // Anything still written on an earlier connection has lost it.
    for (Item &item : m_items) {
        if (item.attempt != m_session.attempt)
            item.written = false;
    }
    int sent = 0;
    for (Item &item : m_items) {
        if (item.written)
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

bool Outbox::inFlight() const {
    return std::any_of(m_items.cbegin(), m_items.cend(), [](const Item &item) { return item.written; });
}

bool Outbox::waiting() const {
    return std::any_of(m_items.cbegin(), m_items.cend(), [](const Item &item) { return !item.written; });
}

bool Outbox::waitingMark() const {
    return std::any_of(m_items.cbegin(), m_items.cend(),
                       [](const Item &item) { return !item.written && item.what == What::Mark; });
}

} // namespace velmora
