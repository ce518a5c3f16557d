/*
 * Writes the marks table to a single sheet with a header row and then one row per athlete of the
 * table. The athlete's group is looked up in the athlete list. Each workstation gets a pair of
 * columns, one for the mark and one for the judge. The book is closed once every cell is written.
 */
#include "MarksWorkbook.h"

#include "platform/XlsxWorkbook.h"

namespace velmora::practice {

void saveMarksWorkbook(const MarksTable &marks, const QList<Athlete> &athletes, const QString &path) {
    XlsxWorkbook book(path, QStringLiteral("Оценки"));
    const int head = book.addStyle({true, 0xD9D9D9, QString()});
    const int plain = book.addStyle({true, std::nullopt, QString()});
    book.writeText(0, 0, QStringLiteral("Спортсмен"), head);
    book.writeText(0, 1, QStringLiteral("Группа"), head);
    book.setColumnWidth(0, 30);
    book.setColumnWidth(1, 16);
    const QStringList &columns = marks.workstations();
    for (int c = 0; c < columns.size(); ++c) {
        // Workstation c takes column 2+2c for its mark and 3+2c for its judge. For c = 1 that is
        // columns 4 and 5, after the name and group columns 0 and 1.
        book.writeText(0, 2 + 2 * c, columns.at(c), head);
        book.writeText(0, 3 + 2 * c, columns.at(c) + QStringLiteral(": судья"), head);
        book.setColumnWidth(3 + 2 * c, 24);
    }
    const QStringList &rows = marks.athletes();
    for (int r = 0; r < rows.size(); ++r) {
        QString group;
        // The first athlete of the list with this name gives the group. A name not in the list
        // leaves the group empty.
        for (const Athlete &a : athletes) {
            if (a.name == rows.at(r)) {
                group = a.group;
                break;
            }
        }
        book.writeText(r + 1, 0, rows.at(r), plain);
        book.writeText(r + 1, 1, group, plain);
        for (int c = 0; c < columns.size(); ++c) {
            const MarkCell *cell = marks.cell(rows.at(r), columns.at(c));
            // A missing mark writes empty cells, so every row keeps the same column layout.
            book.writeText(r + 1, 2 + 2 * c, cell ? cell->mark : QString(), plain);
            book.writeText(r + 1, 3 + 2 * c, cell ? cell->judge : QString(), plain);
        }
    }
    book.freezePanes(1, 2);
    book.close();
}

} // namespace velmora::practice
