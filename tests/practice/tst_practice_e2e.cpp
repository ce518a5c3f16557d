// A practice run without a person: the practice server's program runs a
// script, three workstations, each assembled as the program assembles it with
// a real socket, connect to it over loopback, get the request, key their
// marks and send them; what the server writes is read back.

#include "FakeMessageBoxes.h"
#include "NetworkNamespace.h"
#include "TestEnvironment.h"
#include "form/frmClient.h"
#include "link/Connection.h"
#include "link/Link.h"
#include "link/LinkTexts.h"
#include "platform/TcpClientSocket.h"
#include "platform/Windows1251.h"
#include "workstation/Assembly.h"

#include <QProcess>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <memory>

using namespace velmora;
using namespace velmora::test;
using namespace velmora::linktext;

namespace {

// Start of the warning each workstation must show for a request; the athlete's name is appended to
// it.
const QString kRequestBox = QStringLiteral("Запрос от Секретаря\r\rПрошу прислать оценки ");
// One second of a workstation's time every few milliseconds of real time.
constexpr int kTickMs = 25;

// One workstation, assembled as the program assembles it.
struct Workstation {
    // Supplies the services, settings, fake steady clock, fake timers and message boxes that the
    // assembly runs on.
    TestEnvironment env;
    TcpClientSocket socket;
    frmClient form;
    std::unique_ptr<Assembly> workstation;
    QTimer pump;

    // The settings point the workstation at localhost and give it this judge, with
    // workstationIndex as the Judge value (the tests pass 6 to 8). Every 25 ms of real time the
    // pump moves the fake steady clock on by Connection::kTickMs and fires the fake timers.
    Workstation(const QString &judge, int workstationIndex) {
        env.services.socket = &socket;
        env.settings.values = {{QStringLiteral("Server"), QStringLiteral("localhost")},
                               {QStringLiteral("JudgeName"), judge},
                               {QStringLiteral("Sports"), QStringLiteral("0")},
                               {QStringLiteral("Judge"), QString::number(workstationIndex)}};
        // Created only after the real socket and the settings are in env, whose services it is
        // given.
        workstation = std::make_unique<Assembly>(form, env.services);
        pump.setInterval(kTickMs);
        QObject::connect(&pump, &QTimer::timeout, &form, [this] {
            env.steadyClock.now += Connection::kTickMs;
            env.timers.fire();
        });
    }
    // Runs before any member is destroyed, while the form and socket still exist.
    ~Workstation() { workstation->closeWithoutQuestion(); }
    // Returns false when the assembly fails to start, and only then skips the rest. The port is
    // set and the pump started only after a successful start.
    bool start(quint16 port) {
        if (!workstation->start())
            return false;
        socket.setRemotePort(port);
        pump.start();
        return true;
    }
    bool connected() const { return workstation->link()->session().connected; }
    // Clicks each key as an index into Command3, in order, then Command1 to send. The first test
    // expects keys 9, 10, 5 to arrive as 9,50.
    void keyAndSend(std::initializer_list<int> keys) {
        for (int key : keys)
            form.Command3[static_cast<size_t>(key)]->click();
        form.Command1->click();
    }
};

// The practice server's program running a script, its output read line by line.
struct PracticeRun {
    QTemporaryDir folder;
    QProcess process;
    QStringList lines;
    QByteArray partial;

    // Writes the script to practice.txt in a temporary folder and starts the program with --script
    // and that path. Its stderr goes to the test's own stderr.
    bool start(const QString &script) {
        QFile file(folder.filePath(QStringLiteral("practice.txt")));
        if (!file.open(QIODevice::WriteOnly) || file.write(script.toUtf8()) < 0)
            return false;
        file.close();
        QObject::connect(&process, &QProcess::readyReadStandardOutput, &process, [this] {
            partial += process.readAllStandardOutput();
            // Output comes in arbitrary chunks: each complete line is moved into lines, and any
            // unfinished tail waits in partial until its newline arrives.
            qsizetype end;
            while ((end = partial.indexOf('\n')) >= 0) {
                lines << QString::fromUtf8(partial.left(end));
                partial.remove(0, end + 1);
            }
        });
        process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process.start(QStringLiteral(VELMORA_PRACTICE_PROGRAM),
                      {QStringLiteral("--script"), file.fileName()});
        return process.waitForStarted(10000);
    }
    // Waits up to 10 s for a line whose first tab field is listening, then returns its second
    // field as the port. A return of 0 means no such line came, and the tests treat that as a
    // failure.
    quint16 port() {
        if (!QTest::qWaitFor([&] { return !linesStarting("listening").isEmpty(); }, 10000))
            return 0;
        return static_cast<quint16>(linesStarting("listening").first().section('\t', 1, 1).toUInt());
    }
    // Compares the whole first tab field, so a word matches only lines of exactly that kind.
    QStringList linesStarting(const QString &word) const {
        QStringList found;
        for (const QString &line : lines) {
            if (line.section('\t', 0, 0) == word)
                found << line;
        }
        return found;
    }
    // Kills a server that is still running, for example after a failed check, and waits up to 5 s
    // for it to end.
    ~PracticeRun() {
        if (process.state() != QProcess::NotRunning) {
            process.kill();
            process.waitForFinished(5000);
        }
    }
};

// A mark line without its time: athlete, group, workstation, judge, mark, outcome.
QStringList marksSeen(const QStringList &lines) {
    // Fields 1 to 6 leave out field 0, the time. Sorting makes the comparison independent of the
    // order in which the marks arrived.
    QStringList marks;
    for (const QString &line : lines)
        marks << line.section('\t', 1, 6);
    marks.sort();
    return marks;
}

} // namespace

class TestPracticeEndToEnd : public QObject {
    Q_OBJECT
public:
    // Qt Test calls this before the application object exists. The second test skips when entering
    // the namespace failed.
    static void initMain() { NetworkNamespace::enter(); }

private slots:
    void threeWorkstationsAndAHostileClient();
    void cutIsShownAndTheWaitingMarkArrivesOnce();
};

// The server waits for four clients, the three stations and the hostile one, before it sends the
// request, so its request line reports 4.
void TestPracticeEndToEnd::threeWorkstationsAndAHostileClient() {
    PracticeRun run;
    QVERIFY(run.start(QStringLiteral("listen 0\n"
                                     "athlete Волкова Дарья;Художественная гимнастика;Юниоры\n"
                                     "athlete Орлов Пётр;0;Мужчины\n"
                                     "wait-clients 4\n"
                                     "request\n"
                                     "wait-marks 3\n"
                                     // A read that comes within a second of a request
                                     // may still be taken for the rest of its group.
                                     "wait 1500\n"
                                     "message Спасибо, оценки получены\n"
                                     "wait 100\n"
                                     "stop\n")));
    const quint16 port = run.port();
    QVERIFY(port != 0);

    // A client that sends garbage, marks cut short and a flood, and stays connected.
    QTcpSocket hostile;
    hostile.connectToHost(QHostAddress::LocalHost, port);
    QVERIFY(hostile.waitForConnected(5000));
    QTimer garbage;
    QObject::connect(&garbage, &QTimer::timeout, &hostile, [&hostile] {
        // Every 20 ms the hostile client sends junk bytes and unfinished mark-like data; only the
        // three stations' marks may appear as mark lines.
        hostile.write(QByteArray(3000, '\x01') + "mark1|9,5GET / HTTP/1.1\r\n");
        hostile.write("markX" + cp1251::encode(QStringLiteral("Волкова Дарья E9")) + "mark1|");
    });
    garbage.start(20);

    const QStringList judges = {QStringLiteral("Соколова Елена"), QStringLiteral("Орлова Ирина"),
                                QStringLiteral("Петров Иван")};
    std::vector<std::unique_ptr<Workstation>> stations;
    for (int i = 0; i < 3; ++i) {
        stations.push_back(std::make_unique<Workstation>(judges.at(i), 6 + i)); // E1, E2, E3
        // Each warning is expected before the station starts, so it is ready to be matched when
        // the request arrives.
        stations.back()->env.boxes.expectWarning(kRequestBox + QStringLiteral("Волкова Дарья"));
        QVERIFY(stations.back()->start(port));
    }
    for (auto &s : stations)
        QTRY_VERIFY_WITH_TIMEOUT(s->connected(), 10000);
    for (auto &s : stations)
        QTRY_VERIFY_WITH_TIMEOUT(s->env.boxes.allShown(), 10000);
    // Keyed only after every station has shown its request warning.
    stations.at(0)->keyAndSend({9, 10, 5});
    stations.at(1)->keyAndSend({8, 10, 7, 5});
    stations.at(2)->keyAndSend({9});
    // The server's message to all, then its stop.
    for (auto &s : stations)
        s->env.boxes.expectInformation(QStringLiteral("Спасибо, оценки получены"));
    // The script's stop ends the server, and the server writes done as its last line.
    QTRY_VERIFY_WITH_TIMEOUT(run.process.state() == QProcess::NotRunning, 30000);
    garbage.stop();
    QCOMPARE(run.process.exitCode(), 0);
    QCOMPARE(run.lines.last(), QStringLiteral("done"));
    QCOMPARE(run.linesStarting("request"), QStringList{QStringLiteral("request\tВолкова Дарья\t4")});
    QCOMPARE(marksSeen(run.linesStarting("mark")),
             (QStringList{"Волкова Дарья\tЮниоры\tE1\tСоколова Елена\t9,50\tnew",
                          "Волкова Дарья\tЮниоры\tE2\tОрлова Ирина\t8,75\tnew",
                          "Волкова Дарья\tЮниоры\tE3\tПетров Иван\t9,00\tnew"}));
    for (auto &s : stations)
        QTRY_VERIFY2(s->env.boxes.allShown(), qPrintable(s->env.boxes.texts().join(" / ")));
    // The stop ended every connection: the workstations show it.
    for (auto &s : stations)
        QTRY_COMPARE(s->form.Label6->text(), kIndicatorDown);
    QCOMPARE(hostile.state(), QAbstractSocket::UnconnectedState);
}

// Needs the network namespace, where cut and heal can stop and restore traffic on the port.
// Without it, the test is skipped and the reason is given.
void TestPracticeEndToEnd::cutIsShownAndTheWaitingMarkArrivesOnce() {
    if (!NetworkNamespace::entered())
        QSKIP(qPrintable(NetworkNamespace::whyNot()));
    PracticeRun run;
    QVERIFY(run.start(QStringLiteral("listen 0\n"
                                     "athlete Волкова Дарья;0;Юниоры\n"
                                     "wait-clients 1\n"
                                     "request\n"
                                     "wait-marks 1\n"
                                     "wait 1000\n"
                                     "stop\n")));
    const quint16 port = run.port();
    QVERIFY(port != 0);
    Workstation station(QStringLiteral("Соколова Елена"), 6);
    station.env.boxes.expectWarning(kRequestBox + QStringLiteral("Волкова Дарья"));
    QVERIFY(station.start(port));
    QTRY_VERIFY_WITH_TIMEOUT(station.env.boxes.allShown(), 10000);
    QTRY_VERIFY(!run.linesStarting("client").isEmpty());
    // The second field of the first client line is the server's id for this connection; the silent
    // and live lines are checked against it.
    const QString id = run.linesStarting("client").first().section('\t', 1, 1);

    QString error;
    QVERIFY2(NetworkNamespace::cut(port, &error), qPrintable(error));
    // The mark is keyed while the link is cut, so it can reach the server only after the heal, and
    // the next checks require that it arrives exactly once.
    station.keyAndSend({9, 10, 5});
    QElapsedTimer cut;
    cut.start();
    // Shown gone within five seconds of the cut.
    QTRY_VERIFY_WITH_TIMEOUT(run.lines.contains(QStringLiteral("silent\t") + id), 5000);
    QVERIFY(cut.elapsed() < 5000);
    QVERIFY(run.linesStarting("mark").isEmpty());
    QVERIFY2(NetworkNamespace::heal(port, &error), qPrintable(error));
    // Back after the heal, on the same connection or a new one, and its mark comes once.
    QTRY_VERIFY_WITH_TIMEOUT(!run.linesStarting("mark").isEmpty(), 20000);
    QTRY_VERIFY_WITH_TIMEOUT(run.process.state() == QProcess::NotRunning, 30000);
    QCOMPARE(run.process.exitCode(), 0);
    QCOMPARE(marksSeen(run.linesStarting("mark")),
             QStringList{"Волкова Дарья\tЮниоры\tE1\tСоколова Елена\t9,50\tnew"});
    // Either the server saw this connection come back live, or a second client line shows that the
    // station reconnected.
    QVERIFY(run.lines.contains(QStringLiteral("live\t") + id) || run.linesStarting("client").size() > 1);
}

QTEST_MAIN(TestPracticeEndToEnd)
#include "tst_practice_e2e.moc"
