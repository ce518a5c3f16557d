#include "Judging.h"

#include "Catalogue.h"
#include "MarkRules.h"
#include "form/TabControl.h"
#include "form/frmClient.h"
#include "platform/MessageBoxes.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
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

JudgingControls JudgingControls::of(frmClient &f) {
    return {*f.Combo2,  *f.Combo1,  *f.Label5, *f.Label10, f.promptLine(), *f.txtSend, *f.Command1,
            f.Command3, f.Command7, *f.Text1,  *f.Text2,   *f.SSTab1,      f.state};
}

Judging::Judging(const JudgingControls &controls, MessageBoxes &boxes, QObject *parent)
    : QObject(parent), m_c(controls), m_boxes(boxes) {
    for (int i = 0; i < static_cast<int>(m_c.Command3.size()); ++i)
        connect(m_c.Command3[static_cast<size_t>(i)], &QPushButton::clicked, this,
                [this, i] { keyMarkDigit(i); });
    for (int i = 0; i < static_cast<int>(m_c.Command7.size()); ++i)
        connect(m_c.Command7[static_cast<size_t>(i)], &QPushButton::clicked, this,
                [this, i] { copyOrPasteName(i); });
    m_c.txtSend.installEventFilter(this);
}

void Judging::FillJudges() {
    m_c.Combo1.clear();
    m_c.Combo1.addItems(catalogue::workstations(m_c.Combo2.currentIndex()));
    {
        // Clearing the selection from code does not raise Combo1's Click.
        const QSignalBlocker quiet(m_c.Combo1);
        m_c.Combo1.setCurrentIndex(-1);
    }
    m_c.Label5.setText(m_c.Combo1.currentText());
}

void Judging::showChosenWorkstation() {
    m_c.Label5.setText(m_c.Combo1.currentText());
    if (!m_c.state.CurrentGroup.isEmpty()) {
        m_c.promptLine.setText(QStringLiteral("Введите и отправьте оценку"));
        m_c.Label10.setText(m_c.state.CurrentGroup + QStringLiteral(". "));
    }
    m_c.txtSend.clear();
    m_c.state.MarkSent = false;
    m_c.Command1.setEnabled(true);
    QFont font = m_c.Label5.font();
    font.setPointSize(catalogue::labelPointSize(m_c.Combo2.currentIndex(), m_c.Combo1.currentIndex()));
    m_c.Label5.setFont(font);
}

int Judging::chosenSport() const {
    return m_c.Combo2.currentIndex();
}

int Judging::chosenWorkstation() const {
    return m_c.Combo1.currentIndex();
}

QString Judging::chosenWorkstationName() const {
    return m_c.Combo1.currentText();
}

bool Judging::chooseSport(int index) {
    if (index < 0 || index >= m_c.Combo2.count())
        return false;
    m_c.Combo2.setCurrentIndex(index);
    FillJudges();
    return true;
}

void Judging::showWorkstationChoice() {
    m_c.Combo1.setFocus(Qt::OtherFocusReason);
    m_c.SSTab1.setCurrentIndex(0);
    m_c.Combo1.setFocus(Qt::OtherFocusReason); // once its page shows
}

void Judging::FormatSendText() {
    // While the over-100 question is open, other events run (timer ticks,
    // arriving messages); a second normalisation then would stack a second
    // question over the first, so it waits for the answer instead.
    if (m_formatting)
        return;
    const QScopedValueRollback<bool> running(m_formatting, true);

    QLineEdit &box = m_c.txtSend;
    const QString text = box.text();
    if (marks::needsOver100Question(text)) {
        const bool yes = m_boxes.question(marks::kOver100Question);
        // The answer applies to the box as it stands now: a message handled
        // while the question was open may have emptied it.
        box.setText(marks::applyOver100Answer(box.text(), yes));
        return;
    }
    const QString normalised = marks::normaliseMark(text);
    if (normalised != text)
        box.setText(normalised);
}

void Judging::keyMarkDigit(int key) {
    m_c.txtSend.setText(marks::applyKeypadKey(m_c.txtSend.text(), key));
}

void Judging::copyOrPasteName(int button) {
    // Buttons 0 and 1 copy and paste the server name, 2 and 3 the judge's name.
    QClipboard *clipboard = QGuiApplication::clipboard();
    QLineEdit &target = button < 2 ? m_c.Text1 : m_c.Text2;
    if (button == 0 || button == 2) {
        clipboard->clear();
        clipboard->setText(target.text());
    } else if (button == 1 || button == 3) {
        target.clear();
        target.setText(clipboard->text());
    }
}

bool Judging::eventFilter(QObject *watched, QEvent *event) {
    if (watched == &m_c.txtSend) {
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
        if (m_c.Command1.isEnabled())
            m_c.Command1.setFocus(Qt::TabFocusReason);
        return true;
    }
    if (isEditingKey(event))
        return false;

    const QString typed = event->text();
    if (typed.isEmpty())
        return false; // function keys, modifiers alone: nothing is typed
    if (typed.size() != 1)
        return true; // several characters at once: none of them is a digit alone

    const QChar result = marks::filterTypedChar(typed.at(0), m_c.txtSend.text().contains(QLatin1Char(',')));
    if (result.isNull())
        return true;
    if (result == typed.at(0))
        return false;
    m_c.txtSend.insert(QString(result)); // a mapped key types its comma
    return true;
}

// Characters composed by an input method pass the same filter as typed keys.
void Judging::filterMarkBoxInput(QInputMethodEvent *event) {
    const QString commit = event->commitString();
    if (commit.isEmpty())
        return;
    bool hasComma = m_c.txtSend.text().contains(QLatin1Char(','));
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
