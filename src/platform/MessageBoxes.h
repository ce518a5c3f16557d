#pragma once

#include <QString>
#include <functional>
#include <vector>

namespace velmora {

inline const QString kAppTitle = QStringLiteral("Velmora");

enum class BoxKind { Question, Warning, Information, Critical };
enum class BoxAnswer { Ok, Yes, No };

// Every message box of the program goes through this seam: modal, titled
// "Velmora", one of four kinds. Tests answer the boxes from a script.
//
// A box is a nested event loop: while it is open, timers and arrivals run,
// and work that ends there may want to take its window away. The seam knows
// which boxes are open, so that such a window waits for them to close; and it
// closes them all when the program must end.
class MessageBoxes {
public:
    virtual ~MessageBoxes() = default;

    // Shows the box and returns the judge's answer. Once the program is
    // ending, no box is shown: questions are answered No, the others OK.
    BoxAnswer show(BoxKind kind, const QString &text);

    bool question(const QString &text) { return show(BoxKind::Question, text) == BoxAnswer::Yes; }
    void warning(const QString &text) { show(BoxKind::Warning, text); }
    void information(const QString &text) { show(BoxKind::Information, text); }
    void critical(const QString &text) { show(BoxKind::Critical, text); }

    // How many boxes are open now (nested boxes count each).
    int openBoxes() const { return m_open; }
    // Runs `then` once no box is open: at once when none is, else right after
    // the last one has closed.
    void whenNoneOpen(std::function<void()> then);

    // The program is ending: the open boxes close (a question as answered
    // No), and no box opens from now on.
    void endAll();
    bool ending() const { return m_ending; }

protected:
    // Shows one box, modal, and returns when it has been answered.
    virtual BoxAnswer showBox(BoxKind kind, const QString &text) = 0;
    // Closes every box open now, a question as answered No.
    virtual void closeOpenBoxes() {}

private:
    int m_open = 0;
    bool m_ending = false;
    std::vector<std::function<void()>> m_whenNoneOpen;
};

} // namespace velmora
