/*
 * Writes a one-sheet .xlsx workbook through libxlsxwriter, building it in a hidden temporary file
 * beside the target and renaming it into place only after the library has closed it without error.
 * The constructor reserves that file and opens the workbook and its sheet; addStyle registers
 * formats whose integer handles the write calls turn back into lxw_format pointers. Most write
 * calls pass the library's result through check(), which throws AppError numbered kXlsxErrorBase
 * plus the library code. discard() frees the workbook and deletes the temporary file; it runs on
 * every failure and in the destructor, and close() nulls the workbook and sheet pointers, so it
 * must be the last call.
 */
#include "XlsxWorkbook.h"

#include "AppError.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>
#include <xlsxwriter.h>

namespace velmora {

namespace {

QString nativePath(const QString &path) {
    return QDir::toNativeSeparators(path);
}

// True for a UTF-16 unit that XML 1.0 holds on its own (surrogates are
// looked at in pairs by the caller).
bool xmlUnit(char16_t unit) {
    // Below 0x20 only tab, line feed and carriage return pass; U+0000 or U+001B, for example, fail
    // and become U+FFFD in cellText().
    if (unit < 0x20)
        return unit == u'\t' || unit == u'\n' || unit == u'\r';
    return unit != 0xFFFE && unit != 0xFFFF;
}

} // namespace

QString cellText(const QString &text) {
    QString fitted = text;
    const qsizetype size = fitted.size();
    // Units are overwritten in place in a copy, so this pass never changes the length: a valid
    // high-low pair is stepped over as one character, and anything else that fails is replaced by
    // U+FFFD.
    for (qsizetype i = 0; i < size; ++i) {
        const char16_t unit = fitted.at(i).unicode();
        if (QChar::isHighSurrogate(unit) && i + 1 < size &&
            QChar::isLowSurrogate(fitted.at(i + 1).unicode())) {
            ++i; // a whole pair: any character beyond the first plane is allowed
            continue;
        }
        if (QChar::isSurrogate(unit) || !xmlUnit(unit))
            fitted[i] = QChar::ReplacementCharacter;
    }
    // With 40000 units, keep starts at 32766; if unit 32765, the last kept, is a high surrogate,
    // its partner would be cut off, so keep drops to 32765. The ellipsis then brings the text to
    // at most 32767 units.
    if (fitted.size() > kCellTextLimit) {
        qsizetype keep = kCellTextLimit - 1; // room for the mark of the cut
        if (fitted.at(keep - 1).isHighSurrogate())
            --keep;
        fitted.truncate(keep);
        fitted += QChar(0x2026);
    }
    return fitted;
}

XlsxWorkbook::XlsxWorkbook(const QString &targetPath, const QString &sheetName) : m_target(targetPath) {
    const QFileInfo target(targetPath);
    const QDir folder = target.absoluteDir();
    if (!folder.exists())
        throw AppError(kPathNotFoundError, QStringLiteral("Путь не найден: ") + nativePath(folder.path()));

    // The workbook is assembled under a hidden name in the same folder, so the
    // final rename stays on one file system.
    QTemporaryFile reserve(folder.filePath(QStringLiteral(".velmora-XXXXXX.xlsx.part")));
    // Auto-removal is off so that the reserved name outlives this QTemporaryFile object; from here
    // on discard() deletes it or close() renames it.
    reserve.setAutoRemove(false);
    if (!reserve.open())
        throw AppError(kFileAccessError, QStringLiteral("Нет доступа к папке ") + nativePath(folder.path()) +
                                             QStringLiteral(": ") + reserve.errorString());
    m_temporary = reserve.fileName();
    // Only the name is kept; the library writes the workbook under that name itself.
    reserve.close();

    lxw_workbook_options options{};
    // Constant-memory mode writes each row out once a later row is started, which is why rows must
    // come top to bottom.
    options.constant_memory = LXW_TRUE;
    options.tmpdir = nullptr; // the system's temporary folder
    options.use_zip64 = LXW_FALSE;
    const QByteArray name = QFile::encodeName(m_temporary);
    m_workbook = workbook_new_opt(name.constData(), &options);
    const QByteArray sheet = sheetName.toUtf8();
    if (m_workbook)
        m_sheet = workbook_add_worksheet(m_workbook, sheet.isEmpty() ? nullptr : sheet.constData());
    // A null sheet covers both failures: no workbook is reported as a memory failure, a sheet that
    // could not be added as a temporary-file failure. discard() must run first because a
    // destructor does not run for a constructor that throws, so the reserved file would otherwise
    // stay behind.
    if (!m_sheet) {
        const bool noWorkbook = !m_workbook;
        discard();
        throw AppError(kXlsxErrorBase +
                           (noWorkbook ? LXW_ERROR_MEMORY_MALLOC_FAILED : LXW_ERROR_CREATING_TMPFILE),
                       describe(noWorkbook ? LXW_ERROR_MEMORY_MALLOC_FAILED : LXW_ERROR_CREATING_TMPFILE));
    }
}

XlsxWorkbook::~XlsxWorkbook() {
    discard();
}

// Each part is released only if still held and then reset, so calling this from close()'s error
// paths and again from the destructor releases nothing twice.
void XlsxWorkbook::discard() {
    if (m_workbook) {
        lxw_workbook_free(m_workbook);
        m_workbook = nullptr;
        m_sheet = nullptr;
    }
    if (!m_temporary.isEmpty()) {
        QFile::remove(m_temporary);
        m_temporary.clear();
    }
}

// Handles are indices into m_styles, handed out as 0, 1, 2 and on in call order.
int XlsxWorkbook::addStyle(const XlsxCellStyle &s) {
    lxw_format *format = workbook_add_format(m_workbook);
    if (!format)
        throw AppError(kXlsxErrorBase + LXW_ERROR_MEMORY_MALLOC_FAILED,
                       describe(LXW_ERROR_MEMORY_MALLOC_FAILED));
    if (s.thinBorders)
        format_set_border(format, LXW_BORDER_THIN); // all four sides, automatic colour
    if (s.solidFill) {
        format_set_pattern(format, LXW_PATTERN_SOLID);
        // Only the low 24 bits are kept, so 0xFF336699 gives the colour 0x336699.
        format_set_bg_color(format, static_cast<lxw_color_t>(*s.solidFill & 0xFFFFFFu));
    }
    if (!s.numberFormat.isEmpty())
        format_set_num_format(format, s.numberFormat.toUtf8().constData());
    m_styles.push_back(format);
    return static_cast<int>(m_styles.size()) - 1;
}

lxw_format *XlsxWorkbook::style(int handle) const {
    // An unknown handle, such as -1, gives a null format, and the cell is written without a style.
    if (handle < 0 || handle >= static_cast<int>(m_styles.size()))
        return nullptr;
    return m_styles[static_cast<size_t>(handle)];
}

void XlsxWorkbook::check(int libraryError) const {
    if (libraryError != LXW_NO_ERROR)
        throw AppError(kXlsxErrorBase + libraryError, describe(libraryError));
}

void XlsxWorkbook::writeText(int row, int column, const QString &text, int handle) {
    if (text.isEmpty()) {
        writeBlank(row, column, handle);
        return;
    }
    // The library takes UTF-8, so the text is converted only after cellText() has replaced what
    // XML cannot carry and cut it to the cell limit.
    const QByteArray utf8 = cellText(text).toUtf8();
    check(worksheet_write_string(m_sheet, static_cast<lxw_row_t>(row), static_cast<lxw_col_t>(column),
                                 utf8.constData(), style(handle)));
}

void XlsxWorkbook::writeNumber(int row, int column, double value, int handle) {
    check(worksheet_write_number(m_sheet, static_cast<lxw_row_t>(row), static_cast<lxw_col_t>(column), value,
                                 style(handle)));
}

void XlsxWorkbook::writeBlank(int row, int column, int handle) {
    check(worksheet_write_blank(m_sheet, static_cast<lxw_row_t>(row), static_cast<lxw_col_t>(column),
                                style(handle)));
}

void XlsxWorkbook::setColumnWidth(int column, double width) {
    check(worksheet_set_column(m_sheet, static_cast<lxw_col_t>(column), static_cast<lxw_col_t>(column), width,
                               nullptr));
}

void XlsxWorkbook::setAutoFilter(int firstRow, int firstColumn, int lastRow, int lastColumn) {
    check(worksheet_autofilter(m_sheet, static_cast<lxw_row_t>(firstRow), static_cast<lxw_col_t>(firstColumn),
                               static_cast<lxw_row_t>(lastRow), static_cast<lxw_col_t>(lastColumn)));
}

void XlsxWorkbook::freezePanes(int row, int column) {
    worksheet_freeze_panes(m_sheet, static_cast<lxw_row_t>(row), static_cast<lxw_col_t>(column));
}

void XlsxWorkbook::setActiveCell(int row, int column) {
    const auto r = static_cast<lxw_row_t>(row);
    const auto c = static_cast<lxw_col_t>(column);
    // A selection whose first and last cell are the same makes that one cell the active cell.
    worksheet_set_selection(m_sheet, r, c, r, c);
}

void XlsxWorkbook::close() {
    lxw_workbook *workbook = m_workbook;
    m_workbook = nullptr; // closing frees it, whatever the outcome
    m_sheet = nullptr;
    const lxw_error error = workbook_close(workbook);
    // The pointers are already null at this point, so discard() here only deletes the temporary
    // file.
    if (error != LXW_NO_ERROR) {
        discard();
        throw AppError(kXlsxErrorBase + error, describe(error));
    }
    // rename() never replaces an existing file.
    if (!QFile::rename(m_temporary, m_target)) {
        discard();
        throw AppError(kFileAccessError, QStringLiteral("Не удалось сохранить файл ") + nativePath(m_target));
    }
    // Clearing the name after the rename keeps the destructor's discard() from deleting the
    // finished workbook.
    m_temporary.clear();
}

// Known codes get a sentence for the user, and the six zip codes share one; any other code falls
// back to the library's own text.
QString XlsxWorkbook::describe(int libraryError) {
    switch (libraryError) {
    case LXW_ERROR_MEMORY_MALLOC_FAILED:
        return QStringLiteral("Недостаточно памяти для формирования документа");
    case LXW_ERROR_CREATING_XLSX_FILE:
        return QStringLiteral("Не удалось создать файл документа");
    case LXW_ERROR_CREATING_TMPFILE:
        return QStringLiteral("Не удалось создать временный файл");
    case LXW_ERROR_READING_TMPFILE:
        return QStringLiteral("Не удалось прочитать временный файл");
    case LXW_ERROR_ZIP_FILE_OPERATION:
    case LXW_ERROR_ZIP_PARAMETER_ERROR:
    case LXW_ERROR_ZIP_BAD_ZIP_FILE:
    case LXW_ERROR_ZIP_INTERNAL_ERROR:
    case LXW_ERROR_ZIP_FILE_ADD:
    case LXW_ERROR_ZIP_CLOSE:
        return QStringLiteral("Не удалось записать файл документа (нет места на диске или нет доступа)");
    case LXW_ERROR_MAX_STRING_LENGTH_EXCEEDED:
        return QStringLiteral("Текст ячейки длиннее 32767 знаков");
    case LXW_ERROR_WORKSHEET_INDEX_OUT_OF_RANGE:
        return QStringLiteral("Строк больше, чем помещается на лист");
    default:
        return QString::fromUtf8(lxw_strerror(static_cast<lxw_error>(libraryError)));
    }
}

} // namespace velmora
