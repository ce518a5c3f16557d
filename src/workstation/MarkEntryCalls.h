#pragma once

#include "judging/MarkEntry.h"
#include "link/LinkCalls.h"

namespace velmora {

// The mark entry's part of what the link calls: each call goes to the one
// owner of the request and the mark being keyed, which the one deriving names.
class MarkEntryCalls : public LinkCalls {
public:
    bool showRequest(const MarkRequest &request) override { return markEntry().showRequest(request); }
    void continueRequestGroup(const QString &piece) override { markEntry().continueGroup(piece); }
    void enableSending() override { markEntry().enableSending(); }
    void openMark() override { markEntry().openMark(); }
    void forgetAthlete() override { markEntry().forgetAthlete(); }
    void hideGroup() override { markEntry().hideGroup(); }
    void emptyMark() override { markEntry().emptyMark(); }
    QString requestAthlete() const override { return markEntry().athlete(); }
    bool markSent() const override { return markEntry().markSent(); }
    bool markKeyed() override { return markEntry().markKeyed(); }
    void markWentOut() override { markEntry().markWentOut(); }
    void markStored() override { markEntry().markStored(); }

protected:
    virtual MarkEntry &markEntry() const = 0;
};

} // namespace velmora
