#include "LinkView.h"

#include "LinkTexts.h"
#include "form/frmClient.h"

namespace velmora::linkview {

void playSignal(frmClient &form) {
    if (form.check1Value() == 1)
        Procedures::call(form.procs.PlayBeep);
}

void showUpLook(frmClient &form) {
    form.Label6->setText(linktext::kIndicatorUp);
    form.setLabel6Background(QColor(0, 128, 0));
}

void showDownLook(frmClient &form) {
    form.setLabel6Background(QColor(255, 0, 0));
    form.Label6->setText(linktext::kIndicatorDown);
}

void enableReconnect(frmClient &form) {
    if (!form.Timer1->isActive())
        form.Timer1->start();
}

void disableReconnect(frmClient &form) {
    form.Timer1->stop();
}

} // namespace velmora::linkview
