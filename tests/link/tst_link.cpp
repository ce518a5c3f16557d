// The link against a fake socket: connection lifecycle, dispatch of every
// incoming message, sending marks and messages.

#include "LinkFixture.h"
#include "judging/MarkRules.h"
#include "link/OutboxTexts.h"
#include "values/WindowPages.h"

#include <QRandomGenerator>
#include <QTest>

#include <algorithm>
#include <functional>
#include <utility>

using namespace velmora;
using namespace velmora::test;
using namespace velmora::linktext;

namespace {

const QColor kGreen(0, 128, 0);
const QColor kRed(255, 0, 0);
const QString kRequestBox = QStringLiteral("Запрос от Секретаря\r\rПрошу прислать оценки ");
const QString kKeepAliveAnswer = LinkFixture::kKeepAliveAnswer;
const QString &kOver100Question = marks::kOver100Question;

// The last or first item of a list that may be empty; an empty list gives an
// empty item, so that a fault fails its case instead of ending the program.
template <typename T> T lastOf(const QList<T> &list) {
    return list.isEmpty() ? T() : list.last();
}
template <typename T> T firstOf(const QList<T> &list) {
    return list.isEmpty() ? T() : list.first();
}

} // namespace

class TestLink : public QObject {
    Q_OBJECT
private slots:
    // Connection lifecycle
    void connectMakesNoAttempt_data();
    void connectMakesNoAttempt();
    void connectAttemptTakesTheNameAsTyped();
    void slowAttemptIsGivenTime_data();
    void slowAttemptIsGivenTime();
    void failingConnectRequestWarns_data();
    void failingConnectRequestWarns();
    void failingConnectWarningIsNotStacked();
    void checkWhileDown();
    void checkComesUpAndKeepsAlive();
    void checkLeavesAPendingRequestsPrompt();
    void checkGoesDownKeepingTheAthlete();
    void checkPlaysNoSoundWithTheSwitchOff();
    void enablingTheReconnectTimerKeepsItsCadence();
    void failingKeepAliveIsPassedOver();
    void transitions_data();
    void transitions();
    void markWhileAwaitingTheAnswerIsNotSent();
    void refusalOfAnAbandonedAttemptLeavesTheNewConnection();

    // Connection answer
    void arrivalWhileNotConnectedIsNotRead();
    void refusingAnswer_data();
    void refusingAnswer();
    void refusalIsRetriedCalmly();
    void bareAcceptance();
    void acceptanceWithARequestResetsTheRepeatGuard();
    void acceptanceFollowedByARequestInTheSameRead();
    void lateAnswer_data();
    void lateAnswer();

    // Keywords
    void serverCancels();
    void requestAfterTheServerEndedIsNew();
    void messageToTheJudge_data();
    void messageToTheJudge();
    void markRejected();
    void getEmptiesTheMarkBox();
    void keepAliveAnswerDoesNothing();
    void unknownMessageDoesNothing();

    // Requests for marks
    void requestForANewAthlete();
    void requestForTheAthleteShown();
    void requestSwitchesTheSport_data();
    void requestSwitchesTheSport();
    void requestThatCannotBeCompleted_data();
    void requestThatCannotBeCompleted();
    void messagesSharingARead_data();
    void messagesSharingARead();
    void veryLongAthleteNameIsKeptWhole();
    void requestCutAcrossReads_data();
    void requestCutAcrossReads();
    void heldTextWaitsASecondOrHalf_data();
    void heldTextWaitsASecondOrHalf();
    void lateFirstReadCutInAKeyword();
    void nothingIsGluedOntoTheGroupAfterTheHold();
    void writesApart_data();
    void writesApart();
    void markEntryFollowsTheRequest_data();
    void markEntryFollowsTheRequest();
    void promptLine_data();
    void promptLine();

    // Sending a mark
    void sendsTheMark();
    void sendChecksInOrder_data();
    void sendChecksInOrder();
    void repeatQuestion_data();
    void repeatQuestion();
    void whileTheRepeatQuestionIsOpen_data();
    void whileTheRepeatQuestionIsOpen();
    void normalisationLeavingNoMarkSendsNothing_data();
    void normalisationLeavingNoMarkSendsNothing();
    void serverChangesWhileTheNormalisationAsks_data();
    void serverChangesWhileTheNormalisationAsks();
    void failedSendKeepsTheMark_data();
    void failedSendKeepsTheMark();
    void failedStoreStillCountsTheMarkAsSent_data();
    void failedStoreStillCountsTheMarkAsSent();

    // Outbox
    void acknowledgedIsNeverSentAgain();
    void cutConnectionSendsAgainOnce_data();
    void cutConnectionSendsAgainOnce();
    void outboxGoesBeforeQueuedArrivals();
    void silentServerGetsWhatWaitsFirst();
    void silentServerIsAskedAboutLeftOver();
    void leftOverQuestionOpensOnce();
    void markForAnotherServerIsAskedAbout_data();
    void markForAnotherServerIsAskedAbout();
    void leftOverStaysWhenTheProgramEndsDuringTheQuestion();
    void countsInRussian_data();
    void countsInRussian();
    void outboxTexts_data();
    void outboxTexts();
    void acknowledgedBeforeTheServerEndedIsNotSentAgain();
    void resendBehindOtherBytesIsAcknowledgedByItsOwnEnd();
    void leftOverIsSentOnlyOnYes_data();
    void leftOverIsSentOnlyOnYes();
    void failedMessageStaysInItsBox();
    void messageNotKeptIsSaidAndStillGoes();

    // Text messages and the closing message
    void textMessages_data();
    void textMessages();
    void textMessageChecks_data();
    void textMessageChecks();
    void closingMessage();

    // Hostile input
    void randomInputNeitherCrashesNorHangs();
    void floodWhileABoxIsOpenLosesNothing();
    void burstWhileBoxesAreOpen_data();
    void burstWhileBoxesAreOpen();
    void serverEndKeepsItsMessagesBehindABox();
    void fullQueueKeepsTheOldest();

    // What arrives while a box is open.
    void arrivalWhileAnArrivalBoxIsOpen_data();
    void arrivalWhileAnArrivalBoxIsOpen();
    void arrivalWhileAQuestionIsOpen_data();
    void arrivalWhileAQuestionIsOpen();
    void whileAConnectionWarningIsOpen_data();
    void whileAConnectionWarningIsOpen();
    void groupGoesOnWhileTheRequestBoxIsOpen();
    void answeredQuestionAsksTheNext();
};

// --- Connection lifecycle ---------------------------------------------------

void TestLink::connectMakesNoAttempt_data() {
    QTest::addColumn<QString>("server");
    QTest::addColumn<int>("state");
    QTest::addRow("empty server name") << QString() << int(ClientSocket::sckClosed);
    QTest::addRow("already connected") << QStringLiteral("server") << int(ClientSocket::sckConnected);
}

void TestLink::connectMakesNoAttempt() {
    QFETCH(QString, server);
    QFETCH(int, state);
    LinkFixture fx;
    fx.form.Text1->setText(server);
    fx.socket.state = state;
    fx.lifecycle().ConnectToServer();
    QCOMPARE(fx.socket.connectCalls, 0);
    QCOMPARE(fx.socket.closeCalls, 0);
    QVERIFY(!fx.link->session().awaitingAnswer);
}

void TestLink::connectAttemptTakesTheNameAsTyped() {
    LinkFixture fx;
    fx.form.Text1->setText(QStringLiteral("   "));
    fx.socket.state = ClientSocket::sckConnecting; // an attempt still pending is closed and made anew
    fx.lifecycle().ConnectToServer();
    QCOMPARE(fx.socket.closeCalls, 1);
    QCOMPARE(fx.socket.host, QStringLiteral("   "));
    QCOMPARE(fx.socket.connectCalls, 1);
    QVERIFY(fx.link->session().awaitingAnswer);
}

// A connection attempt over a slow link is not cut short by the next tick;
// a changed server name, or an attempt that has had its time, is made anew.
void TestLink::slowAttemptIsGivenTime_data() {
    QTest::addColumn<qint64>("elapsed");
    QTest::addColumn<QString>("server");
    QTest::addColumn<bool>("anew");
    // Two seconds: where the system's own tries come ever later, a new
    // attempt every two seconds finds a healed cable within about one.
    QTest::addRow("within its time") << qint64(1999) << QStringLiteral("server") << false;
    QTest::addRow("its time is up") << qint64(2000) << QStringLiteral("server") << true;
    QTest::addRow("another server") << qint64(0) << QStringLiteral("server2") << true;
}

void TestLink::slowAttemptIsGivenTime() {
    QFETCH(qint64, elapsed);
    QFETCH(QString, server);
    QFETCH(bool, anew);
    LinkFixture fx;
    fx.form.Text1->setText(QStringLiteral("server"));
    fx.lifecycle().ConnectToServer();
    QCOMPARE(fx.socket.connectCalls, 1);
    fx.steady.now += elapsed;
    fx.form.Text1->setText(server);
    fx.lifecycle().CheckConnection();
    fx.lifecycle().ConnectToServer();
    QCOMPARE(fx.socket.connectCalls, anew ? 2 : 1);
    QCOMPARE(fx.socket.host, anew ? server : QStringLiteral("server"));
}

void TestLink::failingConnectRequestWarns_data() {
    QTest::addColumn<int>("number");
    QTest::addColumn<QString>("description");
    QTest::addColumn<QString>("warning");
    QTest::addRow("unusable server name")
        << 40020 << QStringLiteral("Invalid server name")
        << QStringLiteral("Ошибка 40020 ,некорректное имя сервера сервер 1!");
    QTest::addRow("other failure") << 10055 << QStringLiteral("No buffer space")
                                   << QStringLiteral("Ошибка 10055 ,No buffer space");
}

void TestLink::failingConnectRequestWarns() {
    QFETCH(int, number);
    QFETCH(QString, description);
    QFETCH(QString, warning);
    LinkFixture fx;
    fx.form.Text1->setText(QStringLiteral("сервер 1"));
    fx.lifecycle().CheckConnection(); // the reconnect timer runs
    fx.socket.connectError = AppError(number, description);
    fx.env.boxes.expectWarning(warning);
    fx.lifecycle().ConnectToServer();
    QVERIFY(fx.env.boxes.allShown());
    QVERIFY(fx.connection().reconnecting());
    QCOMPARE(fx.form.Label6->text(), kIndicatorDown);
    // The next tick after the warning tries again and warns again.
    fx.env.boxes.settle();
    fx.env.boxes.expectWarning(warning);
    fx.lifecycle().ConnectToServer();
    QVERIFY(fx.env.boxes.allShown());
}

// While the warning of a failed connect request is open, the ticks make no
// attempt and add no box; the first tick after the judge has closed it tries again.
void TestLink::failingConnectWarningIsNotStacked() {
    LinkFixture fx;
    fx.form.Text1->setText(QStringLiteral("bad"));
    fx.socket.connectError = AppError(40020, QStringLiteral("x"));
    fx.env.boxes.holdAnswers();
    fx.env.boxes.expectWarning();
    fx.lifecycle().CheckConnection(); // the reconnect ticks run
    fx.lifecycle().ConnectToServer();
    QCOMPARE(fx.env.boxes.openBoxes(), 1);
    fx.socket.connectError.reset();
    for (int tick = 0; tick < 3; ++tick)
        fx.env.timers.fire();
    fx.steady.now += Connection::kRetryAfterRefusalMs;
    fx.env.timers.fire();
    QCOMPARE(fx.env.boxes.shown().size(), 1);
    QCOMPARE(fx.socket.connectCalls, 0);
    QVERIFY(fx.connection().reconnecting());
    QVERIFY(fx.env.boxes.answerNext());
    fx.env.timers.fire();
    QCOMPARE(fx.socket.connectCalls, 1);
    QCOMPARE(fx.connection().state(), Connection::State::Attempted);
}

void TestLink::checkWhileDown() {
    LinkFixture fx;
    fx.form.Text1->setText(QStringLiteral("server"));
    fx.lifecycle().ConnectToServer();
    fx.socket.state = ClientSocket::sckConnected;
    fx.lifecycle().CheckConnection();
    QVERIFY(fx.link->session().awaitingAnswer);
    fx.form.Label10->setText(QStringLiteral("Группа. "));
    fx.socket.state = ClientSocket::sckClosed; // gone before its answer
    fx.lifecycle().CheckConnection();
    QCOMPARE(fx.beeps, 0); // the indicator already showed the down look
    QVERIFY(fx.connection().reconnecting());
    QCOMPARE(fx.form.Label6->text(), kIndicatorDown);
    QCOMPARE(fx.form.label6Background(), kRed);
    QVERIFY(fx.form.Label10->text().isEmpty());
    QVERIFY(!fx.link->session().awaitingAnswer);
    QVERIFY(!fx.link->session().connected);
    QCOMPARE(fx.form.prompt(), kPromptConnect);
    fx.lifecycle().CheckConnection();
    QCOMPARE(fx.beeps, 0);
}

void TestLink::checkComesUpAndKeepsAlive() {
    LinkFixture fx;
    fx.form.Text1->setText(QStringLiteral("server"));
    fx.lifecycle().CheckConnection();
    fx.lifecycle().ConnectToServer();
    fx.socket.state = ClientSocket::sckConnected;
    // Connected, not yet answered: still red, nothing sent, no new attempt.
    fx.lifecycle().CheckConnection();
    QCOMPARE(fx.beeps, 0);
    QVERIFY(!fx.link->session().connected);
    QVERIFY(fx.link->session().awaitingAnswer);
    QVERIFY(!fx.connection().reconnecting());
    QCOMPARE(fx.form.Label6->text(), kIndicatorDown);
    QVERIFY(fx.socket.sent.isEmpty());
    // The server accepts: green at once; each check tick then sends one keep-alive.
    fx.socket.arrive(QStringLiteral("OK"));
    QCOMPARE(fx.beeps, 1);
    QVERIFY(fx.link->session().connected);
    QVERIFY(!fx.link->session().awaitingAnswer);
    QCOMPARE(fx.form.Label6->text(), kIndicatorUp);
    QCOMPARE(fx.form.label6Background(), kGreen);
    QCOMPARE(fx.form.prompt(), kPromptWaiting);
    QVERIFY(fx.socket.sent.isEmpty());
    for (int tick = 0; tick < 3; ++tick)
        fx.lifecycle().CheckConnection();
    QCOMPARE(fx.beeps, 1); // no change of look, no sound
    QCOMPARE(fx.socket.sent.size(), 3);
    QCOMPARE(fx.socket.sent.count(QStringLiteral("NoReplay")), 3);
}

void TestLink::checkLeavesAPendingRequestsPrompt() {
    LinkFixture fx;
    fx.requestShown();
    fx.lifecycle().CheckConnection();
    QCOMPARE(fx.form.prompt(), kPromptEnterMark);
}

void TestLink::checkGoesDownKeepingTheAthlete() {
    LinkFixture fx;
    fx.requestShown();
    fx.lifecycle().CheckConnection();
    fx.keyMark(QStringLiteral("9,5"));
    fx.entry().markWentOut();
    fx.beeps = 0;
    fx.socket.state = ClientSocket::sckClosed; // the connection dropped
    fx.lifecycle().CheckConnection();
    QCOMPARE(fx.beeps, 1);
    QCOMPARE(fx.form.Label6->text(), kIndicatorDown);
    QCOMPARE(fx.form.label6Background(), kRed);
    QVERIFY(fx.form.Label10->text().isEmpty());
    QCOMPARE(fx.entry().currentGroup(), QStringLiteral("Юниоры"));
    QCOMPARE(fx.form.txtOutput->text(), QStringLiteral("Иванова Мария"));
    QCOMPARE(fx.form.txtSend->text(), QStringLiteral("9,5"));
    QVERIFY(fx.entry().markSent());
    QCOMPARE(fx.form.prompt(), kPromptConnect);
    QVERIFY(fx.connection().reconnecting());
}

void TestLink::checkPlaysNoSoundWithTheSwitchOff() {
    LinkFixture fx;
    fx.form.Check1->setChecked(false);
    fx.connectAccepted();
    fx.socket.state = ClientSocket::sckClosed;
    fx.lifecycle().CheckConnection();
    QCOMPARE(fx.form.Label6->text(), kIndicatorDown);
    QCOMPARE(fx.beeps, 0);
}

void TestLink::enablingTheReconnectTimerKeepsItsCadence() {
    LinkFixture fx;
    fx.lifecycle().CheckConnection();
    QVERIFY(fx.connection().reconnecting());
    const int starts = fx.env.timers.starts;
    // Restarting the running timer on every check would keep it from ever firing.
    fx.lifecycle().CheckConnection();
    QCOMPARE(fx.env.timers.starts, starts);
}

void TestLink::failingKeepAliveIsPassedOver() {
    LinkFixture fx;
    fx.connectAccepted();
    fx.socket.sendError = AppError(40006, QStringLiteral("gone"));
    fx.lifecycle().CheckConnection(); // no box: the fake would fail the test
    QVERIFY(fx.link->session().connected);
    QCOMPARE(fx.env.boxes.shown().size(), 0);
}

// The connection's table of transitions: from each state, each event leads
// to a state with its indicator and prompt, and sends only what it says.
using State = Connection::State;

namespace {

void bringTo(LinkFixture &fx, State state) {
    fx.env.boxes.answerEverything(true);
    fx.form.Text1->setText(QStringLiteral("server"));
    fx.lifecycle().CheckConnection();
    if (state == State::Down)
        return;
    fx.lifecycle().ConnectToServer();
    if (state == State::Attempted)
        return;
    fx.socket.state = ClientSocket::sckConnected;
    fx.lifecycle().CheckConnection();
    if (state == State::AwaitingAnswer)
        return;
    fx.arrive(state == State::Up ? QStringLiteral("OK") : QStringLiteral("NO"));
}

void runEvent(LinkFixture &fx, const QString &event) {
    if (event == u"check") {
        fx.lifecycle().CheckConnection();
    } else if (event == u"check, socket gone") {
        fx.socket.state = ClientSocket::sckClosed;
        fx.lifecycle().CheckConnection();
    } else if (event == u"check, 9.9 s without answer") {
        fx.steady.now += 9900;
        fx.lifecycle().CheckConnection();
    } else if (event == u"check, 10 s without answer") {
        fx.steady.now += 10000;
        fx.lifecycle().CheckConnection();
    } else if (event == u"reconnect") {
        fx.lifecycle().ConnectToServer();
    } else if (event == u"reconnect, 5 s later") {
        fx.steady.now += 5000;
        fx.lifecycle().ConnectToServer();
    } else if (event == u"connects, OK") {
        fx.socket.state = ClientSocket::sckConnected;
        fx.arrive(QStringLiteral("OK"));
    } else if (event == u"connects, NO") {
        fx.socket.state = ClientSocket::sckConnected;
        fx.arrive(QStringLiteral("NO"));
    } else {
        fx.arrive(event);
    }
}

} // namespace

void TestLink::transitions_data() {
    QTest::addColumn<State>("from");
    QTest::addColumn<QString>("event");
    QTest::addColumn<State>("to");
    QTest::addColumn<bool>("green");
    QTest::addColumn<QString>("prompt");
    QTest::addColumn<QStringList>("sent");
    QTest::addColumn<int>("attempts"); // connect requests made by the event
    const QStringList none;
    const QStringList keepAlive{QStringLiteral("NoReplay")};
    const auto row = [&](State from, const char *event, State to, bool green, const QString &prompt,
                         const QStringList &sent, int attempts = 0) {
        static const char *names[] = {"down", "attempted", "awaiting answer", "up", "refused"};
        QTest::addRow("%s: %s", names[int(from)], event)
            << from << QString::fromUtf8(event) << to << green << prompt << sent << attempts;
    };
    row(State::Down, "check", State::Down, false, kPromptConnect, none);
    row(State::Down, "reconnect", State::Attempted, false, kPromptConnect, none, 1);
    row(State::Down, "OK", State::Down, false, kPromptConnect, none); // no socket, nothing read

    row(State::Attempted, "check", State::Attempted, false, kPromptConnect, none);
    row(State::Attempted, "check, socket gone", State::Down, false, kPromptConnect, none);
    row(State::Attempted, "reconnect", State::Attempted, false, kPromptConnect, none);
    row(State::Attempted, "connects, OK", State::Up, true, kPromptWaiting, none);
    row(State::Attempted, "connects, NO", State::Refused, false, kPromptConnect, none);

    // Connected, not yet answered: red, nothing sent, however long the server takes within its time.
    row(State::AwaitingAnswer, "check", State::AwaitingAnswer, false, kPromptConnect, none);
    row(State::AwaitingAnswer, "check, 9.9 s without answer", State::AwaitingAnswer, false, kPromptConnect,
        none);
    row(State::AwaitingAnswer, "check, 10 s without answer", State::Up, true, kPromptWaiting, keepAlive);
    row(State::AwaitingAnswer, "check, socket gone", State::Down, false, kPromptConnect, none);
    row(State::AwaitingAnswer, "reconnect", State::AwaitingAnswer, false, kPromptConnect, none);
    row(State::AwaitingAnswer, "OK", State::Up, true, kPromptWaiting, none);
    row(State::AwaitingAnswer, "NO", State::Refused, false, kPromptConnect, none);
    // Whatever else comes first is the answer, and not "OK": a refusal.
    row(State::AwaitingAnswer, "SrvCanceled", State::Refused, false, kPromptConnect, none);

    row(State::Up, "check", State::Up, true, kPromptWaiting, keepAlive);
    row(State::Up, "check, socket gone", State::Down, false, kPromptConnect, none);
    row(State::Up, "reconnect", State::Up, true, kPromptWaiting, none);
    row(State::Up, "NO", State::Up, true, kPromptWaiting, none); // only the first read answers
    row(State::Up, "SrvCanceled", State::Down, false, kPromptConnect, none);

    row(State::Refused, "check", State::Refused, false, kPromptConnect, none);
    row(State::Refused, "reconnect", State::Refused, false, kPromptConnect, none);
    row(State::Refused, "reconnect, 5 s later", State::Attempted, false, kPromptConnect, none, 1);
}

void TestLink::transitions() {
    QFETCH(State, from);
    QFETCH(QString, event);
    QFETCH(State, to);
    QFETCH(bool, green);
    QFETCH(QString, prompt);
    QFETCH(QStringList, sent);
    QFETCH(int, attempts);
    LinkFixture fx;
    bringTo(fx, from);
    QCOMPARE(fx.connection().state(), from);
    fx.socket.sent.clear();
    const int connects = fx.socket.connectCalls;
    runEvent(fx, event);
    QCOMPARE(fx.connection().state(), to);
    QCOMPARE(fx.form.Label6->text(), green ? kIndicatorUp : kIndicatorDown);
    QCOMPARE(fx.form.label6Background(), green ? kGreen : kRed);
    QCOMPARE(fx.link->session().connected, green);
    QCOMPARE(fx.form.prompt(), prompt);
    QCOMPARE(fx.socket.sent, sent);
    QCOMPARE(fx.socket.connectCalls - connects, attempts);
    // Only a connection that is up or being answered keeps the reconnect ticks away.
    QCOMPARE(fx.connection().reconnecting(), to != State::Up && to != State::AwaitingAnswer);
}

// A connection the server has not yet answered carries no mark: the judge is
// told the connection is not up, as the red indicator says; the server's
// refusal then finds nothing sent over it.
void TestLink::markWhileAwaitingTheAnswerIsNotSent() {
    LinkFixture fx;
    fx.requestShown();
    fx.dropConnection();
    fx.lifecycle().ConnectToServer();
    fx.socket.state = ClientSocket::sckConnected;
    fx.lifecycle().CheckConnection();
    fx.socket.sent.clear();
    fx.keyMark(QStringLiteral("9,50"));
    fx.env.boxes.expectWarning(kNotConnected);
    fx.sending().sendMark();
    QVERIFY(fx.env.boxes.allShown());
    fx.env.boxes.expectWarning(kRefused);
    fx.socket.arrive(QStringLiteral("NO"));
    QVERIFY(fx.env.boxes.allShown());
    QVERIFY(fx.socket.sent.isEmpty());
    QCOMPARE(fx.link->outbox().size(), 0);
    QCOMPARE(fx.form.txtSend->text(), QStringLiteral("9,50"));
    QVERIFY(fx.saved.isEmpty());
}

// The refusal of an attempt given up since waits behind a request whose box
// is open; when it is finally handled, the connection accepted in the
// meantime stays up.
void TestLink::refusalOfAnAbandonedAttemptLeavesTheNewConnection() {
    LinkFixture fx;
    fx.requestShown(QStringLiteral("Первая"));
    fx.env.boxes.answerEverything(true);
    fx.env.boxes.holdAnswers();
    fx.socket.arrive(QStringLiteral("memberТретья|0|Г"));
    // While its box is open: a request, queued behind it; the connection
    // drops; the next attempt is refused ("NO", queued behind the request);
    // it drops too, and the one after is accepted.
    fx.socket.arrive(QStringLiteral("memberВторая|0|Г"));
    fx.dropConnection();
    fx.reconnect(QStringLiteral("NO"));
    fx.dropConnection();
    fx.reconnect(QStringLiteral("OK"));
    QVERIFY(fx.link->session().connected);
    const int closesAfterAccepting = fx.socket.closeCalls;
    fx.env.boxes.settle();
    QCOMPARE(fx.dispatch().queued(), 0);
    QVERIFY(fx.link->session().connected);
    QCOMPARE(fx.connection().state(), State::Up);
    QCOMPARE(fx.socket.closeCalls, closesAfterAccepting);
    QCOMPARE(fx.form.Label6->text(), kIndicatorUp);
    QVERIFY(!fx.env.boxes.texts().contains(kRefused));
}

// --- Connection answer ------------------------------------------------------

void TestLink::arrivalWhileNotConnectedIsNotRead() {
    LinkFixture fx;
    fx.form.Text1->setText(QStringLiteral("server"));
    fx.lifecycle().ConnectToServer();
    fx.socket.state = ClientSocket::sckConnecting;
    fx.socket.arrive(QStringLiteral("OK"));
    QCOMPARE(fx.socket.pending, QStringLiteral("OK"));
    QVERIFY(fx.link->session().awaitingAnswer);
    QVERIFY(!fx.link->session().connected);
}

void TestLink::refusingAnswer_data() {
    QTest::addColumn<QString>("answer");
    QTest::addRow("NO") << QStringLiteral("NO");
    QTest::addRow("lower case ok") << QStringLiteral("ok");
    QTest::addRow("a known keyword") << QStringLiteral("memberА|0|Г");
    QTest::addRow("a keep-alive answer") << QStringLiteral("NotReplay");
}

void TestLink::refusingAnswer() {
    QFETCH(QString, answer);
    LinkFixture fx;
    fx.form.Text1->setText(QStringLiteral("server"));
    fx.lifecycle().ConnectToServer();
    fx.socket.state = ClientSocket::sckConnected;
    fx.form.Label10->setText(QStringLiteral("G. "));
    fx.env.boxes.holdAnswers();
    fx.env.boxes.expectWarning(kRefused);
    fx.socket.arrive(answer);
    QVERIFY(fx.env.boxes.allShown());
    // The reconnect ticks start once the judge has closed the box.
    QVERIFY(!fx.connection().reconnecting());
    fx.env.boxes.settle();
    QVERIFY(fx.connection().reconnecting());
    QCOMPARE(fx.form.Label6->text(), kIndicatorDown);
    QCOMPARE(fx.form.label6Background(), kRed);
    QVERIFY(fx.form.Label10->text().isEmpty());
    QVERIFY(!fx.link->session().awaitingAnswer);
    QVERIFY(!fx.link->session().connected);
    QCOMPARE(fx.form.prompt(), kPromptConnect);
    QCOMPARE(fx.beeps, 0);
    QVERIFY(fx.form.txtOutput->text().isEmpty());

    // A refused connection is closed: the check never finds it up, and nothing is sent over it.
    QCOMPARE(fx.socket.closeCalls, 2);
    QVERIFY(fx.socket.State() != ClientSocket::sckConnected);
    fx.lifecycle().CheckConnection();
    QCOMPARE(fx.form.Label6->text(), kIndicatorDown);
    QVERIFY(!fx.link->session().connected);
    QVERIFY(fx.socket.sent.isEmpty());
}

// After a refusal the workstation asks again calmly: not before a few
// seconds have passed, at once when the judge changes what was refused, and
// the same refusal is not shown in a box every time.
void TestLink::refusalIsRetriedCalmly() {
    LinkFixture fx;
    fx.form.Text1->setText(QStringLiteral("server"));
    fx.lifecycle().ConnectToServer();
    fx.socket.state = ClientSocket::sckConnected;
    fx.env.boxes.expectWarning(kRefused);
    fx.socket.arrive(QStringLiteral("NO"));
    QVERIFY(fx.env.boxes.allShown());
    const int attempts = fx.socket.connectCalls;

    // Ticks during the pause try nothing.
    fx.steady.now += Connection::kRetryAfterRefusalMs - 1;
    fx.lifecycle().CheckConnection();
    fx.lifecycle().ConnectToServer();
    QCOMPARE(fx.socket.connectCalls, attempts);

    // Then it tries again; refused once more, it shows no second box.
    fx.steady.now += 1;
    fx.lifecycle().ConnectToServer();
    QCOMPARE(fx.socket.connectCalls, attempts + 1);
    fx.socket.state = ClientSocket::sckConnected;
    fx.lifecycle().CheckConnection();
    QVERIFY(!fx.connection().reconnecting()); // connected, awaiting the answer
    fx.socket.arrive(QStringLiteral("NO"));
    QCOMPARE(fx.env.boxes.shown().size(), 1);
    QVERIFY(fx.connection().reconnecting()); // no box to wait for
    QCOMPARE(fx.form.Label6->text(), kIndicatorDown);

    // A change of the judge's name makes it ask again at once, and a refusal then is shown.
    fx.form.Text2->setText(QStringLiteral("Другой судья"));
    fx.lifecycle().ConnectToServer();
    QCOMPARE(fx.socket.connectCalls, attempts + 2);
    fx.socket.state = ClientSocket::sckConnected;
    fx.env.boxes.expectWarning(kRefused);
    fx.socket.arrive(QStringLiteral("NO"));
    QVERIFY(fx.env.boxes.allShown());
}

void TestLink::bareAcceptance() {
    LinkFixture fx;
    fx.form.Text1->setText(QStringLiteral("server"));
    fx.lifecycle().CheckConnection(); // the reconnect timer runs
    fx.lifecycle().ConnectToServer();
    fx.socket.state = ClientSocket::sckConnected;
    fx.form.Label10->setText(QStringLiteral("G. "));
    fx.socket.arrive(QStringLiteral("OKAY, welcome"));
    QVERIFY(fx.link->session().connected);
    QVERIFY(!fx.link->session().awaitingAnswer);
    QVERIFY(!fx.connection().reconnecting());
    QCOMPARE(fx.beeps, 1);
    QCOMPARE(fx.form.Label6->text(), kIndicatorUp);
    QCOMPARE(fx.form.label6Background(), kGreen);
    QVERIFY(fx.form.Label10->text().isEmpty());
    QCOMPARE(fx.form.prompt(), kPromptWaiting);
    QVERIFY(fx.form.txtOutput->text().isEmpty());
    QVERIFY(!fx.form.Command1->isEnabled());
    QCOMPARE(fx.env.boxes.shown().size(), 0);
}

void TestLink::acceptanceWithARequestResetsTheRepeatGuard() {
    LinkFixture fx;
    fx.form.Text1->setText(QStringLiteral("server"));
    fx.lifecycle().ConnectToServer();
    fx.socket.state = ClientSocket::sckConnected;
    fx.entry().markWentOut();
    fx.keyMark(QStringLiteral("5"));
    fx.env.boxes.holdAnswers();
    fx.env.boxes.expectWarning(kRequestBox + QStringLiteral("Петров Пётр"));
    fx.socket.arrive(QStringLiteral("OK|Петров Пётр|0| Взрослые |лишнее"));
    QVERIFY(fx.env.boxes.allShown());
    QVERIFY(fx.form.Command1->isEnabled()); // the answer form enables before the box
    fx.env.boxes.settle();
    QCOMPARE(fx.beeps, 2);
    QCOMPARE(fx.form.txtOutput->text(), QStringLiteral("Петров Пётр"));
    QVERIFY(fx.form.txtSend->text().isEmpty());
    QCOMPARE(fx.entry().currentGroup(), QStringLiteral("Взрослые"));
    QCOMPARE(fx.form.Label10->text(), QStringLiteral("Взрослые. "));
    QCOMPARE(fx.form.prompt(), kPromptEnterMark);
    QCOMPARE(fx.form.SSTab1->currentIndex(), MarkPage);
    // A request for a new athlete is a new mark, however it came.
    QVERIFY(!fx.entry().markSent());
    fx.form.setListIndex(fx.form.Combo1, 6);
    fx.keyMark(QStringLiteral("9,00"));
    fx.sending().sendMark();
    QCOMPARE(lastOf(fx.socket.sent), QStringLiteral("mark6|9,00||Петров Пётр|E1|"));
}

void TestLink::acceptanceFollowedByARequestInTheSameRead() {
    LinkFixture fx;
    fx.form.Text1->setText(QStringLiteral("server"));
    fx.lifecycle().ConnectToServer();
    fx.socket.state = ClientSocket::sckConnected;
    fx.entry().markWentOut();
    fx.env.boxes.expectWarning(kRequestBox + QStringLiteral("Сидоров"));
    fx.arrive(QStringLiteral("OKmemberСидоров|0|Дети"));
    QVERIFY(fx.env.boxes.allShown());
    QVERIFY(fx.link->session().connected);
    QCOMPARE(fx.form.txtOutput->text(), QStringLiteral("Сидоров"));
    QVERIFY(!fx.entry().markSent()); // a request of its own
    QVERIFY(fx.form.Command1->isEnabled());
}

// The check tick may stop waiting for the connection answer before the
// server could send it: the first read of the connection is still its answer.
void TestLink::lateAnswer_data() {
    QTest::addColumn<QString>("answer");
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("athlete");
    QTest::addColumn<bool>("connected");
    QTest::addRow("a request inside it is shown")
        << QStringLiteral("OK|Иванов|0|Г") + kKeepAliveAnswer << kRequestBox + QStringLiteral("Иванов")
        << QStringLiteral("Иванов") << true;
    QTest::addRow("a bare acceptance changes nothing")
        << QStringLiteral("OK") + kKeepAliveAnswer << QString() << QString() << true;
    QTest::addRow("a refusal is still shown") << QStringLiteral("NO") << kRefused << QString() << false;
}

void TestLink::lateAnswer() {
    QFETCH(QString, answer);
    QFETCH(QString, box);
    QFETCH(QString, athlete);
    QFETCH(bool, connected);
    LinkFixture fx;
    fx.form.Text1->setText(QStringLiteral("server"));
    fx.lifecycle().ConnectToServer();
    fx.socket.state = ClientSocket::sckConnected;
    // A server that says nothing for long enough counts as accepting.
    fx.lifecycle().CheckConnection();
    fx.steady.now += Connection::kAnswerWaitMs;
    fx.lifecycle().CheckConnection();
    QVERIFY(fx.link->session().connected);
    QVERIFY(!fx.link->session().awaitingAnswer);
    fx.entry().markWentOut();
    fx.beeps = 0;
    if (!box.isEmpty())
        fx.env.boxes.expectWarning(box);
    fx.arrive(answer);
    QVERIFY(fx.env.boxes.allShown());
    QCOMPARE(fx.env.boxes.shown().size(), box.isEmpty() ? 0 : 1);
    QCOMPARE(fx.form.txtOutput->text(), athlete);
    QCOMPARE(fx.link->session().connected, connected);
    QCOMPARE(fx.connection().reconnecting(), !connected);
    // A request is heard, and so is the green indicator turning red.
    QCOMPARE(fx.beeps, athlete.isEmpty() && connected ? 0 : 1);
    QCOMPARE(fx.entry().markSent(), athlete.isEmpty()); // only a request for a new athlete resets it
    QCOMPARE(fx.form.Command1->isEnabled(), !athlete.isEmpty());

    // Only the first read is the answer; an "OK|" later on still carries a request, "NO" is nothing.
    if (!connected) {
        fx.steady.now += Connection::kRetryAfterRefusalMs;
        fx.reconnect();
    }
    fx.env.boxes.clear();
    fx.arrive(QStringLiteral("NO") + kKeepAliveAnswer);
    QVERIFY(fx.link->session().connected);
    fx.env.boxes.expectWarning(kRequestBox + QStringLiteral("Петров"));
    fx.arrive(QStringLiteral("OK|Петров|0|Г"));
    QVERIFY(fx.env.boxes.allShown());
    QCOMPARE(fx.form.txtOutput->text(), QStringLiteral("Петров"));
}

// --- Keywords ---------------------------------------------------------------

void TestLink::serverCancels() {
    LinkFixture fx;
    fx.requestShown();
    const int closes = fx.socket.closeCalls;
    fx.socket.arrive(QStringLiteral("SrvCanceledmemberX|0|G"));
    QCOMPARE(fx.socket.closeCalls, closes + 1);
    QCOMPARE(fx.socket.State(), int(ClientSocket::sckClosed));
    QCOMPARE(fx.form.Label6->text(), kIndicatorDown);
    QCOMPARE(fx.form.label6Background(), kRed);
    QVERIFY(!fx.link->session().connected);
    QVERIFY(!fx.link->session().awaitingAnswer);
    QCOMPARE(fx.beeps, 1);
    QVERIFY(fx.form.txtOutput->text().isEmpty());
    QVERIFY(fx.form.Label10->text().isEmpty());
    QCOMPARE(fx.entry().currentGroup(), QStringLiteral("Юниоры"));
    QCOMPARE(fx.form.prompt(), kPromptConnect);
    QVERIFY(fx.connection().reconnecting());
    QCOMPARE(fx.env.boxes.shown().size(), 0);
}

// After the server's end, a request for the athlete shown before it is a
// new request: shown with its box, and a new mark goes for it unasked.
void TestLink::requestAfterTheServerEndedIsNew() {
    LinkFixture fx;
    fx.requestShown(QStringLiteral("Иванова Мария"), 6);
    fx.keyMark(QStringLiteral("9,50"));
    fx.sending().sendMark();
    QVERIFY(fx.entry().markSent());
    fx.socket.arrive(QStringLiteral("SrvCanceled"));
    QVERIFY(!fx.link->session().connected);

    fx.newConnection();
    fx.socket.state = ClientSocket::sckConnected;
    fx.socket.arrive(QStringLiteral("OK") + kKeepAliveAnswer);
    fx.beeps = 0;
    fx.env.boxes.expectWarning(kRequestBox + QStringLiteral("Иванова Мария"));
    fx.arrive(QStringLiteral("memberИванова Мария|0|Юниоры") + kKeepAliveAnswer);
    QVERIFY(fx.env.boxes.allShown());
    QCOMPARE(fx.beeps, 1);
    QCOMPARE(fx.form.txtOutput->text(), QStringLiteral("Иванова Мария"));
    QCOMPARE(fx.form.prompt(), kPromptEnterMark);
    QVERIFY(!fx.entry().markSent());
    QVERIFY(fx.form.Command1->isEnabled());
    // No repeat question: the fake fails the case on a box it does not expect.
    fx.keyMark(QStringLiteral("8,75"));
    fx.sending().sendMark();
    QCOMPARE(lastOf(fx.socket.sent), QStringLiteral("mark6|8,75||Иванова Мария|E1|"));
    QCOMPARE(fx.saved, QStringList({QStringLiteral("9,50"), QStringLiteral("8,75")}));
}

void TestLink::messageToTheJudge_data() {
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("shown");
    QTest::addRow("text") << QStringLiteral("msgПерерыв 10 минут") << QStringLiteral("Перерыв 10 минут");
    QTest::addRow("line breaks") << QStringLiteral("msgа\r\nб") << QStringLiteral("а\r\nб");
    QTest::addRow("empty") << QStringLiteral("msg") << QString();
    QTest::addRow("a keep-alive answer around it")
        << QStringLiteral("NotReplaymsgВнимание!NotReplay") << QStringLiteral("Внимание!");
}

void TestLink::messageToTheJudge() {
    QFETCH(QString, message);
    QFETCH(QString, shown);
    LinkFixture fx;
    fx.connectAccepted();
    fx.env.boxes.expectInformation(shown);
    fx.socket.arrive(message);
    // A message that ends its read waits a moment for a rest that may follow.
    fx.env.timers.advance(std::chrono::milliseconds(wire::StreamReader::kMessageHoldMs));
    QVERIFY(fx.env.boxes.allShown());
    QCOMPARE(firstOf(fx.env.boxes.shown()).text, shown);
    QCOMPARE(fx.beeps, 1);
}

void TestLink::markRejected() {
    LinkFixture fx;
    fx.requestShown(QStringLiteral("Орлова"), 6);
    fx.env.boxes.expectWarning(QStringLiteral(
        "Поле E1 недопустимо для оценки выступления Орлова!\rИзмените настройки рабочего места "
        "и повторите отправку!"));
    fx.env.boxes.holdAnswers();
    fx.socket.arrive(QStringLiteral("errFieldигнорируется"));
    QVERIFY(fx.env.boxes.allShown());
    QCOMPARE(fx.form.SSTab1->currentIndex(), 0);
    fx.env.boxes.settle();
    QCOMPARE(fx.beeps, 1);
}

void TestLink::getEmptiesTheMarkBox() {
    LinkFixture fx;
    fx.requestShown();
    fx.keyMark(QStringLiteral("9,"));
    fx.socket.arrive(QStringLiteral("get"));
    QVERIFY(fx.form.txtSend->text().isEmpty());
    QCOMPARE(fx.beeps, 1);
    QCOMPARE(fx.form.txtOutput->text(), QStringLiteral("Иванова Мария"));
}

void TestLink::keepAliveAnswerDoesNothing() {
    LinkFixture fx;
    fx.requestShown();
    fx.keyMark(QStringLiteral("9"));
    fx.socket.arrive(QStringLiteral("NotReplayNotReplay"));
    QCOMPARE(fx.beeps, 0);
    QCOMPARE(fx.form.txtSend->text(), QStringLiteral("9"));
    QCOMPARE(fx.env.boxes.shown().size(), 0);
}

void TestLink::unknownMessageDoesNothing() {
    LinkFixture fx;
    fx.requestShown();
    fx.keyMark(QStringLiteral("9"));
    for (const QString &text : {QStringLiteral("hello"), QStringLiteral("OK"), QStringLiteral("Member"),
                                QStringLiteral("SrvCancel"), QStringLiteral("Get")})
        fx.socket.arrive(text);
    fx.env.timers.advance(
        std::chrono::milliseconds(wire::StreamReader::kRequestHoldMs)); // whatever was held is let go of
    QVERIFY(!fx.dispatch().holding());
    QCOMPARE(fx.beeps, 0);
    QCOMPARE(fx.form.txtSend->text(), QStringLiteral("9"));
    QCOMPARE(fx.form.txtOutput->text(), QStringLiteral("Иванова Мария"));
    QVERIFY(fx.link->session().connected);
}

// --- Requests for marks -------------------------------------------------------

void TestLink::requestForANewAthlete() {
    LinkFixture fx;
    fx.connectAccepted();
    fx.form.setListIndex(fx.form.Combo1, 2);
    fx.entry().markWentOut();
    fx.keyMark(QStringLiteral("7"));
    fx.env.boxes.holdAnswers();
    fx.env.boxes.expectWarning(kRequestBox + QStringLiteral("Кузнецова Анна"));
    fx.socket.arrive(QStringLiteral("memberКузнецова Анна|0|  Группа 2  "));
    QVERIFY(fx.env.boxes.allShown());
    // While the box is open the athlete is shown; the mark opens once it is closed.
    QCOMPARE(fx.form.txtOutput->text(), QStringLiteral("Кузнецова Анна"));
    QVERIFY(!fx.form.Command1->isEnabled());
    QVERIFY(fx.entry().markSent());
    fx.env.boxes.settle();
    QVERIFY(fx.form.Command1->isEnabled());
    QVERIFY(!fx.entry().markSent());
    QVERIFY(fx.form.txtSend->text().isEmpty());
    QCOMPARE(fx.entry().currentGroup(), QStringLiteral("Группа 2"));
    QCOMPARE(fx.form.Label10->text(), QStringLiteral("Группа 2. "));
    QCOMPARE(fx.form.prompt(), kPromptEnterMark);
    QCOMPARE(fx.form.SSTab1->currentIndex(), MarkPage);
    QCOMPARE(fx.form.Combo1->currentIndex(), 2); // same sport: the workstation stays
    QCOMPARE(fx.beeps, 1);
}

void TestLink::requestForTheAthleteShown() {
    LinkFixture fx;
    fx.requestShown();
    fx.entry().markWentOut();
    fx.keyMark(QStringLiteral("8,5"));
    fx.socket.arrive(QStringLiteral("memberИванова Мария|0|Другая группа"));
    QCOMPARE(fx.beeps, 0);
    QCOMPARE(fx.env.boxes.shown().size(), 0);
    QVERIFY(fx.entry().markSent());
    QCOMPARE(fx.form.txtSend->text(), QStringLiteral("8,5"));
    QCOMPARE(fx.entry().currentGroup(), QStringLiteral("Юниоры"));
}

void TestLink::requestSwitchesTheSport_data() {
    QTest::addColumn<QString>("sportField");
    QTest::addColumn<int>("sport");
    QTest::addColumn<int>("workstation");
    QTest::addRow("same sport keeps the workstation") << QStringLiteral("0") << 0 << 6;
    QTest::addRow("another sport") << QStringLiteral("4") << 4 << -1;
    QTest::addRow("blanks and letters after the number") << QStringLiteral(" 3 группа") << 3 << -1;
    QTest::addRow("a fraction switches even to the same sport") << QStringLiteral("0.4") << 0 << -1;
    QTest::addRow("halves round to even") << QStringLiteral("2.5") << 2 << -1;
    QTest::addRow("not a number is sport 0") << QStringLiteral("x") << 0 << 6;
}

void TestLink::requestSwitchesTheSport() {
    QFETCH(QString, sportField);
    QFETCH(int, sport);
    QFETCH(int, workstation);
    LinkFixture fx;
    fx.requestShown(QStringLiteral("Первая"), 6);
    fx.env.boxes.expectWarning(kRequestBox + QStringLiteral("Вторая"));
    fx.socket.arrive(QStringLiteral("memberВторая|") + sportField + QStringLiteral("|Г"));
    QVERIFY(fx.env.boxes.allShown());
    QCOMPARE(fx.form.Combo2->currentIndex(), sport);
    QCOMPARE(fx.form.Combo1->currentIndex(), workstation);
    QCOMPARE(fx.form.Combo1->count(), catalogue::workstations(sport).size());
}

void TestLink::requestThatCannotBeCompleted_data() {
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("error");
    QTest::addColumn<QString>("athlete");
    QTest::addColumn<bool>("markKept");
    QTest::addColumn<int>("sport");
    const QString before = QStringLiteral("Прежний");
    QTest::addRow("no fields") << QStringLiteral("member") << QStringLiteral("9: Subscript out of range")
                               << before << true << 0;
    QTest::addRow("athlete only") << QStringLiteral("memberНовый")
                                  << QStringLiteral("9: Subscript out of range") << before << true << 0;
    QTest::addRow("no group") << QStringLiteral("memberНовый|0")
                              << QStringLiteral("9: Subscript out of range") << before << true << 0;
    QTest::addRow("sport beyond the list")
        << QStringLiteral("memberНовый|7|Г") << QStringLiteral("380: Invalid property value") << before
        << true << 0;
    QTest::addRow("negative sport") << QStringLiteral("memberНовый|-1|Г")
                                    << QStringLiteral("380: Invalid property value") << before << true << 0;
    QTest::addRow("sport too large for a whole number")
        << QStringLiteral("memberНовый|1e300|Г") << QStringLiteral("6: Overflow") << before << true << 0;
    QTest::addRow("no group, another sport: the sport stays")
        << QStringLiteral("memberЮлия Вторая|5") << QStringLiteral("9: Subscript out of range") << before
        << true << 0;
}

void TestLink::requestThatCannotBeCompleted() {
    QFETCH(QString, message);
    QFETCH(QString, error);
    QFETCH(QString, athlete);
    QFETCH(bool, markKept);
    QFETCH(int, sport);
    LinkFixture fx;
    fx.requestShown(QStringLiteral("Прежний"));
    fx.keyMark(QStringLiteral("9,5"));
    fx.entry().markWentOut();
    fx.env.boxes.expectWarning(kReceiveError + error);
    fx.socket.arrive(message);
    // One without its fields waits a while for their rest.
    fx.env.timers.advance(std::chrono::milliseconds(wire::StreamReader::kRequestHoldMs));
    QVERIFY(fx.env.boxes.allShown());
    QCOMPARE(fx.form.txtOutput->text(), athlete);
    QCOMPARE(fx.form.txtSend->text().isEmpty(), !markKept);
    QCOMPARE(fx.form.Combo2->currentIndex(), sport);
    QCOMPARE(fx.entry().currentGroup(), QStringLiteral("Юниоры"));
    QCOMPARE(fx.form.Label10->text(), QStringLiteral("Юниоры. "));
    QVERIFY(fx.entry().markSent());
    QVERIFY(!fx.form.Command1->isEnabled());
    QVERIFY(fx.link->session().connected);
    // The next mark still goes out for the athlete and the group of the request shown.
    fx.form.setListIndex(fx.form.Combo1, 6);
    fx.keyMark(QStringLiteral("9,50"));
    fx.sending().sendMark();
    QCOMPARE(fx.savedMarks.size(), 1);
    QCOMPARE(lastOf(fx.savedMarks).athlete, QStringLiteral("Прежний"));
    QCOMPARE(lastOf(fx.savedMarks).group, QStringLiteral("Юниоры. "));
}

void TestLink::messagesSharingARead_data() {
    QTest::addColumn<QString>("read");
    QTest::addColumn<QString>("athlete");
    QTest::addColumn<QString>("group");
    QTest::addColumn<int>("beeps");
    QTest::addRow("keep-alive answer before a request")
        << QStringLiteral("NotReplaymemberБелова|0|Г1") << QStringLiteral("Белова") << QStringLiteral("Г1")
        << 1;
    QTest::addRow("several keep-alive answers before a request")
        << QStringLiteral("NotReplayNotReplayNotReplaymemberБелова|0|Г1") << QStringLiteral("Белова")
        << QStringLiteral("Г1") << 1;
    QTest::addRow("keep-alive answer after a request")
        << QStringLiteral("memberБелова|0|Г1NotReplay") << QStringLiteral("Белова") << QStringLiteral("Г1")
        << 1;
    QTest::addRow("get before a request")
        << QStringLiteral("getmemberБелова|0|Г1") << QStringLiteral("Белова") << QStringLiteral("Г1") << 2;
    QTest::addRow("get, keep-alive answer, request") << QStringLiteral("getNotReplaymemberБелова|0|Г1")
                                                     << QStringLiteral("Белова") << QStringLiteral("Г1") << 2;
}

void TestLink::messagesSharingARead() {
    QFETCH(QString, read);
    QFETCH(QString, athlete);
    QFETCH(QString, group);
    QFETCH(int, beeps);
    LinkFixture fx;
    fx.connectAccepted();
    fx.form.setListIndex(fx.form.Combo1, 0);
    fx.entry().markWentOut();
    fx.env.boxes.expectWarning(kRequestBox + athlete);
    fx.arrive(read);
    QVERIFY(fx.env.boxes.allShown());
    QCOMPARE(fx.form.txtOutput->text(), athlete);
    QCOMPARE(fx.entry().currentGroup(), group);
    QVERIFY(!fx.entry().markSent());
    QVERIFY(fx.form.Command1->isEnabled());
    QCOMPARE(fx.beeps, beeps);
}

// A name longer than a line edit takes by default is shown whole: a repeated
// request for it is no new request, and the mark carries the whole name.
void TestLink::veryLongAthleteNameIsKeptWhole() {
    LinkFixture fx;
    fx.connectAccepted();
    fx.form.setListIndex(fx.form.Combo1, 6);
    const QString athlete = QStringLiteral("Ё").repeated(40000);
    const QString request = QStringLiteral("member") + athlete + QStringLiteral("|0|Г");
    fx.env.boxes.expectWarning(kRequestBox + athlete);
    fx.socket.arrive(request);
    QVERIFY(fx.env.boxes.allShown());
    QCOMPARE(fx.form.txtOutput->text(), athlete);
    fx.socket.arrive(request);
    QCOMPARE(fx.env.boxes.shown().size(), 1);
    fx.keyMark(QStringLiteral("9,00"));
    fx.sending().sendMark();
    QCOMPARE(lastOf(fx.socket.sent), QStringLiteral("mark6|9,00||") + athlete + QStringLiteral("|E1|"));
}

// A request that reaches the workstation in pieces is shown once, whole.
void TestLink::requestCutAcrossReads_data() {
    QTest::addColumn<QStringList>("reads");
    QTest::addColumn<QString>("athlete");
    QTest::addColumn<QString>("group");
    QTest::addRow("cut in the athlete") << QStringList{"memberГалина Четв", "ёртая|0|Группа4"}
                                        << QStringLiteral("Галина Четвёртая") << QStringLiteral("Группа4");
    QTest::addRow("cut in the keyword")
        << QStringList{"mem", "berГалина|0|Группа4"} << QStringLiteral("Галина") << QStringLiteral("Группа4");
    QTest::addRow("cut in the group") << QStringList{"memberГалина|0|Гру", "ппа 4 "}
                                      << QStringLiteral("Галина") << QStringLiteral("Группа 4");
    QTest::addRow("two requests, cut between them")
        << QStringList{"memberАлла|0|Группа1memberГал", "ина|0|Группа4"} << QStringLiteral("Галина")
        << QStringLiteral("Группа4");
    QTest::addRow("one byte a read") << QStringLiteral("memberДина|0|Г5").split(QString(), Qt::SkipEmptyParts)
                                     << QStringLiteral("Дина") << QStringLiteral("Г5");
    QTest::addRow("after a group, a request cut after its m")
        << QStringList{"memberАлла|0|Группа4m", "emberДина Пятая|0|Группа5"} << QStringLiteral("Дина Пятая")
        << QStringLiteral("Группа5");
    QTest::addRow("get at the start of a read inside the athlete")
        << QStringList{"memberBrid", "get Jones|0|Final"} << QStringLiteral("Bridget Jones")
        << QStringLiteral("Final");
}

void TestLink::requestCutAcrossReads() {
    QFETCH(QStringList, reads);
    QFETCH(QString, athlete);
    QFETCH(QString, group);
    LinkFixture fx;
    fx.connectAccepted();
    fx.env.boxes.answerEverything(false);
    for (const QString &read : reads)
        fx.arrive(read);
    QCOMPARE(lastOf(fx.env.boxes.texts()), kRequestBox + athlete);
    QCOMPARE(fx.env.boxes.texts().count(kRequestBox + athlete), 1);
    QCOMPARE(fx.form.txtOutput->text(), athlete);
    QCOMPARE(fx.entry().currentGroup(), group);
    QCOMPARE(fx.form.Label10->text(), group + QStringLiteral(". "));
    QCOMPARE(fx.dispatch().queued(), 0);
}

// A request that has not come whole waits one second for its rest, a server
// message half a second: absolute times, whatever the constants say. A read
// that completes nothing does not make the wait longer.
void TestLink::heldTextWaitsASecondOrHalf_data() {
    QTest::addColumn<QString>("read");
    QTest::addColumn<int>("holdMs");
    QTest::addColumn<QString>("rest");         // a read halfway through the hold that completes nothing
    QTest::addColumn<QStringList>("released"); // the boxes once the time is up
    const QStringList missingField{kReceiveError + QStringLiteral("9: Subscript out of range")};
    QTest::addRow("request without its sport")
        << QStringLiteral("memberЮлия Вторая") << 1000 << QString() << missingField;
    QTest::addRow("request without its group")
        << QStringLiteral("memberЮлия Вторая|0") << 1000 << QString() << missingField;
    QTest::addRow("beginning of a keyword") << QStringLiteral("me") << 1000 << QString() << QStringList{};
    QTest::addRow("server message") << QStringLiteral("msgПерерыв") << 500 << QString()
                                    << QStringList{QStringLiteral("Перерыв")};
    QTest::addRow("group that may go on") << QStringLiteral("memberЮлия|0|Юни") << 500 << QString()
                                          << QStringList{kRequestBox + QStringLiteral("Юлия")};
    QTest::addRow("get") << QStringLiteral("get") << 500 << QString() << QStringList{};
    QTest::addRow("text after get") << QStringLiteral("get") << 500 << QStringLiteral("Судьям: ")
                                    << QStringList{};
    QTest::addRow("rest of a request")
        << QStringLiteral("memberЮлия") << 1000 << QStringLiteral(" Вторая") << missingField;
    QTest::addRow("rest of a group") << QStringLiteral("memberЮлия|0|Юни") << 500 << QStringLiteral("орки")
                                     << QStringList{kRequestBox + QStringLiteral("Юлия")};
}

void TestLink::heldTextWaitsASecondOrHalf() {
    QFETCH(QString, read);
    QFETCH(int, holdMs);
    QFETCH(QString, rest);
    QFETCH(QStringList, released);
    LinkFixture fx;
    fx.connectAccepted();
    fx.env.boxes.answerEverything(true);
    QVERIFY(!fx.dispatch().holding());
    fx.socket.arrive(read);
    fx.env.timers.advance(std::chrono::milliseconds(holdMs / 2));
    if (!rest.isEmpty())
        fx.socket.arrive(rest);
    fx.env.timers.advance(std::chrono::milliseconds(holdMs - holdMs / 2 - 1));
    QVERIFY(fx.dispatch().holding());
    fx.env.timers.advance(std::chrono::milliseconds(1));
    QVERIFY(!fx.dispatch().holding());
    // What was held is taken as it stands once its time is up.
    QCOMPARE(fx.env.boxes.texts(), released);
}

// The first read of a connection whose answer the check tick no longer awaits
// ends inside a keyword: it waits for its rest like any other.
void TestLink::lateFirstReadCutInAKeyword() {
    LinkFixture fx;
    fx.form.Text1->setText(QStringLiteral("server"));
    fx.lifecycle().ConnectToServer();
    fx.socket.state = ClientSocket::sckConnected;
    // A server that says nothing for long enough counts as accepting.
    fx.lifecycle().CheckConnection();
    fx.steady.now += Connection::kAnswerWaitMs;
    fx.lifecycle().CheckConnection();
    QVERIFY(!fx.link->session().awaitingAnswer);
    fx.env.boxes.expectWarning(kRequestBox + QStringLiteral("Вера"));
    fx.socket.arrive(QStringLiteral("mem"));
    QVERIFY(fx.link->session().connected);
    QCOMPARE(fx.env.boxes.shown().size(), 0);
    fx.socket.arrive(QStringLiteral("berВера|0|Г"));
    QVERIFY(fx.env.boxes.allShown());
    QCOMPARE(fx.form.txtOutput->text(), QStringLiteral("Вера"));
    QCOMPARE(fx.form.Label10->text(), QStringLiteral("Г. "));
    QVERIFY(fx.link->session().connected);
}

// Text that comes after the hold begins no message: passed over, never glued
// onto the group that the next mark stores.
void TestLink::nothingIsGluedOntoTheGroupAfterTheHold() {
    LinkFixture fx;
    fx.connectAccepted();
    fx.form.setListIndex(fx.form.Combo1, 6);
    fx.env.boxes.answerEverything(true);
    fx.socket.arrive(QStringLiteral("memberКозлова Ира|0|Юни"));
    QCOMPARE(fx.form.Label10->text(), QStringLiteral("Юни. "));
    fx.env.timers.advance(std::chrono::milliseconds(wire::StreamReader::kMessageHoldMs));
    QVERIFY(!fx.dispatch().holding());
    fx.socket.arrive(QStringLiteral("орки Б"));
    QCOMPARE(fx.form.Label10->text(), QStringLiteral("Юни. "));
    fx.keyMark(QStringLiteral("9,00"));
    fx.sending().sendMark();
    QCOMPARE(fx.savedMarks.size(), 1);
    QCOMPARE(lastOf(fx.savedMarks).group, QStringLiteral("Юни. "));
}

// What the server writes in separate sends, some time apart: each message is
// shown once and whole, and the group stored with the next mark is the
// request's own. Writes within the hold that are pieces of one message read
// as one.
void TestLink::writesApart_data() {
    QTest::addColumn<QStringList>("writes");
    QTest::addColumn<QList<int>>("apartMs"); // before each write after the first
    QTest::addColumn<bool>("answer");        // the first write is the connection answer
    QTest::addColumn<QStringList>("boxes");
    QTest::addColumn<int>("beeps");
    QTest::addColumn<QString>("group"); // of the request shown; none when empty
    QTest::addColumn<bool>("connected");

    struct Write {
        const char *name;
        QString text;
        QStringList boxes;
        int beeps;
        QString group = {}; // a request's
    };
    const QString athlete = QStringLiteral("Вера Первая");
    const QList<Write> writes{
        {"request",
         QStringLiteral("memberВера Первая|0|Финал"),
         {kRequestBox + athlete},
         1,
         QStringLiteral("Финал")},
        {"message", QStringLiteral("msgВнимание судьям"), {QStringLiteral("Внимание судьям")}, 1},
        {"get", QStringLiteral("get"), {}, 1},
        {"OK", QStringLiteral("OK"), {}, 0},
        {"NotReplay", QStringLiteral("NotReplay"), {}, 0},
        {"SrvCanceled", QStringLiteral("SrvCanceled"), {}, 1},
    };
    // A second request is for another athlete.
    const Write another{"request",
                        QStringLiteral("memberДина Вторая|0|Юниоры"),
                        {kRequestBox + QStringLiteral("Дина Вторая")},
                        1,
                        QStringLiteral("Юниоры")};
    for (const Write &first : writes) {
        for (const Write &next : writes) {
            const bool twoRequests =
                first.text.startsWith(wire::kMember) && next.text.startsWith(wire::kMember);
            const Write &second = twoRequests ? another : next;
            for (const int apart : {50, 300, 600}) {
                // Nothing after the server's end is read.
                const bool ended = first.text == wire::kSrvCanceled;
                const bool cancels = ended || second.text == wire::kSrvCanceled;
                QTest::addRow("%s, %s %d ms later", first.name, second.name, apart)
                    << QStringList{first.text, second.text} << QList<int>{apart} << (first.text == wire::kOk)
                    << first.boxes + (ended ? QStringList() : second.boxes)
                    << first.beeps + (ended ? 0 : second.beeps)
                    << (cancels                           ? QString()
                        : ended || second.group.isEmpty() ? first.group
                                                          : second.group)
                    << !cancels;
            }
        }
    }
    // Pieces of one message within the hold read as one message.
    QTest::addRow("request cut in the athlete")
        << QStringList{"memberВера Пер", "вая|0|Финал"} << QList<int>{300} << false
        << QStringList{kRequestBox + athlete} << 1 << QStringLiteral("Финал") << true;
    QTest::addRow("request cut before its sport")
        << QStringList{"memberВера Первая|", "0|Финал"} << QList<int>{300} << false
        << QStringList{kRequestBox + athlete} << 1 << QStringLiteral("Финал") << true;
    QTest::addRow("request cut after its sport")
        << QStringList{"memberВера Первая|0", "|Финал"} << QList<int>{600} << false
        << QStringList{kRequestBox + athlete} << 1 << QStringLiteral("Финал") << true;
    QTest::addRow("request cut in its keyword")
        << QStringList{"mem", "berВера Первая|0|Финал"} << QList<int>{600} << false
        << QStringList{kRequestBox + athlete} << 1 << QStringLiteral("Финал") << true;
    QTest::addRow("request cut after its m, after the answer")
        << QStringList{"OK", "m", "emberВера Первая|0|Финал"} << QList<int>{300, 300} << true
        << QStringList{kRequestBox + athlete} << 1 << QStringLiteral("Финал") << true;
    QTest::addRow("get at the start of a read inside the athlete")
        << QStringList{"memberBrid", "get Jones|0|Финал"} << QList<int>{300} << false
        << QStringList{kRequestBox + QStringLiteral("Bridget Jones")} << 1 << QStringLiteral("Финал") << true;
    QTest::addRow("message cut in its keyword")
        << QStringList{"ms", "gВнимание судьям"} << QList<int>{300} << false
        << QStringList{QStringLiteral("Внимание судьям")} << 1 << QString() << true;
    QTest::addRow("message cut in a word")
        << QStringList{"msgВнима", "ние судьям"} << QList<int>{300} << false
        << QStringList{QStringLiteral("Внимание судьям")} << 1 << QString() << true;
    QTest::addRow("the rest of a group")
        << QStringList{"memberВера Первая|0|Фи", "нал"} << QList<int>{300} << false
        << QStringList{kRequestBox + athlete} << 1 << QStringLiteral("Финал") << true;
    // Text after get is not read, wherever a read ends in it.
    QTest::addRow("text after get, cut before msg")
        << QStringList{"getСудьям: ", "msgпривет"} << QList<int>{300} << false << QStringList{} << 1
        << QString() << true;
    QTest::addRow("text after get, cut right after get")
        << QStringList{"get", "Судьям: msgпривет"} << QList<int>{300} << false << QStringList{} << 1
        << QString() << true;
    // A request inside a text needs its sport's digits.
    QTest::addRow("member without sport digits inside a message")
        << QStringList{"msgСм. memberА||Г"} << QList<int>{} << false
        << QStringList{QStringLiteral("См. memberА||Г")} << 1 << QString() << true;
    // A group ends at a "|": what follows it is never part of the group.
    QTest::addRow("a group that ended at a bar, then a read")
        << QStringList{"memberВера Первая|0|Финал|x", "yz"} << QList<int>{300} << false
        << QStringList{kRequestBox + athlete} << 1 << QStringLiteral("Финал") << true;
    QTest::addRow("the rest of a group up to its bar")
        << QStringList{"memberВера Первая|0|Фи", "нал|x", "yz"} << QList<int>{300, 100} << false
        << QStringList{kRequestBox + athlete} << 1 << QStringLiteral("Финал") << true;
}

void TestLink::writesApart() {
    QFETCH(QStringList, writes);
    QFETCH(QList<int>, apartMs);
    QFETCH(bool, answer);
    QFETCH(QStringList, boxes);
    QFETCH(int, beeps);
    QFETCH(QString, group);
    QFETCH(bool, connected);
    LinkFixture fx;
    if (answer) {
        fx.form.Text1->setText(QStringLiteral("server"));
        fx.lifecycle().ConnectToServer();
        fx.socket.state = ClientSocket::sckConnected;
    } else {
        fx.connectAccepted();
    }
    fx.form.setListIndex(fx.form.Combo1, 6);
    fx.env.boxes.answerEverything(true);
    for (qsizetype i = 0; i < writes.size(); ++i) {
        if (i > 0)
            fx.env.timers.advance(std::chrono::milliseconds(apartMs.at(i - 1)));
        fx.arrive(writes.at(i));
        if (i == 0 && answer)
            fx.beeps = 0; // the connection's own sound
    }
    fx.env.timers.advance(std::chrono::milliseconds(wire::StreamReader::kRequestHoldMs));
    QVERIFY(!fx.dispatch().holding());
    QCOMPARE(fx.env.boxes.texts(), boxes);
    QCOMPARE(fx.beeps, beeps);
    QCOMPARE(fx.link->session().connected, connected);
    if (group.isEmpty())
        return;
    QCOMPARE(fx.form.Label10->text(), group + QStringLiteral(". "));
    fx.keyMark(QStringLiteral("9,00"));
    fx.sending().sendMark();
    QCOMPARE(fx.savedMarks.size(), 1);
    const QStringList requests = boxes.filter(kRequestBox);
    QCOMPARE(lastOf(fx.savedMarks).athlete, lastOf(requests).mid(kRequestBox.size()));
    QCOMPARE(lastOf(fx.savedMarks).group, group + QStringLiteral(". "));
}

// The mark entry owns the request and the mark: what the page shows, and what
// the next mark carries, after each step.
namespace {

// What the server and the judge do, a step at a time: "arrive:TEXT", "key:MARK",
// "page:N", "choose:WORKSTATION", "send", "drop" (the connection is cut and the
// check finds it), "reconnect" (a new connection, accepted).
void runSteps(LinkFixture &fx, const QStringList &steps) {
    for (const QString &step : steps) {
        const QString arg = step.section(QLatin1Char(':'), 1);
        if (step.startsWith(QStringLiteral("arrive:")))
            fx.arrive(arg);
        else if (step.startsWith(QStringLiteral("key:")))
            fx.keyMark(arg);
        else if (step.startsWith(QStringLiteral("page:")))
            fx.form.SSTab1->setCurrentIndex(arg.toInt());
        else if (step.startsWith(QStringLiteral("choose:")))
            fx.form.setListIndex(fx.form.Combo1, arg.toInt());
        else if (step == QStringLiteral("send"))
            fx.sending().sendMark();
        else if (step == QStringLiteral("drop"))
            fx.dropConnection();
        else if (step == QStringLiteral("reconnect"))
            fx.reconnect(QStringLiteral("OK") + kKeepAliveAnswer);
    }
}

} // namespace

void TestLink::markEntryFollowsTheRequest_data() {
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QString>("athlete");
    QTest::addColumn<QString>("groupLine");
    QTest::addColumn<QString>("mark");
    QTest::addColumn<bool>("markSent");
    QTest::addColumn<bool>("sendEnabled");
    QTest::addColumn<int>("page");
    QTest::addColumn<QStringList>("stored"); // athlete and group of each stored mark
    const QString request = QStringLiteral("arrive:memberАнна|0| Группа 1 NotReplay");
    QTest::addRow("complete request") << QStringList{request} << "Анна"
                                      << "Группа 1. "
                                      << "" << false << true << 1 << QStringList{};
    QTest::addRow("keyed") << QStringList{request, "key:9,50"} << "Анна"
                           << "Группа 1. "
                           << "9,50" << false << true << 1 << QStringList{};
    QTest::addRow("sent") << QStringList{request, "key:9,50", "send"} << "Анна"
                          << "Группа 1. "
                          << "" << true << false << 1 << QStringList{"Анна/Группа 1. "};
    QTest::addRow("incomplete request changes nothing")
        << QStringList{request, "key:9,50", "page:0", "arrive:memberЮлия Вторая|3NotReplay"} << "Анна"
        << "Группа 1. "
        << "9,50" << false << true << 0 << QStringList{};
    QTest::addRow("get inside a message keeps the mark")
        << QStringList{request, "key:9,50", "arrive:msgСудьям: get ready, старт через 1 минуту",
                       "arrive:NotReplay"}
        << "Анна"
        << "Группа 1. "
        << "9,50" << false << true << 1 << QStringList{};
    QTest::addRow("get empties the mark") << QStringList{request, "key:9,50", "arrive:get"} << "Анна"
                                          << "Группа 1. "
                                          << "" << false << true << 1 << QStringList{};
    QTest::addRow("mark keyed before a reconnection carries its request's group")
        << QStringList{request, "key:9,50", "drop", "reconnect", "send"} << "Анна"
        << ""
        << "" << true << false << 1 << QStringList{"Анна/Группа 1. "};
    QTest::addRow("repeat guard: No sends nothing")
        << QStringList{request, "key:9,50", "send", "key:9,60", "send"} << "Анна"
        << "Группа 1. "
        << "9,60" << true << false << 1 << QStringList{"Анна/Группа 1. "};
    QTest::addRow("the same athlete again keeps the guard")
        << QStringList{request, "key:9,50", "send", "arrive:memberАнна|0|Группа 2NotReplay"} << "Анна"
        << "Группа 1. "
        << "" << true << false << 1 << QStringList{"Анна/Группа 1. "};
    QTest::addRow("a new athlete opens a new mark")
        << QStringList{request,    "key:9,50", "send", "arrive:memberБэлла|0|Группа 2NotReplay",
                       "key:8,00", "send"}
        << "Бэлла"
        << "Группа 2. "
        << "" << true << false << 1 << QStringList{"Анна/Группа 1. ", "Бэлла/Группа 2. "};
    QTest::addRow("a workstation choice opens a new mark")
        << QStringList{request, "key:9,50", "send", "drop", "choose:7"} << "Анна"
        << "Группа 1. "
        << "" << false << true << 1 << QStringList{"Анна/Группа 1. "};
    QTest::addRow("the server's end forgets the athlete")
        << QStringList{request, "key:9,50", "arrive:SrvCanceled"} << ""
        << ""
        << "9,50" << false << true << 1 << QStringList{};
}

void TestLink::markEntryFollowsTheRequest() {
    QFETCH(QStringList, steps);
    QFETCH(QString, athlete);
    QFETCH(QString, groupLine);
    QFETCH(QString, mark);
    QFETCH(bool, markSent);
    QFETCH(bool, sendEnabled);
    QFETCH(int, page);
    QFETCH(QStringList, stored);
    LinkFixture fx;
    fx.connectAccepted();
    fx.form.setListIndex(fx.form.Combo1, 6);
    fx.env.boxes.answerEverything(false);
    runSteps(fx, steps);
    QCOMPARE(fx.form.txtOutput->text(), athlete);
    QCOMPARE(fx.form.Label10->text(), groupLine);
    QCOMPARE(fx.form.txtSend->text(), mark);
    QCOMPARE(fx.entry().markSent(), markSent);
    QCOMPARE(fx.form.Command1->isEnabled(), sendEnabled);
    QCOMPARE(fx.form.SSTab1->currentIndex(), page);
    QStringList storedNow;
    for (const SentMark &sent : std::as_const(fx.savedMarks))
        storedNow << sent.athlete + QLatin1Char('/') + sent.group;
    QCOMPARE(storedNow, stored);
}

// The prompt line over what the connection, the request and the judge did:
// what it says at once, and what it says through the check ticks after.
void TestLink::promptLine_data() {
    QTest::addColumn<bool>("connected");
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QString>("now");
    QTest::addColumn<QString>("throughTicks");
    const QString request = QStringLiteral("arrive:memberАнна|0|Группа 1NotReplay");
    const QString next = QStringLiteral("arrive:memberБэлла|0|Группа 2NotReplay");
    const QString same = QStringLiteral("arrive:memberАнна|0|Группа 1NotReplay");
    // connection down
    QTest::addRow("down, nothing") << false << QStringList{} << kPromptConnect << kPromptConnect;
    QTest::addRow("down, a workstation chosen")
        << false << QStringList{"choose:7"} << kPromptConnect << kPromptConnect;
    QTest::addRow("cut after a request")
        << true << QStringList{request, "drop"} << kPromptConnect << kPromptConnect;
    // The choice asks for the request's mark at once, even with the
    // connection lost; the next check says the connection is down.
    QTest::addRow("cut after a request, a workstation chosen")
        << true << QStringList{request, "drop", "choose:7"} << kPromptEnterMark << kPromptConnect;
    QTest::addRow("the server's end after a request")
        << true << QStringList{request, "arrive:SrvCanceled"} << kPromptConnect << kPromptConnect;
    // connection up
    QTest::addRow("up, no request") << true << QStringList{} << kPromptWaiting << kPromptWaiting;
    QTest::addRow("up, no request, a workstation chosen")
        << true << QStringList{"choose:7"} << kPromptWaiting << kPromptWaiting;
    QTest::addRow("a request") << true << QStringList{request} << kPromptEnterMark << kPromptEnterMark;
    QTest::addRow("a request, a mark keyed")
        << true << QStringList{request, "key:9,50"} << kPromptEnterMark << kPromptEnterMark;
    QTest::addRow("a request, no mark keyed, send")
        << true << QStringList{request, "send"} << kPromptEnterMark << kPromptEnterMark;
    QTest::addRow("a request, its mark sent")
        << true << QStringList{request, "key:9,50", "send"} << kPromptWaiting << kPromptWaiting;
    QTest::addRow("mark sent, another workstation chosen")
        << true << QStringList{request, "key:9,50", "send", "choose:7"} << kPromptEnterMark
        << kPromptEnterMark;
    QTest::addRow("mark sent, the same athlete asked again")
        << true << QStringList{request, "key:9,50", "send", same} << kPromptWaiting << kPromptWaiting;
    QTest::addRow("mark sent, the next athlete")
        << true << QStringList{request, "key:9,50", "send", next} << kPromptEnterMark << kPromptEnterMark;
    QTest::addRow("the server's notice")
        << true << QStringList{request, "arrive:get"} << kPromptEnterMark << kPromptEnterMark;
    // A new connection has asked for nothing yet.
    QTest::addRow("a request, then a new connection")
        << true << QStringList{request, "drop", "reconnect"} << kPromptWaiting << kPromptWaiting;
    QTest::addRow("a new connection, a workstation chosen")
        << true << QStringList{request, "drop", "reconnect", "choose:7"} << kPromptEnterMark
        << kPromptEnterMark;
}

void TestLink::promptLine() {
    QFETCH(bool, connected);
    QFETCH(QStringList, steps);
    QFETCH(QString, now);
    QFETCH(QString, throughTicks);
    LinkFixture fx;
    // From the start, before any check, the line asks for a connection.
    QCOMPARE(fx.form.prompt(), kPromptConnect);
    if (connected)
        fx.connectAccepted();
    fx.lifecycle().CheckConnection();
    fx.form.setListIndex(fx.form.Combo1, 6);
    fx.env.boxes.answerEverything(false);
    runSteps(fx, steps);
    QCOMPARE(fx.form.prompt(), now);
    for (int tick = 0; tick < 3; ++tick) {
        fx.lifecycle().CheckConnection();
        QCOMPARE(fx.form.prompt(), throughTicks);
    }
}

// --- Sending a mark -------------------------------------------------------------

void TestLink::sendsTheMark() {
    LinkFixture fx;
    fx.requestShown(QStringLiteral("Иванова Мария"), 6);
    fx.form.Text2->setText(QStringLiteral("Соколова Е.В."));
    fx.keyMark(QStringLiteral("95"));
    fx.sending().sendMark(); // normalised as it goes
    const QString expected = QStringLiteral("mark6|9,50|Соколова Е.В.|Иванова Мария|E1|");
    QCOMPARE(lastOf(fx.socket.sent), expected);
    QCOMPARE(fx.saved, QStringList{QStringLiteral("9,50")});
    QVERIFY(!fx.sentAtSave.contains(expected)); // on disk before it went
    QVERIFY(fx.form.txtSend->text().isEmpty());
    QCOMPARE(fx.form.prompt(), kPromptWaiting);
    QVERIFY(fx.entry().markSent());
    QVERIFY(!fx.form.Command1->isEnabled());
    QCOMPARE(fx.env.boxes.shown().size(), 0);

    // The journal gets the mark as it went, not the controls as they stand later.
    const SentMark stored = lastOf(fx.savedMarks);
    QCOMPARE(stored.athlete, QStringLiteral("Иванова Мария"));
    QCOMPARE(stored.sport, 0);
    QCOMPARE(stored.workstationIndex, 6);
    QCOMPARE(stored.workstationName, QStringLiteral("E1"));
    QCOMPARE(stored.mark, QStringLiteral("9,50"));
    QCOMPARE(stored.judgeName, QStringLiteral("Соколова Е.В."));
    QCOMPARE(stored.group, QStringLiteral("Юниоры. "));
    QCOMPARE(stored.moment, fx.env.clock.current);
}

void TestLink::sendChecksInOrder_data() {
    QTest::addColumn<bool>("connected");
    QTest::addColumn<int>("workstation");
    QTest::addColumn<QString>("mark");
    QTest::addColumn<QString>("athlete");
    QTest::addColumn<QString>("warning");
    QTest::addColumn<QString>("markAfter");
    QTest::addColumn<int>("page");
    QTest::addRow("not connected comes first")
        << false << -1 << QString() << QString() << kNotConnected << QString() << 1;
    QTest::addRow("not connected empties ,,00")
        << false << 6 << QStringLiteral(",,00") << QStringLiteral("A") << kNotConnected << QString() << 1;
    QTest::addRow("no workstation") << true << -1 << QStringLiteral("9,50") << QString() << kNoWorkstation
                                    << QStringLiteral("9,50") << 0;
    QTest::addRow("no mark") << true << 6 << QString() << QString() << kEnterMark << QString() << 1;
    QTest::addRow(",,00 is no mark") << true << 6 << QStringLiteral(",,00") << QStringLiteral("A")
                                     << kEnterMark << QString() << 1;
    QTest::addRow("no athlete") << true << 6 << QStringLiteral("9,50") << QString() << kNoAthlete
                                << QStringLiteral("9,50") << 1;
}

void TestLink::sendChecksInOrder() {
    QFETCH(bool, connected);
    QFETCH(int, workstation);
    QFETCH(QString, mark);
    QFETCH(QString, athlete);
    QFETCH(QString, warning);
    QFETCH(QString, markAfter);
    QFETCH(int, page);
    LinkFixture fx;
    if (connected)
        fx.connectAccepted();
    fx.form.setListIndex(fx.form.Combo1, workstation);
    fx.entry().showRequest({athlete, 0, QStringLiteral("Г")});
    fx.keyMark(mark);
    fx.form.SSTab1->setCurrentIndex(MarkPage);
    fx.entry().enableSending();
    const int sentBefore = static_cast<int>(fx.socket.sent.size());
    fx.env.boxes.expectWarning(warning);
    fx.sending().sendMark();
    fx.env.boxes.settle(); // what follows the warning
    QVERIFY(fx.env.boxes.allShown());
    QCOMPARE(fx.socket.sent.size(), sentBefore);
    QVERIFY(fx.saved.isEmpty());
    // Not normalised: the mark stays as keyed, but for a ",,00" that is none.
    QCOMPARE(fx.form.txtSend->text(), markAfter);
    QCOMPARE(fx.form.SSTab1->currentIndex(), page);
    QVERIFY(fx.form.Command1->isEnabled());
    QVERIFY(!fx.entry().markSent());
}

void TestLink::repeatQuestion_data() {
    QTest::addColumn<bool>("yes");
    QTest::addRow("No sends nothing") << false;
    QTest::addRow("Yes sends again") << true;
}

void TestLink::repeatQuestion() {
    QFETCH(bool, yes);
    LinkFixture fx;
    fx.requestShown(QStringLiteral("Лебедева"), 0);
    fx.keyMark(QStringLiteral("8,00"));
    fx.sending().sendMark();
    QCOMPARE(fx.saved.size(), 1);
    fx.entry().enableSending();
    fx.keyMark(QStringLiteral("8,50"));
    const auto sent = fx.socket.sent.size();
    fx.env.boxes.expectQuestion(
        yes, QStringLiteral("Вы уже отправили оценку по Лебедева. Хотите отправить повторно?"));
    fx.sending().sendMark();
    fx.env.boxes.settle();
    QVERIFY(fx.env.boxes.allShown());
    QCOMPARE(fx.socket.sent.size(), sent + (yes ? 1 : 0));
    QCOMPARE(fx.saved.size(), yes ? 2 : 1);
    if (yes)
        QCOMPARE(lastOf(fx.socket.sent), QStringLiteral("mark0|8,50||Лебедева|DB1DB2|"));
    else
        QCOMPARE(fx.form.txtSend->text(), QStringLiteral("8,50"));
}

// What happens while the question before a second mark is open is handled
// at once; after Yes the send goes on from what stands then.
void TestLink::whileTheRepeatQuestionIsOpen_data() {
    QTest::addColumn<QStringList>("meanwhile");
    QTest::addColumn<bool>("yes");
    QTest::addColumn<QStringList>("boxes"); // after the question
    QTest::addColumn<int>("stored");
    QTest::addRow("nothing, Yes") << QStringList{} << true << QStringList{} << 2;
    QTest::addRow("nothing, No") << QStringList{} << false << QStringList{} << 1;
    QTest::addRow("another athlete requested, Yes")
        << QStringList{QStringLiteral("arrive:memberПетрова Анна|0|ЮниорыNotReplay")} << true
        << QStringList{kRequestBox + QStringLiteral("Петрова Анна"), kEnterMark} << 1;
    QTest::addRow("the server ended the connection, Yes")
        << QStringList{QStringLiteral("arrive:SrvCanceled")} << true << QStringList{kNotConnected} << 1;
    QTest::addRow("the connection cut, Yes")
        << QStringList{QStringLiteral("drop")} << true << QStringList{kNotConnected} << 1;
    QTest::addRow("the connection cut, No")
        << QStringList{QStringLiteral("drop")} << false << QStringList{} << 1;
}

void TestLink::whileTheRepeatQuestionIsOpen() {
    QFETCH(QStringList, meanwhile);
    QFETCH(bool, yes);
    QFETCH(QStringList, boxes);
    QFETCH(int, stored);
    LinkFixture fx;
    fx.requestShown(QStringLiteral("Лебедева"), 0);
    fx.keyMark(QStringLiteral("8,00"));
    fx.sending().sendMark();
    fx.keyMark(QStringLiteral("8,50"));
    fx.env.boxes.holdAnswers();
    fx.env.boxes.expectQuestion(
        yes, QStringLiteral("Вы уже отправили оценку по Лебедева. Хотите отправить повторно?"));
    for (const QString &text : boxes)
        fx.env.boxes.expectWarning(text);
    fx.sending().sendMark();
    QCOMPARE(fx.env.boxes.openBoxes(), 1);
    runSteps(fx, meanwhile);
    fx.env.boxes.settle();
    QVERIFY(fx.env.boxes.allShown());
    QCOMPARE(fx.saved.size(), stored);
    if (stored == 2)
        QCOMPARE(lastOf(fx.socket.sent), QStringLiteral("mark0|8,50||Лебедева|DB1DB2|"));
}

void TestLink::normalisationLeavingNoMarkSendsNothing_data() {
    QTest::addColumn<QString>("keyed");
    QTest::addColumn<bool>("asks");
    QTest::addRow("No to the question above 100 empties the box") << QStringLiteral("100,5") << true;
    QTest::addRow("a lone comma becomes ,,00") << QStringLiteral(",") << false;
}

void TestLink::normalisationLeavingNoMarkSendsNothing() {
    QFETCH(QString, keyed);
    QFETCH(bool, asks);
    LinkFixture fx;
    fx.requestShown();
    fx.keyMark(keyed);
    const auto sent = fx.socket.sent.size();
    if (asks)
        fx.env.boxes.expectQuestion(false, kOver100Question);
    fx.env.boxes.expectWarning(kEnterMark);
    fx.sending().sendMark();
    fx.env.boxes.settle();
    QVERIFY(fx.env.boxes.allShown());
    QCOMPARE(fx.socket.sent.size(), sent);
    QVERIFY(fx.saved.isEmpty());
    QVERIFY(fx.form.txtSend->text().isEmpty());
    QVERIFY(!fx.entry().markSent());
    QVERIFY(fx.form.Command1->isEnabled());
    QCOMPARE(fx.form.prompt(), kPromptEnterMark);
    // The judge keys the mark again and it goes.
    fx.keyMark(QStringLiteral("9,00"));
    fx.sending().sendMark();
    QCOMPARE(fx.saved, QStringList{QStringLiteral("9,00")});
}

// The last normalisation may ask a question. What happens while it is open
// is handled at once, and what follows the answer runs on what stands then:
// the checks run again, and the mark goes only if it still may.
void TestLink::serverChangesWhileTheNormalisationAsks_data() {
    QTest::addColumn<QStringList>("meanwhile");
    QTest::addColumn<QStringList>("boxes"); // after the question
    QTest::addColumn<QString>("athlete");
    QTest::addColumn<bool>("goes");
    QTest::addRow("nothing") << QStringList{} << QStringList{} << QStringLiteral("Иванова Мария") << true;
    QTest::addRow("the sport switched: no workstation chosen")
        << QStringList{QStringLiteral("arrive:memberИванова Мария|4|Юниоры")} << QStringList{kNoWorkstation}
        << QStringLiteral("Иванова Мария") << false;
    QTest::addRow("another athlete requested: the mark emptied")
        << QStringList{QStringLiteral("arrive:memberПетрова Анна|0|Юниоры")}
        << QStringList{kRequestBox + QStringLiteral("Петрова Анна"), kEnterMark}
        << QStringLiteral("Петрова Анна") << false;
    QTest::addRow("the server's notice: the mark emptied")
        << QStringList{QStringLiteral("arrive:get")} << QStringList{kEnterMark}
        << QStringLiteral("Иванова Мария") << false;
    QTest::addRow("a message: the mark still goes")
        << QStringList{QStringLiteral("arrive:msgГотовностьNotReplay")}
        << QStringList{QStringLiteral("Готовность")} << QStringLiteral("Иванова Мария") << true;
    QTest::addRow("the server ended the connection") << QStringList{QStringLiteral("arrive:SrvCanceled")}
                                                     << QStringList{kNotConnected} << QString() << false;
    QTest::addRow("the connection cut") << QStringList{QStringLiteral("drop")} << QStringList{kNotConnected}
                                        << QStringLiteral("Иванова Мария") << false;
}

void TestLink::serverChangesWhileTheNormalisationAsks() {
    QFETCH(QStringList, meanwhile);
    QFETCH(QStringList, boxes);
    QFETCH(QString, athlete);
    QFETCH(bool, goes);
    LinkFixture fx;
    fx.requestShown(QStringLiteral("Иванова Мария"), 6);
    fx.keyMark(QStringLiteral("100,5"));
    fx.env.boxes.holdAnswers();
    fx.env.boxes.expectQuestion(true, kOver100Question);
    for (const QString &text : boxes)
        fx.env.boxes.expect(text == kNotConnected || text == kNoWorkstation || text == kEnterMark ||
                                    text.startsWith(kRequestBox)
                                ? BoxKind::Warning
                                : BoxKind::Information,
                            BoxAnswer::Ok, text);
    const auto sent = fx.socket.sent.size();
    fx.sending().sendMark();
    QCOMPARE(fx.env.boxes.openTexts(), QStringList{kOver100Question});
    runSteps(fx, meanwhile);
    fx.env.boxes.settle();
    QVERIFY(fx.env.boxes.allShown());
    QCOMPARE(fx.form.txtOutput->text(), athlete);
    QCOMPARE(fx.entry().markSent(), goes);
    QCOMPARE(fx.socket.sent.size(), sent + (goes ? 1 : 0));
    QCOMPARE(fx.saved, goes ? QStringList{QStringLiteral("100,50")} : QStringList{});
    if (goes)
        QCOMPARE(lastOf(fx.socket.sent), QStringLiteral("mark6|100,50||Иванова Мария|E1|"));
}

void TestLink::failedSendKeepsTheMark_data() {
    QTest::addColumn<bool>("socketDown");
    QTest::addColumn<int>("number");
    QTest::addColumn<QString>("warning");
    QTest::addRow("connection gone since the last check")
        << true << 40006 << QStringLiteral("Соединение не установлено! Установите соединение.");
    QTest::addRow("the write fails after the mark is stored")
        << false << 40006 << QStringLiteral("Соединение не установлено! Установите соединение.");
    QTest::addRow("any other failure of the write")
        << false << 10053 << QStringLiteral("Ошибка 10053, Connection aborted");
}

// A connection found gone before anything is stored takes no mark: it stays
// in its box. A write that fails once the mark is on disk loses nothing
// either: the mark waits, said in the prompt line, and goes with the next
// connection.
void TestLink::failedSendKeepsTheMark() {
    QFETCH(bool, socketDown);
    QFETCH(int, number);
    QFETCH(QString, warning);
    LinkFixture fx;
    fx.requestShown();
    fx.keyMark(QStringLiteral("9,50"));
    if (socketDown)
        fx.socket.state = ClientSocket::sckClosed;
    else
        fx.socket.sendError = AppError(number, QStringLiteral("Connection aborted"));
    fx.env.boxes.expectWarning(warning);
    fx.sending().sendMark();
    QVERIFY(fx.env.boxes.allShown());
    if (socketDown) {
        QVERIFY(fx.saved.isEmpty());
        QVERIFY(fx.store.kept.isEmpty());
        QCOMPARE(fx.form.txtSend->text(), QStringLiteral("9,50"));
        QVERIFY(!fx.entry().markSent());
        QVERIFY(fx.form.Command1->isEnabled());
        QCOMPARE(fx.form.prompt(), kPromptEnterMark);
        return;
    }
    QCOMPARE(fx.saved, QStringList{QStringLiteral("9,50")});
    QCOMPARE(fx.store.kept.size(), 1);
    QVERIFY(fx.entry().markSent());
    QVERIFY(!fx.form.Command1->isEnabled());
    fx.socket.sendError.reset();
    fx.dropConnection();
    QCOMPARE(fx.form.prompt(), kPromptMarkWaits);
    fx.reconnect();
    QCOMPARE(fx.socket.sent.filter(QStringLiteral("mark")),
             QStringList{QStringLiteral("mark6|9,50||Иванова Мария|E1|")});
}

// What cannot be kept is said at once, naming the mark; the mark still goes
// (the competition needs it more than the judge's copy), and a second click
// asks before sending it again.
void TestLink::failedStoreStillCountsTheMarkAsSent_data() {
    QTest::addColumn<bool>("recordStored");
    QTest::addColumn<QString>("warning");
    QTest::addRow("neither the record nor the entry")
        << false
        << QStringLiteral("Оценка 9.50 (Иванова Мария) не сохранена в журнале: Ошибка 3044, database is "
                          "locked\r\rОценка отправляется на сервер. Если программа закроется раньше, чем "
                          "сервер подтвердит получение, оценка будет потеряна.");
    QTest::addRow("the record but not the entry")
        << true
        << QStringLiteral("Оценка 9.50 (Иванова Мария) сохранена в журнале, но не сохранена для повторной "
                          "отправки: Ошибка 3044, database is locked\r\rОценка отправляется на сервер. Если "
                          "программа закроется раньше, чем сервер подтвердит получение, повторно отправить "
                          "ее будет нельзя.");
}

void TestLink::failedStoreStillCountsTheMarkAsSent() {
    QFETCH(bool, recordStored);
    QFETCH(QString, warning);
    LinkFixture fx;
    fx.socket.acknowledged = 0; // the server's machine has not confirmed it yet
    fx.requestShown();
    fx.keyMark(QStringLiteral("9,50"));
    (recordStored ? fx.store.keepError : fx.saveError) = AppError(3044, QStringLiteral("database is locked"));
    fx.env.boxes.expectWarning(warning);
    fx.sending().sendMark();
    QVERIFY(fx.env.boxes.allShown());
    const QString mark = QStringLiteral("mark6|9,50||Иванова Мария|E1|");
    QCOMPARE(lastOf(fx.socket.sent), mark);
    QVERIFY(fx.entry().markSent());
    QVERIFY(!fx.form.Command1->isEnabled());
    QCOMPARE(fx.form.prompt(), kPromptWaiting);
    // A mark not in the journal stays in sight.
    QCOMPARE(fx.form.txtSend->text(), recordStored ? QString() : QStringLiteral("9,50"));
    QCOMPARE(fx.saved.size(), recordStored ? 1 : 0);
    QVERIFY(fx.store.kept.isEmpty());

    // A second click asks first; No sends nothing more.
    const auto sent = fx.socket.sent.size();
    fx.env.boxes.expectQuestion(
        false, QStringLiteral("Вы уже отправили оценку по Иванова Мария. Хотите отправить повторно?"));
    fx.sending().sendMark();
    QVERIFY(fx.env.boxes.allShown());
    QCOMPARE(fx.socket.sent.size(), sent);

    // The close warning says it would be lost; while the program runs it is
    // still sent again after a cut.
    QCOMPARE(fx.link->closeWarning(),
             QStringLiteral("Сервер еще не подтвердил, что получил 1 оценку.\r\rНе удалось сохранить, после "
                            "закрытия программы будут потеряны:\rоценка 9.50 (Иванова Мария)"));
    fx.dropConnection();
    QCOMPARE(fx.form.prompt(), kPromptMarkWaits);
    fx.reconnect();
    QCOMPARE(fx.socket.sent.filter(QStringLiteral("mark")), QStringList({mark, mark}));
}

// --- Outbox ---------------------------------------------------------------------

// A mark the server's machine acknowledged is delivered: a later cut sends it never again.
void TestLink::acknowledgedIsNeverSentAgain() {
    LinkFixture fx;
    fx.socket.acknowledged = 0;
    fx.requestShown();
    fx.keyMark(QStringLiteral("9,50"));
    fx.sending().sendMark();
    QCOMPARE(fx.link->outbox().size(), 1);
    fx.socket.acknowledgeAll();
    fx.link->outbox().checkAcknowledged();
    QCOMPARE(fx.link->outbox().size(), 0);

    fx.dropConnection();
    QCOMPARE(fx.form.prompt(), kPromptConnect);
    fx.reconnect();
    QCOMPARE(fx.socket.sent.filter(QStringLiteral("mark")).size(), 1);
}

// What a cut connection did not acknowledge waits, says so in the prompt
// line, and goes once more, by itself, after the next accepting answer; the
// journal keeps the mark once.
void TestLink::cutConnectionSendsAgainOnce_data() {
    QTest::addColumn<int>("what"); // 0 mark, 1 to the secretary, 2 to the chief judge
    QTest::addColumn<QString>("prompt");
    QTest::addColumn<QString>("keyword");
    QTest::addColumn<bool>("lateAnswer");
    QTest::addRow("mark") << 0 << kPromptMarkWaits << QStringLiteral("mark") << false;
    QTest::addRow("mark, late answer") << 0 << kPromptMarkWaits << QStringLiteral("mark") << true;
    QTest::addRow("to the secretary") << 1 << kPromptMessageWaits << QStringLiteral("msg") << false;
    QTest::addRow("to the chief judge") << 2 << kPromptMessageWaits << QStringLiteral("MailToMain") << false;
}

void TestLink::cutConnectionSendsAgainOnce() {
    QFETCH(int, what);
    QFETCH(QString, prompt);
    QFETCH(QString, keyword);
    QFETCH(bool, lateAnswer);
    LinkFixture fx;
    fx.socket.acknowledged = 0; // the cable is cut: nothing sent is acknowledged
    fx.requestShown();
    if (what == 0) {
        fx.keyMark(QStringLiteral("9,50"));
        fx.sending().sendMark();
    } else {
        QPlainTextEdit &box = what == 1 ? *fx.form.Text3 : *fx.form.Text4;
        box.setPlainText(QStringLiteral("Прошу перерыв"));
        what == 1 ? fx.sending().sendToSecretary() : fx.sending().sendToChiefJudge();
    }
    const QStringList first = fx.socket.sent.filter(keyword);
    QCOMPARE(first.size(), 1);
    QCOMPARE(fx.saved.size(), what == 0 ? 1 : 0);

    // The cut is found; the prompt line says what waits.
    fx.dropConnection();
    QCOMPARE(fx.form.prompt(), prompt);
    fx.lifecycle().CheckConnection();
    QCOMPARE(fx.socket.sent.filter(keyword).size(), 1);

    // The link comes back: the waiting message goes once, as it was.
    fx.socket.acknowledged.reset();
    fx.lifecycle().ConnectToServer();
    fx.socket.state = ClientSocket::sckConnected;
    if (lateAnswer) {
        // A silent server counts as up after a while, and what waits goes
        // then, before the keep-alive; its late "OK" sends nothing again.
        fx.lifecycle().CheckConnection();
        fx.steady.now += Connection::kAnswerWaitMs;
        fx.lifecycle().CheckConnection();
        QCOMPARE(fx.form.Label6->text(), kIndicatorUp);
        QCOMPARE(fx.socket.sent.mid(fx.socket.sent.size() - 2),
                 QStringList({firstOf(first), QStringLiteral("NoReplay")}));
    }
    fx.socket.arrive(QStringLiteral("OK"));
    QCOMPARE(fx.socket.sent.filter(keyword), first + first);
    QCOMPARE(fx.form.Label6->text(), kIndicatorUp);
    // Until the server's machine acknowledges it, the prompt still says it waits.
    QCOMPARE(fx.form.prompt(), prompt);
    QCOMPARE(fx.store.kept.size(), 1);
    fx.env.timers.fire();
    QCOMPARE(fx.form.prompt(), kPromptWaiting);
    QVERIFY(fx.store.kept.isEmpty());
    QCOMPARE(fx.saved.size(), what == 0 ? 1 : 0);
    fx.link->outbox().checkAcknowledged();
    QCOMPARE(fx.link->outbox().size(), 0);

    // Acknowledged now: another cut sends nothing again.
    fx.dropConnection();
    QCOMPARE(fx.form.prompt(), kPromptConnect);
    fx.reconnect();
    QCOMPARE(fx.socket.sent.filter(keyword).size(), 2);
}

// The waiting mark goes right after the accepting answer, before a request
// that came with the answer is handled.
void TestLink::outboxGoesBeforeQueuedArrivals() {
    LinkFixture fx;
    fx.socket.acknowledged = 0;
    fx.requestShown();
    fx.keyMark(QStringLiteral("9,50"));
    fx.sending().sendMark();
    fx.dropConnection();

    fx.socket.acknowledged.reset();
    fx.lifecycle().ConnectToServer();
    fx.socket.state = ClientSocket::sckConnected;
    fx.env.boxes.holdAnswers();
    fx.env.boxes.expectWarning(kRequestBox + QStringLiteral("Следующая"));
    fx.socket.arrive(QStringLiteral("OK|Следующая|0|Г"));
    QVERIFY(fx.env.boxes.allShown());
    QCOMPARE(fx.socket.sent.filter(QStringLiteral("mark")).size(), 2);
    fx.env.boxes.settle();
}

// A server that accepts without ever saying "OK" still gets what waits, in
// the order it was given, before the judge's next mark; and what an earlier
// run left is asked about as after an "OK".
void TestLink::silentServerGetsWhatWaitsFirst() {
    LinkFixture fx;
    fx.socket.acknowledged = 0; // the cable is cut: nothing sent is acknowledged
    fx.requestShown(QStringLiteral("Первая Анна"));
    fx.keyMark(QStringLiteral("9,50"));
    fx.sending().sendMark();
    fx.entry().showRequest({QStringLiteral("Вторая Вера"), 0, QStringLiteral("Г")});
    fx.entry().openMark();
    fx.keyMark(QStringLiteral("9,25"));
    fx.sending().sendMark();
    fx.dropConnection();
    QCOMPARE(fx.form.prompt(), kPromptMarkWaits);

    // The server takes the connection and says nothing.
    fx.socket.acknowledged.reset();
    const auto before = fx.socket.sent.size();
    fx.lifecycle().ConnectToServer();
    fx.socket.state = ClientSocket::sckConnected;
    fx.lifecycle().CheckConnection();
    QCOMPARE(fx.socket.sent.size(), before);
    fx.steady.now += Connection::kAnswerWaitMs;
    fx.lifecycle().CheckConnection();
    QCOMPARE(fx.form.Label6->text(), kIndicatorUp);
    const QString first = QStringLiteral("mark6|9,50||Первая Анна|E1|");
    const QString second = QStringLiteral("mark6|9,25||Вторая Вера|E1|");
    QCOMPARE(fx.socket.sent.mid(before), QStringList({first, second, QStringLiteral("NoReplay")}));

    // The judge's next mark goes behind them.
    fx.entry().showRequest({QStringLiteral("Третья Галя"), 0, QStringLiteral("Г")});
    fx.entry().openMark();
    fx.keyMark(QStringLiteral("9,00"));
    fx.sending().sendMark();
    QCOMPARE(lastOf(fx.socket.sent), QStringLiteral("mark6|9,00||Третья Галя|E1|"));
    QCOMPARE(fx.socket.sent.filter(QStringLiteral("mark")).size(), 5);
    fx.env.timers.fire();
    QCOMPARE(fx.form.prompt(), kPromptWaiting);
}

void TestLink::silentServerIsAskedAboutLeftOver() {
    LinkFixture fx;
    const QString left = QStringLiteral("mark6|8,00|Судья|Левая Ольга|E1|");
    fx.store.kept = {{1, true, left, QStringLiteral("Левая Ольга"), QStringLiteral("8,00")}};
    fx.store.next = 2;
    fx.link->outbox().takeLeftOver();
    fx.form.Text1->setText(QStringLiteral("server"));
    fx.lifecycle().ConnectToServer();
    fx.socket.state = ClientSocket::sckConnected;
    fx.lifecycle().CheckConnection();
    fx.steady.now += Connection::kAnswerWaitMs;
    fx.env.boxes.expectQuestion(true);
    fx.lifecycle().CheckConnection();
    QVERIFY(fx.env.boxes.allShown());
    // It goes once the judge has said so.
    QVERIFY(fx.socket.sent.filter(QStringLiteral("mark")).isEmpty());
    fx.env.boxes.settle();
    QCOMPARE(fx.socket.sent.filter(QStringLiteral("mark")), QStringList{left});
    fx.env.timers.fire();
    QVERIFY(fx.store.kept.isEmpty());
}

// The question about what an earlier run left opens once, however often the
// connection comes back while it is open; "Да" then sends on the connection
// that stands.
void TestLink::leftOverQuestionOpensOnce() {
    LinkFixture fx;
    const QString left = QStringLiteral("mark6|8,00|Судья|Левая Ольга|E1|");
    fx.store.kept = {{1, true, left, QStringLiteral("Левая Ольга"), QStringLiteral("8,00")}};
    fx.store.next = 2;
    fx.link->outbox().takeLeftOver();
    fx.form.Text1->setText(QStringLiteral("server"));
    fx.lifecycle().ConnectToServer();
    fx.socket.state = ClientSocket::sckConnected;
    fx.env.boxes.holdAnswers();
    fx.env.boxes.expectQuestion(true);
    fx.socket.arrive(QStringLiteral("OK"));
    QVERIFY(fx.env.boxes.allShown());
    // The connection drops and comes back twice while the question is open.
    for (int reconnections = 0; reconnections < 2; ++reconnections) {
        fx.dropConnection();
        fx.newConnection();
        fx.socket.state = ClientSocket::sckConnected;
        fx.socket.arrive(QStringLiteral("OK"));
    }
    fx.env.boxes.settle();
    QCOMPARE(fx.env.boxes.shown().size(), 1);
    QCOMPARE(fx.socket.sent.filter(QStringLiteral("mark")), QStringList{left});
}

void TestLink::markForAnotherServerIsAskedAbout_data() {
    QTest::addColumn<bool>("yes");
    QTest::addRow("Да") << true;
    QTest::addRow("Нет") << false;
}

// A mark given for one server and never confirmed there goes to another
// server the judge has typed since only once the judge agrees, asked naming
// both; "Нет" gives it up.
void TestLink::markForAnotherServerIsAskedAbout() {
    QFETCH(bool, yes);
    LinkFixture fx;
    fx.socket.acknowledged = 0;
    fx.requestShown();
    fx.keyMark(QStringLiteral("9,50"));
    fx.sending().sendMark();
    fx.dropConnection();
    fx.socket.acknowledged.reset();
    fx.form.Text1->setText(QStringLiteral("10.0.0.7"));
    fx.env.boxes.holdAnswers();
    fx.env.boxes.expectQuestion(yes, QStringLiteral("Сервер не подтвердил получение:\r\rоценка 9.50 (Иванова "
                                                    "Мария), сервер server\r\rСейчас программа подключена к "
                                                    "серверу 10.0.0.7. Отправить ее на сервер 10.0.0.7?"));
    fx.reconnect();
    QVERIFY(fx.env.boxes.allShown());
    QCOMPARE(fx.socket.sent.filter(QStringLiteral("mark")).size(), 1);
    fx.env.boxes.settle();
    QCOMPARE(fx.socket.sent.filter(QStringLiteral("mark")).size(), yes ? 2 : 1);
    QCOMPARE(fx.store.givenUp.size(), yes ? 0 : 1);
    fx.env.timers.fire();
    QVERIFY(fx.store.kept.isEmpty());
    QCOMPARE(fx.form.prompt(), kPromptWaiting);
}

// The program ends while the question is open (the system's request): that
// is no answer of the judge's, and what was left stays waiting, not given up.
void TestLink::leftOverStaysWhenTheProgramEndsDuringTheQuestion() {
    LinkFixture fx;
    const QString left = QStringLiteral("mark6|8,00|Судья|Левая Ольга|E1|");
    fx.store.kept = {{1, true, left, QStringLiteral("Левая Ольга"), QStringLiteral("8,00")}};
    fx.store.next = 2;
    fx.link->outbox().takeLeftOver();
    fx.env.boxes.holdAnswers();
    fx.env.boxes.expectQuestion(true);
    fx.connectAccepted();
    QVERIFY(fx.env.boxes.allShown());
    fx.env.boxes.endAll();
    fx.env.boxes.settle();
    QVERIFY(fx.store.givenUp.isEmpty());
    QCOMPARE(fx.store.kept.size(), 1);
    QVERIFY(fx.socket.sent.filter(QStringLiteral("mark")).isEmpty());
    QCOMPARE(fx.form.prompt(), kPromptMarkWaits);
}

void TestLink::countsInRussian_data() {
    QTest::addColumn<int>("n");
    QTest::addColumn<QString>("marks");
    QTest::addColumn<QString>("marksAccusative");
    QTest::addColumn<QString>("messages");
    QTest::addRow("1") << 1 << "1 оценка"
                       << "1 оценку"
                       << "1 сообщение";
    QTest::addRow("2") << 2 << "2 оценки"
                       << "2 оценки"
                       << "2 сообщения";
    QTest::addRow("4") << 4 << "4 оценки"
                       << "4 оценки"
                       << "4 сообщения";
    QTest::addRow("5") << 5 << "5 оценок"
                       << "5 оценок"
                       << "5 сообщений";
    QTest::addRow("11") << 11 << "11 оценок"
                        << "11 оценок"
                        << "11 сообщений";
    QTest::addRow("14") << 14 << "14 оценок"
                        << "14 оценок"
                        << "14 сообщений";
    QTest::addRow("21") << 21 << "21 оценка"
                        << "21 оценку"
                        << "21 сообщение";
    QTest::addRow("22") << 22 << "22 оценки"
                        << "22 оценки"
                        << "22 сообщения";
    QTest::addRow("111") << 111 << "111 оценок"
                         << "111 оценок"
                         << "111 сообщений";
}

void TestLink::countsInRussian() {
    QFETCH(int, n);
    QFETCH(QString, marks);
    QFETCH(QString, marksAccusative);
    QFETCH(QString, messages);
    QCOMPARE(outboxtext::marksCount(n), marks);
    QCOMPARE(outboxtext::marksCount(n, true), marksAccusative);
    QCOMPARE(outboxtext::messagesCount(n), messages);
}

void TestLink::outboxTexts_data() {
    using outboxtext::Item;
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    const Item mark{true, QStringLiteral("Волкова Дарья"), QStringLiteral("9,50")};
    const Item message{false, {}, QStringLiteral("Прошу\r\nперерыв")};
    QList<Item> many;
    for (int i = 1; i <= 12; ++i)
        many << Item{true, QStringLiteral("Спортсменка %1").arg(i), QStringLiteral("8,00")};
    many << message << message << message;
    QStringList listed;
    for (int i = 1; i <= outboxtext::kListedItems; ++i)
        listed << QStringLiteral("оценка 8.00 (Спортсменка %1)").arg(i);

    QTest::addRow("question, one mark") << outboxtext::leftOverQuestion({mark})
                                        << "При прошлой работе программы сервер не подтвердил получение:\r\r"
                                           "оценка 9.50 (Волкова Дарья)\r\rОтправить ее сейчас?";
    QTest::addRow("question, one message")
        << outboxtext::leftOverQuestion({message})
        << "При прошлой работе программы сервер не подтвердил получение:\r\rсообщение \"Прошу перерыв\"\r\r"
           "Отправить его сейчас?";
    QTest::addRow("question, a long list is shortened")
        << outboxtext::leftOverQuestion(many)
        << "При прошлой работе программы сервер не подтвердил получение:\r\r" +
               listed.join(QLatin1Char('\r')) + "\rи еще 2 оценки и 3 сообщения\r\rОтправить их сейчас?";
    QTest::addRow("a message of the longest length stays whole")
        << outboxtext::describe({false, {}, QString(60, QLatin1Char('x'))})
        << "сообщение \"" + QString(60, QLatin1Char('x')) + "\"";
    QTest::addRow("a long message is cut") << outboxtext::describe({false, {}, QString(70, QLatin1Char('x'))})
                                           << "сообщение \"" + QString(60, QLatin1Char('x')) + "...\"";
    QTest::addRow("close, one mark kept") << outboxtext::closeWarning({mark}, {})
                                          << "Сервер еще не подтвердил, что получил 1 оценку.\r\rОна "
                                             "сохранена: при следующем запуске, как только "
                                             "сервер примет соединение, программа предложит ее отправить.";
    QTest::addRow("close, 21 marks and a message kept")
        << outboxtext::closeWarning(QList<Item>(21, mark) << message, {})
        << "Сервер еще не подтвердил, что получил 21 оценку и 1 сообщение.\r\rОни сохранены: при следующем "
           "запуске, как только сервер примет соединение, программа предложит их отправить.";
    QTest::addRow("close, one kept and one lost")
        << outboxtext::closeWarning({message}, {mark})
        << "Сервер еще не подтвердил, что получил 1 оценку и 1 сообщение.\r\rНе удалось сохранить, после "
           "закрытия программы будут потеряны:\rоценка 9.50 (Волкова Дарья)\r\rСохранено, и при следующем "
           "запуске, как только сервер примет соединение, программа предложит отправить: 1 сообщение.";
    QTest::addRow("close, nothing waits") << outboxtext::closeWarning({}, {}) << QString();
}

// The texts about what the server has not confirmed, in the program's style:
// no letter "ё", no angle quotes, no long dash.
void TestLink::outboxTexts() {
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QCOMPARE(text, expected);
    for (const QChar banned : {QChar(0x0451), QChar(0x0401), QChar(0x00AB), QChar(0x00BB), QChar(0x2014)})
        QVERIFY(!text.contains(banned));
}

// The server's machine acknowledged the mark just before the server ended
// the connection, before the outbox had looked: it is delivered, never sent again.
void TestLink::acknowledgedBeforeTheServerEndedIsNotSentAgain() {
    LinkFixture fx;
    fx.socket.acknowledged = 0;
    fx.requestShown();
    fx.keyMark(QStringLiteral("9,50"));
    fx.sending().sendMark();
    fx.socket.acknowledgeAll();
    fx.socket.arrive(QStringLiteral("SrvCanceled"));
    QCOMPARE(fx.form.prompt(), kPromptConnect);
    QVERIFY(fx.store.kept.isEmpty());
    fx.reconnect();
    QCOMPARE(fx.socket.sent.filter(QStringLiteral("mark")).size(), 1);
}

// On the new connection a keep-alive went after the waiting mark: the mark
// counts as delivered once the bytes up to its own end are acknowledged.
void TestLink::resendBehindOtherBytesIsAcknowledgedByItsOwnEnd() {
    LinkFixture fx;
    fx.socket.acknowledged = 0;
    fx.requestShown();
    fx.keyMark(QStringLiteral("9,50"));
    fx.sending().sendMark();
    fx.dropConnection();
    fx.lifecycle().ConnectToServer();
    fx.socket.state = ClientSocket::sckConnected;
    fx.lifecycle().CheckConnection();
    fx.steady.now += Connection::kAnswerWaitMs;
    fx.lifecycle().CheckConnection(); // up by the silent server's rule: the mark, then a keep-alive
    const QString keepAlive = QStringLiteral("NoReplay");
    QCOMPARE(fx.socket.sent.mid(fx.socket.sent.size() - 2),
             QStringList({QStringLiteral("mark6|9,50||Иванова Мария|E1|"), keepAlive}));
    const qint64 markEnd = fx.socket.sentBytes - keepAlive.size();
    fx.socket.acknowledged = markEnd - 1;
    fx.link->outbox().checkAcknowledged();
    QCOMPARE(fx.link->outbox().size(), 1);
    fx.socket.acknowledged = markEnd;
    fx.link->outbox().checkAcknowledged();
    QCOMPARE(fx.link->outbox().size(), 0);
}

// What an earlier run left waiting goes only on "Да", after one question
// that names each athlete and mark; "Нет" gives it up for good.
void TestLink::leftOverIsSentOnlyOnYes_data() {
    QTest::addColumn<bool>("yes");
    QTest::addRow("Да") << true;
    QTest::addRow("Нет") << false;
}

void TestLink::leftOverIsSentOnlyOnYes() {
    QFETCH(bool, yes);
    LinkFixture fx;
    const QString mark = QStringLiteral("mark6|9,50|Судья|Волкова Дарья|E1|");
    const QString message = QStringLiteral("msgСообщение от Судья E1:\r\rПерерыв");
    fx.store.kept = {{1, true, mark, QStringLiteral("Волкова Дарья"), QStringLiteral("9,50")},
                     {2, false, message, QString(), QStringLiteral("Перерыв")}};
    fx.store.next = 3;
    fx.link->outbox().takeLeftOver();
    fx.link->connection().outboxChanged();
    QCOMPARE(fx.form.prompt(), kPromptMarkWaits);
    fx.form.Text1->setText(QStringLiteral("server"));
    fx.lifecycle().ConnectToServer();
    fx.socket.state = ClientSocket::sckConnected;
    fx.env.boxes.holdAnswers();
    fx.env.boxes.expectQuestion(yes, QStringLiteral("При прошлой работе программы сервер не подтвердил "
                                                    "получение:\r\rоценка 9.50 (Волкова Дарья)\rсообщение "
                                                    "\"Перерыв\"\r\rОтправить их сейчас?"));
    fx.socket.arrive(QStringLiteral("OK"));
    QVERIFY(fx.env.boxes.allShown());
    QCOMPARE(fx.form.Label6->text(), kIndicatorUp);
    QVERIFY(fx.socket.sent.isEmpty());
    fx.env.boxes.settle();
    // At once: what "Нет" gave up waits no more; what went waits for its acknowledgement.
    QCOMPARE(fx.form.prompt(), yes ? kPromptMarkWaits : kPromptWaiting);
    QCOMPARE(fx.socket.sent, yes ? QStringList({mark, message}) : QStringList());
    QCOMPARE(fx.store.givenUp.size(), yes ? 0 : 2);
    fx.env.timers.fire();
    QVERIFY(fx.store.kept.isEmpty());
    QCOMPARE(fx.form.prompt(), kPromptWaiting);
    // Asked once: the next connection asks nothing.
    fx.dropConnection();
    fx.reconnect();
    QCOMPARE(fx.env.boxes.shown().size(), 1);
}

// A message whose waiting entry cannot be kept still goes; the judge is told
// at once that it would be lost with the program.
void TestLink::messageNotKeptIsSaidAndStillGoes() {
    LinkFixture fx;
    fx.connectAccepted();
    fx.form.setListIndex(fx.form.Combo1, 6);
    fx.form.Text3->setPlainText(QStringLiteral("Прошу перерыв"));
    fx.store.keepError = AppError(3044, QStringLiteral("database is locked"));
    fx.env.boxes.expectWarning(QStringLiteral("Сообщение не сохранено для повторной отправки: Ошибка 3044, "
                                              "database is locked\r\rОно отправляется на "
                                              "сервер. Если программа закроется раньше, чем сервер "
                                              "подтвердит получение, сообщение будет потеряно."));
    fx.sending().sendToSecretary();
    QVERIFY(fx.env.boxes.allShown());
    QCOMPARE(lastOf(fx.socket.sent), QStringLiteral("msgСообщение от  E1:\r\rПрошу перерыв"));
    QVERIFY(fx.form.Text3->toPlainText().isEmpty());
}

// A message to the secretary whose send fails is not lost: it stays in its box.
void TestLink::failedMessageStaysInItsBox() {
    LinkFixture fx;
    fx.connectAccepted();
    fx.form.setListIndex(fx.form.Combo1, 6);
    fx.form.Text3->setPlainText(QStringLiteral("Прошу перерыв"));
    fx.socket.sendError = AppError(10054, QStringLiteral("Connection reset"));
    fx.env.boxes.expectWarning(QStringLiteral("Ошибка 10054, Connection reset"));
    fx.sending().sendToSecretary();
    QVERIFY(fx.env.boxes.allShown());
    QCOMPARE(fx.form.Text3->toPlainText(), QStringLiteral("Прошу перерыв"));
    QCOMPARE(fx.link->outbox().size(), 0);
    QCOMPARE(fx.beeps, 0);
}

// --- Text messages and the closing message --------------------------------------

void TestLink::textMessages_data() {
    QTest::addColumn<int>("button");
    QTest::addColumn<QString>("judge");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("sent");
    QTest::addRow("to the secretary") << 5 << QStringLiteral("Петрова") << QStringLiteral("Прошу паузу")
                                      << QStringLiteral("msgСообщение от Петрова E1:\r\rПрошу паузу");
    QTest::addRow("to the chief judge, two lines")
        << 8 << QStringLiteral("Петрова") << QStringLiteral("строка 1\nстрока 2")
        << QStringLiteral("MailToMainСообщение от Петрова E1:\r\rстрока 1\r\nстрока 2");
    QTest::addRow("empty judge name")
        << 5 << QString() << QStringLiteral("x") << QStringLiteral("msgСообщение от  E1:\r\rx");
}

void TestLink::textMessages() {
    QFETCH(int, button);
    QFETCH(QString, judge);
    QFETCH(QString, text);
    QFETCH(QString, sent);
    LinkFixture fx;
    fx.connectAccepted();
    fx.form.setListIndex(fx.form.Combo1, 6);
    fx.form.Text2->setText(judge);
    QPlainTextEdit *box = button == 5 ? fx.form.Text3 : fx.form.Text4;
    box->setPlainText(text);
    (button == 5 ? fx.form.Command5 : fx.form.Command8)->click();
    QCOMPARE(lastOf(fx.socket.sent), sent);
    QVERIFY(box->toPlainText().isEmpty());
    QCOMPARE(fx.beeps, 1);
}

void TestLink::textMessageChecks_data() {
    QTest::addColumn<bool>("connected");
    QTest::addColumn<int>("state");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("warning");
    QTest::addRow("not connected") << false << int(ClientSocket::sckConnected) << QString() << kNotConnected;
    QTest::addRow("empty text") << true << int(ClientSocket::sckConnected) << QString() << kEnterText;
    QTest::addRow("dropped since the last check: nothing at all")
        << true << int(ClientSocket::sckClosed) << QStringLiteral("текст") << QString();
}

void TestLink::textMessageChecks() {
    QFETCH(bool, connected);
    QFETCH(int, state);
    QFETCH(QString, text);
    QFETCH(QString, warning);
    LinkFixture fx;
    if (connected)
        fx.connectAccepted();
    fx.socket.state = state;
    fx.form.Text4->setPlainText(text);
    const auto sent = fx.socket.sent.size();
    if (!warning.isEmpty())
        fx.env.boxes.expectWarning(warning);
    fx.sending().sendToChiefJudge();
    QVERIFY(fx.env.boxes.allShown());
    QCOMPARE(fx.env.boxes.shown().size(), warning.isEmpty() ? 0 : 1);
    QCOMPARE(fx.socket.sent.size(), sent);
    QCOMPARE(fx.form.Text4->toPlainText(), text);
    QCOMPARE(fx.beeps, 0);
}

void TestLink::closingMessage() {
    LinkFixture fx;
    try {
        fx.link->SendClosing();
        QFAIL("sending on a closed socket must fail");
    } catch (const AppError &e) {
        QCOMPARE(e.number(), 40006);
    }
    fx.connectAccepted();
    fx.link->SendClosing();
    QCOMPARE(lastOf(fx.socket.sent), QStringLiteral("Canceled"));
}

// --- Hostile input ----------------------------------------------------------------

void TestLink::randomInputNeitherCrashesNorHangs() {
    LinkFixture fx;
    fx.env.boxes.answerEverything(false);
    fx.connectAccepted();
    fx.form.setListIndex(fx.form.Combo1, 1);

    QRandomGenerator random(20241214);
    const QStringList pieces = {
        QStringLiteral("member"),    QStringLiteral("memb"),    QStringLiteral("msg"),
        QStringLiteral("errField"),  QStringLiteral("errFi"),   QStringLiteral("get"),
        QStringLiteral("NotReplay"), QStringLiteral("NotRep"),  QStringLiteral("SrvCanceled"),
        QStringLiteral("OK"),        QStringLiteral("|"),       QStringLiteral("||"),
        QStringLiteral("Иванова"),   QStringLiteral("3"),       QStringLiteral("-7"),
        QStringLiteral("1e9999"),    QStringLiteral("2.5"),     QStringLiteral(" "),
        QStringLiteral("\r\n"),      QStringLiteral("<b>x</b>")};
    auto randomBytes = [&](int length) {
        QByteArray bytes(length, Qt::Uninitialized);
        for (char &b : bytes)
            b = static_cast<char>(random.bounded(256));
        return bytes;
    };
    for (int round = 0; round < 3000; ++round) {
        QString text;
        switch (random.bounded(4)) {
        case 0: // raw bytes, as the socket would decode them
            text = QString::fromLatin1(randomBytes(random.bounded(64)));
            break;
        case 1: { // keywords and fields shuffled
            const int count = random.bounded(1, 8);
            for (int i = 0; i < count; ++i)
                text += pieces.at(random.bounded(pieces.size()));
            break;
        }
        case 2: // a request with random fields
            text = QStringLiteral("member") + QString::fromLatin1(randomBytes(random.bounded(8))) +
                   QStringLiteral("|") + QString::number(random.bounded(-3, 10)) +
                   (random.bounded(2) ? QStringLiteral("|Г") : QString());
            break;
        default: // one very long message
            text = pieces.at(random.bounded(pieces.size())).repeated(random.bounded(1, 20000));
            break;
        }
        // The server may also restart the connection in between.
        if (random.bounded(10) == 0)
            fx.newConnection();
        fx.socket.state = ClientSocket::sckConnected;
        fx.arrive(text);
        if (random.bounded(20) == 0)
            fx.lifecycle().CheckConnection();
    }
    // Whatever came, the workstation still works: a fresh request and a mark go through.
    fx.env.boxes.answerEverything(true);
    fx.newConnection();
    fx.socket.state = ClientSocket::sckConnected;
    fx.arrive(QStringLiteral("OK") + kKeepAliveAnswer);
    fx.form.setListIndex(fx.form.Combo2, 0);
    fx.form.setListIndex(fx.form.Combo1, 1);
    fx.arrive(QStringLiteral("memberПоследняя|0|Финал"));
    QCOMPARE(fx.form.txtOutput->text(), QStringLiteral("Последняя"));
    fx.keyMark(QStringLiteral("9,10"));
    fx.sending().sendMark();
    QCOMPARE(lastOf(fx.socket.sent), QStringLiteral("mark1|9,10||Последняя|DA1DA2 (DB3DB4)|"));
}

// A server that keeps sending while the judge reads its boxes: one box is
// open at a time, and every message is still shown, in order.
void TestLink::floodWhileABoxIsOpenLosesNothing() {
    LinkFixture fx;
    FakeMessageBoxes &boxes = fx.env.boxes;
    boxes.answerEverything(false);
    fx.connectAccepted();
    boxes.holdAnswers();
    constexpr int kMessages = 2000;
    // Each message comes while the box of the one before is open.
    fx.socket.arrive(QStringLiteral("msg0") + kKeepAliveAnswer);
    for (int i = 1; i <= kMessages; ++i) {
        fx.socket.arrive(QStringLiteral("msg") + QString::number(i) + kKeepAliveAnswer);
        QCOMPARE(boxes.openTexts(), QStringList{QString::number(i - 1)});
        QCOMPARE(fx.dispatch().queued(), 1);
        QVERIFY(boxes.answerNext());
    }
    QVERIFY(fx.socket.pending.isEmpty());
    QVERIFY(boxes.answerNext());
    QCOMPARE(boxes.openBoxes(), 0);
    const QStringList texts = boxes.texts();
    QCOMPARE(texts.size(), kMessages + 1);
    for (int i = 0; i <= kMessages; ++i)
        QCOMPARE(texts.at(i), QString::number(i));
    QCOMPARE(boxes.deepest(), 1);
    QCOMPARE(fx.dispatch().queued(), 0);

    // Afterwards a request is handled as ever.
    fx.socket.arrive(QStringLiteral("memberПоследняя|0|Финал"));
    boxes.settle();
    QCOMPARE(fx.form.txtOutput->text(), QStringLiteral("Последняя"));
    QVERIFY(fx.form.Command1->isEnabled());
}

// A server that sends while the judge leaves its boxes open: every arrival
// stays a message of its own and is handled, in order, as the boxes close.
void TestLink::burstWhileBoxesAreOpen_data() {
    QTest::addColumn<QStringList>("arrivals");
    QTest::addColumn<bool>("dropWhileQueued");
    QTest::addColumn<QStringList>("boxes");
    QTest::addColumn<QString>("athlete");
    QTest::addColumn<QString>("group");
    QStringList six;
    QStringList sixBoxes;
    for (int i = 1; i <= 6; ++i) {
        six << QStringLiteral("memberСпортсменка %1|0|Группа%1").arg(i);
        sixBoxes << kRequestBox + QStringLiteral("Спортсменка %1").arg(i);
    }
    QTest::addRow("six requests") << six << false << sixBoxes << QStringLiteral("Спортсменка 6")
                                  << QStringLiteral("Группа6");
    // Within the hold a group or a message's text goes on in the next read,
    // and what follows "get" is not read: here the server's keep-alive
    // answers end each of them, as they do between the server's messages.
    QTest::addRow("requests, messages and get mixed")
        << QStringList{QStringLiteral("memberА|0|Г1NotReplay"),
                       QStringLiteral("msgПервоеNotReplay"),
                       QStringLiteral("get"),
                       QStringLiteral("NotReplaymemberБ|0|Г2NotReplay"),
                       QStringLiteral("msgВтороеNotReplay"),
                       QStringLiteral("NotReplay"),
                       QStringLiteral("memberВ|0|Г3NotReplay"),
                       QStringLiteral("get"),
                       QStringLiteral("NotReplaymsgТретье")}
        << false << QStringList{kRequestBox + QStringLiteral("А"), QStringLiteral("Первое"),
                                kRequestBox + QStringLiteral("Б"), QStringLiteral("Второе"),
                                kRequestBox + QStringLiteral("В"), QStringLiteral("Третье")}
        << QStringLiteral("В") << QStringLiteral("Г3");
    QTest::addRow("the connection drops while they wait")
        << six << true << sixBoxes << QStringLiteral("Спортсменка 6") << QStringLiteral("Группа6");
}

void TestLink::burstWhileBoxesAreOpen() {
    QFETCH(QStringList, arrivals);
    QFETCH(bool, dropWhileQueued);
    QFETCH(QStringList, boxes);
    QFETCH(QString, athlete);
    QFETCH(QString, group);
    LinkFixture fx;
    FakeMessageBoxes &open = fx.env.boxes;
    open.answerEverything(false);
    fx.connectAccepted();
    fx.form.setListIndex(fx.form.Combo1, 6);
    // Everything arrives while the first box stays open.
    open.holdAnswers();
    for (const QString &arrival : std::as_const(arrivals))
        fx.socket.arrive(arrival);
    QCOMPARE(open.openBoxes(), 1);
    QVERIFY(fx.dispatch().queued() > 0);
    if (dropWhileQueued)
        fx.dropConnection();
    // The last message waits a moment for a rest that may follow.
    fx.env.timers.advance(std::chrono::milliseconds(wire::StreamReader::kMessageHoldMs));
    open.settle();
    QCOMPARE(open.texts(), boxes);
    QCOMPARE(open.deepest(), 1);
    QCOMPARE(fx.dispatch().queued(), 0);
    QCOMPARE(fx.form.txtOutput->text(), athlete);
    QCOMPARE(fx.entry().currentGroup(), group);
    QVERIFY(fx.form.txtSend->text().isEmpty());
    QCOMPARE(fx.link->session().connected, !dropWhileQueued);
    QCOMPARE(fx.form.Label10->text(), group + QStringLiteral(". "));

    // The mark that follows carries the last request's athlete alone.
    open.holdAnswers(false);
    if (dropWhileQueued)
        fx.reconnect();
    fx.keyMark(QStringLiteral("9,00"));
    fx.sending().sendMark();
    QCOMPARE(lastOf(fx.socket.sent), QStringLiteral("mark6|9,00||") + athlete + QStringLiteral("|E1|"));
}

// "SrvCanceled" while a request's box is open voids the requests that wait
// (the server has ended them), but its messages that wait behind the box are
// still shown, in order.
void TestLink::serverEndKeepsItsMessagesBehindABox() {
    LinkFixture fx;
    FakeMessageBoxes &boxes = fx.env.boxes;
    boxes.answerEverything(true);
    fx.connectAccepted();
    boxes.holdAnswers();
    fx.socket.arrive(QStringLiteral("memberАнна|0|Г1") + kKeepAliveAnswer);
    fx.socket.arrive(QStringLiteral("memberБэлла|0|Г2") + kKeepAliveAnswer);
    fx.socket.arrive(QStringLiteral("msgПервое") + kKeepAliveAnswer);
    fx.socket.arrive(QStringLiteral("msgВторое") + kKeepAliveAnswer);
    QCOMPARE(fx.dispatch().queued(), 3); // behind the open request box
    fx.socket.arrive(QStringLiteral("SrvCanceled"));
    boxes.settle();
    QCOMPARE(boxes.texts(), (QStringList{kRequestBox + QStringLiteral("Анна"), QStringLiteral("Первое"),
                                         QStringLiteral("Второе")}));
    QCOMPARE(fx.dispatch().queued(), 0);
    QVERIFY(fx.form.txtOutput->text().isEmpty());
    QVERIFY(!fx.link->session().connected);
}

// A server that floods the workstation while a box stays open fills the
// queue up to its bound; what comes beyond is dropped, the oldest kept.
void TestLink::fullQueueKeepsTheOldest() {
    LinkFixture fx;
    FakeMessageBoxes &boxes = fx.env.boxes;
    boxes.answerEverything(false);
    fx.connectAccepted();
    boxes.holdAnswers();
    constexpr int kBeyond = 10;
    // The first opens its box; the rest wait behind it, as many as the queue holds.
    for (int i = 0; i < 1 + Dispatch::kMostQueued + kBeyond; ++i)
        fx.socket.arrive(QStringLiteral("msg%1").arg(i) + kKeepAliveAnswer);
    QCOMPARE(fx.dispatch().queued(), Dispatch::kMostQueued);
    boxes.settle();
    const QStringList texts = boxes.texts();
    QCOMPARE(texts.size(), 1 + Dispatch::kMostQueued);
    for (int i = 0; i < texts.size(); ++i)
        QCOMPARE(texts.at(i), QString::number(i));
    QCOMPARE(fx.dispatch().queued(), 0);
}

// --- What arrives while a box is open ------------------------------------------

namespace {

// What arrives, or happens, while a box is open.
enum class Meanwhile { Request, Message, ServerEnd, Cut, End };

void happen(LinkFixture &fx, Meanwhile what) {
    switch (what) {
    case Meanwhile::Request:
        fx.socket.arrive(QStringLiteral("memberБэлла|0|Г2") + kKeepAliveAnswer);
        return;
    case Meanwhile::Message:
        fx.socket.arrive(QStringLiteral("msgВнимание") + kKeepAliveAnswer);
        return;
    case Meanwhile::ServerEnd:
        fx.socket.arrive(QStringLiteral("SrvCanceled"));
        return;
    case Meanwhile::Cut:
        fx.dropConnection();
        return;
    case Meanwhile::End:
        fx.env.boxes.endAll();
        return;
    }
}

} // namespace

// The boxes of arrivals (a request, a message, a rejected mark, a receive
// error) open one at a time. While one is open, a request or a message waits
// and is shown, in order, once the judge has closed it; the server's end and
// a cut are handled at once. A request's mark opens when its box is closed,
// but only while it is still the request shown: after the server's end no
// athlete is shown and no mark opens. Once the program is ending no box opens.
void TestLink::arrivalWhileAnArrivalBoxIsOpen_data() {
    QTest::addColumn<QString>("opener");
    QTest::addColumn<QString>("box");
    QTest::addColumn<Meanwhile>("meanwhile");
    QTest::addColumn<QStringList>("later"); // the boxes that open after the first, in order
    QTest::addColumn<QString>("athlete");   // shown at the end
    QTest::addColumn<bool>("markOpen");     // a mark may be sent for it, unasked
    QTest::addColumn<bool>("connected");
    const QString request = QStringLiteral("memberАнна|0|Г1") + kKeepAliveAnswer;
    const QString message = QStringLiteral("msgПерерыв") + kKeepAliveAnswer;
    const QString rejection = QStringLiteral("errField");
    const QString failing = QStringLiteral("memberНовый|7|Г") + kKeepAliveAnswer;
    const QString rejectionBox =
        QStringLiteral("Поле E1 недопустимо для оценки выступления Прежняя!\rИзмените "
                       "настройки рабочего места и повторите отправку!");
    const QString failingBox = kReceiveError + QStringLiteral("380: Invalid property value");
    struct Opener {
        const char *name;
        QString arrival;
        QString box;
        QString athlete; // shown once it is handled
        bool opensMark;
    };
    const Opener openers[] = {
        {"request", request, kRequestBox + QStringLiteral("Анна"), QStringLiteral("Анна"), true},
        {"message", message, QStringLiteral("Перерыв"), QStringLiteral("Прежняя"), false},
        {"rejected mark", rejection, rejectionBox, QStringLiteral("Прежняя"), false},
        {"receive error", failing, failingBox, QStringLiteral("Прежняя"), false},
    };
    const QString bella = kRequestBox + QStringLiteral("Бэлла");
    for (const Opener &o : openers) {
        QTest::addRow("%s box, a request", o.name)
            << o.arrival << o.box << Meanwhile::Request << QStringList{bella} << QStringLiteral("Бэлла")
            << true << true;
        QTest::addRow("%s box, a message", o.name)
            << o.arrival << o.box << Meanwhile::Message << QStringList{QStringLiteral("Внимание")}
            << o.athlete << o.opensMark << true;
        QTest::addRow("%s box, the server's end", o.name)
            << o.arrival << o.box << Meanwhile::ServerEnd << QStringList{} << QString() << false << false;
        QTest::addRow("%s box, a cut", o.name)
            << o.arrival << o.box << Meanwhile::Cut << QStringList{} << o.athlete << o.opensMark << false;
        QTest::addRow("%s box, the program ends", o.name)
            << o.arrival << o.box << Meanwhile::End << QStringList{} << o.athlete << o.opensMark << true;
    }
}

void TestLink::arrivalWhileAnArrivalBoxIsOpen() {
    QFETCH(QString, opener);
    QFETCH(QString, box);
    QFETCH(Meanwhile, meanwhile);
    QFETCH(QStringList, later);
    QFETCH(QString, athlete);
    QFETCH(bool, markOpen);
    QFETCH(bool, connected);
    LinkFixture fx;
    fx.requestShown(QStringLiteral("Прежняя"), 6);
    fx.keyMark(QStringLiteral("9,50"));
    fx.sending().sendMark();
    QVERIFY(fx.entry().markSent());
    FakeMessageBoxes &boxes = fx.env.boxes;
    boxes.clear();
    boxes.answerEverything(true);
    boxes.holdAnswers();
    fx.socket.arrive(opener);
    QCOMPARE(boxes.openTexts(), QStringList{box});
    happen(fx, meanwhile);
    // Nothing that opens a box of its own goes while this one is open; the
    // program's end closes it.
    QCOMPARE(boxes.openTexts(), meanwhile == Meanwhile::End ? QStringList{} : QStringList{box});
    if (meanwhile == Meanwhile::ServerEnd)
        QVERIFY(fx.form.txtOutput->text().isEmpty());
    boxes.settle();
    QCOMPARE(boxes.texts(), QStringList{box} + later);
    QCOMPARE(boxes.openBoxes(), 0);
    QCOMPARE(fx.dispatch().queued(), 0);
    QCOMPARE(fx.form.txtOutput->text(), athlete);
    QCOMPARE(fx.link->session().connected, connected);
    if (meanwhile == Meanwhile::End)
        return;
    QCOMPARE(fx.entry().markSent(), !markOpen);
    QCOMPARE(fx.form.Command1->isEnabled(), markOpen);
}

// The questions about what waits (what an earlier run left, what was given
// for another server) while things arrive: a request's or a message's box
// opens at once beside the question; after the server's end or a cut, "Да"
// sends with the next connection and "Нет" gives up; the program's end is no
// answer of the judge's: what the question named stays waiting.
void TestLink::arrivalWhileAQuestionIsOpen_data() {
    QTest::addColumn<bool>("leftOver"); // else: given for another server
    QTest::addColumn<Meanwhile>("meanwhile");
    QTest::addColumn<bool>("yes");
    QTest::addColumn<int>("sentAtAnswer"); // the named mark goes at once on "Да"
    QTest::addColumn<int>("sentLater");    // ... or with the next connection
    QTest::addColumn<int>("givenUp");
    for (const bool leftOver : {true, false}) {
        const char *question = leftOver ? "left over" : "another server";
        for (const Meanwhile what : {Meanwhile::Request, Meanwhile::Message}) {
            const char *name = what == Meanwhile::Request ? "a request" : "a message";
            QTest::addRow("%s, %s, Да", question, name) << leftOver << what << true << 1 << 0 << 0;
            QTest::addRow("%s, %s, Нет", question, name) << leftOver << what << false << 0 << 0 << 1;
        }
        for (const Meanwhile what : {Meanwhile::ServerEnd, Meanwhile::Cut}) {
            const char *name = what == Meanwhile::ServerEnd ? "the server's end" : "a cut";
            QTest::addRow("%s, %s, Да", question, name) << leftOver << what << true << 0 << 1 << 0;
            QTest::addRow("%s, %s, Нет", question, name) << leftOver << what << false << 0 << 0 << 1;
        }
        QTest::addRow("%s, the program ends", question) << leftOver << Meanwhile::End << true << 0 << 0 << 0;
    }
}

void TestLink::arrivalWhileAQuestionIsOpen() {
    QFETCH(bool, leftOver);
    QFETCH(Meanwhile, meanwhile);
    QFETCH(bool, yes);
    QFETCH(int, sentAtAnswer);
    QFETCH(int, sentLater);
    QFETCH(int, givenUp);
    LinkFixture fx;
    FakeMessageBoxes &boxes = fx.env.boxes;
    QString mark;
    if (leftOver) {
        mark = QStringLiteral("mark6|8,00|Судья|Левая Ольга|E1|");
        fx.store.kept = {{1, true, mark, QStringLiteral("Левая Ольга"), QStringLiteral("8,00")}};
        fx.store.next = 2;
        fx.link->outbox().takeLeftOver();
        fx.form.Text1->setText(QStringLiteral("server"));
    } else {
        mark = QStringLiteral("mark6|9,50||Иванова Мария|E1|");
        fx.socket.acknowledged = 0;
        fx.requestShown();
        fx.keyMark(QStringLiteral("9,50"));
        fx.sending().sendMark();
        fx.dropConnection();
        fx.socket.acknowledged.reset();
        fx.form.Text1->setText(QStringLiteral("10.0.0.7"));
    }
    const qsizetype before = fx.socket.sent.count(mark);
    boxes.holdAnswers();
    boxes.expectQuestion(yes);
    fx.reconnect(QStringLiteral("OK") + kKeepAliveAnswer);
    QCOMPARE(boxes.openBoxes(), 1);
    if (meanwhile == Meanwhile::Request)
        boxes.expectWarning(kRequestBox + QStringLiteral("Бэлла"));
    if (meanwhile == Meanwhile::Message)
        boxes.expectInformation(QStringLiteral("Внимание"));
    happen(fx, meanwhile);
    // An arrival's box does not wait for the question.
    if (meanwhile == Meanwhile::Request || meanwhile == Meanwhile::Message)
        QCOMPARE(boxes.openBoxes(), 2);
    if (meanwhile != Meanwhile::End)
        QVERIFY(boxes.answerNext());
    QCOMPARE(fx.socket.sent.count(mark) - before, sentAtAnswer);
    boxes.settle();
    QVERIFY(boxes.allShown());
    QCOMPARE(fx.store.givenUp.size(), givenUp);
    if (meanwhile == Meanwhile::Request) {
        QCOMPARE(fx.form.txtOutput->text(), QStringLiteral("Бэлла"));
        QVERIFY(!fx.entry().markSent());
    }
    if (meanwhile == Meanwhile::End) {
        // Still kept, offered again at the next start.
        QCOMPARE(fx.store.kept.size(), 1);
        QCOMPARE(fx.form.prompt(), kPromptMarkWaits);
        QCOMPARE(fx.socket.sent.count(mark), before);
        return;
    }
    // The next connection asks nothing more and sends what was agreed.
    fx.dropConnection();
    fx.newConnection();
    fx.socket.state = ClientSocket::sckConnected;
    fx.arrive(QStringLiteral("OK") + kKeepAliveAnswer);
    QCOMPARE(fx.socket.sent.count(mark) - before, sentAtAnswer + sentLater);
    fx.env.timers.fire();
    QVERIFY(fx.store.kept.isEmpty());
}

// The connection's warnings (a failed connect request, a refusal) while
// things happen: ticks make no attempt and add no box while a failed
// request's warning is open, and the first after it tries again; nothing
// arrives over a connection that is not up; after the refusal's box the
// reconnect ticks run, unless a connection has come up meanwhile.
void TestLink::whileAConnectionWarningIsOpen_data() {
    QTest::addColumn<bool>("refusal"); // else: a failed connect request
    QTest::addColumn<QString>("meanwhile");
    QTest::addColumn<int>("attemptsMeanwhile");
    QTest::addColumn<int>("attemptsAfter"); // on the first reconnect tick after the box
    QTest::addColumn<bool>("upAfter");
    for (const bool refusal : {false, true}) {
        const char *box = refusal ? "refusal" : "failed connect request";
        QTest::addRow("%s, ticks", box) << refusal << "ticks" << 0 << (refusal ? 0 : 1) << false;
        QTest::addRow("%s, a request", box) << refusal << "request" << 0 << (refusal ? 0 : 1) << false;
        QTest::addRow("%s, the server's end", box)
            << refusal << "SrvCanceled" << 0 << (refusal ? 0 : 1) << false;
        QTest::addRow("%s, the program ends", box) << refusal << "end" << 0 << (refusal ? 0 : 1) << false;
    }
    QTest::addRow("refusal, accepted meanwhile") << true << "accepted" << 1 << 0 << true;
}

void TestLink::whileAConnectionWarningIsOpen() {
    QFETCH(bool, refusal);
    QFETCH(QString, meanwhile);
    QFETCH(int, attemptsMeanwhile);
    QFETCH(int, attemptsAfter);
    QFETCH(bool, upAfter);
    LinkFixture fx;
    FakeMessageBoxes &boxes = fx.env.boxes;
    boxes.holdAnswers();
    fx.form.Text1->setText(QStringLiteral("server"));
    fx.lifecycle().CheckConnection(); // the reconnect ticks run
    if (refusal) {
        fx.lifecycle().ConnectToServer();
        fx.socket.state = ClientSocket::sckConnected;
        boxes.expectWarning(kRefused);
        fx.socket.arrive(QStringLiteral("NO"));
    } else {
        fx.socket.connectError = AppError(10055, QStringLiteral("No buffer space"));
        boxes.expectWarning(QStringLiteral("Ошибка 10055 ,No buffer space"));
        fx.lifecycle().ConnectToServer();
    }
    QCOMPARE(boxes.openBoxes(), 1);
    const int attempts = fx.socket.connectCalls;
    if (meanwhile == u"ticks") {
        for (int tick = 0; tick < 3; ++tick)
            fx.env.timers.fire();
    } else if (meanwhile == u"request") {
        fx.socket.arrive(QStringLiteral("memberБэлла|0|Г2") + kKeepAliveAnswer);
        fx.env.timers.fire();
    } else if (meanwhile == u"SrvCanceled") {
        fx.socket.arrive(QStringLiteral("SrvCanceled"));
        fx.env.timers.fire();
    } else if (meanwhile == u"end") {
        boxes.endAll();
    } else if (meanwhile == u"accepted") {
        fx.lifecycle().CheckConnection();
        fx.steady.now += Connection::kRetryAfterRefusalMs;
        fx.lifecycle().ConnectToServer();
        fx.socket.state = ClientSocket::sckConnected;
        fx.socket.arrive(QStringLiteral("OK") + kKeepAliveAnswer);
    }
    QCOMPARE(fx.socket.connectCalls - attempts, attemptsMeanwhile);
    QCOMPARE(boxes.shown().size(), 1);
    QCOMPARE(fx.dispatch().queued(), 0);
    QVERIFY(fx.form.txtOutput->text().isEmpty());
    boxes.settle();
    // The first reconnect tick after the box.
    fx.socket.connectError.reset();
    const int before = fx.socket.connectCalls;
    QCOMPARE(fx.connection().reconnecting(), !upAfter);
    if (fx.connection().reconnecting())
        fx.lifecycle().ConnectToServer();
    QCOMPARE(fx.socket.connectCalls - before, attemptsAfter);
    QCOMPARE(fx.link->session().connected, upAfter);
    QCOMPARE(boxes.shown().size(), 1);
}

// The rest of a request's group that comes in the next read goes on the
// request shown while its box is still open.
void TestLink::groupGoesOnWhileTheRequestBoxIsOpen() {
    LinkFixture fx;
    fx.connectAccepted();
    fx.form.setListIndex(fx.form.Combo1, 6);
    fx.env.boxes.holdAnswers();
    fx.env.boxes.expectWarning(kRequestBox + QStringLiteral("Анна"));
    fx.socket.arrive(QStringLiteral("memberАнна|0|Груп"));
    fx.socket.arrive(QStringLiteral("па 1"));
    QCOMPARE(fx.env.boxes.openBoxes(), 1);
    QCOMPARE(fx.entry().currentGroup(), QStringLiteral("Группа 1"));
    QCOMPARE(fx.form.Label10->text(), QStringLiteral("Группа 1. "));
    fx.env.boxes.settle();
    fx.keyMark(QStringLiteral("9,00"));
    fx.sending().sendMark();
    QCOMPARE(lastOf(fx.savedMarks).group, QStringLiteral("Группа 1. "));
}

// The answer to one question asks the next: what an earlier run left is
// asked about first; a connection to another server that comes while that
// question is open asks nothing of its own until it has been answered.
void TestLink::answeredQuestionAsksTheNext() {
    LinkFixture fx;
    FakeMessageBoxes &boxes = fx.env.boxes;
    const QString left = QStringLiteral("mark6|8,00|Судья|Левая Ольга|E1|");
    fx.store.kept = {{1, true, left, QStringLiteral("Левая Ольга"), QStringLiteral("8,00")}};
    fx.store.next = 2;
    fx.link->outbox().takeLeftOver();
    boxes.holdAnswers();
    boxes.expectQuestion(true);
    fx.connectAccepted();
    QCOMPARE(boxes.openBoxes(), 1);
    // Meanwhile a request, and a mark for it that the server never confirms.
    fx.form.setListIndex(fx.form.Combo1, 6);
    boxes.expectWarning(kRequestBox + QStringLiteral("Иванова Мария"));
    fx.socket.arrive(QStringLiteral("memberИванова Мария|0|Юниоры") + kKeepAliveAnswer);
    fx.socket.acknowledged = 0;
    fx.keyMark(QStringLiteral("9,50"));
    fx.sending().sendMark();
    const QString mark = QStringLiteral("mark6|9,50||Иванова Мария|E1|");
    QCOMPARE(fx.socket.sent.count(mark), 1);
    fx.dropConnection();
    fx.socket.acknowledged.reset();
    fx.form.Text1->setText(QStringLiteral("10.0.0.7"));
    fx.reconnect(QStringLiteral("OK") + kKeepAliveAnswer);
    QCOMPARE(boxes.openBoxes(), 2);
    // "Да" to the first: what was left goes, and the question about the other server opens.
    boxes.expectQuestion(true, QStringLiteral("Сервер не подтвердил получение:\r\rоценка 9.50 (Иванова "
                                              "Мария), сервер server\r\rСейчас программа подключена к "
                                              "серверу 10.0.0.7. Отправить ее на сервер 10.0.0.7?"));
    QVERIFY(boxes.answerNext());
    QCOMPARE(fx.socket.sent.count(left), 1);
    QCOMPARE(boxes.openBoxes(), 2);
    boxes.settle();
    QVERIFY(boxes.allShown());
    QCOMPARE(fx.socket.sent.count(mark), 2);
    QCOMPARE(fx.form.prompt(), kPromptMarkWaits); // until the server's machine acknowledges it
    fx.env.timers.fire();
    QVERIFY(fx.store.kept.isEmpty());
}

QTEST_MAIN(TestLink)
#include "tst_link.moc"
