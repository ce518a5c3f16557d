// Spreadsheet export benchmark: exports views of 1,000, 10,000 and 100,000
// rows and prints the median time and the median peak memory growth.
//
//   QT_QPA_PLATFORM=offscreen export_bench [runs] [rows...]

#include "FakeMessageBoxes.h"
#include "form/frmClient.h"
#include "journal/SpreadsheetExport.h"
#include "platform/Launcher.h"
#include "platform/SystemServices.h"
#include "workstation/WindowControls.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QStandardItemModel>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <vector>

using namespace velmora;
using velmora::test::FakeMessageBoxes;

namespace {

// Launcher whose overrides start nothing and report success, so the benchmark starts no program.
class NoLauncher : public Launcher {
public:
    bool startDetached(const QString &, const QStringList &) override { return true; }
    bool startOpened(const OpenedProgram &, const QStringList &) override { return true; }
    bool openDocument(const QString &) override { return true; }
};

// Resident and peak resident memory of this process in kB (Linux).
long statusKb(const char *key) {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    // Takes the first field after the key, for example "VmHWM:   123456 kB" gives 123456; -1 if
    // the file cannot be read or the key is absent.
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith(key))
            return line.mid(static_cast<qsizetype>(qstrlen(key))).trimmed().split(' ').value(0).toLong();
    }
    return -1;
}

// Starts a new peak measurement from the present resident size.
void resetPeak() {
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    // On Linux, writing "5" resets the peak resident size (VmHWM) to the current one; if the file
    // cannot be opened, the peak is not reset.
    if (clear.open(QIODevice::WriteOnly))
        clear.write("5");
}

// The rows stand in the window's own model of the view, under its header.
void fill(frmClient &form, int rows) {
    auto &model = *qobject_cast<QStandardItemModel *>(form.ListView1->model());
    // Empties the rows but keeps the header, so each size starts from no rows.
    model.setRowCount(0);
    for (int i = 0; i < rows; ++i) {
        const int minute = i % 60;
        // Nine columns per row; for example i = 7 gives "E4", mark "7.35", an empty group (every
        // seventh row, from 0), time 10:07:00, number 8 and "45640.40007000".
        const QStringList texts = {
            QStringLiteral("14.12.2024"),
            QStringLiteral("E%1").arg(1 + i % 4),
            QStringLiteral("Спортсменка Номер %1").arg(i),
            QStringLiteral("%1.%2").arg(5 + i % 5).arg((i * 5) % 100, 2, 10, QLatin1Char('0')),
            QStringLiteral("Судья Иванов И.И."),
            i % 7 ? QStringLiteral("Группа %1").arg(i % 12) : QString(),
            QStringLiteral("14.12.2024 10:%1:00").arg(minute, 2, 10, QLatin1Char('0')),
            QString::number(i + 1),
            QString::number(45640.4 + i / 100000.0, 'f', 8)};
        QList<QStandardItem *> items;
        for (const QString &text : texts)
            items << new QStandardItem(text);
        model.appendRow(items);
    }
}

// Sorts its own copy; with an even count it averages the two middle values, for example {3, 1, 2,
// 4} gives 2.5.
double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2.0;
}

} // namespace

int main(int argc, char *argv[]) {
    QApplication app(argc, argv);
    // A missing argument gives 5 runs, and a non-number or anything below 1 gives 1.
    const int runs = argc > 1 ? qMax(1, atoi(argv[1])) : 5;

    QTemporaryDir folder;
    FakeMessageBoxes boxes;
    // Every question is answered yes, so the export never waits for the judge.
    boxes.answerEverything(true);
    NoLauncher launcher;
    SystemClock wallClock;

    frmClient form;
    QtTimers timers;
    SpreadsheetExport exporter(exportControlsOf(form), boxes, wallClock, timers, launcher,
                               folder.filePath(QStringLiteral("Documents")),
                               QStringLiteral(VELMORA_PROGRAM_DIR)); // with FrontPage.avi

    std::printf("rows      median s   median peak growth MB   workbook kB   (%d runs)\n", runs);
    std::vector<int> sizes;
    // Later arguments are row counts, each at least 1.
    for (int i = 2; i < argc; ++i)
        sizes.push_back(qMax(1, atoi(argv[i])));
    if (sizes.empty())
        sizes = {1000, 10000, 100000};
    for (const int rows : sizes) {
        // Filled once per size, so every run exports the same rows.
        fill(form, rows);
        std::vector<double> seconds, megabytes;
        qint64 size = 0;
        for (int run = 0; run < runs; ++run) {
            // Sampled before the reset, so the figure is the peak minus the resident size at the
            // run's start.
            const long before = statusKb("VmRSS:");
            resetPeak();
            QElapsedTimer clock;
            clock.start();
            // The export runs in batches on the event loop until it has ended.
            QEventLoop loop;
            QObject::connect(&exporter, &SpreadsheetExport::finished, &loop, &QEventLoop::quit);
            exporter.toExcel();
            // The loop starts only while the export still runs. If `finished` had already come
            // before `exec`, the loop would never quit.
            if (exporter.running())
                loop.exec();
            seconds.push_back(static_cast<double>(clock.nsecsElapsed()) / 1e9);
            megabytes.push_back(static_cast<double>(statusKb("VmHWM:") - before) / 1024.0);
            // Only the last run's workbook size is kept; each workbook is removed so runs do not
            // pile up files.
            size = QFileInfo(exporter.lastWorkbook()).size();
            QFile::remove(exporter.lastWorkbook());
        }
        std::printf("%-9d %-10.3f %-23.1f %lld\n", rows, median(seconds), median(megabytes),
                    static_cast<long long>(size / 1024));
    }
    for (const FakeMessageBoxes::Shown &box : boxes.shown()) {
        // Any box other than a question is reported on stderr, but the exit code stays 0.
        if (box.kind != BoxKind::Question)
            std::fprintf(stderr, "unexpected box: %s\n", qPrintable(box.text));
    }
    return 0;
}
