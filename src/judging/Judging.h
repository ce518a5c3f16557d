#pragma once

#include "MarkEntry.h"
#include "values/WindowPages.h"

#include <QObject>
#include <array>
#include <functional>
#include <optional>
#include <vector>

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
    // Normalises the mark in place; it may ask the over-100 question.
    // `then` runs once the mark is normalised: at once, or after the answer
    // when the question is asked. A call while the question is open waits
    // for its answer.
    void FormatSendText(std::function<void()> then = {});

    // The link's own check before a mark goes (the connection): false when it
    // stands in the way, having said why.
    using LinkReady = std::function<bool()>;
    // The mark, finished: checked and normalised, or none.
    using Finished = std::function<void(std::optional<SentMark>)>;
    // The mark as it goes, handed to `then` once: asked about when it goes
    // again for the same request, checked (the link's check first, then the
    // workstation, the mark, the athlete), normalised, and checked again on
    // what stands once the normalisation is done. None when a check fails (its
    // warning says which) or the judge does not send again.
    void finishMark(LinkReady linkReady, Finished then);
    // The link has given the finished mark to the server, kept in the journal or not.
    void markGone(bool stored);

    // Shows the chosen workstation and opens the mark entry for it (a workstation chosen).
    void showChosenWorkstation();
    // The request and the mark being keyed.
    MarkEntry &markEntry() { return m_entry; }
    // A keypad key types its digit or comma, or clears the mark.
    void keyMarkDigit(int key);
    // Copies a name to the clipboard or pastes it from there (the buttons beside the names).
    void copyOrPasteName(int button);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // The mark entry's request and mark, the workstation chosen and the judge's name.
    SentMark markToSend() const;
    void checkAndFinish(const LinkReady &linkReady, const Finished &then);
    // The checks before a mark goes, in their order; shows the first that fails.
    bool readyToSend(const LinkReady &linkReady);
    bool filterMarkBoxKey(QKeyEvent *event);
    void filterMarkBoxInput(QInputMethodEvent *event);

    JudgingControls m_c;
    MessageBoxes &m_boxes;
    MarkEntry m_entry;
    // The over-100 question is open; what waits for its answer runs after it.
    bool m_questionOpen = false;
    std::vector<std::function<void()>> m_afterAnswer;
    // The send button took the focus from a press of the mouse, whose click
    // is still to come.
    bool m_sendFocusByPress = false;
    // That press brought the over-100 question: it does not reach the button,
    // and its click is made once the question is answered.
    bool m_dropPress = false;
};

} // namespace velmora
