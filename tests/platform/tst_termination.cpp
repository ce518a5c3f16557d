// The system's requests to end the program reach the event loop as one
// signal, and only once the program listens for them.
#include "platform/TerminationRequests.h"

#include <QSignalSpy>
#include <QTest>

#include <csignal>

using namespace velmora;

class tst_termination : public QObject {
    Q_OBJECT

private slots:
    void requestWaitsUntilListening();
    void eachSignalIsARequest_data();
    void eachSignalIsARequest();
    void earlierActionsComeBack();
};

// SIGTERM raised before listen() emits nothing, even after events are processed. Once listen()
// runs, the request that was held arrives as exactly one requested signal.
void tst_termination::requestWaitsUntilListening() {
    TerminationRequests requests;
    QSignalSpy spy(&requests, &TerminationRequests::requested);
    std::raise(SIGTERM); // the program goes on
    QCoreApplication::processEvents();
    QCOMPARE(spy.count(), 0);
    requests.listen();
    QTRY_COMPARE(spy.count(), 1);
}

// Each row is one system signal, and every row must produce the same single requested signal.
void tst_termination::eachSignalIsARequest_data() {
    QTest::addColumn<int>("signal");
    QTest::addRow("SIGTERM") << SIGTERM;
    QTest::addRow("SIGINT") << SIGINT;
    QTest::addRow("SIGHUP") << SIGHUP;
}

void tst_termination::eachSignalIsARequest() {
    QFETCH(int, signal);
    TerminationRequests requests;
    requests.listen();
    QSignalSpy spy(&requests, &TerminationRequests::requested);
    std::raise(signal);
    // QTRY_COMPARE keeps running the event loop, because the signal may be delivered later than
    // the raise.
    QTRY_COMPARE(spy.count(), 1);
}

// Constructing TerminationRequests installs a different SIGTERM handler, and destroying it puts
// back the one in place before. Only sa_handler is compared.
void tst_termination::earlierActionsComeBack() {
    struct sigaction before = {};
    ::sigaction(SIGTERM, nullptr, &before);
    {
        TerminationRequests requests;
        struct sigaction during = {};
        ::sigaction(SIGTERM, nullptr, &during);
        QVERIFY(during.sa_handler != before.sa_handler);
    }
    struct sigaction after = {};
    ::sigaction(SIGTERM, nullptr, &after);
    QVERIFY(after.sa_handler == before.sa_handler);
}

QTEST_GUILESS_MAIN(tst_termination)
#include "tst_termination.moc"
