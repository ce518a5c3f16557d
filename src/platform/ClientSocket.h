#pragma once

#include <QObject>
#include <QString>

namespace velmora {

// The TCP client socket the server link is written against. Numeric states
// and error numbers are the ones the link relies on.
class ClientSocket : public QObject {
    Q_OBJECT
public:
    enum StateCode {
        sckClosed = 0,
        sckOpen = 1,
        sckListening = 2,
        sckConnectionPending = 3,
        sckResolvingHost = 4,
        sckHostResolved = 5,
        sckConnecting = 6,
        sckConnected = 7,
        sckClosing = 8,
        sckError = 9
    };
    static constexpr int kErrNotConnected = 40006;  // SendData while not connected
    static constexpr int kErrBadServerName = 40020; // the server name cannot be used

    using QObject::QObject;
    ~ClientSocket() override = default;

    virtual void setRemotePort(int port) = 0;
    virtual int remotePort() const = 0;
    // A name that cannot be used makes the next Connect fail like a name that
    // does not resolve: State() reads 9, nothing is thrown.
    virtual void setRemoteHost(const QString &host) = 0;
    virtual QString remoteHost() const = 0;
    // Returns at once; the connection shows later only in State(). Throws
    // AppError(40020) when the port cannot be used or the socket is not closed.
    virtual void Connect() = 0;
    // Allowed in every state; afterwards State() is not 7.
    virtual void Close() = 0;
    virtual int State() const = 0;
    // Sends the text as Windows-1251 bytes, nothing added. Throws AppError(40006) when not connected.
    virtual void SendData(const QString &text) = 0;
    // Everything received and not yet taken, decoded from Windows-1251.
    virtual QString GetData() = 0;

    // Bytes of the current connection handed over by SendData so far, and how
    // many of them the server's machine has acknowledged. Both count from 0
    // with each Connect; a byte written is delivered only once acknowledged.
    virtual qint64 bytesSent() const = 0;
    virtual qint64 bytesAcknowledged() const = 0;

signals:
    void DataArrival(qint64 bytesTotal);
};

} // namespace velmora
