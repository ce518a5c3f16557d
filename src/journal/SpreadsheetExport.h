#pragma once

#include <QObject>
#include <QString>
#include <exception>
#include <memory>
#include <optional>

class QAbstractItemView;
class QPushButton;
class QWidget;

namespace velmora {

class Clock;
class Launcher;
class MessageBoxes;
class RepeatingTimer;
class Timers;
class InputHold;
class frmWait;

// The controls of the main window that the export uses.
struct ExportControls {
    QPushButton &exportButton; // starts the export
    QAbstractItemView &view;   // the listed rows in the order shown
    QWidget &window;           // owns the progress window; comes back to the front after a failure
};

// Export of the listed marks to a spreadsheet workbook, with the progress
// window. The export is a job that the event loop drives, a batch of rows at
// a time: the window paints and its animation moves between batches, timers
// and the server's arrivals run, and the judge's input waits until the
// workbook is written (the listed rows cannot change meanwhile).
class SpreadsheetExport : public QObject {
    Q_OBJECT
public:
    // Rows written between two returns to the event loop.
    static constexpr int kRowsPerBatch = 100;

    SpreadsheetExport(const ExportControls &controls, MessageBoxes &boxes, const Clock &clock, Timers &timers,
                      Launcher &launcher, QString documentsFolder, QString programFolder,
                      QObject *parent = nullptr);
    ~SpreadsheetExport() override;

    // Asks, then starts writing the rows the sent-marks view lists, in the
    // order shown, to a new workbook in the documents folder; returns at once.
    // Once written, the workbook is opened with the desktop's spreadsheet
    // program, and `finished` follows.
    void toExcel();

    // True from the click until the export has ended (its question and
    // messages answered).
    bool running() const { return m_running; }
    // The program must end: the export under way stops, its partial workbook
    // is removed and the progress window closes; nothing is reported.
    void abandon();

    // The workbook the last export wrote (empty before the first).
    const QString &lastWorkbook() const { return m_lastWorkbook; }
    // The progress window while an export runs.
    frmWait *progressWindow() const { return m_wait.get(); }
    // The folder exports are written to.
    QString documentsFolder() const;

signals:
    // After each row: the progress window shows `row` of `rows`.
    void rowExported(int row, int rows);
    // The export has ended, written, failed or abandoned.
    void finished();

private:
    struct Job;

    QString newWorkbookPath() const;
    // The judge answered the question.
    void answered(bool yes);
    // The judge said Yes: the progress window, the held input, then the rows.
    void startWriting();
    void beginJob();
    void writeBatch();
    void completeJob();
    void endJob();
    void fail(const std::exception &failure);
    // The judge closed the failure's message.
    void failureShown();
    // Runs `step` from the event loop once it has turned (the window paints,
    // timers and arrivals run); a failure of it ends the export.
    void next(void (SpreadsheetExport::*step)());
    template <typename F> void trapped(F &&step);

    ExportControls m_controls;
    MessageBoxes &m_boxes;
    const Clock &m_clock;
    Launcher &m_launcher;
    QString m_documentsFolder;
    QString m_programFolder;
    std::unique_ptr<frmWait> m_wait;
    std::unique_ptr<InputHold> m_inputHold;
    std::unique_ptr<Job> m_job;
    std::unique_ptr<RepeatingTimer> m_nextStep; // the next batch, or the first
    QString m_lastWorkbook;
    bool m_running = false;
};

} // namespace velmora
