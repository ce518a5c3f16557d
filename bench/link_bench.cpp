// Latency of the server link over loopback, through the real socket:
//  - a request's arrival: from the server's send to the athlete shown on the mark page;
//  - a mark: from the send button's click to the mark message's last byte read by the server,
//    the mark stored with its waiting entry in a real journal on disk before it goes; beside
//    it, in the same run, the engine alone committing one such record and entry with the
//    same durability, on a file of its own in the same folder.
// Prints the medians (and the 95th percentiles) in milliseconds. The judge's
// time in message boxes is not part of the figures: the boxes answer at once.

#include "FakeCompetitionServer.h"
#include "FakeMessageBoxes.h"
#include "Fakes.h"
#include "JudgingOverWindow.h"
#include "NetworkNamespace.h"
#include "form/frmClient.h"
#include "journal/Journal.h"
#include "journal/ResultsFile.h"
#include "judging/Catalogue.h"
#include "link/Connection.h"
#include "link/Link.h"
#include "link/LinkCalls.h"
#include "link/OutboxStore.h"
#include "link/WireProtocol.h"
#include "platform/SteadyClock.h"
#include "platform/SystemServices.h"
#include "platform/TcpClientSocket.h"
#include "platform/Windows1251.h"
#include "values/WindowPages.h"
#include "workstation/OutboxStoreOfJournal.h"
#include "workstation/WindowControls.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <vector>

using namespace velmora;
using namespace velmora::test;

namespace {

double percentile(std::vector<double> values, double p) {
    std::sort(values.begin(), values.end());
    const auto at = static_cast<size_t>(p * static_cast<double>(values.size() - 1) + 0.5);
    return values[at];
}

template <typename Done> bool waitFor(Done done, qint64 limitMs = 5000) {
    QElapsedTimer limit;
    limit.start();
    while (!done()) {
        if (limit.elapsed() > limitMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    }
    return true;
}

// The engine alone: one mark's record and its waiting entry committed in one
// transaction, with the journal's durability, on a file of its own. Returns
// the milliseconds of each commit.
std::vector<double> engineCommits(const QString &path, int rounds) {
    std::vector<double> ms;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("engine"));
        if (!createResultsDatabase(path) || !openExistingDatabase(db, path))
            return ms;
        QSqlQuery(db).exec(waitingLayoutStatement());
        QElapsedTimer clock;
        for (int i = 0; i < rounds; ++i) {
            const QString athlete = QStringLiteral("Спортсменка № %1").arg(i);
            clock.start();
            db.transaction();
            QSqlQuery record(db);
            record.prepare(
                QStringLiteral("INSERT INTO RESTABLE (RESTABLE_DATE, RESTABLE_JUDGE, RESTABLE_MEMBER, "
                               "RESTABLE_BALL, RESTABLE_DATETIME, RESTABLE_JUDGENAME, RESTABLE_GROUP) "
                               "VALUES (?, ?, ?, ?, ?, ?, ?)"));
            for (const QString &text : {QStringLiteral("17.12.2026"), QStringLiteral("E1"), athlete,
                                        QStringLiteral("9,50"), QStringLiteral("2026-12-17 10:00:00.000"),
                                        QStringLiteral("Соколова Елена"), QStringLiteral("Юниоры. ")})
                record.addBindValue(text);
            record.exec();
            QSqlQuery entry(db);
            entry.prepare(
                QStringLiteral("INSERT INTO OUTBOX (OUTBOX_KIND, OUTBOX_MESSAGE, OUTBOX_MEMBER, "
                               "OUTBOX_BALL, OUTBOX_RESTABLE, OUTBOX_SERVER) VALUES (?, ?, ?, ?, ?, ?)"));
            for (const QVariant &value : QVariantList{
                     QStringLiteral("mark"),
                     QStringLiteral("mark6|9,50|Соколова Елена|") + athlete + QStringLiteral("|E1|"), athlete,
                     QStringLiteral("9,50"), record.lastInsertId(), QStringLiteral("127.0.0.1")})
                entry.addBindValue(value);
            entry.exec();
            db.commit();
            ms.push_back(static_cast<double>(clock.nsecsElapsed()) / 1e6);
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("engine"));
    return ms;
}

} // namespace

int main(int argc, char *argv[]) {
    // Cable cuts are made in a network namespace of this program's own.
    NetworkNamespace::enter();
    qputenv("QT_QPA_PLATFORM",
            qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    const int rounds = argc > 1 ? std::max(10, atoi(argv[1])) : 300;

    QElapsedTimer clock;
    clock.start();
    // Boxes close at once; the request's box notes when it came: by then the
    // athlete is in the athlete box and the mark page is in front.
    FakeMessageBoxes boxes;
    boxes.answerEverything(true);
    qint64 shownAt = -1;
    boxes.whenOpened = [&] { shownAt = clock.nsecsElapsed(); };
    TcpClientSocket socket;

    frmClient form;
    // The judging area over the window, as the assembly builds it; no sound.
    JudgingOverWindow area(form, boxes, [] {});
    FakeClock wallClock;
    QtTimers timers;
    // The journal on disk, in a folder of its own.
    QTemporaryDir folder;
    if (!folder.isValid() || !createResultsDatabase(QDir(folder.path()).filePath(kResultsFileName))) {
        std::fprintf(stderr, "cannot make a journal\n");
        return 1;
    }
    // The journal's store and its page, and the outbox kept through the store, as the assembly has them.
    JournalStore journal(form.ImageList1, wallClock, timers, folder.path());
    Journal page(journalControlsOf(form), journal, boxes);
    journal.openResults();
    OutboxStoreOfJournal store(journal);
    Link link(linkControlsOf(form), area.prompt, socket, boxes, area.calls, wallClock, systemSteadyClock(),
              timers, store);
    form.Combo2->addItems(catalogue::sports());
    form.setListIndex(form.Combo2, 0);
    form.setListIndex(form.Combo1, 6);
    form.Text1->setText(QStringLiteral("127.0.0.1"));
    form.Text2->setText(QStringLiteral("Соколова Елена"));
    form.Check1->setChecked(false);
    form.show();

    FakeCompetitionServer server;
    if (!server.start()) {
        std::fprintf(stderr, "cannot listen on loopback\n");
        return 1;
    }
    socket.setRemotePort(server.port());
    link.start();
    // Connect now rather than after the first two ticks.
    link.connection().ConnectToServer();
    if (!waitFor([&] { return link.session().connected; })) {
        std::fprintf(stderr, "no connection\n");
        return 1;
    }

    qint64 lastByteAt = -1;
    qint64 expectedBytes = 0;
    server.onReceived = [&](const QByteArray &chunk) {
        if (expectedBytes > 0 && chunk.endsWith("|E1|") && server.received().size() >= expectedBytes)
            lastByteAt = clock.nsecsElapsed();
    };

    std::vector<double> requestMs;
    std::vector<double> markMs;
    for (int i = 0; i < rounds; ++i) {
        const QString athlete = QStringLiteral("Спортсменка № %1").arg(i);
        shownAt = -1;
        const qint64 sentAt = clock.nsecsElapsed();
        server.send(QStringLiteral("member") + athlete + QStringLiteral("|0|Юниоры"));
        if (!waitFor([&] { return shownAt >= 0; }) || form.txtOutput->text() != athlete ||
            form.SSTab1->currentIndex() != MarkPage) {
            std::fprintf(stderr, "request %d not shown\n", i);
            return 1;
        }
        requestMs.push_back(static_cast<double>(shownAt - sentAt) / 1e6);
        // The box closed; the send button is enabled once the handler has returned.
        waitFor([&] { return form.Command1->isEnabled(); });

        area.keyMark(QStringLiteral("9,50"));
        server.clearReceived();
        lastByteAt = -1;
        expectedBytes =
            (QStringLiteral("mark6|9,50|Соколова Елена|") + athlete + QStringLiteral("|E1|")).size();
        const qint64 clickAt = clock.nsecsElapsed();
        form.Command1->click();
        if (!waitFor([&] { return lastByteAt >= 0; })) {
            std::fprintf(stderr, "mark %d not received\n", i);
            return 1;
        }
        markMs.push_back(static_cast<double>(lastByteAt - clickAt) / 1e6);
        expectedBytes = 0;
    }

    // Cable cuts: how long until the indicator turns red, how long from the
    // heal until it is green again, and how long a mark sent into the cut
    // takes from the heal to the server (which restarts meanwhile). The cut
    // is held a while after the red, so that the system's own connection
    // retries have drawn apart; measured with the system's retry timing as it
    // is and with its SYN retries doubling each time (as older kernels do).
    const int cuts = argc > 2 ? std::max(1, atoi(argv[2])) : 5;
    const int holdMs = argc > 3 ? std::max(0, atoi(argv[3])) : 10000;
    const quint16 port = server.port();
    const QString up = QStringLiteral("Соединение с сервером установлено");
    const QString down = QStringLiteral("Соединение с сервером не установлено");
    const auto ms = [](qint64 ns) { return static_cast<double>(ns) / 1e6; };
    struct Figures {
        std::vector<double> cutMs, healMs, deliveredMs;
    };
    const auto redAfterCut = [&](Figures &f, bool withMark, int i) -> bool {
        QString error;
        if (!NetworkNamespace::cut(port, &error)) {
            std::fprintf(stderr, "cut: %s\n", qPrintable(error));
            return false;
        }
        const qint64 cutAt = clock.nsecsElapsed();
        const int stateAtCut = static_cast<int>(link.connection().state());
        if (withMark) {
            area.entry().showRequest({QStringLiteral("В обрыв %1").arg(i), 0, QStringLiteral("Г")});
            area.entry().openMark();
            area.keyMark(QStringLiteral("9,75"));
            form.Command1->click();
        }
        if (!waitFor([&] { return form.Label6->text() == down; }, 20000))
            return false;
        f.cutMs.push_back(ms(clock.nsecsElapsed() - cutAt));
        std::fprintf(stderr, "cut %d%s -> red %.0f ms (connection state %d at the cut)\n", i,
                     withMark ? " (mark)" : "", f.cutMs.back(), stateAtCut);
        // The cable stays out a while longer.
        waitFor([] { return false; }, holdMs);
        return true;
    };
    const auto measureCuts = [&](Figures &f) -> bool {
        for (int i = 0; i < cuts; ++i) {
            if (!redAfterCut(f, false, i))
                return false;
            const qint64 healAt = clock.nsecsElapsed();
            NetworkNamespace::heal(port);
            if (!waitFor([&] { return form.Label6->text() == up; }, 30000))
                return false;
            f.healMs.push_back(ms(clock.nsecsElapsed() - healAt));
        }
        for (int i = 0; i < cuts; ++i) {
            if (!redAfterCut(f, true, i))
                return false;
            const QByteArray mark =
                cp1251::encode(QStringLiteral("mark6|9,75|Соколова Елена|В обрыв %1|E1|").arg(i));
            server.stop();
            server.start(port);
            const qint64 healAt = clock.nsecsElapsed();
            NetworkNamespace::heal(port);
            if (!waitFor([&] { return server.received().contains(mark); }, 30000)) {
                std::fprintf(stderr, "mark sent into cut %d never arrived\n", i);
                return false;
            }
            f.deliveredMs.push_back(ms(clock.nsecsElapsed() - healAt));
        }
        return true;
    };
    // The server accepts only a while after the connection: from its "OK" to the green indicator.
    std::vector<double> acceptedMs;
    const auto measureAcceptance = [&]() -> bool {
        for (int i = 0; i < cuts; ++i) {
            server.greeting.clear();
            const int connections = server.connectionCount();
            server.dropClient();
            if (!waitFor([&] { return server.connectionCount() > connections && server.hasClient(); }, 30000))
                return false;
            waitFor([] { return false; }, 300); // the workstation waits for the answer
            if (form.Label6->text() != down) {
                std::fprintf(stderr, "green before the answer\n");
                return false;
            }
            const qint64 answerAt = clock.nsecsElapsed();
            server.send(QStringLiteral("OK"));
            if (!waitFor([&] { return form.Label6->text() == up; }, 5000))
                return false;
            acceptedMs.push_back(ms(clock.nsecsElapsed() - answerAt));
        }
        server.greeting = QStringLiteral("OK");
        return true;
    };

    std::printf("link_bench: %d rounds over loopback\n", rounds);
    std::printf("request arrival -> athlete shown: median %.3f ms, p95 %.3f ms\n", percentile(requestMs, 0.5),
                percentile(requestMs, 0.95));
    std::printf("send click -> last byte at server (stored on disk first): median %.3f ms, p95 %.3f ms\n",
                percentile(markMs, 0.5), percentile(markMs, 0.95));
    const std::vector<double> engineMs =
        engineCommits(QDir(folder.path()).filePath(QStringLiteral("engine.mdb")), rounds);
    if (!engineMs.empty())
        std::printf("engine alone, one record and its waiting entry committed: median %.3f ms, p95 %.3f ms "
                    "(the send costs %+.3f ms more)\n",
                    percentile(engineMs, 0.5), percentile(engineMs, 0.95),
                    percentile(markMs, 0.5) - percentile(engineMs, 0.5));
    std::fflush(stdout);
    if (!measureAcceptance()) {
        std::fprintf(stderr, "no acceptance measured\n");
        return 1;
    }
    std::printf("accepting answer -> indicator green: median %.1f ms, max %.1f ms (%zu answers)\n",
                percentile(acceptedMs, 0.5), percentile(acceptedMs, 1.0), acceptedMs.size());
    if (!NetworkNamespace::entered()) {
        std::printf("cable cuts: not measured (%s)\n", qPrintable(NetworkNamespace::whyNot()));
        return 0;
    }
    // The namespace's own setting: how many SYN retries come at a steady
    // second before the waits double (0: they double from the first).
    const QString linear = QStringLiteral("/proc/sys/net/ipv4/tcp_syn_linear_timeouts");
    const auto readLinear = [&]() -> QString {
        QFile f(linear);
        return f.open(QIODevice::ReadOnly) ? QString::fromLatin1(f.readAll()).trimmed() : QString();
    };
    const auto report = [&](const char *retries, const Figures &f) {
        std::printf("%s, cut held %d ms after the red:\n", retries, holdMs);
        std::printf("  cable cut -> indicator red: median %.0f ms, max %.0f ms (%zu cuts)\n",
                    percentile(f.cutMs, 0.5), percentile(f.cutMs, 1.0), f.cutMs.size());
        std::printf("  heal -> indicator green: median %.0f ms, max %.0f ms\n", percentile(f.healMs, 0.5),
                    percentile(f.healMs, 1.0));
        std::printf(
            "  heal -> mark sent into the cut at the (restarted) server: median %.0f ms, max %.0f ms\n",
            percentile(f.deliveredMs, 0.5), percentile(f.deliveredMs, 1.0));
        std::fflush(stdout);
    };
    const QString linearAtStart = readLinear();
    Figures asIs;
    if (!measureCuts(asIs))
        return 1;
    report(linearAtStart.isEmpty() ? "SYN retries as the system has them"
                                   : qPrintable(QStringLiteral("SYN retries as the system has them "
                                                               "(tcp_syn_linear_timeouts=%1)")
                                                    .arg(linearAtStart)),
           asIs);
    QFile setting(linear);
    if (linearAtStart.isEmpty() || !setting.open(QIODevice::WriteOnly) || setting.write("0\n") != 2) {
        std::printf("doubling SYN retries: not measured (no %s to set)\n", qPrintable(linear));
        return 0;
    }
    setting.close();
    Figures doubling;
    if (!measureCuts(doubling))
        return 1;
    report("SYN retries doubling (tcp_syn_linear_timeouts=0)", doubling);
    return 0;
}
