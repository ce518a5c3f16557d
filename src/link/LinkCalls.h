#pragma once

namespace velmora {

struct SentMark;

// What the link needs from the rest of the workstation. The assembly provides
// it once, for the life of the link.
class LinkCalls {
public:
    virtual ~LinkCalls() = default;

    // Mark normalisation of the mark box (may ask the judge a question).
    virtual void FormatSendText() = 0;
    // Stores the mark just sent; throws AppError when it cannot be stored.
    virtual void SaveResults(const SentMark &mark) = 0;
    // The sound signal.
    virtual void PlayBeep() = 0;
    // Chooses a sport as the judge's choice does: the workstation list is
    // refilled and no workstation stays chosen.
    virtual void chooseSport(int index) = 0;
};

} // namespace velmora
