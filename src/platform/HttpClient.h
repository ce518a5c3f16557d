#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <memory>

class QNetworkAccessManager;
class QNetworkReply;

namespace velmora {

// One HTTP request, used the way the update checks use it: open, add headers,
// send, then look at the answer now and then. The answer is read as text once
// it is complete; reading it earlier, or after the request failed, throws
// AppError. Destroying the request abandons it if it is still running.
class HttpRequest {
public:
    virtual ~HttpRequest() = default;
    virtual void open(const QString &method, const QUrl &url, bool async) = 0;
    virtual void setRequestHeader(const QString &name, const QString &value) = 0;
    virtual void send() = 0;
    virtual QString responseText() const = 0;
};

// Makes requests and fetches whole files over HTTP(S).
class HttpClient {
public:
    virtual ~HttpClient() = default;
    virtual std::unique_ptr<HttpRequest> createRequest() = 0;
    // GETs the address and returns its whole body in `body`. False when no
    // complete answer with a success status came. Waits while the program's
    // events are handled.
    virtual bool fetch(const QUrl &url, QByteArray &body) = 0;
};

// HTTP over QNetworkAccessManager with the platform's certificate checks.
class QtHttpClient : public HttpClient {
public:
    QtHttpClient();
    ~QtHttpClient() override;
    std::unique_ptr<HttpRequest> createRequest() override;
    bool fetch(const QUrl &url, QByteArray &body) override;

    // A fetch gives up after this long without any data (milliseconds).
    void setTransferTimeout(int milliseconds) { m_transferTimeout = milliseconds; }
    // Answers longer than this are abandoned as failed, so that a site that
    // never stops sending cannot exhaust the memory: requests' answers and
    // fetched files have separate limits (bytes).
    void setMaximumAnswerSize(qint64 bytes) { m_maxAnswer = bytes; }
    void setMaximumFileSize(qint64 bytes) { m_maxFile = bytes; }
    // Emits finished() for every request and fetch; tests wait on it.
    QNetworkAccessManager *manager() const { return m_manager.get(); }

private:
    std::unique_ptr<QNetworkAccessManager> m_manager;
    int m_transferTimeout = 60'000;
    qint64 m_maxAnswer = 64LL * 1024 * 1024;
    qint64 m_maxFile = 512LL * 1024 * 1024;
};

} // namespace velmora
