// The sound signal plays beside the event loop: play() returns while the
// signal still sounds, a signal asked for meanwhile is dropped rather than
// queued, and the end of the program waits for the worker.

#include "platform/SoundSignal.h"

#include <QSemaphore>
#include <QStringList>
#include <QTest>
#include <QThread>
#include <atomic>
#include <memory>
#include <mutex>

using namespace velmora;

namespace {

// Stands in for the device: each call blocks like a signal of some 300 ms
// until the test lets it end, or until it is asked to stop.
class BlockingPlayer {
public:
    QSemaphore started;
    std::atomic<bool> release{false};
    std::atomic<bool> sawStop{false};
    std::atomic<int> finished{0};

    SoundSignal::Player player() {
        return [this](const QString &path, const std::atomic<bool> &stop) {
            {
                std::lock_guard lock(m_mutex);
                m_paths << path;
            }
            started.release();
            while (!release.load() && !stop.load())
                QThread::msleep(1);
            if (stop.load())
                sawStop.store(true);
            ++finished;
        };
    }
    QStringList paths() const {
        std::lock_guard lock(m_mutex);
        return m_paths;
    }
    // Lets the signal playing now end, and arms the next one to block again.
    bool endSignal(SoundSignal &signal) {
        release.store(true);
        const bool ended = QTest::qWaitFor([&] { return !signal.playing(); });
        release.store(false);
        return ended;
    }

private:
    mutable std::mutex m_mutex;
    QStringList m_paths;
};

} // namespace

class TestSoundSignal : public QObject {
    Q_OBJECT
private slots:
    void playReturnsWhileTheSignalSounds();
    void signalAskedForWhilePlayingIsDropped();
    void endingWhilePlayingStopsTheSignal();
};

void TestSoundSignal::playReturnsWhileTheSignalSounds() {
    BlockingPlayer device;
    SoundSignal signal(device.player());
    QVERIFY(!signal.playing());
    signal.play(QStringLiteral("Beep.wav"));
    // Back here while the player is held: it has started and not finished.
    QVERIFY(device.started.tryAcquire(1, 10000));
    QVERIFY(signal.playing());
    QCOMPARE(device.finished.load(), 0);
    QVERIFY(device.endSignal(signal));
    QCOMPARE(device.finished.load(), 1);
    QCOMPARE(device.paths(), QStringList{QStringLiteral("Beep.wav")});
}

void TestSoundSignal::signalAskedForWhilePlayingIsDropped() {
    BlockingPlayer device;
    SoundSignal signal(device.player());
    signal.play(QStringLiteral("first"));
    QVERIFY(device.started.tryAcquire(1, 10000));
    signal.play(QStringLiteral("second"));
    signal.play(QStringLiteral("third"));
    QVERIFY(device.endSignal(signal));
    // After the end a new signal plays again; a queued one would come first.
    signal.play(QStringLiteral("fourth"));
    QVERIFY(device.started.tryAcquire(1, 10000));
    QVERIFY(device.endSignal(signal));
    QCOMPARE(device.paths(), QStringList({QStringLiteral("first"), QStringLiteral("fourth")}));
    QCOMPARE(device.finished.load(), 2);
    QVERIFY(!device.sawStop.load());
}

void TestSoundSignal::endingWhilePlayingStopsTheSignal() {
    BlockingPlayer device;
    auto signal = std::make_unique<SoundSignal>(device.player());
    signal->play(QStringLiteral("Beep.wav"));
    QVERIFY(device.started.tryAcquire(1, 10000));
    signal.reset();
    // The player was told to stop and had returned before the signal was gone.
    QVERIFY(device.sawStop.load());
    QCOMPARE(device.finished.load(), 1);
}

QTEST_GUILESS_MAIN(TestSoundSignal)
#include "tst_soundsignal.moc"
