#pragma once

#include <QString>
#include <functional>
#include <vector>

namespace velmora {

inline const QString kAppTitle = QStringLiteral("Velmora");

enum class BoxKind { Question, Warning, Information, Critical };
enum class BoxAnswer { Ok, Yes, No };

// Every message box of the program goes through this seam: modal to the
// judge, titled "Velmora", one of four kinds. Tests answer the boxes from a script.
//
// A box opens and returns at once: the program goes on running while it is
// open (arrivals, timers), and what follows the judge's answer is the box's
// continuation, run once the box has closed, on the state as it stands then.
// A continuation that depends on something that may have changed while the
// box was open checks it there. The seam knows how many boxes are open, so
// that work which must not happen under a box (taking the window away) waits
// for them all; and it closes them all when the program must end.
class MessageBoxes {
public:
    using Then = std::function<void(BoxAnswer)>;

    virtual ~MessageBoxes() = default;

    // Opens the box and returns at once; `then` runs with the answer once the
    // judge has closed it, never inside open(). Once the program is ending no
    // box opens: a question counts as No, the others as OK (still later).
    void open(BoxKind kind, const QString &text, Then then = {});

    // A question with "Да" and "Нет": `then` gets true for "Да".
    void ask(const QString &text, std::function<void(bool yes)> then);
    void warning(const QString &text, std::function<void()> then = {}) {
        note(BoxKind::Warning, text, std::move(then));
    }
    void information(const QString &text, std::function<void()> then = {}) {
        note(BoxKind::Information, text, std::move(then));
    }
    void critical(const QString &text, std::function<void()> then = {}) {
        note(BoxKind::Critical, text, std::move(then));
    }

    // How many boxes are open now.
    int openBoxes() const { return m_open; }
    // Runs `then` once no box is open: at once when none is, else right after
    // the last one has closed and its continuation has run (a continuation
    // that opens another box makes the wait go on).
    void whenNoneOpen(std::function<void()> then);

    // The program is ending: the open boxes close (a question as answered
    // No), and no box opens from now on.
    void endAll();
    bool ending() const { return m_ending; }

protected:
    // Shows one box, modal to the judge, and returns at once; the box reports
    // its answer through answered(id, ...) once the judge has closed it.
    virtual void openBox(int id, BoxKind kind, const QString &text) = 0;
    // Runs `work` on a later turn of the event loop.
    virtual void later(std::function<void()> work) = 0;
    // Closes every box open now, a question as answered No.
    virtual void closeOpenBoxes() {}

    // The box `id` was closed with this answer: its continuation runs now.
    void answered(int id, BoxAnswer answer);

private:
    struct Waiting {
        int id;
        BoxKind kind;
        Then then;
    };
    void note(BoxKind kind, const QString &text, std::function<void()> then);
    void boxClosed();

    int m_open = 0;
    int m_nextId = 1;
    bool m_ending = false;
    std::vector<Waiting> m_waiting; // opened and not answered yet
    std::vector<std::function<void()>> m_whenNoneOpen;
};

} // namespace velmora
