#pragma once

#include <QString>
#include <QtGlobal>

namespace velmora {

struct SentMark;

// What the link needs from the rest of the workstation. The assembly provides
// it once, for the life of the link.
class LinkCalls {
public:
    virtual ~LinkCalls() = default;

    // Mark normalisation of the mark box (may ask the judge a question).
    virtual void FormatSendText() = 0;
    // Stores the mark just sent and returns its record's key; throws AppError
    // when it cannot be stored.
    virtual qint64 SaveResults(const SentMark &mark) = 0;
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
};

} // namespace velmora
