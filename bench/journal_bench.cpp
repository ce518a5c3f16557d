// Figures of the results journal with a season of stored marks: how long the
// judge waits for the sent-marks view at start, after a change of filter,
// after a header click, after each stored mark (the store on disk, both
// filter lists and the view), and for deleting every other listed row and
// "Очистить таблицу"; and how much memory the listed marks take. Times are
// medians in milliseconds, with the window shown and its painting included.
//
// Beside them, in the same run and on the same file, a bare scan: the engine
// alone stepping through every record and reading each of its columns, with
// nothing kept; and the engine alone deleting the same records ("bare half")
// and emptying the table ("bare clr") with the program's durability. The page reads the file newest first in
// slices beside the event loop; the figures say when the window first shows the newest rows
// ("shown", against an empty journal's), when every record is held ("fill"),
// and the longest the event loop waited meanwhile ("longest hold").
//
//   QT_QPA_PLATFORM=offscreen journal_bench [records...]    (default 1000 10000 100000)
//
// Each count runs in a process of its own, so that its memory figure is that
// of a fresh program; the growth is measured against an empty journal.
#include "FakeMessageBoxes.h"
#include "Fakes.h"
#include "StoredMarks.h"
#include "form/frmClient.h"
#include "journal/Journal.h"
#include "journal/ResultsFile.h"
#include "platform/SystemServices.h"
#include "values/SentMark.h"
#include "values/WindowPages.h"
#include "workstation/WindowControls.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QHeaderView>
#include <QItemSelection>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeView>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <sqlite3.h>
#include <unistd.h>

using namespace velmora;
using namespace velmora::test;

namespace {

double median(QList<double> times) {
    std::sort(times.begin(), times.end());
    return times.isEmpty() ? 0.0 : times.at(times.size() / 2);
}

// One step with the painting it causes.
double timedMs(const std::function<void()> &step) {
    QElapsedTimer timer;
    timer.start();
    step();
    QCoreApplication::processEvents();
    return static_cast<double>(timer.nsecsElapsed()) / 1e6;
}

double medianMs(int runs, const std::function<void()> &step) {
    QList<double> times;
    for (int i = 0; i < runs; ++i)
        times << timedMs(step);
    return median(times);
}

double residentMb() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024.0;
    }
    return -1;
}

// The engine alone: every record stepped through and each of its columns
// read as text, nothing kept, on a connection of its own without the
// engine's locking. Median of three, in milliseconds.
double bareScanMs(const QString &path) {
    QList<double> times;
    for (int run = 0; run < 3; ++run) {
        sqlite3 *db = nullptr;
        if (sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX,
                            nullptr) != SQLITE_OK) {
            sqlite3_close(db);
            return -1;
        }
        QElapsedTimer timer;
        timer.start();
        sqlite3_stmt *statement = nullptr;
        sqlite3_prepare_v2(db,
                           "SELECT ID, RESTABLE_DATE, RESTABLE_JUDGE, RESTABLE_MEMBER, RESTABLE_BALL, "
                           "RESTABLE_DATETIME, RESTABLE_JUDGENAME, RESTABLE_GROUP FROM RESTABLE",
                           -1, &statement, nullptr);
        size_t bytes = 0;
        while (sqlite3_step(statement) == SQLITE_ROW) {
            bytes += static_cast<size_t>(sqlite3_column_int64(statement, 0));
            for (int c = 1; c < 8; ++c) {
                const unsigned char *text = sqlite3_column_text(statement, c);
                bytes += static_cast<size_t>(sqlite3_column_bytes(statement, c)) + (text ? text[0] : 0);
            }
        }
        sqlite3_finalize(statement);
        times << static_cast<double>(timer.nsecsElapsed()) / 1e6;
        sqlite3_close(db);
        if (bytes == 1)
            std::printf(" "); // the reads are used
    }
    return median(times);
}

// A fresh copy of the pristine file, on disk before anything is measured
// (otherwise the first commit's sync writes the whole copy out as well) and
// read through once, as the journal's start reads it before any deletion.
void copyToDisk(const QString &pristine, const QString &path) {
    QFile::remove(path);
    QFile::copy(pristine, path);
    QFile copy(path);
    if (!copy.open(QIODevice::ReadWrite))
        return;
    ::fsync(copy.handle());
    while (!copy.read(1 << 20).isEmpty()) {
    }
}

// The engine alone deleting records in one transaction, with the program's
// durability (rollback journal synced in full, freed pages not wiped) and its
// cache for deletions, on a fresh copy of `pristine`: the keys
// given one by one, or every record at once when `keys` is empty.
// Median of three, in milliseconds.
double bareDeleteMs(const QString &pristine, const QString &path, const std::vector<qint64> &keys) {
    QList<double> times;
    for (int run = 0; run < 3; ++run) {
        copyToDisk(pristine, path);
        sqlite3 *db = nullptr;
        if (sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
            sqlite3_close(db);
            return -1;
        }
        sqlite3_exec(db,
                     "PRAGMA journal_mode = DELETE; PRAGMA synchronous = EXTRA; PRAGMA secure_delete = FAST; "
                     "PRAGMA cache_size = -65536;",
                     nullptr, nullptr, nullptr);
        QElapsedTimer timer;
        timer.start();
        sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
        if (keys.empty()) {
            sqlite3_exec(db, "DELETE FROM RESTABLE", nullptr, nullptr, nullptr);
        } else {
            sqlite3_stmt *statement = nullptr;
            sqlite3_prepare_v2(db, "DELETE FROM RESTABLE WHERE ID = ?", -1, &statement, nullptr);
            for (const qint64 key : keys) {
                sqlite3_bind_int64(statement, 1, key);
                sqlite3_step(statement);
                sqlite3_reset(statement);
            }
            sqlite3_finalize(statement);
        }
        sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
        times << static_cast<double>(timer.nsecsElapsed()) / 1e6;
        sqlite3_close(db);
    }
    return median(times);
}

struct StartFigures {
    double shown = 0; // the window painted with the newest rows
    double fill = 0;  // every record held
    double hold = 0;  // the longest the event loop waited meanwhile
};

// The start sequence's journal steps, then the event loop until every record
// is held. A zero timer beside the read measures how long the event loop was held.
StartFigures startJournal(JournalStore &journal) {
    StartFigures f;
    QElapsedTimer timer;
    timer.start();
    journal.openResults();
    journal.setFillingAtStart(true);
    journal.FillDates();
    journal.FillTable();
    journal.setFillingAtStart(false);
    QCoreApplication::processEvents(); // paints
    f.shown = static_cast<double>(timer.nsecsElapsed()) / 1e6;
    if (journal.reading()) {
        QEventLoop loop;
        QObject::connect(&journal, &JournalStore::everythingRead, &loop, &QEventLoop::quit);
        QTimer beside;
        QElapsedTimer sinceTick;
        sinceTick.start();
        QObject::connect(&beside, &QTimer::timeout, [&] {
            f.hold = qMax(f.hold, static_cast<double>(sinceTick.nsecsElapsed()) / 1e6);
            sinceTick.restart();
        });
        beside.start(0);
        loop.exec();
    }
    f.fill = static_cast<double>(timer.nsecsElapsed()) / 1e6;
    return f;
}

// The figures for the journal in `folder`, printed as one line: bare scan,
// shown, fill, longest hold, filter, slowest sort, store unsorted, store
// sorted, delete half, clear, resident MB.
int measure(const QString &folder) {
    const QString results = QDir(folder).filePath(kResultsFileName);
    const QString pristine = QDir(folder).filePath(QStringLiteral("pristine.db"));
    FakeMessageBoxes boxes;
    boxes.answerEverything(true);
    FakeClock clock;
    QtTimers timers;
    clock.current = QDateTime(QDate(2030, 3, 1), QTime(9, 0));
    frmClient form;
    form.resize(1000, 700);
    form.SSTab1->setCurrentIndex(JournalPage);
    form.show();
    JournalStore journal(form.ImageList1, clock, timers, folder);
    Journal page(journalControlsOf(form), journal, boxes);
    QObject::connect(&form, &frmClient::journalFilterChosen, &page, &Journal::refillJournal);
    QCoreApplication::processEvents();

    page.CheckBases();
    const double bare = bareScanMs(results);
    QList<double> shown;
    QList<double> fills;
    QList<double> holds;
    for (int run = 0; run < 3; ++run) {
        const StartFigures f = startJournal(journal);
        shown << f.shown;
        fills << f.fill;
        holds << f.hold;
    }
    journal.showStartArrow();
    const double resident = residentMb();
    if (qEnvironmentVariableIsSet("JOURNAL_BENCH_START_ONLY")) {
        for (int run = 0; run < 3; ++run)
            std::printf("bare %.1f shown %.1f fill %.1f hold %.1f\n", bare, shown.at(run), fills.at(run),
                        holds.at(run));
        return 0;
    }
    if (journal.model().rowCount() == 0) {
        std::printf("%.1f %.1f\n", median(shown), resident);
        return 0;
    }

    // To one athlete or day and back to "Все": the way back lists every record.
    QList<double> filters;
    for (int i = 1; i <= 3; ++i) {
        QComboBox *list = form.Combo3[static_cast<size_t>(i % 2)];
        filters << timedMs([&] { form.setListIndex(list, qMin(i, list->count() - 1)); });
        filters << timedMs([&] { form.setListIndex(list, 0); });
    }

    SentMark sent;
    sent.workstationName = QStringLiteral("E1");
    sent.athlete = QStringLiteral("Спортсмен 1");
    sent.judgeName = QStringLiteral("Судья");
    sent.group = QStringLiteral("Юниоры. ");
    sent.mark = QStringLiteral("9,50");
    sent.moment = clock.current;
    const auto store = [&] {
        sent.moment = sent.moment.addSecs(7);
        journal.SaveResults(sent);
    };
    const double storeUnsorted = medianMs(9, store);

    // A click on a header, counted from 0.
    const auto click = [&](int section) { emit form.ListView1->header()->sectionClicked(section); };
    double slowestSort = 0;
    for (int section = 0; section < 7; ++section) {
        for (int twice = 0; twice < 2; ++twice)
            slowestSort = qMax(slowestSort, timedMs([&] { click(section); }));
    }
    click(2); // "Спортсмен", ascending
    const double storeSorted = medianMs(9, store);

    // The journal opens the restored file afresh at its start.
    const auto restore = [&] {
        copyToDisk(pristine, results);
        startJournal(journal);
        QCoreApplication::processEvents();
    };
    // The keys of every other listed row, as the page deletes them below.
    std::vector<qint64> everyOther;
    for (int r = 0; r < journal.model().rowCount(); r += 2)
        everyOther.push_back(journal.model().record(r).id);
    std::sort(everyOther.begin(), everyOther.end());
    const double bareHalf = bareDeleteMs(pristine, results, everyOther);
    const double bareClear = bareDeleteMs(pristine, results, {});
    QList<double> halves;
    QList<double> clears;
    for (int run = 0; run < 3; ++run) {
        restore();
        // Every other row, so that kept and deleted rows interleave.
        QItemSelection every;
        const QAbstractItemModel *rows = form.ListView1->model();
        for (int r = 0; r < rows->rowCount(); r += 2)
            every.select(rows->index(r, 0), rows->index(r, ColumnCount - 1));
        form.ListView1->selectionModel()->select(every, QItemSelectionModel::Select);
        halves << timedMs([&] {
            page.deleteSelected();
            boxes.settle();
        });
        restore();
        clears << timedMs([&] {
            page.deleteListed();
            boxes.settle();
        });
    }
    std::printf("%.1f %.1f %.1f %.1f %.1f %.1f %.1f %.1f %.1f %.1f %.1f %.1f %.1f\n", bare, median(shown),
                median(fills), median(holds), median(filters), slowestSort, storeUnsorted, storeSorted,
                median(halves), median(clears), resident, bareHalf, bareClear);
    // Only the two deletion questions were asked.
    return boxes.shown().size() == 6 ? 0 : 1;
}

} // namespace

int main(int argc, char *argv[]) {
    QApplication app(argc, argv);
    QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
    const QStringList args = app.arguments();
    if (args.size() == 3 && args.at(1) == QStringLiteral("--measure"))
        return measure(args.at(2));

    QList<int> counts;
    for (qsizetype i = 1; i < args.size(); ++i)
        counts << args.at(i).toInt();
    if (counts.isEmpty())
        counts = {1000, 10000, 100000};

    const auto run = [&](int count) {
        QTemporaryDir folder;
        bench::writeStoredMarks(folder.filePath(kResultsFileName), count);
        QFile::copy(folder.filePath(kResultsFileName), folder.filePath(QStringLiteral("pristine.db")));
        QProcess child;
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--measure"), folder.path()});
        child.waitForFinished(-1);
        return QString::fromUtf8(child.readAllStandardOutput()).split(QLatin1Char(' '), Qt::SkipEmptyParts);
    };
    const QStringList empty = run(0);
    const double emptyShown = empty.value(0).toDouble();
    const double emptyMb = empty.value(1).toDouble();
    std::printf("%-9s %9s %9s %9s %9s %9s %9s %9s %9s %9s %9s %9s %9s %9s\n", "records", "bare scan",
                "shown +ms", "fill ms", "fill/bare", "hold ms", "filter ms", "sort ms", "store ms",
                "store srt", "bare half", "del half", "bare clr", "clear ms");
    QStringList memory;
    for (const int count : counts) {
        const QStringList f = run(count);
        if (f.size() < 13) {
            std::printf("%-9d failed\n", count);
            continue;
        }
        const double bare = f[0].toDouble();
        std::printf("%-9d %9s %9.1f %9s %9.2f %9s %9s %9s %9s %9s %9s %9s %9s %9s\n", count, qPrintable(f[0]),
                    f[1].toDouble() - emptyShown, qPrintable(f[2]), bare > 0 ? f[2].toDouble() / bare : 0.0,
                    qPrintable(f[3]), qPrintable(f[4]), qPrintable(f[5]), qPrintable(f[6]), qPrintable(f[7]),
                    qPrintable(f[11].trimmed()), qPrintable(f[8]), qPrintable(f[12].trimmed()),
                    qPrintable(f[9]));
        memory << QStringLiteral("%1: %2 MB").arg(count).arg(f[10].toDouble() - emptyMb, 0, 'f', 1);
    }
    std::printf("shown: the newest rows painted, later than an empty journal's (%.1f ms)\n", emptyShown);
    std::printf("memory: resident growth over an empty journal (%.1f MB): %s\n", emptyMb,
                qPrintable(memory.join(QStringLiteral(", "))));
    return 0;
}
