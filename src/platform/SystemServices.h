#pragma once

#include "Clock.h"
#include "InstanceGuard.h"
#include "Launcher.h"
#include "MessageBoxes.h"
#include "SettingsStore.h"
#include "Sound.h"
#include "Wait.h"

#include <QLockFile>
#include <QSettings>
#include <memory>

class QWidget;

namespace velmora {

// Modal QMessageBox titled "Velmora", owned by the active window.
class QtMessageBoxes : public MessageBoxes {
public:
    BoxAnswer show(BoxKind kind, const QString &text) override;
};

// QSettings, organisation "Velmora", application "Velmora", group "Settings".
class QSettingsStore : public SettingsStore {
public:
    QSettingsStore();
    QString read(const QString &key, const QString &defaultValue) const override;
    void write(const QString &key, const QString &value) override;

private:
    std::unique_ptr<QSettings> m_settings;
};

// Waits on a monotonic clock while the program's events are handled.
class EventLoopWait : public Wait {
public:
    void sleepSeconds(double seconds) override;
    void processEventsOnce() override;
};

class SystemClock : public Clock {
public:
    QDateTime now() const override { return QDateTime::currentDateTime(); }
};

// Two lock files held for the life of the program: one in the user's runtime
// folder and one in the program's folder, so that a second program on the
// same folder is refused whichever account starts it.
class LockFileInstanceGuard : public InstanceGuard {
public:
    LockFileInstanceGuard(const QString &userLockPath, const QString &programFolder);
    bool anotherInstanceRunning() override;
    static QString defaultLockPath();
    static QString programFolderLockPath(const QString &programFolder);

private:
    QLockFile m_userLock;
    QLockFile m_folderLock;
};

class DesktopLauncher : public Launcher {
public:
    bool startDetached(const QString &program, const QStringList &arguments) override;
    bool startOpened(const OpenedProgram &program, const QStringList &arguments) override;
    bool openDocument(const QString &path) override;
};

// Plays 8- or 16-bit PCM WAV files through ALSA's default device and returns
// when the sound has ended. Without a device, or with a file it cannot read,
// it stays silent.
class AlsaSound : public Sound {
public:
    void play(const QString &path) override;
};

} // namespace velmora
