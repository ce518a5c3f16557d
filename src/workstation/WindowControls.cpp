/*
 * Builds each area's control bundle from the main window's widgets by brace initialisation, so
 * each list's order must follow the order of that bundle's members.
 */
#include "WindowControls.h"

#include "form/frmClient.h"

namespace velmora {

JudgingControls judgingControlsOf(frmClient &f) {
    // Captures the tab widget by reference: WindowPage values are used as tab indexes, and the
    // lambda is valid only while the window lives.
    auto showPage = [&pages = *f.SSTab1](WindowPage page) { pages.setCurrentIndex(page); };
    return {*f.Combo2,   *f.Combo1,  *f.Label5,  *f.txtOutput, *f.Label10, *f.txtSend,
            *f.Command1, f.Command3, f.Command7, *f.Text1,     *f.Text2,   showPage};
}

LinkControls linkControlsOf(frmClient &f) {
    return {*f.Text1, *f.Text2,    *f.Check1,   *f.Text3,  *f.Command5,
            *f.Text4, *f.Command8, *f.Command1, *f.Label6, f.promptLine()};
}

JournalControls journalControlsOf(frmClient &f) {
    return {*f.Combo3[0], *f.Combo3[1], *f.ListView1, *f.mnuPopUp, *f.mnuDel, *f.mnuDelAll, f.ImageList1};
}

ExportControls exportControlsOf(frmClient &f) {
    return {*f.Command4, *f.ListView1, f};
}

UpdateControls updateControlsOf(frmClient &f, const QString &ownVersion) {
    return {f, ownVersion, *f.Command6, *f.mnuCheckUpdates};
}

} // namespace velmora
