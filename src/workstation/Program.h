#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

class QWidget;

namespace velmora {

struct ProgramOptions {
    // The folder of Beep.wav, FrontPage.avi and the databases; empty means the
    // executable's own folder.
    QString programFolder;
    // Called from the program's event loop once the main window is on the
    // screen (the start-up benchmark's moment); the loop then goes on.
    std::function<void(QWidget &window)> onShown;
    // The maker's site as a base address ("http://127.0.0.1:8080"), for the
    // termination benchmark's slow site on loopback; empty means the build's.
    QString updateSiteBase;
};

// What the program prints, and then ends, when its first argument asks for its
// version ("--version": "Velmora TQ.1.7") or its usage ("--help"); nothing for
// any other command line, which starts the program. Answered before anything
// else is set up: no window, no lock, no journal.
std::optional<QString> commandLineAnswer(const QStringList &arguments);

// The whole program around a running QApplication: its names and locale, the real services, the
// main window and the workstation; the start sequence, the window centred on
// the screen, then the event loop. Returns the program's exit code.
int runProgram(const ProgramOptions &options = {});

} // namespace velmora
