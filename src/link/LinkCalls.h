#pragma once

#include <QString>
#include <QtGlobal>

namespace velmora {

struct MarkRequest;
struct SentMark;

// What the link needs from the rest of the workstation. The assembly provides
// it once, for the life of the link.
class LinkCalls {
public:
    virtual ~LinkCalls() = default;

    // Mark normalisation of the mark box (may ask the judge a question).
    virtual void FormatSendText() = 0;
    // The sound signal.
    virtual void PlayBeep() = 0;
    // The sport and the workstation the judge has chosen (-1: none), and the
    // workstation's name as the judge sees it.
    virtual int chosenSport() const = 0;
    virtual int chosenWorkstation() const = 0;
    virtual QString chosenWorkstationName() const = 0;
    // Chooses a sport as the judge's choice does: the workstation list is
    // refilled and no workstation stays chosen. False when there is no such sport.
    virtual bool chooseSport(int index) = 0;
    // Asks the judge to choose a workstation: the settings page in front, the
    // focus on the workstation list.
    virtual void showWorkstationChoice() = 0;

    // The mark entry, which owns the request and the mark being keyed.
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
    // A mark was already sent for the current request.
    virtual bool markSent() const = 0;
    // Empties a mark that is none (",,00") and says whether a mark is keyed.
    virtual bool markKeyed() = 0;
    // The mark as it goes, for the request it answers; the link stamps its moment.
    virtual SentMark markToSend() const = 0;
    // The mark was given to the server, and it is in the journal.
    virtual void markWentOut() = 0;
    virtual void markStored() = 0;
};

} // namespace velmora
