/*
 * Maps each link call onto one Judging object. Sport and workstation choices go straight to the
 * judging, and request and mark calls go to its mark entry, looked up again on every call.
 * Finishing or dropping a mark goes back to the judging itself, and the beep is whatever function
 * the constructor received.
 */
#pragma once

#include "judging/Judging.h"
#include "link/LinkCalls.h"

#include <functional>
#include <utility>

namespace velmora {

// What the link calls, answered by the judging area: the choice by the
// judging, the request and the mark by its mark entry, their one owner.
class LinkCallsOfJudging : public LinkCalls {
public:
    // Only references are kept, so the judging must outlive this object.
    LinkCallsOfJudging(Judging &judging, std::function<void()> playBeep)
        : m_judging(judging), m_playBeep(std::move(playBeep)) {}

    void PlayBeep() override { m_playBeep(); }
    int chosenSport() const override { return m_judging.chosenSport(); }
    QString chosenWorkstationName() const override { return m_judging.chosenWorkstationName(); }
    bool chooseSport(int index) override { return m_judging.chooseSport(index); }
    void showWorkstationChoice() override { m_judging.showWorkstationChoice(); }

    bool showRequest(const MarkRequest &request) override { return entry().showRequest(request); }
    void continueRequestGroup(const QString &piece) override { entry().continueGroup(piece); }
    void enableSending() override { entry().enableSending(); }
    void openMark() override { entry().openMark(); }
    void forgetAthlete() override { entry().forgetAthlete(); }
    void hideGroup() override { entry().hideGroup(); }
    void emptyMark() override { entry().emptyMark(); }
    // Uses markEntry() on the judging directly because this method is const and entry() is not.
    QString requestAthlete() const override { return m_judging.markEntry().athlete(); }

    void finishMark(LinkReady linkReady, Finished then) override {
        m_judging.finishMark(std::move(linkReady), std::move(then));
    }
    void markGone(bool stored) override { m_judging.markGone(stored); }

private:
    // Not cached, so a call always reaches the judging's current mark entry.
    MarkEntry &entry() { return m_judging.markEntry(); }

    Judging &m_judging;
    std::function<void()> m_playBeep;
};

} // namespace velmora
