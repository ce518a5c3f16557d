/*
 * Sets up a network namespace of the test program's own and adds or removes packet-filter rules
 * inside it. enter() moves the process into a fresh namespace and brings its loopback interface
 * up; its outcome lives in two file-level globals that entered() and whyNot() report. cut() and
 * heal() both run through filter(), which refuses unless enter() has succeeded and then calls the
 * iptables program once for each direction of the port.
 */
#include "NetworkNamespace.h"

#include <QProcess>
#include <QStandardPaths>
#include <QStringList>
#include <cerrno>
#include <cstring>
#include <net/if.h>
#include <sched.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace velmora::test {

namespace {

// Becomes true only after both unshare and the loopback bring-up succeed, and stays true for the
// life of the process.
bool g_entered = false;
// Holds the reason enter() last failed; it is cleared once enter() succeeds.
QString g_whyNot = QStringLiteral("the test's own network namespace was not asked for");

// Reads errno when called, so it must run right after the failing call and before anything else
// that could change errno.
QString systemError(const char *what) {
    return QStringLiteral("%1: %2").arg(QString::fromLatin1(what),
                                        QString::fromLocal8Bit(std::strerror(errno)));
}

bool bringLoopbackUp(QString *error) {
    const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        *error = systemError("socket");
        return false;
    }
    // The zero-initialised request together with copying at most IFNAMSIZ - 1 bytes keeps the
    // interface name terminated.
    ifreq request{};
    std::strncpy(request.ifr_name, "lo", IFNAMSIZ - 1);
    // Reads the current flags first, so that the write below keeps them and only adds up and
    // running.
    bool up = ::ioctl(fd, SIOCGIFFLAGS, &request) == 0;
    if (up) {
        request.ifr_flags = static_cast<short>(request.ifr_flags | IFF_UP | IFF_RUNNING);
        up = ::ioctl(fd, SIOCSIFFLAGS, &request) == 0;
    }
    // The error is taken before close() so that errno still belongs to the failed socket call.
    if (!up)
        *error = systemError("bringing loopback up");
    ::close(fd);
    return up;
}

// Adds (-A) or deletes (-D) the two rules that drop the port's packets.
bool filter(const char *action, quint16 port, QString *error) {
    // An empty reason means success; each check below only sets a reason and the loop stops at the
    // first one set.
    QString reason;
    if (!g_entered) {
        reason = QStringLiteral("not in the test's own network namespace: ") + g_whyNot;
    } else {
        const QString iptables = QStandardPaths::findExecutable(
            QStringLiteral("iptables"),
            {QStringLiteral("/usr/sbin"), QStringLiteral("/sbin"), QStringLiteral("/usr/bin")});
        if (iptables.isEmpty())
            reason = QStringLiteral("iptables is not installed");
        // Traffic on loopback passes INPUT in both directions, so one rule on the destination port
        // and one on the source port cover both directions; DROP sends nothing back, so no reset
        // is seen.
        for (const char *direction : {"--dport", "--sport"}) {
            if (!reason.isEmpty())
                break;
            QProcess run;
            run.setProcessChannelMode(QProcess::MergedChannels);
            // -w makes iptables wait for the lock held by another run instead of failing; -D for a
            // rule that was never added exits non-zero and is reported below.
            run.start(iptables, {QStringLiteral("-w"), QString::fromLatin1(action), QStringLiteral("INPUT"),
                                 QStringLiteral("-i"), QStringLiteral("lo"), QStringLiteral("-p"),
                                 QStringLiteral("tcp"), QString::fromLatin1(direction), QString::number(port),
                                 QStringLiteral("-j"), QStringLiteral("DROP")});
            // Each run may take up to 30 seconds; a crash or a timeout counts as not having run.
            if (!run.waitForFinished(30000) || run.exitStatus() != QProcess::NormalExit)
                reason = QStringLiteral("iptables did not run: ") + run.errorString();
            else if (run.exitCode() != 0)
                reason =
                    QStringLiteral("iptables %1 failed: %2")
                        .arg(QString::fromLatin1(action), QString::fromLocal8Bit(run.readAll()).trimmed());
        }
    }
    // error may be null, as the defaults of cut and heal allow.
    if (error)
        *error = reason;
    return reason.isEmpty();
}

} // namespace

bool NetworkNamespace::enter() {
    if (g_entered)
        return true;
    // A second call after success returns true at once, so unshare happens once per process.
    if (::unshare(CLONE_NEWNET) != 0) {
        g_whyNot = systemError("no network namespace of the test's own (unshare)") +
                   QStringLiteral("; run the test as root to include the tests of link faults");
        return false;
    }
    QString error;
    if (!bringLoopbackUp(&error)) {
        g_whyNot = error;
        return false;
    }
    g_entered = true;
    g_whyNot.clear();
    return true;
}

bool NetworkNamespace::entered() {
    return g_entered;
}

QString NetworkNamespace::whyNot() {
    return g_whyNot;
}

bool NetworkNamespace::cut(quint16 port, QString *error) {
    return filter("-A", port, error);
}

bool NetworkNamespace::heal(quint16 port, QString *error) {
    return filter("-D", port, error);
}

} // namespace velmora::test
