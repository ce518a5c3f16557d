#include "FakeMessageBoxes.h"

#include <QTest>

namespace velmora::test {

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

void FakeMessageBoxes::expect(BoxKind kind, BoxAnswer answer, const QString &text) {
    m_script.append({kind, answer, text});
}

BoxAnswer FakeMessageBoxes::show(BoxKind kind, const QString &text) {
    m_shown.append({kind, text});
    if (whileShown)
        whileShown();
    if (m_script.isEmpty()) {
        QTest::qFail(
            qPrintable(QStringLiteral("unexpected %1 box: %2").arg(QLatin1String(kindName(kind)), text)),
            __FILE__, __LINE__);
        return kind == BoxKind::Question ? BoxAnswer::No : BoxAnswer::Ok;
    }
    const Expected next = m_script.takeFirst();
    if (next.kind != kind || (!next.text.isNull() && next.text != text)) {
        QTest::qFail(qPrintable(QStringLiteral("expected %1 box \"%2\", got %3 box \"%4\"")
                                    .arg(QLatin1String(kindName(next.kind)), next.text,
                                         QLatin1String(kindName(kind)), text)),
                     __FILE__, __LINE__);
    }
    return next.answer;
}

void FakeMessageBoxes::clear() {
    m_script.clear();
    m_shown.clear();
}

} // namespace velmora::test
