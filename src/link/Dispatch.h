#pragma once

#include <QString>

namespace velmora {

class frmClient;
struct Services;

// Handles what the competition server sends: the connection answer, its
// requests for marks, messages, rejections and the end of the connection.
class Dispatch {
public:
    Dispatch(frmClient &form, Services &services) : m_form(form), m_services(services) {}

    // The socket's arrival event: reads everything received and handles it.
    void onDataArrival();
    // Handles one read's text; a failure ends it with the receive-error box.
    void handleTrapped(const QString &message);

private:
    enum class RequestForm { Answer, Member };

    void handle(const QString &message);
    void handleAnswer(const QString &message);
    void handleKeywords(QString message);
    void handleRequest(const QString &text, RequestForm form);

    frmClient &m_form;
    Services &m_services;
    // Arrivals being handled, one inside another while their boxes are open.
    int m_depth = 0;
    // An arrival came while the deepest handler allowed was busy; its data waits in the socket.
    bool m_heldBack = false;
};

} // namespace velmora
