#include "MessageBoxes.h"

#include <utility>

namespace velmora {

BoxAnswer MessageBoxes::show(BoxKind kind, const QString &text) {
    if (m_ending)
        return kind == BoxKind::Question ? BoxAnswer::No : BoxAnswer::Ok;
    ++m_open;
    BoxAnswer answer = BoxAnswer::No;
    try {
        answer = showBox(kind, text);
    } catch (...) {
        --m_open;
        throw;
    }
    --m_open;
    // Closed by the end of the program: whatever was clicked, a question is a No.
    if (m_ending && kind == BoxKind::Question)
        answer = BoxAnswer::No;
    if (m_open == 0 && !m_whenNoneOpen.empty()) {
        // What waited for the boxes may show a box of its own: it starts a new wait.
        std::vector<std::function<void()>> waiting = std::exchange(m_whenNoneOpen, {});
        for (const std::function<void()> &then : waiting)
            then();
    }
    return answer;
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
