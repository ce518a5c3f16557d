#pragma once

#include <QByteArray>
#include <QList>
#include <QPointer>
#include <QString>
#include <QTcpServer>
#include <QTcpSocket>
#include <functional>

namespace velmora::test {

// A competition server on the loopback interface for the link's tests and
// benchmarks: a real QTcpServer on an ephemeral port that records every byte
// a workstation sends and sends what the test asks, as Windows-1251 bytes.
class FakeCompetitionServer : public QObject {
    Q_OBJECT
public:
    explicit FakeCompetitionServer(QObject *parent = nullptr);
    ~FakeCompetitionServer() override;

    // Listens on QHostAddress::LocalHost; port 0 picks a free one. Returns false on failure.
    bool start(quint16 port = 0);
    // Stops listening and drops every connection.
    void stop();
    bool isListening() const { return m_server.isListening(); }
    quint16 port() const { return m_port; }

    // Sent to each new connection at once (the connection answer), unless empty.
    QString greeting = QStringLiteral("OK");

    // Connections accepted so far, and the one in use (the latest).
    int connectionCount() const { return m_connections; }
    bool hasClient() const;
    // Bytes received on the current connection, and on all connections together.
    QByteArray received() const { return m_received; }
    QByteArray receivedAll() const { return m_receivedAll; }
    QString receivedText() const; // the current connection's bytes, decoded
    void clearReceived() { m_received.clear(); }
    // How often the keep-alive message stands in what the current connection sent.
    int keepAliveCount() const;

    // Sends text to the current workstation as Windows-1251 bytes.
    bool send(const QString &text);
    bool sendBytes(const QByteArray &bytes);
    // Closes the current connection from the server's side.
    void dropClient();

    // Called with each chunk as it is read.
    std::function<void(const QByteArray &chunk)> onReceived;

signals:
    void clientConnected();
    void bytesReceived();

private:
    void accept();

    QTcpServer m_server;
    QPointer<QTcpSocket> m_client;
    QList<QPointer<QTcpSocket>> m_all;
    QByteArray m_received;
    QByteArray m_receivedAll;
    quint16 m_port = 0;
    int m_connections = 0;
};

} // namespace velmora::test
