#pragma once

#include <QString>
#include <Qt>
#include <array>

// The sent-marks view's columns, written once: their order, titles, widths
// and justification. The model, the page and the export take them from here.
namespace velmora {

// The view's columns, counted from 0.
enum JournalColumn { Date, Judge, Member, Mark, JudgeName, Group, Sent, Id, SortKey, ColumnCount };

// The stored texts of a record, in the order of the view's first columns.
inline constexpr int kStoredTexts = 6; // Date, Judge, Member, Mark, JudgeName, Group

// The columns a workbook takes: "Дата" to "Отправлено"; "ID" and "SortKey" stay behind.
inline constexpr int kExportedColumns = 7;

struct JournalColumnLook {
    const char16_t *title;
    int widthTwips; // 0: present, but not seen
    Qt::AlignmentFlag justification;

    QString titleText() const { return QString::fromUtf16(title); }
};

inline constexpr std::array<JournalColumnLook, ColumnCount> kJournalColumns = {{
    {u"Дата", 1100, Qt::AlignLeft},
    {u"РМ Судьи", 1000, Qt::AlignHCenter},
    {u"Спортсмен", 3100, Qt::AlignLeft},
    {u"Оценка", 1000, Qt::AlignHCenter},
    {u"Имя судьи", 2500, Qt::AlignLeft},
    {u"Группа", 2500, Qt::AlignLeft},
    {u"Отправлено", 2000, Qt::AlignLeft},
    {u"ID", 0, Qt::AlignLeft},
    {u"SortKey", 0, Qt::AlignLeft},
}};

} // namespace velmora
