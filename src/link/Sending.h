#pragma once

#include <QString>
#include <functional>

class QPlainTextEdit;

namespace velmora {

class frmClient;
struct Services;

// The judge's outgoing traffic: the mark (send button) and the two text
// messages (to the secretary and to the chief judge).
class Sending {
public:
    Sending(frmClient &form, Services &services) : m_form(form), m_services(services) {}

    void Command1_Click(); // sends the mark
    void Command5_Click(); // message to the secretary
    void Command8_Click(); // message to the chief judge

private:
    void sendMark();
    void sendText(QPlainTextEdit *box, const QString &keyword);
    // The send handlers' trap: the text for a failure.
    void reportFailure(int number, const QString &description);
    // Runs a click handler and reports its failure as the send buttons do.
    void trapped(const std::function<void()> &handler);
    bool markBoxHoldsNoMark() const;
    // The checks before a mark goes: connection, workstation, mark, athlete.
    // Shows the first one that fails and returns false.
    bool readyToSend();

    frmClient &m_form;
    Services &m_services;
};

} // namespace velmora
