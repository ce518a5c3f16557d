/*
 * Keeps the prompt line's three inputs, and after each change works out the text and passes it to
 * the show callback.
 */
#include "PromptLine.h"

#include "PromptTexts.h"

namespace velmora {

void PromptLine::connectionDown() {
    m_connection = Connection::Down;
    m_markAsked = false;
    show();
}

void PromptLine::connectionCameUp() {
    // A new connection has asked for nothing yet.
    m_connection = Connection::Up;
    m_markAsked = false;
    show();
}

void PromptLine::markAsked() {
    m_markAsked = true;
    show();
}

void PromptLine::markGiven() {
    m_markAsked = false;
    show();
}

void PromptLine::setWaiting(const QString &text) {
    m_waiting = text;
    show();
}

// The order of priority is: a waiting text, then a requested mark, then the connection. For
// example, a live connection with a mark requested gives kEnterMark.
QString PromptLine::text() const {
    if (!m_waiting.isEmpty())
        return m_waiting;
    if (m_markAsked)
        return prompt::kEnterMark;
    switch (m_connection) {
    case Connection::Down:
        return prompt::kConnect;
    case Connection::Up:
        return prompt::kWaiting;
    case Connection::Unsaid:
        break;
    }
    return {};
}

// An empty result is never passed on, so the line keeps whatever the start wrote there.
void PromptLine::show() {
    const QString said = text();
    if (!said.isEmpty())
        m_show(said);
}

} // namespace velmora
