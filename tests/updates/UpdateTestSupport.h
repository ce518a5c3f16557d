#pragma once

#include "platform/HttpClient.h"
#include "platform/SteadyClock.h"

#include <QByteArray>
#include <QTest>

namespace velmora::test {

// An Ed25519 key pair made at run time; the private half never leaves memory.
class TestKeys {
public:
    TestKeys();
    ~TestKeys();
    TestKeys(const TestKeys &) = delete;
    TestKeys &operator=(const TestKeys &) = delete;

    QByteArray publicPem() const { return m_publicPem; }
    QByteArray sign(const QByteArray &data) const;
    // The private key in PEM form, for the command-line signing tool.
    QByteArray privatePem() const;
    // A public key of another kind (EC P-256), for the verifier's refusals.
    static QByteArray ecPublicPem();

private:
    void *m_key = nullptr; // EVP_PKEY
    QByteArray m_publicPem;
};

// The real HTTP client, remembering the last request it made so that a test
// can wait until that request has ended.
class RecordingHttpClient : public HttpClient {
public:
    QtHttpClient inner;
    HttpRequest *last = nullptr;
    int requests = 0;
    int transfers = 0;

    std::unique_ptr<HttpRequest> createRequest() override {
        ++requests;
        auto request = inner.createRequest();
        last = request.get();
        return request;
    }
    std::unique_ptr<HttpTransfer> get(const QUrl &url, HttpReceiver receiver) override {
        ++transfers;
        return inner.get(url, std::move(receiver));
    }
    // Handles events until the last request has its answer or has failed.
    bool waitUntilEnded(int timeoutMs = 10'000) {
        return QTest::qWaitFor(
            [this] {
                if (last->failed())
                    return true;
                try {
                    (void)last->responseText();
                    return true;
                } catch (...) {
                    return false;
                }
            },
            timeoutMs);
    }
};

// A steady clock that moves on by `step` milliseconds every time it is read,
// so that a slow site takes minutes of its time in a moment of the test's.
class SteppingClock : public SteadyClock {
public:
    qint64 step = 0;
    mutable qint64 now = 1'000'000;
    qint64 milliseconds() const override {
        now += step;
        return now;
    }
};

} // namespace velmora::test
