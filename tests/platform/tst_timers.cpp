/*
 * Each test makes its own QtTimers, takes a RepeatingTimer from create() owned by a unique_ptr,
 * and runs it with a 5 ms interval on the real event loop. QTRY_ and qWait give that loop time to
 * fire the timer.
 */
#include "platform/SystemServices.h"

#include <QTest>

using namespace velmora;
using namespace std::chrono_literals;

// The program's repeating timers: they fire again and again until stopped,
// may be stopped or started anew from within their own call, and end with
// their handle.
class TimersTest : public QObject {
    Q_OBJECT
private slots:
    void firesUntilStopped() {
        QtTimers timers;
        const std::unique_ptr<RepeatingTimer> timer = timers.create();
        QVERIFY(!timer->running());
        int calls = 0;
        timer->start(5ms, [&] {
            if (++calls == 3)
                timer->stop();
        });
        QVERIFY(timer->running());
        QTRY_COMPARE(calls, 3);
        QVERIFY(!timer->running());
        // Fifty milliseconds is room for about ten more 5 ms periods, so an unchanged count shows
        // the stop held and did not just delay the next call.
        QTest::qWait(50);
        QCOMPARE(calls, 3);
    }

    void startedAnewFromItsOwnCall() {
        QtTimers timers;
        const std::unique_ptr<RepeatingTimer> timer = timers.create();
        int first = 0;
        int second = 0;
        // Calling start() again replaces the callback, so the outer one runs exactly once and the
        // inner one stops the timer on its second call.
        timer->start(5ms, [&] {
            ++first;
            timer->start(5ms, [&] {
                if (++second == 2)
                    timer->stop();
            });
        });
        QTRY_COMPARE(second, 2);
        QCOMPARE(first, 1);
    }

    void endsWithItsHandle() {
        QtTimers timers;
        int calls = 0;
        std::unique_ptr<RepeatingTimer> timer = timers.create();
        timer->start(5ms, [&] { ++calls; });
        timer.reset();
        QTest::qWait(50);
        QCOMPARE(calls, 0);
    }
};

QTEST_MAIN(TimersTest)
#include "tst_timers.moc"
