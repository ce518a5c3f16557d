#pragma once

#include <QObject>
#include <QSocketNotifier>

#include <memory>

namespace velmora {

// The system's requests to end the program: SIGTERM (the desktop logging out,
// the computer shutting down, `kill`), SIGINT (Ctrl+C in a terminal) and
// SIGHUP (the terminal closed). Without this they would end the program at
// once, and the judge's settings of this run would be lost; here each becomes
// one `requested` signal on the event loop, so that the program can close
// through its close sequence. One object at a time.
class TerminationRequests : public QObject {
    Q_OBJECT
public:
    // Catches the signals from here on; requests that come before listen()
    // wait for it.
    TerminationRequests();
    // Gives the signals back the actions they had before.
    ~TerminationRequests() override;

    // From now on, requests are delivered by `requested`.
    void listen();

signals:
    void requested();

private:
    void readRequests();

    std::unique_ptr<QSocketNotifier> m_notifier;
};

} // namespace velmora
