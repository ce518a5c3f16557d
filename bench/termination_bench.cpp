// Termination benchmark: the time from the system's request to end (SIGTERM)
// to the end of the program's process, as medians, in each state the program
// can be in: nothing open, a box open, the close question open, an export
// being written, an update being downloaded. It also reports what each state
// left behind (a partial workbook, a downloaded updater).
//
//   termination_bench [runs] [stored-marks]
//
// Each run starts this benchmark again as a child that runs the whole program
// as the executable does, around a program folder of its own whose results
// database holds the stored marks (200,000 by default: the export takes two
// seconds). The child brings the program into the state, then prints "ready";
// the benchmark sends SIGTERM and waits for the process to end. For the
// download, the child serves the maker's site on loopback itself: the
// programs page names a newer version at once, and every file of the update
// trickles a byte every quarter of a second. The display is whatever the
// environment gives (an X server through DISPLAY, or QT_QPA_PLATFORM=offscreen).
#include "StoredMarks.h"
#include "platform/InputHold.h"
#include "workstation/Program.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <csignal>
#include <cstdio>
#include <vector>

namespace {

const char kChild[] = "--child";
const QStringList kStates = {QStringLiteral("idle"), QStringLiteral("box"), QStringLiteral("close-question"),
                             QStringLiteral("export"), QStringLiteral("download")};

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2.0;
}

// The maker's site on loopback: the programs page at once, everything else a
// byte every quarter of a second.
class SlowSite : public QObject {
public:
    SlowSite() {
        m_server.listen(QHostAddress::LocalHost);
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *socket = m_server.nextPendingConnection())
                connect(socket, &QTcpSocket::readyRead, socket, [this, socket] { answer(socket); });
        });
    }
    QString base() const { return QStringLiteral("http://127.0.0.1:%1").arg(m_server.serverPort()); }

private:
    void answer(QTcpSocket *socket) {
        const QByteArray request = socket->readAll();
        if (request.startsWith("GET /progs/")) {
            const QByteArray body = "Velmora (TQ.9.9)";
            socket->write(
                "HTTP/1.1 200 OK\r\nContent-Type: text/html; charset=windows-1251\r\nContent-Length: " +
                QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" + body);
            socket->disconnectFromHost();
            return;
        }
        socket->write("HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nContent-Length: 4000\r\n\r\n");
        auto *trickle = new QTimer(socket);
        connect(trickle, &QTimer::timeout, socket, [socket] { socket->write("x"); });
        trickle->start(250);
    }

    QTcpServer m_server;
};

QMessageBox *openBox() {
    return qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
}

void answerYes(QMessageBox *box) {
    if (QAbstractButton *yes = box->button(QMessageBox::Yes))
        QMetaObject::invokeMethod(yes, &QAbstractButton::click, Qt::QueuedConnection);
}

// The child: the program, brought into `state`; prints "ready" once there.
int runChild(int argc, char *argv[]) {
    QApplication app(argc, argv);
    const QString state = QString::fromLocal8Bit(argv[2]);
    velmora::ProgramOptions options;
    options.programFolder = QString::fromLocal8Bit(argv[3]);
    SlowSite site;
    options.updateSiteBase = site.base();

    QTimer poll;
    bool ready = false;
    int step = 0;
    const auto report = [&] {
        if (ready)
            return;
        ready = true;
        std::printf("ready\n");
        std::fflush(stdout);
    };
    options.onShown = [&](QWidget &window) {
        auto *exportButton = window.findChild<QPushButton *>(QStringLiteral("Command4"));
        auto *updateButton = window.findChild<QPushButton *>(QStringLiteral("Command6"));
        QObject::connect(&poll, &QTimer::timeout, &window, [&, exportButton, updateButton] {
            if (state == QStringLiteral("idle")) {
                report();
            } else if (state == QStringLiteral("box") || state == QStringLiteral("export")) {
                if (step == 0) {
                    step = 1;
                    QMetaObject::invokeMethod(exportButton, &QAbstractButton::click, Qt::QueuedConnection);
                } else if (QMessageBox *box = openBox(); box && state == QStringLiteral("box")) {
                    report();
                } else if (box && step == 1) {
                    step = 2;
                    answerYes(box);
                } else if (step == 2 && velmora::InputHold::active()) {
                    report();
                }
            } else if (state == QStringLiteral("close-question")) {
                if (step == 0) {
                    step = 1;
                    QTimer::singleShot(0, &window, [&window] { window.close(); });
                } else if (openBox()) {
                    report();
                }
            } else if (state == QStringLiteral("download")) {
                if (step == 0 && updateButton->isEnabled()) {
                    step = 1;
                    QMetaObject::invokeMethod(updateButton, &QAbstractButton::click, Qt::QueuedConnection);
                } else if (QMessageBox *box = openBox(); box && step == 1) {
                    if (box->icon() != QMessageBox::Question) {
                        std::printf("unexpected box: %s\n", qPrintable(box->text()));
                        std::fflush(stdout);
                        QCoreApplication::exit(2);
                        return;
                    }
                    step = 2;
                    answerYes(box);
                } else if (step == 2 && velmora::InputHold::active()) {
                    report();
                }
            }
        });
        poll.start(20);
    };
    return velmora::runProgram(options);
}

} // namespace

int main(int argc, char *argv[]) {
    if (argc == 4 && qstrcmp(argv[1], kChild) == 0)
        return runChild(argc, argv);
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    const int runs = args.size() > 1 ? std::max(1, args[1].toInt()) : 5;
    const int marks = args.size() > 2 ? std::max(1, args[2].toInt()) : 200000;

    QTemporaryDir scratch;
    const QDir shipped(QStringLiteral(VELMORA_PROGRAM_DIR));
    const QDir folder(scratch.filePath(QStringLiteral("program")));
    folder.mkpath(QStringLiteral("."));
    for (const QString &name : {QStringLiteral("Beep.wav"), QStringLiteral("FrontPage.avi")})
        QFile::copy(shipped.filePath(name), folder.filePath(name));
    if (!velmora::bench::writeStoredMarks(folder.filePath(QStringLiteral("VelmoraDB.mdb")), marks)) {
        std::fprintf(stderr, "cannot write the stored marks\n");
        return 1;
    }
    QDir documents(scratch.filePath(QStringLiteral("home/Documents")));
    documents.mkpath(QStringLiteral("."));
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), scratch.filePath(QStringLiteral("config")));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), scratch.path());
    env.insert(QStringLiteral("HOME"), scratch.filePath(QStringLiteral("home")));
    env.insert(QStringLiteral("XDG_DOCUMENTS_DIR"), documents.path());
    if (!env.contains(QStringLiteral("DISPLAY")) && !env.contains(QStringLiteral("QT_QPA_PLATFORM")))
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));

    std::printf("platform: %s; runs: %d per state; stored marks: %d\n",
                qPrintable(env.value(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb (DISPLAY)"))),
                runs, marks);
    std::printf("%-16s %-22s %-10s %s\n", "state", "SIGTERM to end, median", "max", "left behind");
    for (const QString &state : kStates) {
        std::vector<double> millis;
        QStringList leftBehind;
        for (int i = 0; i < runs; ++i) {
            QProcess p;
            p.setProcessEnvironment(env);
            p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
            p.start(QCoreApplication::applicationFilePath(), {QLatin1String(kChild), state, folder.path()});
            if (!p.waitForStarted(10000)) {
                std::fprintf(stderr, "cannot start the program\n");
                return 1;
            }
            QByteArray out;
            QElapsedTimer waited;
            waited.start();
            while (!out.contains("ready\n") && p.state() != QProcess::NotRunning &&
                   waited.elapsed() < 30000) {
                p.waitForReadyRead(100);
                out += p.readAllStandardOutput();
            }
            if (!out.contains("ready\n")) {
                std::fprintf(stderr, "%s: the program never got there: %s\n", qPrintable(state),
                             out.constData());
                p.kill();
                p.waitForFinished(2000);
                break;
            }
            p.waitForFinished(300); // a download or an export under way for 0.3 s more
            QElapsedTimer clock;
            clock.start();
            ::kill(static_cast<pid_t>(p.processId()), SIGTERM);
            if (!p.waitForFinished(20000)) {
                std::fprintf(stderr, "%s: still running 20 s after SIGTERM\n", qPrintable(state));
                p.kill();
                p.waitForFinished(2000);
                millis.push_back(20000.0);
                continue;
            }
            millis.push_back(static_cast<double>(clock.nsecsElapsed()) / 1e6);
            for (const QString &name : documents.entryList(QDir::Files | QDir::Hidden))
                leftBehind << name;
            for (const QString &name :
                 folder.entryList({QStringLiteral("UpdateVelmora*")}, QDir::Files | QDir::Hidden))
                leftBehind << name;
            for (const QString &name : documents.entryList(QDir::Files | QDir::Hidden))
                documents.remove(name);
        }
        if (millis.empty())
            continue;
        leftBehind.removeDuplicates();
        std::printf("%-16s %-22.1f %-10.1f %s\n", qPrintable(state), median(millis),
                    *std::max_element(millis.begin(), millis.end()),
                    leftBehind.isEmpty() ? "nothing" : qPrintable(leftBehind.join(QStringLiteral(", "))));
    }
    return 0;
}
