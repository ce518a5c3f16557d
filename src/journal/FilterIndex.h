#pragma once

#include <QAbstractListModel>
#include <QCollator>
#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

// The sent-marks page's two filter lists without their widgets: which days
// and athletes they offer, in which order, and which filter an entry chooses.
namespace velmora {

class JournalModel;

// One filter list as the page's drop-down list shows it: "Все" first, then
// the entries.
class FilterList : public QAbstractListModel {
    Q_OBJECT
public:
    using QAbstractListModel::QAbstractListModel;

    // The filter the entry in `row` chooses: none for "Все" (row 0); a list
    // without a selection (row -1) filters on the empty text, which matches
    // no record.
    std::optional<QString> filterAt(int row) const;
    const QStringList &entries() const { return m_entries; }

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

    void replaceEntries(QStringList entries);
    void insertEntry(qsizetype position, const QString &text);
    void removeEntry(qsizetype position);

private:
    QStringList m_entries;
};

// The days, newest first by the latest moment stored on each (the stored
// day is text in the regional short form, which does not sort in time
// order), and the athletes in Russian order, of every stored record, those
// without a mark included.
class FilterIndex {
public:
    FilterIndex();

    // Whether the lists were built since the file was last read afresh or
    // records were deleted.
    bool known() const { return m_known; }
    // Whether the table holds any record.
    bool any() const { return m_any; }
    FilterList &days() { return m_days; }
    FilterList &athletes() { return m_athletes; }
    const FilterList &days() const { return m_days; }
    const FilterList &athletes() const { return m_athletes; }

    // Replaces both lists with the days and athletes of every record held,
    // those without a mark included.
    void rebuild(const JournalModel &records);
    // The same for records read in slices, taken as each slice comes so that
    // the lists need no pass over every record at the end: gather() takes
    // the records held from index `from` on (from 0: afresh, forgetting what
    // was gathered), rebuildGathered() replaces both lists with what was
    // gathered. Only for records added: a record stored or deleted meanwhile
    // asks for a whole rebuild().
    void gather(const JournalModel &records, size_t from);
    void rebuildGathered(const JournalModel &records);
    // Replaces both lists: days with the latest moment of each, athletes in any order.
    void rebuild(bool any, const QHash<QString, qint64> &latestOfDay, const QSet<QString> &athletes);

    // One stored record's day and athlete join the lists where they belong.
    void add(const QString &day, qint64 moment, const QString &athlete);
    // The lists stay as shown but are read afresh next time.
    void forget() { m_known = false; }

private:
    bool dayBefore(const QString &a, const QString &b) const;
    bool athleteBefore(const QString &a, const QString &b) const;

    // Gathered by pool index: a million records cost no look-up by text.
    std::vector<qint64> m_latestOfDay;
    std::vector<char> m_daySeen;
    std::vector<char> m_athleteSeen;
    bool m_known = false;
    bool m_any = false;
    QHash<QString, qint64> m_latest; // day -> its latest stored moment
    QSet<QString> m_athleteSet;
    FilterList m_days;
    FilterList m_athletes;
    QCollator m_collator;
};

} // namespace velmora
