#pragma once

#include <QString>

class QAction;
class QPushButton;
class QWidget;

namespace velmora {

class HttpClient;
class Launcher;
class MessageBoxes;
class NetworkStatus;
class SignatureVerifier;
class SteadyClock;
class Timers;

// The parts of the main window the updates touch, and the program's version
// they compare the site's with.
struct UpdateControls {
    QWidget &mainWindow;       // owns the update window; closed for the hand-over
    QString ownVersion;        // the program's version text
    QPushButton &updateButton; // the update command on the settings page
    QAction &updateMenuItem;   // the update command in the File menu
};

// The services the updates use.
struct UpdateServices {
    HttpClient &http;
    NetworkStatus &network;
    const SignatureVerifier &signature; // the maker's key
    Launcher &launcher;
    Timers &timers;
    SteadyClock &clock;
    MessageBoxes &boxes;
    QString programFolder;
};

} // namespace velmora
