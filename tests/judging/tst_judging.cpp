/*
 * Exercises the judging part of the client window without a server: the sport and workstation
 * catalogue and how it fills the lists and the workstation label, the workstation choice, the
 * normalisation of a keyed mark with its over-100 question, the typing filter, keypad and focus
 * hooks of the mark box, and the copy and paste buttons. Each test builds a Fixture, which puts a
 * frmClient and a Judging over the fake message boxes of TestEnvironment and connects the window's
 * signals to the judging handlers. Questions are answered through those boxes: a test queues each
 * answer with expectQuestion before the run. After holdAnswers a question stays open until
 * answerNext or settle answers it, which lets a test change the mark while the question is open.
 */
#include "TestEnvironment.h"
#include "form/frmClient.h"
#include "judging/Catalogue.h"
#include "judging/Judging.h"
#include "judging/MarkRules.h"
#include "values/PromptLine.h"
#include "values/WindowPages.h"
#include "workstation/WindowControls.h"

#include <QApplication>
#include <QClipboard>
#include <QInputMethodEvent>
#include <QSignalSpy>
#include <QTest>

using namespace velmora;
using velmora::test::TestEnvironment;

namespace {

const QString kWaiting = QStringLiteral("Ожидание запроса оценок");
// The prompt expected once a workstation is chosen after a request came.
const QString kEnterMark = QStringLiteral("Введите и отправьте оценку");

// A main window with the judging handlers around fake services, wired to the
// window's events as the workstation wires them.
struct Fixture {
    TestEnvironment env;
    frmClient form;
    // Forwards every prompt text to the form; declared after form, which it reaches through this.
    PromptLine prompt{[this](const QString &text) { form.setPrompt(text); }};
    // Declared last, since it takes the form's controls, the prompt and the fake boxes, all built
    // before it.
    Judging judging{judgingControlsOf(form), prompt, env.boxes};

    Fixture() {
        QObject::connect(&form, &frmClient::sportChosen, &judging, &Judging::FillJudges);
        QObject::connect(&form, &frmClient::workstationChosen, &judging, &Judging::showChosenWorkstation);
        // The focus hook runs the normalisation with no continuation.
        QObject::connect(&form, &frmClient::markHookFocused, &judging, [this] { judging.FormatSendText(); });
    }

    // The sport list as the start sequence fills it.
    void fillSports() {
        form.Combo2->addItems(catalogue::sports());
        form.setListIndex(form.Combo2, 0);
    }
    // The judge keys a mark into the mark box (the box reports it as typed).
    void keyMark(const QString &text) {
        form.txtSend->setText(text);
        // QLineEdit::setText never emits textEdited, so the signal is sent by hand for the mark
        // entry to take the text as typed.
        emit form.txtSend->textEdited(text);
    }
    void chooseWorkstation(int sport, int workstation) {
        form.setListIndex(form.Combo2, sport);
        form.setListIndex(form.Combo1, workstation);
    }
    // Runs the normalisation on a keyed text and returns the box once it is
    // done (its question answered).
    QString format(const QString &keyed) {
        keyMark(keyed);
        normalise();
        return form.txtSend->text();
    }
    // Runs the normalisation; true once it is done.
    bool normalise() {
        bool done = false;
        // The continuation runs only once the normalisation has finished, question included.
        judging.FormatSendText([&done] { done = true; });
        // Answers any question still open with the answer queued for it, so done can turn true.
        env.boxes.settle();
        return done;
    }
    void typeText(const QString &text) {
        for (QChar c : text) {
            // Key code 0 with the character as the event's text, so the box's handling sees the
            // typed text rather than a known key.
            QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
            QApplication::sendEvent(form.txtSend, &press);
            QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(c));
            QApplication::sendEvent(form.txtSend, &release);
        }
    }
    bool showActive() {
        form.show();
        form.activateWindow();
        // The focus and Enter tests depend on this window being active, so they check the result.
        return QTest::qWaitForWindowActive(&form);
    }
};

QString codePoints(const QString &text) {
    QStringList hex;
    for (QChar c : text)
        hex << QStringLiteral("%1").arg(c.unicode(), 4, 16, QLatin1Char('0')).toUpper();
    return hex.join(QLatin1Char(' '));
}

} // namespace

// QTest runs the private slots in the order declared; each _data slot feeds the test of the same
// name.
class tst_Judging : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();

    // Catalogue
    void catalogueEntries_data();
    void catalogueEntries();
    void catalogueLetters_data();
    void catalogueLetters();
    void catalogueScripts();
    void labelPointSize_data();
    void labelPointSize();

    // Workstation choice
    void fillJudgesClearsTheChoice_data();
    void fillJudgesClearsTheChoice();
    void fillJudgesWithoutSport();
    void choosingWorkstation_data();
    void choosingWorkstation();
    void judgeChoosesWorkstation();
    void restoredChoice();

    // Mark normalisation
    void markNormalisation_data();
    void markNormalisation();
    void secondRun_data();
    void secondRun();
    void questionTextAndKind();
    void answerAppliesToTheBoxAsItStands_data();
    void answerAppliesToTheBoxAsItStands();
    void noStackedQuestion();
    void valueGreaterThan10_data();
    void valueGreaterThan10();
    void overflowingDigits();

    // Keypad, typing filter, focus hooks
    void keypad_data();
    void keypad();
    void typingFilterRule_data();
    void typingFilterRule();
    void typingIntoMarkBox_data();
    void typingIntoMarkBox();
    void composedInput();
    void editingKeysStillWork();
    void clipboardShortcuts();
    void enterKey_data();
    void enterKey();
    void focusHooks();
    void pressThatBringsTheQuestion_data();
    void pressThatBringsTheQuestion();
    void returnFromMessageBoxDoesNotRerun();

    // Copy and paste buttons
    void copyPasteButtons_data();
    void copyPasteButtons();
    void pasteEmptyClipboard();
};

void tst_Judging::initTestCase() {
    // Without a clipboard initTestCase fails and none of the tests run.
    QVERIFY(QGuiApplication::clipboard());
}

// ---- Catalogue ----------------------------------------------------------------

void tst_Judging::catalogueEntries_data() {
    QTest::addColumn<int>("sport");
    QTest::addColumn<QString>("sportName");
    QTest::addColumn<QStringList>("entries");

    // Each row gives the sport's index, its name in the sport list and its workstations in list
    // order.
    QTest::addRow("0 rhythmic") << 0 << QStringLiteral("Художественная гимнастика")
                                << QStringList{
                                       "DB1DB2", "DA1DA2 (DB3DB4)", "A1", "A2", "A3", "A4", "E1", "E2", "E3",
                                       "E4",     "C (сбавка)"};
    QTest::addRow("1 artistic FIG") << 1 << QStringLiteral("Спортивная гимнастика (Правила FIG)")
                                    << QStringList{"D1D2", "E1", "E2", "E3", "E4", "Сбавка"};
    QTest::addRow("2 artistic school") << 2 << QStringLiteral("Спортивная гимнастика (Правила ДЮСШ)")
                                       << QStringList{"D1", "D2", "E1", "E2", "E3", "Сбавка"};
    QTest::addRow("3 aesthetic") << 3 << QStringLiteral("Эстетическая гимнастика")
                                 << QStringList{
                                        "ТЦ 1",   "ТЦ 2",   "ТЦ 3",   "ТЦ 4",   "ТЦ Сбавка",   "ТЦ Бонус",
                                        "АЦ-А 1", "АЦ-А 2", "АЦ-А 3", "АЦ-А 4", "АЦ-А Сбавка", "АЦ-А Бонус",
                                        "АЦ-В 1", "АЦ-В 2", "АЦ-В 3", "АЦ-В 4", "АЦ-В Сбавка", "АЦ-В Бонус",
                                        "ИСП 1",  "ИСП 2",  "ИСП 3",  "ИСП 4",  "ИСП Сбавка",  "ИСП Бонус"};
    QTest::addRow("4 aerobics") << 4 << QStringLiteral("Спортивная Аэробика")
                                << QStringList{"E1",   "E2",        "E3",         "E4",      "E5", "E6",
                                               "A1",   "A2",        "A3",         "A4",      "A5", "A6",
                                               "D1D2", "Сбавка DD", "Сбавка CJP", "Сбавка L"};
    QTest::addRow("5 kata") << 5 << QStringLiteral("Киокусинкай ката")
                            << QStringList{"Рефери", "Судья 1", "Судья 2", "Судья 3", "Судья 4"};
    QTest::addRow("6 fitness tests") << 6 << QStringLiteral("ОФП/СФП")
                                     << QStringList{"Упражнение1",  "Упражнение2",  "Упражнение3",
                                                    "Упражнение4",  "Упражнение5",  "Упражнение6",
                                                    "Упражнение7",  "Упражнение8",  "Упражнение9",
                                                    "Упражнение10", "Упражнение11", "Упражнение12",
                                                    "Упражнение13", "Упражнение14", "Упражнение15"};
}

void tst_Judging::catalogueEntries() {
    QFETCH(int, sport);
    QFETCH(QString, sportName);
    QFETCH(QStringList, entries);

    // The sport list's length matches kSportCount, and each row's index names its sport.
    QCOMPARE(catalogue::sports().size(), catalogue::kSportCount);
    QCOMPARE(catalogue::sports().at(sport), sportName);
    QCOMPARE(catalogue::workstations(sport), entries);

    // The same list reaches Combo1 when the sport is chosen.
    Fixture f;
    f.fillSports();
    f.form.setListIndex(f.form.Combo2, sport);
    QStringList shown;
    for (int i = 0; i < f.form.Combo1->count(); ++i)
        shown << f.form.Combo1->itemText(i);
    QCOMPARE(shown, entries);
}

void tst_Judging::catalogueLetters_data() {
    QTest::addColumn<int>("sport");
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("codePoints");

    // Latin capitals in the codes, Cyrillic in the words; "-" is the ASCII hyphen.
    QTest::addRow("E1 rhythmic") << 0 << 6 << "0045 0031";
    QTest::addRow("C (сбавка)") << 0 << 10 << "0043 0020 0028 0441 0431 0430 0432 043A 0430 0029";
    QTest::addRow("DA1DA2 (DB3DB4)")
        << 0 << 1 << "0044 0041 0031 0044 0041 0032 0020 0028 0044 0042 0033 0044 0042 0034 0029";
    QTest::addRow("ТЦ 1") << 3 << 0 << "0422 0426 0020 0031";
    QTest::addRow("ТЦ Бонус") << 3 << 5 << "0422 0426 0020 0411 043E 043D 0443 0441";
    QTest::addRow("АЦ-А Сбавка") << 3 << 10 << "0410 0426 002D 0410 0020 0421 0431 0430 0432 043A 0430";
    QTest::addRow("АЦ-В 4") << 3 << 15 << "0410 0426 002D 0412 0020 0034";
    QTest::addRow("ИСП Бонус") << 3 << 23 << "0418 0421 041F 0020 0411 043E 043D 0443 0441";
    QTest::addRow("A6 aerobics") << 4 << 11 << "0041 0036";
    QTest::addRow("Сбавка CJP") << 4 << 14 << "0421 0431 0430 0432 043A 0430 0020 0043 004A 0050";
    QTest::addRow("Сбавка L") << 4 << 15 << "0421 0431 0430 0432 043A 0430 0020 004C";
    QTest::addRow("Судья 4") << 5 << 4 << "0421 0443 0434 044C 044F 0020 0034";
    QTest::addRow("Упражнение15") << 6 << 14 << "0423 043F 0440 0430 0436 043D 0435 043D 0438 0435 0031 0035";
}

void tst_Judging::catalogueLetters() {
    QFETCH(int, sport);
    QFETCH(int, index);
    QFETCH(QString, codePoints);
    // The leading :: reaches the free codePoints, which the QFETCH local of the same name hides;
    // value gives an empty string for an index out of range, so a wrong index fails the comparison
    // instead of crashing.
    QCOMPARE(::codePoints(catalogue::workstations(sport).value(index)), codePoints);
}

void tst_Judging::catalogueScripts() {
    // Every workstation name is made of ASCII and basic Cyrillic only, and the
    // only Latin letters are the code letters A B C D E J L P.
    const QString codeLetters = QStringLiteral("ABCDEJLP");
    for (int sport = 0; sport < catalogue::kSportCount; ++sport) {
        for (const QString &entry : catalogue::workstations(sport)) {
            for (QChar c : entry) {
                const bool ascii = c.unicode() < 0x80;
                // 0x410 to 0x44F holds the capital and small basic Cyrillic letters; Ё and ё at
                // 0x401 and 0x451 lie outside it and would fail.
                const bool cyrillic = c.unicode() >= 0x410 && c.unicode() <= 0x44F;
                QVERIFY2(ascii || cyrillic, qPrintable(entry));
                // ASCII letters are only allowed among the code letters; digits, blanks, brackets
                // and hyphens pass.
                if (ascii && c.isLetter())
                    QVERIFY2(codeLetters.contains(c), qPrintable(entry));
            }
        }
    }
    // Sport indices outside the catalogue give an empty list: -1, and 7, which lies past the last
    // sport of the data rows.
    QVERIFY(catalogue::workstations(-1).isEmpty());
    QVERIFY(catalogue::workstations(7).isEmpty());
}

void tst_Judging::labelPointSize_data() {
    QTest::addColumn<int>("sport");
    QTest::addColumn<int>("workstation");
    QTest::addColumn<int>("points");
    // Only workstation 1 of sport 0 gets 36 points in these rows; index 1 of other sports keeps
    // 48, so the size depends on the sport and the index together.
    QTest::addRow("DA1DA2 (DB3DB4)") << 0 << 1 << 36;
    QTest::addRow("DB1DB2") << 0 << 0 << 48;
    QTest::addRow("C (сбавка)") << 0 << 10 << 48;
    QTest::addRow("FIG E1, also index 1") << 1 << 1 << 48;
    QTest::addRow("ТЦ 2, also index 1") << 3 << 1 << 48;
    QTest::addRow("Судья 1, also index 1") << 5 << 1 << 48;
}

void tst_Judging::labelPointSize() {
    QFETCH(int, sport);
    QFETCH(int, workstation);
    QFETCH(int, points);
    QCOMPARE(catalogue::labelPointSize(sport, workstation), points);

    Fixture f;
    f.fillSports();
    f.chooseWorkstation(sport, workstation);
    // The label gets both the size and the name once the choice is made through the lists.
    QCOMPARE(f.form.Label5->font().pointSize(), points);
    QCOMPARE(f.form.Label5->text(), catalogue::workstations(sport).at(workstation));
}

// ---- Workstation choice ----------------------------------------------------------

void tst_Judging::fillJudgesClearsTheChoice_data() {
    // The sport chosen before and after the change; workstation 1 of the first is chosen
    // beforehand.
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("to");
    QTest::addRow("another sport") << 0 << 4;
    // Choosing the sport already shown clears the choice as well.
    QTest::addRow("the same sport again") << 3 << 3;
    QTest::addRow("back to sport 0") << 6 << 0;
}

void tst_Judging::fillJudgesClearsTheChoice() {
    QFETCH(int, from);
    QFETCH(int, to);
    Fixture f;
    f.fillSports();
    f.chooseWorkstation(from, 1);
    QCOMPARE(f.form.Combo1->currentIndex(), 1);
    QVERIFY(!f.form.Label5->text().isEmpty());

    // A mark in progress: clearing the choice from code runs none of the
    // workstation choice's steps.
    f.keyMark(QStringLiteral("9,5"));
    // Marks the mark as sent, which turns the send button off; the checks below show that
    // refilling the list leaves the mark, the sent state, the button and the label size alone.
    f.judging.markEntry().markWentOut();
    const int pointsBefore = f.form.Label5->font().pointSize();

    f.form.setListIndex(f.form.Combo2, to);

    QCOMPARE(f.form.Combo1->count(), catalogue::workstations(to).size());
    // The refilled list has no current item, so no workstation is chosen and the label is empty.
    QCOMPARE(f.form.Combo1->currentIndex(), -1);
    QCOMPARE(f.form.Combo1->currentText(), QString());
    QCOMPARE(f.form.Label5->text(), QString());
    QCOMPARE(f.form.txtSend->text(), QStringLiteral("9,5"));
    QVERIFY(f.judging.markEntry().markSent());
    QVERIFY(!f.form.Command1->isEnabled());
    QCOMPARE(f.form.Label5->font().pointSize(), pointsBefore);
}

void tst_Judging::fillJudgesWithoutSport() {
    Fixture f;
    f.fillSports();
    f.chooseWorkstation(2, 3);
    {
        // The blocker keeps the index change from reaching any handler; FillJudges then runs by
        // hand with no sport chosen and must leave an empty list.
        const QSignalBlocker quiet(f.form.Combo2);
        f.form.Combo2->setCurrentIndex(-1);
    }
    f.judging.FillJudges();
    QCOMPARE(f.form.Combo1->count(), 0);
    QCOMPARE(f.form.Combo1->currentIndex(), -1);
    QCOMPARE(f.form.Label5->text(), QString());
}

void tst_Judging::choosingWorkstation_data() {
    QTest::addColumn<int>("sport");
    QTest::addColumn<int>("workstation");
    QTest::addColumn<QString>("group");
    QTest::addColumn<QString>("prompt");
    QTest::addColumn<QString>("groupLine");
    QTest::addColumn<int>("points");

    const QString start = QStringLiteral("Установите соединение с сервером");
    // Before any request the prompt keeps the connection text set below and the group line stays
    // empty; the long label gets 36 points.
    QTest::addRow("before any request") << 1 << 1 << QString() << start << QString() << 48;
    QTest::addRow("before any request, long label") << 0 << 1 << QString() << start << QString() << 36;
    // After a request the prompt asks for the mark and the group line shows the group followed by
    // ". ".
    QTest::addRow("after a request") << 3 << 5 << QStringLiteral("Юниоры 1") << kEnterMark
                                     << QStringLiteral("Юниоры 1. ") << 48;
    QTest::addRow("after a request, long label")
        << 0 << 1 << QStringLiteral("Группа А") << kEnterMark << QStringLiteral("Группа А. ") << 36;
}

void tst_Judging::choosingWorkstation() {
    QFETCH(int, sport);
    QFETCH(int, workstation);
    QFETCH(QString, group);
    QFETCH(QString, prompt);
    QFETCH(QString, groupLine);
    QFETCH(int, points);

    Fixture f;
    f.fillSports();
    f.form.setPrompt(QStringLiteral("Установите соединение с сервером"));
    if (!group.isEmpty()) {
        // A request came, and the group line was emptied since (a reconnection).
        f.judging.markEntry().showRequest({QStringLiteral("Анна"), sport, QStringLiteral(" ") + group});
        f.form.Label10->clear();
    }
    f.form.setListIndex(f.form.Combo2, sport);
    f.keyMark(QStringLiteral("95"));
    // A mark in the box, marked as sent, so the send button is off; choosing the workstation must
    // empty the mark, clear the sent state and turn the button back on.
    f.judging.markEntry().markWentOut();
    QVERIFY(!f.form.Command1->isEnabled());

    f.form.setListIndex(f.form.Combo1, workstation);

    const QString name = catalogue::workstations(sport).at(workstation);
    QCOMPARE(f.form.Label5->text(), name);
    QCOMPARE(f.form.prompt(), prompt);
    QCOMPARE(f.form.Label10->text(), groupLine);
    QCOMPARE(f.form.txtSend->text(), QString());
    QVERIFY(!f.judging.markEntry().markSent());
    QVERIFY(f.form.Command1->isEnabled());
    QCOMPARE(f.form.Label5->font().pointSize(), points);
}

void tst_Judging::judgeChoosesWorkstation() {
    // The judge's own choice in the list (the list's activation) runs the same steps.
    Fixture f;
    f.fillSports();
    f.form.setListIndex(f.form.Combo2, 0);
    f.keyMark(QStringLiteral("7"));
    f.form.Combo1->setCurrentIndex(1);
    // setCurrentIndex alone is not the judge's pick; the activated signal is sent by hand, as the
    // list sends it for a user's choice.
    emit f.form.Combo1->activated(1);
    QCOMPARE(f.form.Label5->text(), QStringLiteral("DA1DA2 (DB3DB4)"));
    QCOMPARE(f.form.Label5->font().pointSize(), 36);
    QCOMPARE(f.form.txtSend->text(), QString());
    QVERIFY(f.form.Command1->isEnabled());

    // The judge picks another sport: the choice and the label are cleared.
    f.form.Combo2->setCurrentIndex(5);
    emit f.form.Combo2->activated(5);
    // The list now holds sport 5's workstations, with none chosen.
    QCOMPARE(f.form.Combo1->itemText(0), QStringLiteral("Рефери"));
    QCOMPARE(f.form.Combo1->currentIndex(), -1);
    QCOMPARE(f.form.Label5->text(), QString());
}

void tst_Judging::restoredChoice() {
    // Start-up: the sports, sport 0 with its list, then the stored "Sports" 3
    // and "Judge" 5 select the sixth workstation of the fourth sport.
    Fixture f;
    // Cleared first so the sport list holds the catalogue once, as at start-up.
    f.form.Combo2->clear();
    f.form.Combo2->addItems(catalogue::sports());
    f.form.setListIndex(f.form.Combo2, 0);
    f.judging.FillJudges();
    // Refilling for sport 0 gives its 11 workstations.
    QCOMPARE(f.form.Combo1->count(), 11);

    f.form.setListIndex(f.form.Combo2, 3);
    // Index 5 of sport 3 is its sixth entry, so both the list and the label show "ТЦ Бонус" and
    // sending is enabled.
    f.form.setListIndex(f.form.Combo1, 5);
    QCOMPARE(f.form.Combo2->currentText(), QStringLiteral("Эстетическая гимнастика"));
    QCOMPARE(f.form.Combo1->currentText(), QStringLiteral("ТЦ Бонус"));
    QCOMPARE(f.form.Label5->text(), QStringLiteral("ТЦ Бонус"));
    QVERIFY(f.form.Command1->isEnabled());
}

// ---- Mark normalisation -------------------------------------------------------------

void tst_Judging::markNormalisation_data() {
    QTest::addColumn<QString>("keyed");
    QTest::addColumn<bool>("asks");
    QTest::addColumn<bool>("yes");
    QTest::addColumn<QString>("result");

    // Rows that ask nothing: the keyed text and the box after the run. Without a comma a lone
    // digit gets ",00" ("5" gives "5,00"), "10" gives "10,00", and other texts of two to four
    // digits get the comma after their first digit ("95" gives "9,50", "11" gives "1,10", "875"
    // gives "8,75"). With a comma: ",0" empties the box, ",5" and "5," stay, "10," gives "10,0"
    // and "12," gives "12,00".
    const struct {
        const char *keyed;
        const char *result;
    } plain[] = {
        {"", ""},         {",", ",,00"},   {",0", ""},         {",5", ",5"},      {"0", "0,00"},
        {"05", "0,50"},   {"0,5", "0,50"}, {"5", "5,00"},      {"5,", "5,"},      {"5,5", "5,50"},
        {"5,55", "5,55"}, {"95", "9,50"},  {"9,555", "9,555"}, {"10", "10,00"},   {"10,", "10,0"},
        {"10,5", "10,5"}, {"11", "1,10"},  {"12", "1,20"},     {"12,", "12,00"},  {"12,5", "12,50"},
        {"99", "9,90"},   {"100", "1,00"}, {"875", "8,75"},    {"1000", "1,000"},
    };
    // The row name is the keyed text in quotes; no question is expected and the answer column is
    // unused.
    for (const auto &row : plain)
        QTest::addRow("\"%s\"", row.keyed)
            << QString::fromUtf8(row.keyed) << false << false << QString::fromUtf8(row.result);

    // Values of 100 or more with a comma bring the over-100 question: Yes pads "100,5" and "100,"
    // to two decimals, No empties the box; "100" without a comma reads as "1,00" and asks nothing.
    QTest::addRow("\"100,5\" Yes") << QStringLiteral("100,5") << true << true << QStringLiteral("100,50");
    QTest::addRow("\"100,5\" No") << QStringLiteral("100,5") << true << false << QString();
    QTest::addRow("\"100,\" Yes") << QStringLiteral("100,") << true << true << QStringLiteral("100,00");
    QTest::addRow("\"100,\" No") << QStringLiteral("100,") << true << false << QString();
    QTest::addRow("\"100,50\" Yes") << QStringLiteral("100,50") << true << true << QStringLiteral("100,50");
    // Only the 4- and 5-character forms are padded.
    QTest::addRow("\"1234,5\" Yes") << QStringLiteral("1234,5") << true << true << QStringLiteral("1234,5");
}

void tst_Judging::markNormalisation() {
    QFETCH(QString, keyed);
    QFETCH(bool, asks);
    QFETCH(bool, yes);
    QFETCH(QString, result);

    // The procedure the window runs, asking through the message boxes: asked once when the mark needs it.
    Fixture f;
    if (asks)
        f.env.boxes.expectQuestion(yes, marks::kOver100Question);
    QCOMPARE(f.format(keyed), result);
    QVERIFY(f.env.boxes.allShown());
    // Exactly one question when the row asks, none otherwise.
    QCOMPARE(f.env.boxes.shown().size(), asks ? 1 : 0);
}

void tst_Judging::secondRun_data() {
    markNormalisation_data();
}

void tst_Judging::secondRun() {
    QFETCH(QString, keyed);
    QFETCH(bool, asks);
    QFETCH(bool, yes);
    QFETCH(QString, result);

    Fixture f;
    if (asks)
        f.env.boxes.expectQuestion(yes, marks::kOver100Question);
    QCOMPARE(f.format(keyed), result);

    // A mark of 100 or more is asked about again on every run; Yes keeps it.
    const bool asksAgain = asks && !result.isEmpty();
    if (asksAgain)
        f.env.boxes.expectQuestion(true, marks::kOver100Question);
    QVERIFY(f.normalise());
    // A second run leaves every result as it is except ",,00", which it empties.
    const QString again = result == QStringLiteral(",,00") ? QString() : result;
    QCOMPARE(f.form.txtSend->text(), again);
    QVERIFY(f.env.boxes.allShown());
    QCOMPARE(f.env.boxes.shown().size(), (asks ? 1 : 0) + (asksAgain ? 1 : 0));
}

void tst_Judging::questionTextAndKind() {
    Fixture f;
    // Queued without a text; the text and kind are checked afterwards from the box that was shown.
    f.env.boxes.expectQuestion(true);
    f.format(QStringLiteral("100,5"));
    QCOMPARE(f.env.boxes.shown().size(), 1);
    QCOMPARE(f.env.boxes.shown().first().kind, BoxKind::Question);
    QCOMPARE(f.env.boxes.shown().first().text, QStringLiteral("Ваша оценка действительно больше 100?"));
}

void tst_Judging::answerAppliesToTheBoxAsItStands_data() {
    QTest::addColumn<bool>("yes");
    QTest::addColumn<QString>("meanwhile"); // the mark a message leaves while the question is open
    QTest::addColumn<QString>("after");
    QTest::addRow("Yes, the mark emptied") << true << QString() << QString();
    QTest::addRow("No, the mark emptied") << false << QString() << QString();
    QTest::addRow("Yes, nothing changed") << true << QStringLiteral("100,5") << QStringLiteral("100,50");
    QTest::addRow("No, nothing changed") << false << QStringLiteral("100,5") << QString();
}

// A request for a new athlete or the server's notice, handled while the
// question is open, empties the mark; the late answer applies to the mark as
// it stands then and never brings the old one back. What waited for the
// normalisation runs after the answer.
void tst_Judging::answerAppliesToTheBoxAsItStands() {
    QFETCH(bool, yes);
    QFETCH(QString, meanwhile);
    QFETCH(QString, after);
    Fixture f;
    // Answers are held, so the question stays open until answerNext.
    f.env.boxes.holdAnswers();
    f.env.boxes.expectQuestion(yes, marks::kOver100Question);
    f.keyMark(QStringLiteral("100,5"));
    QString seen = QStringLiteral("not yet");
    // The continuation records the mark it sees once the normalisation is done.
    f.judging.FormatSendText([&] { seen = f.judging.markEntry().mark(); });
    QCOMPARE(f.env.boxes.openTexts(), QStringList{marks::kOver100Question});
    // While the question is open the continuation has not run.
    QCOMPARE(seen, QStringLiteral("not yet"));
    // The mark as a message would leave it while the question is open: emptied, or unchanged.
    f.judging.markEntry().setMark(meanwhile);
    QVERIFY(f.env.boxes.answerNext());
    // Yes pads only an unchanged mark to "100,50"; an emptied mark stays empty whatever the
    // answer, and No empties the box either way.
    QCOMPARE(seen, after);
    QCOMPARE(f.form.txtSend->text(), after);
}

// A normalisation asked for while the question is open (a focus hook, the
// send) asks no second question: it waits for the answer and goes on from there.
void tst_Judging::noStackedQuestion() {
    Fixture f;
    f.env.boxes.holdAnswers();
    f.env.boxes.expectQuestion(true);
    f.keyMark(QStringLiteral("100,5"));
    QStringList order;
    f.judging.FormatSendText([&] { order << QStringLiteral("first ") + f.judging.markEntry().mark(); });
    f.judging.FormatSendText([&] { order << QStringLiteral("second ") + f.judging.markEntry().mark(); });
    f.judging.FormatSendText();
    QCOMPARE(f.env.boxes.openTexts().size(), 1);
    QVERIFY(order.isEmpty());
    f.env.boxes.settle();
    // After the single Yes both continuations run in the order they were given, each seeing the
    // padded mark.
    QCOMPARE(order, QStringList({QStringLiteral("first 100,50"), QStringLiteral("second 100,50")}));
    QCOMPARE(f.env.boxes.shown().size(), 1);
}

// Worked cases: '.' counts as a decimal point ("10.01" is greater), but the comma ends the number
// ("10,5" reads as 10, "12,5" as 12); a leading plus is accepted, a blank or letter first gives
// false, and "-50" is not greater.
void tst_Judging::valueGreaterThan10_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("greater");
    QTest::addRow("empty") << QString() << false;
    QTest::addRow("9") << QStringLiteral("9") << false;
    QTest::addRow("10") << QStringLiteral("10") << false;
    QTest::addRow("10.0") << QStringLiteral("10.000") << false;
    QTest::addRow("10.01") << QStringLiteral("10.01") << true;
    QTest::addRow("11") << QStringLiteral("11") << true;
    QTest::addRow("12,5 ends at the comma") << QStringLiteral("12,5") << true;
    QTest::addRow("10,5 ends at the comma") << QStringLiteral("10,5") << false;
    QTest::addRow(",5") << QStringLiteral(",5") << false;
    QTest::addRow("leading zeros") << QStringLiteral("0009") << false;
    QTest::addRow("leading zeros, 11") << QStringLiteral("00011") << true;
    QTest::addRow("9.99") << QStringLiteral("9.99") << false;
    QTest::addRow("letters first") << QStringLiteral("abc12") << false;
    QTest::addRow("blank first") << QStringLiteral(" 12") << false;
    QTest::addRow("negative") << QStringLiteral("-50") << false;
    QTest::addRow("plus sign") << QStringLiteral("+12") << true;
    QTest::addRow("digits then letters") << QStringLiteral("12abc") << true;
    QTest::addRow("Arabic-Indic digits are not digits") << QStringLiteral("\u0661\u0662") << false;
    // Texts far beyond a double's range are still compared digit for digit: 400 nines and 1 with
    // 400 zeros are greater, and so is 10 followed by a fraction whose only nonzero digit is the
    // 400th.
    QTest::addRow("400 digits") << QString(400, QLatin1Char('9')) << true;
    QTest::addRow("1 and 400 zeros") << QStringLiteral("1") + QString(400, QLatin1Char('0')) << true;
    QTest::addRow("10 and a 400-digit fraction")
        << QStringLiteral("10.") + QString(399, QLatin1Char('0')) + QStringLiteral("1") << true;
}

void tst_Judging::valueGreaterThan10() {
    QFETCH(QString, text);
    QFETCH(bool, greater);
    QCOMPARE(marks::valueGreaterThan10(text), greater);
}

void tst_Judging::overflowingDigits() {
    Fixture f;
    // Far beyond a double: read as a mark with one digit before the comma.
    const QString nines(400, QLatin1Char('9'));
    QCOMPARE(f.format(nines), QStringLiteral("9,") + nines.mid(1));
    // With a comma after them: the over-100 question.
    f.env.boxes.expectQuestion(true);
    // Yes leaves the text unchanged: with 400 digits before the comma it is none of the 4- or
    // 5-character forms that get padded.
    QCOMPARE(f.format(nines + QStringLiteral(",5")), nines + QStringLiteral(",5"));
    f.env.boxes.expectQuestion(false);
    // No empties the box, as for any over-100 mark.
    QCOMPARE(f.format(nines + QStringLiteral(",5")), QString());
    QVERIFY(f.env.boxes.allShown());
    // Pasted text that is no number at all is handled by the same steps.
    QCOMPARE(f.format(QStringLiteral("abc")), QStringLiteral("abc0"));
    QCOMPARE(f.format(QStringLiteral("x")), QStringLiteral("x,00"));
}

// ---- Keypad, typing filter, focus hooks --------------------------------------------

void tst_Judging::keypad_data() {
    QTest::addColumn<QString>("before");
    QTest::addColumn<QList<int>>("keys");
    QTest::addColumn<QString>("after");
    // Keys are Command3 indices: 0 to 9 type that digit, 10 the comma, 11 clears the box.
    QTest::addRow("digits append") << QString() << QList<int>{9, 5} << QStringLiteral("95");
    QTest::addRow("every digit") << QString() << QList<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}
                                 << QStringLiteral("0123456789");
    QTest::addRow("comma") << QStringLiteral("9") << QList<int>{10, 5} << QStringLiteral("9,5");
    // A comma already in the box makes a later comma key do nothing, wherever the first comma is.
    QTest::addRow("second comma ignored")
        << QStringLiteral("9,") << QList<int>{10, 5, 10} << QStringLiteral("9,5");
    QTest::addRow("comma anywhere counts") << QStringLiteral(",9") << QList<int>{10} << QStringLiteral(",9");
    QTest::addRow("clear") << QStringLiteral("12,5") << QList<int>{11} << QString();
    QTest::addRow("clear then digits") << QStringLiteral("12,5") << QList<int>{11, 8} << QStringLiteral("8");
    // The keypad still appends past 60 characters.
    QTest::addRow("no limit") << QString(60, QLatin1Char('1')) << QList<int>{2}
                              << QString(60, QLatin1Char('1')) + QLatin1Char('2');
}

void tst_Judging::keypad() {
    QFETCH(QString, before);
    QFETCH(QList<int>, keys);
    QFETCH(QString, after);
    Fixture f;
    f.keyMark(before);
    for (int key : keys)
        f.form.Command3[static_cast<size_t>(key)]->click();
    QCOMPARE(f.form.txtSend->text(), after);
}

void tst_Judging::typingFilterRule_data() {
    QTest::addColumn<QChar>("typed");
    QTest::addColumn<bool>("hasComma");
    QTest::addColumn<QChar>("result"); // null: dropped

    const QChar none;
    const QChar comma(u',');
    for (char16_t d = u'0'; d <= u'9'; ++d)
        QTest::addRow("digit %c", char(d)) << QChar(d) << false << QChar(d);
    QTest::addRow("digit after a comma") << QChar(u'7') << true << QChar(u'7');
    QTest::addRow("comma") << comma << false << comma;
    // '.', '/', '?', 'б' and 'ю' become a comma while the box has none; once it has one, they are
    // dropped like a second comma.
    QTest::addRow("full stop") << QChar(u'.') << false << comma;
    QTest::addRow("slash") << QChar(u'/') << false << comma;
    QTest::addRow("question mark") << QChar(u'?') << false << comma;
    QTest::addRow("small be") << QChar(u'б') << false << comma;
    QTest::addRow("small yu") << QChar(u'ю') << false << comma;
    QTest::addRow("second comma") << comma << true << none;
    QTest::addRow("full stop after a comma") << QChar(u'.') << true << none;
    QTest::addRow("small yu after a comma") << QChar(u'ю') << true << none;
    // Only the small letters are mapped; their capitals are dropped.
    QTest::addRow("capital Be not mapped") << QChar(u'Б') << false << none;
    QTest::addRow("capital Yu not mapped") << QChar(u'Ю') << false << none;
    // Backspace and Tab pass through; Enter, Escape and the Ctrl+V control character are dropped.
    QTest::addRow("Backspace") << QChar(u'\b') << true << QChar(u'\b');
    QTest::addRow("Tab") << QChar(u'\t') << false << QChar(u'\t');
    QTest::addRow("Enter") << QChar(u'\r') << false << none;
    QTest::addRow("Escape") << QChar(u'\x1b') << false << none;
    QTest::addRow("Ctrl+V character") << QChar(u'\x16') << false << none;
    QTest::addRow("blank") << QChar(u' ') << false << none;
    QTest::addRow("minus") << QChar(u'-') << false << none;
    QTest::addRow("plus") << QChar(u'+') << false << none;
    QTest::addRow("Latin letter") << QChar(u'e') << false << none;
    QTest::addRow("Cyrillic letter") << QChar(u'а') << false << none;
    QTest::addRow("semicolon") << QChar(u';') << false << none;
    QTest::addRow("Arabic-Indic digit") << QChar(u'\u0665') << false << none;
}

void tst_Judging::typingFilterRule() {
    QFETCH(QChar, typed);
    QFETCH(bool, hasComma);
    QFETCH(QChar, result);
    // hasComma tells the filter whether the box already holds a comma; a null result means the
    // character is dropped.
    QCOMPARE(marks::filterTypedChar(typed, hasComma), result);
}

void tst_Judging::typingIntoMarkBox_data() {
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("after");
    QTest::addRow("full stop into an empty box") << QString() << "."
                                                 << ",";
    QTest::addRow("yu into an empty box") << QString() << "ю"
                                          << ",";
    QTest::addRow("mark with be") << QString() << "9б5"
                                  << "9,5";
    QTest::addRow("second comma ignored") << QString() << "9,5,0"
                                          << "9,50";
    // Into ",5" every mapped character is dropped, since the box already has a comma, leaving the
    // digits: ",51234".
    QTest::addRow("mapped second comma ignored") << QStringLiteral(",5") << "1/2?3.4"
                                                 << ",51234";
    // Blanks, minus, plus and letters go, so only the 7 is kept.
    QTest::addRow("letters, blanks and minus dropped") << QString() << "a -7 Ц+x"
                                                       << "7";
    QTest::addRow("capital letters dropped") << QString() << "БЮ"
                                             << "";
}

void tst_Judging::typingIntoMarkBox() {
    QFETCH(QString, before);
    QFETCH(QString, typed);
    QFETCH(QString, after);
    Fixture f;
    f.keyMark(before);
    // Each character arrives as a key event and passes the typing filter.
    f.typeText(typed);
    QCOMPARE(f.form.txtSend->text(), after);
    // What the box took is the mark: the mapped comma too.
    QCOMPARE(f.judging.markEntry().mark(), after);
}

void tst_Judging::composedInput() {
    // Text committed by an input method passes the same filter as typed keys.
    Fixture f;
    f.keyMark(QStringLiteral("1"));
    QInputMethodEvent commit;
    // Traced: "1", then "2", "ю" as the first comma, "5", the blank and "x" dropped, "." dropped
    // as a second comma, then "7": "12,57".
    commit.setCommitString(QStringLiteral("2ю5 x.7"));
    QApplication::sendEvent(f.form.txtSend, &commit);
    QCOMPARE(f.form.txtSend->text(), QStringLiteral("12,57"));
    QCOMPARE(f.judging.markEntry().mark(), QStringLiteral("12,57"));
}

void tst_Judging::editingKeysStillWork() {
    Fixture f;
    QLineEdit *box = f.form.txtSend;
    // Real key clicks on the box: the filter must not stop cursor movement, deletion, selection or
    // undo.
    QTest::keyClicks(box, QStringLiteral("95"));
    QCOMPARE(box->text(), QStringLiteral("95"));
    QTest::keyClick(box, Qt::Key_Home);
    QTest::keyClick(box, Qt::Key_1);
    QCOMPARE(box->text(), QStringLiteral("195"));
    QTest::keyClick(box, Qt::Key_Delete);
    QCOMPARE(box->text(), QStringLiteral("15"));
    QCOMPARE(f.judging.markEntry().mark(), QStringLiteral("15"));
    QTest::keyClick(box, Qt::Key_End);
    QTest::keyClick(box, Qt::Key_Backspace);
    QCOMPARE(box->text(), QStringLiteral("1"));
    QTest::keyClick(box, Qt::Key_Left);
    // A full stop at the start of "1" becomes the comma, giving ",1".
    QTest::keyClick(box, Qt::Key_Period);
    QCOMPARE(box->text(), QStringLiteral(",1"));
    QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
    QCOMPARE(box->selectedText(), QStringLiteral(",1"));
    QTest::keyClick(box, Qt::Key_8);
    QCOMPARE(box->text(), QStringLiteral("8"));
    // Ctrl+Z takes back the replacement of the selection, restoring ",1".
    QTest::keyClick(box, Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(box->text(), QStringLiteral(",1"));
    // Enter and Escape type nothing.
    QTest::keyClick(box, Qt::Key_Escape);
    QTest::keyClick(box, Qt::Key_Return);
    QCOMPARE(box->text(), QStringLiteral(",1"));
}

void tst_Judging::clipboardShortcuts() {
    Fixture f;
    QLineEdit *box = f.form.txtSend;
    box->setText(QStringLiteral("9,5"));
    QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
    // Ctrl+X empties the box and puts the text on the clipboard; Ctrl+V brings it back.
    QTest::keyClick(box, Qt::Key_X, Qt::ControlModifier);
    QCOMPARE(box->text(), QString());
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("9,5"));
    QTest::keyClick(box, Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(box->text(), QStringLiteral("9,5"));
    QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(box, Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("9,5"));

    // Pasting may bring any text; the normalisation handles what it gets.
    QGuiApplication::clipboard()->setText(QStringLiteral("9.5 баллов"));
    box->clear();
    QTest::keyClick(box, Qt::Key_V, Qt::ControlModifier);
    // Paste skips the typing filter: the full stop, the blank and the letters all arrive.
    QCOMPARE(box->text(), QStringLiteral("9.5 баллов"));
    f.judging.FormatSendText();
    // The normalisation leaves this pasted text exactly as it is.
    QCOMPARE(box->text(), QStringLiteral("9.5 баллов"));
}

void tst_Judging::enterKey_data() {
    QTest::addColumn<bool>("sendEnabled");
    QTest::addRow("send button enabled") << true;
    QTest::addRow("send button disabled") << false;
}

void tst_Judging::enterKey() {
    QFETCH(bool, sendEnabled);
    Fixture f;
    // The mark page is shown so that the box and the send button can take focus.
    f.form.SSTab1->setCurrentIndex(MarkPage);
    QVERIFY(f.showActive());
    if (sendEnabled)
        f.judging.markEntry().enableSending();
    f.form.txtSend->setFocus();
    // Focus arrives through events, so QTRY_COMPARE waits for it.
    QTRY_COMPARE(QApplication::focusWidget(), f.form.txtSend);
    QTest::keyClicks(f.form.txtSend, QStringLiteral("95"));
    QSignalSpy clicked(f.form.Command1, &QPushButton::clicked);

    QTest::keyClick(f.form.txtSend, Qt::Key_Return);

    if (sendEnabled) {
        // With sending on, Enter normalises the mark and moves the focus to the send button
        // without clicking it.
        QTRY_COMPARE(QApplication::focusWidget(), f.form.Command1);
        QCOMPARE(f.form.txtSend->text(), QStringLiteral("9,50"));
    } else {
        // With sending off, Enter leaves both the focus and the keyed text alone.
        QCOMPARE(QApplication::focusWidget(), f.form.txtSend);
        QCOMPARE(f.form.txtSend->text(), QStringLiteral("95"));
    }
    // Enter never clicks the send button in either case.
    QCOMPARE(clicked.size(), 0);
}

void tst_Judging::focusHooks() {
    // Only leaving the mark box runs the normalisation; the checks go through the real focus, so
    // the window is shown and active first.
    Fixture f;
    f.form.SSTab1->setCurrentIndex(MarkPage);
    QVERIFY(f.showActive());
    f.judging.markEntry().enableSending();

    f.form.txtSend->setFocus();
    QTRY_COMPARE(QApplication::focusWidget(), f.form.txtSend);
    f.keyMark(QStringLiteral("5"));
    // Leaving by Tab for the send button normalises "5" to "5,00".
    f.form.Command1->setFocus(Qt::TabFocusReason);
    QTRY_COMPARE(QApplication::focusWidget(), f.form.Command1);
    QCOMPARE(f.form.txtSend->text(), QStringLiteral("5,00"));

    f.form.txtSend->setFocus();
    QTRY_COMPARE(QApplication::focusWidget(), f.form.txtSend);
    f.keyMark(QStringLiteral("95"));
    // Leaving by the mouse for the output box normalises just the same.
    f.form.txtOutput->setFocus(Qt::MouseFocusReason);
    QTRY_COMPARE(QApplication::focusWidget(), f.form.txtOutput);
    QCOMPARE(f.form.txtSend->text(), QStringLiteral("9,50"));

    // Moving into the mark box itself normalises nothing.
    f.keyMark(QStringLiteral("12"));
    f.form.txtSend->setFocus();
    QTRY_COMPARE(QApplication::focusWidget(), f.form.txtSend);
    QCOMPARE(f.form.txtSend->text(), QStringLiteral("12"));
}

void tst_Judging::pressThatBringsTheQuestion_data() {
    QTest::addColumn<bool>("yes");
    QTest::addColumn<QString>("meanwhile");
    QTest::addColumn<int>("clicks");
    QTest::addRow("Yes") << true << QString() << 1;
    QTest::addRow("No") << false << QString() << 1;
    // A mark emptied by code while the question is open still gets its click once Yes is given.
    QTest::addRow("the mark emptied meanwhile") << true << QStringLiteral("emptied") << 1;
    // markWentOut turns the send button off, so no click is counted after the answer.
    QTest::addRow("the page may no longer send") << true << QStringLiteral("sent") << 0;
}

// A press on the send button whose focus hook asks the over-100 question
// never reaches the button: its click is made once the question is answered,
// on the page as it stands then (the send's own checks say what is missing).
void tst_Judging::pressThatBringsTheQuestion() {
    QFETCH(bool, yes);
    QFETCH(QString, meanwhile);
    QFETCH(int, clicks);
    Fixture f;
    f.form.SSTab1->setCurrentIndex(MarkPage);
    QVERIFY(f.showActive());
    f.judging.markEntry().enableSending();
    f.form.txtSend->setFocus();
    QTRY_COMPARE(QApplication::focusWidget(), f.form.txtSend);
    f.keyMark(QStringLiteral("100,5"));
    QSignalSpy clicked(f.form.Command1, &QPushButton::clicked);
    f.env.boxes.holdAnswers();
    f.env.boxes.expectQuestion(yes, marks::kOver100Question);
    QTest::mousePress(f.form.Command1, Qt::LeftButton);
    QCOMPARE(f.env.boxes.openTexts(), QStringList{marks::kOver100Question});
    // While the question is open the button is not left pressed down.
    QVERIFY(!f.form.Command1->isDown());
    QTest::mouseRelease(f.form.Command1, Qt::LeftButton);
    // Releasing the mouse over the button makes no click while the question waits.
    QCOMPARE(clicked.size(), 0);
    if (meanwhile == QStringLiteral("emptied"))
        f.judging.markEntry().emptyMark();
    else if (meanwhile == QStringLiteral("sent"))
        f.judging.markEntry().markWentOut();
    QVERIFY(f.env.boxes.answerNext());
    // Answering makes the deferred click, unless the button was turned off meanwhile.
    QCOMPARE(clicked.size(), clicks);
    // The next press is the judge's own again.
    f.judging.markEntry().enableSending();
    f.keyMark(QStringLiteral("5"));
    QTest::mouseClick(f.form.Command1, Qt::LeftButton);
    // A later press on a plain mark clicks at once, one more than before.
    QCOMPARE(clicked.size(), clicks + 1);
}

void tst_Judging::returnFromMessageBoxDoesNotRerun() {
    Fixture f;
    QWidget box; // stands for the message box: another top-level window
    // Owned by box through its parent, so it is deleted with it.
    QPushButton *yesButton = new QPushButton(QStringLiteral("Да"), &box);

    // The judge moves to the send button; the question is asked once.
    f.keyMark(QStringLiteral("100,5"));
    f.env.boxes.expectQuestion(true, marks::kOver100Question);
    // focusChanged sent by hand with the old and the new widget: leaving the mark box for the send
    // button runs the hook.
    emit qApp->focusChanged(f.form.txtSend, f.form.Command1);
    f.env.boxes.settle();
    QCOMPARE(f.form.txtSend->text(), QStringLiteral("100,50"));

    // The box closes and the focus comes back to the send button: no second
    // question (an unexpected box would fail here).
    emit qApp->focusChanged(yesButton, f.form.Command1);
    // Arriving from no widget at all runs nothing either, so one question was shown in all.
    emit qApp->focusChanged(nullptr, f.form.Command1);
    QCOMPARE(f.env.boxes.shown().size(), 1);

    // The same holds for a plain mark: returning does not touch the box.
    f.keyMark(QStringLiteral("5"));
    emit qApp->focusChanged(yesButton, f.form.Command1);
    // "5" would become "5,00" if the hook ran, so the unchanged text shows that it did not.
    QCOMPARE(f.form.txtSend->text(), QStringLiteral("5"));
}

// ---- Copy and paste buttons -------------------------------------------------------------

void tst_Judging::copyPasteButtons_data() {
    QTest::addColumn<int>("copyButton");
    QTest::addColumn<int>("pasteButton");
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("text");
    // Command7 0 and 1 copy and paste Text1; 2 and 3 do the same for Text2.
    QTest::addRow("server name") << 0 << 1 << "Text1"
                                 << "192.168.0.10";
    QTest::addRow("judge's name") << 2 << 3 << "Text2"
                                  << "Иванова А.П.";
    QTest::addRow("empty judge's name") << 2 << 3 << "Text2"
                                        << "";
}

void tst_Judging::copyPasteButtons() {
    QFETCH(int, copyButton);
    QFETCH(int, pasteButton);
    QFETCH(QString, box);
    QFETCH(QString, text);
    Fixture f;
    QLineEdit *target = f.form.findChild<QLineEdit *>(box);
    QVERIFY(target);
    // The box the row does not use, which neither button may touch.
    QLineEdit *other = target == f.form.Text1 ? f.form.Text2 : f.form.Text1;
    other->setText(QStringLiteral("не трогать"));

    // An old clipboard text, so copying even an empty name is seen to replace it.
    QGuiApplication::clipboard()->setText(QStringLiteral("старое"));
    target->setText(text);
    // The copy button puts the box's text on the clipboard, even when that text is empty.
    f.form.Command7[static_cast<size_t>(copyButton)]->click();
    QCOMPARE(QGuiApplication::clipboard()->text(), text);

    target->setText(QStringLiteral("что-то другое"));
    // Paste replaces the box's whole text with the clipboard's.
    f.form.Command7[static_cast<size_t>(pasteButton)]->click();
    QCOMPARE(target->text(), text);
    QCOMPARE(other->text(), QStringLiteral("не трогать"));
}

void tst_Judging::pasteEmptyClipboard() {
    Fixture f;
    QGuiApplication::clipboard()->clear();
    f.form.Text1->setText(QStringLiteral("server"));
    f.form.Text2->setText(QStringLiteral("Петров"));
    // Pasting an empty clipboard empties each box rather than leaving its text.
    f.form.Command7[1]->click();
    f.form.Command7[3]->click();
    QCOMPARE(f.form.Text1->text(), QString());
    QCOMPARE(f.form.Text2->text(), QString());
}

QTEST_MAIN(tst_Judging)
#include "tst_judging.moc"
