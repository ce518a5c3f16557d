/*
 * Keeps each workstation's latest mark for each athlete. Athlete and workstation names become row
 * and column indices in the order first seen, and a cell is found by a 64-bit key built from both.
 * add() reports whether a mark is new, a repeat of the same mark from the same judge, or a change.
 */
#include "MarksTable.h"

namespace velmora::practice {

namespace {

// The list and the hash are extended together, so an index, once given, never changes.
qsizetype indexIn(QStringList &list, QHash<QString, qsizetype> &index, const QString &name) {
    const auto found = index.constFind(name);
    if (found != index.cend())
        return *found;
    list << name;
    index.insert(name, list.size() - 1);
    return list.size() - 1;
}

} // namespace

MarkOutcome MarksTable::add(const QString &athlete, const QString &workstation, const QString &judge,
                            const QString &mark, const QDateTime &at, int client) {
    const quint64 k =
        key(indexIn(m_athletes, m_rowOf, athlete), indexIn(m_workstations, m_columnOf, workstation));
    const auto found = m_cells.find(k);
    if (found == m_cells.end()) {
        m_cells.insert(k, MarkCell{judge, mark, at, 1, {}, client});
        return MarkOutcome::New;
    }
    // The connection is updated even for a duplicate, so it names the connection of the latest
    // arrival.
    found->client = client;
    if (found->mark == mark && found->judge == judge) {
        ++found->copies;
        ++m_duplicates;
        return MarkOutcome::Duplicate;
    }
    // The same mark from another judge also counts as a change: the old mark goes to earlier, the
    // time is renewed and copies starts again at 1.
    found->earlier << found->mark;
    found->mark = mark;
    found->judge = judge;
    found->at = at;
    found->copies = 1;
    return MarkOutcome::Changed;
}

const MarkCell *MarksTable::cell(const QString &athlete, const QString &workstation) const {
    const auto row = m_rowOf.constFind(athlete);
    const auto column = m_columnOf.constFind(workstation);
    if (row == m_rowOf.cend() || column == m_columnOf.cend())
        return nullptr;
    const auto found = m_cells.constFind(key(*row, *column));
    return found == m_cells.cend() ? nullptr : &*found;
}

} // namespace velmora::practice
