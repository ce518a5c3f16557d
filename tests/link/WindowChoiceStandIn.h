#pragma once

// The judging area as the link's tests and benchmark need it: the sport and
// workstation choice read from the window's lists (no catalogue handlers of
// the area's own), and the real mark entry over the window's mark page,
// reached as the assembly reaches it.

#include "form/frmClient.h"
#include "judging/Catalogue.h"
#include "judging/MarkEntry.h"
#include "link/LinkCalls.h"
#include "values/PromptLine.h"
#include "values/WindowPages.h"
#include "workstation/MarkEntryCalls.h"
#include "workstation/WindowControls.h"

#include <memory>

namespace velmora::test {

// A sport choice refills the workstation list and leaves no workstation chosen.
inline void useWorkstationListStandIn(frmClient &form) {
    QObject::connect(&form, &frmClient::sportChosen, &form, [&form] {
        form.Combo1->clear();
        form.Combo1->addItems(catalogue::workstations(form.Combo2->currentIndex()));
        form.setListIndex(form.Combo1, -1);
    });
}

// The choice and the mark entry part of what the link calls, over the
// window's controls; the normalisation, the store and the sound are left to
// the one deriving.
class WindowChoiceStandIn : public MarkEntryCalls {
public:
    explicit WindowChoiceStandIn(frmClient &form) : m_form(form) {}

    // The window's prompt line, shared by the link and the mark entry.
    PromptLine prompt{[this](const QString &text) { m_form.setPrompt(text); }};

    // The mark entry over the window's mark page, once the window is built;
    // a workstation choice opens a new mark, as the judging area does.
    void buildMarkEntry() {
        const JudgingControls c = judgingControlsOf(m_form);
        m_entry = std::make_unique<MarkEntry>(
            MarkEntry::Controls{c.athlete, c.groupLine, c.markBox, c.sendButton, c.showPage}, prompt);
        QObject::connect(&m_form, &frmClient::workstationChosen, &m_form,
                         [this] { m_entry->workstationChosen(); });
    }
    MarkEntry &entry() const { return *m_entry; }
    // The judge keys a mark into the mark box (the box reports it as typed).
    void keyMark(const QString &text) {
        m_form.txtSend->setText(text);
        emit m_form.txtSend->textEdited(text);
    }
    MarkEntry &markEntry() const override { return *m_entry; }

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
        m_form.SSTab1->setCurrentIndex(SettingsPage);
        m_form.Combo1->setFocus(Qt::OtherFocusReason);
    }
    SentMark markToSend() const override {
        SentMark sent = entry().markToSend();
        sent.sport = chosenSport();
        sent.workstationIndex = chosenWorkstation();
        sent.workstationName = chosenWorkstationName();
        sent.judgeName = m_form.Text2->text();
        return sent;
    }

private:
    frmClient &m_form;
    std::unique_ptr<MarkEntry> m_entry;
};

} // namespace velmora::test
