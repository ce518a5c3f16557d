/*
 * Serves a small HTTP/1.1 web site on loopback for the update tests. A request head is gathered
 * per socket until its blank line, recorded, and then answered by the first kind of answer that
 * matches its path: trickled body, raw bytes, or a page. Pages marked held wait in m_held until
 * release(). When a socket disconnects it is counted as abandoned if its request was still held,
 * and it is then deleted.
 */
#include "FakeUpdateSite.h"

#include <QHostAddress>

#include <sys/socket.h>

namespace velmora::test {

FakeUpdateSite::FakeUpdateSite() {
    // Port 0 lets the system pick a free port; base() reads the chosen one.
    m_server.listen(QHostAddress::LocalHost, 0);
    connect(&m_server, &QTcpServer::newConnection, this, &FakeUpdateSite::onNewConnection);
}

// Connections still open go with the server, after this object's members:
// they must not call back into it.
FakeUpdateSite::~FakeUpdateSite() {
    // Accepted sockets are children of the server, so they are found here and cut off from this
    // object's slots before the members go.
    const QList<QTcpSocket *> sockets = m_server.findChildren<QTcpSocket *>();
    for (QTcpSocket *socket : sockets)
        QObject::disconnect(socket, nullptr, this, nullptr);
}

QString FakeUpdateSite::base() const {
    return QStringLiteral("http://127.0.0.1:%1").arg(m_server.serverPort());
}

// Compares the raw request target exactly, so a query string makes a different path.
int FakeUpdateSite::requestsFor(const QByteArray &path) const {
    int n = 0;
    for (const Request &r : m_requests)
        n += r.path == path ? 1 : 0;
    return n;
}

void FakeUpdateSite::release() {
    // Set before answering, so requests that arrive later are answered at once.
    m_released = true;
    // Empties m_held first, so a disconnect that follows one of these answers is not counted as
    // abandoned.
    const auto held = std::exchange(m_held, {});
    for (const auto &[socket, path] : held)
        if (socket)
            answer(socket, path);
}

void FakeUpdateSite::onNewConnection() {
    // Takes every pending connection, since one signal may stand for several.
    while (QTcpSocket *socket = m_server.nextPendingConnection()) {
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { onReadyRead(socket); });
        // A socket still in m_held when its client leaves counts once for each held request it
        // has.
        connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
            for (const auto &[s, path] : m_held)
                if (s == socket)
                    ++m_abandoned;
            m_buffers.remove(socket);
            socket->deleteLater();
        });
    }
}

void FakeUpdateSite::onReadyRead(QTcpSocket *socket) {
    // Bytes are gathered per socket until the blank line after the head arrives; any request body
    // stays in the buffer and is never read.
    QByteArray &buffer = m_buffers[socket];
    buffer += socket->readAll();
    const qsizetype end = buffer.indexOf("\r\n\r\n");
    if (end < 0)
        return;
    // Splitting on \n and trimming each line also drops the \r of each CRLF.
    const QList<QByteArray> lines = buffer.left(end).split('\n');
    buffer.remove(0, end + 4);
    Request request;
    // For "GET /progs/ HTTP/1.1" the method is GET and the path is /progs/.
    const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
    request.method = first.value(0);
    request.path = first.value(1);
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QByteArray line = lines.at(i).trimmed();
        const qsizetype colon = line.indexOf(':');
        // A line with no colon, or with the colon first, is skipped.
        if (colon > 0)
            request.headers.append({line.left(colon), line.mid(colon + 1).trimmed()});
    }
    m_requests.append(request);
    // Trickle answers come before raw ones, and raw ones before pages.
    if (const auto trickle = m_trickle.constFind(QString::fromLatin1(request.path));
        trickle != m_trickle.cend()) {
        const QByteArray body = trickle->first;
        socket->write("HTTP/1.1 200 OK\r\nContent-Type: application/octet-stream\r\nContent-Length: " +
                      QByteArray::number(body.size()) + "\r\n\r\n");
        // Parented to the socket, so the timer goes when the socket is deleted.
        auto *timer = new QTimer(socket);
        // sent counts bytes within the copy captured by the lambda; after the last byte the timer
        // stops and the connection is left open.
        connect(timer, &QTimer::timeout, socket, [this, socket, body, timer, sent = qsizetype(0)]() mutable {
            if (sent == body.size()) {
                timer->stop();
                return;
            }
            socket->write(body.mid(sent++, 1));
            ++m_trickled;
        });
        timer->start(trickle->second);
        return;
    }
    if (const auto raw = m_raw.constFind(QString::fromLatin1(request.path)); raw != m_raw.cend()) {
        socket->write(raw->first);
        socket->flush();
        if (raw->second) {
            // A zero linger time makes closing send a reset instead of a goodbye.
            const linger noLinger{1, 0};
            ::setsockopt(static_cast<int>(socket->socketDescriptor()), SOL_SOCKET, SO_LINGER, &noLinger,
                         sizeof noLinger);
            // abort() together with the zero linger above makes the client see a reset.
            socket->abort();
        } else {
            // Closes after the written bytes have been sent.
            socket->disconnectFromHost();
        }
        return;
    }
    // An unknown path gets a 404 with a fixed body.
    const Page page = m_pages.value(QString::fromLatin1(request.path), Page{404, "<html>Not found</html>"});
    if (page.held && !m_released)
        m_held.append({QPointer<QTcpSocket>(socket), request.path});
    else
        answer(socket, request.path);
}

void FakeUpdateSite::answer(QTcpSocket *socket, const QByteArray &path) {
    // Looked up again at answer time, so a page served again while held changes the answer that is
    // sent.
    const Page page = m_pages.value(QString::fromLatin1(path), Page{404, "<html>Not found</html>"});
    // The reason phrase is always "Status", whatever the code.
    QByteArray head = "HTTP/1.1 " + QByteArray::number(page.status) + " Status\r\n";
    head += "Content-Type: " + page.contentType + "\r\n";
    head += "Content-Length: " + QByteArray::number(page.body.size()) + "\r\n";
    head += "Connection: close\r\n\r\n";
    socket->write(head + page.body);
    // Closes only after the queued head and body have been written, matching the Connection: close
    // header.
    socket->disconnectFromHost();
}

} // namespace velmora::test
