#pragma once

#include <QString>

namespace velmora {

// What a screen reader hears of a drop-down list for an empty choice.
inline const QString kNoEntryChosen = QStringLiteral("не выбрано");

// Drop-down lists as a screen reader reads them on this desktop: named by the
// chosen entry (kNoEntryChosen while none is), with that entry also as a text
// that is wholly selected, which is where the reader takes the entry from when
// the list gets the focus or the judge asks where he is. A new entry is told as
// a text put in its place, which the reader speaks at once while the list has
// the focus. Installed once, before the first list is made; lists that can be
// typed into keep the toolkit's own reading.
void installListAccessibility();

} // namespace velmora
