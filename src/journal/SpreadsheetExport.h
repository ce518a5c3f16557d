#pragma once

#include <QDateTime>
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
class Wait;
class frmClient;
class frmWait;

// The controls of the main window that the export uses.
struct ExportControls {
    QPushButton &exportButton; // starts the export
    QAbstractItemView &view;   // the listed rows in the order shown
    QWidget &window;           // owns the progress window; comes back to the front after a failure

    static ExportControls of(frmClient &form);
};

// r / n x 100 rounded to the nearest whole number, a half to the even
// neighbour (8 rows: 12 after the first, 38 after the third).
int progressPercent(qint64 done, qint64 total);

// Width in pixels of a text in the workbook's default font (Calibri 11 at 96
// dpi), estimated from the shapes of its characters; never narrower than the
// font's digits.
int textPixels(const QString &text);
// Column width in characters that shows a text of that many pixels whole.
double columnWidthForPixels(int pixels);

// Name of the workbook of an export made at `when` ("Оценки 2024-12-14 10-30-00.xlsx");
// from attempt 2 on, " (attempt)" tells apart exports of the same second.
QString exportFileName(const QDateTime &when, int attempt);

// Export of the listed marks to a spreadsheet workbook, with the progress window.
class SpreadsheetExport : public QObject {
    Q_OBJECT
public:
    SpreadsheetExport(const ExportControls &controls, MessageBoxes &boxes, const Clock &clock, Wait &wait,
                      Launcher &launcher, QString documentsFolder, QString programFolder,
                      QObject *parent = nullptr);
    ~SpreadsheetExport() override;

    // Writes the rows the sent-marks view lists, in the order shown, to a new
    // workbook in the documents folder and opens it with the desktop's
    // spreadsheet program.
    void toExcel();

    // The workbook the last export wrote (empty before the first).
    const QString &lastWorkbook() const { return m_lastWorkbook; }
    // The progress window while an export runs.
    frmWait *progressWindow() const { return m_wait.get(); }
    // The folder exports are written to.
    QString documentsFolder() const;

signals:
    // After each row: the progress window shows `row` of `rows`.
    void rowExported(int row, int rows);

private:
    QString newWorkbookPath() const;
    void writeWorkbook(const QString &path, int rows);
    void fail(const std::exception &failure);

    ExportControls m_controls;
    MessageBoxes &m_boxes;
    const Clock &m_clock;
    Wait &m_waitService;
    Launcher &m_launcher;
    QString m_documentsFolder;
    QString m_programFolder;
    std::unique_ptr<frmWait> m_wait;
    QString m_lastWorkbook;
    bool m_running = false;
};

} // namespace velmora
