// The real client socket over loopback: states, sending and receiving as
// Windows-1251 bytes, its error numbers, acknowledged bytes, and a cable cut.
// The program runs in a network namespace of its own where that is permitted,
// so a cut drops loopback packets that no other program sees.

#include "FakeCompetitionServer.h"
#include "NetworkNamespace.h"
#include "platform/AppError.h"
#include "platform/TcpClientSocket.h"

#include <QSignalSpy>
#include <QTest>

using namespace velmora;
using namespace velmora::test;

namespace {

// Connects the socket to the server on loopback; true once both ends see the connection.
bool connectTo(TcpClientSocket &socket, FakeCompetitionServer &server) {
    socket.setRemotePort(server.port());
    socket.setRemoteHost(QStringLiteral("127.0.0.1"));
    socket.Connect();
    return QTest::qWaitFor(
        [&] { return server.hasClient() && socket.State() == ClientSocket::sckConnected; });
}

} // namespace

class TestTcpClientSocket : public QObject {
    Q_OBJECT
public:
    // Called by QTEST_MAIN before the application and any thread start.
    static void initMain() { NetworkNamespace::enter(); }

private slots:
    void usableHostNames_data();
    void usableHostNames();
    void unusableNameFailsSilently_data();
    void unusableNameFailsSilently();
    void connectWhileNotClosedFails();
    void acknowledgedBytesFollowSentBytes();
    void cutEndsTheConnectionWithinSeconds_data();
    void cutEndsTheConnectionWithinSeconds();
    void connectReturnsAtOnceAndComesUp();
    void sendsWindows1251BytesAndNothingElse();
    void sendWhileNotConnectedFails();
    void receivesEverythingNotYetTaken();
    void floodWaitsWhileNothingIsTaken();
    void closeIsAllowedInEveryState();
    void refusedConnectionShowsOnlyInTheState();
    void serverClosingShowsInTheState();
};

void TestTcpClientSocket::usableHostNames_data() {
    QTest::addColumn<QString>("host");
    QTest::addColumn<bool>("usable");
    QTest::addRow("localhost") << QStringLiteral("localhost") << true;
    QTest::addRow("IPv4 address") << QStringLiteral("192.168.1.10") << true;
    QTest::addRow("IPv6 address") << QStringLiteral("::1") << true;
    QTest::addRow("IPv6 in brackets") << QStringLiteral("[::1]") << true;
    QTest::addRow("dotted name") << QStringLiteral("judges-1.hall.local") << true;
    QTest::addRow("national letters") << QStringLiteral("сервер.рф") << true;
    QTest::addRow("blanks around") << QStringLiteral(" server ") << true;
    QTest::addRow("trailing dot") << QStringLiteral("server.") << true;
    QTest::addRow("empty") << QString() << false;
    QTest::addRow("blanks only") << QStringLiteral("   ") << false;
    QTest::addRow("blank inside") << QStringLiteral("my server") << false;
    QTest::addRow("slash") << QStringLiteral("http://server") << false;
    QTest::addRow("empty label") << QStringLiteral("a..b") << false;
    QTest::addRow("label starting with a hyphen") << QStringLiteral("-a.b") << false;
    QTest::addRow("too long") << QStringLiteral("a").repeated(300) << false;
}

void TestTcpClientSocket::usableHostNames() {
    QFETCH(QString, host);
    QFETCH(bool, usable);
    QCOMPARE(TcpClientSocket::usableHostName(host), usable);
}

void TestTcpClientSocket::unusableNameFailsSilently_data() {
    QTest::addColumn<QString>("host");
    QTest::addRow("blank inside") << QStringLiteral("my server");
    QTest::addRow("being typed") << QStringLiteral("srv-");
    QTest::addRow("empty") << QString();
}

// A name that cannot be used fails like one that does not resolve: no throw,
// no attempt, the state reads failed; a usable name then connects as ever.
void TestTcpClientSocket::unusableNameFailsSilently() {
    QFETCH(QString, host);
    FakeCompetitionServer server;
    server.greeting.clear();
    QVERIFY(server.start());
    TcpClientSocket socket;
    socket.setRemotePort(server.port());
    socket.setRemoteHost(host);
    QCOMPARE(socket.remoteHost(), host);
    socket.Connect();
    QCOMPARE(socket.State(), int(ClientSocket::sckError));
    socket.Close();
    QCOMPARE(socket.State(), int(ClientSocket::sckClosed));
    socket.Connect(); // again, as the check tick does
    QCOMPARE(socket.State(), int(ClientSocket::sckError));
    QCOMPARE(server.connectionCount(), 0);
    socket.Close();
    QVERIFY(connectTo(socket, server));
}

void TestTcpClientSocket::connectWhileNotClosedFails() {
    FakeCompetitionServer server;
    server.greeting.clear();
    QVERIFY(server.start());
    TcpClientSocket socket;
    QVERIFY(connectTo(socket, server));
    try {
        socket.Connect();
        QFAIL("a connected socket must not connect again");
    } catch (const AppError &e) {
        QCOMPARE(e.number(), ClientSocket::kErrBadServerName);
        QVERIFY(!e.description().isEmpty());
    }
    QCOMPARE(socket.State(), int(ClientSocket::sckConnected));
}

// Bytes written count as acknowledged once the server's machine has them,
// never beyond what was sent; both counts start again with each connection.
void TestTcpClientSocket::acknowledgedBytesFollowSentBytes() {
    FakeCompetitionServer server;
    server.greeting.clear();
    QVERIFY(server.start());
    TcpClientSocket socket;
    QCOMPARE(socket.bytesSent(), 0);
    QCOMPARE(socket.bytesAcknowledged(), 0);
    QVERIFY(connectTo(socket, server));
    QCOMPARE(socket.bytesSent(), 0);
    QCOMPARE(socket.bytesAcknowledged(), 0);
    socket.SendData(QStringLiteral("mark0|9,50|Ёжиков|"));
    QCOMPARE(socket.bytesSent(), 18);
    QVERIFY(socket.bytesAcknowledged() <= socket.bytesSent());
    QTRY_COMPARE(socket.bytesAcknowledged(), 18);
    const QByteArray large(256 * 1024, 'x'); // more than the system takes at once
    socket.SendData(QString::fromLatin1(large));
    QCOMPARE(socket.bytesSent(), 18 + large.size());
    QVERIFY(socket.bytesAcknowledged() <= socket.bytesSent());
    QTRY_COMPARE(socket.bytesAcknowledged(), 18 + large.size());
    QTRY_COMPARE(server.received().size(), 18 + large.size());
    // The count outlives the connection, and starts again with the next.
    socket.Close();
    QCOMPARE(socket.bytesAcknowledged(), 18 + large.size());
    QVERIFY(connectTo(socket, server));
    QCOMPARE(socket.bytesSent(), 0);
    QCOMPARE(socket.bytesAcknowledged(), 0);
}

void TestTcpClientSocket::cutEndsTheConnectionWithinSeconds_data() {
    QTest::addColumn<QByteArray>("sentIntoTheCut");
    QTest::addRow("bytes waiting for acknowledgement") << QByteArray("Kick");
    QTest::addRow("idle link") << QByteArray();
}

// A pulled cable drops packets without any reset: bytes sent into the cut stay
// unacknowledged, the connection ends within seconds (the system's limit for
// unacknowledged bytes, or its keep-alive probes while idle), and after the
// end the bytes lost in the cut still do not count as acknowledged.
void TestTcpClientSocket::cutEndsTheConnectionWithinSeconds() {
    QFETCH(QByteArray, sentIntoTheCut);
    if (!NetworkNamespace::entered())
        QSKIP(qPrintable(NetworkNamespace::whyNot()));
    FakeCompetitionServer server;
    server.greeting.clear();
    QVERIFY(server.start());
    TcpClientSocket socket;
    QVERIFY(connectTo(socket, server));
    socket.SendData(QStringLiteral("Ready"));
    QTRY_COMPARE(socket.bytesAcknowledged(), 5);
    QString error;
    if (!NetworkNamespace::cut(server.port(), &error))
        QSKIP(qPrintable(QStringLiteral("no cut without the packet filter: ") + error));
    socket.SendData(QString::fromLatin1(sentIntoTheCut));
    const qint64 sent = 5 + sentIntoTheCut.size();
    QCOMPARE(socket.bytesSent(), sent);
    QTest::qWait(200); // time for an acknowledgement, if one could come
    QCOMPARE(socket.State(), int(ClientSocket::sckConnected));
    QCOMPARE(socket.bytesAcknowledged(), 5);
    QTRY_VERIFY_WITH_TIMEOUT(socket.State() != ClientSocket::sckConnected, 8000);
    QCOMPARE(socket.State(), int(ClientSocket::sckError));
    QCOMPARE(socket.bytesSent(), sent);
    QCOMPARE(socket.bytesAcknowledged(), 5);
    // Once the cable is back, a new connection comes up.
    QVERIFY2(NetworkNamespace::heal(server.port(), &error), qPrintable(error));
    socket.Close();
    QVERIFY(connectTo(socket, server));
}

void TestTcpClientSocket::connectReturnsAtOnceAndComesUp() {
    FakeCompetitionServer server;
    server.greeting.clear();
    QVERIFY(server.start());
    TcpClientSocket socket;
    socket.setRemotePort(server.port());
    QCOMPARE(socket.remotePort(), int(server.port()));
    socket.setRemoteHost(QStringLiteral("localhost"));
    socket.Connect();
    QVERIFY(socket.State() != ClientSocket::sckConnected); // it comes up later
    QTRY_COMPARE(socket.State(), int(ClientSocket::sckConnected));
    QTRY_COMPARE(server.connectionCount(), 1);
}

void TestTcpClientSocket::sendsWindows1251BytesAndNothingElse() {
    FakeCompetitionServer server;
    server.greeting.clear();
    QVERIFY(server.start());
    TcpClientSocket socket;
    socket.setRemotePort(server.port());
    socket.setRemoteHost(QStringLiteral("127.0.0.1"));
    socket.Connect();
    QTRY_COMPARE(socket.State(), int(ClientSocket::sckConnected));
    socket.SendData(QStringLiteral("mark0|9,50|Ёжиков|Щукина|ТЦ 1|"));
    socket.SendData(QStringLiteral("中€"));
    socket.SendData(QString());
    const QByteArray expected = QByteArray("mark0|9,50|") + QByteArray::fromHex("a8e6e8eaeee2") + "|" +
                                QByteArray::fromHex("d9f3eae8ede0") + "|" + QByteArray::fromHex("d2d6") +
                                " 1|" + "?" + QByteArray::fromHex("88");
    QTRY_COMPARE(server.received(), expected);
}

void TestTcpClientSocket::sendWhileNotConnectedFails() {
    TcpClientSocket socket;
    try {
        socket.SendData(QStringLiteral("Canceled"));
        QFAIL("sending on a closed socket must fail");
    } catch (const AppError &e) {
        QCOMPARE(e.number(), ClientSocket::kErrNotConnected);
        QVERIFY(!e.description().isEmpty());
    }
}

void TestTcpClientSocket::receivesEverythingNotYetTaken() {
    FakeCompetitionServer server;
    server.greeting.clear();
    QVERIFY(server.start());
    TcpClientSocket socket;
    QSignalSpy arrivals(&socket, &ClientSocket::DataArrival);
    QVERIFY(connectTo(socket, server));
    server.sendBytes(QByteArray("member") + QByteArray::fromHex("c8e2e0edeee2e0") + "|0|");
    QTRY_VERIFY(arrivals.count() >= 1);
    server.sendBytes(QByteArray::fromHex("deede8eef0fb"));
    QTRY_VERIFY(arrivals.count() >= 2);
    // Nothing taken yet: both reads come together, decoded.
    QCOMPARE(socket.GetData(), QStringLiteral("memberИванова|0|Юниоры"));
    QCOMPARE(socket.GetData(), QString());
}

// A server that sends far more than anyone takes: the socket holds a bounded
// amount, the rest waits on the server's side, and nothing is lost or reordered.
void TestTcpClientSocket::floodWaitsWhileNothingIsTaken() {
    FakeCompetitionServer server;
    server.greeting.clear();
    QVERIFY(server.start());
    TcpClientSocket socket;
    QSignalSpy arrivals(&socket, &ClientSocket::DataArrival);
    QVERIFY(connectTo(socket, server));
    QByteArray flood;
    for (int i = 0; flood.size() < 4 * 1024 * 1024; ++i)
        flood += "msg" + QByteArray::number(i);
    QVERIFY(server.sendBytes(flood));
    QTRY_VERIFY(arrivals.count() >= 1);
    QTest::qWait(100); // time for the rest to come if the socket took it
    QString taken = socket.GetData();
    QVERIFY2(taken.size() <= TcpClientSocket::kMostBuffered, qPrintable(QString::number(taken.size())));
    while (taken.size() < flood.size()) {
        const auto seen = arrivals.count();
        QString more = socket.GetData();
        if (more.isEmpty()) {
            QTRY_VERIFY(arrivals.count() > seen);
            more = socket.GetData();
        }
        QVERIFY(more.size() <= TcpClientSocket::kMostBuffered);
        taken += more;
    }
    QCOMPARE(taken, QString::fromLatin1(flood));
}

void TestTcpClientSocket::closeIsAllowedInEveryState() {
    FakeCompetitionServer server;
    QVERIFY(server.start());
    TcpClientSocket socket;
    socket.Close(); // closed already
    QCOMPARE(socket.State(), int(ClientSocket::sckClosed));
    socket.setRemotePort(server.port());
    socket.setRemoteHost(QStringLiteral("localhost"));
    socket.Connect();
    socket.Close(); // while resolving or connecting
    QVERIFY(socket.State() != ClientSocket::sckConnected);
    socket.Connect();
    QTRY_COMPARE(socket.State(), int(ClientSocket::sckConnected));
    socket.Close(); // connected
    QCOMPARE(socket.State(), int(ClientSocket::sckClosed));
    QCOMPARE(socket.GetData(), QString()); // nothing left over from the closed connection
}

void TestTcpClientSocket::refusedConnectionShowsOnlyInTheState() {
    FakeCompetitionServer server;
    QVERIFY(server.start());
    const quint16 port = server.port();
    server.stop();
    TcpClientSocket socket;
    socket.setRemotePort(port);
    socket.setRemoteHost(QStringLiteral("127.0.0.1"));
    socket.Connect();
    QTRY_COMPARE(socket.State(), int(ClientSocket::sckError));
    socket.Close();
    QCOMPARE(socket.State(), int(ClientSocket::sckClosed));
}

void TestTcpClientSocket::serverClosingShowsInTheState() {
    FakeCompetitionServer server;
    server.greeting.clear();
    QVERIFY(server.start());
    TcpClientSocket socket;
    QVERIFY(connectTo(socket, server));
    server.dropClient();
    QTRY_VERIFY(socket.State() != ClientSocket::sckConnected);
}

QTEST_MAIN(TestTcpClientSocket)
#include "tst_tcpclientsocket.moc"
