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
};

} // namespace velmora
