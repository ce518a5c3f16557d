// The road of a mark through the whole workstation: the real main window, the
// real socket to a competition server on loopback, the real mark
// normalisation, and a real results database in a temporary program folder.
// Keypad -> server bytes -> stored row read back with SQL.

#include "FakeCompetitionServer.h"
#include "NetworkNamespace.h"
#include "TestEnvironment.h"
#include "form/frmClient.h"
#include "journal/Journal.h"
#include "link/Connection.h"
#include "link/Dispatch.h"
#include "link/Link.h"
#include "link/LinkTexts.h"
#include "link/WireProtocol.h"
#include "platform/TcpClientSocket.h"
#include "platform/Windows1251.h"
#include "values/WindowPages.h"
#include "workstation/Assembly.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <functional>
#include <memory>

using namespace velmora;
using namespace velmora::test;
using namespace velmora::linktext;

namespace {

const QString kRequestBox = QStringLiteral("Запрос от Секретаря\r\rПрошу прислать оценки ");
const QString kCloseQuestion = QStringLiteral("Вы действительно хотите закрыть рабочее место E1?");
// The link's one-second ticks come from the test's fake timers: one tick,
// and a second on the fake steady clock, every few milliseconds of real time.
constexpr int kTickMs = 25;

// Bytes as an independent codec of the toolkit writes them.
QByteArray toolkit1251(const QString &text) {
    QStringEncoder encoder("windows-1251");
    return encoder.isValid() ? QByteArray(encoder.encode(text)) : QByteArray();
}

// A stored row: workstation, athlete, mark, judge, group.
using Row = QStringList;

// The real socket, with a look at each message just before and just after it is written.
class WatchedSocket : public TcpClientSocket {
public:
    std::function<void(const QString &text, bool written)> onSend;
    void SendData(const QString &text) override {
        if (onSend)
            onSend(text, false);
        TcpClientSocket::SendData(text);
        if (onSend)
            onSend(text, true);
    }
};

// One workstation, assembled as the program assembles it, around fake boxes,
// settings and clock, a real socket and a real results database.
struct Road {
    TestEnvironment env;
    WatchedSocket socket;
    FakeCompetitionServer server;
    frmClient form;
    std::unique_ptr<Assembly> workstation;

    int checkTicks = 0;
    int reconnectTicks = 0;
    int checkTicksAtFirstAttempt = -1;
    int reconnectTicksAtFirstConnection = -1;
    // Fires the ticks every kTickMs while running.
    QTimer pump;

    explicit Road(const QString &programFolder = QString()) {
        env.services.socket = &socket;
        if (!programFolder.isEmpty())
            env.services.programFolder = programFolder;
        pump.setInterval(kTickMs);
        QObject::connect(&pump, &QTimer::timeout, &form, [this] { tick(); });
        QObject::connect(&server, &FakeCompetitionServer::clientConnected, &form, [this] {
            if (reconnectTicksAtFirstConnection < 0)
                reconnectTicksAtFirstConnection = reconnectTicks;
        });
        env.settings.values = {{QStringLiteral("Server"), QStringLiteral("localhost")},
                               {QStringLiteral("JudgeName"), QStringLiteral("Соколова Елена")},
                               {QStringLiteral("Sports"), QStringLiteral("0")},
                               {QStringLiteral("Judge"), QStringLiteral("6")}};
        workstation = std::make_unique<Assembly>(form, env.services);
    }
    ~Road() {
        // Closing the window in the test's teardown asks nothing.
        workstation->closeWithoutQuestion();
    }

    // One second of the link's time: its steady clock moves on, and every
    // running tick fires once.
    void tick() {
        Connection &connection = workstation->link()->connection();
        if (connection.reconnecting() && ++reconnectTicks == 1)
            checkTicksAtFirstAttempt = checkTicks + 1;
        if (connection.checking())
            ++checkTicks;
        env.steadyClock.now += Connection::kTickMs;
        env.timers.fire();
    }

    // The start sequence against the loopback server; the ticks run by
    // themselves unless the test fires them.
    bool start(bool ticking = true) {
        if (!server.start() || !workstation->start())
            return false;
        socket.setRemotePort(server.port()); // tests only: the program always uses 1001
        if (ticking)
            pump.start();
        return true;
    }
    void stopTimers() { pump.stop(); }
    void startTimers() { pump.start(); }
    Connection &connection() const { return workstation->link()->connection(); }
    Dispatch &dispatch() const { return workstation->link()->dispatch(); }

    // Keys a mark on the keypad: digits, and 10 for the comma.
    void keyOnKeypad(std::initializer_list<int> keys) {
        for (int key : keys)
            form.Command3[static_cast<size_t>(key)]->click();
    }
    // What the server received since the last call, once it ends with `tail`.
    QByteArray receivedEndingWith(const QByteArray &tail) {
        if (!QTest::qWaitFor([&] { return server.received().endsWith(tail); }, 5000))
            return server.received();
        const QByteArray bytes = server.received();
        server.clearReceived();
        return bytes;
    }

    QList<Row> storedRows() const {
        QList<Row> rows;
        const QString name = QStringLiteral("e2e-read-back");
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
            db.setDatabaseName(QDir(env.services.programFolder).filePath(QStringLiteral("VelmoraDB.mdb")));
            if (db.open()) {
                QSqlQuery query(db);
                query.exec(QStringLiteral("SELECT RESTABLE_JUDGE, RESTABLE_MEMBER, RESTABLE_BALL, "
                                          "RESTABLE_JUDGENAME, RESTABLE_GROUP FROM RESTABLE ORDER BY rowid"));
                while (query.next())
                    rows << Row{query.value(0).toString(), query.value(1).toString(),
                                query.value(2).toString(), query.value(3).toString(),
                                query.value(4).toString()};
            }
            db.close();
        }
        QSqlDatabase::removeDatabase(name);
        return rows;
    }
};

QByteArray markBytes(const QString &mark, const QString &athlete) {
    const QString text = QStringLiteral("mark6|") + mark + QStringLiteral("|Соколова Елена|") + athlete +
                         QStringLiteral("|E1|");
    const QByteArray bytes = toolkit1251(text);
    // Without the toolkit's codec, the program's own table gives the bytes.
    return bytes.isEmpty() ? cp1251::encode(text) : bytes;
}

} // namespace

class TestLinkEndToEnd : public QObject {
    Q_OBJECT
public:
    // Cuts are made in a network namespace of this program's own; the other
    // tests run there as well, over its loopback.
    static void initMain() { NetworkNamespace::enter(); }

private slots:
    void roadOfMarks();
    void burstWithBoxesLeftOpen();
    void lateAnswerCarriesARequest();
    void enterAfterSendingNeverCloses();
    void judgeNameTakesNoFieldSeparator();

    // Cable cuts, made by dropping the competition port's packets.
    void cutIsSeenAndHealed();
    void markSentIntoACutArrivesOnceAfterTheHeal();
    void refusalStaysRed();

    // The server's answer, slow or late.
    void slowRefusalNeverShowsGreen();
    void lateAcceptanceTurnsGreenAtOnce();
    void closeWithAWaitingMarkAndStartAgain();

    // A power cut at any instant of a send.
    void powerCutDuringASend_data();
    void powerCutDuringASend();
};

namespace {

// A cut is seen once unacknowledged bytes are a few seconds old; these
// waits leave room for that and for a slow machine.
constexpr int kCutSeenMs = 10000;
constexpr int kHealedMs = 10000;

#define SKIP_WITHOUT_NAMESPACE()                                                                             \
    if (!NetworkNamespace::entered())                                                                        \
    QSKIP(qPrintable(NetworkNamespace::whyNot()))

} // namespace

void TestLinkEndToEnd::cutIsSeenAndHealed() {
    SKIP_WITHOUT_NAMESPACE();
    Road road;
    QVERIFY(road.start());
    QTRY_VERIFY(road.workstation->link()->session().connected);
    QString error;
    QVERIFY2(NetworkNamespace::cut(road.server.port(), &error), qPrintable(error));
    // No reset comes: the keep-alive bytes go unacknowledged until the link gives up.
    QTRY_VERIFY_WITH_TIMEOUT(road.form.Label6->text() == kIndicatorDown, kCutSeenMs);
    QVERIFY(!road.workstation->link()->session().connected);
    QCOMPARE(road.form.prompt(), kPromptConnect);
    QVERIFY2(NetworkNamespace::heal(road.server.port(), &error), qPrintable(error));
    QTRY_VERIFY_WITH_TIMEOUT(road.form.Label6->text() == kIndicatorUp, kHealedMs);
    QVERIFY(road.workstation->link()->session().connected);
    QVERIFY(road.env.boxes.shown().isEmpty());
}

// The judge sends a mark just after the cable was pulled; meanwhile the
// server restarts. The mark waits, says so, and reaches the new server once;
// the journal holds it once.
void TestLinkEndToEnd::markSentIntoACutArrivesOnceAfterTheHeal() {
    SKIP_WITHOUT_NAMESPACE();
    Road road;
    QVERIFY(road.start());
    QTRY_VERIFY(road.workstation->link()->session().connected);
    const QString athlete = QStringLiteral("Волкова Дарья");
    road.env.boxes.expectWarning(kRequestBox + athlete);
    QVERIFY(road.server.send(QStringLiteral("member") + athlete + QStringLiteral("|0|Юниоры")));
    QTRY_VERIFY(road.env.boxes.allShown() && road.env.boxes.openBoxes() == 0);

    const quint16 port = road.server.port();
    QString error;
    QVERIFY2(NetworkNamespace::cut(port, &error), qPrintable(error));
    road.keyOnKeypad({9, 10, 5});
    road.form.Command1->click();
    // It counts as sent and is stored at once.
    QVERIFY(road.env.boxes.allShown());
    QCOMPARE(road.form.prompt(), kPromptWaiting);
    QCOMPARE(road.storedRows().size(), 1);

    QTRY_VERIFY_WITH_TIMEOUT(road.form.Label6->text() == kIndicatorDown, kCutSeenMs);
    QCOMPARE(road.form.prompt(), kPromptMarkWaits);
    road.server.stop();
    QVERIFY(road.server.start(port));
    QVERIFY2(NetworkNamespace::heal(port, &error), qPrintable(error));
    QTRY_VERIFY_WITH_TIMEOUT(road.form.Label6->text() == kIndicatorUp, kHealedMs);

    const QByteArray mark = markBytes(QStringLiteral("9,50"), athlete);
    QTRY_VERIFY(road.server.receivedAll().contains(mark));
    QTest::qWait(1000); // nothing more comes
    QCOMPARE(road.server.receivedAll().count(mark), 1);
    QCOMPARE(road.storedRows(), QList<Row>({{"E1", athlete, "9,50", "Соколова Елена", "Юниоры. "}}));
    QCOMPARE(road.form.prompt(), kPromptWaiting);
}

// A server that refuses the workstation never shows as up, gets nothing but
// the attempts, and is told once.
void TestLinkEndToEnd::refusalStaysRed() {
    Road road;
    road.server.greeting = QStringLiteral("Рабочее место занято");
    road.env.boxes.answerEverything(true);
    QVERIFY(road.start());
    QTRY_COMPARE(road.server.connectionCount(), 1);
    QTRY_COMPARE(road.env.boxes.texts(), QStringList{kRefused});
    for (int i = 0; i < 20; ++i) {
        QTest::qWait(100);
        QCOMPARE(road.form.Label6->text(), kIndicatorDown);
        QVERIFY(!road.workstation->link()->session().connected);
    }
    QVERIFY(!road.server.receivedAll().contains("NoReplay"));
    QCOMPARE(road.env.boxes.texts(), QStringList{kRefused});
}

// Connected on loopback, by hand: two ticks make the first attempt.
static void connectByHand(Road &road) {
    road.tick();
    road.tick();
    QTRY_COMPARE(road.server.connectionCount(), 1);
    QTRY_COMPARE(road.socket.State(), int(ClientSocket::sckConnected));
}

// A server that refuses only after a while: the ticks meanwhile neither show
// green nor send anything over the connection, and the refusal ends it.
void TestLinkEndToEnd::slowRefusalNeverShowsGreen() {
    Road road;
    road.server.greeting.clear();
    QVERIFY(road.start(false));
    connectByHand(road);
    for (int second = 0; second < 3; ++second) {
        road.tick();
        QCOMPARE(road.form.Label6->text(), kIndicatorDown);
        QVERIFY(!road.workstation->link()->session().connected);
    }
    road.env.boxes.expectWarning(kRefused);
    QVERIFY(road.server.send(QStringLiteral("NO")));
    QTRY_VERIFY(road.env.boxes.allShown() && road.env.boxes.openBoxes() == 0);
    QCOMPARE(road.connection().state(), Connection::State::Refused);
    QCOMPARE(road.form.Label6->text(), kIndicatorDown);
    QTRY_VERIFY(!road.server.hasClient());
    QVERIFY(road.server.receivedAll().isEmpty());
}

// A server that says "OK" only seconds after the connection: green the moment it does.
void TestLinkEndToEnd::lateAcceptanceTurnsGreenAtOnce() {
    Road road;
    road.server.greeting.clear();
    QVERIFY(road.start(false));
    connectByHand(road);
    for (int second = 0; second < 8; ++second) {
        road.tick();
        QCOMPARE(road.form.Label6->text(), kIndicatorDown);
    }
    QVERIFY(road.server.receivedAll().isEmpty());
    QVERIFY(road.server.send(QStringLiteral("OK")));
    QTRY_COMPARE(road.form.Label6->text(), kIndicatorUp);
    QCOMPARE(road.connection().state(), Connection::State::Up);
    QCOMPARE(road.form.prompt(), kPromptWaiting);
    road.tick();
    QTRY_COMPARE(road.server.receivedAll(), QByteArray("NoReplay"));
}

// The judge closes the workstation while a mark sent into a cut has not
// reached the server: told so before the close question, the mark is kept in
// the journal's file, and after the next start it goes once the judge agrees.
void TestLinkEndToEnd::closeWithAWaitingMarkAndStartAgain() {
    SKIP_WITHOUT_NAMESPACE();
    const QString athlete = QStringLiteral("Волкова Дарья");
    QString folder;
    quint16 port = 0;
    {
        Road road;
        folder = road.env.folder.path();
        QVERIFY(road.start());
        QTRY_VERIFY(road.workstation->link()->session().connected);
        road.env.boxes.expectWarning(kRequestBox + athlete);
        QVERIFY(road.server.send(QStringLiteral("member") + athlete + QStringLiteral("|0|Юниоры")));
        QTRY_VERIFY(road.env.boxes.allShown() && road.env.boxes.openBoxes() == 0);
        port = road.server.port();
        QString error;
        QVERIFY2(NetworkNamespace::cut(port, &error), qPrintable(error));
        road.keyOnKeypad({9, 10, 5});
        road.form.Command1->click();
        QCOMPARE(road.storedRows().size(), 1);
        QVERIFY(road.workstation->journal()->model().unacknowledged(0));

        road.env.boxes.expectWarning(QStringLiteral("Сервер еще не подтвердил, что получил 1 оценку.\r\rОна "
                                                    "сохранена: при следующем запуске, как только сервер "
                                                    "примет соединение, программа предложит ее отправить."));
        road.env.boxes.expectQuestion(true, kCloseQuestion);
        QVERIFY(!road.form.close()); // the close warns and asks; its answer closes the window
        QTRY_VERIFY(road.env.boxes.allShown() && road.env.boxes.openBoxes() == 0);
        road.stopTimers();
        // The program's folder outlives this run.
        road.env.folder.setAutoRemove(false);
        QVERIFY2(NetworkNamespace::heal(port, &error), qPrintable(error));
    }

    Road again(folder);
    QVERIFY(again.start(false));
    // Before any connection the journal and the prompt say the mark waits.
    QCOMPARE(again.storedRows().size(), 1);
    QVERIFY(again.workstation->journal()->model().unacknowledged(0));
    QCOMPARE(again.form.prompt(), kPromptMarkWaits);
    again.env.boxes.expectQuestion(true, QStringLiteral("При прошлой работе программы сервер не подтвердил "
                                                        "получение:\r\rоценка 9.50 (") +
                                             athlete + QStringLiteral(")\r\rОтправить ее сейчас?"));
    again.startTimers();
    const QByteArray mark = markBytes(QStringLiteral("9,50"), athlete);
    QTRY_VERIFY(again.server.receivedAll().contains(mark));
    QVERIFY(again.env.boxes.allShown());
    QTRY_VERIFY(!again.workstation->journal()->model().unacknowledged(0));
    QTRY_COMPARE(again.form.prompt(), kPromptWaiting);
    QCOMPARE(again.server.receivedAll().count(mark), 1);
    QCOMPARE(again.storedRows().size(), 1);
    QDir(folder).removeRecursively();
}

// The power is cut at one instant of a mark's send: the journal's file as it
// stands on disk then is all the next start has. The mark is either nowhere
// and never at the server, or in the journal, offered and sent.
void TestLinkEndToEnd::powerCutDuringASend_data() {
    QTest::addColumn<QString>("at");
    QTest::addColumn<int>("rows");     // the journal's records at the next start
    QTest::addColumn<bool>("offered"); // the mark is offered at the next start
    QTest::addRow("before the click") << "click" << 0 << false;
    QTest::addRow("stored, before its first byte") << "stored" << 1 << true;
    QTest::addRow("written, not acknowledged") << "written" << 1 << true;
    QTest::addRow("acknowledged") << "acknowledged" << 1 << false;
}

void TestLinkEndToEnd::powerCutDuringASend() {
    QFETCH(QString, at);
    QFETCH(int, rows);
    QFETCH(bool, offered);
    const QString athlete = QStringLiteral("Волкова Дарья");
    const QByteArray mark = markBytes(QStringLiteral("9,50"), athlete);
    QTemporaryDir afterTheCut;
    QVERIFY(afterTheCut.isValid());
    {
        Road road;
        const QString journal =
            QDir(road.env.services.programFolder).filePath(QStringLiteral("VelmoraDB.mdb"));
        // The file as a power cut would leave it: every commit is on disk, so a copy taken between two
        // steps is what the disk holds then.
        const auto cutThePower = [&] {
            QFile::remove(afterTheCut.filePath(QStringLiteral("VelmoraDB.mdb")));
            QVERIFY(!QFileInfo::exists(journal + QStringLiteral("-journal")));
            QVERIFY(QFile::copy(journal, afterTheCut.filePath(QStringLiteral("VelmoraDB.mdb"))));
        };
        road.socket.onSend = [&](const QString &text, bool written) {
            if (!text.startsWith(QStringLiteral("mark")))
                return;
            if ((at == "stored" && !written) || (at == "written" && written))
                cutThePower();
        };
        QVERIFY(road.start());
        QTRY_VERIFY(road.workstation->link()->session().connected);
        road.env.boxes.expectWarning(kRequestBox + athlete);
        QVERIFY(road.server.send(QStringLiteral("member") + athlete + QStringLiteral("|0|Юниоры")));
        QTRY_VERIFY(road.env.boxes.allShown() && road.env.boxes.openBoxes() == 0);
        road.keyOnKeypad({9, 10, 5});
        if (at == "click")
            cutThePower();
        road.form.Command1->click();
        QTRY_VERIFY(road.server.receivedAll().contains(mark));
        QTRY_VERIFY(!road.workstation->journal()->model().unacknowledged(0));
        if (at == "acknowledged")
            cutThePower();
        road.stopTimers();
    }

    Road again(afterTheCut.path());
    if (offered)
        again.env.boxes.expectQuestion(true,
                                       QStringLiteral("При прошлой работе программы сервер не подтвердил "
                                                      "получение:\r\rоценка 9.50 (") +
                                           athlete + QStringLiteral(")\r\rОтправить ее сейчас?"));
    QVERIFY(again.start());
    QCOMPARE(again.storedRows().size(), rows);
    if (rows > 0)
        QCOMPARE(again.workstation->journal()->model().unacknowledged(0), offered);
    QTRY_VERIFY(again.workstation->link()->session().connected);
    if (offered) {
        QTRY_VERIFY(again.server.receivedAll().contains(mark));
        QTRY_VERIFY(!again.workstation->journal()->model().unacknowledged(0));
    }
    // A few ticks more: nothing else goes.
    const int ticks = again.checkTicks;
    QTRY_VERIFY(again.checkTicks >= ticks + 3);
    QVERIFY(again.env.boxes.allShown());
    QCOMPARE(again.server.receivedAll().count(mark), offered ? 1 : 0);
    QCOMPARE(again.storedRows().size(), rows);
}

void TestLinkEndToEnd::roadOfMarks() {
    Road road;
    QVERIFY(road.start(false));
    // The first check finds the socket closed and enables the reconnect timer,
    // whose first tick makes the first attempt: two ticks after start.
    road.tick();
    QCOMPARE(road.server.connectionCount(), 0);
    road.tick();
    QCOMPARE(road.checkTicksAtFirstAttempt, 2);
    QTRY_COMPARE(road.server.connectionCount(), 1);
    QCOMPARE(road.reconnectTicksAtFirstConnection, 1);
    // The server's "OK" brings it up without another tick.
    QTRY_VERIFY(road.workstation->link()->session().connected);
    road.startTimers();
    QCOMPARE(road.form.Label6->text(), kIndicatorUp);
    QCOMPARE(road.form.prompt(), kPromptWaiting);
    QVERIFY(road.env.boxes.shown().isEmpty());

    // A request for a new athlete; the timers go on meanwhile.
    const QString athlete = QStringLiteral("Щербакова Ёлка");
    road.env.boxes.expectWarning(kRequestBox + athlete);
    QVERIFY(road.server.send(QStringLiteral("member") + athlete + QStringLiteral("|0| Юниоры ")));
    QTRY_VERIFY(road.env.boxes.allShown() && road.env.boxes.openBoxes() == 0);
    QCOMPARE(road.form.txtOutput->text(), athlete);
    QCOMPARE(road.form.SSTab1->currentIndex(), MarkPage);
    QVERIFY(road.form.Command1->isEnabled());

    // Keyed on the keypad, normalised, sent byte for byte and stored.
    road.stopTimers();
    road.keyOnKeypad({9, 5});
    QTest::qWait(3 * kTickMs); // keep-alive messages under way reach the server
    road.server.clearReceived();
    road.form.Command1->click();
    QCOMPARE(road.receivedEndingWith("|E1|"), markBytes(QStringLiteral("9,50"), athlete));
    QCOMPARE(road.storedRows(), QList<Row>({{"E1", athlete, "9,50", "Соколова Елена", "Юниоры. "}}));
    QVERIFY(!road.form.Command1->isEnabled());
    QVERIFY(road.form.txtSend->text().isEmpty());

    // Keep-alive: one "NoReplay" per check tick while connected.
    for (int tick = 0; tick < 3; ++tick)
        road.connection().CheckConnection();
    QCOMPARE(road.receivedEndingWith("NoReplayNoReplayNoReplay"), QByteArray("NoReplayNoReplayNoReplay"));

    // The server ends the connection; the workstation reconnects by itself.
    road.startTimers();
    QVERIFY(road.server.send(QStringLiteral("SrvCanceled")));
    QTRY_VERIFY(!road.workstation->link()->session().connected);
    QVERIFY(road.form.txtOutput->text().isEmpty());
    QCOMPARE(road.form.Label6->text(), kIndicatorDown);
    QTRY_COMPARE(road.server.connectionCount(), 2);
    QTRY_VERIFY(road.workstation->link()->session().connected);

    // The server stops and starts again on the same port; failed attempts show nothing.
    const quint16 port = road.server.port();
    road.server.stop();
    QTRY_VERIFY(!road.workstation->link()->session().connected);
    QTRY_COMPARE(road.form.Label6->text(), kIndicatorDown);
    QVERIFY(road.connection().reconnecting());
    QVERIFY(road.server.start(port));
    QTRY_COMPARE(road.server.connectionCount(), 3);
    QTRY_VERIFY(road.workstation->link()->session().connected);
    QCOMPARE(road.env.boxes.shown().size(), 1);

    // A second request after the reconnection, answered with a mark.
    road.env.boxes.expectWarning(kRequestBox + QStringLiteral("Second"));
    QVERIFY(road.server.send(QStringLiteral("NotReplaymemberSecond|0|B")));
    QTRY_VERIFY(road.env.boxes.allShown() && road.env.boxes.openBoxes() == 0);
    road.stopTimers();
    road.keyOnKeypad({8, 10, 7, 5});
    QTest::qWait(3 * kTickMs);
    road.server.clearReceived();
    road.form.Command1->click();
    QCOMPARE(road.receivedEndingWith("|E1|"), markBytes(QStringLiteral("8,75"), QStringLiteral("Second")));
    const QList<Row> rows = road.storedRows();
    QCOMPARE(rows.size(), 2);
    QCOMPARE(rows.at(1), Row({"E1", "Second", "8,75", "Соколова Елена", "B. "}));

    // Closing the workstation sends "Canceled"; the server's machine has
    // acknowledged the mark by then, so the close warns of nothing unreceived.
    Outbox &outbox = road.workstation->link()->outbox();
    QTRY_VERIFY((outbox.checkAcknowledged(), !outbox.inFlight()));
    road.env.boxes.expectQuestion(true, kCloseQuestion);
    QVERIFY(!road.form.close()); // the question is open; its answer closes the window
    QCOMPARE(road.receivedEndingWith("Canceled"), QByteArray("Canceled"));
}

// Requests sent one after another while the judge leaves every box open: each
// is a message of its own, none is lost, none is merged into another's group.
// Each ends in the server's keep-alive answer: text that follows a group
// within the hold would otherwise go on with that group.
void TestLinkEndToEnd::burstWithBoxesLeftOpen() {
    Road road;
    QVERIFY(road.start());
    QTRY_VERIFY(road.workstation->link()->session().connected);
    // Six requests and a message to the judge after the first.
    QStringList arrivals;
    QStringList expected;
    for (int i = 1; i <= 6; ++i) {
        arrivals << QStringLiteral("memberСпортсменка %1|0|Группа%1NotReplay").arg(i);
        expected << kRequestBox + QStringLiteral("Спортсменка %1").arg(i);
    }
    arrivals.insert(1, QStringLiteral("msgВниманиеNotReplay"));
    expected.insert(1, QStringLiteral("Внимание"));
    // The first box stays open while the rest arrive: they wait behind it,
    // each taken from the socket before the next goes.
    road.env.boxes.answerEverything(false);
    road.env.boxes.holdAnswers();
    QVERIFY(road.server.send(arrivals.at(0)));
    QTRY_COMPARE(road.env.boxes.openBoxes(), 1);
    for (qsizetype next = 1; next < arrivals.size(); ++next) {
        QVERIFY(road.server.send(arrivals.at(next)));
        QTRY_COMPARE(road.dispatch().queued(), next);
    }
    road.env.boxes.settle();
    QCOMPARE(road.env.boxes.texts(), expected);
    QCOMPARE(road.env.boxes.deepest(), 1);
    road.env.boxes.holdAnswers(false);
    QCOMPARE(road.form.txtOutput->text(), QStringLiteral("Спортсменка 6"));
    QCOMPARE(road.form.Label10->text(), QStringLiteral("Группа6. "));

    road.stopTimers();
    road.keyOnKeypad({7, 10, 2, 5});
    QTest::qWait(3 * kTickMs);
    road.server.clearReceived();
    road.form.Command1->click();
    QCOMPARE(road.receivedEndingWith("|E1|"),
             markBytes(QStringLiteral("7,25"), QStringLiteral("Спортсменка 6")));
    QCOMPARE(road.storedRows(), QList<Row>({{"E1", "Спортсменка 6", "7,25", "Соколова Елена", "Группа6. "}}));
}

// The server answers only after the check tick has stopped waiting: a request
// inside the answer is still shown, and its mark goes and is stored.
void TestLinkEndToEnd::lateAnswerCarriesARequest() {
    Road road;
    road.server.greeting.clear();
    QVERIFY(road.start());
    QTRY_COMPARE(road.server.connectionCount(), 1);
    // The check tick finds the socket connected and counts the connection up.
    QTRY_VERIFY(road.workstation->link()->session().connected);
    QVERIFY(!road.workstation->link()->session().awaitingAnswer);
    road.env.boxes.expectWarning(kRequestBox + QStringLiteral("Поздняя"));
    QVERIFY(road.server.send(QStringLiteral("OK|Поздняя|0|Финал")));
    QTRY_VERIFY(road.env.boxes.allShown() && road.env.boxes.openBoxes() == 0);
    QCOMPARE(road.form.txtOutput->text(), QStringLiteral("Поздняя"));
    QVERIFY(road.form.Command1->isEnabled());

    road.stopTimers();
    road.keyOnKeypad({1, 0});
    QTest::qWait(3 * kTickMs);
    road.server.clearReceived();
    road.form.Command1->click();
    QCOMPARE(road.receivedEndingWith("|E1|"), markBytes(QStringLiteral("10,00"), QStringLiteral("Поздняя")));
    QCOMPARE(road.storedRows(), QList<Row>({{"E1", "Поздняя", "10,00", "Соколова Елена", "Финал. "}}));
}

// A judge who keys a mark and keeps pressing Enter sends it once and never
// closes the workstation; Enter does not toggle the sound switch either.
void TestLinkEndToEnd::enterAfterSendingNeverCloses() {
    Road road;
    QVERIFY(road.start());
    road.form.show();
    QVERIFY(QTest::qWaitForWindowActive(&road.form));
    QTRY_VERIFY(road.workstation->link()->session().connected);
    road.env.boxes.expectWarning(kRequestBox + QStringLiteral("Enter"));
    QVERIFY(road.server.send(QStringLiteral("memberEnter|0|G")));
    QTRY_VERIFY(road.env.boxes.allShown() && road.env.boxes.openBoxes() == 0);
    road.stopTimers();
    QTest::qWait(3 * kTickMs);
    road.server.clearReceived();

    road.form.txtSend->setFocus();
    QTest::keyClicks(road.form.txtSend, QStringLiteral("95"));
    for (int press = 0; press < 6; ++press)
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QCOMPARE(road.receivedEndingWith("|E1|"), markBytes(QStringLiteral("9,50"), QStringLiteral("Enter")));
    QTest::qWait(3 * kTickMs);
    QVERIFY(road.server.received().isEmpty()); // no second mark, no "Canceled"
    QVERIFY(road.form.isVisible());
    QCOMPARE(QApplication::focusWidget(), road.form.txtSend);
    QCOMPARE(road.env.boxes.shown().size(), 1); // no question of any kind
    QCOMPARE(road.storedRows().size(), 1);

    road.form.SSTab1->setCurrentIndex(SettingsPage);
    road.form.Check1->setFocus();
    const bool sound = road.form.Check1->isChecked();
    QTest::keyClick(road.form.Check1, Qt::Key_Return);
    QTest::keyClick(road.form.Check1, Qt::Key_Enter);
    QCOMPARE(road.form.Check1->isChecked(), sound);
    QTest::keyClick(road.form.Check1, Qt::Key_Space);
    QCOMPARE(road.form.Check1->isChecked(), !sound);
}

// The judge's name travels between "|" separators: the box never holds one.
void TestLinkEndToEnd::judgeNameTakesNoFieldSeparator() {
    Road road;
    road.env.settings.values[QStringLiteral("JudgeName")] = QStringLiteral("Соко|лова |Елена|");
    QVERIFY(road.start());
    QLineEdit *name = road.form.Text2;
    QCOMPARE(name->text(), QStringLiteral("Соколова Елена"));

    name->clear();
    QTest::keyClicks(name, QStringLiteral("Iv|ano|va")); // the test's keyboard types ASCII only
    QCOMPARE(name->text(), QStringLiteral("Ivanova"));
    QGuiApplication::clipboard()->setText(QStringLiteral(" А.|П.|"));
    name->end(false);
    name->paste();
    QCOMPARE(name->text(), QStringLiteral("Ivanova А.П."));
    name->setText(QStringLiteral("Соколова| Елена"));
    QCOMPARE(name->text(), QStringLiteral("Соколова Елена"));

    // The mark message keeps its six fields.
    QTRY_VERIFY(road.workstation->link()->session().connected);
    road.env.boxes.expectWarning();
    QVERIFY(road.server.send(QStringLiteral("memberИмя|0|G")));
    QTRY_VERIFY(road.env.boxes.allShown() && road.env.boxes.openBoxes() == 0);
    road.stopTimers();
    road.keyOnKeypad({9});
    QTest::qWait(3 * kTickMs);
    road.server.clearReceived();
    road.form.Command1->click();
    QCOMPARE(road.receivedEndingWith("|E1|"), markBytes(QStringLiteral("9,00"), QStringLiteral("Имя")));
}

QTEST_MAIN(TestLinkEndToEnd)
#include "tst_link_e2e.moc"
