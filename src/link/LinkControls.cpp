/*
 * Gathers the link's controls from the client form in one aggregate initialisation, so the link
 * reaches widgets without knowing the form.
 */
#include "LinkControls.h"

#include "form/frmClient.h"

namespace velmora {

LinkControls LinkControls::of(frmClient &f) {
    return {f.state,     *f.Text1,    *f.Text2,    *f.Check1,    *f.Text3,
            *f.Command5, *f.Text4,    *f.Command8, *f.txtOutput, *f.Label10,
            *f.txtSend,  *f.Command1, *f.SSTab1,   *f.Label6,    f.promptLine()};
}

} // namespace velmora
