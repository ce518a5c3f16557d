#include "SpreadsheetExport.h"

#include "JournalModel.h"
#include "form/frmClient.h"
#include "frmWait.h"
#include "platform/AppError.h"
#include "platform/Clock.h"
#include "platform/Launcher.h"
#include "platform/MessageBoxes.h"
#include "platform/XlsxWorkbook.h"

#include <QAbstractItemView>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QProgressBar>
#include <QScopedValueRollback>
#include <QStandardPaths>
#include <array>

namespace velmora {

namespace {

constexpr int kColumns = kExportedColumns;
constexpr int kFilterButtonPx = 18; // the filter button beside each title
constexpr double kWidestColumn = 255.0;
constexpr quint32 kHeaderFill = 0xD9D9D9; // light grey, 217 217 217

// Calibri 11 at 96 dpi: pixel widths of the printable ASCII characters from ' '.
constexpr std::array<unsigned char, 95> kAsciiPixels = {
    3,  5, 6, 7, 7, 11, 10, 3, 5, 5, 7, 7, 4, 4,  4,  6,  7, 7,  7, 7, 7, 7, 7, 7,  7, 7, 4, 4, 7, 7, 7, 7,
    13, 9, 8, 8, 9, 7,  7,  9, 9, 4, 5, 8, 6, 12, 10, 10, 8, 10, 8, 7, 7, 9, 9, 13, 8, 7, 7, 5, 6, 5, 7, 7,
    4,  7, 8, 6, 8, 8,  5,  7, 8, 4, 4, 7, 4, 12, 8,  8,  8, 8,  5, 6, 5, 8, 7, 11, 7, 7, 6, 5, 7, 5, 7};

// The same for the Russian alphabet, А to я (Ё and ё apart): broad letters
// such as Ж, Ш, Щ, Ю, Ф, Ы, М take more room.
constexpr std::array<unsigned char, 64> kCyrillicPixels = [] {
    std::array<unsigned char, 64> pixels{};
    const char16_t broad[] = u"ЖШЩЮФЫМжшщюфым";
    for (size_t i = 0; i < 64; ++i) {
        const auto letter = static_cast<char16_t>(0x0410 + i);
        bool isBroad = false;
        for (const char16_t b : broad)
            isBroad = isBroad || b == letter;
        const bool capital = i < 32;
        pixels[i] = static_cast<unsigned char>(capital ? (isBroad ? 13 : 9) : (isBroad ? 11 : 8));
    }
    return pixels;
}();

int charPixels(QChar ch) {
    const char16_t u = ch.unicode();
    if (u >= 0x20 && u < 0x7F)
        return kAsciiPixels[u - 0x20];
    if (u >= 0x0410 && u <= 0x044F) // Cyrillic capitals, then small letters
        return kCyrillicPixels[u - 0x0410];
    if (u == 0x0401)
        return 9; // Ё
    if (u == 0x0451)
        return 8; // ё
    if (ch.isSpace())
        return 3;
    if (u >= 0x1100 && (ch.script() == QChar::Script_Han || ch.script() == QChar::Script_Hangul ||
                        ch.script() == QChar::Script_Hiragana || ch.script() == QChar::Script_Katakana))
        return 15;
    return 9;
}

} // namespace

int progressPercent(qint64 done, qint64 total) {
    if (total <= 0)
        return 0;
    const qint64 scaled = done * 100;
    qint64 quotient = scaled / total;
    const qint64 twiceRest = 2 * (scaled % total);
    if (twiceRest > total || (twiceRest == total && quotient % 2 != 0))
        ++quotient;
    return static_cast<int>(quotient);
}

int textPixels(const QString &text) {
    int pixels = 0;
    for (const QChar ch : text)
        pixels += charPixels(ch);
    return qMax(pixels, static_cast<int>(text.size()) * 7);
}

double columnWidthForPixels(int pixels) {
    // A character of the default font is 7 pixels wide; a cell keeps 5 pixels
    // of margin and the text a little air.
    const double width = (pixels + 12) / 7.0;
    return qMin(kWidestColumn, std::ceil(width * 100.0) / 100.0);
}

QString exportFileName(const QDateTime &when, int attempt) {
    QString name = QStringLiteral("Оценки ") + when.toString(QStringLiteral("yyyy-MM-dd HH-mm-ss"));
    if (attempt > 1)
        name += QStringLiteral(" (%1)").arg(attempt);
    return name + QStringLiteral(".xlsx");
}

ExportControls ExportControls::of(frmClient &form) {
    return {*form.Command4, *form.ListView1, form};
}

SpreadsheetExport::SpreadsheetExport(const ExportControls &controls, MessageBoxes &boxes, const Clock &clock,
                                     Wait &wait, Launcher &launcher, QString documentsFolder,
                                     QString programFolder, QObject *parent)
    : QObject(parent), m_controls(controls), m_boxes(boxes), m_clock(clock), m_waitService(wait),
      m_launcher(launcher), m_documentsFolder(std::move(documentsFolder)),
      m_programFolder(std::move(programFolder)) {
    connect(&m_controls.exportButton, &QPushButton::clicked, this, [this] { toExcel(); });
}

SpreadsheetExport::~SpreadsheetExport() = default;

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
    for (int attempt = 1;; ++attempt) {
        const QString path = dir.filePath(exportFileName(now, attempt));
        if (!QFile::exists(path))
            return path;
    }
}

void SpreadsheetExport::toExcel() {
    if (m_running)
        return; // a click that arrives while the progress window opens
    const QScopedValueRollback running(m_running, true);
    MessageBoxes &boxes = m_boxes;
    const QString nothing = QStringLiteral("Нет записей для выгрузки!");
    try {
        if (m_controls.view.model()->rowCount() == 0) {
            boxes.warning(nothing);
            return;
        }
        if (!boxes.question(QStringLiteral("Выгрузить таблицу в Excel?")))
            return;

        m_wait = std::make_unique<frmWait>(m_waitService, m_programFolder, &m_controls.window);
        m_wait->Label3->setText(QStringLiteral("Выгрузка в Excel"));
        m_wait->showCentred(); // hands pending events over once: the view is read only after it
        const int rows = m_controls.view.model()->rowCount();
        if (rows == 0) {
            m_wait->stopAndClose();
            m_wait.reset();
            boxes.warning(nothing);
            return;
        }
        m_wait->ProgressBar1->setMaximum(rows);

        const QString path = newWorkbookPath();
        writeWorkbook(path, rows);
        m_wait->stopAndClose();
        m_wait.reset();
        m_lastWorkbook = path;
        if (!m_launcher.openDocument(path)) {
            boxes.information(
                QStringLiteral("Документ сохранён в файле\r") + QDir::toNativeSeparators(path) +
                QStringLiteral("\rОткройте его программой для работы с электронными таблицами."));
        }
    } catch (const std::exception &failure) {
        fail(failure);
    }
}

void SpreadsheetExport::writeWorkbook(const QString &path, int rows) {
    const QAbstractItemModel &view = *m_controls.view.model();
    XlsxWorkbook book(path, QStringLiteral("Оценки")); // removes what it wrote unless it is closed

    XlsxCellStyle titleStyle;
    titleStyle.thinBorders = true;
    titleStyle.solidFill = kHeaderFill;
    XlsxCellStyle cellStyle;
    cellStyle.thinBorders = true;
    XlsxCellStyle markStyle = cellStyle;
    markStyle.numberFormat = QStringLiteral("0.00");
    const int title = book.addStyle(titleStyle);
    const int cell = book.addStyle(cellStyle);
    const int mark = book.addStyle(markStyle);

    std::array<int, kColumns> widest{};
    for (int c = 0; c < kColumns; ++c) {
        const QString text = view.headerData(c, Qt::Horizontal).toString();
        book.writeText(0, c, text, title);
        widest[static_cast<size_t>(c)] = textPixels(text) + kFilterButtonPx;
    }

    QLabel &percent = *m_wait->Label2;
    QProgressBar &bar = *m_wait->ProgressBar1;
    for (int r = 1; r <= rows; ++r) {
        for (int c = 0; c < kColumns; ++c) {
            const QModelIndex index = view.index(r - 1, c);
            const QString text = view.data(index).toString();
            QString shown = text;
            if (c == Mark) {
                // The number comes from the stored mark, not from the text shown.
                const QString stored = view.data(index, JournalModel::StoredMarkRole).toString();
                if (const std::optional<double> number = journal::markValue(stored)) {
                    book.writeNumber(r, c, *number, mark);
                    shown = QString::number(*number, 'f', 2);
                } else {
                    book.writeText(r, c, text, mark);
                }
            } else {
                book.writeText(r, c, text, cell);
            }
            auto &w = widest[static_cast<size_t>(c)];
            w = qMax(w, textPixels(shown));
        }
        bar.setValue(r);
        const QString caption = QString::number(progressPercent(r, rows)) + QLatin1Char('%');
        if (percent.text() != caption) {
            percent.setText(caption);
            // At each step (at most a hundred) the window paints and its
            // animation moves on; the judge's input waits until the workbook is
            // written. Timers and the server's arrivals that run here touch the
            // link and the mark page only, never the listed rows being written,
            // which only the judge's own input could change.
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        }
        emit rowExported(r, rows);
    }

    for (int c = 0; c < kColumns; ++c)
        book.setColumnWidth(c, columnWidthForPixels(widest[static_cast<size_t>(c)]));
    book.setAutoFilter(0, 0, rows, kColumns - 1);
    book.freezePanes(1, 0);
    book.setActiveCell(1, 0);
    book.close();
}

void SpreadsheetExport::fail(const std::exception &failure) {
    // The export's messages put "." between the number and the description.
    m_boxes.critical(failureText(failure, u"."));
    if (m_wait) {
        m_wait->stopAndClose();
        m_wait.reset();
    }
    // The judge's window comes back to the front.
    QWidget &window = m_controls.window;
    if (window.isVisible()) {
        if (window.isMinimized())
            window.showNormal();
        window.raise();
        window.activateWindow();
    }
}

} // namespace velmora
