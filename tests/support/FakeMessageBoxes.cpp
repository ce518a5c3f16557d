#include "FakeMessageBoxes.h"

#include <QTest>
#include <algorithm>
#include <cstdio>

namespace velmora::test {

namespace {

// Fails the running test function; outside a test (a benchmark) the complaint
// goes to the error output.
void complain(const QString &message, const char *file, int line) {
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

BoxAnswer FakeMessageBoxes::showBox(BoxKind kind, const QString &text) {
    m_shown.append({kind, text});
    ++m_depth;
    m_deepest = std::max(m_deepest, m_depth);
    if (whileShown)
        whileShown();
    --m_depth;
    if (m_answerEverything)
        return kind == BoxKind::Question ? (m_yes ? BoxAnswer::Yes : BoxAnswer::No) : BoxAnswer::Ok;
    if (m_script.isEmpty()) {
        complain(QStringLiteral("unexpected %1 box: %2").arg(QLatin1String(kindName(kind)), text), __FILE__,
                 __LINE__);
        return kind == BoxKind::Question ? BoxAnswer::No : BoxAnswer::Ok;
    }
    const Expected next = m_script.takeFirst();
    if (next.kind != kind || (!next.text.isNull() && next.text != text)) {
        complain(QStringLiteral("expected %1 box \"%2\", got %3 box \"%4\"")
                     .arg(QLatin1String(kindName(next.kind)), next.text, QLatin1String(kindName(kind)), text),
                 __FILE__, __LINE__);
    }
    return next.answer;
}

QStringList FakeMessageBoxes::texts() const {
    QStringList all;
    for (const Shown &s : m_shown)
        all << s.text;
    return all;
}

void FakeMessageBoxes::clear() {
    m_script.clear();
    m_shown.clear();
    m_depth = 0;
    m_deepest = 0;
}

} // namespace velmora::test
