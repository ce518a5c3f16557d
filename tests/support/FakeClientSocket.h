#pragma once

#include "platform/AppError.h"
#include "platform/ClientSocket.h"

#include <QStringList>
#include <optional>

namespace velmora::test {

// A socket that never touches the network: tests set its state, feed it
// arrivals and read back what was sent.
class FakeClientSocket : public ClientSocket {
    Q_OBJECT
public:
    using ClientSocket::ClientSocket;

    int port = 0;
    QString host;
    int state = sckClosed;
    int connectCalls = 0;
    int closeCalls = 0;
    QStringList sent;
    QString pending;
    // Bytes of this connection sent, and how many of them the server's machine
    // has acknowledged: all of them unless a test holds the acknowledgement back.
    qint64 sentBytes = 0;
    std::optional<qint64> acknowledged;

    void setRemotePort(int p) override { port = p; }
    int remotePort() const override { return port; }
    void setRemoteHost(const QString &h) override { host = h; }
    QString remoteHost() const override { return host; }
    void Connect() override {
        ++connectCalls;
        state = sckConnecting;
        sentBytes = 0;
        if (acknowledged)
            acknowledged = 0;
    }
    void Close() override {
        ++closeCalls;
        state = sckClosed;
    }
    int State() const override { return state; }
    void SendData(const QString &text) override {
        if (state != sckConnected)
            throw AppError(kErrNotConnected,
                           QStringLiteral("Wrong protocol or connection state for the requested "
                                          "transaction or request"));
        sent << text;
        sentBytes += text.size();
    }
    qint64 bytesSent() const override { return sentBytes; }
    qint64 bytesAcknowledged() const override { return acknowledged ? *acknowledged : sentBytes; }
    // The server's machine acknowledges everything sent so far.
    void acknowledgeAll() {
        if (acknowledged)
            acknowledged = sentBytes;
    }
    QString GetData() override {
        QString data = pending;
        pending.clear();
        return data;
    }
    // Delivers text as one arrival.
    void arrive(const QString &text) {
        pending += text;
        emit DataArrival(text.size());
    }
};

} // namespace velmora::test
