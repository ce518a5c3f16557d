#pragma once

// The judging area as the link's tests and benchmark need it, without linking
// that area: the sport and workstation choice read from the window's lists.

#include "form/frmClient.h"
#include "judging/Catalogue.h"
#include "link/LinkCalls.h"

namespace velmora::test {

// A sport choice refills the workstation list and leaves no workstation chosen.
inline void useWorkstationListStandIn(frmClient &form) {
    QObject::connect(&form, &frmClient::sportChosen, &form, [&form] {
        form.Combo1->clear();
        form.Combo1->addItems(catalogue::workstations(form.Combo2->currentIndex()));
        form.setListIndex(form.Combo1, -1);
    });
}

// The choice part of what the link calls, over the window's lists; the
// normalisation, the store and the sound are left to the one deriving.
class WindowChoiceStandIn : public LinkCalls {
public:
    explicit WindowChoiceStandIn(frmClient &form) : m_form(form) {}
    int chosenSport() const override { return m_form.Combo2->currentIndex(); }
    int chosenWorkstation() const override { return m_form.Combo1->currentIndex(); }
    QString chosenWorkstationName() const override { return m_form.Combo1->currentText(); }
    bool chooseSport(int index) override {
        if (index < 0 || index >= m_form.Combo2->count())
            return false;
        m_form.setListIndex(m_form.Combo2, index);
        return true;
    }
    void showWorkstationChoice() override {
        m_form.Combo1->setFocus(Qt::OtherFocusReason);
        m_form.SSTab1->setCurrentIndex(0);
        m_form.Combo1->setFocus(Qt::OtherFocusReason);
    }

private:
    frmClient &m_form;
};

} // namespace velmora::test
