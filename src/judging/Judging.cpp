#include "Judging.h"

#include "Catalogue.h"
#include "MarkRules.h"
#include "platform/MessageBoxes.h"

#include <QClipboard>
#include <QComboBox>
#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopedValueRollback>

namespace velmora {

namespace {

// Keys that type no character but edit or move inside the mark box, and the
// standard editing shortcuts: a judge expects them to work in any text box.
bool isEditingKey(const QKeyEvent *event) {
    switch (event->key()) {
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_Home:
    case Qt::Key_End:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
    case Qt::Key_Delete:
    case Qt::Key_Backspace:
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        return true;
    default:
        break;
    }
    for (QKeySequence::StandardKey shortcut :
         {QKeySequence::Copy, QKeySequence::Paste, QKeySequence::Cut, QKeySequence::SelectAll,
          QKeySequence::Undo, QKeySequence::Redo}) {
        if (event->matches(shortcut))
            return true;
    }
    return false;
}

} // namespace

Judging::Judging(const JudgingControls &controls, MessageBoxes &boxes, QObject *parent)
    : QObject(parent), m_c(controls), m_boxes(boxes),
      m_entry({m_c.athlete, m_c.groupLine, m_c.markBox, m_c.sendButton, m_c.promptLine, m_c.showPage}) {
    for (int i = 0; i < static_cast<int>(m_c.keypad.size()); ++i)
        connect(m_c.keypad[static_cast<size_t>(i)], &QPushButton::clicked, this,
                [this, i] { keyMarkDigit(i); });
    for (int i = 0; i < static_cast<int>(m_c.copyPasteButtons.size()); ++i)
        connect(m_c.copyPasteButtons[static_cast<size_t>(i)], &QPushButton::clicked, this,
                [this, i] { copyOrPasteName(i); });
    m_c.markBox.installEventFilter(this);
    m_c.sendButton.installEventFilter(this);
}

void Judging::FillJudges() {
    m_c.workstationList.clear();
    m_c.workstationList.addItems(catalogue::workstations(m_c.sportList.currentIndex()));
    {
        // Clearing the selection from code is no choice of the judge's.
        const QSignalBlocker quiet(m_c.workstationList);
        m_c.workstationList.setCurrentIndex(-1);
    }
    m_c.workstationLabel.setText(m_c.workstationList.currentText());
}

void Judging::showChosenWorkstation() {
    m_c.workstationLabel.setText(m_c.workstationList.currentText());
    m_entry.workstationChosen();
    QFont font = m_c.workstationLabel.font();
    font.setPointSize(
        catalogue::labelPointSize(m_c.sportList.currentIndex(), m_c.workstationList.currentIndex()));
    m_c.workstationLabel.setFont(font);
}

SentMark Judging::markToSend() const {
    SentMark sent = m_entry.markToSend();
    sent.sport = chosenSport();
    sent.workstationIndex = chosenWorkstation();
    sent.workstationName = chosenWorkstationName();
    sent.judgeName = m_c.judgeName.text();
    return sent;
}

int Judging::chosenSport() const {
    return m_c.sportList.currentIndex();
}

int Judging::chosenWorkstation() const {
    return m_c.workstationList.currentIndex();
}

QString Judging::chosenWorkstationName() const {
    return m_c.workstationList.currentText();
}

bool Judging::chooseSport(int index) {
    if (index < 0 || index >= m_c.sportList.count())
        return false;
    m_c.sportList.setCurrentIndex(index);
    FillJudges();
    return true;
}

void Judging::showWorkstationChoice() {
    m_c.workstationList.setFocus(Qt::OtherFocusReason);
    m_c.showPage(SettingsPage);
    m_c.workstationList.setFocus(Qt::OtherFocusReason); // once its page shows
}

void Judging::FormatSendText() {
    // While the over-100 question is open, other events run (timer ticks,
    // arriving messages); a second normalisation then would stack a second
    // question over the first, so it waits for the answer instead.
    if (m_formatting)
        return;
    const QScopedValueRollback<bool> running(m_formatting, true);

    QLineEdit &box = m_c.markBox;
    const QString text = box.text();
    if (marks::needsOver100Question(text)) {
        // A press on the send button brought the question (its focus hook):
        // the box takes that click's release, so the click is made here once
        // the judge has answered, and the press itself, which reaches the
        // button only now, is dropped.
        const bool broughtByClick = std::exchange(m_sendFocusByPress, false) && m_c.sendButton.hasFocus();
        const bool yes = m_boxes.questionNow(marks::kOver100Question);
        // The answer applies to the box as it stands now: a message handled
        // while the question was open may have emptied it.
        box.setText(marks::applyOver100Answer(box.text(), yes));
        m_clickAfterQuestion = broughtByClick;
        return;
    }
    const QString normalised = marks::normaliseMark(text);
    if (normalised != text)
        box.setText(normalised);
}

void Judging::keyMarkDigit(int key) {
    m_c.markBox.setText(marks::applyKeypadKey(m_c.markBox.text(), key));
}

void Judging::copyOrPasteName(int button) {
    // Buttons 0 and 1 copy and paste the server name, 2 and 3 the judge's name.
    QClipboard *clipboard = QGuiApplication::clipboard();
    QLineEdit &target = button < 2 ? m_c.serverName : m_c.judgeName;
    if (button == 0 || button == 2) {
        clipboard->clear();
        clipboard->setText(target.text());
    } else if (button == 1 || button == 3) {
        target.clear();
        target.setText(clipboard->text());
    }
}

bool Judging::eventFilter(QObject *watched, QEvent *event) {
    if (watched == &m_c.sendButton) {
        if (event->type() == QEvent::FocusIn)
            m_sendFocusByPress = static_cast<QFocusEvent *>(event)->reason() == Qt::MouseFocusReason;
        if (event->type() == QEvent::MouseButtonPress) {
            m_sendFocusByPress = false;
            if (std::exchange(m_clickAfterQuestion, false)) {
                QMetaObject::invokeMethod(
                    this,
                    [this] {
                        if (m_c.sendButton.isEnabled())
                            m_c.sendButton.click();
                    },
                    Qt::QueuedConnection);
                return true;
            }
        }
    }
    if (watched == &m_c.markBox) {
        if (event->type() == QEvent::KeyPress)
            return filterMarkBoxKey(static_cast<QKeyEvent *>(event));
        if (event->type() == QEvent::InputMethod)
            filterMarkBoxInput(static_cast<QInputMethodEvent *>(event));
    }
    return QObject::eventFilter(watched, event);
}

// Returns true when the key is consumed here and must not reach the box.
bool Judging::filterMarkBoxKey(QKeyEvent *event) {
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        // Enter goes on to the send button (whose focus hook normalises the
        // mark) but never sends by itself; with the button disabled it does nothing.
        if (m_c.sendButton.isEnabled())
            m_c.sendButton.setFocus(Qt::TabFocusReason);
        return true;
    }
    if (isEditingKey(event))
        return false;

    const QString typed = event->text();
    if (typed.isEmpty())
        return false; // function keys, modifiers alone: nothing is typed
    if (typed.size() != 1)
        return true; // several characters at once: none of them is a digit alone

    const QChar result = marks::filterTypedChar(typed.at(0), m_c.markBox.text().contains(QLatin1Char(',')));
    if (result.isNull())
        return true;
    if (result == typed.at(0))
        return false;
    m_c.markBox.insert(QString(result)); // a mapped key types its comma
    return true;
}

// Characters composed by an input method pass the same filter as typed keys.
void Judging::filterMarkBoxInput(QInputMethodEvent *event) {
    const QString commit = event->commitString();
    if (commit.isEmpty())
        return;
    bool hasComma = m_c.markBox.text().contains(QLatin1Char(','));
    QString kept;
    for (QChar c : commit) {
        const QChar result = marks::filterTypedChar(c, hasComma);
        if (result.isNull() || result.unicode() == marks::kBackspace || result.unicode() == marks::kTab)
            continue;
        hasComma = hasComma || result == QLatin1Char(',');
        kept += result;
    }
    if (kept != commit)
        event->setCommitString(kept, event->replacementStart(), event->replacementLength());
}

} // namespace velmora
