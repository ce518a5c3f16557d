#pragma once

class QLabel;
class QLineEdit;

namespace velmora {

class ClientSocket;
class LinkView;
class MessageBoxes;
struct WorkstationState;

// What the link knows of the connection beyond the workstation state.
struct ConnectionSession {
    // Counts the connection attempts: what arrives is marked with the attempt it came over.
    int attempt = 0;
    // The attempt's connection answer has not come yet. The check tick may stop
    // waiting for it (AwaitingAnswer) before the server could send it; the
    // first read of the connection is still its answer.
    bool answerOutstanding = false;
};

// Keeps the workstation connected: the reconnect timer's tick runs
// ConnectToServer, the check timer's tick runs CheckConnection.
class ConnectionLifecycle {
public:
    struct Controls {
        WorkstationState &state;
        QLineEdit &Text1; // server name
        QLabel &Label10;  // group line
    };

    ConnectionLifecycle(Controls controls, LinkView &view, ClientSocket &socket, MessageBoxes &boxes,
                        ConnectionSession &session)
        : m_c(controls), m_view(view), m_socket(socket), m_boxes(boxes), m_session(session) {}

    void ConnectToServer();
    void CheckConnection();

private:
    Controls m_c;
    LinkView &m_view;
    ClientSocket &m_socket;
    MessageBoxes &m_boxes;
    ConnectionSession &m_session;
    // A failing attempt's warning is open; the ticks meanwhile add no second box.
    bool m_warningOpen = false;
};

} // namespace velmora
