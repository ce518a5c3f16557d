#pragma once

#include "ClientSocket.h"

#include <QByteArray>
#include <QTcpSocket>

namespace velmora {

// The workstation's TCP client over QTcpSocket. It keeps everything received
// until GetData takes it and reports arrivals after the socket's own signal
// has returned, so a handler that opens a modal box never holds back later data.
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

    // True when the text can be given to the name service or read as an address.
    static bool usableHostName(const QString &host);

private:
    void takeIncoming();

    QTcpSocket m_socket;
    QString m_host;
    int m_port = 0;
    QByteArray m_received;
    bool m_failed = false;
};

} // namespace velmora
