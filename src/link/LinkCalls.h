#pragma once

#include "values/SentMark.h"

#include <QString>
#include <QtGlobal>
#include <functional>
#include <optional>

namespace velmora {

struct MarkRequest;

// What the link needs from the rest of the workstation. The assembly provides
// it once, for the life of the link.
class LinkCalls {
public:
    virtual ~LinkCalls() = default;

    // The sound signal.
    virtual void PlayBeep() = 0;

    // The judge's choice, as a request and a rejection need it: the sport
    // (-1: none) and the workstation's name as the judge sees it.
    virtual int chosenSport() const = 0;
    virtual QString chosenWorkstationName() const = 0;
    // Chooses a sport as the judge's choice does: the workstation list is
    // refilled and no workstation stays chosen. False when there is no such sport.
    virtual bool chooseSport(int index) = 0;
    // Asks the judge to choose a workstation: the settings page in front, the
    // focus on the workstation list.
    virtual void showWorkstationChoice() = 0;

    // The mark entry, which owns the request and the mark page.
    // A complete request; false when it names the athlete already shown.
    virtual bool showRequest(const MarkRequest &request) = 0;
    // The rest of the shown request's group, cut off by the end of a read.
    virtual void continueRequestGroup(const QString &piece) = 0;
    // The page is ready to send.
    virtual void enableSending() = 0;
    // The request's box was dismissed: a mark may be sent for it.
    virtual void openMark() = 0;
    // The server ended the connection: no athlete is shown any more.
    virtual void forgetAthlete() = 0;
    // The connection came up or went: the group line is emptied.
    virtual void hideGroup() = 0;
    // The server's notice: the mark keyed so far is dropped.
    virtual void emptyMark() = 0;
    // The athlete of the current request (empty when none).
    virtual QString requestAthlete() const = 0;

    // The mark that goes, in one call and one answer: `then` gets it once,
    // checked and normalised (the judge may be asked first), or none when it
    // may not go (a warning has said why). `linkReady` is the link's own check
    // (the connection): false when it stands in the way, having said why.
    using LinkReady = std::function<bool()>;
    using Finished = std::function<void(std::optional<SentMark>)>;
    virtual void finishMark(LinkReady linkReady, Finished then) = 0;
    // The finished mark was given to the server; `stored`: it is in the journal.
    virtual void markGone(bool stored) = 0;
};

} // namespace velmora
