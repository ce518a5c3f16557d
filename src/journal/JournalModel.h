#pragma once

#include "JournalColumns.h"
#include "JournalRules.h"

#include <QAbstractTableModel>
#include <QCollator>
#include <QHash>
#include <QIcon>
#include <QList>
#include <QSet>
#include <QStringList>
#include <QUtf8StringView>
#include <array>
#include <optional>
#include <vector>

namespace velmora {

// One record of RESTABLE as the view holds it. Its texts are indices into
// the column's pool of distinct texts: a season repeats the same days,
// athletes, judges and marks, so 100,000 records take a few megabytes.
struct JournalRecord {
    qint64 id = 0;
    qint64 moment = journal::kNoMoment;
    std::array<int, kStoredTexts> texts{};
};

// The sent-marks view's rows: every stored record with a mark, in the order
// the judge chose, narrowed by the filters; each row's texts are formatted
// only when the view asks for them. The filters narrow the records held, so
// choosing one reads nothing from the file.
//
// Before the first header click the rows stand newest first (by moment, then
// by key); once sorted, they are ordered by the sort column with that order
// deciding between equal texts, and stay so ordered through every later change. Text columns compare in the
// Russian collation, "Оценка" compares the mark texts as shown, "Дата", "Отправлено" and "SortKey" compare by
// time, "ID" compares its decimal text.
class JournalModel : public QAbstractTableModel {
    Q_OBJECT
public:
    // The stored mark ("9,50") beside the shown one ("9.50"), for the export.
    static constexpr int StoredMarkRole = Qt::UserRole + 1;

    // `arrows`: 1 ascending, 2 descending (index 0 unused).
    explicit JournalModel(QList<QIcon> arrows, QObject *parent = nullptr);

    // Shows arrow `which` (1 ascending, 2 descending, 0 none) on one header alone.
    void setArrow(int column, int which);

    // The pool index of a text of stored column `column` (Date to Group); a
    // Null text shows as the empty text but is kept apart from it.
    int intern(int column, const QString &text);
    int intern(int column, QUtf8StringView text);
    // The same, `hint` first: neighbouring records mostly repeat their texts,
    // and the last one of a column spares the pool a look-up (-1: none).
    int intern(int column, QUtf8StringView text, int hint);
    const QString &storedText(int column, int index) const { return m_pools[column].texts.at(index); }
    // The text's UTF-8 bytes as the pool keeps them (a Null text has its own key).
    QByteArrayView storedBytes(int column, int index) const {
        return m_pools[static_cast<size_t>(column)].keys[static_cast<size_t>(index)];
    }
    bool isNullText(int column, int index) const;

    // Replaces every record; the records may come in any order. Only records
    // with a mark are ever listed.
    void setRecords(std::vector<JournalRecord> records);
    // More records read from the file join those held, not listed yet: the
    // view lays out all of its rows again whenever rows are added, so a read
    // in slices lists what it added once, at its end.
    void addRecords(const std::vector<JournalRecord> &records);
    // Lists the records added since: at the end when the order puts them
    // after every row (older records while the file is read newest first),
    // otherwise all rows afresh.
    void listAdded();
    // Room for this many records, so that a long read does not move them
    // again and again; fitHeld() gives back what was not needed.
    void reserve(size_t records);
    void fitHeld();
    // Every record held, listed or not, in no particular order.
    const std::vector<JournalRecord> &records() const { return m_records; }
    // Lists only the records of one day and of one athlete where those are
    // given (the stored texts, compared as they are).
    void setFilter(const std::optional<QString> &day, const std::optional<QString> &athlete);
    // Whether every record held is listed.
    bool listsAll() const { return !m_dayFilter && !m_athleteFilter; }
    // Adds one record where the order puts it; listed when it passes the filters.
    void insertRecord(const JournalRecord &record);
    // The keys of the records listed in these rows; -1 for a row not listed.
    std::vector<qint64> recordsOf(const QList<int> &rows) const;
    // The rows listing these records, in ascending order; a record not
    // listed (deleted, filtered out) has none.
    QList<int> rowsOf(const std::vector<qint64> &records) const;
    // Removes rows given in ascending order, and their records.
    void removeListedRows(const QList<int> &rows);
    // Whether removing these rows starts the view afresh (many scattered
    // rows) rather than removing run after run of rows.
    static bool removalStartsAfresh(const QList<int> &rows);

    // A click on header `section`: sorts by that column ascending, or the
    // other way round when it is the column sorted by already, and shows the
    // arrow on that header. "Дата" and "Отправлено" both sort by time, as
    // "SortKey" does; newest first counts as sorted by time descending.
    void sortByHeader(int section);
    // The column the rows are sorted by: SortKey until the first click.
    int sortColumn() const { return m_sortColumn < 0 ? SortKey : m_sortColumn; }

    const JournalRecord &record(int row) const { return m_records[m_order[static_cast<size_t>(row)]]; }
    QString text(int row, int column) const;

    // The records of marks the competition server has not acknowledged: their
    // rows have a look of their own and say so in a tool tip.
    void setUnacknowledged(QSet<qint64> records);
    bool unacknowledged(int row) const { return m_unacknowledged.contains(record(row).id); }

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    struct Pool {
        QStringList texts;
        std::vector<QByteArray> keys; // the texts' UTF-8 bytes; a Null text has a key of its own
        QHash<QByteArray, int> index; // by key
        std::vector<int> ranks;       // order of the texts; empty when it must be worked out again
    };

    // Whether record a comes before record b in the current order. `ranked`
    // uses the pools' ranks (many comparisons, the ranks worked out first);
    // otherwise the texts are compared directly (a few comparisons).
    bool before(const JournalRecord &a, const JournalRecord &b, bool ranked) const;
    int compareKeys(const JournalRecord &a, const JournalRecord &b, bool ranked) const;
    void rankPool(int column);
    // The sort column's key of a record: a text's rank (the column's ranks
    // worked out first), its moment, or for "ID" the record's key (whose
    // order is that of its decimal text).
    struct KeyOf {
        const std::vector<int> *ranks; // null: not a ranked text column
        size_t column;
        bool byId;
        qint64 operator()(const JournalRecord &r) const {
            if (byId)
                return r.id;
            return ranks ? (*ranks)[static_cast<size_t>(r.texts[column])] : r.moment;
        }
    };
    KeyOf keyOf();
    void orderRecords();
    // The records held in the other direction of the same column.
    void turnRound();
    bool passes(const JournalRecord &record) const;
    // The pool index of a stored text; -1 when no record holds it.
    int find(int column, const QString &text) const;
    // The listed rows: the ordered records that pass the filters.
    void listPassing();

    QList<QIcon> m_arrows;
    int m_arrowColumn = -1;
    int m_arrow = 0;

    std::array<Pool, kStoredTexts> m_pools;
    QStringList m_shownMarks;      // per mark pool index, the mark as the view shows it
    std::vector<char> m_markEmpty; // per mark pool index: empty or Null, never listed
    QCollator m_collator;

    std::vector<JournalRecord> m_records; // unordered; rows point into it
    std::vector<int> m_sorted;            // every record in the current order
    std::vector<int> m_order;             // row -> record
    std::vector<int> m_unlisted;          // added records that pass the filters, to be listed at the end
    bool m_listAfresh = false;            // added records belong among the rows
    // The filters as pool indices; -1: a text no record holds.
    std::optional<int> m_dayFilter;
    std::optional<int> m_athleteFilter;
    int m_sortColumn = -1; // -1: newest first
    Qt::SortOrder m_sortOrder = Qt::AscendingOrder;
    QSet<qint64> m_unacknowledged;
};

} // namespace velmora
