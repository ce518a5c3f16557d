/*
 * Stands in for message boxes in tests. Each box is recorded when it opens, gets its answer from
 * the script or the fixed answer at that moment, and is queued. Queued boxes are answered oldest
 * first through answered(): on zero-delay timers, or, while answers are held, only on answerNext()
 * and settle(). The timers run in m_context, so pending ones die with the fake. The destructor
 * reports scripted boxes that never opened.
 */
#include "FakeMessageBoxes.h"

#include <QTest>
#include <QTimer>
#include <algorithm>
#include <cstdio>

namespace velmora::test {

namespace {

// Fails the running test function; outside a test (a benchmark) the complaint
// goes to the error output.
void complain(const QString &message, const char *file, int line) {
    // Inside a test function qFail fails it; otherwise the message is only printed.
    if (QTest::currentTestFunction())
        QTest::qFail(qPrintable(message), file, line);
    else
        std::fprintf(stderr, "%s\n", qPrintable(message));
}

} // namespace

const char *kindName(BoxKind kind) {
    switch (kind) {
    case BoxKind::Question:
        return "question";
    case BoxKind::Warning:
        return "warning";
    case BoxKind::Information:
        return "information";
    case BoxKind::Critical:
        return "critical";
    }
    return "?";
}

FakeMessageBoxes::~FakeMessageBoxes() {
    // A failed test has said why already; a passing one must have seen every box it expected.
    if (m_script.isEmpty() || (QTest::currentTestFunction() && QTest::currentTestFailed()))
        return;
    QStringList never;
    for (const Expected &e : m_script)
        never << QStringLiteral("%1 \"%2\"").arg(QLatin1String(kindName(e.kind)), e.text);
    complain(QStringLiteral("expected boxes never shown: ") + never.join(QStringLiteral(", ")), __FILE__,
             __LINE__);
}

void FakeMessageBoxes::expect(BoxKind kind, BoxAnswer answer, const QString &text) {
    m_script.append({kind, answer, text});
}

void FakeMessageBoxes::answerEverything(bool yes) {
    m_answerEverything = true;
    m_yes = yes;
}

BoxAnswer FakeMessageBoxes::scriptedAnswer(BoxKind kind, const QString &text) {
    if (m_answerEverything)
        return kind == BoxKind::Question ? (m_yes ? BoxAnswer::Yes : BoxAnswer::No) : BoxAnswer::Ok;
    if (m_script.isEmpty()) {
        complain(QStringLiteral("unexpected %1 box: %2").arg(QLatin1String(kindName(kind)), text), __FILE__,
                 __LINE__);
        // An unexpected box still gets an answer, No for a question, so the code under test goes
        // on.
        return kind == BoxKind::Question ? BoxAnswer::No : BoxAnswer::Ok;
    }
    const Expected next = m_script.takeFirst();
    // A null expected text matches any text; on a mismatch the entry is still consumed and its
    // answer returned, so later boxes match the rest of the script.
    if (next.kind != kind || (!next.text.isNull() && next.text != text)) {
        complain(QStringLiteral("expected %1 box \"%2\", got %3 box \"%4\"")
                     .arg(QLatin1String(kindName(next.kind)), next.text, QLatin1String(kindName(kind)), text),
                 __FILE__, __LINE__);
    }
    return next.answer;
}

void FakeMessageBoxes::openBox(int id, BoxKind kind, const QString &text) {
    m_shown.append({kind, text});
    m_openNow.append({id, scriptedAnswer(kind, text), text});
    m_deepest = std::max(m_deepest, static_cast<int>(m_openNow.size()));
    if (whenOpened)
        whenOpened();
    if (!m_hold)
        answerLater();
}

void FakeMessageBoxes::answerLater() {
    QTimer::singleShot(0, &m_context, [this] {
        // Hold is checked again when the timer fires, so holding after a box opened still keeps it
        // open.
        if (!m_hold)
            answerNext();
    });
}

void FakeMessageBoxes::later(std::function<void()> work) {
    QTimer::singleShot(0, &m_context, std::move(work));
}

void FakeMessageBoxes::holdAnswers(bool hold) {
    m_hold = hold;
    if (!hold) {
        // One timer per open box, each answering the oldest, so boxes close in opening order.
        for (qsizetype i = 0; i < m_openNow.size(); ++i)
            answerLater();
    }
}

bool FakeMessageBoxes::answerNext() {
    if (m_openNow.isEmpty())
        return false;
    const OpenBox box = m_openNow.takeFirst();
    answered(box.id, box.answer);
    return true;
}

void FakeMessageBoxes::settle() {
    // The queue is checked again after each answer, so a box opened while answering is answered
    // too.
    while (answerNext()) {
    }
}

QStringList FakeMessageBoxes::openTexts() const {
    QStringList open;
    for (const OpenBox &box : m_openNow)
        open << box.text;
    return open;
}

void FakeMessageBoxes::closeOpenBoxes() {
    settle();
}

QStringList FakeMessageBoxes::texts() const {
    QStringList all;
    for (const Shown &s : m_shown)
        all << s.text;
    return all;
}

void FakeMessageBoxes::clear() {
    // Open boxes, the hold and the answering mode stay as they are.
    m_script.clear();
    m_shown.clear();
    m_deepest = 0;
}

} // namespace velmora::test
