/*
 * Serves workstations on the loopback interface for tests. Each accepted connection becomes the
 * current client and receives the greeting, and its bytes are recorded both for the current
 * connection and across all connections. Older sockets stay in m_all as QPointer, which nulls them
 * once they delete themselves on disconnect, so stop() aborts only live ones. send and sendBytes
 * always go to the latest connection.
 */
#include "FakeCompetitionServer.h"

#include "platform/Windows1251.h"

namespace velmora::test {

FakeCompetitionServer::FakeCompetitionServer(QObject *parent) : QObject(parent) {
    connect(&m_server, &QTcpServer::newConnection, this, &FakeCompetitionServer::accept);
}

FakeCompetitionServer::~FakeCompetitionServer() {
    stop();
}

bool FakeCompetitionServer::start(quint16 port) {
    // A second start while listening keeps the port and succeeds.
    if (m_server.isListening())
        return true;
    if (!m_server.listen(QHostAddress::LocalHost, port))
        return false;
    m_port = m_server.serverPort();
    return true;
}

void FakeCompetitionServer::stop() {
    m_server.close();
    for (const QPointer<QTcpSocket> &socket : std::as_const(m_all)) {
        if (socket) {
            // Disconnecting this object first keeps the readyRead handler from running during the
            // abort.
            socket->disconnect(this);
            socket->abort();
            socket->deleteLater();
        }
    }
    m_all.clear();
    m_client.clear();
}

void FakeCompetitionServer::accept() {
    while (QTcpSocket *socket = m_server.nextPendingConnection()) {
        ++m_connections;
        m_client = socket;
        m_all.append(socket);
        m_received.clear();
        socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] {
            const QByteArray chunk = socket->readAll();
            // Bytes from an older or dropped connection go only into m_receivedAll.
            if (socket == m_client)
                m_received += chunk;
            m_receivedAll += chunk;
            if (onReceived)
                onReceived(chunk);
            emit bytesReceived();
        });
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        // sendBytes writes to m_client, already this socket, so the greeting reaches the new
        // connection.
        if (!greeting.isEmpty())
            sendBytes(cp1251::encode(greeting));
        emit clientConnected();
    }
}

bool FakeCompetitionServer::hasClient() const {
    return m_client && m_client->state() == QAbstractSocket::ConnectedState;
}

QString FakeCompetitionServer::receivedText() const {
    return cp1251::decode(m_received);
}

int FakeCompetitionServer::keepAliveCount() const {
    return static_cast<int>(m_received.count(QByteArrayLiteral("NoReplay")));
}

bool FakeCompetitionServer::send(const QString &text) {
    return sendBytes(cp1251::encode(text));
}

bool FakeCompetitionServer::sendBytes(const QByteArray &bytes) {
    if (!hasClient())
        return false;
    // True only when the whole buffer was taken for writing.
    const bool written = m_client->write(bytes) == bytes.size();
    m_client->flush();
    return written;
}

void FakeCompetitionServer::dropClient() {
    QTcpSocket *client = m_client.data();
    // Clearing m_client first makes hasClient false at once and sends any last bytes only to
    // m_receivedAll.
    m_client.clear();
    if (client)
        client->disconnectFromHost();
}

} // namespace velmora::test
