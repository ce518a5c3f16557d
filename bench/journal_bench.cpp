// Figures of the results journal: how long a judge waits for the view to be
// refilled, for the filter lists to be rebuilt and for a sent mark to be
// stored (insert on disk + both lists + the view), with 1,000, 10,000 and
// 50,000 stored marks, and for "Удалить запись" on every other listed row.
// Prints medians in milliseconds.
#include "journal/Journal.h"
#include "journal/ResultsStore.h"
#include "platform/Clock.h"
#include "platform/MessageBoxes.h"
#include "platform/Services.h"
#include "form/frmClient.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <functional>

using namespace velmora;

namespace {

class SilentBoxes : public MessageBoxes {
public:
    bool answerYes = false;
    BoxAnswer show(BoxKind kind, const QString &text) override {
        if (kind == BoxKind::Question && answerYes)
            return BoxAnswer::Yes;
        std::fprintf(stderr, "box: %s\n", qPrintable(text));
        return BoxAnswer::No;
    }
};

class TickingClock : public Clock {
public:
    mutable QDateTime current = QDateTime(QDate(2025, 3, 1), QTime(9, 0));
    QDateTime now() const override { return current = current.addSecs(7); }
};

void fill(const QString &path, int count) {
    createResultsDatabase(path);
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("bench-fill"));
        db.setDatabaseName(path);
        db.open();
        db.transaction();
        QSqlQuery insert(db);
        insert.prepare(QStringLiteral("INSERT INTO RESTABLE (RESTABLE_DATE, RESTABLE_JUDGE, RESTABLE_MEMBER, "
                                      "RESTABLE_BALL, RESTABLE_DATETIME, RESTABLE_JUDGENAME, RESTABLE_GROUP) "
                                      "VALUES (?, ?, ?, ?, ?, ?, ?)"));
        const QDateTime base(QDate(2024, 1, 1), QTime(9, 0));
        for (int i = 0; i < count; ++i) {
            const QDateTime moment = base.addSecs(qint64(i) * 600);
            insert.addBindValue(QLocale().toString(moment.date(), QLocale::ShortFormat));
            insert.addBindValue(QStringLiteral("E1"));
            insert.addBindValue(QStringLiteral("Спортсмен %1").arg(i % 300));
            insert.addBindValue(QStringLiteral("%1,%2").arg(5 + i % 5).arg(i % 100, 2, 10, QLatin1Char('0')));
            insert.addBindValue(moment.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")));
            insert.addBindValue(QStringLiteral("Судья"));
            insert.addBindValue(QStringLiteral("Юниоры. "));
            insert.exec();
        }
        db.commit();
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("bench-fill"));
}

double medianMs(int runs, const std::function<void()> &step) {
    QList<double> times;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer timer;
        timer.start();
        step();
        times << timer.nsecsElapsed() / 1e6;
    }
    std::sort(times.begin(), times.end());
    return times.at(times.size() / 2);
}

} // namespace

int main(int argc, char *argv[]) {
    QApplication app(argc, argv);
    QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
    std::printf("%-8s %14s %14s %16s %18s\n", "records", "FillTable ms", "FillDates ms", "SaveResults ms",
                "delete half ms");
    for (const int count : {1000, 10000, 50000}) {
        QTemporaryDir folder;
        fill(folder.filePath(kResultsFileName), count);
        const QString pristine = folder.filePath(QStringLiteral("pristine.db"));
        QFile::copy(folder.filePath(kResultsFileName), pristine);
        SilentBoxes boxes;
        TickingClock clock;
        Services services;
        services.boxes = &boxes;
        services.clock = &clock;
        services.programFolder = folder.path();
        frmClient form;
        Journal journal(form, services);
        form.procs.CheckBases();
        form.procs.BindData1();
        form.procs.FillDates();
        const double table = medianMs(7, [&] { journal.FillTable(); });
        const double dates = medianMs(7, [&] {
            form.state.FillingFilters = true; // the lists alone, without the view
            journal.FillDates();
            form.state.FillingFilters = false;
        });
        form.Label5->setText(QStringLiteral("E1"));
        form.txtOutput->setText(QStringLiteral("Спортсмен 1"));
        form.Text2->setText(QStringLiteral("Судья"));
        form.Label10->setText(QStringLiteral("Юниоры. "));
        const double save = medianMs(7, [&] {
            form.txtSend->setText(QStringLiteral("9,50"));
            journal.SaveResults();
        });
        // Every other row selected, so that kept and deleted rows interleave;
        // each run starts again from the same stored marks.
        QList<double> deletions;
        for (int run = 0; run < 3; ++run) {
            QSqlDatabase::database(journal.connectionName(), false).close();
            QFile::remove(folder.filePath(kResultsFileName));
            QFile::copy(pristine, folder.filePath(kResultsFileName));
            journal.BindData1();
            journal.FillTable();
            for (int i = 0; i < form.ListView1->topLevelItemCount(); i += 2)
                form.ListView1->topLevelItem(i)->setSelected(true);
            boxes.answerYes = true;
            deletions << medianMs(1, [&] { journal.onDeleteSelected(); });
            boxes.answerYes = false;
        }
        std::sort(deletions.begin(), deletions.end());
        std::printf("%-8d %14.1f %14.1f %16.1f %18.1f\n", count, table, dates, save, deletions.at(1));
    }
    return 0;
}
