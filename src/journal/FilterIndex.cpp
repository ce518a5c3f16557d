/*
 * Keeps the two filter lists of the sent-marks page, days and athletes, as list models with a
 * "Все" row on top. FilterIndex gathers which day and athlete pool indexes the model's records use
 * and tracks each day's latest moment. rebuildGathered() turns those indexes into texts, and
 * rebuild() sorts them: days newest first, athletes in collator order. add() then puts one new
 * record's day and athlete into the already sorted lists with row insertions instead of a reset.
 * gather() from 0 must come before rebuildGathered(), and add() needs lists that rebuild() has
 * already sorted.
 */
#include "FilterIndex.h"

#include "JournalModel.h"
#include "JournalRules.h"

#include <algorithm>

namespace velmora {

namespace {
const QString kAll = QStringLiteral("Все");
}

std::optional<QString> FilterList::filterAt(int row) const {
    if (row == 0)
        return std::nullopt;
    // Row 0 chooses no filter. Any row outside the entries yields the empty text: with two
    // entries, rows 3 and -1 both give it.
    if (row < 0 || row > m_entries.size())
        return QString();
    return m_entries.at(row - 1);
}

int FilterList::rowCount(const QModelIndex &parent) const {
    return parent.isValid() ? 0 : static_cast<int>(m_entries.size()) + 1;
}

QVariant FilterList::data(const QModelIndex &index, int role) const {
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return QVariant();
    if (role != Qt::DisplayRole && role != Qt::EditRole && role != Qt::AccessibleTextRole)
        return QVariant();
    return index.row() == 0 ? kAll : m_entries.at(index.row() - 1);
}

void FilterList::replaceEntries(QStringList entries) {
    beginResetModel();
    m_entries = std::move(entries);
    endResetModel();
}

void FilterList::insertEntry(qsizetype position, const QString &text) {
    // Model rows are entry positions plus one, because row 0 holds "Все": an entry inserted at
    // position 0 is signalled as row 1.
    const int row = static_cast<int>(position) + 1;
    beginInsertRows(QModelIndex(), row, row);
    m_entries.insert(position, text);
    endInsertRows();
}

void FilterList::removeEntry(qsizetype position) {
    const int row = static_cast<int>(position) + 1;
    beginRemoveRows(QModelIndex(), row, row);
    m_entries.removeAt(position);
    endRemoveRows();
}

FilterIndex::FilterIndex() : m_collator(journal::textCollator()) {}

void FilterIndex::rebuild(const JournalModel &records) {
    gather(records, 0);
    rebuildGathered(records);
}

void FilterIndex::gather(const JournalModel &records, size_t from) {
    // Starting from 0 drops all that was gathered, so the days and athletes of records no longer
    // held do not linger. Later calls only add to it.
    if (from == 0) {
        m_latestOfDay.clear();
        m_daySeen.clear();
        m_athleteSeen.clear();
    }
    const std::vector<JournalRecord> &held = records.records();
    for (size_t i = from; i < held.size(); ++i) {
        const JournalRecord &r = held[i];
        // Day and athlete are pool indexes, not texts. The vectors grow to the largest index seen:
        // index 5 with size 3 grows them to 6, and the new slots stay unseen at kNoMoment until a
        // record raises them.
        const auto day = static_cast<size_t>(r.texts[Date]);
        if (m_daySeen.size() <= day) {
            m_daySeen.resize(day + 1, 0);
            m_latestOfDay.resize(day + 1, journal::kNoMoment);
        }
        m_daySeen[day] = 1;
        m_latestOfDay[day] = std::max(m_latestOfDay[day], r.moment);
        const auto athlete = static_cast<size_t>(r.texts[Member]);
        if (m_athleteSeen.size() <= athlete)
            m_athleteSeen.resize(athlete + 1, 0);
        m_athleteSeen[athlete] = 1;
    }
}

void FilterIndex::rebuildGathered(const JournalModel &records) {
    // A Null day or athlete is in neither list.
    QHash<QString, qint64> latest;
    // Only indexes some record used become texts, so pooled texts that no record holds stay out of
    // the lists.
    for (size_t d = 0; d < m_daySeen.size(); ++d) {
        if (m_daySeen[d] && !records.isNullText(Date, static_cast<int>(d)))
            latest.insert(records.storedText(Date, static_cast<int>(d)), m_latestOfDay[d]);
    }
    QSet<QString> athletes;
    for (size_t a = 0; a < m_athleteSeen.size(); ++a) {
        if (m_athleteSeen[a] && !records.isNullText(Member, static_cast<int>(a)))
            athletes.insert(records.storedText(Member, static_cast<int>(a)));
    }
    rebuild(!records.records().empty(), latest, athletes);
}

bool FilterIndex::dayBefore(const QString &a, const QString &b) const {
    // A day without any moment comes last, as the engine orders a Null latest moment.
    const qint64 x = m_latest.value(a, journal::kNoMoment);
    const qint64 y = m_latest.value(b, journal::kNoMoment);
    // A later latest moment comes first; on equal moments the greater text comes first. Days with
    // moments 200 and 100 list 200's day first.
    return x != y ? x > y : a > b;
}

bool FilterIndex::athleteBefore(const QString &a, const QString &b) const {
    const int c = m_collator.compare(a, b);
    // Texts the collator counts equal are ordered by their code units, so the order stays total
    // and agrees with the sort-key order used in rebuild().
    return c != 0 ? c < 0 : a < b;
}

void FilterIndex::rebuild(bool any, const QHash<QString, qint64> &latestOfDay,
                          const QSet<QString> &athletes) {
    m_any = any;
    m_latest = latestOfDay;
    m_athleteSet = athletes;
    QStringList days = m_latest.keys();
    std::sort(days.begin(), days.end(),
              [this](const QString &a, const QString &b) { return dayBefore(a, b); });
    // Sort keys are worked out once per name; equal keys keep the texts' own order.
    std::vector<std::pair<QCollatorSortKey, QString>> keyed;
    keyed.reserve(static_cast<size_t>(athletes.size()));
    for (const QString &name : athletes)
        keyed.emplace_back(m_collator.sortKey(name), name);
    std::sort(keyed.begin(), keyed.end(), [](const auto &a, const auto &b) {
        const int c = a.first.compare(b.first);
        return c != 0 ? c < 0 : a.second < b.second;
    });
    QStringList names;
    names.reserve(static_cast<qsizetype>(keyed.size()));
    for (const auto &entry : keyed)
        names << entry.second;
    m_days.replaceEntries(std::move(days));
    m_athletes.replaceEntries(std::move(names));
    // add() relies on lists sorted here, so callers check known() first.
    m_known = true;
}

void FilterIndex::add(const QString &day, qint64 moment, const QString &athlete) {
    m_any = true;
    const QStringList &days = m_days.entries();
    const auto known = m_latest.constFind(day);
    // A day already listed with an equal or later moment keeps its place.
    if (known == m_latest.constEnd() || moment > known.value()) {
        if (known != m_latest.constEnd())
            m_days.removeEntry(days.indexOf(day));
        // The new moment is stored before lower_bound because dayBefore looks the day itself up in
        // m_latest.
        m_latest.insert(day, moment);
        const auto at =
            std::lower_bound(days.cbegin(), days.cend(), day,
                             [this](const QString &a, const QString &b) { return dayBefore(a, b); });
        m_days.insertEntry(at - days.cbegin(), day);
    }
    if (!m_athleteSet.contains(athlete)) {
        m_athleteSet.insert(athlete);
        const QStringList &names = m_athletes.entries();
        const auto at =
            std::lower_bound(names.cbegin(), names.cend(), athlete,
                             [this](const QString &a, const QString &b) { return athleteBefore(a, b); });
        m_athletes.insertEntry(at - names.cbegin(), athlete);
    }
}

} // namespace velmora
