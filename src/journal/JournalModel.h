#pragma once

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
#include <vector>

namespace velmora {

// The view's columns, counted from 0.
enum JournalColumn { Date, Judge, Member, Mark, JudgeName, Group, Sent, Id, SortKey, ColumnCount };

// The stored texts of a record, in the order of the view's first columns.
inline constexpr int kStoredTexts = 6; // Date, Judge, Member, Mark, JudgeName, Group

// One record of RESTABLE as the view holds it. Its texts are indices into
// the column's pool of distinct texts: a season repeats the same days,
// athletes, judges and marks, so 100,000 records take a few megabytes.
struct JournalRecord {
    qint64 id = 0;
    qint64 moment = journal::kNoMoment;
    std::array<int, kStoredTexts> texts{};
};

// The sent-marks view's rows: records in the order the judge chose, each
// row's texts formatted only when the view asks for them.
//
// Before the first header click the rows stand newest first (by moment, then
// by key); once sorted, they are ordered by the sort column with that order
// deciding between equal texts, and stay so ordered through every later change. Text columns compare in the
// Russian collation, "Оценка" compares the mark texts as shown, "Дата", "Отправлено" and "SortKey" compare by
// time, "ID" compares its decimal text.
class JournalModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit JournalModel(const QList<QIcon> &arrows, QObject *parent = nullptr);

    // Titles and justification of the header, taken over from the window.
    void setHeader(const QStringList &titles, const QList<int> &alignments);
    // Shows arrow `which` (1 ascending, 2 descending, 0 none) on one header alone.
    void setArrow(int column, int which);

    // The pool index of a text of stored column `column` (Date to Group); a
    // Null text counts as the empty text it shows as.
    int intern(int column, const QString &text);
    int intern(int column, QUtf8StringView text);
    const QString &storedText(int column, int index) const { return m_pools[column].texts.at(index); }

    // Replaces every row; the records may come in any order.
    void setRecords(std::vector<JournalRecord> records);
    // Adds one record where the order puts it.
    void insertRecord(const JournalRecord &record);
    // Removes rows given in ascending order.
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
        QHash<QByteArray, int> index; // by the text's UTF-8 bytes
        std::vector<int> ranks;       // order of the texts; empty when it must be worked out again
    };

    // Whether record a comes before record b in the current order. `ranked`
    // uses the pools' ranks (many comparisons, the ranks worked out first);
    // otherwise the texts are compared directly (a few comparisons).
    bool before(const JournalRecord &a, const JournalRecord &b, bool ranked) const;
    int compareKeys(const JournalRecord &a, const JournalRecord &b, bool ranked) const;
    void rankPool(int column);
    void orderRows();

    const QList<QIcon> &m_arrows;
    QStringList m_titles;
    QList<int> m_alignments;
    int m_arrowColumn = -1;
    int m_arrow = 0;

    std::array<Pool, kStoredTexts> m_pools;
    QStringList m_shownMarks; // per mark pool index, the mark as the view shows it
    QCollator m_collator;

    std::vector<JournalRecord> m_records; // unordered; rows point into it
    std::vector<int> m_order;             // row -> record
    int m_sortColumn = -1;                // -1: newest first
    Qt::SortOrder m_sortOrder = Qt::AscendingOrder;
    QSet<qint64> m_unacknowledged;
};

} // namespace velmora
