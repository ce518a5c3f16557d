#include "UpdateCheck.h"

#include "VersionKey.h"
#include "platform/HttpClient.h"
#include "platform/Wait.h"

namespace velmora {

namespace {

// Every step of sending passes over its own failure; the request that results
// may never answer.
template <typename F> void passOver(F &&step) {
    try {
        step();
    } catch (...) {
    }
}

} // namespace

UpdateCheck::UpdateCheck(HttpClient &http, Wait &wait, QUrl programsPage)
    : m_http(http), m_wait(wait), m_programsPage(std::move(programsPage)) {}

// Abandons a request still under way.
UpdateCheck::~UpdateCheck() = default;

void UpdateCheck::send() {
    m_request.reset();
    m_complete = false;
    passOver([&] { m_request = m_http.createRequest(); });
    if (!m_request)
        return;
    HttpRequest &r = *m_request;
    passOver([&] { r.open(QStringLiteral("GET"), m_programsPage, true); });
    passOver([&] { r.setRequestHeader(QStringLiteral("Accept-Charset"), QStringLiteral("windows-1251")); });
    passOver([&] { r.setRequestHeader(QStringLiteral("Keep-Alive"), QStringLiteral("300")); });
    passOver([&] { r.setRequestHeader(QStringLiteral("Connection"), QStringLiteral("keep-alive")); });
    passOver([&] {
        r.setRequestHeader(QStringLiteral("Content-Type"),
                           QStringLiteral("application/x-www-form-urlencoded"));
    });
    passOver([&] { r.send(); });
}

bool UpdateCheck::ended() const {
    return !m_request || m_request->failed() || m_complete;
}

UpdateCheck::Result UpdateCheck::look(const std::function<bool()> &wanted,
                                      const std::function<void(int)> &emptyLook) {
    if (ended())
        send();
    for (int attempt = 1; attempt <= kAttempts; ++attempt) {
        m_wait.sleepSeconds(1);
        if (!wanted())
            return Result::Stopped;
        if (m_request) {
            passOver([&] {
                m_pageText = m_request->responseText();
                m_complete = true;
            });
        }
        if (!m_pageText.isEmpty())
            return Result::Answered;
        if (ended())
            return Result::NoAnswer;
        if (emptyLook)
            emptyLook(attempt);
    }
    return Result::NoAnswer;
}

QString UpdateCheck::siteVersion() const {
    return cutSiteVersion(m_pageText);
}

} // namespace velmora
