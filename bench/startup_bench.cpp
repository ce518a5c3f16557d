// Start-up benchmark: starts the program several times and reports, as
// medians, the time from process start to the main window shown and the
// resident memory after start.
//
//   startup_bench [program-folder] [runs] [stored-marks]
//
// With stored marks, the runs use a copy of the program folder whose results
// database holds that many marks (and no template, as after a first start).
//
// Each run starts this benchmark again as a child that runs the whole program
// as the executable does, update check included, around the given program
// folder; it reports once the window is on the screen, with its resident
// memory, and ends two seconds later. The display is
// whatever the environment gives (an X server through DISPLAY, or
// QT_QPA_PLATFORM=offscreen). Settings go to a scratch folder.
#include "StoredMarks.h"
#include "workstation/Program.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2.0;
}

const char kChild[] = "--child";

long residentKb() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLong();
    return 0;
}

// The child: the program until its window is shown, then two seconds more of
// its event loop while the update check, started once the window is on the
// screen, tries the maker's site; prints how long the loop was ever held.
int runChild(int argc, char *argv[]) {
    QApplication app(argc, argv);
    velmora::ProgramOptions options;
    options.programFolder = QString::fromLocal8Bit(argv[2]);
    QElapsedTimer sinceTick;
    qint64 longest = 0;
    QTimer tick;
    QObject::connect(&tick, &QTimer::timeout, [&] { longest = std::max(longest, sinceTick.restart()); });
    options.onShown = [&](QWidget &) {
        std::printf("shown rss_kb=%ld\n", residentKb());
        std::fflush(stdout);
        sinceTick.start();
        tick.start(10);
        // exit(), not quit(): quitting closes the windows, and the close
        // sequence would wait for its question.
        QTimer::singleShot(2000, qApp, [&] {
            std::printf("held_ms=%lld\n", static_cast<long long>(longest));
            std::fflush(stdout);
            QCoreApplication::exit(0);
        });
    };
    return velmora::runProgram(options);
}

} // namespace

int main(int argc, char *argv[]) {
    if (argc == 3 && qstrcmp(argv[1], kChild) == 0)
        return runChild(argc, argv);
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    QString folder = args.value(1).isEmpty() ? QStringLiteral(VELMORA_PROGRAM_DIR) : args[1];
    const int runs = args.size() > 2 ? args[2].toInt() : 9;
    const int marks = args.size() > 3 ? args[3].toInt() : 0;

    QTemporaryDir scratch;
    if (marks > 0) {
        const QDir shipped(folder);
        const QDir copy(scratch.filePath(QStringLiteral("program")));
        copy.mkpath(QStringLiteral("."));
        for (const QString &name : {QStringLiteral("Beep.wav"), QStringLiteral("FrontPage.avi")})
            QFile::copy(shipped.filePath(name), copy.filePath(name));
        if (!velmora::bench::writeStoredMarks(copy.filePath(QStringLiteral("VelmoraDB.mdb")), marks)) {
            std::fprintf(stderr, "cannot write the stored marks\n");
            return 1;
        }
        folder = copy.path();
    }
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), scratch.filePath(QStringLiteral("config")));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), scratch.path());
    if (!env.contains(QStringLiteral("DISPLAY")) && !env.contains(QStringLiteral("QT_QPA_PLATFORM")))
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));

    std::vector<double> millis;
    std::vector<double> rssMb;
    std::vector<double> heldMs;
    for (int i = 0; i < runs + 1; ++i) {
        QProcess p;
        p.setProcessEnvironment(env);
        p.setProcessChannelMode(QProcess::SeparateChannels);
        QElapsedTimer clock;
        clock.start();
        p.start(QCoreApplication::applicationFilePath(), {QLatin1String(kChild), folder});
        if (!p.waitForStarted(10000)) {
            std::fprintf(stderr, "cannot start the program\n");
            return 1;
        }
        QByteArray out;
        while (!out.contains('\n') && p.state() != QProcess::NotRunning) {
            p.waitForReadyRead(100);
            out += p.readAllStandardOutput();
        }
        const double elapsed = static_cast<double>(clock.nsecsElapsed()) / 1e6;
        // The check may take its ten looks of a second each when the site's
        // name is never answered; a child still running after them is ended.
        if (!p.waitForFinished(15000)) {
            p.kill();
            p.waitForFinished(1000);
        }
        out += p.readAllStandardOutput();
        const int at = out.indexOf("rss_kb=");
        if (at < 0) {
            std::fprintf(stderr, "no report from the program: %s\n", out.constData());
            return 1;
        }
        const int held = out.indexOf("held_ms=");
        if (i == 0)
            continue; // the first run warms the file cache
        millis.push_back(elapsed);
        rssMb.push_back(out.mid(at + 7).split('\n').value(0).trimmed().toDouble() / 1024.0);
        heldMs.push_back(held < 0 ? -1.0 : out.mid(held + 8).trimmed().toDouble());
    }
    std::printf("platform: %s\n",
                qPrintable(env.value(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb (DISPLAY)"))));
    std::printf("runs: %d, stored marks: %d\n", runs, marks);
    std::printf("start to window shown, median: %.1f ms (min %.1f, max %.1f)\n", median(millis),
                *std::min_element(millis.begin(), millis.end()),
                *std::max_element(millis.begin(), millis.end()));
    std::printf("resident memory after start, median: %.1f MB\n", median(rssMb));
    std::printf("update check included (maker's site not reachable): longest hold of the event loop in the "
                "2 s after the window is shown, median: %.0f ms\n",
                median(heldMs));
    return 0;
}
