#pragma once

#include "platform/MessageBoxes.h"

#include <QList>
#include <QString>
#include <functional>

namespace velmora::test {

// Answers message boxes from a script and records every box shown. A box that
// the script does not expect fails the running test.
class FakeMessageBoxes : public MessageBoxes {
public:
    struct Shown {
        BoxKind kind;
        QString text;
    };

    // Expects the next box to be of this kind; an empty text matches any text.
    void expect(BoxKind kind, BoxAnswer answer, const QString &text = QString());
    void expectQuestion(bool yes, const QString &text = QString()) {
        expect(BoxKind::Question, yes ? BoxAnswer::Yes : BoxAnswer::No, text);
    }
    void expectWarning(const QString &text = QString()) { expect(BoxKind::Warning, BoxAnswer::Ok, text); }
    void expectInformation(const QString &text = QString()) {
        expect(BoxKind::Information, BoxAnswer::Ok, text);
    }
    void expectCritical(const QString &text = QString()) { expect(BoxKind::Critical, BoxAnswer::Ok, text); }

    BoxAnswer show(BoxKind kind, const QString &text) override;

    // Boxes shown so far, in order.
    const QList<Shown> &shown() const { return m_shown; }
    QString lastText() const { return m_shown.isEmpty() ? QString() : m_shown.last().text; }
    // True when every scripted box has been shown.
    bool allShown() const { return m_script.isEmpty(); }
    qsizetype pending() const { return m_script.size(); }
    void clear();
    // Called while a box is "open" (a nested event loop would run here).
    std::function<void()> whileShown;

private:
    struct Expected {
        BoxKind kind;
        BoxAnswer answer;
        QString text;
    };
    QList<Expected> m_script;
    QList<Shown> m_shown;
};

const char *kindName(BoxKind kind);

} // namespace velmora::test
