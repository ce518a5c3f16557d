#pragma once

#include "platform/Clock.h"
#include "platform/InstanceGuard.h"
#include "platform/Launcher.h"
#include "platform/OpenedProgram.h"
#include "platform/SettingsStore.h"
#include "platform/Sound.h"
#include "platform/SteadyClock.h"
#include "platform/Timers.h"

#include <QCoreApplication>
#include <QMap>
#include <QStringList>
#include <algorithm>
#include <vector>

namespace velmora::test {

// Settings kept in memory; the real QSettings store is tested on its own.
class FakeSettings : public SettingsStore {
public:
    QMap<QString, QString> values;
    QStringList writes; // keys in the order written
    QString read(const QString &key, const QString &defaultValue) const override {
        return values.value(key, defaultValue);
    }
    void write(const QString &key, const QString &value) override {
        values.insert(key, value);
        writes << key;
    }
};

class FakeSound : public Sound {
public:
    QStringList played;
    void play(const QString &path) override { played << path; }
};

// Repeating timers that fire only when the test says: each fire() is one
// interval of every running timer, so a test decides what happens between
// two timeouts; advance() lets a span of fake time pass, firing each timer
// at its own timeouts.
class FakeTimers : public Timers {
public:
    // Timeouts delivered so far, and starts of timers.
    int fired = 0;
    int starts = 0;
    // Timers made so far; each is numbered in the order made, from 1.
    int created = 0;

    std::unique_ptr<RepeatingTimer> create() override {
        auto timer = std::make_unique<Timer>(*this);
        timer->serial = ++created;
        m_timers.push_back(timer.get());
        return timer;
    }
    bool anyRunning() const {
        return std::any_of(m_timers.begin(), m_timers.end(), [](const Timer *t) { return t->running(); });
    }
    // Whether a timer made after the first `made` ones runs.
    bool anyRunningAfter(int made) const {
        return std::any_of(m_timers.begin(), m_timers.end(),
                           [made](const Timer *t) { return t->serial > made && t->running(); });
    }
    // The fake time, moved only by advance().
    std::chrono::milliseconds now{0};
    // Lets `by` pass: every running timer fires at each of its timeouts in
    // that time, in the order they fall due, as the event loop would fire them.
    void advance(std::chrono::milliseconds by) {
        const std::chrono::milliseconds until = now + by;
        for (;;) {
            Timer *next = nullptr;
            for (Timer *t : m_timers) {
                if (t->running() && t->due <= until && (next == nullptr || t->due < next->due))
                    next = t;
            }
            if (next == nullptr)
                break;
            now = next->due;
            // The next timeout, unless the call stops or starts it again.
            next->due += std::max(next->interval, std::chrono::milliseconds(1));
            ++fired;
            const std::function<void()> onTimeout = next->onTimeout;
            onTimeout();
        }
        now = until;
    }

    // Fires every running timer once; false when none runs.
    bool fire() {
        bool any = false;
        const std::vector<Timer *> timers = m_timers; // a timeout may make or destroy timers
        for (Timer *t : timers) {
            if (std::find(m_timers.begin(), m_timers.end(), t) == m_timers.end() || !t->running())
                continue;
            any = true;
            ++fired;
            const std::function<void()> onTimeout = t->onTimeout;
            onTimeout();
        }
        return any;
    }

private:
    class Timer : public RepeatingTimer {
    public:
        explicit Timer(FakeTimers &owner) : m_owner(owner) {}
        ~Timer() override { std::erase(m_owner.m_timers, this); }
        void start(std::chrono::milliseconds every, std::function<void()> callback) override {
            interval = every;
            due = m_owner.now + every;
            onTimeout = std::move(callback);
            m_running = true;
            ++m_owner.starts;
        }
        void stop() override { m_running = false; }
        bool running() const override { return m_running; }
        std::function<void()> onTimeout;
        int serial = 0;
        std::chrono::milliseconds interval{0};
        std::chrono::milliseconds due{0}; // the next timeout, in the owner's fake time

    private:
        FakeTimers &m_owner;
        bool m_running = false;
    };
    std::vector<Timer *> m_timers;
};

class FakeClock : public Clock {
public:
    QDateTime current = QDateTime(QDate(2024, 12, 14), QTime(10, 30, 0));
    QDateTime now() const override { return current; }
};

// A steady clock that moves only when the test moves it.
class FakeSteadyClock : public SteadyClock {
public:
    qint64 now = 1'000'000;
    qint64 milliseconds() const override { return now; }
};

class FakeInstanceGuard : public InstanceGuard {
public:
    bool another = false;
    bool anotherInstanceRunning() override { return another; }
};

class FakeLauncher : public Launcher {
public:
    struct Start {
        QString program;
        QStringList arguments;
    };
    QList<Start> started;
    QStringList opened;
    bool openResult = true;
    bool startDetached(const QString &program, const QStringList &arguments) override {
        started.append({program, arguments});
        return true;
    }
    // Runs between the check and the start of an opened program (a test
    // swaps the file's name there).
    std::function<void()> beforeOpenedStart;
    // What each opened program holds, read through it when it starts.
    QList<QByteArray> startedBytes;
    bool startOpened(const OpenedProgram &program, const QStringList &arguments) override {
        if (beforeOpenedStart)
            beforeOpenedStart();
        QByteArray bytes;
        program.read([&](QByteArrayView piece) {
            bytes.append(piece);
            return true;
        });
        startedBytes.append(bytes);
        started.append({program.path(), arguments});
        return true;
    }
    bool openDocument(const QString &path) override {
        opened << path;
        return openResult;
    }
};

} // namespace velmora::test
