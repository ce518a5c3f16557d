#pragma once

#include <QString>
#include <QStringList>

namespace velmora::catalogue {

inline constexpr int kSportCount = 7;

// The seven sports in their fixed order; the position is the sport index.
const QStringList &sports();

// The workstations of one sport in their fixed order; empty for an index
// outside 0..6 (no sport chosen).
QStringList workstations(int sportIndex);

// Point size of the workstation label for a choice: 36 for the long entry of
// sport 0 at index 1, otherwise 48.
int labelPointSize(int sportIndex, int workstationIndex);

} // namespace velmora::catalogue
