#pragma once

#include "values/OutboxEntry.h"

#include <QList>
#include <QtGlobal>

namespace velmora {

// Where the outbox keeps what waits, so that it outlives the program. The
// assembly gives the link the journal's; the link never sees the journal.
// A store's failure does not stop the outbox: it goes on in memory.
class OutboxStore {
public:
    virtual ~OutboxStore() = default;
    // Keeps an entry; returns its key, or -1 when it could not be kept.
    virtual qint64 keep(const OutboxEntry &entry) = 0;
    // The journal's record of the mark kept under `key`.
    virtual void linkRecord(qint64 key, qint64 recordId) = 0;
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
    void linkRecord(qint64, qint64) override {}
    void release(qint64) override {}
    void giveUp(qint64) override {}
    QList<OutboxEntry> leftOver() override { return {}; }
};

} // namespace velmora
