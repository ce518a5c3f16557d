#pragma once

#include <QObject>

class QInputMethodEvent;
class QKeyEvent;

namespace velmora {

class frmClient;
struct Services;

// Sport and workstation choice, keypad, typing filter, mark normalisation and
// the copy and paste buttons. Registers FillJudges and FormatSendText with the
// window's procedures and connects its handlers to the controls.
class Judging : public QObject {
    Q_OBJECT
public:
    Judging(frmClient &form, Services &services, QObject *parent = nullptr);

    // Rebuilds the workstation list for the chosen sport; no workstation stays chosen.
    void FillJudges();
    // Normalises the mark box in place (may ask the over-100 question).
    void FormatSendText();

    // Click handlers, also reachable from code.
    void Combo1_Click();
    void Command3_Click(int index);
    void Command7_Click(int index);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool filterMarkBoxKey(QKeyEvent *event);
    void filterMarkBoxInput(QInputMethodEvent *event);

    frmClient &m_form;
    Services &m_services;
    bool m_formatting = false;
};

} // namespace velmora
