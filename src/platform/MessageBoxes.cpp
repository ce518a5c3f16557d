#include "MessageBoxes.h"

#include <algorithm>
#include <utility>

namespace velmora {

namespace {

BoxAnswer closedAnswer(BoxKind kind) {
    return kind == BoxKind::Question ? BoxAnswer::No : BoxAnswer::Ok;
}

} // namespace

void MessageBoxes::open(BoxKind kind, const QString &text, Then then) {
    if (m_ending) {
        if (then)
            later([then = std::move(then), kind] { then(closedAnswer(kind)); });
        return;
    }
    const int id = m_nextId++;
    ++m_open;
    m_waiting.push_back({id, kind, std::move(then)});
    openBox(id, kind, text);
}

void MessageBoxes::ask(const QString &text, std::function<void(bool yes)> then) {
    open(BoxKind::Question, text, [then = std::move(then)](BoxAnswer answer) {
        if (then)
            then(answer == BoxAnswer::Yes);
    });
}

void MessageBoxes::note(BoxKind kind, const QString &text, std::function<void()> then) {
    if (!then) {
        open(kind, text);
        return;
    }
    open(kind, text, [then = std::move(then)](BoxAnswer) { then(); });
}

void MessageBoxes::answered(int id, BoxAnswer answer) {
    const auto box =
        std::find_if(m_waiting.begin(), m_waiting.end(), [id](const Waiting &w) { return w.id == id; });
    if (box == m_waiting.end())
        return; // answered once already
    const Waiting closed = std::move(*box);
    m_waiting.erase(box);
    // Closed by the end of the program: whatever was clicked, a question is a No.
    if (m_ending)
        answer = closedAnswer(closed.kind);
    else if (closed.kind != BoxKind::Question)
        answer = BoxAnswer::Ok;
    // The box counts as open until its continuation has run: what that opens
    // keeps work that waits for no box waiting.
    if (closed.then)
        closed.then(answer);
    boxClosed();
}

void MessageBoxes::boxClosed() {
    --m_open;
    if (m_open == 0 && !m_whenNoneOpen.empty()) {
        // What waited for the boxes may show a box of its own: it starts a new wait.
        std::vector<std::function<void()>> waiting = std::exchange(m_whenNoneOpen, {});
        for (const std::function<void()> &then : waiting)
            then();
    }
}

void MessageBoxes::whenNoneOpen(std::function<void()> then) {
    if (m_open == 0)
        then();
    else
        m_whenNoneOpen.push_back(std::move(then));
}

void MessageBoxes::endAll() {
    if (m_ending)
        return;
    m_ending = true;
    closeOpenBoxes();
}

} // namespace velmora
