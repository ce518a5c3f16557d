/*
 * Holds every mark and message in order until the server's machine has acknowledged its bytes.
 * Each item records the connection attempt it was written on and the stream offset of its last
 * byte. checkAcknowledged compares that offset with the socket's acknowledged count, drops what
 * has arrived and releases its store entry. connectionEnded and resend clear the written flag, so
 * writeWaiting writes the rest again, oldest first. Items left by an earlier run, or given for
 * another server, are held back until nextQuestion has asked the judge and answer has either freed
 * them or given them up.
 */
#include "Outbox.h"

#include "Connection.h"
#include "OutboxTexts.h"
#include "platform/ClientSocket.h"
#include "values/SentMark.h"

#include <algorithm>
#include <utility>

namespace velmora {

// keepMark throws nothing, so a failing store shows only in given.kept. The item is appended
// either way, and a write failure is returned rather than thrown, which leaves the mark waiting.
Outbox::GivenMark Outbox::sendMark(const SentMark &mark, const QString &message) {
    Item item{What::Mark, message, mark.athlete, mark.mark};
    item.key = m_nextKey++;
    item.server = m_session.server;
    GivenMark given;
    // On disk before the wire: a power cut from here on leaves the mark in
    // the journal and offered at the next start, or nowhere and not sent.
    given.kept = m_store.keepMark({-1, true, message, mark.athlete, mark.mark, -1, false, item.server}, mark);
    item.storeKey = given.kept.key;
    m_items.append(item);
    given.failure = writeWaiting();
    return given;
}

QString Outbox::sendMessage(const QString &message, const QString &text) {
    Item item{What::Message, message, {}, text};
    item.key = m_nextKey++;
    item.server = m_session.server;
    QString failure;
    // A store failure is caught and returned as text. The message still goes, held only in memory
    // with storeKey -1.
    try {
        item.storeKey = m_store.keep({-1, false, message, {}, text, -1, false, item.server});
    } catch (const std::exception &e) {
        failure = failureText(e);
    }
    m_items.append(item);
    // writeWaiting stops at the first failure. Whether an older item or this one failed, the new
    // item is then unwritten and is withdrawn.
    if (const std::optional<AppError> writeFailure = writeWaiting()) {
        // Not written: the judge still has the text in its box.
        if (!m_items.last().written) {
            // Releasing its store entry keeps a withdrawn message from being offered at the next
            // start.
            if (m_items.last().storeKey >= 0)
                passOver([&] { m_store.release(m_items.last().storeKey); });
            m_items.removeLast();
        }
        throw *writeFailure;
    }
    return failure;
}

std::optional<AppError> Outbox::writeWaiting() {
    for (Item &item : m_items) {
        // What was given for another server goes there only once the judge agrees.
        if (item.written || item.leftOver || item.named || elsewhere(item))
            continue;
        try {
            m_socket.SendData(item.message);
        } catch (const AppError &failure) {
            // The connection went: this and the rest wait for the next one.
            return failure;
        }
        item.written = true;
        item.attempt = m_session.attempt;
        // end is bytesSent just after the write. Example: messages of 10 and 15 bytes written from
        // zero get ends 10 and 25; an acknowledged count of 12 lets only the first go.
        item.end = m_socket.bytesSent();
    }
    return std::nullopt;
}

void Outbox::checkAcknowledged() {
    const qint64 acknowledged = m_socket.bytesAcknowledged();
    m_items.removeIf([&](const Item &item) {
        // The attempt must match because each end belongs to its own connection's stream, and an
        // end from an earlier attempt says nothing about the current count.
        const bool delivered = item.written && item.attempt == m_session.attempt && item.end <= acknowledged;
        if (delivered && item.storeKey >= 0)
            passOver([&] { m_store.release(item.storeKey); });
        return delivered;
    });
}

void Outbox::connectionEnded() {
    // Acknowledgements are checked first, so what arrived before the cut is let go rather than
    // written again.
    checkAcknowledged();
    for (Item &item : m_items) {
        item.written = false;
        item.waited = true;
    }
}

// waiting counts unwritten items before the write and left counts them after, so the difference is
// how many went. Example: 3 waiting and the second write fails; left is 2, so 1 is returned.
// Skipped left-over or elsewhere items appear in both counts and cancel out.
int Outbox::resend() {
    // Anything still written on an earlier connection has lost it.
    int waiting = 0;
    for (Item &item : m_items) {
        if (item.written && item.attempt != m_session.attempt) {
            item.written = false;
            item.waited = true;
        }
        if (!item.written)
            ++waiting;
    }
    writeWaiting();
    const auto left =
        std::count_if(m_items.cbegin(), m_items.cend(), [](const Item &item) { return !item.written; });
    return waiting - static_cast<int>(left);
}

void Outbox::takeLeftOver() {
    QList<OutboxEntry> entries;
    // A store failure is passed over and leaves the list empty. Each entry comes back waited and
    // leftOver, with its store key and server, so writeWaiting skips it until the judge answers.
    passOver([&] { entries = m_store.leftOver(); });
    for (const OutboxEntry &entry : std::as_const(entries)) {
        Item item{entry.mark ? What::Mark : What::Message, entry.message, entry.athlete, entry.markText};
        item.key = m_nextKey++;
        item.storeKey = entry.key;
        item.waited = true;
        item.leftOver = true;
        item.server = entry.server;
        m_items.append(item);
    }
}

QString Outbox::nextQuestion() {
    // Only one question is open at a time. name flags each item so that answer knows what the
    // question covered, and it fills items and servers in step so that listed can pair them by
    // index.
    if (m_open != Question::None)
        return {};
    QList<outboxtext::Item> items;
    QStringList servers;
    const auto name = [&](Item &item) {
        item.named = true;
        items << outboxtext::Item{item.what == What::Mark, item.athlete, item.mark};
        servers << item.server;
    };
    if (!m_leftOverAnswered) {
        for (Item &item : m_items) {
            if (item.leftOver)
                name(item);
        }
        if (!items.isEmpty()) {
            m_open = Question::LeftOver;
            return outboxtext::leftOverQuestion(items);
        }
        // With nothing left over, this stage closes for good and later calls go straight to the
        // other-server check.
        m_leftOverAnswered = true;
    }
    for (Item &item : m_items) {
        if (!item.written && !item.leftOver && elsewhere(item))
            name(item);
    }
    if (items.isEmpty())
        return {};
    m_open = Question::OtherServer;
    // The asked server is saved, so answer(true) moves the items to the server the question named
    // even if the session has changed since.
    m_askedServer = m_session.server;
    return outboxtext::otherServerQuestion(items, servers, m_askedServer);
}

void Outbox::unanswered() {
    m_open = Question::None;
    // Clearing the flags lets the same items be named again by the next question.
    for (Item &item : m_items)
        item.named = false;
}

void Outbox::answer(bool send) {
    // std::exchange closes the question before the answer is applied. Answering the left-over
    // question marks that stage as done, whichever the answer.
    const Question open = std::exchange(m_open, Question::None);
    if (open == Question::LeftOver)
        m_leftOverAnswered = true;
    if (!send) {
        // Only the judge gives up: kept as never delivered, never sent.
        for (const Item &item : std::as_const(m_items)) {
            if (item.named && item.storeKey >= 0)
                passOver([&] { m_store.giveUp(item.storeKey); });
        }
        // Every named item leaves the list; only those with a store key were given up in the
        // store.
        m_items.removeIf([](const Item &item) { return item.named; });
        return;
    }
    // Accepting does not write anything here: clearing named and leftOver lets the next
    // writeWaiting take the items. Moving other-server items to the asked server stops elsewhere
    // from holding them back.
    for (Item &item : m_items) {
        if (!item.named)
            continue;
        item.named = false;
        item.leftOver = false;
        if (open == Question::OtherServer)
            item.server = m_askedServer;
    }
}

bool Outbox::elsewhere(const Item &item) const {
    // An empty server matches any session, so an item whose server is not known never counts as
    // elsewhere.
    return !item.server.isEmpty() && item.server != m_session.server;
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

// Counts every item of the kind, whether written, waiting or left over.
int Outbox::unreached(What what) const {
    return static_cast<int>(
        std::count_if(m_items.cbegin(), m_items.cend(), [&](const Item &item) { return item.what == what; }));
}

QString Outbox::closeWarning() const {
    QList<outboxtext::Item> kept;
    QList<outboxtext::Item> lost;
    // A store key of -1 means the item exists only in memory and is listed among those lost at
    // close.
    for (const Item &item : m_items)
        (item.storeKey >= 0 ? kept : lost)
            << outboxtext::Item{item.what == What::Mark, item.athlete, item.mark};
    return outboxtext::closeWarning(kept, lost);
}

} // namespace velmora
