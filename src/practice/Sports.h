#pragma once

#include <QString>
#include <QStringList>

namespace velmora::practice {

// The sports a request for marks names by their index, in the workstations'
// order: the server's own copy of the catalogue's list (the practice server
// sits beside the workstation's areas and includes none of them).
const QStringList &sportNames();

// The index of a sport given by its name (case and surrounding blanks
// ignored) or by its index as digits; -1 when it names none.
int sportIndexOf(const QString &nameOrIndex);

} // namespace velmora::practice
