// The practice server's side of the link without any socket: what it
// recognises in a workstation's stream whatever the reads were, the athletes'
// list file, and the marks' table.

#include "judging/Catalogue.h"
#include "platform/AppError.h"
#include "platform/Windows1251.h"
#include "practice/Athletes.h"
#include "practice/ClientReader.h"
#include "practice/MarksTable.h"
#include "practice/MarksWorkbook.h"
#include "practice/ScriptRunner.h"
#include "practice/Sports.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

using namespace velmora;
using namespace velmora::practice;

namespace {

// A message as one line: "keep", "closing", "mark <index>|<mark>|<judge>|<athlete>|<workstation>",
// "msg <text>", "chief <text>", "garbage <text>".
QString describe(const ClientMessage &m) {
    switch (m.kind) {
    case ClientKind::KeepAlive:
        return QStringLiteral("keep");
    case ClientKind::Closing:
        return QStringLiteral("closing");
    case ClientKind::Mark:
        return QStringLiteral("mark %1|%2|%3|%4|%5")
            .arg(m.mark.workstationIndex)
            .arg(m.mark.mark, m.mark.judge, m.mark.athlete, m.mark.workstation);
    case ClientKind::ToSecretary:
        return QStringLiteral("msg ") + m.text;
    case ClientKind::ToChiefJudge:
        return QStringLiteral("chief ") + m.text;
    case ClientKind::Garbage:
        return QStringLiteral("garbage ") + m.text;
    }
    return {};
}

// The form a workstation sends: mark index 6, then mark, judge, athlete and workstation, each
// followed by a bar, the last bar included.
const QString kMark = QStringLiteral("mark6|9,50|Соколова Елена|Волкова Дарья|E1|");
// What describe gives for kMark: the index is set apart by a space and the trailing bar is gone.
const QString kMarkSeen = QStringLiteral("mark 6|9,50|Соколова Елена|Волкова Дарья|E1");
// A message's header to the secretary, ending in two carriage returns; the judge's text follows it
// in the message rows.
const QString kHead = QStringLiteral("Сообщение от Соколова Елена E1:\r\r");

} // namespace

class TestPracticeProtocol : public QObject {
    Q_OBJECT
private slots:
    void readsOfAWorkstation_data();
    void readsOfAWorkstation();
    void aFloodIsNotHeld();
    void athletesFile_data();
    void athletesFile();
    void marksTable();
    void marksWorkbook();
    void sportsAreTheWorkstationsOwn();
    void scripts_data();
    void scripts();
};

// Each row feeds its reads, in order, to one reader, so a row checks only where the cuts fall and
// how messages run into one another.
void TestPracticeProtocol::readsOfAWorkstation_data() {
    QTest::addColumn<QStringList>("reads");
    // What the reads complete, then "(release)" and what the held text gives once its time is out.
    QTest::addColumn<QStringList>("seen");

    QTest::addRow("keep-alive") << QStringList{"NoReplay"} << QStringList{"keep"};
    QTest::addRow("keep-alive and mark merged")
        << QStringList{"NoReplay" + kMark} << QStringList{"keep", kMarkSeen};
    QTest::addRow("two marks and keep-alives merged")
        << QStringList{"NoReplay" + kMark + "NoReplaymark0|8|J|A|D1D2|"}
        << QStringList{"keep", kMarkSeen, "keep", "mark 0|8|J|A|D1D2"};
    // The first read ends inside the mark's value "9,5"; the second completes the mark and then
    // brings a keep-alive.
    QTest::addRow("mark cut in its fields")
        << QStringList{"mark6|9,5", "0|Соколова Елена|Волкова Дарья|E1|NoReplay"}
        << QStringList{kMarkSeen, "keep"};
    // chopped(1) drops the final bar, so the mark is complete only when the lone "|" comes; the
    // row expects no "(release)", so the mark is given out at that read.
    QTest::addRow("mark cut before its last bar")
        << QStringList{kMark.chopped(1), "|"} << QStringList{kMarkSeen};
    // Each keyword is split between reads: "NoRe"+"play", "mar"+"k1" and "Cance"+"led", with the
    // index "12" itself split as "k1" and "2".
    QTest::addRow("keywords cut anywhere")
        << QStringList{"NoRe", "playmar", "k1", "2|8|J|A|D1D2|Cance", "led"}
        << QStringList{"keep", "mark 12|8|J|A|D1D2", "closing"};
    // One read per character, the hardest cutting of "NoReplay" followed by kMark.
    QTest::addRow("byte by byte") << [] {
        QStringList reads;
        for (QChar c : QString("NoReplay" + kMark))
            reads << QString(c);
        return reads;
    }() << QStringList{"keep", kMarkSeen};
    // All five fields empty still make a mark, read as index 0 and four empty texts, and describe
    // joins them as "mark 0||||".
    QTest::addRow("empty fields") << QStringList{"mark0|||||"} << QStringList{"mark 0||||"};
    // A message's text runs until the next keyword, here the keep-alive that opens the second
    // read.
    QTest::addRow("message then keep-alive") << QStringList{"msg" + kHead + "Нет связи с табло", "NoReplay"}
                                             << QStringList{"msg " + kHead + "Нет связи с табло", "keep"};
    // Nothing follows the text to end it, so the reader holds it across both reads and gives it
    // out only on release.
    QTest::addRow("message in two reads") << QStringList{"msg" + kHead + "Нет связи", " с табло"}
                                          << QStringList{"(release)", "msg " + kHead + "Нет связи с табло"};
    QTest::addRow("message to the chief judge merged with a mark")
        << QStringList{"MailToMain" + kHead + "Прошу перерыв" + kMark}
        << QStringList{"chief " + kHead + "Прошу перерыв", kMarkSeen};
    // "msg", "get", a "mark" that does not go on as a mark, and a cut "NoRe" all end no text, so
    // the whole text is held until release.
    QTest::addRow("weak keywords stay inside a text")
        << QStringList{"msg" + kHead + "msg get mark в тексте|1|NoRe"}
        << QStringList{"(release)", "msg " + kHead + "msg get mark в тексте|1|NoRe"};
    // "msg" right before a keep-alive gives a message with empty text.
    QTest::addRow("empty message") << QStringList{"msgNoReplay"} << QStringList{"msg ", "keep"};
    // Text that begins with no keyword is given as garbage up to the next keyword, control bytes
    // and line breaks included.
    QTest::addRow("garbage before a keep-alive") << QStringList{"GET / HTTP/1.0\r\n\x01\x02NoReplay"}
                                                 << QStringList{"garbage GET / HTTP/1.0\r\n\x01\x02", "keep"};
    // A non-numeric index means it is no mark, so everything up to the keep-alive, the trailing
    // bar too, is garbage.
    QTest::addRow("what looks like a mark but is not")
        << QStringList{"markX|1|2|3|4|NoReplay"} << QStringList{"garbage markX|1|2|3|4|", "keep"};
    // A keep-alive inside a mark's fields ends it as garbage before the keep-alive is read.
    QTest::addRow("mark cut short by a keep-alive")
        << QStringList{"mark6|9,5NoReplay"} << QStringList{"garbage mark6|9,5", "keep"};
    QTest::addRow("mark that never ends")
        << QStringList{"mark6|9,50|Соколова"} << QStringList{"(release)", "garbage mark6|9,50|Соколова"};
    // The first read gives only "zzz" as garbage and holds "NoRep" until the next read completes
    // the keep-alive.
    QTest::addRow("garbage ending in a keyword's beginning")
        << QStringList{"zzzNoRep", "lay"} << QStringList{"garbage zzz", "keep"};
    // Only strong evidence begins a message inside passed-over text, whatever the reads were.
    QTest::addRow("a weak keyword inside garbage, cut before it")
        << QStringList{"xyzm", "sg привет", "NoReplay"} << QStringList{"garbage xyzmsg привет", "keep"};
    QTest::addRow("a strong keyword inside garbage, cut inside it")
        << QStringList{"xyzMai", "lToMainСообщение от", "NoReplay"}
        << QStringList{"garbage xyz", "chief Сообщение от", "keep"};
    // A weak keyword at the start of a read that follows garbage still counts as garbage; the
    // joining below turns the two pieces into one line.
    QTest::addRow("garbage, then a weak keyword in the next read")
        << QStringList{"xyz", "msg привет", "NoReplay"} << QStringList{"garbage xyzmsg привет", "keep"};
    // A complete mark at the start of the next read ends the garbage before it.
    QTest::addRow("garbage then a mark in the next read")
        << QStringList{"\x7f\x05", kMark} << QStringList{"garbage \x7f\x05", kMarkSeen};
    QTest::addRow("closing") << QStringList{"NoReplayCanceled"} << QStringList{"keep", "closing"};
}

// Each read is encoded to Windows-1251 and decoded again before the reader sees it, so any
// character outside that code page would show up as a difference.
void TestPracticeProtocol::readsOfAWorkstation() {
    QFETCH(QStringList, reads);
    QFETCH(QStringList, seen);
    ClientReader reader;
    QStringList got;
    for (const QString &read : std::as_const(reads)) {
        // As the bytes come off the wire.
        for (const ClientMessage &m : reader.take(cp1251::decode(cp1251::encode(read))))
            got << describe(m);
    }
    // release gives out what is still held, as when its time is out.
    const QList<ClientMessage> released = reader.release();
    // The marker goes in only when something was released, so rows that expect nothing held list
    // no "(release)".
    if (!released.isEmpty())
        got << QStringLiteral("(release)");
    for (const ClientMessage &m : released)
        got << describe(m);
    // Passed-over text that a later read continues comes in pieces; join them for the comparison.
    QStringList joined;
    for (const QString &line : std::as_const(got)) {
        // mid(8) drops the 8-character prefix "garbage ", so "garbage xyz" and then "garbage msg
        // привет" become "garbage xyzmsg привет".
        if (!joined.isEmpty() && joined.last().startsWith("garbage ") && line.startsWith("garbage "))
            joined.last() += line.mid(8);
        else
            joined << line;
    }
    QCOMPARE(joined, seen);
    // After release nothing may stay held, whatever the row.
    QVERIFY(!reader.holding());
}

void TestPracticeProtocol::aFloodIsNotHeld() {
    ClientReader reader;
    // A mark that never ends and goes on past the most that is held.
    QList<ClientMessage> seen = reader.take(QStringLiteral("mark1|") + QString(ClientReader::kMostHeld, 'x'));
    // The read is 6 + kMostHeld characters, more than is held, so it comes out at once as a single
    // garbage message and not as a mark held open.
    QCOMPARE(seen.size(), 1);
    QCOMPARE(seen.first().kind, ClientKind::Garbage);
    QVERIFY(!reader.holding());
    // The reader starts clean again: the next keep-alive is read as usual and not stuck to the
    // dropped text.
    seen = reader.take(QStringLiteral("NoReplay"));
    QCOMPARE(seen.size(), 1);
    QCOMPARE(seen.first().kind, ClientKind::KeepAlive);
}

// Each row gives the file's raw bytes, the accepted athletes as name|sport index|group, the
// skipped rows as line: reason, and whether the bytes were read as Windows-1251.
void TestPracticeProtocol::athletesFile_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QStringList>("athletes"); // name|sport|group
    QTest::addColumn<QStringList>("skipped");  // line: reason
    QTest::addColumn<bool>("windows1251");

    // Header line, spaces around fields, a blank line and a sport given by its number, in one
    // file.
    const QString good = QStringLiteral("Имя;Вид;Группа\r\n"
                                        "Волкова Дарья;Художественная гимнастика;Юниоры\r\n"
                                        "Орлов Пётр;спортивная аэробика ; Мужчины \r\n"
                                        "\r\n"
                                        "Ким Анна;6;Дети\r\n");
    // "Художественная гимнастика" becomes 0, "спортивная аэробика " becomes 4 despite its case and
    // trailing space, " Мужчины " is trimmed, and "6" is taken as an index; the header and the
    // blank line are neither athletes nor skipped rows.
    const QStringList three{"Волкова Дарья|0|Юниоры", "Орлов Пётр|4|Мужчины", "Ким Анна|6|Дети"};
    QTest::addRow("UTF-8") << good.toUtf8() << three << QStringList{} << false;
    QTest::addRow("UTF-8 with its mark")
        << QByteArray("\xEF\xBB\xBF" + good.toUtf8()) << three << QStringList{} << false;
    // "ё" is outside the code page's Russian block, so the table's own upper half is read.
    QTest::addRow("Windows-1251") << cp1251::encode(good) << three << QStringList{} << true;
    // A single line counts as the header whatever its words, giving no athletes and no skipped
    // rows.
    QTest::addRow("header only") << QByteArray("name;sport;group") << QStringList{} << QStringList{} << false;
    // A quoted field keeps its ";" and a doubled quote becomes one, so the group reads Группа "А".
    QTest::addRow("quoted fields") << QStringLiteral("a;b;c\n\"Ли; Мэй\";0;\"Группа \"\"А\"\"\"\n").toUtf8()
                                   << QStringList{"Ли; Мэй|0|Группа \"А\""} << QStringList{} << false;
    QTest::addRow("bad rows named and skipped")
        << QStringLiteral("Имя;Вид;Группа\n"
                          "Волкова Дарья;0;Юниоры\n"
                          "Без группы;0\n"
                          ";0;Юниоры\n"
                          "Орлов Пётр;Футбол;Мужчины\n"
                          "Ким|Анна;6;Дети\n"
                          "Ким Анна;6;Дети|2\n"
                          "Ли Мэй;7;Дети\n"
                          "Ким Анна;6;Дети\n")
               .toUtf8()
        << QStringList{"Волкова Дарья|0|Юниоры", "Ким Анна|6|Дети"}
        << QStringList{"3: нужно три поля через «;»: имя, вид спорта, группа",
                       "4: не указано имя спортсмена",
                       "5: неизвестный вид спорта «Футбол»",
                       "6: знак «|» недопустим в имени и группе",
                       "7: знак «|» недопустим в имени и группе",
                       "8: неизвестный вид спорта «7»"}
        << false;
}

void TestPracticeProtocol::athletesFile() {
    QFETCH(QByteArray, bytes);
    QFETCH(QStringList, athletes);
    QFETCH(QStringList, skipped);
    QFETCH(bool, windows1251);
    const AthletesFile file = readAthletesFile(bytes);
    QStringList gotAthletes;
    // requestFields joins an athlete's three fields with bars, the same way they appear after
    // "member" in a request, so a bar inside a name or group could not be told apart.
    for (const Athlete &a : file.athletes)
        gotAthletes << requestFields(a);
    QStringList gotSkipped;
    for (const SkippedRow &row : file.skipped)
        gotSkipped << QString::number(row.line) + QStringLiteral(": ") + row.reason;
    QCOMPARE(gotAthletes, athletes);
    QCOMPARE(gotSkipped, skipped);
    QCOMPARE(file.windows1251, windows1251);
}

// Cells are keyed by athlete and workstation; add takes athlete, workstation, judge, mark, time
// and connection id and says whether the cell is new, a copy or a change.
void TestPracticeProtocol::marksTable() {
    MarksTable table;
    const QDateTime t0(QDate(2026, 3, 1), QTime(10, 0));
    const QDateTime t1 = t0.addSecs(5);
    QCOMPARE(table.add("Волкова", "E1", "Соколова", "9,50", t0, 1), MarkOutcome::New);
    QCOMPARE(table.add("Волкова", "E2", "Орлова", "9,00", t0, 2), MarkOutcome::New);
    // The same mark again after a resend, on a new connection: counted once.
    QCOMPARE(table.add("Волкова", "E1", "Соколова", "9,50", t1, 3), MarkOutcome::Duplicate);
    // markCount counts cells, 2 here, while the resend only adds to duplicateCount.
    QCOMPARE(table.markCount(), 2);
    QCOMPARE(table.duplicateCount(), 1);
    const MarkCell *cell = table.cell("Волкова", "E1");
    QVERIFY(cell);
    // A copy raises the cell's count to 2 and keeps the first time t0, but the cell now names
    // connection 3, the last one to send it.
    QCOMPARE(cell->copies, 2);
    QCOMPARE(cell->at, t0);
    QCOMPARE(cell->client, 3);
    // Another judge's same mark on that workstation is not a copy.
    QCOMPARE(table.add("Волкова", "E1", "Петров", "9,50", t1, 3), MarkOutcome::Changed);
    // Another mark replaces it and keeps the earlier one.
    QCOMPARE(table.add("Волкова", "E1", "Петров", "8,00", t1, 3), MarkOutcome::Changed);
    cell = table.cell("Волкова", "E1");
    QCOMPARE(cell->mark, QStringLiteral("8,00"));
    QCOMPARE(cell->judge, QStringLiteral("Петров"));
    // Both replaced marks are kept in order, Соколова's 9,50 and then Петров's own 9,50, while
    // copies go back to 1 and the time moves to t1.
    QCOMPARE(cell->earlier, (QStringList{"9,50", "9,50"}));
    QCOMPARE(cell->copies, 1);
    QCOMPARE(cell->at, t1);
    QCOMPARE(table.add("Орлов", "E2", "Орлова", "7,00", t1, 2), MarkOutcome::New);
    QCOMPARE(table.athletes(), (QStringList{"Волкова", "Орлов"}));
    QCOMPARE(table.workstations(), (QStringList{"E1", "E2"}));
    QCOMPARE(table.markCount(), 3);
    // Only pairs that got a mark have a cell: Орлов was marked only at E2, and an unknown athlete
    // or workstation also gives null.
    QVERIFY(!table.cell("Орлов", "E1"));
    QVERIFY(!table.cell("Никто", "E1"));
    QVERIFY(!table.cell("Орлов", "E9"));
}

void TestPracticeProtocol::sportsAreTheWorkstationsOwn() {
    // The list of sports is the judging catalogue's, so indices here match what workstations use.
    QCOMPARE(sportNames(), catalogue::sports());
    // Names are matched after trimming and without regard to case, and a number is read as an
    // index; "-1", "7", an empty text and an unknown name all give -1.
    QCOMPARE(sportIndexOf(QStringLiteral("  ОФП/СФП ")), 6);
    QCOMPARE(sportIndexOf(QStringLiteral("эстетическая гимнастика")), 3);
    QCOMPARE(sportIndexOf(QStringLiteral("0")), 0);
    QCOMPARE(sportIndexOf(QStringLiteral("-1")), -1);
    QCOMPARE(sportIndexOf(QStringLiteral("7")), -1);
    QCOMPARE(sportIndexOf(QString()), -1);
    QCOMPARE(sportIndexOf(QStringLiteral("Футбол")), -1);
}

// Each row is a script's text, its steps as kind:number:text, and the error, which is empty when
// the script parses.
void TestPracticeProtocol::scripts_data() {
    QTest::addColumn<QString>("text");
    // Each step as kind:number:text, or the error.
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QString>("error");
    using K = ScriptStep::Kind;
    auto step = [](K kind, int number, const QString &text = QString()) {
        return QStringLiteral("%1:%2:%3").arg(int(kind)).arg(number).arg(text);
    };
    // Comments and blank lines are skipped and spaces around a line trimmed; a step without a
    // number gets 0, "auto on" gives 1, "athletes" is joined to the script's folder, and "athlete"
    // keeps its text for later checking.
    QTest::addRow("every step") << QStringLiteral("# a practice\n"
                                                  "listen 10001\n"
                                                  "\n"
                                                  "answer late 2000\n"
                                                  "answer none\n"
                                                  "athlete Ким Анна; ОФП/СФП ;Дети\n"
                                                  "athletes list.csv\n"
                                                  "  wait-clients 3  \n"
                                                  "request\n"
                                                  "wait-marks\n"
                                                  "wait-marks 2\n"
                                                  "auto on\n"
                                                  "wait 500\n"
                                                  "message Перерыв 10 минут\n"
                                                  "stop")
                                << QStringList{step(K::Listen, 10001),
                                               step(K::Answer, 2000, "late"),
                                               step(K::Answer, 0, "none"),
                                               step(K::Athlete, 0, "Ким Анна; ОФП/СФП ;Дети"),
                                               step(K::AthletesFile, 0, "/practice/list.csv"),
                                               step(K::WaitClients, 3),
                                               step(K::Request, 0),
                                               step(K::WaitMarks, 0),
                                               step(K::WaitMarks, 2),
                                               step(K::Automatic, 1),
                                               step(K::Wait, 500),
                                               step(K::Message, 0, "Перерыв 10 минут"),
                                               step(K::Stop, 0)}
                                << QString();
    // A bad line anywhere throws away every step, the good "listen 0" too, and the error names the
    // line.
    QTest::addRow("unknown step") << QStringLiteral("listen 0\nrequest all\n") << QStringList{}
                                  << QStringLiteral("line 2: unknown step \"request all\"");
    // 70000 is past the largest port, 65535, and is reported as an unknown step, not as a bad
    // number.
    QTest::addRow("port out of range") << QStringLiteral("listen 70000") << QStringList{}
                                       << QStringLiteral("line 1: unknown step \"listen 70000\"");
    QTest::addRow("late without its delay") << QStringLiteral("answer late") << QStringList{}
                                            << QStringLiteral("line 1: answer ok | no | late MS | none");
    QTest::addRow("answer with a delay it does not take")
        << QStringLiteral("answer ok 5") << QStringList{}
        << QStringLiteral("line 1: answer ok | no | late MS | none");
    // The athlete's sport is checked while parsing, with the same wording as the athletes file.
    QTest::addRow("athlete of an unknown sport") << QStringLiteral("athlete А;Футбол;Б") << QStringList{}
                                                 << QStringLiteral("line 1: неизвестный вид спорта");
    QTest::addRow("athlete without a group") << QStringLiteral("\nathlete А;0") << QStringList{}
                                             << QStringLiteral("line 2: athlete NAME;SPORT;GROUP");
    QTest::addRow("no clients to wait for") << QStringLiteral("wait-clients 0") << QStringList{}
                                            << QStringLiteral("line 1: unknown step \"wait-clients 0\"");
}

// parseScript gets "/practice" as the folder, which is why "list.csv" came out as
// "/practice/list.csv".
void TestPracticeProtocol::scripts() {
    QFETCH(QString, text);
    QFETCH(QStringList, steps);
    QFETCH(QString, error);
    const Script script = parseScript(text, QStringLiteral("/practice"));
    QStringList got;
    for (const ScriptStep &s : script.steps)
        got << QStringLiteral("%1:%2:%3").arg(int(s.kind)).arg(s.number).arg(s.text);
    QCOMPARE(got, steps);
    QCOMPARE(script.error, error);
}

void TestPracticeProtocol::marksWorkbook() {
    MarksTable table;
    const QDateTime at(QDate(2026, 3, 1), QTime(10, 0));
    table.add("Волкова Дарья", "E1", "Соколова Елена", "9,50", at, 1);
    table.add("Волкова Дарья", "E2", "Орлова Ирина", "8,75", at, 2);
    table.add("Гость", "E2", "Орлова Ирина", "7,00", at, 2);
    // An athlete is given as name, sport index and group; "Гость" is left out on purpose, to be a
    // mark with no athlete.
    const QList<Athlete> athletes = {{"Волкова Дарья", 0, "Юниоры"}};
    QTemporaryDir folder;
    const QString path = folder.filePath("Оценки.xlsx");
    saveMarksWorkbook(table, athletes, path);
    // The file is read back by Python's openpyxl, found through VELMORA_PYTHON3; the script prints
    // the active sheet's title and then each row tab-separated, with empty cells as empty text.
    QProcess reader;
    reader.start(QStringLiteral(VELMORA_PYTHON3),
                 {"-c",
                  "import openpyxl,sys\n"
                  "ws = openpyxl.load_workbook(sys.argv[1]).active\n"
                  "print(ws.title)\n"
                  "for row in ws.iter_rows(values_only=True):\n"
                  "    print('\\t'.join('' if v is None else str(v) for v in row))\n",
                  path});
    QVERIFY(reader.waitForFinished(30000));
    // A failing reader, such as one without openpyxl, skips the test and does not fail it, with
    // the reader's error as the reason.
    if (reader.exitCode() != 0)
        QSKIP(qPrintable("no workbook reader: " + QString::fromUtf8(reader.readAllStandardError())));
    const QStringList lines =
        QString::fromUtf8(reader.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
    // Each workstation gets a mark column and a "<workstation>: судья" column; the guest's row has
    // an empty group and empty E1 cells because it was marked only at E2.
    QCOMPARE(lines, (QStringList{"Оценки", "Спортсмен\tГруппа\tE1\tE1: судья\tE2\tE2: судья",
                                 "Волкова Дарья\tЮниоры\t9,50\tСоколова Елена\t8,75\tОрлова Ирина",
                                 "Гость\t\t\t\t7,00\tОрлова Ирина"}));
    // A folder that cannot be written: told, nothing left behind.
    QVERIFY_THROWS_EXCEPTION(AppError, saveMarksWorkbook(table, athletes, "/nonexistent/folder/Оценки.xlsx"));
}

// The tests need an event loop but no GUI.
QTEST_GUILESS_MAIN(TestPracticeProtocol)
#include "tst_practice_protocol.moc"
