#pragma once

#include "values/OutboxEntry.h"
#include "values/SentMark.h"

#include <QList>
#include <QtGlobal>

namespace velmora {

// Where the outbox keeps what waits, so that it outlives the program. The
// assembly gives the link the journal's; the link never sees the journal.
// A store's failure does not stop the outbox: it goes on in memory.
class OutboxStore {
public:
    virtual ~OutboxStore() = default;
    // Keeps a message's entry; returns its key. Throws AppError.
    virtual qint64 keep(const OutboxEntry &entry) = 0;
    // Stores a mark about to go, its journal record and its waiting entry in
    // one durable step; throws nothing and says what it kept.
    virtual KeptMark keepMark(const OutboxEntry &entry, const SentMark &mark) = 0;
    // The server's machine has it: forgotten.
    virtual void release(qint64 key) = 0;
    // The judge chose not to send it: kept as never delivered, never sent.
    virtual void giveUp(qint64 key) = 0;
    // What an earlier run left waiting, oldest first.
    virtual QList<OutboxEntry> leftOver() = 0;
};

// A store that keeps nothing (tests and benchmarks that need no file).
class NoOutboxStore : public OutboxStore {
public:
    qint64 keep(const OutboxEntry &) override { return -1; }
    KeptMark keepMark(const OutboxEntry &, const SentMark &) override { return {}; }
    void release(qint64) override {}
    void giveUp(qint64) override {}
    QList<OutboxEntry> leftOver() override { return {}; }
};

} // namespace velmora
