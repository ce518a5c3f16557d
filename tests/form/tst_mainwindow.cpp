// The main window as built: captions, tool tips, fonts, colours, pointers,
// menus and the columns of the sent-marks list.
#include "form/Contrast.h"
#include "form/FrameBox.h"
#include "form/frmClient.h"
#include "values/Twips.h"
#include "values/WindowPages.h"

#include <QAbstractButton>
#include <QApplication>
#include <QHeaderView>
#include <QMenuBar>
#include <QSignalSpy>
#include <QTest>

using namespace velmora;

namespace {

// findChild searches the whole widget tree below the window by object name and gives null when no
// widget has that name, so every test checks the result with QVERIFY2 before using it.
QWidget *control(const frmClient &f, const char *name) {
    return f.findChild<QWidget *>(QString::fromLatin1(name));
}

// Reads whichever caption the widget kind has: button text, label text or group box title. Any
// other kind yields the marker string, which no caption in the table equals, so such a control
// fails its row.
QString captionOf(QWidget *w) {
    if (auto *b = qobject_cast<QAbstractButton *>(w))
        return b->text();
    if (auto *l = qobject_cast<QLabel *>(w))
        return l->text();
    if (auto *g = qobject_cast<QGroupBox *>(w))
        return g->title();
    return QStringLiteral("<no caption>");
}

} // namespace

// Each slot builds its own frmClient, so no test sees state left by another, and each _data slot
// feeds rows to the slot of the same name.
class MainWindowTest : public QObject {
    Q_OBJECT

private slots:
    void captionsAndToolTips_data();
    void captionsAndToolTips();
    void tabCaptionsKeepTheirLeadingBlanks();
    void fonts_data();
    void fonts();
    void colours_data();
    void colours();
    void pointers();
    void enterPressesTheFocusedButton();
    void designState();
    void menus();
    void frameCaptionsSitOnTheLine_data();
    void frameCaptionsSitOnTheLine();
    void contrast_data();
    void contrast();
    void disabledUpdateButtonIsReadable();
};

void MainWindowTest::captionsAndToolTips_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("toolTip");
    // Each row is named after the control, so a failure reports which one. The tool tip defaults
    // to empty, which means a row without one also demands that the control has no tool tip.
    const auto row = [](const char *name, const QString &caption, const QString &tip = QString()) {
        QTest::addRow("%s", name) << QString::fromLatin1(name) << caption << tip;
    };
    row("Label6", QStringLiteral("Соединение с сервером не установлено"));
    row("Command2", QStringLiteral("Закрыть рабочее место"));
    row("Frame1", QStringLiteral("Настройки соединения"));
    row("Label1", QStringLiteral("Вид спорта"));
    row("Label4", QStringLiteral("Рабочее место (судья/бригада)"));
    row("Label8", QStringLiteral("Имя судьи"));
    row("Label3", QStringLiteral("Имя или IP сервера"));
    row("Command7(0)", QString(), QStringLiteral("Копировать имя сервера"));
    row("Command7(1)", QString(), QStringLiteral("Вставить имя сервера"));
    row("Command7(2)", QString(), QStringLiteral("Копировать имя судьи"));
    row("Command7(3)", QString(), QStringLiteral("Вставить имя судьи"));
    row("Check1", QStringLiteral("Звуковой сигнал при поступлении сообщений включен"),
        QStringLiteral("Включить/Выключить звуковой сигнал при приеме/отправке уведомлений"));
    row("Frame5", QStringLiteral("Сообщение Секретарю"));
    row("Command5", QStringLiteral("Отправить"), QStringLiteral("Отправить сообщение Секретарю"));
    row("Frame7", QStringLiteral("Сообщение Главному судье"));
    row("Command8", QStringLiteral("Отправить"), QStringLiteral("Отправить сообщение Главному судье"));
    row("Command6", QStringLiteral("Нет обновлений"), QStringLiteral("Установить обновления"));
    // Frame2 has an empty caption; frameCaptionsSitOnTheLine relies on this for its case of a
    // frame without a title.
    row("Frame2", QString());
    row("Label5", QStringLiteral("DA1 DA2"));
    row("Label10", QString());
    row("Frame3", QStringLiteral("Оценка"));
    row("Command3(0)", QStringLiteral("0"));
    row("Command3(9)", QStringLiteral("9"));
    row("Command3(10)", QStringLiteral(","));
    row("Command3(11)", QString());
    row("Command1", QStringLiteral("Отправить оценку"));
    row("Frame4", QStringLiteral("Отправленные оценки"));
    row("Label7(0)", QStringLiteral("Дата:"));
    row("Label7(1)", QStringLiteral("Спортсмен:"));
    row("Command4", QString(), QStringLiteral("Выгрузить в Excel"));
    // Frame6 is hidden at design time (see designState), yet its caption is checked like the
    // others.
    row("Frame6", QStringLiteral("mnuPictures"));
}

// A missing control fails with its own name as the message instead of a null dereference further
// down.
void MainWindowTest::captionsAndToolTips() {
    QFETCH(QString, name);
    QFETCH(QString, caption);
    QFETCH(QString, toolTip);
    frmClient f;
    QWidget *w = control(f, qPrintable(name));
    QVERIFY2(w, qPrintable(name));
    QCOMPARE(captionOf(w), caption);
    QCOMPARE(w->toolTip(), toolTip);
}

// The leading blanks are part of the expected tab text, so trimming the captions would fail here.
// Each of the three tabs must also carry an icon, and the window must open on the settings page.
void MainWindowTest::tabCaptionsKeepTheirLeadingBlanks() {
    frmClient f;
    QCOMPARE(f.SSTab1->count(), 3);
    QCOMPARE(f.SSTab1->tabBar()->tabText(0), QStringLiteral("  Настройки"));
    QCOMPARE(f.SSTab1->tabBar()->tabText(1), QStringLiteral("  Оценка"));
    QCOMPARE(f.SSTab1->tabBar()->tabText(2), QStringLiteral("   Таблица оценок"));
    for (int i = 0; i < 3; ++i)
        QVERIFY(!f.SSTab1->tabBar()->tabIcon(i).isNull());
    QCOMPARE(f.SSTab1->currentIndex(), SettingsPage);
}

void MainWindowTest::fonts_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<double>("points");
    QTest::addColumn<bool>("bold");
    // Fractional sizes such as 9.75 and 8.25 are compared through QCOMPARE's fuzzy double
    // comparison, so the fonts must carry these sizes and not whole points.
    const auto row = [](const char *name, double points, bool bold) {
        QTest::addRow("%s", name) << QString::fromLatin1(name) << points << bold;
    };
    row("Label6", 9.75, true);
    row("Command2", 9.75, true);
    row("Combo2", 12, true);
    row("Combo1", 12, true);
    row("Text2", 9.75, true);
    row("Text1", 8.25, true);
    row("Check1", 8.25, true);
    row("Command6", 8.25, true);
    row("Label5", 48, false);
    row("txtOutput", 13.5, false);
    row("Label10", 8.25, true);
    row("txtSend", 18, true);
    row("Command3(0)", 13.5, true);
    row("Command3(10)", 13.5, true);
    row("Command3(11)", 9.75, true);
    row("Command1", 12, true);
}

void MainWindowTest::fonts() {
    QFETCH(QString, name);
    QFETCH(double, points);
    QFETCH(bool, bold);
    frmClient f;
    QWidget *w = control(f, qPrintable(name));
    QVERIFY2(w, qPrintable(name));
    QCOMPARE(w->font().pointSizeF(), points);
    QCOMPARE(w->font().bold(), bold);
}

void MainWindowTest::colours_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("role");
    QTest::addColumn<QColor>("colour");
    const auto row = [](const char *name, const char *what, QPalette::ColorRole role, const QColor &c) {
        // Rows are named by control and by what is checked, so one control may have several rows;
        // the colour role travels as an int and is cast back in colours().
        QTest::addRow("%s %s", name, what) << QString::fromLatin1(name) << int(role) << c;
    };
    const QColor navy(0, 0, 128);
    row("Label6", "background", QPalette::Window, QColor(255, 0, 0));
    row("Label6", "text", QPalette::WindowText, QColor(255, 255, 255));
    row("Command1", "background", QPalette::Button, QColor(255, 255, 0));
    row("txtSend", "background", QPalette::Base, QColor(192, 255, 192));
    row("txtSend", "text", QPalette::Text, QColor(0, 0, 192));
    row("txtOutput", "background", QPalette::Base, QColor(128, 255, 255));
    row("txtOutput", "text", QPalette::Text, QColor(0, 128, 0));
    row("Label5", "text", QPalette::WindowText, QColor(0, 0, 255));
    row("Picture2", "background", QPalette::Window, QColor(128, 128, 255));
    row("Check1", "background", QPalette::Button, QColor(192, 255, 255));
    row("Command5", "background", QPalette::Button, QColor(255, 255, 192));
    row("Command8", "background", QPalette::Button, QColor(255, 255, 192));
    row("Combo1", "text", QPalette::Text, navy);
    row("Combo2", "text", QPalette::Text, navy);
    row("Text1", "text", QPalette::Text, navy);
    row("Text2", "text", QPalette::Text, navy);
    // The tool-tip background is taken from the application palette when the rows are built, so
    // these rows follow the running style rather than a fixed colour.
    const QColor toolTip = QApplication::palette().color(QPalette::ToolTipBase);
    row("Frame2", "background", QPalette::Window, toolTip);
    row("Frame3", "background", QPalette::Window, toolTip);
    row("Combo1", "background", QPalette::Base, toolTip);
    row("Text1", "background", QPalette::Base, toolTip);
    row("Text3", "background", QPalette::Base, toolTip);
    row("Text4", "background", QPalette::Base, toolTip);
}

void MainWindowTest::colours() {
    QFETCH(QString, name);
    QFETCH(int, role);
    QFETCH(QColor, colour);
    frmClient f;
    QWidget *w = control(f, qPrintable(name));
    QVERIFY2(w, qPrintable(name));
    QCOMPARE(w->palette().color(QPalette::ColorRole(role)), colour);
}

void MainWindowTest::pointers() {
    frmClient f;
    // Every push and picture button, the sound switch included, shows the hand.
    int buttons = 0;
    // findChildren searches recursively, so buttons inside frames and tabs are reached; the filter
    // keeps only names beginning with Command, plus the sound switch.
    for (QAbstractButton *b : f.findChildren<QAbstractButton *>()) {
        // Parts of other controls (scroll arrows, the menu bar's overflow) are not the window's buttons.
        if (!b->objectName().startsWith(QStringLiteral("Command")) && b != f.Check1)
            continue;
        // Counted so that the total below, 1+4+1+2+1+12+1+1 = 23, fails when a button goes missing
        // or loses its Command prefix.
        ++buttons;
        QVERIFY2(b->cursor().shape() == Qt::PointingHandCursor, qPrintable(b->objectName()));
    }
    // Command2, Command7(0-3), Check1, Command5, Command8, Command6, Command3(0-11), Command1, Command4
    QCOMPARE(buttons, 1 + 4 + 1 + 2 + 1 + 12 + 1 + 1);
    // Every text box shows the text pointer, the read-only athlete box too.
    for (QLineEdit *t : {f.Text1, f.Text2, f.txtOutput, f.txtSend})
        QVERIFY2(t->cursor().shape() == Qt::IBeamCursor, qPrintable(t->objectName()));
    // A plain-text edit shows its pointer on its viewport, so the cursor is read there and not
    // from the widget itself.
    for (QPlainTextEdit *t : {f.Text3, f.Text4})
        QVERIFY2(t->viewport()->cursor().shape() == Qt::IBeamCursor, qPrintable(t->objectName()));
    // The frames show the arrow.
    for (QGroupBox *g : {f.Frame1, f.Frame2, f.Frame3, f.Frame4, f.Frame5, f.Frame7})
        QVERIFY2(g->cursor().shape() == Qt::ArrowCursor, qPrintable(g->objectName()));
}

// Needs a shown, active window, because key events and focus reach only the active window.
// Command1 is enabled first because the window is built with it disabled (see designState).
void MainWindowTest::enterPressesTheFocusedButton() {
    frmClient f;
    f.Command1->setEnabled(true);
    f.SSTab1->setCurrentIndex(MarkPage);
    f.show();
    QVERIFY(QTest::qWaitForWindowActive(&f));

    // The send button, once it has the focus, is pressed by Enter.
    f.Command1->setFocus();
    // QTRY_COMPARE processes events and re-checks up to its timeout instead of assuming the focus
    // lands at once.
    QTRY_COMPARE(QApplication::focusWidget(), f.Command1);
    QSignalSpy sent(f.Command1, &QPushButton::clicked);
    QTest::keyClick(f.Command1, Qt::Key_Return);
    // Exactly one clicked signal for one press and release of Return.
    QCOMPARE(sent.size(), 1);

    // A keypad key keeps the focus after a click, but Enter does not key it again.
    f.Command3[5]->setFocus();
    QTRY_COMPARE(QApplication::focusWidget(), f.Command3[5]);
    QSignalSpy keyed(f.Command3[5], &QPushButton::clicked);
    QTest::keyClick(f.Command3[5], Qt::Key_Return);
    // Zero clicks: Return on a focused keypad key must not emit clicked.
    QCOMPARE(keyed.size(), 0);
}

// The window as constructed, before any area sets it up. Alignment is checked by masking with
// AlignHCenter, so any vertical alignment may be combined with the horizontal centring.
void MainWindowTest::designState() {
    frmClient f;
    QVERIFY(!f.Command1->isEnabled());
    QVERIFY(!f.Command6->isEnabled());
    QVERIFY(f.Check1->isCheckable());
    QVERIFY(f.Check1->isChecked());
    QCOMPARE(f.soundSwitchValue(), 1);
    for (QPushButton *key : f.Command3)
        QVERIFY(key->isEnabled());
    QVERIFY(f.txtOutput->isReadOnly());
    QVERIFY(!f.txtSend->isReadOnly());
    QVERIFY(!f.Combo1->isEditable());
    QVERIFY(!f.Combo2->isEditable());
    QVERIFY(f.Frame6->isHidden());
    QCOMPARE(f.label6Background(), QColor(255, 0, 0));
    QCOMPARE(f.Label6->alignment() & Qt::AlignHCenter, Qt::AlignHCenter);
    QCOMPARE(f.Label5->alignment() & Qt::AlignHCenter, Qt::AlignHCenter);
    QCOMPARE(f.txtOutput->alignment() & Qt::AlignHCenter, Qt::AlignHCenter);
    QCOMPARE(f.txtSend->alignment() & Qt::AlignHCenter, Qt::AlignHCenter);
    QCOMPARE(f.Label10->alignment() & Qt::AlignHCenter, Qt::AlignHCenter);
    // The expected height is whatever twipsToPixels gives for 270 twips, so it follows that
    // function's conversion rather than a fixed pixel count.
    QCOMPARE(f.sbStatusBar->height(), twipsToPixels(270));
}

void MainWindowTest::menus() {
    frmClient f;
    const QList<QAction *> bar = f.menuBar()->actions();
    // Exactly one menu on the bar, and it must be mnuFile.
    QCOMPARE(bar.size(), 1);
    QCOMPARE(bar.first()->menu(), f.mnuFile);
    QCOMPARE(f.mnuFile->title(), QStringLiteral("Файл"));
    const QList<QAction *> file = f.mnuFile->actions();
    // Three entries in order: the update check, a separator, then exit. The update entry starts
    // disabled with the same caption as Command6.
    QCOMPARE(file.size(), 3);
    QCOMPARE(file.at(0), f.mnuCheckUpdates);
    QCOMPARE(f.mnuCheckUpdates->text(), QStringLiteral("Нет обновлений"));
    QVERIFY(!f.mnuCheckUpdates->isEnabled());
    QCOMPARE(file.at(1), f.mnuSep1);
    QVERIFY(f.mnuSep1->isSeparator());
    QCOMPARE(file.at(2), f.mnuExit);
    QCOMPARE(f.mnuExit->text(), QStringLiteral("Выход"));
    // The context menu of the sent-marks list is not on the menu bar.
    const QList<QAction *> popUp = f.mnuPopUp->actions();
    QCOMPARE(popUp.size(), 2);
    QCOMPARE(popUp.at(0)->text(), QStringLiteral("Удалить запись"));
    QCOMPARE(popUp.at(1)->text(), QStringLiteral("Очистить таблицу"));
    // Compares each bar action's menu with the pop-up, so adding the pop-up to the bar fails here.
    for (QAction *a : bar)
        QVERIFY(a->menu() != f.mnuPopUp);
}

// Each row gives the tab page holding the frame, and the window is shown on that page before the
// frame is grabbed; the pages count from 0 in tab order.
void MainWindowTest::frameCaptionsSitOnTheLine_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("page");
    QTest::addRow("Frame1") << "Frame1" << 0;
    QTest::addRow("Frame5") << "Frame5" << 0;
    QTest::addRow("Frame7") << "Frame7" << 0;
    QTest::addRow("Frame2 (no caption)") << "Frame2" << 1;
    QTest::addRow("Frame3") << "Frame3" << 1;
    QTest::addRow("Frame4") << "Frame4" << 2;
}

void MainWindowTest::frameCaptionsSitOnTheLine() {
    QFETCH(QString, name);
    QFETCH(int, page);
    frmClient f;
    f.SSTab1->setCurrentIndex(page);
    f.show();
    QVERIFY(QTest::qWaitForWindowExposed(&f));
    auto *frame = qobject_cast<FrameBox *>(control(f, qPrintable(name)));
    QVERIFY(frame);
    // grab() renders at the screen's device pixel ratio; scaling to the frame's size makes image
    // pixels match widget coordinates such as lineTop() and captionRect().
    const QImage image = frame->grab().toImage().scaled(frame->size());
    const int line = frame->lineTop();
    const int x = frame->width() - 6; // right of every control and of the caption
    // The background is sampled four pixels below the line. The line's own row must then differ
    // from it, and every row above must equal it, so nothing is drawn above the line at that
    // column.
    const QColor background = image.pixelColor(x, line + 4);
    QVERIFY2(image.pixelColor(x, line) != background, "no line where the frame says it is");
    for (int y = 0; y < line; ++y)
        QCOMPARE(image.pixelColor(x, y), background);

    // Every control inside lies below the line, none on it.
    for (QWidget *child : frame->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly))
        QVERIFY2(child->y() > line + 1, qPrintable(child->objectName()));

    const QRect caption = frame->captionRect();
    // A frame with no title keeps its line at row 0 with an empty caption rectangle; Frame2 is
    // that case.
    if (frame->title().isEmpty()) {
        QCOMPARE(line, 0);
        QVERIFY(caption.isEmpty());
        return;
    }
    // The line runs through the caption's text, and the caption breaks it.
    QVERIFY(caption.top() < line && line < caption.bottom());
    // Checked one pixel in from the caption's left edge on the line's row.
    QCOMPARE(image.pixelColor(caption.left() + 1, line), background);
    // More than 20 pixels inside the caption rectangle that differ from the background count as
    // drawn text, so an empty caption box fails.
    int inked = 0;
    for (int y = caption.top(); y <= caption.bottom(); ++y)
        for (int cx = caption.left(); cx <= caption.right(); ++cx)
            inked += image.pixelColor(cx, y) != background ? 1 : 0;
    QVERIFY2(inked > 20, "the caption is not drawn");
}

void MainWindowTest::contrast_data() {
    QTest::addColumn<QColor>("text");
    QTest::addColumn<QColor>("preferred");
    QTest::addColumn<bool>("darker");
    // The darker column says whether the background found should be darker than the preferred one.
    // The last row already reaches 4.5, so it returns before that column is used.
    QTest::addRow("light grey text on blue") << QColor(190, 190, 190) << QColor(48, 140, 198) << true;
    QTest::addRow("dark grey text on light grey") << QColor(90, 90, 90) << QColor(200, 200, 200) << false;
    QTest::addRow("black text on navy") << QColor(0, 0, 0) << QColor(0, 0, 128) << false;
    QTest::addRow("white text on yellow") << QColor(255, 255, 255) << QColor(255, 255, 0) << true;
    QTest::addRow("already readable") << QColor(0, 0, 0) << QColor(255, 255, 255) << false;
}

void MainWindowTest::contrast() {
    QFETCH(QColor, text);
    QFETCH(QColor, preferred);
    QFETCH(bool, darker);
    // The ratio's bounds and symmetry: black on white gives 21 (2100 after multiplying by 100 and
    // rounding), a colour on itself gives 1, and swapping the two colours changes nothing.
    QCOMPARE(qRound(contrastRatio(Qt::black, Qt::white) * 100), 2100);
    QCOMPARE(contrastRatio(preferred, preferred), 1.0);
    QCOMPARE(contrastRatio(text, preferred), contrastRatio(preferred, text));

    // The background must give the text at least 4.5, and it must be the preferred colour itself
    // whenever that already suffices.
    const QColor background = backgroundForText(text, preferred, 4.5);
    QVERIFY(contrastRatio(text, background) >= 4.5);
    if (contrastRatio(text, preferred) >= 4.5) {
        QCOMPARE(background, preferred.toRgb());
        return;
    }
    // Otherwise the background differs in HSL lightness, and the direction must match the row.
    QCOMPARE(background.toHsl().lightness() < preferred.toHsl().lightness(), darker);
    // Only as far as needed: one step less would not do.
    const QColor hsl = background.toHsl();
    // One lightness step back toward the preferred colour must fall below 4.5. This shows the
    // search stops at the first lightness that meets the ratio: a darker result at lightness L
    // means L+1 must fail.
    const QColor stepBack =
        QColor::fromHsl(hsl.hslHue(), hsl.hslSaturation(), hsl.lightness() + (darker ? 1 : -1));
    QVERIFY(contrastRatio(text, stepBack) < 4.5);
}

// The update button is built disabled. Its disabled caption must keep the application's disabled
// text colour and must reach 4.5 both against the palette's disabled button colour and against the
// pixels actually drawn.
void MainWindowTest::disabledUpdateButtonIsReadable() {
    frmClient f;
    f.show();
    QVERIFY(QTest::qWaitForWindowExposed(&f));
    const QPalette app = QApplication::palette();
    const QPalette p = f.Command6->palette();
    const QColor text = p.color(QPalette::Disabled, QPalette::ButtonText);
    QCOMPARE(text, app.color(QPalette::Disabled, QPalette::ButtonText));
    QVERIFY(contrastRatio(text, p.color(QPalette::Disabled, QPalette::Button)) >= 4.5);

    // As drawn: the face beside the caption, shading and all.
    QVERIFY(!f.Command6->isEnabled());
    // Samples the pixel 10 in from the right edge at mid-height, so it reads the button's face and
    // not its caption.
    const auto face = [](QWidget *button) {
        const QImage image = button->grab().toImage().scaled(button->size());
        return image.pixelColor(image.width() - 10, image.height() / 2);
    };
    const QColor disabledFace = face(f.Command6);
    QVERIFY2(contrastRatio(text, disabledFace) >= 4.5,
             qPrintable(QStringLiteral("%1 on %2: %3:1")
                            .arg(text.name(), disabledFace.name())
                            .arg(contrastRatio(text, disabledFace))));

    // Enabled, it keeps its looks: the caption in the highlighted-text colour
    // on the title-bar colour, drawn as any button in those colours.
    const QColor titleBar = app.color(QPalette::Active, QPalette::Highlight);
    // The active and inactive groups both carry the highlight pair, so the enabled button looks
    // the same whether or not the window has focus.
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
        QCOMPARE(p.color(group, QPalette::Button), titleBar);
        QCOMPARE(p.color(group, QPalette::ButtonText),
                 app.color(QPalette::Active, QPalette::HighlightedText));
    }
    // A plain button with the same text, parent and geometry, given only the title-bar colour as
    // its button colour, is the reference for how the enabled Command6 is drawn.
    QPushButton plain(f.Command6->text(), f.Command6->parentWidget());
    plain.setGeometry(f.Command6->geometry());
    QPalette plainColours = plain.palette();
    plainColours.setColor(QPalette::Button, titleBar);
    plain.setPalette(plainColours);
    plain.show();
    f.Command6->setEnabled(true);
    // The enabled face must match the reference and differ from the disabled face, so the disabled
    // look really is its own colour.
    QCOMPARE(face(f.Command6), face(&plain));
    QVERIFY(face(f.Command6) != disabledFace);
}

// QTEST_MAIN creates the QApplication the widget tests need and runs each private slot in turn.
// The moc include below is needed because this class with Q_OBJECT is declared in the .cpp.
QTEST_MAIN(MainWindowTest)
#include "tst_mainwindow.moc"
