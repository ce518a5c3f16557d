#pragma once

#include <QString>
#include <functional>

namespace velmora {

// The prompt line (panel 1 of the status bar), and its one holder. It says
// one text made of two parts: the connection's (down: "connect"; up:
// "waiting for a request") and the current request's (a mark is asked for).
// What waits to be sent is said over both until it has gone.
//
// The request's part stands until the mark is given, whatever the checks of
// a live connection say meanwhile; only a change the connection states (it
// is down, on each check while it is; it has come up and asked for nothing
// yet) ends it. Before either part has spoken the line keeps what the start
// put there.
class PromptLine {
public:
    using Show = std::function<void(const QString &)>;
    explicit PromptLine(Show show) : m_show(std::move(show)) {}

    // The connection's part.
    void connectionDown();
    void connectionCameUp();
    // The request's part: a mark is asked for (a request for a new athlete, a
    // workstation chosen for the request), or the mark asked for has gone.
    void markAsked();
    void markGiven();
    // What waits to be sent, said until it has gone; empty: nothing waits.
    void setWaiting(const QString &text);

    // What the line says now (empty: nothing said yet).
    QString text() const;

private:
    enum class Connection { Unsaid, Down, Up };
    void show();

    Show m_show;
    Connection m_connection = Connection::Unsaid;
    bool m_markAsked = false;
    QString m_waiting;
};

} // namespace velmora
