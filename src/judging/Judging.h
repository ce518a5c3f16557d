#pragma once

#include "MarkEntry.h"
#include "values/WindowPages.h"

#include <QObject>
#include <array>
#include <functional>

class QComboBox;
class QInputMethodEvent;
class QKeyEvent;
class QLabel;
class QLineEdit;
class QPushButton;

namespace velmora {

class MessageBoxes;
class PromptLine;

// The controls of the main window that show the judge's choices and the mark,
// named by what they are for.
struct JudgingControls {
    QComboBox &sportList;
    QComboBox &workstationList;
    QLabel &workstationLabel; // the chosen workstation, large
    QLineEdit &athlete;
    QLabel &groupLine;
    QLineEdit &markBox;
    QPushButton &sendButton;
    const std::array<QPushButton *, 12> &keypad;
    const std::array<QPushButton *, 4> &copyPasteButtons; // of the server's and the judge's names
    QLineEdit &serverName;
    QLineEdit &judgeName;
    std::function<void(WindowPage)> showPage; // brings one of the window's pages to the front
};

// Sport and workstation choice, keypad, typing filter, mark normalisation and
// the copy and paste buttons. The window's list choices and focus hooks reach
// FillJudges, showChosenWorkstation and FormatSendText through the assembly.
class Judging : public QObject {
    Q_OBJECT
public:
    // The prompt line is shared with the link: the mark entry says the request's part of it.
    Judging(const JudgingControls &controls, PromptLine &prompt, MessageBoxes &boxes,
            QObject *parent = nullptr);

    // Rebuilds the workstation list for the chosen sport; no workstation stays chosen.
    void FillJudges();

    // The sport and the workstation chosen (-1: none), as the lists show them.
    int chosenSport() const;
    int chosenWorkstation() const;
    QString chosenWorkstationName() const;
    // Chooses a sport as the judge's choice does: the workstation list is
    // refilled and no workstation stays chosen. False when there is no such sport.
    bool chooseSport(int index);
    // The settings page in front, the focus on the workstation list.
    void showWorkstationChoice();
    // Normalises the mark box in place (may ask the over-100 question).
    void FormatSendText();

    // Shows the chosen workstation and opens the mark entry for it (a workstation chosen).
    void showChosenWorkstation();
    // The request and the mark being keyed.
    MarkEntry &markEntry() { return m_entry; }
    // The mark as it goes: the mark entry's request and mark, the workstation
    // chosen and the judge's name.
    SentMark markToSend() const;
    // A keypad key types its digit or comma, or clears the mark.
    void keyMarkDigit(int key);
    // Copies a name to the clipboard or pastes it from there (the buttons beside the names).
    void copyOrPasteName(int button);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool filterMarkBoxKey(QKeyEvent *event);
    void filterMarkBoxInput(QInputMethodEvent *event);

    JudgingControls m_c;
    MessageBoxes &m_boxes;
    MarkEntry m_entry;
    bool m_formatting = false;
    // The send button took the focus from a press of the mouse, whose click
    // is still to come.
    bool m_sendFocusByPress = false;
    // The over-100 question took that click: it is made once the press arrives.
    bool m_clickAfterQuestion = false;
};

} // namespace velmora
