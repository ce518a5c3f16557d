#pragma once

// The judging area as the link's tests and benchmark need it: the real area
// over the window's mark page and lists, wired to the window's choices as the
// assembly wires it, and what the link calls of it.

#include "form/frmClient.h"
#include "judging/Judging.h"
#include "judging/MarkEntry.h"
#include "platform/MessageBoxes.h"
#include "values/PromptLine.h"
#include "workstation/LinkCallsOfJudging.h"
#include "workstation/WindowControls.h"

#include <QObject>
#include <functional>

namespace velmora::test {

struct JudgingOverWindow {
    JudgingOverWindow(frmClient &window, MessageBoxes &boxes, std::function<void()> playBeep)
        : form(window), judging(judgingControlsOf(window), prompt, boxes),
          calls(judging, std::move(playBeep)) {
        QObject::connect(&form, &frmClient::sportChosen, &judging, &Judging::FillJudges);
        QObject::connect(&form, &frmClient::workstationChosen, &judging, &Judging::showChosenWorkstation);
    }

    MarkEntry &entry() { return judging.markEntry(); }
    // The judge keys a mark into the mark box (the box reports it as typed).
    void keyMark(const QString &text) {
        form.txtSend->setText(text);
        emit form.txtSend->textEdited(text);
    }

    frmClient &form;
    // The window's prompt line, shared by the link and the mark entry.
    PromptLine prompt{[this](const QString &text) { form.setPrompt(text); }};
    Judging judging;
    LinkCallsOfJudging calls;
};

} // namespace velmora::test
