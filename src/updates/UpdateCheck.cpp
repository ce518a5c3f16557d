/*
 * Sends one GET for the programs page and polls its response on a repeating timer, ending each
 * pass with a Result through ended(). start() resends only when the previous request has ended,
 * look() reads the response on each tick, and end() stops the timer before emitting; siteVersion()
 * then cuts the version from the stored page text.
 */
#include "UpdateCheck.h"

#include "VersionKey.h"
#include "platform/AppError.h"
#include "platform/HttpClient.h"
#include "platform/Timers.h"

namespace velmora {

UpdateCheck::UpdateCheck(HttpClient &http, Timers &timers, QUrl programsPage, std::function<bool()> wanted,
                         QObject *parent)
    : QObject(parent), m_http(http), m_programsPage(std::move(programsPage)), m_wanted(std::move(wanted)),
      m_looks(timers.create()) {}

UpdateCheck::~UpdateCheck() = default;

void UpdateCheck::send() {
    // Drops any earlier request first, so requestEnded() reports true if none gets created.
    m_request.reset();
    m_complete = false;
    passOver([&] { m_request = m_http.createRequest(); });
    if (!m_request)
        return;
    HttpRequest &r = *m_request;
    passOver([&] { r.open(QStringLiteral("GET"), m_programsPage); });
    passOver([&] { r.setRequestHeader(QStringLiteral("Accept-Charset"), QStringLiteral("windows-1251")); });
    passOver([&] { r.setRequestHeader(QStringLiteral("Keep-Alive"), QStringLiteral("300")); });
    passOver([&] { r.setRequestHeader(QStringLiteral("Connection"), QStringLiteral("keep-alive")); });
    passOver([&] {
        r.setRequestHeader(QStringLiteral("Content-Type"),
                           QStringLiteral("application/x-www-form-urlencoded"));
    });
    passOver([&] { r.send(); });
}

bool UpdateCheck::requestEnded() const {
    // Ended means no request, a failed one, or one whose answer has already been read.
    return !m_request || m_request->failed() || m_complete;
}

void UpdateCheck::start() {
    if (requestEnded())
        send();
    // The count restarts with every pass even when the request is kept, so a slow request gets ten
    // more looks.
    m_attempt = 0;
    m_looks->start(kLookInterval, [this] { look(); });
}

bool UpdateCheck::running() const {
    return m_looks->running();
}

void UpdateCheck::look() {
    ++m_attempt;
    if (!m_wanted())
        return end(Result::Stopped);
    if (m_request) {
        passOver([&] {
            m_pageText = m_request->responseText();
            m_complete = true;
        });
    }
    // An empty read still marked the request complete, so the next check ends the pass as NoAnswer
    // instead of waiting.
    if (!m_pageText.isEmpty())
        return end(Result::Answered);
    if (requestEnded())
        return end(Result::NoAnswer);
    emit emptyLook(m_attempt);
    // On the tenth look m_attempt reaches kAttempts (10) and the pass ends.
    if (m_attempt >= kAttempts)
        end(Result::NoAnswer);
}

void UpdateCheck::end(Result result) {
    // The timer stops before the signal, so a slot may call start() for a new pass.
    m_looks->stop();
    emit ended(result);
}

QString UpdateCheck::siteVersion() const {
    return cutSiteVersion(m_pageText);
}

} // namespace velmora
