#include "Judging.h"

#include "Catalogue.h"
#include "MarkRules.h"
#include "platform/MessageBoxes.h"
#include "values/MarkTexts.h"

#include <QClipboard>
#include <QComboBox>
#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>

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

Judging::Judging(const JudgingControls &controls, PromptLine &prompt, MessageBoxes &boxes, QObject *parent)
    : QObject(parent), m_c(controls), m_boxes(boxes),
      m_entry({m_c.athlete, m_c.groupLine, m_c.markBox, m_c.sendButton, m_c.showPage}, prompt) {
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

void Judging::finishMark(LinkReady linkReady, Finished then) {
    // A mark already went for this request: it goes again only on Yes, and
    // then on what stands once the judge has answered.
    if (m_entry.markSent()) {
        m_boxes.ask(marktext::alreadySent(m_entry.athlete()),
                    [this, guard = QPointer<Judging>(this), linkReady, then](bool yes) {
                        if (!guard)
                            return;
                        if (yes)
                            checkAndFinish(linkReady, then);
                        else
                            then(std::nullopt);
                    });
        return;
    }
    checkAndFinish(linkReady, then);
}

void Judging::checkAndFinish(const LinkReady &linkReady, const Finished &then) {
    if (!readyToSend(linkReady)) {
        then(std::nullopt);
        return;
    }
    // The last normalisation. It may ask whether a mark above 100 is meant
    // and empty the mark on No, and a lone comma becomes ",,00": neither is a
    // mark, so nothing goes and the judge may key the mark again. While its
    // question is open the server may switch the sport (no workstation chosen
    // any more), end the connection or name another athlete (the mark
    // emptied): the checks run once more on what stands after the answer.
    FormatSendText([this, linkReady, then] {
        if (!readyToSend(linkReady)) {
            then(std::nullopt);
            return;
        }
        then(markToSend());
    });
}

bool Judging::readyToSend(const LinkReady &linkReady) {
    const bool markKeyed = m_entry.markKeyed();
    if (!linkReady())
        return false;
    if (chosenWorkstation() == -1) {
        // The judge is shown the list once the warning is closed.
        m_boxes.warning(marktext::kNoWorkstation, [guard = QPointer<Judging>(this)] {
            if (guard)
                guard->showWorkstationChoice();
        });
        return false;
    }
    if (!markKeyed) {
        m_boxes.warning(marktext::kEnterMark);
        return false;
    }
    if (m_entry.athlete().isEmpty()) {
        m_boxes.warning(marktext::kNoAthlete);
        return false;
    }
    return true;
}

void Judging::markGone(bool stored) {
    // The mark went: a second click asks before it goes again. A mark
    // missing from the journal stays in sight.
    m_entry.markWentOut();
    if (stored)
        m_entry.markStored();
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

void Judging::FormatSendText(std::function<void()> then) {
    // While the over-100 question is open a second normalisation would stack
    // a second question over the first: what asked for it waits for the answer.
    if (m_questionOpen) {
        if (then)
            m_afterAnswer.push_back(std::move(then));
        return;
    }
    const QString text = m_entry.mark();
    if (!marks::needsOver100Question(text)) {
        m_entry.setMark(marks::normaliseMark(text));
        if (then)
            then();
        return;
    }
    // A press on the send button brought the question (its focus hook): the
    // press does not reach the button, and its click is made once the judge
    // has answered.
    const bool broughtByClick = std::exchange(m_sendFocusByPress, false) && m_c.sendButton.hasFocus();
    m_dropPress = broughtByClick;
    m_questionOpen = true;
    if (then)
        m_afterAnswer.push_back(std::move(then));
    m_boxes.ask(marks::kOver100Question, [this, guard = QPointer<Judging>(this), broughtByClick](bool yes) {
        if (!guard)
            return;
        m_questionOpen = false;
        m_dropPress = false;
        // The answer applies to the mark as it stands now: a message handled
        // while the question was open may have emptied it or named another
        // athlete. What waited for the answer goes on from there.
        m_entry.setMark(marks::applyOver100Answer(m_entry.mark(), yes));
        for (const std::function<void()> &next : std::exchange(m_afterAnswer, {}))
            next();
        // The click that brought the question, on the page as it stands now.
        if (broughtByClick && m_entry.maySend())
            m_c.sendButton.click();
    });
}

void Judging::keyMarkDigit(int key) {
    m_entry.setMark(marks::applyKeypadKey(m_entry.mark(), key));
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
            if (std::exchange(m_dropPress, false))
                return true;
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
        if (m_entry.maySend())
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

    const QChar result = marks::filterTypedChar(typed.at(0), m_entry.mark().contains(QLatin1Char(',')));
    if (result.isNull())
        return true;
    if (result == typed.at(0))
        return false;
    m_c.markBox.insert(QString(result)); // a mapped key types its comma (reported as typed)
    return true;
}

// Characters composed by an input method pass the same filter as typed keys.
void Judging::filterMarkBoxInput(QInputMethodEvent *event) {
    const QString commit = event->commitString();
    if (commit.isEmpty())
        return;
    bool hasComma = m_entry.mark().contains(QLatin1Char(','));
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
