#pragma once

#include "platform/Clock.h"
#include "platform/InstanceGuard.h"
#include "platform/Launcher.h"
#include "platform/OpenedProgram.h"
#include "platform/SettingsStore.h"
#include "platform/Sound.h"
#include "platform/SteadyClock.h"
#include "platform/Wait.h"

#include <QCoreApplication>
#include <QMap>
#include <QStringList>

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

// Returns at once; each "second" hands the pending events over once and runs
// an optional step, so tests decide what happens during a wait.
class FakeWait : public Wait {
public:
    int seconds = 0;
    int eventRounds = 0;
    std::function<void(int second)> onSecond;
    void sleepSeconds(double s) override {
        for (int i = 0; i < static_cast<int>(s); ++i) {
            ++seconds;
            if (onSecond)
                onSecond(seconds);
            QCoreApplication::processEvents();
        }
    }
    void processEventsOnce() override {
        ++eventRounds;
        QCoreApplication::processEvents();
    }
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
