#pragma once

#include <QDateTime>
#include <QHash>
#include <QString>
#include <QStringList>

namespace velmora::practice {

// One workstation's mark for one athlete.
struct MarkCell {
    QString judge;
    QString mark;
    QDateTime at;        // when it first arrived
    int copies = 1;      // how often it came: a resend brings the same mark again
    QStringList earlier; // marks it replaced, oldest first
    int client = 0;      // the connection it came on last
};

enum class MarkOutcome {
    New,       // the first mark of that workstation for that athlete
    Duplicate, // the same mark from the same judge again: counted once
    Changed,   // another mark: it replaces the one before
};

// The marks as they arrive: athletes (rows, in the order first seen) by
// workstations (columns, by their names, in the order first seen). A
// workstation is known by the name its marks carry, so its column is kept
// when it reconnects.
class MarksTable {
public:
    MarkOutcome add(const QString &athlete, const QString &workstation, const QString &judge,
                    const QString &mark, const QDateTime &at, int client);

    const QStringList &athletes() const { return m_athletes; }
    const QStringList &workstations() const { return m_workstations; }
    // Null when that workstation has no mark for that athlete.
    const MarkCell *cell(const QString &athlete, const QString &workstation) const;
    // Marks counted (each workstation's mark for an athlete once), and copies passed over.
    int markCount() const { return static_cast<int>(m_cells.size()); }
    int duplicateCount() const { return m_duplicates; }

private:
    static quint64 key(qsizetype row, qsizetype column) {
        return (static_cast<quint64>(row) << 32) | static_cast<quint64>(column);
    }

    QStringList m_athletes;
    QStringList m_workstations;
    QHash<QString, qsizetype> m_rowOf;
    QHash<QString, qsizetype> m_columnOf;
    QHash<quint64, MarkCell> m_cells;
    int m_duplicates = 0;
};

} // namespace velmora::practice
