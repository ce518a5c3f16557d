/*
 * Turns SIGTERM, SIGINT and SIGHUP into a Qt signal through a self-pipe held in file-scope state.
 * The constructor opens the pipe and installs onSignal, saving the earlier actions. listen()
 * watches the read end, and readRequests drains it. The destructor undoes both.
 */
#include "TerminationRequests.h"

#include <csignal>
#include <fcntl.h>
#include <iterator>
#include <unistd.h>

namespace velmora {

namespace {

constexpr int kSignals[] = {SIGTERM, SIGINT, SIGHUP};

// A signal handler may do next to nothing: it writes one byte into a pipe,
// which the event loop reads.
int requestPipe[2] = {-1, -1};
// Filled by the constructor's sigaction calls, in kSignals order, so the destructor can restore
// each one.
struct sigaction previousActions[std::size(kSignals)];

void onSignal(int) {
    const char byte = 1;
    // The write end is non-blocking, so a full pipe drops the byte instead of hanging the handler.
    // Bytes already waiting still wake the loop.
    [[maybe_unused]] const ssize_t written = ::write(requestPipe[1], &byte, 1);
}

} // namespace

TerminationRequests::TerminationRequests() {
    if (::pipe2(requestPipe, O_CLOEXEC | O_NONBLOCK) != 0)
        return; // without a pipe the signals keep their default action
    struct sigaction action = {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    // Calls cut short by a signal resume instead of failing with EINTR.
    action.sa_flags = SA_RESTART;
    for (std::size_t i = 0; i < std::size(kSignals); ++i)
        ::sigaction(kSignals[i], &action, &previousActions[i]);
}

TerminationRequests::~TerminationRequests() {
    // The notifier goes first, so it never watches a descriptor that is already closed.
    m_notifier.reset();
    if (requestPipe[0] < 0)
        return;
    for (std::size_t i = 0; i < std::size(kSignals); ++i)
        ::sigaction(kSignals[i], &previousActions[i], nullptr);
    ::close(requestPipe[0]);
    ::close(requestPipe[1]);
    requestPipe[0] = requestPipe[1] = -1;
}

void TerminationRequests::listen() {
    if (requestPipe[0] < 0 || m_notifier)
        return;
    m_notifier = std::make_unique<QSocketNotifier>(requestPipe[0], QSocketNotifier::Read);
    connect(m_notifier.get(), &QSocketNotifier::activated, this, &TerminationRequests::readRequests);
}

void TerminationRequests::readRequests() {
    char bytes[16];
    bool any = false;
    // Several signals collapse into one emission. The non-blocking read returns -1 once the pipe
    // is empty, which ends the loop.
    while (::read(requestPipe[0], bytes, sizeof bytes) > 0)
        any = true;
    if (any)
        emit requested();
}

} // namespace velmora
