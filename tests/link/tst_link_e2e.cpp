// The road of one mark through the real socket to a competition server on
// loopback: connection, request, mark, keep-alive, the server ending and
// restarting, and the closing message.

#include "FakeCompetitionServer.h"
#include "LinkFixture.h"
#include "TestEnvironment.h"
#include "judging/Catalogue.h"
#include "link/ConnectionLifecycle.h"
#include "link/Link.h"
#include "link/LinkTexts.h"
#include "platform/TcpClientSocket.h"
#include "form/frmClient.h"

#include <QStringEncoder>
#include <QTest>

using namespace velmora;
using namespace velmora::test;
using namespace velmora::linktext;

namespace {

const QString kRequestBox = QStringLiteral("Запрос от Секретаря\r\rПрошу прислать оценки ");
// Short timer intervals stand in for the one-second ticks.
constexpr int kTickMs = 25;

// Bytes as an independent codec of the toolkit writes them.
QByteArray toolkit1251(const QString &text) {
    QStringEncoder encoder("windows-1251");
    return encoder.isValid() ? QByteArray(encoder.encode(text)) : QByteArray();
}

// Lets keep-alive messages already under way reach the server.
void drain() {
    QTest::qWait(3 * kTickMs);
}

struct Road {
    TestEnvironment env;
    TcpClientSocket socket;
    FakeCompetitionServer server;
    frmClient form;
    std::unique_ptr<Link> link;
    QStringList saved;
    int checkTicks = 0;
    int reconnectTicks = 0;
    int checkTicksAtFirstAttempt = -1;
    int reconnectTicksAtFirstConnection = -1;

    Road() {
        env.services.socket = &socket;
        form.tcpClient = &socket;
        useWorkstationListStandIn(form);
        form.procs.FormatSendText = [this] {
            if (form.txtSend->text() == QStringLiteral("95"))
                form.txtSend->setText(QStringLiteral("9,50"));
        };
        form.procs.SaveResults = [this] { saved << form.txtSend->text(); };
        QObject::connect(form.Timer2, &QTimer::timeout, &form, [this] { ++checkTicks; });
        QObject::connect(form.Timer1, &QTimer::timeout, &form, [this] {
            if (++reconnectTicks == 1)
                checkTicksAtFirstAttempt = checkTicks;
        });
        QObject::connect(&server, &FakeCompetitionServer::clientConnected, &form, [this] {
            if (reconnectTicksAtFirstConnection < 0)
                reconnectTicksAtFirstConnection = reconnectTicks;
        });
        link = std::make_unique<Link>(form, env.services);

        // What the start sequence does for the link: the port, the lists, the timers.
        socket.setRemotePort(1001);
        form.Combo2->addItems(catalogue::sports());
        form.setListIndex(form.Combo2, 0);
        form.setListIndex(form.Combo1, 6);
        form.Text1->setText(QStringLiteral("localhost"));
        form.Text2->setText(QStringLiteral("Соколова Елена"));
        form.Check1->setChecked(true);
        form.setPrompt(kPromptConnect);
        form.Command1->setEnabled(false);
    }

    void startTimers() {
        form.Timer1->setInterval(kTickMs);
        form.Timer1->stop();
        form.Timer2->setInterval(kTickMs);
        form.Timer2->start();
    }
    void stopTimers() {
        form.Timer1->stop();
        form.Timer2->stop();
    }
};

} // namespace

class TestLinkEndToEnd : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void roadOfOneMark();
    void arrivalWhileABoxIsOpenIsHandled();
};

void TestLinkEndToEnd::initTestCase() {
    if (toolkit1251(QStringLiteral("Ж")).isEmpty())
        qWarning("no windows-1251 codec in this Qt build: expected bytes come from the program's own table");
}

void TestLinkEndToEnd::roadOfOneMark() {
    Road road;
    QVERIFY(road.server.start());
    QCOMPARE(road.socket.remotePort(), 1001);
    road.socket.setRemotePort(road.server.port()); // tests only: the program always uses 1001
    road.startTimers();

    // The first check finds the socket closed and enables the reconnect timer,
    // whose first tick makes the first attempt: about two ticks after start.
    QTRY_COMPARE(road.server.connectionCount(), 1);
    // Both timers tick at the same interval; which runs first within a tick is not fixed.
    QVERIFY2(road.checkTicksAtFirstAttempt == 1 || road.checkTicksAtFirstAttempt == 2,
             qPrintable(QString::number(road.checkTicksAtFirstAttempt)));
    QCOMPARE(road.reconnectTicksAtFirstConnection, 1);
    QTRY_VERIFY(road.form.state.Connected);
    QCOMPARE(road.form.Label6->text(), kIndicatorUp);
    QCOMPARE(road.form.prompt(), kPromptWaiting);
    QVERIFY(road.env.boxes.shown().isEmpty());

    // A request for a new athlete; the timers go on meanwhile.
    const QString athlete = QStringLiteral("Щербакова Ёлка");
    road.env.boxes.expectWarning(kRequestBox + athlete);
    QVERIFY(road.server.send(QStringLiteral("member") + athlete + QStringLiteral("|0| Юниоры ")));
    QTRY_VERIFY(road.env.boxes.allShown());
    QCOMPARE(road.form.txtOutput->text(), athlete);
    QCOMPARE(road.form.SSTab1->currentIndex(), 1);
    QCOMPARE(road.form.Label10->text(), QStringLiteral("Юниоры. "));
    QVERIFY(road.form.Command1->isEnabled());

    // The mark keyed and sent arrives byte for byte.
    road.stopTimers();
    road.form.txtSend->setText(QStringLiteral("95"));
    drain();
    road.server.clearReceived();
    road.form.Command1->click();
    const QString mark = QStringLiteral("mark6|9,50|Соколова Елена|") + athlete + QStringLiteral("|E1|");
    QByteArray expected = toolkit1251(mark);
    if (expected.isEmpty())
        expected = QByteArray("mark6|9,50|") + QByteArray::fromHex("d1eeeeeeebeee2e020c5ebe5ede0") + "|" +
                   QByteArray::fromHex("d9e5f0e1e0eaeee2e020b8ebeae0") + "|E1|";
    QTRY_COMPARE(road.server.received(), expected);
    QCOMPARE(road.saved, QStringList{QStringLiteral("9,50")});
    QVERIFY(!road.form.Command1->isEnabled());
    QCOMPARE(road.form.prompt(), kPromptWaiting);

    // Keep-alive: one "NoReplay" per check tick while connected.
    drain();
    road.server.clearReceived();
    for (int tick = 0; tick < 3; ++tick)
        road.link->lifecycle().CheckConnection();
    QTRY_COMPARE(road.server.received(), QByteArray("NoReplayNoReplayNoReplay"));

    // The server ends the connection; the workstation reconnects by itself.
    QVERIFY(road.server.send(QStringLiteral("SrvCanceled")));
    QTRY_VERIFY(!road.form.state.Connected);
    QVERIFY(road.form.txtOutput->text().isEmpty());
    QCOMPARE(road.form.Label6->text(), kIndicatorDown);
    road.startTimers();
    QTRY_COMPARE(road.server.connectionCount(), 2);
    QTRY_VERIFY(road.form.state.Connected);

    // The server stops and starts again on the same port.
    const quint16 port = road.server.port();
    road.server.stop();
    QTRY_VERIFY(!road.form.state.Connected);
    QTRY_COMPARE(road.form.Label6->text(), kIndicatorDown);
    QVERIFY(road.form.Timer1->isActive());
    QVERIFY(road.server.start(port));
    QTRY_COMPARE(road.server.connectionCount(), 3);
    QTRY_VERIFY(road.form.state.Connected);
    QVERIFY(road.env.boxes.shown().size() == 1); // failed attempts show nothing

    // A request after the restart, answered with a mark.
    road.env.boxes.expectWarning(kRequestBox + QStringLiteral("Second"));
    QVERIFY(road.server.send(QStringLiteral("NotReplaymemberSecond|0|B")));
    QTRY_VERIFY(road.env.boxes.allShown());
    road.stopTimers();
    road.form.txtSend->setText(QStringLiteral("8,75"));
    drain();
    road.server.clearReceived();
    road.form.Command1->click();
    QTRY_COMPARE(road.server.received(), toolkit1251(QStringLiteral("mark6|8,75|Соколова Елена|Second|E1|")));

    // Closing sends "Canceled".
    road.server.clearReceived();
    Procedures::call(road.form.procs.SendClosing);
    QTRY_COMPARE(road.server.received(), QByteArray("Canceled"));
}

void TestLinkEndToEnd::arrivalWhileABoxIsOpenIsHandled() {
    Road road;
    QVERIFY(road.server.start());
    road.socket.setRemotePort(road.server.port());
    road.startTimers();
    QTRY_VERIFY(road.form.state.Connected);

    // While the judge reads the request's box, the server sends a message and
    // a second request: both are handled, nothing waits for a later arrival.
    // The fake takes its answers as the boxes close: the nested ones first.
    road.env.boxes.expectInformation(QStringLiteral("Внимание"));
    road.env.boxes.expectWarning(kRequestBox + QStringLiteral("B"));
    road.env.boxes.expectWarning(kRequestBox + QStringLiteral("A"));
    bool nestedSeen = false;
    road.env.boxes.whileShown = [&] {
        road.env.boxes.whileShown = nullptr;
        road.server.send(QStringLiteral("msgВнимание"));
        QTRY_VERIFY(road.env.boxes.shown().size() >= 2);
        road.server.send(QStringLiteral("memberB|0|G"));
        QTRY_VERIFY(road.env.boxes.shown().size() >= 3);
        nestedSeen = true;
    };
    QVERIFY(road.server.send(QStringLiteral("memberA|0|G")));
    QTRY_VERIFY(road.env.boxes.allShown());
    QVERIFY(nestedSeen);
    QCOMPARE(road.env.boxes.shown().at(0).text, kRequestBox + QStringLiteral("A"));
    QCOMPARE(road.env.boxes.shown().at(1).text, QStringLiteral("Внимание"));
    QCOMPARE(road.env.boxes.shown().at(2).text, kRequestBox + QStringLiteral("B"));
    QCOMPARE(road.form.txtOutput->text(), QStringLiteral("B"));
    QVERIFY(road.form.Command1->isEnabled());
}

QTEST_MAIN(TestLinkEndToEnd)
#include "tst_link_e2e.moc"
