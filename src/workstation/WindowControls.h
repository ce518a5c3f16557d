#pragma once

#include "journal/Journal.h"
#include "journal/SpreadsheetExport.h"
#include "judging/Judging.h"
#include "link/LinkControls.h"
#include "updates/UpdateParts.h"

#include <QString>

namespace velmora {

class frmClient;

// Each area's controls, picked from the main window. The areas know their
// controls only by what they are for; which of the window's controls they
// are is said here, once.
JudgingControls judgingControlsOf(frmClient &form);
LinkControls linkControlsOf(frmClient &form);
JournalControls journalControlsOf(frmClient &form);
ExportControls exportControlsOf(frmClient &form);
UpdateControls updateControlsOf(frmClient &form, const QString &ownVersion);

} // namespace velmora
