#pragma once

#include <QDateTime>
#include <QString>
#include <QtGlobal>

// Pure rules of the spreadsheet export: the progress shown, the widths of the
// workbook's columns and the workbook's name. No widgets and no files here.
namespace velmora {

// r / n x 100 rounded to the nearest whole number, a half to the even
// neighbour (8 rows: 12 after the first, 38 after the third).
int progressPercent(qint64 done, qint64 total);

// Width in pixels of a text in the workbook's default font (Calibri 11 at 96
// dpi), estimated from the shapes of its characters; never narrower than the
// font's digits.
int textPixels(const QString &text);
// Column width in characters that shows a text of that many pixels whole.
double columnWidthForPixels(int pixels);

// Name of the workbook of an export made at `when` ("Оценки 2024-12-14 10-30-00.xlsx");
// from attempt 2 on, " (attempt)" tells apart exports of the same second.
QString exportFileName(const QDateTime &when, int attempt);

} // namespace velmora
