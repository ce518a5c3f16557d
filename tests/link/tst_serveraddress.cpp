// The server field's "host:port": how the text is read, and the port each
// attempt connects to.

#include "LinkFixture.h"
#include "values/ServerAddress.h"

#include <QTest>

using namespace velmora;
using namespace velmora::test;

// Checks how serverAddress splits the server field's text into host and port, and which port each
// connection attempt then uses. Text it cannot read as "host:port" comes back whole as the host,
// with the default port 1001. The second test drives ConnectToServer and newConnection through the
// link fixture and reads the socket's remote host and port after each attempt.
class TestServerAddress : public QObject {
    Q_OBJECT
private slots:
    void read_data();
    void read();
    void eachAttemptTakesItsPort();
};

void TestServerAddress::read_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("host");
    QTest::addColumn<int>("port");
    QTest::addRow("name") << "server"
                          << "server" << 1001;
    QTest::addRow("name and port") << "server:10001"
                                   << "server" << 10001;
    QTest::addRow("address and port") << "192.168.1.5:1001"
                                      << "192.168.1.5" << 1001;
    QTest::addRow("highest port") << "h:65535"
                                  << "h" << 65535;
    // A rejected port keeps the whole text as the host: the port must be 1 to 65535, with at most
    // five digits and no sign.
    QTest::addRow("port 0 is none") << "h:0"
                                    << "h:0" << 1001;
    QTest::addRow("port too high") << "h:65536"
                                   << "h:65536" << 1001;
    QTest::addRow("port of six digits") << "h:000080"
                                        << "h:000080" << 1001;
    QTest::addRow("port not digits") << "h:80a"
                                     << "h:80a" << 1001;
    QTest::addRow("signed port") << "h:+80"
                                 << "h:+80" << 1001;
    QTest::addRow("empty port") << "h:"
                                << "h:" << 1001;
    QTest::addRow("port alone") << ":80"
                                << ":80" << 1001;
    // Without brackets, text with more than one colon is kept whole as the host, so an IPv6
    // address's last group is never taken as a port.
    QTest::addRow("IPv6 address") << "::1"
                                  << "::1" << 1001;
    QTest::addRow("IPv6 address, its last group digits") << "fe80::1:80"
                                                         << "fe80::1:80" << 1001;
    QTest::addRow("IPv6 address and port") << "[::1]:10001"
                                           << "::1" << 10001;
    // Brackets are dropped only around a non-empty address, yet the port after them still counts.
    QTest::addRow("empty brackets") << "[]:80"
                                    << "[]" << 80;
    // Blanks are not trimmed from the host.
    QTest::addRow("blanks kept") << " server :80"
                                 << " server " << 80;
    QTest::addRow("empty") << ""
                           << "" << 1001;
}

void TestServerAddress::read() {
    QFETCH(QString, text);
    QFETCH(QString, host);
    QFETCH(int, port);
    const ServerAddress address = serverAddress(text);
    QCOMPARE(address.host, host);
    QCOMPARE(address.port, port);
    // A port counts as given when it differs from 1001 or the text ends in ":1001". So "server"
    // gives false, while "server:10001" gives true.
    QCOMPARE(address.portGiven, port != 1001 || text.endsWith(QLatin1String(":1001")));
}

void TestServerAddress::eachAttemptTakesItsPort() {
    LinkFixture fx;
    fx.socket.setRemotePort(1001); // as the program sets it at start
    fx.form.Text1->setText(QStringLiteral("hall-server:10001"));
    fx.lifecycle().ConnectToServer();
    QCOMPARE(fx.socket.remoteHost(), QStringLiteral("hall-server"));
    QCOMPARE(fx.socket.remotePort(), 10001);
    // Back to a plain name: the server's own port again.
    fx.form.Text1->setText(QStringLiteral("hall-server"));
    // The earlier 10001 does not carry over: a plain name goes back to the port set at start.
    fx.newConnection();
    QCOMPARE(fx.socket.remoteHost(), QStringLiteral("hall-server"));
    QCOMPARE(fx.socket.remotePort(), 1001);
    // A port set by other means stands while the names are plain.
    fx.socket.setRemotePort(4242);
    // With a plain name, the attempt keeps whatever port the socket already holds.
    fx.newConnection();
    QCOMPARE(fx.socket.remotePort(), 4242);
}

QTEST_MAIN(TestServerAddress)
#include "tst_serveraddress.moc"
