#pragma once

namespace velmora {

// Drop-down lists that were given a name of their own (setAccessibleName,
// usually the text of the label beside them) are announced by that name,
// with the chosen entry as their value. The toolkit's own description of a
// drop-down list on this desktop announces the chosen entry as its name and
// keeps the label only as a relation, so a judge moving through the page
// hears "Художественная гимнастика" where the list is "Вид спорта".
// Lists without a name of their own are announced as the toolkit does.
// Installing more than once has no further effect.
void installNamedComboBoxAccessibility();

} // namespace velmora
