// Figures of the results journal with a season of stored marks: how long the
// judge waits for the sent-marks view at start, after a change of filter,
// after a header click, after each stored mark (the store on disk, both
// filter lists and the view), and for deleting every other listed row and
// "Очистить таблицу"; and how much memory the listed marks take. Times are
// medians in milliseconds, with the window shown and its painting included.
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
#include "values/SentMark.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QHeaderView>
#include <QItemSelection>
#include <QProcess>
#include <QTemporaryDir>
#include <QTreeView>
#include <algorithm>
#include <cstdio>
#include <functional>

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

// The figures for the journal in `folder`, printed as one line:
// first fill, filter, slowest sort, store unsorted, store sorted, delete half, clear, resident MB.
int measure(const QString &folder) {
    const QString results = QDir(folder).filePath(kResultsFileName);
    const QString pristine = QDir(folder).filePath(QStringLiteral("pristine.db"));
    FakeMessageBoxes boxes;
    boxes.answerEverything(true);
    FakeClock clock;
    clock.current = QDateTime(QDate(2030, 3, 1), QTime(9, 0));
    frmClient form;
    form.resize(1000, 700);
    form.SSTab1->setCurrentIndex(2);
    form.show();
    Journal journal(JournalControls::of(form), boxes, clock, folder);
    QObject::connect(&form, &frmClient::journalFilterChosen, &journal, &Journal::refillJournal);
    QCoreApplication::processEvents();

    const auto start = [&] {
        journal.openResults();
        journal.setFillingAtStart(true);
        journal.FillDates();
        journal.FillTable();
        journal.setFillingAtStart(false);
    };
    journal.CheckBases();
    const double firstFill = medianMs(5, start);
    journal.showStartArrow();
    const double resident = residentMb();
    if (journal.model().rowCount() == 0) {
        std::printf("%.1f\n", resident);
        return 0;
    }

    // To one athlete or day and back to "Все": the way back lists every record.
    QList<double> filters;
    for (int i = 1; i <= 3; ++i) {
        QComboBox *list = form.Combo3[static_cast<size_t>(i % 2)];
        timedMs([&] { form.setListIndex(list, qMin(i, list->count() - 1)); });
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
        QFile::remove(results);
        QFile::copy(pristine, results);
        start();
        QCoreApplication::processEvents();
    };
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
        halves << timedMs([&] { journal.deleteSelected(); });
        restore();
        clears << timedMs([&] { journal.deleteListed(); });
    }
    std::printf("%.1f %.1f %.1f %.1f %.1f %.1f %.1f %.1f\n", firstFill, median(filters), slowestSort,
                storeUnsorted, storeSorted, median(halves), median(clears), resident);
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
    const double emptyMb = run(0).value(0).toDouble();
    std::printf("%-9s %10s %10s %10s %12s %12s %12s %10s %10s\n", "records", "fill ms", "filter ms",
                "sort ms", "store ms", "store sorted", "delete half", "clear ms", "memory MB");
    for (const int count : counts) {
        const QStringList f = run(count);
        if (f.size() < 8) {
            std::printf("%-9d failed\n", count);
            continue;
        }
        std::printf("%-9d %10s %10s %10s %12s %12s %12s %10s %10.1f\n", count, qPrintable(f[0]),
                    qPrintable(f[1]), qPrintable(f[2]), qPrintable(f[3]), qPrintable(f[4]), qPrintable(f[5]),
                    qPrintable(f[6]), f[7].toDouble() - emptyMb);
    }
    std::printf("memory: resident growth over an empty journal (%.1f MB)\n", emptyMb);
    return 0;
}
