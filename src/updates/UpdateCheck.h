#pragma once

#include <QObject>
#include <QString>
#include <QUrl>
#include <chrono>
#include <functional>
#include <memory>

namespace velmora {

class HttpClient;
class HttpRequest;
class RepeatingTimer;
class Timers;

// Asks the maker's programs page for the current version and looks at the
// answer once a second, on a timer, while the event loop runs. Both the
// silent check at start-up and the update window's check use it.
class UpdateCheck : public QObject {
    Q_OBJECT
public:
    static constexpr int kAttempts = 10;
    static constexpr std::chrono::milliseconds kLookInterval{1000};

    enum class Result {
        Answered, // the page arrived: siteVersion() tells what it names
        NoAnswer, // ten looks found nothing, or the request ended without an answer
        Stopped,  // the owner no longer wanted it
    };
    Q_ENUM(Result)

    // `wanted` is asked at every look; false stops the pass.
    UpdateCheck(HttpClient &http, Timers &timers, QUrl programsPage, std::function<bool()> wanted,
                QObject *parent = nullptr);
    // Abandons a request still under way.
    ~UpdateCheck() override;

    // Starts one pass of up to ten looks, the first a second from now, and
    // returns at once; ended() tells how it went. A pass ends early once the
    // request has ended without a page (failed, or answered with an empty
    // one): waiting longer cannot bring one. A pass after such an end sends
    // the request again; a request still under way is simply given more time.
    void start();
    bool running() const;

    // The version the page names; empty when it names none.
    QString siteVersion() const;

signals:
    // A look that found no answer yet, by its number in the pass.
    void emptyLook(int attempt);
    void ended(velmora::UpdateCheck::Result result);

private:
    void look();
    void end(Result result);
    void send();
    bool requestEnded() const;

    HttpClient &m_http;
    QUrl m_programsPage;
    std::function<bool()> m_wanted;
    std::unique_ptr<RepeatingTimer> m_looks;
    int m_attempt = 0;
    std::unique_ptr<HttpRequest> m_request;
    bool m_complete = false; // the request's answer has been read
    QString m_pageText;
};

} // namespace velmora
