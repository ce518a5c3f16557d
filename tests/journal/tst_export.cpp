// The spreadsheet export: the rules it computes, the workbook it writes (read
// back by an independent reader), the progress window and the failures.

#include "TestEnvironment.h"
#include "journal/ExportRules.h"
#include "journal/JournalModel.h"
#include "journal/JournalRules.h"
#include "journal/SpreadsheetExport.h"
#include "journal/frmWait.h"
#include "platform/AppError.h"
#include "platform/InputHold.h"
#include "platform/XlsxWorkbook.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QTest>
#include <QTimer>
#include <QTreeView>
#include <xlsxwriter.h>

using namespace velmora;
using namespace velmora::test;

namespace {

// Header texts expected in row 1 of the workbook, in view column order A to G. They are compared
// cell by cell and also set the minimum width of each column.
const QStringList kTitles = {QStringLiteral("Дата"),      QStringLiteral("РМ Судьи"),
                             QStringLiteral("Спортсмен"), QStringLiteral("Оценка"),
                             QStringLiteral("Имя судьи"), QStringLiteral("Группа"),
                             QStringLiteral("Отправлено")};
// The exact question text. Tests that pass it to expectQuestion check the box's text as well as
// giving its answer.
const QString kQuestion = QStringLiteral("Выгрузить таблицу в Excel?");
// The warning expected when the view holds no rows, whether at the click or at the moment the
// answer comes.
const QString kNothing = QStringLiteral("Нет записей для выгрузки!");

// One row of the view: the seven shown texts, then "ID" and "SortKey".
struct Row {
    // The first seven fields are the visible columns. `id` and `sortKey` fill the two trailing
    // model columns, which the tests require to stay out of the workbook.
    QString date, judge, athlete, mark, judgeName, group, sent, id, sortKey;
    QString stored = {}; // the mark as stored; empty: the shown one with a comma
    // Returns `stored` when set. Otherwise it returns the shown mark with every '.' turned into
    // ','. For example, "9.50" gives "9,50". The grouped "1 234.50" row sets `stored` to "1234,5",
    // because the plain replacement would keep the no-break space.
    QString storedMark() const {
        if (!stored.isEmpty())
            return stored;
        // Works on a copy, because QString::replace changes its object in place and this method is
        // const.
        QString comma = mark;
        return comma.replace(QLatin1Char('.'), QLatin1Char(','));
    }
    // The seven visible texts in kTitles order. Comparisons index this list by the sheet column
    // number c.
    QStringList shown() const { return {date, judge, athlete, mark, judgeName, group, sent}; }
};

// Maps a 0-based column index to its sheet letter: 0 gives "A" and 6 gives "G". Callers stay below
// 7, well inside the single-letter range.
QString column(int c) {
    return QString(QChar(u'A' + c));
}

// The export on controls of its own (a window, its export button and the
// listed rows' view), its exporter and a documents folder of their own.
struct Fixture {
    // Members are initialised in declaration order. The exporter's initialiser below uses env, the
    // button, the view, the window and `documents`, so all of them must stay declared above it.
    TestEnvironment env;
    // The window parents the button and the view, so Qt deletes both with it.
    QWidget window;
    QPushButton *exportButton = new QPushButton(QStringLiteral("Выгрузить"), &window);
    QTreeView *view = new QTreeView(&window);
    // A "Documents" folder inside the test environment's own folder. Exports land here unless a
    // test builds another exporter with exportTo.
    QString documents = env.path(QStringLiteral("Documents"));
    // Built during member initialisation. It is handed the view, not the model, so `listed` can be
    // declared later and attached in the constructor body.
    std::unique_ptr<SpreadsheetExport> exporter = exportTo(documents);

    // An exporter that writes to `folder`.
    std::unique_ptr<SpreadsheetExport> exportTo(const QString &folder) {
        // The controls are passed by reference, so the button, view and window must outlive the
        // exporter. Members are destroyed in reverse order, and the exporter goes before all
        // three.
        return std::make_unique<SpreadsheetExport>(ExportControls{*exportButton, *view, window}, env.boxes,
                                                   env.clock, env.timers, env.launcher, folder,
                                                   env.services.programFolder);
    }
    // Lets the export take its steps until it has ended: each step is one
    // timeout of its timer, and a box's answer comes on a turn of the event
    // loop. False when it does not end.
    bool runToTheEnd() {
        // Each turn fires one due timer of the fake timer set. When none is due, it spins the
        // event loop once so that a box's queued answer can arrive. The 100000-turn cap turns an
        // export that never ends into a false result instead of a hang.
        for (int turns = 0; exporter->running(); ++turns) {
            if (turns > 100000)
                return false;
            // fire() returns false when no timer is due. Only then does the loop yield to the
            // event loop.
            if (!env.timers.fire())
                QTest::qWait(0);
        }
        return true;
    }
    // Starts an export and runs it to its end; false when it does not end.
    bool exportAll() {
        // toExcel() first raises the question; no rows are written until it is answered.
        exporter->toExcel();
        return runToTheEnd();
    }
    // The rows stand in a model of the test's own under the view's header;
    // the mark is stored with a comma as the journal stores it.
    QStandardItemModel listed{0, ColumnCount};
    // Gives each model column the journal column's title, so the view's header looks like the
    // journal's own.
    Fixture() {
        for (int c = 0; c < ColumnCount; ++c)
            listed.setHorizontalHeaderItem(
                c, new QStandardItem(kJournalColumns[static_cast<size_t>(c)].titleText()));
        // The view shows the test's model, and the exporter reads rows through the view.
        view->setModel(&listed);
        // Gives the window a real size, so centring checks on its frame have a geometry to
        // compare.
        window.resize(600, 400);
    }
    // The destructor body runs before any member is destroyed. `listed`, declared last, goes
    // first. Detaching it here keeps the view, which dies later with the window, from pointing at
    // a destroyed model.
    ~Fixture() { view->setModel(nullptr); }
    QStandardItemModel &rows() { return listed; }
    // Appends one model row: the seven shown texts, then `id` and `sortKey`. After appendRow the
    // model owns the items.
    void add(const Row &row) {
        QList<QStandardItem *> items;
        for (const QString &text : row.shown() + QStringList{row.id, row.sortKey})
            items << new QStandardItem(text);
        // The mark item keeps its shown text for display. The comma form is stored under
        // StoredMarkRole, and the workbook's number is taken from it.
        items.at(Mark)->setData(row.storedMark(), JournalModel::StoredMarkRole);
        rows().appendRow(items);
    }
    // Files and hidden files left in the documents folder.
    QStringList documentsFiles() const {
        // Hidden and System entries are included, so a leftover temporary file is counted even if
        // it is hidden.
        return QDir(documents).entryList(QDir::Files | QDir::Hidden | QDir::System);
    }
};

// Four rows. They cover a full row, a row with empty athlete, judge-name and group texts (exported
// as empty cells), quotes and an apostrophe in a name, and a mark shown with grouped digits.
QList<Row> sampleRows() {
    return {
        {"14.12.2024", "E1", "Иванова Мария", "9.50", "Петров П.П.", "Группа 1", "14.12.2024 10:31:05", "17",
         "45640,43825"},
        {"14.12.2024", "D1D2", "", "10.00", "", "", "14.12.2024 10:20:00", "16", "45640,43056"},
        {"13.12.2024", "ТЦ Бонус", "Сидорова \"Аня\" О'Нил", "0.25", "Кузнецова", "Юниоры (13-15 лет)",
         "13.12.2024", "3", "45639"},
        // Shown with its digits grouped; the number comes from the mark as stored.
        {"13.12.2024", "E1", "Петрова", QStringLiteral("1\u00A0234.50"), "", "", "13.12.2024", "2", "45639",
         "1234,5"},
    };
}

// Reads a workbook back with openpyxl and returns what it found.
QJsonObject readBack(const QString &path) {
    // Runs the Python reader script set at build time, passing it the workbook path. It waits up
    // to 120 seconds. A timeout or a nonzero exit yields an empty object, which every caller
    // checks with isEmpty.
    QProcess reader;
    reader.start(QStringLiteral(VELMORA_PYTHON3), {QStringLiteral(VELMORA_WORKBOOK_DUMP), path});
    if (!reader.waitForFinished(120000) || reader.exitCode() != 0) {
        qWarning().noquote() << "workbook reader failed:" << QString::fromUtf8(reader.readAllStandardError());
        return {};
    }
    // Output that is not a JSON object also comes back as an empty object.
    return QJsonDocument::fromJson(reader.readAllStandardOutput()).object();
}

} // namespace

// A Qt Test class: each private slot is a test, and each `_data` slot supplies the rows of the
// test with the same name.
class tst_export : public QObject {
    Q_OBJECT

private slots:
    void progressPercent_data();
    void progressPercent();
    void errorTexts_data();
    void errorTexts();
    void workbookHoldsTheFormattedTable();
    void cellText_data();
    void cellText();
    void unwritableTextsStillExport();
    void sortedViewExportsItsRowsInItsOrder();
    void progressWindowDuringTheExport();
    void timersRunDuringTheExport();
    void judgesInputIsHeldDuringTheExport();
    void abandonedExportLeavesNothing();
    void everyRowReachesTheWorkbook_data();
    void everyRowReachesTheWorkbook();
    void progressWindowLayout();
    void animationPlaysInALoopAndIsOptional();
    void unreadableAnimationFiles_data();
    void unreadableAnimationFiles();
    void emptyViewOnlyWarns();
    void noToTheQuestionDoesNothing();
    void whileTheQuestionIsOpen_data();
    void whileTheQuestionIsOpen();
    void everyExportIsANewFile();
    void judgeToldWhereTheFileIsWhenNothingOpensIt();
    void unwritableDocumentsFolder_data();
    void unwritableDocumentsFolder();
    void failedWriteLeavesNothingBehind();
};

// Cases for half-to-even rounding of done/total as a percentage. For example, 1/8 is 12.5 and goes
// to 12, while 3/8 is 37.5 and goes to 38.
void tst_export::progressPercent_data() {
    QTest::addColumn<int>("done");
    QTest::addColumn<int>("total");
    QTest::addColumn<int>("percent");
    QTest::addRow("8 rows, first: 12.5 to even 12") << 1 << 8 << 12;
    QTest::addRow("8 rows, second") << 2 << 8 << 25;
    QTest::addRow("8 rows, third: 37.5 to even 38") << 3 << 8 << 38;
    QTest::addRow("8 rows, fifth: 62.5 to even 62") << 5 << 8 << 62;
    QTest::addRow("8 rows, seventh: 87.5 to even 88") << 7 << 8 << 88;
    QTest::addRow("8 rows, last") << 8 << 8 << 100;
    QTest::addRow("1 of 3") << 1 << 3 << 33;
    QTest::addRow("2 of 3") << 2 << 3 << 67;
    // 1/200 is 0.5%, which rounds to the even 0, so the first of 200 rows still shows 0.
    QTest::addRow("1 of 200: 0.5 to even 0") << 1 << 200 << 0;
    QTest::addRow("3 of 200: 1.5 to even 2") << 3 << 200 << 2;
    QTest::addRow("single row") << 1 << 1 << 100;
    // 99999/100000 is 99.999%, which rounds up to 100 before the last row.
    QTest::addRow("99999 of 100000") << 99999 << 100000 << 100;
    // With no rows the result is 0, not a division by zero.
    QTest::addRow("no rows") << 0 << 0 << 0;
}

void tst_export::progressPercent() {
    QFETCH(int, done);
    QFETCH(int, total);
    QFETCH(int, percent);
    QCOMPARE(velmora::progressPercent(done, total), percent);
}

// `failure` chooses what is thrown: "bad_alloc", "runtime_error", or otherwise an AppError
// carrying that number. `separator` goes between the number and the text.
void tst_export::errorTexts_data() {
    QTest::addColumn<QString>("failure");
    QTest::addColumn<QString>("separator");
    QTest::addColumn<QString>("text");
    // The export's own form, with ".", and the usual one of the other handlers.
    QTest::addRow("numbered") << "521"
                              << "." << QStringLiteral("Ошибка 521.Описание");
    QTest::addRow("workbook") << "7002"
                              << "." << QStringLiteral("Ошибка 7002.Описание");
    // An out-of-memory failure gets number 7 and a fixed text. Any other exception gets number 5
    // and its own what() text.
    QTest::addRow("out of memory") << "bad_alloc"
                                   << "." << QStringLiteral("Ошибка 7.Недостаточно памяти");
    QTest::addRow("any other exception") << "runtime_error"
                                         << "." << QStringLiteral("Ошибка 5.сбой диска");
    // The same error with ", " shows that the separator alone changes the form.
    QTest::addRow("usual form") << "521"
                                << ", " << QStringLiteral("Ошибка 521, Описание");
}

void tst_export::errorTexts() {
    QFETCH(QString, failure);
    QFETCH(QString, separator);
    QFETCH(QString, text);
    // All three kinds are thrown inside the try, so failureText sees each through the single
    // std::exception catch.
    try {
        if (failure == "bad_alloc")
            throw std::bad_alloc();
        if (failure == "runtime_error")
            throw std::runtime_error("сбой диска");
        throw AppError(failure.toInt(), QStringLiteral("Описание"));
    } catch (const std::exception &caught) {
        QCOMPARE(failureText(caught, separator), text);
    }
}

void tst_export::workbookHoldsTheFormattedTable() {
    Fixture f;
    const QList<Row> rows = sampleRows();
    for (const Row &row : rows)
        f.add(row);
    // One question is expected, answered yes, and its text is checked.
    f.env.boxes.expectQuestion(true, kQuestion);
    QVERIFY(f.exportAll());
    QVERIFY(f.env.boxes.allShown());
    // Only the question was shown: neither an error nor an information box appeared.
    QCOMPARE(f.env.boxes.shown().size(), 1);

    // The workbook the export wrote. The fake launcher records every path it was asked to open.
    const QString path = f.exporter->lastWorkbook();
    QCOMPARE(f.env.launcher.opened, QStringList{path});
    // The workbook sits directly in the documents folder, not in a subfolder.
    QCOMPARE(QFileInfo(path).absolutePath(), QFileInfo(f.documents).absoluteFilePath());
    QCOMPARE(f.documentsFiles(), QStringList{QFileInfo(path).fileName()}); // no temporary left
    // The progress window is gone once the export has ended.
    QVERIFY(!f.exporter->progressWindow());

    const QJsonObject book = readBack(path);
    QVERIFY2(!book.isEmpty(), "the workbook could not be read back");
    QCOMPARE(book["sheets"].toArray(), QJsonArray{QStringLiteral("Оценки")});
    // Data rows plus the header row: 4 + 1 = 5.
    const int last = static_cast<int>(rows.size()) + 1;
    QCOMPARE(book["max_row"].toInt(), last);
    QCOMPARE(book["max_column"].toInt(), 7); // "ID" and "SortKey" stay behind
    // The filter spans the header and every data row; with five rows in all, that is "A1:G5".
    QCOMPARE(book["autofilter"].toString(), QStringLiteral("A1:G%1").arg(last));
    // Freezing at A2 keeps the header row in view.
    QCOMPARE(book["freeze"].toString(), QStringLiteral("A2"));
    const QJsonArray selection = book["selection"].toArray();
    QVERIFY(!selection.isEmpty());
    // Every selection the sheet holds must point at A2, the first data cell.
    for (const QJsonValue &s : selection) {
        QCOMPARE(s["activeCell"].toString(), QStringLiteral("A2"));
        QCOMPARE(s["sqref"].toString(), QStringLiteral("A2"));
    }

    const QJsonObject cells = book["cells"].toObject();
    // `r` is the sheet's 1-based row and `c` the 0-based column. For example, cellAt(2, 3) is
    // "D2", the first data row's mark.
    auto cellAt = [&](int r, int c) { return cells[column(c) + QString::number(r)].toObject(); };
    for (int r = 1; r <= last; ++r) {
        for (int c = 0; c < 7; ++c) {
            const QJsonObject cell = cellAt(r, c);
            const QString where = column(c) + QString::number(r);
            // Thin borders on every edge of every cell, empty ones included; no diagonals.
            QCOMPARE(cell["borders"].toArray(), QJsonArray({"thin", "thin", "thin", "thin"}));
            QVERIFY2(cell["diagonal"].isNull() && !cell["diagonal_up"].toBool() &&
                         !cell["diagonal_down"].toBool(),
                     qPrintable(where));
            // The header row carries the title, a solid fill and the grey foreground colour. It
            // skips the data checks.
            if (r == 1) {
                QCOMPARE(cell["value"].toString(), kTitles.at(c));
                QCOMPARE(cell["fill"].toString(), QStringLiteral("solid"));
                QCOMPARE(cell["fg"].toString(), QStringLiteral("FFD9D9D9"));
                continue;
            }
            QVERIFY2(cell["fill"].isNull(), qPrintable(where));
            // Sheet row 2 holds the first sample row, hence r - 2.
            const Row &row = rows.at(r - 2);
            const QString text = row.shown().at(c);
            // Column D is the mark. It is stored as a number with a two-decimal format, and its
            // value is read from the stored mark, not the shown text. So "1 234.50" shown with
            // "1234,5" stored gives 1234.5.
            if (c == 3) {
                QCOMPARE(cell["format"].toString(), QStringLiteral("0.00"));
                // The reader returns 10.0 as an integer, so either type is accepted.
                const QString type = cell["type"].toString(); // 10 reads back as a whole number
                QVERIFY2(type == QStringLiteral("float") || type == QStringLiteral("int"),
                         qPrintable(where + type));
                QCOMPARE(cell["value"].toDouble(), *journal::markValue(row.storedMark()));
            } else if (text.isEmpty()) {
                QVERIFY2(cell["value"].isNull(), qPrintable(where));
            } else {
                QCOMPARE(cell["type"].toString(), QStringLiteral("str"));
                QCOMPARE(cell["value"].toString(), text);
            }
        }
    }
    // Explicit numbers for the four marks, independent of markValue.
    QCOMPARE(cellAt(2, 3)["value"].toDouble(), 9.5);
    QCOMPARE(cellAt(3, 3)["value"].toDouble(), 10.0);
    QCOMPARE(cellAt(4, 3)["value"].toDouble(), 0.25);
    QCOMPARE(cellAt(5, 3)["value"].toDouble(), 1234.5);

    // Every column is at least as wide as its longest text.
    const QJsonObject widths = book["widths"].toObject();
    for (int c = 0; c < 7; ++c) {
        // Lengths are counted in QString code units: the title, then every shown text of that
        // column.
        qsizetype longest = kTitles.at(c).size();
        for (const Row &row : rows)
            longest = qMax(longest, row.shown().at(c).size());
        const double width = widths[column(c)].toDouble();
        QVERIFY2(width >= static_cast<double>(longest),
                 qPrintable(QStringLiteral("column %1: width %2 for %3 characters")
                                .arg(column(c))
                                .arg(width)
                                .arg(longest)));
        // The upper bound keeps the long grouped mark or a long name from making a column run
        // wide.
        QVERIFY2(width < 60, qPrintable(QStringLiteral("column %1 too wide: %2").arg(column(c)).arg(width)));
    }
}

void tst_export::cellText_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("cell");
    // U+FFFD, the replacement character every unwritable unit becomes.
    const QChar bad = QChar::ReplacementCharacter;
    // A character above U+FFFF takes two UTF-16 units. highAlone and lowAlone are its two halves,
    // each standing by itself.
    const QString pair = QString::fromUcs4(U"\U0001F600");
    const QString highAlone(QChar(0xD83D));
    const QString lowAlone(QChar(0xDE00));
    QTest::newRow("plain") << QStringLiteral("Иванова") << QStringLiteral("Иванова");
    // The NUL is replaced one for one, so the length stays 3.
    QTest::newRow("nul") << QString::fromUtf16(u"A\0B", 3)
                         << (QStringLiteral("A") + bad + QStringLiteral("B"));
    QTest::newRow("tab, line feed, carriage return stay")
        << QStringLiteral("a\tb\nc\rd") << QStringLiteral("a\tb\nc\rd");
    // Each of the five other C0 controls becomes one replacement character, and the '|' is kept.
    QTest::newRow("other controls") << QString::fromUtf16(u"\x01\x08\x0B\x0C\x1F|")
                                    << (QString(5, bad) + u'|');
    // U+FFFE and U+FFFF are replaced.
    QTest::newRow("non-characters") << QString::fromUtf16(u"x\uFFFE\uFFFFy")
                                    << (u'x' + QString(2, bad) + u'y');
    // The edges of the kept range stay as they are: just below the surrogates (D7FF), just above
    // them (E000), FFFC and FFFD itself.
    QTest::newRow("other allowed characters stay")
        << QString::fromUtf16(u"\uFFFD\uFFFC\uD7FF\uE000") << QString::fromUtf16(u"\uFFFD\uFFFC\uD7FF\uE000");
    QTest::newRow("pair stays") << (QStringLiteral("a") + pair) << (QStringLiteral("a") + pair);
    // A lone surrogate is replaced one for one, wherever it stands.
    QTest::newRow("high alone at the end")
        << (QStringLiteral("a") + highAlone) << (QStringLiteral("a") + bad);
    QTest::newRow("high before a plain character") << (highAlone + u'b') << (bad + QStringLiteral("b"));
    QTest::newRow("low alone") << (lowAlone + u'b') << (bad + QStringLiteral("b"));
    // Low then high is not a pair, so each half is replaced on its own.
    QTest::newRow("pair reversed") << (lowAlone + highAlone) << QString(2, bad);

    // A text over the limit keeps kCellTextLimit - 1 units and then an ellipsis, for exactly
    // kCellTextLimit units.
    const QString dots = QString(kCellTextLimit - 1, u'x') + QChar(0x2026);
    // Exactly at the limit, the text is left whole with no ellipsis.
    QTest::newRow("at the limit") << QString(kCellTextLimit, u'x') << QString(kCellTextLimit, u'x');
    QTest::newRow("one over the limit") << QString(kCellTextLimit + 1, u'x') << dots;
    QTest::newRow("forty thousand") << QString(40000, u'x') << dots;
    // The last kept place would hold half of a pair: the pair goes whole.
    const QString beforePair(kCellTextLimit - 2, u'x');
    // The kept units would be limit-2 x's plus the pair's high half. The pair is dropped whole
    // instead, so the result has limit-2 x's and an ellipsis, one unit short of the limit.
    QTest::newRow("cut before a pair")
        << (beforePair + pair + QStringLiteral("yy")) << (beforePair + QChar(0x2026));
    // limit-3 x's plus the two-unit pair fill exactly limit-1 places, so the pair is kept and the
    // ellipsis makes the limit.
    QTest::newRow("pair just inside the cut")
        << (QString(kCellTextLimit - 3, u'x') + pair + QStringLiteral("yy"))
        << (QString(kCellTextLimit - 3, u'x') + pair + QChar(0x2026));
}

void tst_export::cellText() {
    QFETCH(QString, text);
    QFETCH(QString, cell);
    const QString fitted = velmora::cellText(text);
    // Compares the sizes first, so a mismatch shows as two lengths before the long texts.
    QCOMPARE(fitted.size(), cell.size());
    QCOMPARE(fitted, cell);
    // Whatever the input, the result never exceeds the limit.
    QVERIFY(fitted.size() <= kCellTextLimit);
}

void tst_export::unwritableTextsStillExport() {
    // A name as long as the athlete box takes, a NUL and non-characters pasted
    // into names: the export writes a workbook that an independent reader opens.
    Fixture f;
    // Four letters followed by 40000 more, far over the cell limit.
    const QString longName = QStringLiteral("Анна") + QString(40000, u'я');
    f.add({"14.12.2024", "E1", longName, "9.50", QString::fromUtf16(u"Пет\uFFFEров\uFFFF"), "Группа 1",
           "14.12.2024 10:31:05", "1", "45640,4"});
    // Row two holds a NUL in the athlete's name, a control character before the judge's name and a
    // lone high surrogate as the whole group.
    f.add({"14.12.2024", "E1", QString::fromUtf16(u"A\0B", 3), "8.00", QString::fromUtf16(u"\x01Судья"),
           QString(QChar(0xD800)), "14.12.2024 10:32:00", "2", "45640,5"});
    f.env.boxes.expectQuestion(true, kQuestion);
    QVERIFY(f.exportAll());
    QVERIFY(f.env.boxes.allShown());
    // One box only: the question. The bad texts raised no error.
    QCOMPARE(f.env.boxes.shown().size(), 1); // the question only: no error
    const QString path = f.exporter->lastWorkbook();
    QVERIFY(QFileInfo::exists(path));

    const QJsonObject book = readBack(path);
    QVERIFY2(!book.isEmpty(), "the workbook could not be read back");
    // Two data rows plus the header.
    QCOMPARE(book["max_row"].toInt(), 3);
    const QJsonObject cells = book["cells"].toObject();
    auto value = [&](const char *where) {
        return cells.value(QLatin1String(where)).toObject().value(QStringLiteral("value"));
    };
    // C2 is the long name, cut to the limit and ending with the ellipsis.
    const QString cut = value("C2").toString();
    QCOMPARE(cut.size(), kCellTextLimit);
    QVERIFY(cut.startsWith(QStringLiteral("Аннаяяя")));
    QVERIFY(cut.endsWith(QStringLiteral("яя…")));
    QCOMPARE(value("E2").toString(), QString::fromUtf16(u"Пет\uFFFDров\uFFFD"));
    QCOMPARE(value("C3").toString(), QString::fromUtf16(u"A\uFFFDB"));
    QCOMPARE(value("E3").toString(), QString::fromUtf16(u"\uFFFDСудья"));
    QCOMPARE(value("F3").toString(), QString::fromUtf16(u"\uFFFD"));
    // The rest of each row as before.
    QCOMPARE(value("B2").toString(), QStringLiteral("E1"));
    QCOMPARE(value("D2").toDouble(), 9.5);
    QCOMPARE(value("F2").toString(), QStringLiteral("Группа 1"));
    QCOMPARE(value("G3").toString(), QStringLiteral("14.12.2024 10:32:00"));
    QCOMPARE(value("D3").toDouble(), 8.0);
}

void tst_export::sortedViewExportsItsRowsInItsOrder() {
    Fixture f;
    const QStringList athletes = {"Борисова", "Андреева", "Яковлева", "Волкова", "Жукова"};
    for (int i = 0; i < athletes.size(); ++i) {
        // The marks run 5.00 to 9.00, the IDs 900 to 904 and the sort keys from 45640.5 upward.
        // The hidden values start with "90" or "4564", so the scan below can spot them.
        f.add({"14.12.2024", "E1", athletes.at(i), QStringLiteral("%1.00").arg(5 + i), "Судья", "Группа",
               "14.12.2024 10:0" + QString::number(i) + ":00", QString::number(900 + i),
               QString::number(45640.5 + i)});
    }
    // The view as the judge left it: sorted by athlete, descending.
    f.rows().sort(2, Qt::DescendingOrder);
    QStringList shownOrder;
    for (int r = 0; r < f.rows().rowCount(); ++r)
        shownOrder << f.rows().item(r, 2)->text();
    QCOMPARE(shownOrder, QStringList({"Яковлева", "Жукова", "Волкова", "Борисова", "Андреева"}));

    f.env.boxes.expectQuestion(true, kQuestion);
    QVERIFY(f.exportAll());
    const QJsonObject book = readBack(f.exporter->lastWorkbook());
    QVERIFY(!book.isEmpty());
    QCOMPARE(book["max_row"].toInt(), 6);
    QCOMPARE(book["max_column"].toInt(), 7);
    const QJsonObject cells = book["cells"].toObject();
    QStringList exported;
    for (int r = 2; r <= 6; ++r)
        exported << cells[QStringLiteral("C%1").arg(r)].toObject()["value"].toString();
    QCOMPARE(exported, shownOrder);
    // Scans every cell, numbers included via toVariant, for the hidden IDs, sort keys or their
    // column titles. The marks (5 to 9) and the dates cannot match these prefixes.
    for (auto it = cells.begin(); it != cells.end(); ++it) {
        const QString value = it.value().toObject()["value"].toVariant().toString();
        QVERIFY2(!value.startsWith(QStringLiteral("90")) && !value.startsWith(QStringLiteral("4564")) &&
                     value != QStringLiteral("ID") && value != QStringLiteral("SortKey"),
                 qPrintable(it.key() + QStringLiteral(" holds a hidden column: ") + value));
    }
}

void tst_export::progressWindowDuringTheExport() {
    Fixture f;
    // A taller window at a known place, so that centring the progress window over it can be
    // checked.
    f.window.resize(600, 700);
    f.window.move(100, 50);
    f.window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&f.window));
    for (int i = 0; i < 8; ++i)
        f.add({"14.12.2024", "E1", "Спортсмен", "9.00", "Судья", "Группа", "14.12.2024 10:00:00", "1", "1"});

    QStringList captions;
    QList<int> values;
    bool checked = false;
    // Runs while the export is writing, once per row, with the row just written (1-based) and the
    // total.
    connect(f.exporter.get(), &SpreadsheetExport::rowExported, this, [&](int row, int rows) {
        frmWait *wait = f.exporter->progressWindow();
        QVERIFY(wait);
        QCOMPARE(rows, 8);
        // The caption follows progressPercent. With 8 rows, row 3 shows 38% and row 5 shows 62%.
        captions << wait->percentShown();
        values << wait->rowsDone();
        if (row == 1) {
            checked = true;
            QVERIFY(wait->isVisible());
            QCOMPARE(wait->documentTitle(), QStringLiteral("Выгрузка в Excel"));
            QCOMPARE(wait->progressBar->minimum(), 0);
            QCOMPARE(wait->rowCount(), 8);
            // The judge's input stays held while the rows are being written.
            QVERIFY(InputHold::active()); // the judge's input waits
            QVERIFY(wait->windowFlags().testFlag(Qt::FramelessWindowHint));
            QCOMPARE(wait->windowType(), Qt::Tool); // no task-bar entry
            QCOMPARE(wait->cursor().shape(), Qt::WaitCursor);
            // The progress window is centred on the judge's window frame.
            QCOMPARE(wait->frameGeometry().center(), f.window.frameGeometry().center());
        }
    });
    f.env.boxes.expectQuestion(true);
    QVERIFY(f.exportAll());
    QVERIFY(checked);
    // The hold on input is released once the export has ended.
    QVERIFY(!InputHold::active());
    QCOMPARE(captions, QStringList({"12%", "25%", "38%", "50%", "62%", "75%", "88%", "100%"}));
    QCOMPARE(values, QList<int>({1, 2, 3, 4, 5, 6, 7, 8}));
    QVERIFY(!f.exporter->progressWindow());
}

void tst_export::timersRunDuringTheExport() {
    // The export is written a batch of rows at a time: each batch is a step
    // of its own from the event loop, so that between two batches the loop
    // runs (the animation's timer, the window's painting, arrivals).
    Fixture f;
    // Two full batches and 10 more rows, so the last batch is a partial one.
    const int rows = 2 * SpreadsheetExport::kRowsPerBatch + 10;
    for (int i = 0; i < rows; ++i)
        f.add({"14.12.2024", "E1", "Спортсмен", "9.00", "Судья", "Группа", "14.12.2024 10:00:00", "1", "1"});
    int written = 0;
    connect(f.exporter.get(), &SpreadsheetExport::rowExported, this, [&](int row, int) { written = row; });
    f.env.boxes.expectQuestion(true);
    // Starts the export directly rather than through exportAll, so this test can count the rows of
    // each step.
    f.exporter->toExcel();
    // Waits on the event loop until the question has been answered and its box has closed.
    QTRY_VERIFY(f.env.boxes.allShown() && f.env.boxes.openBoxes() == 0);
    QVERIFY(f.exporter->running()); // the export goes on after the click has returned
    // The rows written by each step: the progress window paints before the first.
    QList<int> steps;
    // Each fire runs one step, and the change in `written` is the number of rows that step wrote.
    while (f.exporter->running()) {
        const int before = written;
        QVERIFY(f.env.timers.fire());
        steps << written - before;
    }
    // Exactly four steps. The first writes nothing while the window paints, and the fourth writes
    // the last 10 rows and also ends the export; a fifth step would add a fifth entry.
    QCOMPARE(steps, (QList<int>{0, SpreadsheetExport::kRowsPerBatch, SpreadsheetExport::kRowsPerBatch, 10}));
    QVERIFY(QFile::exists(f.exporter->lastWorkbook()));
}

void tst_export::judgesInputIsHeldDuringTheExport() {
    // Keys and clicks on the judge's window do nothing while the rows are
    // written: the listed rows stay what they were when the export began.
    // The export is stopped between its steps (no step runs until the test
    // fires it), so the clicks land while it is under way, whatever its size.
    Fixture f;
    f.window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&f.window));
    // A batch and one row: the steps are an empty first step, the full batch and the last row,
    // which gives three points at which to click.
    for (int i = 0; i < SpreadsheetExport::kRowsPerBatch + 1; ++i)
        f.add(sampleRows().first());
    int clicks = 0;
    // The probe is a child of the judge's window, so its click count shows whether input reaches
    // that window.
    QPushButton probe(QStringLiteral("probe"), &f.window);
    probe.setGeometry(10, 10, 80, 30);
    probe.show();
    connect(&probe, &QPushButton::clicked, this, [&] { ++clicks; });
    f.env.boxes.expectQuestion(true);
    f.exporter->toExcel();
    QTRY_VERIFY(f.env.boxes.allShown() && f.env.boxes.openBoxes() == 0);
    // Before the first row, between two batches, and before the workbook is
    // finished: each time the click does nothing.
    for (int step = 0; step < 3; ++step) {
        // Checked before every fire, so each click lands while the export is still under way with
        // input held.
        QVERIFY2(f.exporter->running() && InputHold::active(), qPrintable(QString::number(step)));
        QTest::mouseClick(&probe, Qt::LeftButton);
        QTest::keyClick(&probe, Qt::Key_Space);
        QCOMPARE(clicks, 0);
        QVERIFY(f.env.timers.fire());
    }
    // Runs the steps that are left, which finish the workbook.
    QVERIFY(f.runToTheEnd());
    QVERIFY(!InputHold::active());
    QTest::mouseClick(&probe, Qt::LeftButton); // and afterwards as before
    QCOMPARE(clicks, 1);
}

void tst_export::abandonedExportLeavesNothing() {
    // The program is ending: the export under way stops, its partial workbook
    // goes and nothing is opened or reported.
    Fixture f;
    // Three batches, so a partial workbook exists when the export is stopped.
    for (int i = 0; i < 3 * SpreadsheetExport::kRowsPerBatch; ++i)
        f.add(sampleRows().first());
    int written = 0;
    connect(f.exporter.get(), &SpreadsheetExport::rowExported, this, [&](int row, int) { written = row; });
    QSignalSpy finished(f.exporter.get(), &SpreadsheetExport::finished);
    f.env.boxes.expectQuestion(true);
    f.exporter->toExcel();
    QTRY_VERIFY(f.env.boxes.allShown() && f.env.boxes.openBoxes() == 0);
    // Fires steps until more than one batch is written, so the export is stopped well into its
    // writing.
    while (written <= SpreadsheetExport::kRowsPerBatch)
        QVERIFY(f.env.timers.fire());
    f.exporter->abandon();
    QVERIFY(!f.exporter->running());
    QVERIFY(!f.env.timers.anyRunning()); // no step of it is left to run
    // finished is emitted exactly once, even for an abandoned export.
    QCOMPARE(finished.count(), 1);
    QVERIFY(f.documentsFiles().isEmpty());
    QVERIFY(f.exporter->lastWorkbook().isEmpty());
    QVERIFY(f.env.launcher.opened.isEmpty());
    QVERIFY(!f.exporter->progressWindow());
    QVERIFY(!InputHold::active());
    // Only the question was shown: abandoning reports nothing.
    QCOMPARE(f.env.boxes.shown().size(), 1);
}

void tst_export::everyRowReachesTheWorkbook_data() {
    QTest::addColumn<int>("rows");
    // Row counts around the batch size, so that an empty, full or partial last batch each gets a
    // test.
    const int batch = SpreadsheetExport::kRowsPerBatch;
    QTest::addRow("one row") << 1;
    QTest::addRow("one batch") << batch;
    QTest::addRow("a batch and one row") << batch + 1;
    QTest::addRow("two batches and one row") << 2 * batch + 1;
    QTest::addRow("three batches less one row") << 3 * batch - 1;
}

// Whatever the number of rows, every one reaches the workbook, the last
// batch's too, each in its place.
void tst_export::everyRowReachesTheWorkbook() {
    QFETCH(int, rows);
    Fixture f;
    for (int i = 1; i <= rows; ++i)
        f.add({"14.12.2024", "E1", QStringLiteral("Спортсмен %1").arg(i), "9.00", "Судья", "Группа",
               "14.12.2024 10:00:00", QString::number(i), "1"});
    f.env.boxes.expectQuestion(true);
    QVERIFY(f.exportAll());
    const QJsonObject book = readBack(f.exporter->lastWorkbook());
    QVERIFY2(!book.isEmpty(), "the workbook could not be read back");
    QCOMPARE(book["max_row"].toInt(), rows + 1);
    QCOMPARE(book["autofilter"].toString(), QStringLiteral("A1:G%1").arg(rows + 1));
    const QJsonObject cells = book["cells"].toObject();
    // Each athlete's name must be in sheet row i + 1, in order.
    for (int i = 1; i <= rows; ++i) {
        const QString where = QStringLiteral("C%1").arg(i + 1);
        QCOMPARE(cells[where].toObject()["value"].toString(), QStringLiteral("Спортсмен %1").arg(i));
    }
}

void tst_export::progressWindowLayout() {
    TestEnvironment env;
    QWidget owner;
    owner.setGeometry(200, 200, 800, 600);
    // Builds the window directly, without an export, with the program folder it reads its
    // animation from.
    frmWait wait(env.services.programFolder, &owner);
    QCOMPARE(wait.size(), QSize(334, 144)); // 5010 x 2160 twips
    QCOMPARE(wait.progressFrame->title(), QStringLiteral("Формирование документа"));
    QCOMPARE(wait.documentTitleLabel->text(), QStringLiteral("Документ"));
    QCOMPARE(wait.waitLabel->text(), QStringLiteral("Пожалуйста, подождите, документ формируется..."));
    QCOMPARE(wait.percentLabel->text(), QStringLiteral("0%"));
    QCOMPARE(wait.waitLabel->cursor().shape(), Qt::WaitCursor);

    // The geometry in pixels relative to the parent, the text colour, the point size and the
    // boldness expected of one widget.
    struct Expect {
        QWidget *widget;
        QRect pixels;
        QColor colour;
        double points;
        bool bold;
    };
    const Expect expected[] = {
        {wait.documentTitleLabel, QRect(8, 16, 313, 25), QColor(128, 0, 0), 9.75, true},
        {wait.waitLabel, QRect(68, 56, 245, 41), QColor(0, 0, 192), 9.75, true},
        {wait.percentLabel, QRect(8, 120, 313, 17), QColor(0, 0, 192), 8.25, true},
        {wait.progressFrame, QRect(1, 1, 333, 141), QColor(0, 0, 192), 8.25, false},
    };
    for (const Expect &e : expected) {
        const QString name = e.widget->objectName();
        QCOMPARE(e.widget->geometry(), e.pixels);
        QCOMPARE(e.widget->palette().color(QPalette::WindowText), e.colour);
        QCOMPARE(e.widget->font().pointSizeF(), e.points);
        // The widget's name goes into the message, because a bare bool comparison would not say
        // which widget failed.
        QVERIFY2(e.widget->font().bold() == e.bold, qPrintable(name));
        QCOMPARE(e.widget->font().families().value(0), QStringLiteral("Arial Unicode MS"));
    }
    QCOMPARE(wait.animation->geometry(), QRect(8, 48, 61, 61));
    QCOMPARE(wait.progressBar->geometry(), QRect(4, 108, 325, 13));
}

void tst_export::animationPlaysInALoopAndIsOptional() {
    TestEnvironment env;
    QWidget owner;
    {
        // Without the file: no animation and no message.
        frmWait wait(env.services.programFolder, &owner);
        // No clip has been copied yet, so there is no animation and no message.
        wait.showCentred();
        QCOMPARE(wait.animation->frameCount(), 0);
        QVERIFY(!wait.animation->isPlaying());
        wait.stopAndClose();
    }
    // Copies the clip to the place the second window reads from.
    QVERIFY(QFile::copy(QStringLiteral(VELMORA_FRONTPAGE_AVI), env.path(QStringLiteral("FrontPage.avi"))));
    frmWait wait(env.services.programFolder, &owner);
    wait.showCentred();
    QVERIFY(wait.animation->frameCount() > 1);
    QVERIFY(wait.animation->isPlaying());
    // It runs past the last frame and starts again.
    const int frames = wait.animation->frameCount();
    // Waits up to 20 s for the last frame, then up to 5 s for the count to wrap back to frame 0.
    QTRY_VERIFY_WITH_TIMEOUT(wait.animation->currentFrame() == frames - 1, 20000);
    QTRY_VERIFY_WITH_TIMEOUT(wait.animation->currentFrame() == 0, 5000);
    wait.stopAndClose();
    QVERIFY(!wait.animation->isPlaying());
    QVERIFY(!wait.isVisible());
}

void tst_export::unreadableAnimationFiles_data() {
    QTest::addColumn<QByteArray>("content");
    QFile real(QStringLiteral(VELMORA_FRONTPAGE_AVI));
    QVERIFY(real.open(QIODevice::ReadOnly));
    const QByteArray avi = real.readAll();
    // The real file's first 12 bytes, then a LIST chunk whose size field runs far past the end of
    // the data.
    QByteArray hugeChunk = avi.left(12) + QByteArray("LIST\xff\xff\xff\x7fhdrl", 12);
    QTest::addRow("empty") << QByteArray();
    QTest::addRow("not an AVI") << QByteArray("GIF89a not an animation at all");
    QTest::addRow("header only") << avi.left(12);
    QTest::addRow("cut in the middle") << avi.left(avi.size() / 3);
    QTest::addRow("chunk longer than the file") << hugeChunk;
    // Lists inside lists, each exactly as long as what it holds.
    constexpr int kLevels = 200000;
    // A RIFF header whose size is filled in once the nested lists are built.
    QByteArray nested("RIFF\0\0\0\0AVI ", 12);
    for (int level = 0; level < kLevels; ++level) {
        // Each list holds "movi" (4 bytes) plus the 12-byte header of every deeper level. The
        // innermost list gets 4, and the one above it gets 16.
        const quint32 size = 4 + 12 * static_cast<quint32>(kLevels - 1 - level);
        nested += QByteArray("LIST", 4);
        // Appends the raw bytes of the quint32, which is little-endian only on such a machine.
        nested += QByteArray(reinterpret_cast<const char *>(&size), 4); // little-endian machine
        nested += QByteArray("movi", 4);
    }
    // The RIFF size counts everything after its own id and size field, hence the minus 8.
    const quint32 riffSize = static_cast<quint32>(nested.size() - 8);
    nested.replace(4, 4, QByteArray(reinterpret_cast<const char *>(&riffSize), 4));
    QTest::addRow("lists nested without end") << nested;
}

void tst_export::unreadableAnimationFiles() {
    QFETCH(QByteArray, content);
    // The reader is called directly. Whatever frames it returns must not be empty.
    const AviClip clip = readMjpegAvi(content);
    for (const QByteArray &frame : clip.frames)
        QVERIFY(!frame.isEmpty());
    TestEnvironment env;
    QFile file(env.path(QStringLiteral("FrontPage.avi")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(content);
    file.close();
    // No owner, so the window centres without a parent.
    frmWait wait(env.services.programFolder, nullptr);
    wait.showCentred(); // no error, whatever the file holds
    QVERIFY(wait.isVisible());
    wait.stopAndClose();
}

void tst_export::emptyViewOnlyWarns() {
    Fixture f;
    // Boxes stay open until answerNext, so the test can act while the warning is showing.
    f.env.boxes.holdAnswers();
    f.env.boxes.expectWarning(kNothing);
    f.exporter->toExcel();
    QCOMPARE(f.env.boxes.openTexts(), QStringList{kNothing});
    QVERIFY(!f.exporter->progressWindow());
    // A second click while the warning is open starts nothing.
    f.exportButton->click();
    QCOMPARE(f.env.boxes.shown().size(), 1);
    QVERIFY(f.env.boxes.answerNext());
    QVERIFY(!f.exporter->running());
    QVERIFY(!f.env.timers.anyRunning());
    QVERIFY(f.env.boxes.allShown());
    QCOMPARE(f.env.boxes.shown().size(), 1);
    QVERIFY(f.env.launcher.opened.isEmpty());
    QVERIFY(f.documentsFiles().isEmpty());
}

void tst_export::noToTheQuestionDoesNothing() {
    Fixture f;
    f.add(sampleRows().first());
    f.env.boxes.expectQuestion(false, kQuestion);
    // Goes through the button's clicked signal rather than calling toExcel.
    f.exportButton->click(); // the button's Click calls the export
    // Runs until the export is not running. After a no, that is at once.
    QVERIFY(f.runToTheEnd());
    QVERIFY(f.env.boxes.allShown());
    QCOMPARE(f.env.boxes.shown().size(), 1);
    QVERIFY(!f.exporter->progressWindow());
    QVERIFY(f.env.launcher.opened.isEmpty());
    QVERIFY(f.documentsFiles().isEmpty());
    QVERIFY(!f.exporter->running());
    QVERIFY(!InputHold::active());
}

void tst_export::whileTheQuestionIsOpen_data() {
    QTest::addColumn<QString>("meanwhile");
    QTest::addColumn<bool>("yes");
    QTest::addColumn<int>("written"); // rows in the workbook; -1: no workbook
    QTest::addColumn<QStringList>("boxes");
    const QStringList question{kQuestion};
    for (const bool yes : {true, false}) {
        const char *answer = yes ? "yes" : "no";
        // `written` is the number of data rows in the workbook. The fixture adds 2, and the
        // "store" case adds a third while the box is open.
        QTest::addRow("nothing, %s", answer) << "" << yes << (yes ? 2 : -1) << question;
        // The rows are read when the writing begins: as they stand then.
        QTest::addRow("a mark stored, %s", answer) << "store" << yes << (yes ? 3 : -1) << question;
        QTest::addRow("a second click, %s", answer) << "click" << yes << (yes ? 2 : -1) << question;
        // Every row is removed while the box is open. A yes then finds nothing and warns; a no
        // shows nothing more.
        QTest::addRow("every row deleted, %s", answer)
            << "empty" << yes << -1 << (yes ? QStringList{kQuestion, kNothing} : question);
        // The program is ending: nothing starts.
        QTest::addRow("abandoned, %s", answer) << "abandon" << yes << -1 << question;
    }
}

// The question's box stays open while the listed rows change, the judge
// clicks again or the program is told to end; the answer then starts the
// export on the rows as they stand, or nothing.
void tst_export::whileTheQuestionIsOpen() {
    QFETCH(QString, meanwhile);
    QFETCH(bool, yes);
    QFETCH(int, written);
    QFETCH(QStringList, boxes);
    Fixture f;
    f.add(sampleRows().at(0));
    f.add(sampleRows().at(1));
    QSignalSpy finished(f.exporter.get(), &SpreadsheetExport::finished);
    // The question stays open, so the `meanwhile` action happens before it is answered.
    f.env.boxes.holdAnswers();
    f.env.boxes.expectQuestion(yes, kQuestion);
    // The empty-view warning follows only a yes.
    if (meanwhile == "empty" && yes)
        f.env.boxes.expectWarning(kNothing);
    f.exporter->toExcel();
    QCOMPARE(f.env.boxes.openTexts(), QStringList{kQuestion});
    QVERIFY(!f.exporter->progressWindow());
    // Input is not held while the question is open, so the judge can answer it.
    QVERIFY(!InputHold::active()); // the judge answers the box
    if (meanwhile == "store")
        f.add(sampleRows().at(2));
    else if (meanwhile == "click")
        f.exportButton->click();
    else if (meanwhile == "empty")
        f.rows().removeRows(0, f.rows().rowCount());
    else if (meanwhile == "abandon")
        f.exporter->abandon();
    // Answers the held question.
    QVERIFY(f.env.boxes.answerNext());
    QVERIFY(f.runToTheEnd());
    // Lets any box raised by the answer, such as the warning, come and be answered.
    f.env.boxes.settle();
    QVERIFY(f.env.boxes.allShown());
    QCOMPARE(f.env.boxes.texts(), boxes);
    // finished is emitted once in every case: after no, after abandon and after an empty view.
    QCOMPARE(finished.count(), 1);
    QVERIFY(!f.exporter->progressWindow());
    QVERIFY(!InputHold::active());
    if (written < 0) {
        QVERIFY(f.documentsFiles().isEmpty());
        QVERIFY(f.env.launcher.opened.isEmpty());
        return;
    }
    QCOMPARE(f.documentsFiles().size(), 1);
    const QJsonObject book = readBack(f.exporter->lastWorkbook());
    QCOMPARE(book["max_row"].toInt(), written + 1);
}

void tst_export::everyExportIsANewFile() {
    Fixture f;
    f.add(sampleRows().first());
    // One question for each of the three exports.
    for (int i = 0; i < 3; ++i)
        f.env.boxes.expectQuestion(true);
    QVERIFY(f.exportAll());
    const QString first = f.exporter->lastWorkbook();
    // The clock has not moved, so the same time would give the same name, and the second workbook
    // gets " (2)".
    QVERIFY(f.exportAll()); // within the same second
    const QString second = f.exporter->lastWorkbook();
    // The clock moves on 3600 seconds, so the third name's hour is one higher and needs no suffix.
    f.env.clock.current = f.env.clock.current.addSecs(3600);
    QVERIFY(f.exportAll());
    const QString third = f.exporter->lastWorkbook();
    QCOMPARE(QFileInfo(first).fileName(), QStringLiteral("Оценки 2024-12-14 10-30-00.xlsx"));
    QCOMPARE(QFileInfo(second).fileName(), QStringLiteral("Оценки 2024-12-14 10-30-00 (2).xlsx"));
    QCOMPARE(QFileInfo(third).fileName(), QStringLiteral("Оценки 2024-12-14 11-30-00.xlsx"));
    QCOMPARE(f.env.launcher.opened, QStringList({first, second, third}));
    QCOMPARE(f.documentsFiles().size(), 3);
}

void tst_export::judgeToldWhereTheFileIsWhenNothingOpensIt() {
    Fixture f;
    f.add(sampleRows().first());
    // The launcher reports that nothing opened the file, which should bring up an information box.
    f.env.launcher.openResult = false;
    f.env.boxes.expectQuestion(true);
    f.env.boxes.expectInformation();
    QVERIFY(f.exportAll());
    QVERIFY(f.env.boxes.allShown());
    const QString path = f.exporter->lastWorkbook();
    QVERIFY(QFile::exists(path));
    // The information box names the workbook's path with native separators.
    QVERIFY2(f.env.boxes.lastText().contains(QDir::toNativeSeparators(path)),
             qPrintable(f.env.boxes.lastText()));
}

void tst_export::unwritableDocumentsFolder_data() {
    QTest::addColumn<QString>("below"); // the documents folder, relative to a regular file
    // Empty: the documents folder path is itself a regular file. "Documents": the folder would
    // have to lie under that file.
    QTest::addRow("the folder is a file") << QString();
    QTest::addRow("a file in the way") << QStringLiteral("Documents");
}

void tst_export::unwritableDocumentsFolder() {
    QFETCH(QString, below);
    Fixture f;
    f.window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&f.window));
    const QString blocker = f.env.path(QStringLiteral("blocker"));
    QFile file(blocker);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();
    const QString folder = below.isEmpty() ? blocker : blocker + QLatin1Char('/') + below;
    // Replaces the fixture's exporter with one aimed at the blocked folder.
    f.exporter = f.exportTo(folder);
    f.add(sampleRows().first());

    f.env.boxes.expectQuestion(true);
    // The expected critical text: the path-not-found number, then the folder in native form.
    const QString message = QStringLiteral("Ошибка %1.Путь не найден: %2")
                                .arg(kPathNotFoundError)
                                .arg(QDir::toNativeSeparators(folder));
    f.env.boxes.expectCritical(message);
    f.env.boxes.holdAnswers();
    f.exporter->toExcel();
    QVERIFY(f.env.boxes.answerNext()); // Yes
    // Fires steps until the error box opens; the failure comes from a step, not from the click.
    while (f.env.boxes.openBoxes() == 0)
        QVERIFY(f.env.timers.fire());
    // While the message is open: the progress window stays, the judge's input is not held.
    QCOMPARE(f.env.boxes.openTexts(), QStringList{message});
    QVERIFY(f.exporter->progressWindow() != nullptr);
    QVERIFY(!InputHold::active()); // the judge can answer it
    QVERIFY(f.exporter->running());
    QVERIFY(f.env.boxes.answerNext());
    // Answering the error box ends the export.
    QVERIFY(!f.exporter->running());
    QVERIFY(f.env.boxes.allShown());
    QVERIFY(!f.exporter->progressWindow());
    QVERIFY(f.exporter->lastWorkbook().isEmpty());
    QVERIFY(f.env.launcher.opened.isEmpty());
    // Nothing but the blocker is left in the environment folder: no folder was created and no file
    // was written.
    QCOMPARE(QDir(f.env.folder.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::Hidden),
             QStringList{QStringLiteral("blocker")});
    QVERIFY(f.window.isVisible());
    // Focus returns to the judge's window after the boxes and the progress window close.
    QTRY_COMPARE(QApplication::activeWindow(), &f.window);
}

void tst_export::failedWriteLeavesNothingBehind() {
    Fixture f;
    f.add(sampleRows().at(1));
    f.add(sampleRows().first());
    // While the rows are written, another file takes the workbook's name:
    // the finished workbook cannot be given it, and the export fails.
    const QString name = QDir(f.documents).filePath(exportFileName(f.env.clock.now(), 1));
    const QMetaObject::Connection blocking =
        connect(f.exporter.get(), &SpreadsheetExport::rowExported, this, [&](int row, int) {
            // Only after the first of the two rows, so the name is taken while the export is under
            // way.
            if (row != 1)
                return;
            QFile blocker(name);
            QVERIFY(blocker.open(QIODevice::WriteOnly));
            blocker.write("taken");
        });
    f.env.boxes.expectQuestion(true);
    f.env.boxes.expectCritical(QStringLiteral("Ошибка ") + QString::number(kFileAccessError) +
                               QStringLiteral(".Не удалось сохранить файл ") +
                               QDir::toNativeSeparators(name));
    QVERIFY(f.exportAll());
    // Disconnects so the second export below is not blocked again.
    disconnect(blocking);
    QVERIFY(f.env.boxes.allShown());
    // Only the other file is left: no temporary and no partial workbook from the export.
    QCOMPARE(f.documentsFiles(), QStringList{QFileInfo(name).fileName()}); // nothing of the export's own
    // The other file still holds its 5 bytes ("taken"), so the export did not overwrite it.
    QCOMPARE(QFile(name).size(), 5);
    QVERIFY(f.env.launcher.opened.isEmpty());
    QVERIFY(!f.exporter->progressWindow());

    // The next export goes through as usual.
    QVERIFY(QFile::remove(name));
    f.env.boxes.expectQuestion(true);
    QVERIFY(f.exportAll());
    QVERIFY(QFile::exists(f.exporter->lastWorkbook()));
}

// Creates the application object and runs each private slot as a test.
QTEST_MAIN(tst_export)
#include "tst_export.moc"
