#pragma once

#include "journal/JournalStore.h"
#include "link/OutboxStore.h"

namespace velmora {

// The link's outbox kept in the journal's file, through the journal's store.
// The outbox passes over the store's failures: what waits still waits in
// memory, and the close warning counts it.
class OutboxStoreOfJournal : public OutboxStore {
public:
    explicit OutboxStoreOfJournal(JournalStore &journal) : m_journal(journal) {}
    qint64 keep(const OutboxEntry &entry) override { return m_journal.keepWaiting(entry); }
    KeptMark keepMark(const OutboxEntry &entry, const SentMark &mark) override {
        return m_journal.SaveResults(mark, entry);
    }
    void release(qint64 key) override { m_journal.releaseWaiting(key); }
    void giveUp(qint64 key) override { m_journal.giveUpWaiting(key); }
    QList<OutboxEntry> leftOver() override { return m_journal.leftOverWaiting(); }

private:
    JournalStore &m_journal;
};

} // namespace velmora
