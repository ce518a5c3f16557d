#pragma once

#include "Clock.h"
#include "InstanceGuard.h"
#include "Launcher.h"
#include "MessageBoxes.h"
#include "SettingsStore.h"
#include "SoundSignal.h"
#include "Timers.h"

#include <QLockFile>
#include <QSettings>
#include <memory>

class QWidget;

namespace velmora {

// QMessageBox titled "Velmora", modal to the whole application, owned by the
// main window (or by none before it is set): never by a window that may go
// while the box is open. Shown without a loop of its own: its answer comes
// back through the event loop the program already runs.
class QtMessageBoxes : public MessageBoxes {
public:
    QtMessageBoxes();
    ~QtMessageBoxes() override;
    // The window the boxes belong to; null for none.
    void setOwner(QWidget *mainWindow);
    QWidget *owner() const;

protected:
    void openBox(int id, BoxKind kind, const QString &text) override;
    void later(std::function<void()> work) override;
    void closeOpenBoxes() override;

private:
    struct Open;
    std::unique_ptr<Open> m_d;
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

// Repeating timers on the toolkit's precise timers.
class QtTimers : public Timers {
public:
    std::unique_ptr<RepeatingTimer> create() override;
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

// Plays an 8- or 16-bit PCM WAV file through ALSA's default device and
// returns when the sound has ended, or soon after `stop` reads true. Without a
// device, or with a file it cannot read, it stays silent.
void playWavOnAlsa(const QString &path, const std::atomic<bool> &stop);

// The program's sound signal: WAV files through ALSA on a worker thread.
class AlsaSound : public SoundSignal {
public:
    AlsaSound() : SoundSignal(playWavOnAlsa) {}
};

} // namespace velmora
