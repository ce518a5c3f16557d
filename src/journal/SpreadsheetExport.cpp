/*
 * Writes the rows listed in the view to a new workbook, in batches that a zero-interval
 * single-shot timer runs one at a time. A click goes to toExcel, which checks that there are rows
 * and asks the judge, then shows the progress window, holds input and defers beginJob. beginJob
 * makes the Job and writes the title row, and writeBatch writes up to kRowsPerBatch rows per tick.
 * completeJob sets the column widths and the filter, closes the workbook and opens it. Every step
 * goes through trapped, so an exception lands in fail. endJob is the one teardown and emits
 * finished once, because m_running guards it.
 */
#include "SpreadsheetExport.h"

#include "ExportRules.h"
#include "JournalModel.h"
#include "frmWait.h"
#include "platform/AppError.h"
#include "platform/Clock.h"
#include "platform/InputHold.h"
#include "platform/Launcher.h"
#include "platform/MessageBoxes.h"
#include "platform/XlsxWorkbook.h"

#include <QAbstractItemView>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QStandardPaths>
#include <array>

namespace velmora {

namespace {

constexpr int kColumns = kExportedColumns;
constexpr int kFilterButtonPx = 18;       // the filter button beside each title
constexpr quint32 kHeaderFill = 0xD9D9D9; // light grey, 217 217 217
const QString kNothingToExport = QStringLiteral("Нет записей для выгрузки!");

} // namespace

// The workbook being written and where the writing stands.
struct SpreadsheetExport::Job {
    // The row count is taken once, when the job begins, and batches write up to it rather than
    // reading the view's count again.
    Job(const QString &path, int rowCount) : book(path, QStringLiteral("Оценки")), rows(rowCount) {}

    XlsxWorkbook book; // removes what it wrote unless it is closed
    int rows;
    int next = 1; // the next row of the view to write, counted from 1
    // Style indexes from addStyle for titles, plain cells and marks; they stay 0 until beginJob
    // sets them.
    int title = 0;
    int cell = 0;
    int mark = 0;
    // The widest text of each column in pixels, starting from its title plus the filter button;
    // completeJob turns each into a column width.
    std::array<int, kColumns> widest{};
};

SpreadsheetExport::SpreadsheetExport(const ExportControls &controls, MessageBoxes &boxes, const Clock &clock,
                                     Launcher &launcher, QString documentsFolder, QString programFolder,
                                     QObject *parent)
    : QObject(parent), m_controls(controls), m_boxes(boxes), m_clock(clock), m_launcher(launcher),
      m_documentsFolder(std::move(documentsFolder)), m_programFolder(std::move(programFolder)) {
    connect(&m_controls.exportButton, &QPushButton::clicked, this, [this] { toExcel(); });
    m_nextBatch.setSingleShot(true);
    m_nextBatch.setInterval(0);
    // Each start of this zero-interval single shot runs exactly one more batch, after the event
    // loop has handled what is pending.
    connect(&m_nextBatch, &QTimer::timeout, this, [this] { trapped([this] { writeBatch(); }); });
}

// An export under way goes with the program: its partial workbook is removed.
SpreadsheetExport::~SpreadsheetExport() = default;

// A folder given at construction wins; otherwise the platform's documents folder is used, or the
// home folder where the platform reports none.
QString SpreadsheetExport::documentsFolder() const {
    if (!m_documentsFolder.isEmpty())
        return m_documentsFolder;
    QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (folder.isEmpty())
        folder = QDir::homePath();
    return folder;
}

QString SpreadsheetExport::newWorkbookPath() const {
    const QString folder = documentsFolder();
    if (!QDir().mkpath(folder))
        throw AppError(kPathNotFoundError,
                       QStringLiteral("Путь не найден: ") + QDir::toNativeSeparators(folder));
    const QDateTime now = m_clock.now();
    const QDir dir(folder);
    // Tries attempt 1, 2 and so on with the same moment until exportFileName gives a name not on
    // disk; if the names for attempts 1 and 2 exist, attempt 3's is returned.
    for (int attempt = 1;; ++attempt) {
        const QString path = dir.filePath(exportFileName(now, attempt));
        if (!QFile::exists(path))
            return path;
    }
}

// Only std::exception and its subclasses are caught, so a failing step reaches fail instead of
// unwinding into the event loop.
template <typename F> void SpreadsheetExport::trapped(F &&step) {
    try {
        step();
    } catch (const std::exception &failure) {
        fail(failure);
    }
}

void SpreadsheetExport::toExcel() {
    if (m_running)
        return; // a click that came before the judge's input was held
    // Set before the question, so a second click while the box is open returns at the check above.
    m_running = true;
    trapped([this] {
        if (m_controls.view.model()->rowCount() == 0) {
            m_boxes.warningNow(kNothingToExport);
            return endJob();
        }
        // m_running can be false here if abandon ran while the box was open; endJob then emits
        // nothing a second time.
        if (!m_boxes.questionNow(QStringLiteral("Выгрузить таблицу в Excel?")) || !m_running)
            return endJob();

        m_wait = std::make_unique<frmWait>(m_programFolder, &m_controls.window);
        m_wait->showDocumentTitle(QStringLiteral("Выгрузка в Excel"));
        m_wait->showCentred();
        m_inputHold = std::make_unique<InputHold>();
        // The window paints before the first row is read.
        QTimer::singleShot(0, this, [this] { trapped([this] { beginJob(); }); });
    });
}

void SpreadsheetExport::beginJob() {
    if (!m_running || m_job)
        return; // abandoned meanwhile
    const QAbstractItemModel &view = *m_controls.view.model();
    const int rows = view.rowCount();
    // Checked again because the view may have emptied between the question and this deferred call.
    if (rows == 0) {
        endJob();
        m_boxes.warningNow(kNothingToExport);
        return;
    }
    m_wait->showRowCount(rows);
    // If newWorkbookPath throws, m_job stays null and trapped hands the failure to fail.
    m_job = std::make_unique<Job>(newWorkbookPath(), rows);
    Job &job = *m_job;

    XlsxCellStyle titleStyle;
    titleStyle.thinBorders = true;
    titleStyle.solidFill = kHeaderFill;
    XlsxCellStyle cellStyle;
    cellStyle.thinBorders = true;
    XlsxCellStyle markStyle = cellStyle;
    markStyle.numberFormat = QStringLiteral("0.00");
    job.title = job.book.addStyle(titleStyle);
    job.cell = job.book.addStyle(cellStyle);
    job.mark = job.book.addStyle(markStyle);

    // The titles go in workbook row 0, so view row r-1 is written to workbook row r.
    for (int c = 0; c < kColumns; ++c) {
        const QString text = view.headerData(c, Qt::Horizontal).toString();
        job.book.writeText(0, c, text, job.title);
        job.widest[static_cast<size_t>(c)] = textPixels(text) + kFilterButtonPx;
    }
    m_nextBatch.start();
}

void SpreadsheetExport::writeBatch() {
    if (!m_job)
        return;
    Job &job = *m_job;
    const QAbstractItemModel &view = *m_controls.view.model();
    // With 250 rows the batches cover 1–100, then 101–200, then 201–250, because qMin clamps the
    // last one.
    const int last = qMin(job.rows, job.next + kRowsPerBatch - 1);
    for (; job.next <= last; ++job.next) {
        const int r = job.next;
        for (int c = 0; c < kColumns; ++c) {
            const QModelIndex index = view.index(r - 1, c);
            const QString text = view.data(index).toString();
            QString shown = text;
            if (c == Mark) {
                // The number comes from the stored mark, not from the text shown.
                const QString stored = view.data(index, JournalModel::StoredMarkRole).toString();
                if (const std::optional<double> number = journal::markValue(stored)) {
                    job.book.writeNumber(r, c, *number, job.mark);
                    // The width is measured from the two-decimal form, which matches the "0.00"
                    // format the cell shows.
                    shown = QString::number(*number, 'f', 2);
                } else {
                    // A stored mark that markValue cannot read stays text, but it keeps the mark
                    // style.
                    job.book.writeText(r, c, text, job.mark);
                }
            } else {
                job.book.writeText(r, c, text, job.cell);
            }
            auto &w = job.widest[static_cast<size_t>(c)];
            w = qMax(w, textPixels(shown));
        }
        m_wait->showRowsDone(r);
        emit rowExported(r, job.rows);
        // A listener may call abandon, which resets m_job; comparing the pointers detects this
        // before the freed job is touched again.
        if (m_job.get() != &job)
            return; // abandoned from a listener
    }
    if (job.next <= job.rows)
        m_nextBatch.start(); // the event loop runs, then the next batch
    else
        completeJob();
}

void SpreadsheetExport::completeJob() {
    Job &job = *m_job;
    for (int c = 0; c < kColumns; ++c)
        job.book.setColumnWidth(c, columnWidthForPixels(job.widest[static_cast<size_t>(c)]));
    // The filter spans from the title row to the last data row, across every exported column.
    job.book.setAutoFilter(0, 0, job.rows, kColumns - 1);
    job.book.freezePanes(1, 0);
    job.book.setActiveCell(1, 0);
    // Closing keeps the file; targetPath is read after it, and m_lastWorkbook changes only on
    // success.
    job.book.close();
    const QString path = job.book.targetPath();
    m_lastWorkbook = path;
    // The judge's input comes back before anything is asked of the judge.
    endJob();
    if (!m_launcher.openDocument(path)) {
        m_boxes.informationNow(
            QStringLiteral("Документ сохранён в файле\r") + QDir::toNativeSeparators(path) +
            QStringLiteral("\rОткройте его программой для работы с электронными таблицами."));
    }
}

void SpreadsheetExport::endJob() {
    // The timer stops first, so no batch runs against a dropped job; resetting an unclosed job
    // removes its partial workbook.
    m_nextBatch.stop();
    m_job.reset();
    m_inputHold.reset();
    if (m_wait) {
        m_wait->stopAndClose();
        m_wait.reset();
    }
    if (std::exchange(m_running, false))
        emit finished();
}

void SpreadsheetExport::abandon() {
    endJob();
}

void SpreadsheetExport::fail(const std::exception &failure) {
    // Nothing half written stays behind, and the judge can answer the box.
    m_nextBatch.stop();
    m_job.reset();
    m_inputHold.reset();
    // The export's messages put "." between the number and the description.
    m_boxes.criticalNow(failureText(failure, u"."));
    // The progress window goes after the message.
    endJob();
    // The judge's window comes back to the front.
    QWidget &window = m_controls.window;
    // A hidden window is left hidden; a minimized one is restored before it is raised.
    if (window.isVisible()) {
        if (window.isMinimized())
            window.showNormal();
        window.raise();
        window.activateWindow();
    }
}

} // namespace velmora
