#pragma once

#include "platform/HttpClient.h"
#include "platform/NetworkStatus.h"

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
// can wait until that request's answer has arrived.
class RecordingHttpClient : public HttpClient {
public:
    QtHttpClient inner;
    HttpRequest *last = nullptr;
    int fetches = 0;

    std::unique_ptr<HttpRequest> createRequest() override {
        auto request = inner.createRequest();
        last = request.get();
        return request;
    }
    bool fetch(const QUrl &url, QByteArray &body) override {
        ++fetches;
        return inner.fetch(url, body);
    }
    // Handles events until the last request's answer can be read.
    bool waitUntilAnswered(int timeoutMs = 10'000) {
        return QTest::qWaitFor(
            [this] {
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

class FakeNetworkStatus : public NetworkStatus {
public:
    bool connected = true;
    int queries = 0;
    bool internetConnected() override {
        ++queries;
        return connected;
    }
};

} // namespace velmora::test
