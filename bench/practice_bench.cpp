// The practice server's program with 30 workstations: headless clients of
// this benchmark that speak the workstation's side (a keep-alive every
// second, a mark as soon as a request comes). The server asks for each
// athlete in turn, the next once every workstation has sent its mark, until
// 10,000 marks are in its table (334 athletes by 30 workstations).
// Prints the median and the maximum time from the request to the mark in the
// server's table, as the server measures it, and the server's resident
// memory with the 30 connections before the first mark and after the last.
//   practice_bench [<workstations> [<marks>]]

#include "platform/Windows1251.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

using namespace velmora;

namespace {

long residentKb(qint64 pid) {
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLong();
    }
    return -1;
}

// One workstation: answers every request at once with its mark.
struct Workstation {
    QTcpSocket socket;
    int number = 0;
    QByteArray pending;

    void answer() {
        pending += socket.readAll();
        const QString text = cp1251::decode(pending);
        // A request stands after "member" (or after "OK|" in the acceptance) up to its sport's "|".
        qsizetype at = text.lastIndexOf(QStringLiteral("member"));
        qsizetype skip = 6;
        if (at < 0) {
            at = text.lastIndexOf(QStringLiteral("OK|"));
            skip = 3;
        }
        if (at < 0)
            return;
        const qsizetype bar = text.indexOf(QLatin1Char('|'), at + skip);
        if (bar < 0)
            return;
        const QString athlete = text.mid(at + skip, bar - at - skip);
        pending.clear();
        const QString mark =
            QStringLiteral("mark%1|9,50|Судья %2|%3|E%2|").arg(number % 10).arg(number).arg(athlete);
        socket.write(cp1251::encode(mark));
    }
};

} // namespace

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    const int stations = argc > 1 ? std::atoi(argv[1]) : 30;
    const int wanted = argc > 2 ? std::atoi(argv[2]) : 10000;
    const int athletes = (wanted + stations - 1) / stations;

    QTemporaryDir folder;
    QFile list(folder.filePath(QStringLiteral("athletes.csv")));
    QFile script(folder.filePath(QStringLiteral("bench.txt")));
    if (!list.open(QIODevice::WriteOnly) || !script.open(QIODevice::WriteOnly))
        return 1;
    list.write("name;sport;group\n");
    for (int i = 0; i < athletes; ++i)
        list.write(QStringLiteral("Спортсмен %1;0;Группа %2\n").arg(i).arg(i % 7).toUtf8());
    list.close();
    script.write(
        QStringLiteral("listen 0\nathletes athletes.csv\nwait-clients %1\nauto on\nrequest\nwait 3600000\n")
            .arg(stations)
            .toUtf8());
    script.close();

    QProcess server;
    server.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    server.start(QStringLiteral(VELMORA_PRACTICE_PROGRAM), {QStringLiteral("--script"), script.fileName()});
    if (!server.waitForStarted(10000))
        return 1;

    std::vector<std::unique_ptr<Workstation>> clients;
    std::vector<double> times;
    QByteArray partial;
    long connectedKb = -1;
    long lastKb = -1;
    int marks = 0;
    QElapsedTimer wall;
    QTimer keepAlive;
    QObject::connect(&keepAlive, &QTimer::timeout, &app, [&] {
        for (auto &c : clients)
            c->socket.write("NoReplay");
    });

    QObject::connect(&server, &QProcess::readyReadStandardOutput, &app, [&] {
        partial += server.readAllStandardOutput();
        qsizetype end;
        while ((end = partial.indexOf('\n')) >= 0) {
            const QList<QByteArray> fields = partial.left(end).split('\t');
            partial.remove(0, end + 1);
            if (fields.value(0) == "listening") {
                const quint16 port = static_cast<quint16>(fields.value(1).toUInt());
                for (int i = 0; i < stations; ++i) {
                    auto c = std::make_unique<Workstation>();
                    c->number = i + 1;
                    Workstation *w = c.get();
                    QObject::connect(&w->socket, &QTcpSocket::readyRead, &app, [w] { w->answer(); });
                    w->socket.connectToHost(QHostAddress::LocalHost, port);
                    clients.push_back(std::move(c));
                }
                keepAlive.start(1000);
            } else if (fields.value(0) == "request" && connectedKb < 0) {
                connectedKb = residentKb(server.processId());
                wall.start();
            } else if (fields.value(0) == "mark") {
                if (marks == wanted)
                    continue; // the rest of the last read
                times.push_back(fields.value(7).toDouble());
                if (++marks == wanted) {
                    lastKb = residentKb(server.processId());
                    QCoreApplication::quit();
                }
            } else if (fields.value(0) == "error") {
                std::fprintf(stderr, "server: %s\n", partial.constData());
                QCoreApplication::exit(1);
            }
        }
    });
    QObject::connect(&server, &QProcess::finished, &app, [] { QCoreApplication::exit(1); });
    const int code = QCoreApplication::exec();
    const double seconds = wall.isValid() ? static_cast<double>(wall.elapsed()) / 1000.0 : 0.0;
    server.disconnect();
    server.kill();
    server.waitForFinished(5000);
    if (code != 0 || times.empty()) {
        std::fprintf(stderr, "the run did not complete: %d marks\n", marks);
        return 1;
    }
    std::sort(times.begin(), times.end());
    std::printf("workstations: %d, marks: %d (%d athletes), in %.1f s\n", stations, marks, athletes, seconds);
    std::printf("request -> mark in the table: median %.0f ms, maximum %.0f ms\n", times[times.size() / 2],
                times.back());
    std::printf("server resident memory: %.1f MB with %d connections, %.1f MB after %d marks\n",
                static_cast<double>(connectedKb) / 1024.0, stations, static_cast<double>(lastKb) / 1024.0,
                marks);
    return 0;
}
