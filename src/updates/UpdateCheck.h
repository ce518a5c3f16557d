#pragma once

#include <QString>
#include <QUrl>
#include <functional>
#include <memory>

namespace velmora {

class HttpClient;
class HttpRequest;
class Wait;

// Asks the maker's programs page for the current version and looks at the
// answer once a second while the program's events are handled. Both the
// silent check at start-up and the update window poll through it.
class UpdateCheck {
public:
    static constexpr int kAttempts = 10;

    enum class Result {
        Answered, // the page arrived: siteVersion() tells what it names
        NoAnswer, // ten looks found nothing, or the request ended without an answer
        Stopped,  // the caller no longer wanted it
    };

    UpdateCheck(HttpClient &http, Wait &wait, QUrl programsPage);
    ~UpdateCheck();

    // One pass of up to ten looks. `wanted` is asked after every wait and
    // stops the pass when false; `emptyLook` hears the number of each look
    // that found no answer yet. Ends early once the request has ended without
    // a page (failed, or answered with an empty one): waiting longer cannot
    // bring one. A pass after such an end sends the request again; a request
    // still under way is simply given more time.
    Result look(const std::function<bool()> &wanted, const std::function<void(int attempt)> &emptyLook = {});

    // The version the page names; empty when it names none.
    QString siteVersion() const;

private:
    void send();
    bool ended() const;

    HttpClient &m_http;
    Wait &m_wait;
    QUrl m_programsPage;
    std::unique_ptr<HttpRequest> m_request;
    bool m_complete = false; // the request's answer has been read
    QString m_pageText;
};

} // namespace velmora
