#pragma once

#include <QString>
#include <QtGlobal>
#include <optional>
#include <vector>

struct lxw_workbook;
struct lxw_worksheet;
struct lxw_format;

namespace velmora {

// Error numbers of a workbook that cannot be written: this base plus the
// writer library's own error code (1 memory, 2 creating the file, 3 creating a
// temporary file, 5 to 10 the zip container, ...).
inline constexpr int kXlsxErrorBase = 7000;
// The target folder or file cannot be written (path or file access error).
inline constexpr int kFileAccessError = 75;
// The target folder does not exist and cannot be made.
inline constexpr int kPathNotFoundError = 76;

// How a cell looks: thin borders on all four sides, a solid fill, a number format.
struct XlsxCellStyle {
    bool thinBorders = false;
    std::optional<quint32> solidFill; // 0xRRGGBB
    QString numberFormat;
};

// The most characters a cell holds; the spreadsheet program refuses a longer text.
inline constexpr qsizetype kCellTextLimit = 32767;

// The text as a cell can hold it. Characters the workbook's XML cannot carry
// (NUL and the other control characters but tab, line feed and carriage
// return; U+FFFE, U+FFFF; a surrogate without its partner) become U+FFFD. A
// text longer than kCellTextLimit is cut to it and ends in "…", so that the
// cut shows; a character pair is never split.
QString cellText(const QString &text);

// A workbook of one worksheet written directly as an .xlsx file.
//
// The cells are streamed to a temporary file as they come (rows must be
// written top to bottom, cells of a row left to right), so memory stays flat
// however long the table is. close() assembles the workbook under a
// temporary name beside the target and then renames it, so the target never
// exists half-written and an existing file is never replaced. Every failure
// throws AppError with a number and a description.
class XlsxWorkbook {
public:
    // Reserves the temporary file beside the target: a folder that cannot be
    // written fails here, before any cell is written.
    // An empty sheet name keeps the library's default.
    explicit XlsxWorkbook(const QString &targetPath, const QString &sheetName = QString());
    // Without close() nothing is left behind.
    ~XlsxWorkbook();
    XlsxWorkbook(const XlsxWorkbook &) = delete;
    XlsxWorkbook &operator=(const XlsxWorkbook &) = delete;

    // Returns the style's handle for the write functions.
    int addStyle(const XlsxCellStyle &style);

    // Rows and columns count from 0. An empty text leaves a blank cell that
    // keeps its style; any other text is written as cellText() gives it.
    void writeText(int row, int column, const QString &text, int style);
    void writeNumber(int row, int column, double value, int style);
    void writeBlank(int row, int column, int style);

    // Width in characters of the default font.
    void setColumnWidth(int column, double width);
    void setAutoFilter(int firstRow, int firstColumn, int lastRow, int lastColumn);
    // Rows above `row` and columns left of `column` stay in view.
    void freezePanes(int row, int column);
    void setActiveCell(int row, int column);

    // Writes the workbook and gives it its name. Throws when it cannot.
    void close();

    const QString &targetPath() const { return m_target; }

    // The description of one of the writer library's error codes.
    static QString describe(int libraryError);

private:
    void check(int libraryError) const;
    lxw_format *style(int handle) const;
    void discard();

    QString m_target;
    QString m_temporary;
    lxw_workbook *m_workbook = nullptr;
    lxw_worksheet *m_sheet = nullptr;
    std::vector<lxw_format *> m_styles;
};

} // namespace velmora
