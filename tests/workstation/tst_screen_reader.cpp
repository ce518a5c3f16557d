// The drop-down lists of the assembled workstation as a screen reader hears
// them: read through the accessibility bus (AT-SPI) by a client of the test's
// own, under an X server, a session bus and an accessibility bus that the test
// starts itself before the application, and stops once it has gone. Each list
// must give its label ("labelled by") and its chosen entry, and a change of
// the entry must reach the reader as it happens.
#include "TestEnvironment.h"
#include "form/SentMark.h"
#include "form/frmClient.h"
#include "journal/Journal.h"
#include "journal/ResultsFile.h"
#include "workstation/Assembly.h"

#include <QAccessible>
#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <fcntl.h>
#include <memory>
#include <optional>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

using namespace velmora;
using namespace velmora::test;

namespace {

constexpr int kStartMs = 20000;  // for a server or bus to come up on a busy machine
constexpr int kClientMs = 30000; // for the reader to read the window
const QDate kDay(2026, 12, 17);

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
Desktop &desktop() {
    static Desktop d;
    return d;
}

SentMark markFor(const QString &athlete, const QTime &time) {
    SentMark m;
    m.athlete = athlete;
    m.sport = 0;
    m.workstationIndex = 2;
    m.workstationName = QStringLiteral("A1");
    m.mark = QStringLiteral("9,5");
    m.judgeName = QStringLiteral("Судья");
    m.group = QStringLiteral("Юниорки. ");
    m.moment = QDateTime(kDay, time);
    return m;
}

// The list the reader heard with the given label among its labels.
QJsonObject heardList(const QJsonArray &lists, const QString &label) {
    for (const QJsonValue &v : lists)
        if (v.toObject().value(QStringLiteral("labels")).toArray().contains(label))
            return v.toObject();
    return {};
}

QString describe(const QJsonObject &heard) {
    return QString::fromUtf8(QJsonDocument(heard).toJson(QJsonDocument::Compact));
}

// The four lists, with the entry chosen at the start and the one the arrow key moves to.
struct ListCase {
    const char *name;
    const char *objectName;
    int page;
    QString label; // as the label beside the list says it
    QString chosen;
    QString next;
};

QList<ListCase> listCases() {
    const QString all = QStringLiteral("Все");
    return {
        {"sport", "Combo2", 0, QStringLiteral("Вид спорта"), QStringLiteral("Художественная гимнастика"),
         QStringLiteral("Спортивная гимнастика (Правила FIG)")},
        {"workstation", "Combo1", 0, QStringLiteral("Рабочее место (судья/бригада)"), QStringLiteral("A1"),
         QStringLiteral("A2")},
        {"date", "Combo3(0)", 2, QStringLiteral("Дата:"), all,
         QLocale().toString(kDay, QLocale::ShortFormat)},
        {"athlete", "Combo3(1)", 2, QStringLiteral("Спортсмен:"), all, QStringLiteral("Абрамова Вера")},
    };
}

} // namespace

class ScreenReaderTest : public QObject {
    Q_OBJECT

    std::unique_ptr<TestEnvironment> m_env;
    std::unique_ptr<frmClient> m_form;
    std::unique_ptr<Assembly> m_workstation;

    QStringList readerCommand(const QStringList &more = {}) const {
        return QStringList{QStringLiteral(VELMORA_SCREEN_READER),
                           QString::number(QCoreApplication::applicationPid())} +
               more;
    }

    // Every list as the reader hears it, read afresh; the event loop runs
    // meanwhile, for the window answers the reader's questions.
    bool readLists(QJsonArray &lists) {
        QProcess reader;
        reader.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        QSignalSpy finished(&reader, &QProcess::finished);
        reader.start(QStringLiteral(VELMORA_PYTHON3), readerCommand());
        if (!finished.wait(kClientMs)) {
            reader.kill();
            reader.waitForFinished();
            qWarning("the reader did not finish within %d s", kClientMs / 1000);
            return false;
        }
        if (reader.exitStatus() != QProcess::NormalExit || reader.exitCode() != 0) {
            qWarning("the reader failed with exit code %d", reader.exitCode());
            return false;
        }
        lists = QJsonDocument::fromJson(reader.readAllStandardOutput()).array();
        return true;
    }

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void listsGiveLabelAndChosenEntry();
    void changedEntryIsHeard_data();
    void changedEntryIsHeard();

public:
    static void initMain() { desktop().start(); }
};

void ScreenReaderTest::initTestCase() {
    if (desktop().missingTools())
        QSKIP(qPrintable(QStringLiteral("no accessibility bus can be started here: ") + desktop().whyNot()));
    QVERIFY2(desktop().started(), qPrintable(desktop().whyNot()));
    QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb"));
    // The reader: Debian's interpreter with the accessibility library.
    QProcess probe;
    probe.start(QStringLiteral(VELMORA_PYTHON3),
                {QStringLiteral("-c"), QStringLiteral("import gi; gi.require_version('Atspi', '2.0'); "
                                                      "from gi.repository import Atspi")});
    if (!probe.waitForFinished(kClientMs) || probe.exitStatus() != QProcess::NormalExit ||
        probe.exitCode() != 0)
        QSKIP("the screen reader's library is missing (packages python3, python3-gi, gir1.2-atspi-2.0)");
}

// The workstation as a judge has it after a few marks: "Художественная
// гимнастика" and "A1" chosen, "Все" in both filters of the sent marks.
void ScreenReaderTest::init() {
    m_env = std::make_unique<TestEnvironment>();
    m_env->settings.values = {{QStringLiteral("Sports"), QStringLiteral("0")},
                              {QStringLiteral("Judge"), QStringLiteral("2")}};
    QVERIFY(createResultsDatabase(m_env->path(kResultsFileName)));
    m_form = std::make_unique<frmClient>();
    m_workstation = std::make_unique<Assembly>(*m_form, m_env->services);
    QVERIFY(m_workstation->start());
    m_workstation->journal()->SaveResults(markFor(QStringLiteral("Козлова Ира"), QTime(10, 0)));
    m_workstation->journal()->SaveResults(markFor(QStringLiteral("Абрамова Вера"), QTime(10, 5)));
    m_form->show();
    m_form->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_form.get()));
    // The window is on the accessibility bus.
    QTRY_VERIFY_WITH_TIMEOUT(QAccessible::isActive(), kStartMs);
}

void ScreenReaderTest::cleanup() {
    m_workstation.reset();
    m_form.reset();
    m_env.reset();
}

// The reader hears each list's label and its chosen entry.
void ScreenReaderTest::listsGiveLabelAndChosenEntry() {
    QJsonArray lists;
    QVERIFY(readLists(lists));
    const QString all = QString::fromUtf8(QJsonDocument(lists).toJson());
    QVERIFY2(lists.size() == listCases().size(), qPrintable(all));
    for (const ListCase &c : listCases()) {
        auto *list = m_form->findChild<QComboBox *>(QLatin1String(c.objectName));
        QVERIFY(list);
        QCOMPARE(list->currentText(), c.chosen);
        const QJsonObject heard = heardList(lists, c.label);
        QVERIFY2(!heard.isEmpty(),
                 qPrintable(QStringLiteral("no list is labelled \"%1\": %2").arg(c.label, all)));
        // Its chosen entry is its name, what a screen reader says after the label.
        QVERIFY2(heard.value(QStringLiteral("name")).toString() == c.chosen, qPrintable(describe(heard)));
    }
}

void ScreenReaderTest::changedEntryIsHeard_data() {
    QTest::addColumn<int>("which");
    for (int i = 0; i < listCases().size(); ++i)
        QTest::newRow(listCases().at(i).name) << i;
}

// The judge moves to the next entry with the arrow key: the reader is told of
// the new entry at once, and reads it there afterwards.
void ScreenReaderTest::changedEntryIsHeard() {
    QFETCH(int, which);
    const ListCase c = listCases().at(which);
    auto *list = m_form->findChild<QComboBox *>(QLatin1String(c.objectName));
    QVERIFY(list);
    m_form->SSTab1->setCurrentIndex(c.page);
    list->setFocus(Qt::TabFocusReason);
    QTRY_COMPARE(QApplication::focusWidget(), list);

    QProcess listener;
    listener.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QStringList heardLines;
    connect(&listener, &QProcess::readyReadStandardOutput, &listener, [&] {
        while (listener.canReadLine())
            heardLines << QString::fromUtf8(listener.readLine()).trimmed();
    });
    listener.start(QStringLiteral(VELMORA_PYTHON3), readerCommand({QStringLiteral("--listen")}));
    // The window goes on answering the reader while it ends.
    const auto stopListening = qScopeGuard([&] {
        QSignalSpy finished(&listener, &QProcess::finished);
        listener.closeWriteChannel();
        if (listener.state() != QProcess::NotRunning && !finished.wait(kClientMs))
            listener.kill();
    });
    QTRY_VERIFY_WITH_TIMEOUT(heardLines.contains(QStringLiteral("listening")), kClientMs);

    // With a screen reader on the bus, the toolkit lets the reader see a key
    // before the list takes it.
    QTest::keyClick(list, Qt::Key_Down);
    QTRY_COMPARE_WITH_TIMEOUT(list->currentText(), c.next, kClientMs);

    // Told as it happens: the list's new name, with its label.
    const auto toldOfEntry = [&] {
        for (const QString &line : heardLines) {
            const QJsonObject heard = QJsonDocument::fromJson(line.toUtf8()).object();
            if (heard.value(QStringLiteral("labels")).toArray().contains(c.label) &&
                heard.value(QStringLiteral("name")).toString() == c.next)
                return true;
        }
        return false;
    };
    QTRY_VERIFY2_WITH_TIMEOUT(toldOfEntry(), qPrintable(heardLines.join(QLatin1Char('\n'))), kClientMs);

    // Read afresh.
    QJsonArray lists;
    QVERIFY(readLists(lists));
    const QJsonObject heard = heardList(lists, c.label);
    QVERIFY2(heard.value(QStringLiteral("name")).toString() == c.next, qPrintable(describe(heard)));
}

QTEST_MAIN(ScreenReaderTest)
#include "tst_screen_reader.moc"
