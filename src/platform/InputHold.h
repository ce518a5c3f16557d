#pragma once

#include <QObject>

namespace velmora {

// Holds the judge's input back while long work runs (the updater's
// download, the export): keys, the mouse and the close boxes of the windows
// do nothing until the hold goes. Timers and the server link go on; a modal
// box (opened by the work or by an arrival meanwhile) still takes its input,
// so that the judge can answer it.
class InputHold : public QObject {
public:
    InputHold();
    ~InputHold() override;

    // True while some hold is in place.
    static bool active();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
};

} // namespace velmora
