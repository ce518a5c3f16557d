#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QUrl>
#include <functional>
#include <memory>

class QNetworkAccessManager;
class QNetworkReply;

namespace velmora {

// One HTTP request, used the way the update checks use it: open, add headers,
// send, then look at the answer now and then. Sending returns at once; the
// answer comes in while the event loop runs. It is read as text once it is
// complete; reading it earlier, or after the request failed, throws AppError.
// Destroying the request abandons it if it is still running.
class HttpRequest {
public:
    virtual ~HttpRequest() = default;
    virtual void open(const QString &method, const QUrl &url) = 0;
    virtual void setRequestHeader(const QString &name, const QString &value) = 0;
    virtual void send() = 0;
    virtual QString responseText() const = 0;
    // True once the request has ended without an answer (no such host, the
    // connection refused or broken, a failed certificate check, a body that
    // could not be read): waiting longer cannot bring one.
    virtual bool failed() const = 0;
};

// A GET under way. Destroying it abandons the transfer; its receiver then
// hears nothing more.
class HttpTransfer {
public:
    virtual ~HttpTransfer() = default;
};

// How one GET hands its body over as it arrives, and its end.
struct HttpReceiver {
    // More bytes than this make the transfer fail at once.
    qint64 maxBytes = 0;
    // Takes each piece of the body; false gives the transfer up.
    std::function<bool(QByteArrayView piece)> write;
    // Asked on every arrival and at least once a second with the bytes
    // received so far; false gives the transfer up.
    std::function<bool(qint64 received)> keepGoing;
    // Hears once, from the event loop, how the transfer ended: true when the
    // whole body came with a success status and the receiver took it all.
    // It may destroy the transfer.
    std::function<void(bool ok)> finished;
};

// Makes requests and fetches files over HTTP(S).
class HttpClient {
public:
    virtual ~HttpClient() = default;
    virtual std::unique_ptr<HttpRequest> createRequest() = 0;
    // Starts a GET of the address that hands its body to the receiver piece
    // by piece, never holding more than a small buffer of it, and returns at
    // once.
    virtual std::unique_ptr<HttpTransfer> get(const QUrl &url, HttpReceiver receiver) = 0;

    // Starts fetching the whole body of a small file; `finished` hears
    // whether it came, and the body (empty on failure).
    std::unique_ptr<HttpTransfer> fetch(const QUrl &url, qint64 maxBytes,
                                        std::function<bool(qint64)> keepGoing,
                                        std::function<void(bool ok, const QByteArray &body)> finished);
};

// HTTP over QNetworkAccessManager with the platform's certificate checks.
class QtHttpClient : public HttpClient {
public:
    QtHttpClient();
    ~QtHttpClient() override;
    std::unique_ptr<HttpRequest> createRequest() override;
    std::unique_ptr<HttpTransfer> get(const QUrl &url, HttpReceiver receiver) override;

    // Requests' answers longer than this are abandoned as failed, so that a
    // site that never stops sending cannot exhaust the memory (bytes).
    void setMaximumAnswerSize(qint64 bytes) { m_maxAnswer = bytes; }
    // Emits finished() for every request and transfer; tests wait on it.
    QNetworkAccessManager *manager() const { return m_manager.get(); }

private:
    std::unique_ptr<QNetworkAccessManager> m_manager;
    qint64 m_maxAnswer = 64LL * 1024 * 1024;
};

} // namespace velmora
