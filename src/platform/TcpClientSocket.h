#pragma once

#include "ClientSocket.h"

#include <QByteArray>
#include <QTcpSocket>

namespace velmora {

// The workstation's TCP client over QTcpSocket. Received bytes wait in the
// socket until GetData takes them; every arrival is reported, also while a
// handler of an earlier one waits in a modal box. At most kMostBuffered bytes
// wait: beyond that the socket stops reading and the server has to wait, so a
// server that floods the workstation while nobody takes its data cannot
// exhaust the memory, and one read never brings more than that.
//
// A connection whose sent bytes stay unacknowledged for kUnacknowledgedLimitMs
// (a cut cable drops packets without any reset) is ended by the system, and so
// is one that answers no keep-alive probe for about as long while idle; the
// state then reads failed. The acknowledged count is read from the system's
// send queue; after the connection has ended it keeps the last count measured,
// so bytes lost in a cut never count as acknowledged.
class TcpClientSocket : public ClientSocket {
    Q_OBJECT
public:
    explicit TcpClientSocket(QObject *parent = nullptr);
    ~TcpClientSocket() override;

    void setRemotePort(int port) override;
    int remotePort() const override { return m_port; }
    void setRemoteHost(const QString &host) override;
    QString remoteHost() const override { return m_host; }
    void Connect() override;
    void Close() override;
    int State() const override;
    void SendData(const QString &text) override;
    QString GetData() override;
    qint64 bytesSent() const override { return m_sent; }
    qint64 bytesAcknowledged() const override;

    // True when the text can be given to the name service or read as an address.
    static bool usableHostName(const QString &host);

    static constexpr qint64 kMostBuffered = 64 * 1024;
    static constexpr int kUnacknowledgedLimitMs = 3000;

private:
    void reportArrival();
    void watchConnection();
    void measureAcknowledged() const;
    void releaseProbe();

    QTcpSocket m_socket;
    QString m_host;
    int m_port = 0;
    bool m_failed = false;
    qint64 m_sent = 0;
    qint64 m_handed = 0; // bytes of the current connection the system has taken
    mutable qint64 m_acknowledged = 0;
    // A second descriptor of the connected socket: the send queue stays
    // readable until the socket's end has been seen, whatever order the
    // socket closes its own descriptor and reports the end in.
    int m_probe = -1;
};

} // namespace velmora
