// The practice server on loopback with workstations played by plain sockets
// that speak the workstation's side in bytes: answers, requests, marks and
// their table, liveness, messages, notices, hostile clients and the stop.
// Its timers and clocks are the test's.

#include "Fakes.h"
#include "platform/Windows1251.h"
#include "practice/PracticeServer.h"
#include "practice/ScriptRunner.h"

#include <QFile>
#include <QSignalSpy>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

using namespace velmora;
using namespace velmora::practice;
using velmora::test::FakeClock;
using velmora::test::FakeSteadyClock;
using velmora::test::FakeTimers;

namespace {

// A workstation as bytes on a socket.
struct Station {
    // The workstation's end of the link, which sends and receives Windows-1251 bytes.
    QTcpSocket socket;
    // Every byte read so far, added on each readyRead until take clears it.
    QByteArray received;
    Station() {
        QObject::connect(&socket, &QTcpSocket::readyRead, &socket, [this] { received += socket.readAll(); });
    }
    // Waits up to 5 seconds; false means the server could not be reached.
    bool connectTo(quint16 port) {
        socket.connectToHost(QHostAddress::LocalHost, port);
        return socket.waitForConnected(5000);
    }
    // Flushed at once, so a test that splits a message over two sends has the parts written
    // separately, though the server may still read them together.
    void send(const QString &text) {
        socket.write(cp1251::encode(text));
        socket.flush();
    }
    QString text() const { return cp1251::decode(received); }
    // What came since the last call.
    QString take() {
        const QString t = text();
        received.clear();
        return t;
    }
    bool closed() const { return socket.state() == QAbstractSocket::UnconnectedState; }
};

// Builds a mark as the workstation sends it: index 6, then mark, judge, athlete and workstation,
// each closed by a bar.
QString markText(const QString &athlete, const QString &workstation = QStringLiteral("E1"),
                 const QString &mark = QStringLiteral("9,50"),
                 const QString &judge = QStringLiteral("Соколова Елена")) {
    return QStringLiteral("mark6|") + mark + QLatin1Char('|') + judge + QLatin1Char('|') + athlete +
           QLatin1Char('|') + workstation + QLatin1Char('|');
}

// Sport indices 0, 4 and 6, so that request lines such as "Орлов Пётр|4|Мужчины" show the index.
const QList<Athlete> kAthletes = {{QStringLiteral("Волкова Дарья"), 0, QStringLiteral("Юниоры")},
                                  {QStringLiteral("Орлов Пётр"), 4, QStringLiteral("Мужчины")},
                                  {QStringLiteral("Ким Анна"), 6, QStringLiteral("Дети")}};

// A server on the test's fake timers and clocks with kAthletes already loaded; port 0 has it
// listen on a free loopback port, read back through server.port().
struct Hall {
    FakeTimers timers;
    FakeSteadyClock steady;
    FakeClock clock;
    PracticeServer server{timers, steady, clock};
    std::vector<std::unique_ptr<Station>> stations;

    Hall() {
        server.setAthletes(kAthletes);
        if (!server.listen(QHostAddress::LocalHost, 0))
            qFatal("cannot listen");
    }
    // A workstation connected and, when the server accepts at once, answered.
    Station &connect() {
        stations.push_back(std::make_unique<Station>());
        Station &s = *stations.back();
        const auto before = server.clients().size();
        if (!s.connectTo(server.port()))
            qFatal("cannot connect");
        // A refused one may be gone again before it is seen.
        if (!QTest::qWaitFor([&] { return server.clients().size() > before || !s.received.isEmpty(); }, 5000))
            qFatal("not seen");
        return s;
    }
    // Id of the nth client in the server's list, the order it reports them in.
    int idOf(qsizetype n) const { return server.clients().at(n).id; }
    // Moves the steady clock and runs the server's timers once.
    void pass(qint64 ms) {
        steady.now += ms;
        timers.fire();
    }
};

} // namespace

class TestPracticeServer : public QObject {
    Q_OBJECT
private slots:
    void answerModes_data();
    void answerModes();
    void requestsToAllAndToChosen();
    void marksFillTheTable();
    void resentMarkOnANewConnectionCountsOnce();
    void silentAndLiveAgain();
    void garbageDisturbsNoOther();
    void messagesFromTheJudges();
    void noticesAndDrop();
    void automaticAsksForTheNext();
    void stopTellsEveryone();
    void portInUseIsTold();
    void athletesListEdits();
    void scriptAnswerSteps_data();
    void scriptAnswerSteps();
    void scriptRunsAPractice();
    void scriptErrors();
};

// Each row sets whether a request stands before the workstation connects, what the station gets at
// once, what it gets after the timers fire once, and whether the server closes it.
void TestPracticeServer::answerModes_data() {
    QTest::addColumn<AnswerMode>("mode");
    QTest::addColumn<bool>("requestStands");
    QTest::addColumn<QString>("atOnce");
    QTest::addColumn<QString>("afterTimers");
    QTest::addColumn<bool>("closed");
    QTest::addRow("accept") << AnswerMode::Accept << false << "OK"
                            << "" << false;
    // The standing request is for athlete 1, so the answer carries "Орлов Пётр|4|Мужчины" after
    // the bar.
    QTest::addRow("accept with the standing request")
        << AnswerMode::Accept << true << "OK|Орлов Пётр|4|Мужчины"
        << "" << false;
    // A refused workstation gets "NO" and is closed, and so drops out of the client list.
    QTest::addRow("refuse") << AnswerMode::Refuse << true << "NO"
                            << "" << true;
    QTest::addRow("late") << AnswerMode::Late << false << ""
                          << "OK" << false;
    QTest::addRow("late with the standing request") << AnswerMode::Late << true << ""
                                                    << "OK|Орлов Пётр|4|Мужчины" << false;
    QTest::addRow("silent") << AnswerMode::Silent << true << ""
                            << "" << false;
}

// Steps: a possible request, the mode, the connection, what came at once, a get and a repeat of
// the request, one firing of the timers, and then what came after.
void TestPracticeServer::answerModes() {
    QFETCH(AnswerMode, mode);
    QFETCH(bool, requestStands);
    QFETCH(QString, atOnce);
    QFETCH(QString, afterTimers);
    QFETCH(bool, closed);
    Hall hall;
    // With no one connected, no one is asked, yet the athlete becomes the current one, as the
    // accept rows' "OK|Орлов Пётр|..." shows.
    if (requestStands)
        QCOMPARE(hall.server.requestMarks(1), 0); // nobody to ask yet
    // 2000 is the delay that the late mode uses.
    hall.server.setAnswerMode(mode, 2000);
    Station &s = hall.connect();
    if (!atOnce.isEmpty())
        QTRY_COMPARE(s.text(), atOnce);
    if (closed)
        QTRY_VERIFY(s.closed());
    // The short wait lets any extra bytes arrive, so take() proves nothing was sent beyond atOnce.
    QTest::qWait(50);
    QCOMPARE(s.take(), atOnce);
    QCOMPARE(hall.server.clients().isEmpty(), closed);
    if (closed)
        return;
    // A workstation not yet answered is sent nothing: it would take it for its answer.
    QCOMPARE(hall.server.sendGet(hall.idOf(0)), mode == AnswerMode::Accept);
    if (requestStands)
        QCOMPARE(hall.server.requestMarks(1), mode == AnswerMode::Accept ? 1 : 0);
    // "get" and the request run on with no separator, as the station receives them together.
    const QString sent =
        QStringLiteral("get") + (requestStands ? QStringLiteral("memberОрлов Пётр|4|Мужчины") : QString());
    if (mode == AnswerMode::Accept)
        QTRY_COMPARE(s.text(), sent);
    s.take();
    // One firing sends the late answer, with the standing request if there is one; the other modes
    // send nothing.
    hall.timers.fire();
    if (!afterTimers.isEmpty())
        QTRY_COMPARE(s.text(), afterTimers);
    QTest::qWait(50);
    QCOMPARE(s.take(), afterTimers);
    // Only the silent mode leaves the workstation unanswered; the refused one returned earlier.
    QCOMPARE(hall.server.clients().first().answered, mode != AnswerMode::Silent);
}

void TestPracticeServer::requestsToAllAndToChosen() {
    Hall hall;
    Station &a = hall.connect();
    Station &b = hall.connect();
    Station &c = hall.connect();
    QTRY_VERIFY(a.text() == "OK" && b.text() == "OK" && c.text() == "OK");
    a.take(), b.take(), c.take();
    QSignalSpy sent(&hall.server, &PracticeServer::requestSent);
    // The return value counts the workstations asked; each gets "member" and then the athlete's
    // three fields.
    QCOMPARE(hall.server.requestMarks(0), 3);
    const QString first = QStringLiteral("memberВолкова Дарья|0|Юниоры");
    QTRY_VERIFY(a.text() == first && b.text() == first && c.text() == first);
    a.take(), b.take(), c.take();
    // A list of ids limits the request to those workstations; only b is asked, for athlete 2.
    QCOMPARE(hall.server.requestMarks(2, {hall.idOf(1)}), 1);
    QTRY_COMPARE(b.text(), QStringLiteral("memberКим Анна|6|Дети"));
    b.take();
    // The last request sets the current athlete, even one sent to a single workstation.
    QCOMPARE(hall.server.currentAthlete(), 2);
    // requestNext fails once the current athlete is the last of the three.
    QVERIFY(!hall.server.requestNext()); // the end of the list
    QCOMPARE(hall.server.requestMarks(3), 0);
    QCOMPARE(hall.server.requestMarks(-1), 0);
    QTest::qWait(50);
    QVERIFY(a.received.isEmpty() && c.received.isEmpty());
    // The out-of-range calls emitted nothing, so only two signals came; the second carries athlete
    // 2 and one workstation asked.
    QCOMPARE(sent.size(), 2);
    QCOMPARE(sent.at(1).at(0).toInt(), 2);
    QCOMPARE(sent.at(1).at(1).toInt(), 1);
}

void TestPracticeServer::marksFillTheTable() {
    Hall hall;
    Station &a = hall.connect();
    Station &b = hall.connect();
    QTRY_VERIFY(!a.received.isEmpty() && !b.received.isEmpty());
    hall.server.requestMarks(0);
    QSignalSpy arrived(&hall.server, &PracticeServer::markArrived);
    // The steady clock moves 1200 ms after the request, which is what sinceRequestMs reports.
    hall.steady.now += 1200;
    // A keep-alive and the mark in one read, the other's mark in two.
    a.send("NoReplay" + markText("Волкова Дарья"));
    const QString other = markText("Волкова Дарья", "E2", "8,75", "Орлова Ирина");
    // left(9) cuts inside the mark value, "8,7" and then "5|...".
    b.send(other.left(9));
    QTest::qWait(30);
    b.send(other.mid(9));
    QTRY_COMPARE(arrived.size(), 2);
    const auto first = arrived.at(0).at(0).value<MarkArrival>();
    QCOMPARE(first.mark.judge, QStringLiteral("Соколова Елена"));
    QCOMPARE(first.mark.workstation, QStringLiteral("E1"));
    // The group comes from the athletes list, not from the mark.
    QCOMPARE(first.group, QStringLiteral("Юниоры"));
    QCOMPARE(first.outcome, MarkOutcome::New);
    QCOMPARE(first.sinceRequestMs, 1200);
    // The arrival time is the wall clock's, which is fake.
    QCOMPARE(first.at, hall.clock.current);
    const MarksTable &table = hall.server.marks();
    QCOMPARE(table.markCount(), 2);
    QCOMPARE(table.cell("Волкова Дарья", "E2")->judge, QStringLiteral("Орлова Ирина"));
    QCOMPARE(table.cell("Волкова Дарья", "E2")->mark, QStringLiteral("8,75"));
    // The workstation's judge and name come from its mark.
    const ClientInfo *info = hall.server.client(hall.idOf(1));
    QCOMPARE(info->judge, QStringLiteral("Орлова Ирина"));
    QCOMPARE(info->workstation, QStringLiteral("E2"));
    QVERIFY(info->markedCurrent);
    QVERIFY(hall.server.everyLiveHasMarked());
    // A mark for an athlete not in the list still shows, without a group; it is no mark for the current one.
    hall.server.requestMarks(1);
    a.send(markText("Гость"));
    QTRY_COMPARE(arrived.size(), 3);
    const auto guest = arrived.at(2).at(0).value<MarkArrival>();
    QCOMPARE(guest.group, QString());
    // -1 means the mark was not for the current athlete, so it gives no time since the request.
    QCOMPARE(guest.sinceRequestMs, -1);
    // The new request cleared markedCurrent, and the guest's mark did not set it again.
    QVERIFY(!hall.server.client(hall.idOf(0))->markedCurrent);
}

void TestPracticeServer::resentMarkOnANewConnectionCountsOnce() {
    Hall hall;
    Station &a = hall.connect();
    hall.server.requestMarks(0);
    QSignalSpy arrived(&hall.server, &PracticeServer::markArrived);
    a.send(markText("Волкова Дарья"));
    QTRY_COMPARE(arrived.size(), 1);
    // abort drops the link with nothing sent, as a workstation that loses its connection.
    a.socket.abort();
    QTRY_VERIFY(hall.server.clients().isEmpty());
    // The workstation comes back and its outbox sends the mark again.
    Station &again = hall.connect();
    // The new connection's answer carries the request that still stands.
    QTRY_COMPARE(again.text(), QStringLiteral("OK|Волкова Дарья|0|Юниоры"));
    again.take();
    again.send("NoReplay" + markText("Волкова Дарья"));
    QTRY_COMPARE(arrived.size(), 2);
    QCOMPARE(arrived.at(1).at(0).value<MarkArrival>().outcome, MarkOutcome::Duplicate);
    QCOMPARE(hall.server.marks().markCount(), 1);
    QCOMPARE(hall.server.marks().duplicateCount(), 1);
    // The cell now names the new connection, idOf(0) being the only client left.
    QCOMPARE(hall.server.marks().cell("Волкова Дарья", "E1")->client, hall.idOf(0));
    // It was asked on its new connection, so its mark counts for the current athlete.
    QVERIFY(hall.server.everyLiveHasMarked());
}

void TestPracticeServer::silentAndLiveAgain() {
    Hall hall;
    Station &a = hall.connect();
    Station &b = hall.connect();
    // Both workstations' last sign of life was at connection, with the steady clock at 0.
    QSignalSpy changed(&hall.server, &PracticeServer::clientsChanged);
    hall.pass(PracticeServer::kSilentAfterMs - 1);
    QVERIFY(hall.server.clients().at(0).live);
    // Garbage is no sign of life.
    a.send("\x01\x02\x03");
    // Every garbage character is counted, 3 here, but none of them counts as a sign of life.
    QTRY_VERIFY(hall.server.garbageCharacters() == 3);
    // One more ms reaches kSilentAfterMs for both at once.
    hall.pass(1);
    QVERIFY(!hall.server.clients().at(0).live);
    QVERIFY(!hall.server.clients().at(1).live);
    QVERIFY(!changed.isEmpty());
    a.send("NoReplay");
    // A keep-alive makes a live again; b stays silent.
    QTRY_VERIFY(hall.server.clients().at(0).live);
    QVERIFY(!hall.server.clients().at(1).live);
    // A silent workstation is no reason to wait for its mark.
    hall.server.requestMarks(0);
    a.send(markText("Волкова Дарья"));
    QTRY_VERIFY(hall.server.everyLiveHasMarked());
    // Silent for long, it is closed: it has long since come back on a new connection.
    const int second = hall.idOf(1);
    // b was last heard at 0 and the clock is at kSilentAfterMs, so this pass leaves it 1 ms short
    // of kCloseSilentAfterMs.
    hall.pass(PracticeServer::kCloseSilentAfterMs - PracticeServer::kSilentAfterMs - 1);
    QCOMPARE(hall.server.clients().size(), 2);
    hall.pass(1);
    QCOMPARE(hall.server.clients().size(), 1);
    QVERIFY(!hall.server.client(second));
    QTRY_VERIFY(b.closed());
    // a was last heard at kSilentAfterMs, so this pass makes its silence exactly
    // kCloseSilentAfterMs and it is closed as well.
    hall.pass(PracticeServer::kSilentAfterMs);
    QCOMPARE(hall.server.clients().size(), 0);
}

void TestPracticeServer::garbageDisturbsNoOther() {
    Hall hall;
    Station &hostile = hall.connect();
    Station &judge = hall.connect();
    hall.server.requestMarks(0);
    QSignalSpy arrived(&hall.server, &PracticeServer::markArrived);
    // A flood, a mark's beginning that never ends and a forged mark split by garbage.
    hostile.send(QString(100000, QLatin1Char('z')));
    // The 8 characters "mark9|1|" begin a mark that the server holds.
    hostile.send(QStringLiteral("mark9|1|"));
    judge.send("NoReplay" + markText("Волкова Дарья"));
    QTRY_COMPARE(arrived.size(), 1);
    // The only mark is the judge's, from the second client.
    QCOMPARE(arrived.at(0).at(0).value<MarkArrival>().client, hall.idOf(1));
    hall.timers.fire(); // the hostile client's held beginning is passed over
    hostile.send(QStringLiteral("NoReplay"));
    // The held beginning was counted as garbage too: 100000 plus its 8 characters.
    QTRY_VERIFY(hall.server.garbageCharacters() == 100000 + 8);
    QCOMPARE(arrived.size(), 1);
    QCOMPARE(hall.server.marks().markCount(), 1);
    // Garbage alone does not get a client dropped.
    QCOMPARE(hall.server.clients().size(), 2);
}

void TestPracticeServer::messagesFromTheJudges() {
    Hall hall;
    Station &a = hall.connect();
    QSignalSpy arrived(&hall.server, &PracticeServer::messageArrived);
    // The first message has no end within its own send, so only the keep-alive that opens the next
    // send, or the end of the bytes read, closes it.
    a.send(QStringLiteral("NoReplaymsgСообщение от Соколова Елена E1:\r\rНет табло"));
    a.send(QStringLiteral("NoReplayMailToMainСообщение от Соколова Елена E1:\r\rПерерыв?NoReplay"));
    QTRY_COMPARE(arrived.size(), 2);
    QCOMPARE(hall.server.messages().size(), 2);
    QCOMPARE(hall.server.messages().at(0).kind, ClientKind::ToSecretary);
    QCOMPARE(hall.server.messages().at(0).text,
             QStringLiteral("Сообщение от Соколова Елена E1:\r\rНет табло"));
    QCOMPARE(hall.server.messages().at(1).kind, ClientKind::ToChiefJudge);
    QCOMPARE(hall.server.messages().at(1).client, hall.idOf(0));
    // The sender comes from the header, what lies between "Сообщение от " and the colon.
    QCOMPARE(hall.server.clients().at(0).sender, QStringLiteral("Соколова Елена E1"));
}

void TestPracticeServer::noticesAndDrop() {
    Hall hall;
    Station &a = hall.connect();
    Station &b = hall.connect();
    // The comma operator sets the silent mode first, so only the third workstation goes
    // unanswered.
    Station &late = (hall.server.setAnswerMode(AnswerMode::Silent), hall.connect());
    QTRY_VERIFY(a.text() == "OK" && b.text() == "OK");
    a.take(), b.take();
    QVERIFY(hall.server.sendGet(hall.idOf(0)));
    QVERIFY(hall.server.sendErrField(hall.idOf(1)));
    QVERIFY(!hall.server.sendGet(hall.idOf(2))); // not answered
    // An unknown id is refused as well.
    QVERIFY(!hall.server.sendGet(999));
    QTRY_COMPARE(a.text(), QStringLiteral("get"));
    a.take();
    QTRY_COMPARE(b.text(), QStringLiteral("errField"));
    b.take();
    // Only the two answered workstations get the message; its count is the return value.
    QCOMPARE(hall.server.messageToAll(QStringLiteral("Перерыв 10 минут")), 2);
    QTRY_COMPARE(a.text(), QStringLiteral("msgПерерыв 10 минут"));
    a.take();
    QTRY_COMPARE(b.text(), QStringLiteral("msgПерерыв 10 минут"));
    b.take();
    hall.server.dropClient(hall.idOf(0));
    QTRY_VERIFY(a.closed());
    QCOMPARE(hall.server.clients().size(), 2);
    QVERIFY(!b.closed());
    // The unanswered workstation was sent nothing at all.
    QVERIFY(late.received.isEmpty());
}

void TestPracticeServer::automaticAsksForTheNext() {
    Hall hall;
    Station &a = hall.connect();
    Station &b = hall.connect();
    QTRY_VERIFY(!a.received.isEmpty() && !b.received.isEmpty());
    // In automatic mode the next athlete is asked once every live workstation has marked the
    // current one.
    hall.server.setAutomatic(true);
    hall.server.requestMarks(0);
    QTRY_VERIFY(a.text().endsWith("Юниоры") && b.text().endsWith("Юниоры"));
    a.take(), b.take();
    a.send(markText("Волкова Дарья", "E1"));
    // One of the two marks is not enough; the current athlete stays 0.
    QTest::qWait(100);
    QCOMPARE(hall.server.currentAthlete(), 0);
    b.send(markText("Волкова Дарья", "E2"));
    QTRY_COMPARE(hall.server.currentAthlete(), 1);
    QTRY_COMPARE(a.text(), QStringLiteral("memberОрлов Пётр|4|Мужчины"));
    a.take();
    // A workstation gone silent is not waited for.
    a.send(markText("Орлов Пётр", "E1"));
    QTRY_VERIFY(hall.server.client(hall.idOf(0))->markedCurrent);
    // b has said nothing since its mark at steady time 0, so after this move it is silent, but
    // only once the timers look.
    hall.steady.now += PracticeServer::kSilentAfterMs;
    QSignalSpy arrived(&hall.server, &PracticeServer::markArrived);
    a.send("NoReplay" + markText("Орлов Пётр", "E1")); // its outbox sends it again
    QTRY_COMPARE(arrived.size(), 1);
    // The resent copy alone changes nothing: silence is found only when the timers fire.
    QCOMPARE(hall.server.currentAthlete(), 1);
    hall.timers.fire();
    // With b now silent, a's mark is every live workstation's mark, so athlete 2 is asked.
    QCOMPARE(hall.server.currentAthlete(), 2);
}

void TestPracticeServer::stopTellsEveryone() {
    Hall hall;
    Station &a = hall.connect();
    Station &b = hall.connect();
    hall.server.setAnswerMode(AnswerMode::Silent);
    Station &unanswered = hall.connect();
    QTRY_VERIFY(a.text() == "OK" && b.text() == "OK");
    a.take(), b.take();
    hall.server.stop();
    QTRY_VERIFY(a.closed() && b.closed() && unanswered.closed());
    // Answered workstations get "SrvCanceled" before they are closed; the unanswered one gets
    // nothing.
    QCOMPARE(a.text(), QStringLiteral("SrvCanceled"));
    QCOMPARE(b.text(), QStringLiteral("SrvCanceled"));
    QVERIFY(unanswered.received.isEmpty());
    QVERIFY(!hall.server.isListening());
    QVERIFY(hall.server.clients().isEmpty());
}

void TestPracticeServer::portInUseIsTold() {
    Hall hall;
    FakeTimers timers;
    FakeSteadyClock steady;
    FakeClock clock;
    PracticeServer second(timers, steady, clock);
    QString error;
    QVERIFY(!second.listen(QHostAddress::LocalHost, hall.server.port(), &error));
    QVERIFY(!error.isEmpty());
    // A failed listen leaves no timer running.
    QVERIFY(!timers.anyRunning());
}

namespace {

// A script run against a server of its own, on the test's timers.
struct ScriptRun {
    FakeTimers timers;
    FakeSteadyClock steady;
    FakeClock clock;
    PracticeServer server{timers, steady, clock};
    QStringList lines;
    // Stays -1 until the runner reports finished.
    int exitCode = -1;
    // The runner reports each event as a tab-separated line, its first field being the kind.
    ScriptRunner runner{server, timers, steady, [this](const QString &line) { lines << line; }};
    ScriptRun() {
        QObject::connect(&runner, &ScriptRunner::finished, &runner, [this](int code) { exitCode = code; });
    }
    void start(const QString &text, const QString &folder = QString()) {
        runner.start(parseScript(text, folder));
    }
    // One poll of the runner (and every other timer).
    void poll(qint64 ms = ScriptRunner::kPollMs) {
        steady.now += ms;
        timers.fire();
    }
    // Lines whose first tab-separated field is word, such as "mark" or "skipped".
    QStringList starting(const QString &word) const {
        QStringList found;
        for (const QString &line : lines) {
            if (line.section('\t', 0, 0) == word)
                found << line;
        }
        return found;
    }
};

} // namespace

void TestPracticeServer::scriptAnswerSteps_data() {
    QTest::addColumn<QString>("step");
    QTest::addColumn<AnswerMode>("mode");
    QTest::addColumn<int>("lateMs");
    QTest::addRow("ok") << "answer ok" << AnswerMode::Accept << 0;
    QTest::addRow("no") << "answer no" << AnswerMode::Refuse << 0;
    QTest::addRow("late") << "answer late 2500" << AnswerMode::Late << 2500;
    QTest::addRow("none") << "answer none" << AnswerMode::Silent << 0;
}

void TestPracticeServer::scriptAnswerSteps() {
    QFETCH(QString, step);
    QFETCH(AnswerMode, mode);
    QFETCH(int, lateMs);
    ScriptRun run;
    // Late with 7 ms matches no row, so each row's step is seen to set both the mode and the
    // delay.
    run.server.setAnswerMode(AnswerMode::Late, 7); // none of the rows
    run.start(step);
    // One poll runs the single step and ends the script, with "done" as its only line.
    run.poll();
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(run.server.answerMode(), mode);
    QCOMPARE(run.server.lateMs(), lateMs);
    QCOMPARE(run.lines, QStringList{"done"});
}

void TestPracticeServer::scriptRunsAPractice() {
    QTemporaryDir folder;
    QFile list(folder.filePath("list.csv"));
    QVERIFY(list.open(QIODevice::WriteOnly));
    list.write(QStringLiteral("Спортсмен;Вид;Группа\nОрлов Пётр;4;Мужчины\nБез вида;;Дети\n").toUtf8());
    list.close();
    ScriptRun run;
    run.start(QStringLiteral("listen 0\n"
                             "athlete Волкова Дарья;Художественная гимнастика;Юниоры\n"
                             "athletes list.csv\n"
                             "wait-clients 2\n"
                             "request\n"
                             "wait-marks\n"
                             "message Спасибо\n"
                             "wait 1000\n"
                             "stop\n"),
              folder.path());
    // The first poll runs the steps up to wait-clients: listening, the athlete, and the file,
    // which adds Орлов Пётр, makes two athletes.
    run.poll();
    QVERIFY(run.server.isListening());
    QCOMPARE(run.lines.first(), QStringLiteral("listening\t") + QString::number(run.server.port()));
    QCOMPARE(run.starting("skipped"),
             QStringList{"skipped\t" + list.fileName() + "\t3\tнеизвестный вид спорта «»"});
    QCOMPARE(run.server.athletes().size(), 2);
    // Waits for two workstations.
    std::vector<std::unique_ptr<Station>> stations;
    for (int i = 0; i < 2; ++i) {
        stations.push_back(std::make_unique<Station>());
        QVERIFY(stations.back()->connectTo(run.server.port()));
        run.poll();
        // With one workstation the wait goes on, so no request is made yet.
        QVERIFY(run.starting("request").isEmpty());
        QTRY_VERIFY(stations.back()->text() == "OK");
        stations.back()->take();
    }
    run.poll();
    QCOMPARE(run.starting("client").size(), 2);
    // The request line names the athlete and how many workstations were asked.
    QCOMPARE(run.starting("request"), QStringList{"request\tВолкова Дарья\t2"});
    for (auto &s : stations) {
        QTRY_COMPARE(s->text(), QStringLiteral("memberВолкова Дарья|0|Юниоры"));
        s->take();
    }
    // Waits for both marks.
    stations.at(0)->send(markText("Волкова Дарья", "E1"));
    QTRY_COMPARE(run.starting("mark").size(), 1);
    run.poll();
    // One mark of two keeps wait-marks waiting, so no message is sent.
    QVERIFY(run.starting("message").isEmpty());
    QVERIFY(stations.at(0)->received.isEmpty());
    stations.at(1)->send(markText("Волкова Дарья", "E2", "8,00", "Орлова Ирина"));
    QTRY_COMPARE(run.starting("mark").size(), 2);
    // The mark line lists athlete, group, workstation, judge, mark, outcome and the time since the
    // request: the request went out one poll earlier, so that is kPollMs.
    QCOMPARE(run.starting("mark").at(1),
             QStringLiteral("mark\tВолкова Дарья\tЮниоры\tE2\tОрлова Ирина\t8,00\tnew\t") +
                 QString::number(ScriptRunner::kPollMs));
    // This poll ends wait-marks, sends the message and starts the 1000 ms wait.
    run.poll();
    for (auto &s : stations)
        QTRY_COMPARE(s->text(), QStringLiteral("msgСпасибо"));
    // The wait, then the stop.
    run.poll(999);
    QCOMPARE(run.exitCode, -1);
    run.poll(1);
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(run.lines.last(), QStringLiteral("done"));
    QVERIFY(!run.server.isListening());
    for (auto &s : stations)
        QTRY_VERIFY(s->closed() && s->text().endsWith("SrvCanceled"));
    // Each closed workstation is reported on its own "closed" line.
    QCOMPARE(run.starting("closed").size(), 2);
}

void TestPracticeServer::scriptErrors() {
    {
        ScriptRun run;
        // One 5 ms poll ends the wait and then fails the request, as no athlete is loaded.
        run.start(QStringLiteral("wait 5\nrequest"));
        run.poll(5);
        QCOMPARE(run.exitCode, 1);
        QCOMPARE(run.lines, QStringList{"error\tline 2: no athlete left"});
    }
    {
        ScriptRun run;
        run.start(QStringLiteral("listen 0\nwait-clients 1\nstop"));
        run.poll(); // listens, and begins to wait
        // wait-clients gives up after kWaitLimitMs, counted from the poll that began it.
        run.poll(ScriptRunner::kWaitLimitMs - 1);
        QCOMPARE(run.exitCode, -1);
        run.poll(1);
        QCOMPARE(run.exitCode, 1);
        QCOMPARE(run.lines.last(), QStringLiteral("error\tline 2: waited in vain"));
    }
    {
        ScriptRun run;
        run.start(QStringLiteral("athletes /nonexistent/list.csv"));
        run.poll();
        QCOMPARE(run.exitCode, 1);
        // The error line starts with the path; the rest gives why it could not be read.
        QVERIFY(run.lines.last().startsWith("error\t/nonexistent/list.csv: "));
    }
    {
        Hall hall;
        ScriptRun run;
        // The port is already taken by the hall's server, so listen fails.
        run.start(QStringLiteral("listen ") + QString::number(hall.server.port()));
        run.poll();
        QCOMPARE(run.exitCode, 1);
        QVERIFY(run.lines.last().startsWith("error\tcannot listen on port " +
                                            QString::number(hall.server.port())));
    }
    {
        ScriptRun run;
        run.start(QStringLiteral("bogus"));
        // A parse error ends the run at start, with no poll.
        QCOMPARE(run.exitCode, 1);
        QCOMPARE(run.lines, QStringList{"error\tline 1: unknown step \"bogus\""});
    }
}

void TestPracticeServer::athletesListEdits() {
    Hall hall;
    QSignalSpy changed(&hall.server, &PracticeServer::athletesChanged);
    // A rejected athlete gets its reason back and changes nothing; a valid one gets an empty text.
    QCOMPARE(hall.server.addAthlete({"", 0, "Дети"}), QStringLiteral("не указано имя спортсмена"));
    QCOMPARE(hall.server.addAthlete({"Ли Мэй", 7, "Дети"}), QStringLiteral("неизвестный вид спорта"));
    QCOMPARE(hall.server.addAthlete({"Ли Мэй", -1, "Дети"}), QStringLiteral("неизвестный вид спорта"));
    QCOMPARE(changed.size(), 0);
    QCOMPARE(hall.server.addAthlete({"Ли Мэй", 6, "Дети"}), QString());
    // Three from kAthletes and Ли Мэй make four.
    QCOMPARE(hall.server.athletes().size(), 4);
    hall.server.requestMarks(2); // Ким Анна
    // Out-of-range indices are ignored, so the only change signal so far is the add.
    hall.server.removeAthlete(4);
    hall.server.removeAthlete(-1);
    QCOMPARE(hall.server.athletes().size(), 4);
    QCOMPARE(changed.size(), 1);
    // The request stays with its athlete.
    hall.server.removeAthlete(3);
    QCOMPARE(hall.server.currentAthlete(), 2);
    hall.server.removeAthlete(0);
    QCOMPARE(hall.server.currentAthlete(), 1);
    QCOMPARE(hall.server.athletes().at(1).name, QStringLiteral("Ким Анна"));
    hall.server.removeAthlete(1);
    QCOMPARE(hall.server.currentAthlete(), -1);
    QCOMPARE(hall.server.athletes().size(), 1);
    hall.server.setAthletes(kAthletes);
    QCOMPARE(hall.server.currentAthlete(), -1);
    // One add, three removals and setAthletes made five signals; setAthletes leaves no current
    // athlete.
    QCOMPARE(changed.size(), 5);
}

// The tests need an event loop but no GUI.
QTEST_GUILESS_MAIN(TestPracticeServer)
#include "tst_practice_server.moc"
