#include "Judging.h"

#include "Catalogue.h"
#include "MarkRules.h"
#include "platform/MessageBoxes.h"
#include "platform/Services.h"
#include "form/frmClient.h"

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

Judging::Judging(frmClient &form, Services &services, QObject *parent)
    : QObject(parent), m_form(form), m_services(services) {
    m_form.procs.FillJudges = [this] { FillJudges(); };
    m_form.procs.FormatSendText = [this] { FormatSendText(); };

    connect(&m_form, &frmClient::Combo2_Click, this, &Judging::FillJudges);
    connect(&m_form, &frmClient::Combo1_Click, this, &Judging::Combo1_Click);
    for (int i = 0; i < static_cast<int>(m_form.Command3.size()); ++i)
        connect(m_form.Command3[static_cast<size_t>(i)], &QPushButton::clicked, this,
                [this, i] { Command3_Click(i); });
    for (int i = 0; i < static_cast<int>(m_form.Command7.size()); ++i)
        connect(m_form.Command7[static_cast<size_t>(i)], &QPushButton::clicked, this,
                [this, i] { Command7_Click(i); });
    m_form.txtSend->installEventFilter(this);
}

void Judging::FillJudges() {
    frmClient &f = m_form;
    f.Combo1->clear();
    f.Combo1->addItems(catalogue::workstations(f.Combo2->currentIndex()));
    // Clearing the selection from code does not raise Combo1's Click.
    f.setListIndex(f.Combo1, -1);
    f.Label5->setText(f.Combo1->currentText());
}

void Judging::Combo1_Click() {
    frmClient &f = m_form;
    f.Label5->setText(f.Combo1->currentText());
    if (!f.state.CurrentGroup.isEmpty()) {
        f.setPrompt(QStringLiteral("Введите и отправьте оценку"));
        f.Label10->setText(f.state.CurrentGroup + QStringLiteral(". "));
    }
    f.txtSend->clear();
    f.state.MarkSent = false;
    f.Command1->setEnabled(true);
    QFont font = f.Label5->font();
    font.setPointSize(catalogue::labelPointSize(f.Combo2->currentIndex(), f.Combo1->currentIndex()));
    f.Label5->setFont(font);
}

void Judging::FormatSendText() {
    // While the over-100 question is open, other events run (timer ticks,
    // arriving messages); a second normalisation then would stack a second
    // question over the first, so it waits for the answer instead.
    if (m_formatting)
        return;
    const QScopedValueRollback<bool> running(m_formatting, true);

    QLineEdit *box = m_form.txtSend;
    const QString text = box->text();
    if (marks::needsOver100Question(text)) {
        const bool yes = m_services.boxes->question(marks::kOver100Question);
        // The answer applies to the box as it stands now: a message handled
        // while the question was open may have emptied it.
        box->setText(marks::applyOver100Answer(box->text(), yes));
        return;
    }
    const QString normalised = marks::normaliseMark(text);
    if (normalised != text)
        box->setText(normalised);
}

void Judging::Command3_Click(int index) {
    QLineEdit *box = m_form.txtSend;
    box->setText(marks::applyKeypadKey(box->text(), index));
}

void Judging::Command7_Click(int index) {
    QClipboard *clipboard = QGuiApplication::clipboard();
    QLineEdit *target = index < 2 ? m_form.Text1 : m_form.Text2;
    if (index == 0 || index == 2) {
        clipboard->clear();
        clipboard->setText(target->text());
    } else if (index == 1 || index == 3) {
        target->clear();
        target->setText(clipboard->text());
    }
}

bool Judging::eventFilter(QObject *watched, QEvent *event) {
    if (watched == m_form.txtSend) {
        if (event->type() == QEvent::KeyPress)
            return filterMarkBoxKey(static_cast<QKeyEvent *>(event));
        if (event->type() == QEvent::InputMethod)
            filterMarkBoxInput(static_cast<QInputMethodEvent *>(event));
    }
    return QObject::eventFilter(watched, event);
}

// Returns true when the key is consumed here and must not reach the box.
bool Judging::filterMarkBoxKey(QKeyEvent *event) {
    frmClient &f = m_form;
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        // Enter goes on to the send button (whose focus hook normalises the
        // mark) but never sends by itself; with the button disabled it does nothing.
        if (f.Command1->isEnabled())
            f.Command1->setFocus(Qt::TabFocusReason);
        return true;
    }
    if (isEditingKey(event))
        return false;

    const QString typed = event->text();
    if (typed.isEmpty())
        return false; // function keys, modifiers alone: nothing is typed
    if (typed.size() != 1)
        return true; // several characters at once: none of them is a digit alone

    const QChar result = marks::filterTypedChar(typed.at(0), f.txtSend->text().contains(QLatin1Char(',')));
    if (result.isNull())
        return true;
    if (result == typed.at(0))
        return false;
    f.txtSend->insert(QString(result)); // a mapped key types its comma
    return true;
}

// Characters composed by an input method pass the same filter as typed keys.
void Judging::filterMarkBoxInput(QInputMethodEvent *event) {
    const QString commit = event->commitString();
    if (commit.isEmpty())
        return;
    bool hasComma = m_form.txtSend->text().contains(QLatin1Char(','));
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
