#pragma once

#include "platform/MessageBoxes.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

namespace velmora::test {

// The one message-box fake of the tests and benchmarks. It records every box
// shown and answers it in one of two ways:
//  - from a script (the default): each box must be the next one expected, an
//    unexpected box fails the running test, and a scripted box that was never
//    shown fails it too when the fake goes away;
//  - answering everything: no script, questions get a fixed answer, for inputs
//    whose boxes cannot be foreseen (benchmarks, floods).
// In both ways a box can "nest": while it is open a callback runs, as a modal
// box's own event loop lets arrivals be handled, and boxes shown from there
// stack on top of it.
class FakeMessageBoxes : public MessageBoxes {
public:
    struct Shown {
        BoxKind kind;
        QString text;
    };

    FakeMessageBoxes() = default;
    FakeMessageBoxes(const FakeMessageBoxes &) = delete;
    FakeMessageBoxes &operator=(const FakeMessageBoxes &) = delete;
    ~FakeMessageBoxes() override;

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

    // Answers every box from now on without a script: questions with Yes or No.
    void answerEverything(bool yes);
    // Runs whileOpen each time a box is shown, before it is answered.
    void nest(std::function<void()> whileOpen) { whileShown = std::move(whileOpen); }

    // Boxes shown so far, in order, and their texts.
    const QList<Shown> &shown() const { return m_shown; }
    QStringList texts() const;
    QString lastText() const { return m_shown.isEmpty() ? QString() : m_shown.last().text; }
    // True when every scripted box has been shown.
    bool allShown() const { return m_script.isEmpty(); }
    qsizetype pending() const { return m_script.size(); }
    // How many boxes are open now, and the most that were ever open at once.
    int depth() const { return m_depth; }
    int deepest() const { return m_deepest; }
    // Forgets the script and what was shown.
    void clear();

    // Called while a box is "open" (see nest()).
    std::function<void()> whileShown;

protected:
    BoxAnswer showBox(BoxKind kind, const QString &text) override;
    // The box the callback of nest() runs in closes as soon as the callback
    // returns: the script's answer stands (the seam makes a question a No).
    void closeOpenBoxes() override {}

private:
    struct Expected {
        BoxKind kind;
        BoxAnswer answer;
        QString text;
    };
    QList<Expected> m_script;
    QList<Shown> m_shown;
    bool m_answerEverything = false;
    bool m_yes = false;
    int m_depth = 0;
    int m_deepest = 0;
};

const char *kindName(BoxKind kind);

} // namespace velmora::test
