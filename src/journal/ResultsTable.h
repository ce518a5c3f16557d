#pragma once

#include "JournalRules.h"
#include "values/OutboxEntry.h"

#include <QList>
#include <QString>
#include <QUtf8StringView>
#include <QVariantList>
#include <functional>
#include <utility>
#include <vector>

namespace velmora {

struct SentMark;

// One record of RESTABLE. `Text` is QString for a record just stored and
// QUtf8StringView for a record being read, whose texts are valid only during
// the call that hands it over; there a Null value reads as a null view
// (isNull()) and an empty text as an empty one.
template <typename Text> struct ResultsRecord {
    qint64 id = 0;
    qint64 moment = journal::kNoMoment; // kNoMoment: no date-time stored
    Text date;                          // the day in the regional short form
    Text workstation;
    Text athlete;
    Text mark;
    Text judgeName;
    Text group;
};
using StoredRecord = ResultsRecord<QString>;

using ReadRecord = ResultsRecord<QUtf8StringView>;

// The table of sent marks in the results file, without any window: stores a
// mark, reads records back and deletes them. It works on a connection of its
// own, opened on first use and never creating the file; every write is on
// disk when it returns. Failures throw AppError with a description that
// starts with what could not be done.
class ResultsTable {
public:
    explicit ResultsTable(QString path);
    ~ResultsTable();
    ResultsTable(const ResultsTable &) = delete;
    ResultsTable &operator=(const ResultsTable &) = delete;

    const QString &path() const { return m_path; }
    // The connection's name: a handle taken by that name sees its settings.
    const QString &connectionName() const { return m_connectionName; }

    // Opens the file afresh. A failure passes without a report: the next
    // read or write reports it.
    void reopen();
    // Closes the file so that it can be replaced; whether it was open.
    bool close();

    // Stores a sent mark as one record and returns it as stored: the day in
    // the regional short form, texts that were never set as empty texts.
    StoredRecord store(const SentMark &mark);
    // Stores a mark about to go to the server together with its waiting
    // entry, linked to the record, in one transaction: both are on disk when
    // it returns, or neither is. Returns the record and the entry's key.
    std::pair<StoredRecord, qint64> storeWaiting(const SentMark &mark, const OutboxEntry &entry);

    using Reader = std::function<void(const ReadRecord &)>;
    // Hands over every record, in key order.
    void readAll(const Reader &reader);
    // Hands over the records whose keys are below `belowKey`, the largest
    // key first, for as long as `goOn` says after each, and leaves in
    // `belowKey` the key of the last one handed over. Whether records may be
    // left: a read in slices, each taking up where the last one stopped,
    // holds the file open for no longer than a slice.
    bool readBelow(qint64 &belowKey, const Reader &reader, const std::function<bool()> &goOn);
    // The largest key less the smallest, plus one: room for as many records.
    qint64 keySpan();
    // Changes whenever another connection has changed the file.
    qint64 dataVersion();

    // Deletes the records with these keys in one transaction: either all of
    // them go or none does. `everyRecord`: the keys are those of every record
    // the caller knows of in the table, which lets the table be emptied at
    // once when it holds no others.
    void remove(std::vector<qint64> ids, bool everyRecord = false);

    // What waits to reach the server. The table is made on first use, so a
    // file stays what earlier versions read: RESTABLE as it was, and a table
    // they never look at.
    qint64 keepWaiting(const OutboxEntry &entry);
    void releaseWaiting(qint64 key);
    void giveUpWaiting(qint64 key);
    // Every kept entry, oldest first.
    QList<OutboxEntry> readWaiting();

private:
    // The record of a mark, inserted on the open connection; its key is set.
    StoredRecord insertRecord(const SentMark &mark);
    void prepareWaiting();
    // Runs one statement on OUTBOX; returns the key of a row it inserted.
    qint64 runWaiting(const QString &sql, const QVariantList &values);

    QString m_path;
    QString m_connectionName;
    bool m_waitingPrepared = false;
};

} // namespace velmora
