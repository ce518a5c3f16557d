#pragma once

#include <QString>
#include <QStringList>

namespace velmora {

class MessageBoxes;
class SettingsStore;
class Sound;
class Wait;
class Timers;
class Clock;
class InstanceGuard;
class Launcher;
class ClientSocket;
class HttpClient;
class NetworkStatus;
class SignatureVerifier;

// The outside world as the workstation sees it. The program wires the real
// services in app/; tests wire fakes. Nothing here is owned.
struct Services {
    MessageBoxes *boxes = nullptr;
    SettingsStore *settings = nullptr;
    Sound *sound = nullptr;
    Wait *wait = nullptr;
    Timers *timers = nullptr;
    Clock *clock = nullptr;
    InstanceGuard *instanceGuard = nullptr;
    Launcher *launcher = nullptr;
    ClientSocket *socket = nullptr;
    HttpClient *http = nullptr;                   // the maker's web site
    NetworkStatus *network = nullptr;             // internet-connection query
    SignatureVerifier *updateSignature = nullptr; // the maker's signature over an update manifest
    // The folder of the executable: Beep.wav, FrontPage.avi and the databases live there.
    QString programFolder;
    // Where exported workbooks are saved; empty means the user's documents folder.
    QString documentsFolder;
    // Command-line arguments after the program's name.
    QStringList arguments;
};

} // namespace velmora
