/*
 * Serves the sent-marks table to a Qt view from compact records whose texts are indices into
 * per-column pools of distinct texts. Records lie unordered in m_records. m_sorted holds every
 * record index in the current order, and m_order holds the subset that passes the filters, so a
 * row reaches its record through m_order. Sorting runs on per-text ranks or moments, each taken
 * once per record. Bulk reads go through addRecords and then listAdded, so the view hears of new
 * rows once, while single inserts and removals keep m_sorted and m_order ordered in place.
 */
#include "JournalModel.h"

#include <QColor>
#include <algorithm>
#include <cstring>
#include <iterator>
#include <numeric>

namespace velmora {

namespace {

const QString kUnacknowledgedTip = QStringLiteral("Сервер не подтвердил получение этой оценки");

// The column whose pool holds a stored column's texts; the view's "Отправлено",
// "ID" and "SortKey" come from the moment and the key.
bool isStored(int column) {
    return column >= 0 && column < kStoredTexts;
}

// The text columns ordered through the collator; "Оценка" is ordered by its shown text instead.
bool isCollated(int column) {
    return column == Judge || column == Member || column == JudgeName || column == Group;
}

// Needs only operator<, so it serves moments, ranks and collator results alike; equal values give
// 0.
template <typename T> int threeWay(const T &a, const T &b) {
    return a < b ? -1 : (b < a ? 1 : 0);
}

// The store's own order: newest moment first, then the larger key.
bool newestFirst(const JournalRecord &a, const JournalRecord &b) {
    if (a.moment != b.moment)
        return a.moment > b.moment;
    return a.id > b.id;
}

} // namespace

// m_arrows is indexed by the arrow number given to setArrow; entry 0 is never shown.
JournalModel::JournalModel(QList<QIcon> arrows, QObject *parent)
    : QAbstractTableModel(parent), m_arrows(std::move(arrows)), m_collator(journal::textCollator()) {}

void JournalModel::setArrow(int column, int which) {
    m_arrowColumn = column;
    m_arrow = which;
    // Every section is announced, because the header that showed the arrow before loses it.
    emit headerDataChanged(Qt::Horizontal, 0, ColumnCount - 1);
}

int JournalModel::intern(int column, const QString &text) {
    // The temporary UTF-8 bytes live until this call returns, and the pool copies them only for a
    // text not seen before.
    return intern(column, QUtf8StringView(text.toUtf8()));
}

namespace {
// The key of a Null text: shown as the empty text, but no filter on the
// empty text matches it, as the engine's comparison never matches Null. No
// UTF-8 text holds this byte.
const QByteArray kNullKey("\xFF", 1);
} // namespace

int JournalModel::intern(int column, QUtf8StringView text) {
    Pool &pool = m_pools[static_cast<size_t>(column)];
    // Looked up in place: only a text not seen before is copied.
    const QByteArray key = text.isNull() ? kNullKey : QByteArray::fromRawData(text.data(), text.size());
    const auto found = pool.index.constFind(key);
    if (found != pool.index.constEnd())
        return found.value();
    // A new text takes the next index. keys gets an owned copy of the bytes, since key may only
    // point into the caller's buffer, and the hash is keyed by that copy.
    const int index = static_cast<int>(pool.texts.size());
    pool.texts << (text.isEmpty() ? QStringLiteral("") : text.toString());
    pool.keys.emplace_back(key.constData(), key.size());
    pool.index.insert(pool.keys.back(), index);
    // Any new text drops the ranks; rankPool sees the size mismatch and works them out again.
    pool.ranks.clear();
    // The mark pool's side lists grow in step with its texts, so a mark index reaches both its
    // shown text and its empty flag; a Null mark counts as empty.
    if (column == Mark) {
        m_shownMarks << journal::markForView(pool.texts.constLast());
        m_markEmpty.push_back(text.isEmpty() ? 1 : 0);
    }
    return index;
}

int JournalModel::intern(int column, QUtf8StringView text, int hint) {
    // hint must be a valid index into this column's pool. A Null text matches only a hint stored
    // as Null, and any other text matches only equal bytes. Any mismatch falls back to the hash
    // look-up.
    if (hint >= 0) {
        const QByteArrayView known = storedBytes(column, hint);
        if (text.isNull() ? known == QByteArrayView(kNullKey)
                          : known.size() == text.size() && known != QByteArrayView(kNullKey) &&
                                std::memcmp(known.data(), text.data(), static_cast<size_t>(text.size())) == 0)
            return hint;
    }
    return intern(column, text);
}

bool JournalModel::isNullText(int column, int index) const {
    return storedBytes(column, index) == QByteArrayView(kNullKey);
}

void JournalModel::rankPool(int column) {
    Pool &pool = m_pools[static_cast<size_t>(column)];
    // The ranks are current when there is one per text; an empty pool also returns here at once.
    if (pool.ranks.size() == static_cast<size_t>(pool.texts.size()))
        return;
    const size_t count = static_cast<size_t>(pool.texts.size());
    std::vector<int> byOrder(count);
    std::iota(byOrder.begin(), byOrder.end(), 0);
    // Dense ranks: walking the sorted order, the rank rises by one only when a text is strictly
    // after the one before, so texts the ordering holds equal share a rank. Example: sorted x, y,
    // z with y equal to x gives ranks 0, 0, 1.
    std::vector<int> ranks(count, 0);
    if (column == Mark) {
        const auto markLess = [this](int a, int b) { return m_shownMarks.at(a) < m_shownMarks.at(b); };
        std::sort(byOrder.begin(), byOrder.end(), markLess);
        for (size_t i = 1; i < count; ++i)
            ranks[static_cast<size_t>(byOrder[i])] =
                ranks[static_cast<size_t>(byOrder[i - 1])] + (markLess(byOrder[i - 1], byOrder[i]) ? 1 : 0);
    } else {
        // Sort keys are worked out once per distinct text; comparing them is
        // then a plain byte comparison.
        std::vector<QCollatorSortKey> keys;
        keys.reserve(count);
        for (const QString &text : std::as_const(pool.texts))
            keys.push_back(m_collator.sortKey(text));
        const auto keyLess = [&keys](int a, int b) {
            return keys[static_cast<size_t>(a)].compare(keys[static_cast<size_t>(b)]) < 0;
        };
        std::sort(byOrder.begin(), byOrder.end(), keyLess);
        for (size_t i = 1; i < count; ++i)
            ranks[static_cast<size_t>(byOrder[i])] =
                ranks[static_cast<size_t>(byOrder[i - 1])] + (keyLess(byOrder[i - 1], byOrder[i]) ? 1 : 0);
    }
    pool.ranks = std::move(ranks);
}

// The sort column's three-way result, in ascending sense; 0 lets before fall back to the store's
// order. Equal pool indices are equal texts, so they skip the rank and collator work.
int JournalModel::compareKeys(const JournalRecord &a, const JournalRecord &b, bool ranked) const {
    switch (m_sortColumn) {
    case Date:
    case Sent:
    case SortKey:
        return threeWay(a.moment, b.moment);
    case Id:
        return journal::compareDecimalTexts(a.id, b.id);
    default:
        break;
    }
    const size_t column = static_cast<size_t>(m_sortColumn);
    const int x = a.texts[column];
    const int y = b.texts[column];
    if (x == y)
        return 0;
    // ranked needs rankPool to have run for this column since the last new text; otherwise the
    // ranks vector is short or empty.
    if (ranked) {
        const std::vector<int> &ranks = m_pools[column].ranks;
        return threeWay(ranks[static_cast<size_t>(x)], ranks[static_cast<size_t>(y)]);
    }
    // The unranked paths use the same orderings rankPool ranks by: a plain comparison of shown
    // marks, and the collator for the texts.
    if (m_sortColumn == Mark)
        return m_shownMarks.at(x).compare(m_shownMarks.at(y));
    const int c = m_collator.compare(m_pools[column].texts.at(x), m_pools[column].texts.at(y));
    return threeWay(c, 0);
}

bool JournalModel::before(const JournalRecord &a, const JournalRecord &b, bool ranked) const {
    // m_sortColumn -1 is the unsorted state, ordered newest first alone.
    if (m_sortColumn >= 0) {
        const int c = compareKeys(a, b, ranked);
        if (c != 0)
            return m_sortOrder == Qt::AscendingOrder ? c < 0 : c > 0;
    }
    return newestFirst(a, b);
}

JournalModel::KeyOf JournalModel::keyOf() {
    // The ranks are brought up to date before the key reader keeps a pointer to them.
    if (m_sortColumn == Mark || isCollated(m_sortColumn))
        rankPool(m_sortColumn);
    const auto column = static_cast<size_t>(m_sortColumn);
    // Ranked for the five text columns after Date. For Id, the record's key is taken and the
    // sorter compares it as decimal text. Every other column, and -1, reads the moment.
    const bool ranked = m_sortColumn >= 0 && m_sortColumn < kStoredTexts && m_sortColumn != Date;
    return {ranked ? &m_pools[column].ranks : nullptr, column, m_sortColumn == Id};
}

void JournalModel::orderRecords() {
    const KeyOf key = keyOf();
    // Each record's keys are taken once, in the order the records lie, into
    // a compact list that is sorted in their place: comparing records where
    // they lie would fetch two scattered records from memory for every one of
    // the million comparisons.
    struct Keyed {
        qint64 key; // the sort column's: a moment, a text's rank or the record's key
        qint64 moment;
        qint64 id;
        int record;
    };
    std::vector<Keyed> keyed;
    keyed.reserve(m_records.size());
    for (size_t i = 0; i < m_records.size(); ++i) {
        const JournalRecord &r = m_records[i];
        keyed.push_back({key(r), r.moment, r.id, static_cast<int>(i)});
    }
    const bool ascending = m_sortOrder == Qt::AscendingOrder;
    const bool byKey = m_sortColumn >= 0;
    const bool byIdText = m_sortColumn == Id;
    // The comparator captures the flags by value and reads only the compact list, never m_records.
    std::sort(keyed.begin(), keyed.end(), [=](const Keyed &a, const Keyed &b) {
        if (byKey) {
            const int c = byIdText ? journal::compareDecimalTexts(a.id, b.id) : threeWay(a.key, b.key);
            if (c != 0)
                return ascending ? c < 0 : c > 0;
        }
        // The store's own order decides between equal keys: newest first, then the larger key.
        return a.moment != b.moment ? a.moment > b.moment : a.id > b.id;
    });
    // keyed now lies in order; only its record indices are kept.
    m_sorted.resize(keyed.size());
    for (size_t i = 0; i < keyed.size(); ++i)
        m_sorted[i] = keyed[i].record;
}

void JournalModel::turnRound() {
    // Relies on m_sorted being ordered by this same column already, with equal keys newest first.
    const KeyOf keyOfRecord = keyOf();
    // The runs of records with equal keys change places; inside each run the
    // records keep their order, newest first deciding between equal keys
    // either way round. No comparisons: a run ends where the key changes.
    const auto key = [&](int x) { return keyOfRecord(m_records[static_cast<size_t>(x)]); };
    std::vector<int> turned;
    turned.reserve(m_sorted.size());
    // Runs are taken from the back. Example: keys 1, 1, 2, 3, 3 on records a, b, c, d, e give the
    // runs [d, e], [c], [a, b], so the new order is d, e, c, a, b.
    size_t end = m_sorted.size();
    while (end > 0) {
        size_t begin = end - 1;
        const qint64 runKey = key(m_sorted[begin]);
        while (begin > 0 && key(m_sorted[begin - 1]) == runKey)
            --begin;
        turned.insert(turned.end(), m_sorted.cbegin() + static_cast<std::ptrdiff_t>(begin),
                      m_sorted.cbegin() + static_cast<std::ptrdiff_t>(end));
        end = begin;
    }
    m_sorted = std::move(turned);
}

// A record with an empty or Null mark never passes. A filter of -1, a text no record holds,
// matches no record, so nothing is listed.
bool JournalModel::passes(const JournalRecord &record) const {
    return !m_markEmpty[static_cast<size_t>(record.texts[Mark])] &&
           (!m_dayFilter || record.texts[Date] == *m_dayFilter) &&
           (!m_athleteFilter || record.texts[Member] == *m_athleteFilter);
}

void JournalModel::listPassing() {
    // The full listing covers any pending additions, so they and the afresh flag are cleared.
    // Callers wrap this in a reset or a layout change.
    m_unlisted.clear();
    m_listAfresh = false;
    m_order.clear();
    // Which records pass, looked at in the order they lie in memory.
    std::vector<char> passing(m_records.size());
    for (size_t i = 0; i < m_records.size(); ++i)
        passing[i] = passes(m_records[i]) ? 1 : 0;
    // The passing records keep m_sorted's order.
    for (const int x : m_sorted) {
        if (passing[static_cast<size_t>(x)])
            m_order.push_back(x);
    }
    m_order.shrink_to_fit();
}

void JournalModel::setRecords(std::vector<JournalRecord> records) {
    beginResetModel();
    m_records = std::move(records);
    m_sorted.resize(m_records.size());
    std::iota(m_sorted.begin(), m_sorted.end(), 0);
    orderRecords();
    listPassing();
    endResetModel();
}

void JournalModel::addRecords(const std::vector<JournalRecord> &records) {
    if (records.empty())
        return;
    // Every comparison below uses the ranks, so they are brought up to date first.
    if (m_sortColumn == Mark || isCollated(m_sortColumn))
        rankPool(m_sortColumn);
    const auto inOrder = [this](int x, int y) {
        return before(m_records[static_cast<size_t>(x)], m_records[static_cast<size_t>(y)], true);
    };
    const size_t first = m_records.size();
    // The new records take indices from first onward, which is what added holds.
    m_records.insert(m_records.end(), records.cbegin(), records.cend());
    std::vector<int> added(records.size());
    std::iota(added.begin(), added.end(), static_cast<int>(first));
    // Read newest first, the records mostly come in the order shown already.
    if (!std::is_sorted(added.begin(), added.end(), inOrder))
        std::stable_sort(added.begin(), added.end(), inOrder);
    // When the first new record comes before the last one held, the new ones cannot simply be
    // appended. Both lists are ordered by inOrder, so merging keeps the whole order, with held
    // records first among equals.
    if (!m_sorted.empty() && inOrder(added.front(), m_sorted.back())) {
        // They belong among the records held: listed afresh later.
        std::vector<int> merged;
        merged.reserve(m_sorted.size() + added.size());
        std::merge(m_sorted.cbegin(), m_sorted.cend(), added.cbegin(), added.cend(),
                   std::back_inserter(merged), inOrder);
        m_sorted = std::move(merged);
        // The view hears nothing yet; listAdded resets it.
        m_listAfresh = true;
        return;
    }
    // Otherwise every new record follows every held one, so they go to the end, and the passing
    // ones wait in m_unlisted in order.
    m_sorted.insert(m_sorted.end(), added.cbegin(), added.cend());
    for (const int x : added) {
        if (passes(m_records[static_cast<size_t>(x)]))
            m_unlisted.push_back(x);
    }
}

void JournalModel::listAdded() {
    // A merge since the last listing needs a full listing; listPassing also clears m_unlisted.
    if (m_listAfresh) {
        beginResetModel();
        listPassing();
        endResetModel();
        return;
    }
    if (m_unlisted.empty())
        return;
    // Pending records follow every listed row, so they are inserted as one block at the end.
    // Example: with 100 rows and 20 pending, the new rows are 100 to 119.
    const int row = static_cast<int>(m_order.size());
    beginInsertRows(QModelIndex(), row, row + static_cast<int>(m_unlisted.size()) - 1);
    m_order.insert(m_order.end(), m_unlisted.cbegin(), m_unlisted.cend());
    m_unlisted.clear();
    // Gives back the room reserve took for the read.
    m_unlisted.shrink_to_fit();
    endInsertRows();
}

void JournalModel::reserve(size_t records) {
    m_records.reserve(records);
    m_sorted.reserve(records);
    // The records to be listed at the end too: growing it step by step
    // would copy it into fresh memory again and again during the read.
    m_unlisted.reserve(records);
}

void JournalModel::fitHeld() {
    // Shrinks only when more than an eighth of the room is spare. Example: 800 records in room for
    // 901 shrink, while room for 900 stays.
    if (m_records.capacity() > m_records.size() + m_records.size() / 8)
        m_records.shrink_to_fit();
    if (m_sorted.capacity() > m_sorted.size() + m_sorted.size() / 8)
        m_sorted.shrink_to_fit();
}

int JournalModel::find(int column, const QString &text) const {
    const Pool &pool = m_pools[static_cast<size_t>(column)];
    // The look-up is by UTF-8 bytes. A Null text's key is kNullKey, so searching for "" finds only
    // a real empty text; an absent text gives -1.
    return pool.index.value(text.toUtf8(), -1);
}

void JournalModel::setFilter(const std::optional<QString> &day, const std::optional<QString> &athlete) {
    beginResetModel();
    // An absent filter is nullopt; a given text that no record holds becomes -1, which passes
    // nothing.
    m_dayFilter = day ? std::optional(find(Date, *day)) : std::nullopt;
    m_athleteFilter = athlete ? std::optional(find(Member, *athlete)) : std::nullopt;
    listPassing();
    endResetModel();
}

void JournalModel::insertRecord(const JournalRecord &record) {
    // upper_bound places the record after every one equal to it in the order. The unranked
    // comparison is used because the pools' ranks may be out of date.
    const auto place = [this, &record](std::vector<int> &order) {
        return std::upper_bound(order.begin(), order.end(), record, [this](const JournalRecord &r, int x) {
            return before(r, m_records[static_cast<size_t>(x)], false);
        });
    };
    // The new record's index is the size before push_back, so m_sorted and m_order can point to it
    // before it is stored.
    const int added = static_cast<int>(m_records.size());
    m_sorted.insert(place(m_sorted), added);
    if (!passes(record)) {
        // A record that fails the filters joins m_sorted only; no row changes.
        m_records.push_back(record);
        return;
    }
    const auto at = place(m_order);
    const int row = static_cast<int>(at - m_order.begin());
    // The record is stored before endInsertRows, so the view can read the new row.
    beginInsertRows(QModelIndex(), row, row);
    m_order.insert(at, added);
    m_records.push_back(record);
    endInsertRows();
}

namespace {

// Runs of neighbouring rows, first and last row of each.
QList<std::pair<int, int>> runsOf(const QList<int> &rows) {
    // Expects the rows in ascending order. Example: rows 2, 3, 4, 7 give (2, 4) and (7, 7).
    QList<std::pair<int, int>> runs;
    for (const int row : rows) {
        if (!runs.isEmpty() && runs.last().second + 1 == row)
            runs.last().second = row;
        else
            runs.append({row, row});
    }
    return runs;
}

// Removing each run tells the view about it, which for many scattered rows
// costs more than a fresh start.
constexpr qsizetype kMostRuns = 64;

} // namespace

std::vector<qint64> JournalModel::recordsOf(const QList<int> &rows) const {
    std::vector<qint64> records;
    records.reserve(static_cast<size_t>(rows.size()));
    for (const int row : rows)
        records.push_back(row >= 0 && row < rowCount() ? record(row).id : -1);
    return records;
}

QList<int> JournalModel::rowsOf(const std::vector<qint64> &records) const {
    // A sorted copy lets each listed row be checked by binary search; the rows come out ascending
    // as m_order is walked.
    std::vector<qint64> sought = records;
    std::sort(sought.begin(), sought.end());
    QList<int> rows;
    for (size_t row = 0; row < m_order.size(); ++row) {
        const qint64 id = m_records[static_cast<size_t>(m_order[row])].id;
        if (std::binary_search(sought.cbegin(), sought.cend(), id))
            rows << static_cast<int>(row);
    }
    return rows;
}

bool JournalModel::removalStartsAfresh(const QList<int> &rows) {
    return runsOf(rows).size() > kMostRuns;
}

void JournalModel::removeListedRows(const QList<int> &rows) {
    if (rows.isEmpty())
        return;
    const QList<std::pair<int, int>> runs = runsOf(rows);
    // gone is indexed by record, not by row, so m_sorted and the compaction below can use it.
    std::vector<char> gone(m_records.size(), 0);
    for (const int row : rows)
        gone[static_cast<size_t>(m_order[static_cast<size_t>(row)])] = 1;
    // More than kMostRuns runs resets the view instead, the same test removalStartsAfresh makes.
    const bool reset = runs.size() > kMostRuns;
    if (reset) {
        beginResetModel();
        m_order.erase(std::remove_if(m_order.begin(), m_order.end(),
                                     [&gone](int x) { return gone[static_cast<size_t>(x)] != 0; }),
                      m_order.end());
    } else {
        // Runs are removed from the last one first, so the row numbers of earlier runs stay valid.
        for (auto run = runs.crbegin(); run != runs.crend(); ++run) {
            beginRemoveRows(QModelIndex(), run->first, run->second);
            m_order.erase(m_order.begin() + run->first, m_order.begin() + run->second + 1);
            endRemoveRows();
        }
    }
    m_sorted.erase(std::remove_if(m_sorted.begin(), m_sorted.end(),
                                  [&gone](int x) { return gone[static_cast<size_t>(x)] != 0; }),
                   m_sorted.end());
    // The records left close up; the rows follow them.
    std::vector<int> moved(m_records.size(), -1);
    size_t kept = 0;
    for (size_t i = 0; i < m_records.size(); ++i) {
        if (gone[i])
            continue;
        moved[i] = static_cast<int>(kept);
        m_records[kept++] = m_records[i];
    }
    m_records.resize(kept);
    for (int &x : m_order)
        x = moved[static_cast<size_t>(x)];
    for (int &x : m_sorted)
        x = moved[static_cast<size_t>(x)];
    for (int &x : m_unlisted)
        x = moved[static_cast<size_t>(x)];
    // The reset ends only after the indices are remapped, so the view reads a consistent model.
    if (reset)
        endResetModel();
}

void JournalModel::sortByHeader(int section) {
    if (section < 0 || section >= ColumnCount)
        return;
    // Both time columns sort as SortKey, so a click on one after the other turns the order round.
    const int column = (section == Date || section == Sent) ? SortKey : section;
    // Unsorted counts as time descending, so the first click on "Дата" gives ascending by turning
    // the newest-first order round.
    const Qt::SortOrder current = m_sortColumn < 0 ? Qt::DescendingOrder : m_sortOrder;
    // A second click on an ascending column goes descending; any other click goes ascending.
    const Qt::SortOrder order =
        column == sortColumn() && current == Qt::AscendingOrder ? Qt::DescendingOrder : Qt::AscendingOrder;
    setArrow(section, order == Qt::AscendingOrder ? 1 : 2);
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    // The old row-to-record map, needed to move the persistent indices.
    const std::vector<int> previous = m_order;
    // Same column, other direction: the runs are reversed instead of sorting again.
    const bool turnedRound = column == sortColumn() && order != current;
    m_sortColumn = column;
    m_sortOrder = order;
    if (turnedRound)
        turnRound();
    else
        orderRecords();
    listPassing();
    // The selection and the current row stay on their records.
    std::vector<int> rowOf(m_records.size());
    for (size_t row = 0; row < m_order.size(); ++row)
        rowOf[static_cast<size_t>(m_order[row])] = static_cast<int>(row);
    const QModelIndexList kept = persistentIndexList();
    QModelIndexList moved;
    moved.reserve(kept.size());
    for (const QModelIndex &index : kept) {
        const int record = previous[static_cast<size_t>(index.row())];
        moved << createIndex(rowOf[static_cast<size_t>(record)], index.column());
    }
    changePersistentIndexList(kept, moved);
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

QString JournalModel::text(int row, int column) const {
    const JournalRecord &r = record(row);
    switch (column) {
    case Mark:
        // The shown mark, not the stored one; StoredMarkRole gives the stored text.
        return m_shownMarks.at(r.texts[Mark]);
    case Sent:
        return journal::generalDateTime(r.moment);
    case Id:
        return QString::number(r.id);
    case SortKey:
        return journal::sortKey(r.moment);
    default:
        // Stored columns read their pool; any other column gives an empty text.
        return isStored(column) ? storedText(column, r.texts[static_cast<size_t>(column)]) : QString();
    }
}

int JournalModel::rowCount(const QModelIndex &parent) const {
    return parent.isValid() ? 0 : static_cast<int>(m_order.size());
}

int JournalModel::columnCount(const QModelIndex &parent) const {
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant JournalModel::data(const QModelIndex &index, int role) const {
    // An invalid index, or one with a parent, gets an empty variant.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return QVariant();
    if (role == Qt::DisplayRole)
        return text(index.row(), index.column());
    if (role == StoredMarkRole && index.column() == Mark)
        return storedText(Mark, record(index.row()).texts[Mark]);
    if (role == Qt::TextAlignmentRole)
        return (kJournalColumns[static_cast<size_t>(index.column())].justification | Qt::AlignVCenter)
            .toInt();
    // The empty check spares a set look-up per cell when nothing is unacknowledged.
    if (!m_unacknowledged.isEmpty() && unacknowledged(index.row())) {
        if (role == Qt::ToolTipRole)
            return kUnacknowledgedTip;
        if (role == Qt::BackgroundRole)
            return QColor(255, 224, 160);
        if (role == Qt::ForegroundRole)
            return QColor(128, 0, 0);
    }
    return QVariant();
}

void JournalModel::setUnacknowledged(QSet<qint64> records) {
    // An unchanged set repaints nothing.
    if (records == m_unacknowledged)
        return;
    m_unacknowledged = std::move(records);
    // Only the three look roles of the cells change; with no rows there is nothing to announce.
    if (!m_order.empty())
        emit dataChanged(index(0, 0), index(rowCount() - 1, ColumnCount - 1),
                         {Qt::ToolTipRole, Qt::BackgroundRole, Qt::ForegroundRole});
}

QVariant JournalModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || section < 0 || section >= ColumnCount)
        return QVariant();
    switch (role) {
    case Qt::DisplayRole:
        return kJournalColumns[static_cast<size_t>(section)].titleText();
    case Qt::TextAlignmentRole:
        return (kJournalColumns[static_cast<size_t>(section)].justification | Qt::AlignVCenter).toInt();
    case Qt::DecorationRole:
        // The arrow shows only on the section given to setArrow; m_arrows.value gives an empty
        // icon for an index outside the list.
        return section == m_arrowColumn && m_arrow > 0 ? QVariant(m_arrows.value(m_arrow)) : QVariant();
    default:
        return QVariant();
    }
}

} // namespace velmora
