#pragma once

#include "platform/AppError.h"
#include "platform/HttpClient.h"
#include "platform/NetworkStatus.h"
#include "platform/SignatureVerifier.h"

#include <QTimer>

namespace velmora::test {

// A web client without a network: every request ends at once without an
// answer and every transfer fails. Areas that never reach the maker's site
// get this one; the update tests use the real client against a loopback site.
class OfflineHttpClient : public HttpClient {
public:
    int requests = 0;
    std::unique_ptr<HttpRequest> createRequest() override {
        ++requests;
        return std::make_unique<Request>();
    }
    // Fails from the event loop, as a transfer does.
    std::unique_ptr<HttpTransfer> get(const QUrl &, HttpReceiver receiver) override {
        auto transfer = std::make_unique<Transfer>();
        QTimer::singleShot(0, &transfer->context, [finished = std::move(receiver.finished)] {
            if (finished)
                finished(false);
        });
        return transfer;
    }

private:
    struct Transfer : HttpTransfer {
        QObject context;
    };
    class Request : public HttpRequest {
    public:
        void open(const QString &, const QUrl &) override {}
        void setRequestHeader(const QString &, const QString &) override {}
        void send() override {}
        QString responseText() const override { throw AppError(kGeneralError, QStringLiteral("offline")); }
        bool failed() const override { return true; }
    };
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

// Verifies nothing.
class RefusingVerifier : public SignatureVerifier {
public:
    bool verify(const QByteArray &, const QByteArray &) const override { return false; }
};

} // namespace velmora::test
