#pragma once

// An X server, a session bus and an accessibility bus of a test's own, for
// the tests that read the window as a screen reader does.
#include <QByteArray>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <fcntl.h>
#include <optional>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace velmora::test {

inline constexpr int kStartMs = 20000; // for a server or bus to come up on a busy machine

// The X server, the session bus and the accessibility bus of the test's own.
// Each runs as a child that the system ends should the test die first.
class Desktop {
public:
    ~Desktop() { stop(); }

    // Starts them and points the program's environment at them. On failure
    // the program stays on the offscreen platform and whyNot() says why.
    void start() {
        if (!m_folder.isValid())
            return fail(QStringLiteral("no temporary folder"));
        const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
        const QString dbus = QStandardPaths::findExecutable(QStringLiteral("dbus-daemon"));
        const QString launcher = QStandardPaths::findExecutable(
            QStringLiteral("at-spi-bus-launcher"),
            {QStringLiteral("/usr/libexec"), QStringLiteral("/usr/lib/at-spi2-core")});
        if (xvfb.isEmpty() || dbus.isEmpty() || launcher.isEmpty())
            return missing(QStringLiteral("Xvfb, dbus-daemon or at-spi-bus-launcher is missing "
                                          "(packages xvfb, dbus-daemon, at-spi2-core)"));

        const QString runtime = m_folder.filePath(QStringLiteral("runtime"));
        if (!QDir().mkpath(runtime) ||
            !QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner))
            return fail(QStringLiteral("no runtime folder"));
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime));

        const std::optional<QByteArray> display =
            startAndRead(QStringLiteral("Xvfb"),
                         {xvfb, QStringLiteral("-displayfd"), QStringLiteral("%fd"),
                          QStringLiteral("-screen"), QStringLiteral("0"), QStringLiteral("1280x1024x24"),
                          QStringLiteral("-nolisten"), QStringLiteral("tcp")});
        if (!display)
            return;
        qputenv("DISPLAY", ":" + *display);

        const std::optional<QByteArray> address =
            startAndRead(QStringLiteral("dbus-daemon"),
                         {dbus, QStringLiteral("--session"), QStringLiteral("--nofork"),
                          QStringLiteral("--nopidfile"), QStringLiteral("--print-address=%fd")});
        if (!address)
            return;
        qputenv("DBUS_SESSION_BUS_ADDRESS", *address);
        unsetenv("AT_SPI_BUS_ADDRESS");

        // The accessibility bus; the toolkit finds it on the session bus
        // whenever it comes, and the registry starts with it.
        if (spawn(QStringLiteral("at-spi-bus-launcher"), {launcher, QStringLiteral("--launch-immediately")},
                  -1) < 0)
            return;
        // The toolkit speaks on the bus as it does once a screen reader runs.
        qputenv("QT_LINUX_ACCESSIBILITY_ALWAYS_ON", "1");
        qputenv("QT_QPA_PLATFORM", "xcb");
        m_started = true;
    }

    bool started() const { return m_started; }
    bool missingTools() const { return m_missing; }
    QString whyNot() const { return m_whyNot; }

    // Starts a program of the test's own on this desktop, in the environment
    // the test has now, its output into a log of its name; false, with whyNot()
    // saying why, when it cannot start. It is ended with the servers.
    bool startProgram(const QString &name, const QStringList &command) {
        return spawn(name, command, -1) >= 0;
    }
    // What the program of that name wrote so far.
    QByteArray logOf(const QString &name) const { return log(name); }
    // A folder of the desktop's own, removed with it.
    QString folder() const { return m_folder.path(); }

private:
    // The application then starts offscreen, to say so.
    void fail(const QString &why) {
        m_whyNot = why;
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    void missing(const QString &why) {
        fail(why);
        m_missing = true;
    }

    // Starts a server that writes one line to the descriptor in place of
    // "%fd" when it is ready, and returns that line.
    std::optional<QByteArray> startAndRead(const QString &name, QStringList command) {
        int ends[2];
        if (pipe2(ends, O_CLOEXEC) != 0) {
            fail(QStringLiteral("no pipe for %1").arg(name));
            return std::nullopt;
        }
        command.replaceInStrings(QStringLiteral("%fd"), QString::number(ends[1]));
        const pid_t pid = spawn(name, command, ends[1]);
        close(ends[1]);
        if (pid < 0) {
            close(ends[0]);
            return std::nullopt;
        }
        QByteArray line;
        const QDeadlineTimer deadline(kStartMs);
        char c = 0;
        while (!line.endsWith('\n')) {
            pollfd ready{ends[0], POLLIN, 0};
            const int waited = poll(&ready, 1, static_cast<int>(deadline.remainingTime()));
            if (waited <= 0 || read(ends[0], &c, 1) != 1)
                break;
            line += c;
        }
        close(ends[0]);
        if (!line.endsWith('\n')) {
            fail(QStringLiteral("%1 did not start within %2 s: %3")
                     .arg(name)
                     .arg(kStartMs / 1000)
                     .arg(QString::fromLocal8Bit(log(name).right(2000))));
            return std::nullopt;
        }
        return line.trimmed();
    }

    // Starts the command in a process group of its own, its output into a log
    // of its name; the descriptor `keep` stays open in it.
    pid_t spawn(const QString &name, const QStringList &command, int keep) {
        std::vector<QByteArray> args;
        for (const QString &a : command)
            args.push_back(QFile::encodeName(a));
        std::vector<char *> argv;
        for (QByteArray &a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        const QByteArray logPath = QFile::encodeName(m_folder.filePath(name + QStringLiteral(".log")));
        const int input = open("/dev/null", O_RDONLY | O_CLOEXEC);
        const int output = open(logPath.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        const pid_t parent = getpid();
        const pid_t pid = (input < 0 || output < 0) ? -1 : fork();
        if (pid == 0) {
            // Only async-signal-safe calls between fork and exec.
            setpgid(0, 0);
            prctl(PR_SET_PDEATHSIG, SIGTERM);
            if (getppid() != parent)
                _exit(127);
            dup2(input, 0);
            dup2(output, 1);
            dup2(output, 2);
            if (keep >= 0)
                fcntl(keep, F_SETFD, 0);
            execv(argv[0], argv.data());
            _exit(127);
        }
        if (input >= 0)
            close(input);
        if (output >= 0)
            close(output);
        if (pid < 0)
            fail(QStringLiteral("%1 could not be started").arg(name));
        else
            m_children.push_back(pid);
        return pid;
    }

    QByteArray log(const QString &name) const {
        QFile f(m_folder.filePath(name + QStringLiteral(".log")));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    // Ends each child's process group, the last started first (the
    // accessibility bus before the session bus before the X server), each
    // given a few seconds before it is killed.
    void stop() {
        while (!m_children.empty()) {
            const pid_t pid = m_children.back();
            m_children.pop_back();
            kill(-pid, SIGTERM);
            const QDeadlineTimer deadline(3000);
            while (waitpid(pid, nullptr, WNOHANG) == 0) {
                if (deadline.hasExpired()) {
                    kill(-pid, SIGKILL);
                    waitpid(pid, nullptr, 0);
                    break;
                }
                usleep(10000);
            }
            kill(-pid, SIGKILL); // whatever it started and left behind
        }
    }

    QTemporaryDir m_folder;
    std::vector<pid_t> m_children;
    bool m_started = false;
    bool m_missing = false;
    QString m_whyNot;
};

// Lives on after the application, which must leave the X server and the
// buses before they end.
inline Desktop &desktop() {
    static Desktop d;
    return d;
}

} // namespace velmora::test
