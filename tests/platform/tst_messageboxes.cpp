#include "platform/SystemServices.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>

using namespace velmora;

namespace {

// The one message box on screen now, or null.
QMessageBox *openBox() {
    QMessageBox *found = nullptr;
    for (QWidget *window : QApplication::topLevelWidgets()) {
        if (auto *box = qobject_cast<QMessageBox *>(window); box && box->isVisible())
            found = box;
    }
    return found;
}

} // namespace

// The program's message boxes: a box opens and returns at once, stays modal
// to the judge, and what follows the answer runs as its continuation, once,
// after the box has closed.
class MessageBoxesTest : public QObject {
    Q_OBJECT
private slots:
    void answerRunsAfterTheBoxCloses_data() {
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("button");
        QTest::addColumn<int>("answer");
        QTest::addRow("question, Да")
            << int(BoxKind::Question) << int(QMessageBox::Yes) << int(BoxAnswer::Yes);
        QTest::addRow("question, Нет")
            << int(BoxKind::Question) << int(QMessageBox::No) << int(BoxAnswer::No);
        QTest::addRow("warning") << int(BoxKind::Warning) << int(QMessageBox::Ok) << int(BoxAnswer::Ok);
        QTest::addRow("information") << int(BoxKind::Information) << int(QMessageBox::Ok)
                                     << int(BoxAnswer::Ok);
        QTest::addRow("critical") << int(BoxKind::Critical) << int(QMessageBox::Ok) << int(BoxAnswer::Ok);
    }
    void answerRunsAfterTheBoxCloses() {
        QFETCH(int, kind);
        QFETCH(int, button);
        QFETCH(int, answer);
        QWidget window;
        QPushButton behind(QStringLiteral("за окном"), &window);
        int clicksBehind = 0;
        connect(&behind, &QPushButton::clicked, [&] { ++clicksBehind; });
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));

        QtMessageBoxes boxes;
        boxes.setOwner(&window);
        QList<BoxAnswer> answers;
        boxes.open(BoxKind(kind), QStringLiteral("первая строка\rвторая <b>строка</b>"),
                   [&](BoxAnswer a) { answers << a; });
        // Open and returned: nothing answered yet, the box is on screen, modal
        // to the whole program, its text as given (line breaks, no markup).
        QVERIFY(answers.isEmpty());
        QCOMPARE(boxes.openBoxes(), 1);
        QMessageBox *box = openBox();
        QVERIFY(box);
        QCOMPARE(box->windowTitle(), QStringLiteral("Velmora"));
        QCOMPARE(box->windowModality(), Qt::ApplicationModal);
        QCOMPARE(box->text(), QStringLiteral("первая строка\nвторая <b>строка</b>"));
        QCOMPARE(box->textFormat(), Qt::PlainText);
        QCOMPARE(QApplication::activeModalWidget(), box);
        if (kind == int(BoxKind::Question)) {
            QCOMPARE(box->button(QMessageBox::Yes)->text(), QStringLiteral("Да"));
            QCOMPARE(box->button(QMessageBox::No)->text(), QStringLiteral("Нет"));
        }
        // The window behind takes no click while the box is open (a click as
        // the system delivers it, to the window).
        const auto clickBehind = [&] {
            QTest::mouseClick(window.windowHandle(), Qt::LeftButton, {}, behind.geometry().center());
        };
        clickBehind();
        QCOMPARE(clicksBehind, 0);

        QTest::mouseClick(box->button(QMessageBox::StandardButton(button)), Qt::LeftButton);
        QCOMPARE(answers, QList<BoxAnswer>{BoxAnswer(answer)});
        QCOMPARE(boxes.openBoxes(), 0);
        QTRY_VERIFY(!openBox());
        clickBehind();
        QCOMPARE(clicksBehind, 1);
    }

    // Work that waits for no box open waits for the continuation's own box too.
    void noneOpenWaitsForBoxesOpenedByAnswers() {
        QtMessageBoxes boxes;
        QStringList steps;
        boxes.ask(QStringLiteral("первый вопрос"), [&](bool yes) {
            steps << QStringLiteral("ответ %1").arg(yes);
            boxes.information(QStringLiteral("второй"), [&] { steps << QStringLiteral("второй закрыт"); });
        });
        boxes.whenNoneOpen([&] { steps << QStringLiteral("ни одного"); });
        QVERIFY(steps.isEmpty());
        QVERIFY(openBox());
        QTest::mouseClick(openBox()->button(QMessageBox::Yes), Qt::LeftButton);
        QCOMPARE(steps, QStringList{QStringLiteral("ответ 1")});
        QCOMPARE(boxes.openBoxes(), 1);
        QTRY_COMPARE(openBox() ? openBox()->text() : QString(), QStringLiteral("второй"));
        QTest::mouseClick(openBox()->button(QMessageBox::Ok), Qt::LeftButton);
        QCOMPARE(steps, (QStringList{QStringLiteral("ответ 1"), QStringLiteral("второй закрыт"),
                                     QStringLiteral("ни одного")}));
    }

    // The end of the program closes what is open, a question as "Нет"; from
    // then on no box opens, and an answer still comes, later, never inside open().
    void endingClosesAndOpensNothing() {
        QtMessageBoxes boxes;
        QList<BoxAnswer> answers;
        boxes.open(BoxKind::Question, QStringLiteral("вопрос"), [&](BoxAnswer a) { answers << a; });
        boxes.open(BoxKind::Warning, QStringLiteral("предупреждение"), [&](BoxAnswer a) { answers << a; });
        boxes.endAll();
        QCOMPARE(answers, (QList<BoxAnswer>{BoxAnswer::Ok, BoxAnswer::No}));
        QCOMPARE(boxes.openBoxes(), 0);
        QTRY_VERIFY(!openBox());

        answers.clear();
        boxes.open(BoxKind::Question, QStringLiteral("после конца"), [&](BoxAnswer a) { answers << a; });
        QVERIFY(answers.isEmpty());
        QVERIFY(!openBox());
        QTRY_COMPARE(answers, QList<BoxAnswer>{BoxAnswer::No});
    }
};

QTEST_MAIN(MessageBoxesTest)
#include "tst_messageboxes.moc"
