#pragma once

#include "Athletes.h"
#include "MarksTable.h"

#include <QString>

namespace velmora::practice {

// Writes the marks' table to a workbook: a row an athlete (name, group), two
// columns a workstation (its mark, its judge). Throws AppError when the file
// cannot be written; an existing file is never half-replaced.
void saveMarksWorkbook(const MarksTable &marks, const QList<Athlete> &athletes, const QString &path);

} // namespace velmora::practice
