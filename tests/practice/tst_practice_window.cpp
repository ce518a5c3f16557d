// The practice server's window on a server of the test's: what it shows of
// the workstations and the marks, and what its commands ask of the server.

#include "Fakes.h"
#include "platform/Windows1251.h"
#include "practice/PracticeWindow.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QStatusBar>
#include <QTableWidget>
#include <QTcpSocket>
#include <QTest>

using namespace velmora;
using namespace velmora::practice;
using velmora::test::FakeClock;
using velmora::test::FakeSteadyClock;
using velmora::test::FakeTimers;

namespace {

// One practice server and its window, driven by fake timers and clocks, with a real socket acting
// as a workstation; members are built in declaration order, so the fakes exist before the server
// and the server before the window.
struct Practice {
    FakeTimers timers;
    FakeSteadyClock steady;
    FakeClock clock;
    PracticeServer server{timers, steady, clock};
    PracticeWindow window{server};
    QTcpSocket station;
    QByteArray received;

    Practice() {
        server.setAthletes(
            {{"Волкова Дарья", 0, "Юниоры"}, {"Орлов Пётр", 4, "Мужчины"}, {"Ким Анна", 6, "Дети"}});
        // Port 0 lets the system pick a free loopback port, which connectStation reads back
        // through server.port().
        if (!server.listen(QHostAddress::LocalHost, 0))
            qFatal("cannot listen");
        // Each arrival is appended, so a test compares everything received so far and clears it to
        // start afresh.
        QObject::connect(&station, &QTcpSocket::readyRead, &station,
                         [this] { received += station.readAll(); });
    }
    bool connectStation() {
        station.connectToHost(QHostAddress::LocalHost, server.port());
        // The connection counts only once the server has answered "OK" and the clients table shows
        // one workstation; each wait gives up after five seconds.
        return station.waitForConnected(5000) &&
               QTest::qWaitFor([this] { return received == "OK" && table("clients")->rowCount() == 1; },
                               5000);
    }
    void send(const QString &text) {
        station.write(cp1251::encode(text));
        station.flush();
    }
    template <typename T = QWidget> T *find(const char *name) const { return window.findChild<T *>(name); }
    QTableWidget *table(const char *name) const { return find<QTableWidget>(name); }
};

} // namespace

class TestPracticeWindow : public QObject {
    Q_OBJECT
private slots:
    void showsWorkstationsAndMarks();
    void theNextAthleteStandsReady();
    void answerModeChosen();
    void requestToChosenWorkstationsNeedsAChoice();
    void anAthleteWithoutANameIsNotAdded();
};

void TestPracticeWindow::showsWorkstationsAndMarks() {
    Practice p;
    QVERIFY(p.connectStation());
    QTableWidget *clients = p.table("clients");
    QCOMPARE(clients->item(0, 2)->text(), QStringLiteral("на связи"));
    p.server.requestMarks(0);
    // The mark follows a request for athlete 0 and is expected in that athlete's row; the copy
    // with the keep-alive prefix is counted as one repeat rather than added as a second mark.
    p.send("mark6|9,50|Соколова Елена|Волкова Дарья|E1|");
    p.send("NoReplaymark6|9,50|Соколова Елена|Волкова Дарья|E1|");
    QTableWidget *marks = p.table("marks");
    // QTRY_VERIFY spins the event loop until the server has read both messages.
    QTRY_VERIFY(marks->item(0, 0) && marks->item(0, 0)->text().contains("повтор ×1"));
    // The cell holds four lines: the mark, the judge, the time and the repeat count.
    QCOMPARE(marks->item(0, 0)->text(), QStringLiteral("9,50\nСоколова Елена\n10:30:00\nповтор ×1"));
    QCOMPARE(marks->horizontalHeaderItem(0)->text(), QStringLiteral("E1"));
    QCOMPARE(marks->verticalHeaderItem(0)->text(), QStringLiteral("Волкова Дарья (Юниоры)"));
    QCOMPARE(clients->item(0, 3)->text(), QStringLiteral("Соколова Елена"));
    QCOMPARE(clients->item(0, 4)->text(), QStringLiteral("E1"));
    QCOMPARE(clients->item(0, 2)->text(), QStringLiteral("на связи, оценка есть"));
    // Another mark from the same workstation replaces it and shows the one before.
    p.send("mark6|9,00|Соколова Елена|Волкова Дарья|E1|");
    // A later mark from the same workstation replaces the value and appends the earlier one.
    QTRY_VERIFY(marks->item(0, 0)->text().startsWith("9,00"));
    QVERIFY(marks->item(0, 0)->text().endsWith("было: 9,50"));
    // Advancing the steady clock by exactly kSilentAfterMs and firing the timers turns the status
    // silent while keeping the note that a mark is in.
    p.steady.now += PracticeServer::kSilentAfterMs;
    p.timers.fire();
    QCOMPARE(clients->item(0, 2)->text(), QStringLiteral("молчит, оценка есть"));
}

void TestPracticeWindow::theNextAthleteStandsReady() {
    Practice p;
    QTableWidget *athletes = p.table("athletes");
    QCOMPARE(athletes->rowCount(), 3);
    QCOMPARE(athletes->currentRow(), 0);
    p.server.requestMarks(0);
    // A request moves the current row to the next athlete and puts ▶ on the requested row; after
    // the request for row 2, the last row, the current row stays at 2 and row 0 loses its ▶.
    QCOMPARE(athletes->currentRow(), 1);
    QCOMPARE(athletes->item(0, 0)->text(), QStringLiteral("▶ Волкова Дарья"));
    p.server.requestMarks(2);
    QCOMPARE(athletes->currentRow(), 2);
    QCOMPARE(athletes->item(2, 0)->text(), QStringLiteral("▶ Ким Анна"));
    QCOMPARE(athletes->item(0, 0)->text(), QStringLiteral("Волкова Дарья"));
}

void TestPracticeWindow::answerModeChosen() {
    Practice p;
    auto *mode = p.find<QComboBox>("answerMode");
    auto *delay = p.find<QSpinBox>("answerDelay");
    // The delay starts disabled; setting 7 before choosing index 2 gives Late with lateMs 7 × 1000
    // = 7000, and leaving Late disables the field again.
    QVERIFY(!delay->isEnabled());
    delay->setValue(7);
    mode->setCurrentIndex(2);
    QCOMPARE(p.server.answerMode(), AnswerMode::Late);
    QCOMPARE(p.server.lateMs(), 7000);
    QVERIFY(delay->isEnabled());
    mode->setCurrentIndex(1);
    QCOMPARE(p.server.answerMode(), AnswerMode::Refuse);
    QVERIFY(!delay->isEnabled());
    mode->setCurrentIndex(3);
    QCOMPARE(p.server.answerMode(), AnswerMode::Silent);
}

void TestPracticeWindow::requestToChosenWorkstationsNeedsAChoice() {
    Practice p;
    QVERIFY(p.connectStation());
    // Dropping the earlier "OK" leaves only the request for the final comparison.
    p.received.clear();
    p.find<QCheckBox>("onlyChosen")->setChecked(true);
    p.find<QPushButton>("requestMarks")->click();
    // With onlyChosen checked and no workstation selected, the click requests nothing, so no
    // athlete becomes current.
    QCOMPARE(p.server.currentAthlete(), -1);
    p.table("clients")->selectRow(0);
    p.find<QPushButton>("requestMarks")->click();
    QCOMPARE(p.server.currentAthlete(), 0);
    // The request reaches the workstation as "member" followed by the athlete's three fields from
    // setAthletes, joined by "|".
    QTRY_COMPARE(p.received, cp1251::encode("memberВолкова Дарья|0|Юниоры"));
}

void TestPracticeWindow::anAthleteWithoutANameIsNotAdded() {
    Practice p;
    auto *add = p.find<QPushButton>("addAthlete");
    add->click();
    QCOMPARE(p.server.athletes().size(), 3);
    QCOMPARE(p.window.statusBar()->currentMessage(),
             QStringLiteral("Спортсмен не добавлен: не указано имя спортсмена"));
    // Surrounding spaces are trimmed, the field is emptied after adding, and the table grows to
    // four rows.
    p.find<QLineEdit>("athleteName")->setText(QStringLiteral(" Ли Мэй "));
    add->click();
    QCOMPARE(p.server.athletes().size(), 4);
    QCOMPARE(p.server.athletes().last().name, QStringLiteral("Ли Мэй"));
    QVERIFY(p.find<QLineEdit>("athleteName")->text().isEmpty());
    QCOMPARE(p.table("athletes")->rowCount(), 4);
}

QTEST_MAIN(TestPracticeWindow)
#include "tst_practice_window.moc"
