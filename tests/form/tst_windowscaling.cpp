// The window laid out for its size on a real (offscreen) window, and the File
// menu's pictures. Built twice: at device pixel ratio 1 and at 2, with the
// same expectations, since twips follow device-independent pixels.
#include "form/FormLayout.h"
#include "form/WindowLayout.h"
#include "form/WindowScaling.h"
#include "form/WindowSize.h"
#include "form/frmClient.h"

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QMenuBar>
#include <QTemporaryDir>
#include <QTest>
#include <QWindow>
#include <algorithm>
#include <memory>
#include <vector>

#ifndef VELMORA_TEST_SCALE_FACTOR
#define VELMORA_TEST_SCALE_FACTOR 1
#endif

using namespace velmora;

namespace {

// Every placed control with its rectangle in a layout.
std::vector<std::pair<QWidget *, QRect>> placements(const frmClient &f, const FormLayout &l) {
    std::vector<std::pair<QWidget *, QRect>> p = {
        {f.SSTab1, l.SSTab1},     {f.Label6, l.Label6},       {f.Command2, l.Command2},
        {f.Frame1, l.Frame1},     {f.Label1, l.Label1},       {f.Combo2, l.Combo2},
        {f.Label4, l.Label4},     {f.Combo1, l.Combo1},       {f.Label8, l.Label8},
        {f.Text2, l.Text2},       {f.Label3, l.Label3},       {f.Text1, l.Text1},
        {f.Check1, l.Check1},     {f.Frame5, l.Frame5},       {f.Text3, l.Text3},
        {f.Command5, l.Command5}, {f.Frame7, l.Frame7},       {f.Text4, l.Text4},
        {f.Command8, l.Command8}, {f.Command6, l.Command6},   {f.Frame2, l.Frame2},
        {f.Label5, l.Label5},     {f.txtOutput, l.txtOutput}, {f.Picture2, l.Picture2},
        {f.Label10, l.Label10},   {f.Frame3, l.Frame3},       {f.txtSend, l.txtSend},
        {f.Command1, l.Command1}, {f.Frame4, l.Frame4},       {f.Picture1, l.Picture1},
        {f.Command4, l.Command4}, {f.ListView1, l.ListView1}};
    for (size_t i = 0; i < 4; ++i)
        p.emplace_back(f.Command7[i], l.Command7[i]);
    for (size_t i = 0; i < 12; ++i)
        p.emplace_back(f.Command3[i], l.Command3[i]);
    for (size_t i = 0; i < 2; ++i) {
        p.emplace_back(f.Label7[i], l.Label7[i]);
        p.emplace_back(f.Combo3[i], l.Combo3[i]);
    }
    return p;
}

// Empty when every control stands where the layout puts it, else the first
// control that does not.
QString misplaced(const frmClient &f, const FormLayout &l) {
    for (const auto &[widget, rect] : placements(f, l)) {
        QRect expected = twipsRectToPixels(rect);
        // A caption label may be widened to its text, never narrowed.
        if (auto *label = qobject_cast<QLabel *>(widget);
            label && label != f.Label5 && label != f.Label6 && label != f.Label10)
            expected.setWidth(std::max(expected.width(), label->width()));
        if (widget->geometry() != expected)
            return QStringLiteral("%1 at %2,%3 %4x%5, expected %6,%7 %8x%9")
                .arg(widget->objectName())
                .arg(widget->x())
                .arg(widget->y())
                .arg(widget->width())
                .arg(widget->height())
                .arg(twipsRectToPixels(rect).x())
                .arg(twipsRectToPixels(rect).y())
                .arg(twipsRectToPixels(rect).width())
                .arg(twipsRectToPixels(rect).height());
    }
    return {};
}

QString misplacedForItsSize(const frmClient &f) {
    const QSize outer = f.outerSizeTwips();
    return misplaced(f, layoutForOuterSize(outer.width(), outer.height()));
}

QImage image16(const QIcon &icon) {
    return icon.pixmap(QSize(16, 16)).toImage().convertToFormat(QImage::Format_ARGB32);
}

} // namespace

class tst_WindowScaling : public QObject {
    Q_OBJECT
    std::unique_ptr<frmClient> m_form;
    std::unique_ptr<WindowScaling> m_scaling;

private slots:
    void init();
    void cleanup();
    void screenHasTheRatioUnderTest();
    void defaultSizeShowsTheDesignLayout();
    void restoredSizeIsLaidOutBeforeShowing();
    void resizedWindowPlacesItsControls_data();
    void resizedWindowPlacesItsControls();
    void belowMinimumSpringsBack_data();
    void belowMinimumSpringsBack();
    void refusingWindowManagerIsAskedOnce();
    void springsBackEveryTime();
    void everyControlInsideTheClientArea();
    void minimiseAndRestoreKeepTheLayout();
    void maximisedLaysOutForTheMaximisedSize();
    void outerSizeIsClientSizePlusTheFixedAllowance();
    void menuPictures();
};

void tst_WindowScaling::init() {
    m_form = std::make_unique<frmClient>();
    m_scaling = std::make_unique<WindowScaling>(*m_form, *m_form->mnuCheckUpdates, *m_form->mnuExit);
    connect(m_form.get(), &frmClient::resized, m_scaling.get(), &WindowScaling::followWindowSize);
}

void tst_WindowScaling::cleanup() {
    m_scaling.reset();
    m_form.reset();
}

void tst_WindowScaling::screenHasTheRatioUnderTest() {
    m_form->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_form.get()));
    QCOMPARE(m_form->devicePixelRatio(), qreal(VELMORA_TEST_SCALE_FACTOR));
    // The window covers the same share of the screen in device-independent
    // pixels, and twice the device pixels at ratio 2.
    QCOMPARE(m_form->grab().size(), m_form->size() * VELMORA_TEST_SCALE_FACTOR);
}

void tst_WindowScaling::defaultSizeShowsTheDesignLayout() {
    // Laid out as soon as the subsystem exists, before the window is shown.
    QCOMPARE(m_form->outerSizeTwips(), QSize(6810, 8115));
    QCOMPARE(misplaced(*m_form, layoutForOuterSize(6810, 8115)), QString());

    m_form->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_form.get()));
    QCOMPARE(m_form->outerSizeTwips(), QSize(6810, 8115));
    QCOMPARE(misplaced(*m_form, layoutForOuterSize(6810, 8115)), QString());
    // The client area below the menu bar: as wide as the widest controls
    // reach, and the design's 7350 high.
    QCOMPARE(m_form->clientSizeTwips(), QSize(6675, 7350));
    QCOMPARE(m_form->height() - m_form->menuBar()->height(), 490);
    // The design layout fills the client area: the close button ends just
    // above the status bar.
    const QPoint closeBottom = m_form->Command2->mapTo(m_form.get(), QPoint(0, m_form->Command2->height()));
    QVERIFY(closeBottom.y() <= m_form->statusBar()->y());
    QVERIFY(m_form->statusBar()->y() - closeBottom.y() <= 3);
}

void tst_WindowScaling::restoredSizeIsLaidOutBeforeShowing() {
    // Start-up restores the saved size before the window is shown.
    m_form->setOuterSizeTwips(9000, 10005);
    QCOMPARE(m_form->outerSizeTwips(), QSize(9000, 10005));
    QCOMPARE(misplaced(*m_form, layoutForOuterSize(9000, 10005)), QString());

    m_form->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_form.get()));
    QCOMPARE(m_form->outerSizeTwips(), QSize(9000, 10005));
    QCOMPARE(misplaced(*m_form, layoutForOuterSize(9000, 10005)), QString());
}

void tst_WindowScaling::resizedWindowPlacesItsControls_data() {
    QTest::addColumn<QSize>("outer");
    QTest::addRow("slightly larger") << QSize(7500, 8715);
    QTest::addRow("9000x10005") << QSize(9000, 10005);
    QTest::addRow("wide") << QSize(16005, 9015);
    QTest::addRow("large") << QSize(16005, 12000);
}

void tst_WindowScaling::resizedWindowPlacesItsControls() {
    QFETCH(QSize, outer);
    m_form->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_form.get()));
    m_form->setOuterSizeTwips(outer.width(), outer.height());
    QTRY_COMPARE(m_form->outerSizeTwips(), outer);
    QCOMPARE(misplaced(*m_form, layoutForOuterSize(outer.width(), outer.height())), QString());

    // And back to the default size: the design layout again.
    m_form->setOuterSizeTwips(6810, 8115);
    QTRY_COMPARE(m_form->outerSizeTwips(), QSize(6810, 8115));
    QCOMPARE(misplaced(*m_form, layoutForOuterSize(6810, 8115)), QString());
}

void tst_WindowScaling::belowMinimumSpringsBack_data() {
    QTest::addColumn<bool>("byWindowSystem");
    QTest::addColumn<QSize>("asked");
    QTest::addColumn<QSize>("expected");
    // asked: the client size in pixels; expected: the outer size in twips.
    QTest::addRow("toolkit: both") << false << QSize(200, 200) << QSize(6810, 8115);
    QTest::addRow("toolkit: width") << false << QSize(300, 700) << QSize(6810, 10500 + 765);
    QTest::addRow("toolkit: height") << false << QSize(700, 300) << QSize(10500 + 135, 8115);
    QTest::addRow("window system: both") << true << QSize(200, 200) << QSize(6810, 8115);
    QTest::addRow("window system: width") << true << QSize(300, 700) << QSize(6810, 10500 + 765);
    QTest::addRow("window system: height") << true << QSize(700, 300) << QSize(10500 + 135, 8115);
}

void tst_WindowScaling::belowMinimumSpringsBack() {
    QFETCH(bool, byWindowSystem);
    QFETCH(QSize, asked);
    QFETCH(QSize, expected);
    m_form->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_form.get()));
    const QSize size(asked.width(), asked.height() + m_form->menuBar()->height());
    if (byWindowSystem) {
        // A window manager that ignores the minimum size hint.
        m_form->windowHandle()->resize(size);
    } else {
        m_form->resize(size);
    }
    QTRY_COMPARE(m_form->outerSizeTwips(), expected);
    QCOMPARE(misplaced(*m_form, layoutForOuterSize(expected.width(), expected.height())), QString());
}

void tst_WindowScaling::refusingWindowManagerIsAskedOnce() {
    // A window manager that hands the same too-small size back after the
    // window asked for its minimum: the window asks no more (no endless
    // trading of resizes) and lays out as for the minimum.
    m_form->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_form.get()));
    const QSize small(300, 700 + m_form->menuBar()->height());
    m_form->windowHandle()->resize(small);
    QTRY_COMPARE(m_form->outerSizeTwips(), QSize(6810, 10500 + 765));

    m_form->windowHandle()->resize(small);
    QTRY_COMPARE(m_form->size(), small);
    QCoreApplication::processEvents();
    QCOMPARE(m_form->size(), small);
    QCOMPARE(misplaced(*m_form, layoutForOuterSize(6810, 10500 + 765)), QString());

    // Another too-small size is asked about again.
    m_form->windowHandle()->resize(QSize(310, small.height()));
    QTRY_COMPARE(m_form->outerSizeTwips(), QSize(6810, 10500 + 765));
}

void tst_WindowScaling::springsBackEveryTime() {
    // Made too small, given a normal size, then made too small the same way
    // again: the window springs back every time, not once per size.
    m_form->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_form.get()));
    const QSize small(300, 300 + m_form->menuBar()->height());
    for (int round = 1; round <= 3; ++round) {
        m_form->windowHandle()->resize(small);
        QTRY_COMPARE(m_form->outerSizeTwips(), QSize(6810, 8115));
        QCOMPARE(misplaced(*m_form, layoutForOuterSize(6810, 8115)), QString());
        m_form->setOuterSizeTwips(9000, 10005);
        QTRY_COMPARE(m_form->outerSizeTwips(), QSize(9000, 10005));
    }
}

void tst_WindowScaling::everyControlInsideTheClientArea() {
    // Over a grid of sizes from the minimum up, every control of the
    // inventory lies inside the client area, clear of the menu bar and the
    // status bar, and the athlete filter ends where the export button begins.
    m_form->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_form.get()));
    QWidget *client = m_form->centralWidget();
    std::vector<QWidget *> controls = {m_form->SSTab1->tabBar()};
    for (const auto &[widget, rect] : placements(*m_form, designLayout()))
        controls.push_back(widget);

    for (int w : {6810, 6825, 7500, 9000, 12345, 16005, 22005}) {
        for (int h : {8115, 8130, 9000, 10005, 12000, 15000}) {
            m_form->setOuterSizeTwips(w, h);
            QTRY_COMPARE(m_form->outerSizeTwips(), QSize(w, h));
            QVERIFY(client->geometry().bottom() < m_form->statusBar()->geometry().top());
            for (QWidget *control : controls) {
                const QRect area(control->mapTo(client, QPoint(0, 0)), control->size());
                QVERIFY2(
                    client->rect().contains(area),
                    qPrintable(QStringLiteral("%1 at %2,%3 %4x%5 runs past the client area %6x%7 at %8x%9")
                                   .arg(control->objectName())
                                   .arg(area.x())
                                   .arg(area.y())
                                   .arg(area.width())
                                   .arg(area.height())
                                   .arg(client->width())
                                   .arg(client->height())
                                   .arg(w)
                                   .arg(h)));
            }
            QCOMPARE(m_form->Combo3[1]->geometry().right() + 1, m_form->Command4->x());
        }
    }
}

void tst_WindowScaling::minimiseAndRestoreKeepTheLayout() {
    m_form->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_form.get()));
    m_form->setOuterSizeTwips(9000, 10005);
    QTRY_COMPARE(m_form->outerSizeTwips(), QSize(9000, 10005));

    m_form->showMinimized();
    QTRY_VERIFY(m_form->isMinimized());
    QCOMPARE(misplaced(*m_form, layoutForOuterSize(9000, 10005)), QString());

    m_form->showNormal();
    QTRY_VERIFY(!m_form->isMinimized());
    QTRY_COMPARE(m_form->outerSizeTwips(), QSize(9000, 10005));
    QCOMPARE(misplaced(*m_form, layoutForOuterSize(9000, 10005)), QString());
}

void tst_WindowScaling::maximisedLaysOutForTheMaximisedSize() {
    m_form->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_form.get()));
    m_form->showMaximized();
    QTRY_VERIFY(m_form->isMaximized());
    QTRY_VERIFY(m_form->width() > 600);
    const QSize maximised = m_form->outerSizeTwips();
    QVERIFY(maximised.width() > 6810 && maximised.height() > 8115);
    QCOMPARE(misplacedForItsSize(*m_form), QString());
    QCOMPARE(m_form->Command2->width(), m_form->SSTab1->width());

    m_form->showNormal();
    QTRY_COMPARE(m_form->outerSizeTwips(), QSize(6810, 8115));
    QCOMPARE(misplaced(*m_form, layoutForOuterSize(6810, 8115)), QString());
}

void tst_WindowScaling::outerSizeIsClientSizePlusTheFixedAllowance() {
    // Whatever frame the window system draws (the offscreen one draws none),
    // the outer size is the client area below the menu bar plus the fixed
    // allowance for frame, caption and menu bar; so one client size gives
    // one layout.
    m_form->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_form.get()));
    m_form->resize(600, 550 + m_form->menuBar()->height());
    QTRY_COMPARE(m_form->clientSizeTwips(), QSize(9000, 8250));
    QCOMPARE(m_form->outerSizeTwips(), QSize(9000 + 135, 8250 + 765));
    QCOMPARE(misplacedForItsSize(*m_form), QString());
    // The pages, indicator and close button fill the central area as the
    // status bar leaves it: the close button ends 315 twips above the
    // client area's bottom, just over the 270 twips of the status bar.
    const int closeBottom = m_form->Command2->geometry().bottom() + 1;
    QCOMPARE(closeBottom, twipsToPixels(8250 - 315));
    QCOMPARE(m_form->centralWidget()->height(), twipsToPixels(8250 - 270));
}

void tst_WindowScaling::menuPictures() {
    QVERIFY(m_form->mnuCheckUpdates->icon().isNull());
    QVERIFY(m_form->mnuExit->icon().isNull());
    m_scaling->loadMenuPictures();

    const QList<QAction *> items = m_form->mnuFile->actions();
    QCOMPARE(items.size(), 3);
    QCOMPARE(items[0], m_form->mnuCheckUpdates);
    QCOMPARE(items[1], m_form->mnuSep1);
    QCOMPARE(items[2], m_form->mnuExit);

    // The pictures of the hidden Image1 array, shown beside the items.
    QVERIFY(!m_form->mnuCheckUpdates->icon().isNull());
    QVERIFY(!m_form->mnuExit->icon().isNull());
    QVERIFY(m_form->mnuCheckUpdates->isIconVisibleInMenu());
    QVERIFY(m_form->mnuExit->isIconVisibleInMenu());
    QCOMPARE(image16(m_form->mnuCheckUpdates->icon()),
             m_form->Image1[0]->pixmap().toImage().convertToFormat(QImage::Format_ARGB32));
    QCOMPARE(image16(m_form->mnuExit->icon()),
             m_form->Image1[1]->pixmap().toImage().convertToFormat(QImage::Format_ARGB32));
    QVERIFY(image16(m_form->mnuCheckUpdates->icon()) != image16(m_form->mnuExit->icon()));
    // The separator has none.
    QVERIFY(m_form->mnuSep1->icon().isNull());

    // Drawn in colour: blue arrows, a green arrow on the door.
    auto has = [](const QImage &img, auto test) {
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x)
                if (QColor c = img.pixelColor(x, y); c.alpha() > 200 && test(c))
                    return true;
        return false;
    };
    QVERIFY(has(image16(m_form->mnuCheckUpdates->icon()),
                [](const QColor &c) { return c.blue() > 180 && c.red() < 100; }));
    QVERIFY(has(image16(m_form->mnuExit->icon()),
                [](const QColor &c) { return c.green() > 150 && c.red() < 100 && c.blue() < 120; }));
}

// The offscreen screen is given a logical 1600 x 1200 at the ratio under
// test, so the largest sizes and the maximised window fit on it.
int main(int argc, char *argv[]) {
    QTemporaryDir dir;
    const QString config = dir.filePath(QStringLiteral("screens.json"));
    {
        QFile file(config);
        if (!file.open(QIODevice::WriteOnly))
            return 1;
        file.write(
            QStringLiteral("{\"screens\":[{\"name\":\"test\",\"x\":0,\"y\":0,\"width\":%1,\"height\":%2,"
                           "\"logicalDpi\":96,\"logicalBaseDpi\":96,\"dpr\":1}]}")
                .arg(1600 * VELMORA_TEST_SCALE_FACTOR)
                .arg(1200 * VELMORA_TEST_SCALE_FACTOR)
                .toUtf8());
    }
    qputenv("QT_QPA_PLATFORM", ("offscreen:configfile=" + config).toLocal8Bit());
    qputenv("QT_SCALE_FACTOR", QByteArray::number(VELMORA_TEST_SCALE_FACTOR));
    QApplication app(argc, argv);
    tst_WindowScaling test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_windowscaling.moc"
