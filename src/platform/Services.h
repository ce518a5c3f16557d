#pragma once

#include <QString>
#include <QStringList>
#include <utility>

namespace velmora {

class MessageBoxes;
class SettingsStore;
class Sound;
class Timers;
class Clock;
class SteadyClock;
class InstanceGuard;
class Launcher;
class ClientSocket;
class HttpClient;
class NetworkStatus;
class SignatureVerifier;

// The outside world as the workstation sees it. The program wires the real
// services in workstation/ (runProgram); tests wire fakes. Nothing here is owned.
struct Services {
    MessageBoxes *boxes = nullptr;
    SettingsStore *settings = nullptr;
    Sound *sound = nullptr;
    Timers *timers = nullptr;
    Clock *clock = nullptr;
    SteadyClock *steadyClock = nullptr;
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

// The services of a set that holds one of each under these names (the
// program's real ones, the tests' fakes), wired the one way both use.
template <typename Set> Services servicesOf(Set &set, QString programFolder) {
    Services services;
    services.boxes = &set.boxes;
    services.settings = &set.settings;
    services.sound = &set.sound;
    services.timers = &set.timers;
    services.clock = &set.clock;
    services.steadyClock = &set.steadyClock;
    services.instanceGuard = &set.instanceGuard;
    services.launcher = &set.launcher;
    services.socket = &set.socket;
    services.http = &set.http;
    services.network = &set.network;
    services.updateSignature = &set.updateSignature;
    services.programFolder = std::move(programFolder);
    return services;
}

} // namespace velmora
