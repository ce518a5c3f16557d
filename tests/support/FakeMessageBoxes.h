#pragma once

#include "platform/MessageBoxes.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>

namespace velmora::test {

// The one message-box fake of the tests and benchmarks. It records every box
// as it opens and answers it in one of two ways:
//  - from a script (the default): each box must be the next one expected, an
//    unexpected box fails the running test, and a scripted box that was never
//    shown fails it too when the fake goes away;
//  - answering everything: no script, questions get a fixed answer, for inputs
//    whose boxes cannot be foreseen (benchmarks, floods).
// A box opened with open() (and its forms) is answered asynchronously, in the
// order the boxes opened: each on a later turn of the event loop, or, after
// holdAnswers(), only when the test says (answerNext(), settle()), so that a
// test can make something arrive while the box is open.
// whenOpened runs as each box opens (after it is recorded).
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
    // Keeps every box open until answerNext() or settle(); false answers
    // them on the event loop again (each on a later turn).
    void holdAnswers(bool hold = true);
    // Answers the oldest open box now; its continuation runs. False when none is open.
    bool answerNext();
    // Answers open boxes until none is open, also those that continuations open.
    void settle();
    // The texts of the boxes open now, oldest first.
    QStringList openTexts() const;

    // Boxes shown so far, in order, and their texts.
    const QList<Shown> &shown() const { return m_shown; }
    QStringList texts() const;
    QString lastText() const { return m_shown.isEmpty() ? QString() : m_shown.last().text; }
    // True when every scripted box has been shown.
    bool allShown() const { return m_script.isEmpty(); }
    qsizetype pending() const { return m_script.size(); }
    // The most boxes that were ever open at once.
    int deepest() const { return m_deepest; }
    // Forgets the script and what was shown.
    void clear();

    // Called as each box opens, once it is recorded.
    std::function<void()> whenOpened;

protected:
    void openBox(int id, BoxKind kind, const QString &text) override;
    void later(std::function<void()> work) override;
    // The open boxes close; the seam makes a question a No.
    void closeOpenBoxes() override;

private:
    struct Expected {
        BoxKind kind;
        BoxAnswer answer;
        QString text;
    };
    struct OpenBox {
        int id;
        BoxAnswer answer;
        QString text;
    };
    // Answers the oldest open box on a later turn of the event loop, unless answers are held then.
    void answerLater();
    // Checks a box against the script and returns the answer it gets.
    BoxAnswer scriptedAnswer(BoxKind kind, const QString &text);

    QList<Expected> m_script;
    QList<OpenBox> m_openNow;
    bool m_hold = false;
    QObject m_context; // answers on the event loop end with the fake
    QList<Shown> m_shown;
    bool m_answerEverything = false;
    bool m_yes = false;
    int m_deepest = 0;
};

const char *kindName(BoxKind kind);

} // namespace velmora::test
