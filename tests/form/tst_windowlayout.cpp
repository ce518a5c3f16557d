// The layout that follows the window's outer size, checked as a pure function.
#include "form/FormLayout.h"
#include "form/WindowLayout.h"

#include <QList>
#include <QRect>
#include <QSize>
#include <QTest>

using namespace velmora;

// Each private slot is a Qt Test function, and a slot ending in _data supplies the rows for the
// slot of the same name. No QApplication is needed because every check goes through the layout
// functions without building a widget.
class tst_WindowLayout : public QObject {
    Q_OBJECT

private slots:
    void resultsTable_data();
    void resultsTable();
    void half_data();
    void half();
    void belowMinimumLaysOutTheMinimum_data();
    void belowMinimumLaysOutTheMinimum();
    void unnamedControlsKeepDesignValues();
    void framesStopGrowingAndStayCentred_data();
    void framesStopGrowingAndStayCentred();
    void controlsStayInsideTheirContainers();
};

// In every row the tab is the outer size less 165 wide and 1890 high, for example 6810x8115 giving
// 6645x6225. Rows one and two show the frames still growing, while the 16000x12000 row shows
// Frame1 held at 13000 wide and Frame3 at 12000x6000.
void tst_WindowLayout::resultsTable_data() {
    QTest::addColumn<QSize>("outer");
    QTest::addColumn<QSize>("tab");
    QTest::addColumn<QRect>("frame1");
    QTest::addColumn<QRect>("frame3");
    QTest::addColumn<int>("command1Top");
    QTest::addColumn<int>("command1Width");
    QTest::addColumn<QSize>("key");
    QTest::addColumn<QList<int>>("columnLefts");
    QTest::addColumn<QList<int>>("rowTops");
    QTest::addColumn<QSize>("listView");
    QTest::addColumn<int>("label6Top");
    QTest::addColumn<int>("command2Top");

    // The keys are spaced by their own size plus a 60 gap. Columns 60, 1588, 3116 and 4644 step by
    // 1468+60, and rows 900, 1540 and 2180 step by 580+60. ListView1 is the tab less 450 by 1290,
    // so 6645-450 gives 6195.
    QTest::addRow("6810x8115") << QSize(6810, 8115) << QSize(6645, 6225) << QRect(105, 455, 6435, 5715)
                               << QRect(120, 2168, 6285, 3495) << 2790 << 6075 << QSize(1468, 580)
                               << QList<int>{60, 1588, 3116, 4644} << QList<int>{900, 1540, 2180}
                               << QSize(6195, 4935) << 6270 << 6600;
    QTest::addRow("9000x10000") << QSize(9000, 10000) << QSize(8835, 8110) << QRect(105, 455, 8625, 7600)
                                << QRect(120, 2167, 8475, 5380) << 4675 << 8265 << QSize(2016, 1208)
                                << QList<int>{60, 2136, 4212, 6288} << QList<int>{900, 2168, 3436}
                                << QSize(8385, 6820) << 8155 << 8485;
    // Frame1's left of 1417 is (15835-13000)/2 = 1417.5 with the fraction dropped. This is the
    // rounding the centring test allows a 1 twip slack for.
    QTest::addRow("16000x12000") << QSize(16000, 12000) << QSize(15835, 10110)
                                 << QRect(1417, 455, 13000, 9600) << QRect(1857, 2857, 12000, 6000) << 5295
                                 << 11790 << QSize(2897, 1415) << QList<int>{60, 3017, 5974, 8931}
                                 << QList<int>{900, 2375, 3850} << QSize(15385, 8820) << 10155 << 10485;
}

// QTEST compares a value with the column of the same name, while the key grid is fetched and
// checked by hand.
void tst_WindowLayout::resultsTable() {
    QFETCH(QSize, outer);
    const FormLayout f = layoutForOuterSize(outer.width(), outer.height());

    QTEST(f.SSTab1.size(), "tab");
    QTEST(f.Frame1, "frame1");
    QTEST(f.Frame3, "frame3");
    QTEST(f.Command1.top(), "command1Top");
    QTEST(f.Command1.width(), "command1Width");
    QFETCH(QSize, key);
    QFETCH(QList<int>, columnLefts);
    QFETCH(QList<int>, rowTops);
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 4; ++c) {
            // Command3 holds 12 keys in one flat array, row by row with four to a row, so key
            // 4*r+c is row r, column c. Its index labels any failure.
            const QRect k = f.Command3[static_cast<size_t>(4 * r + c)];
            const QByteArray where = QByteArray("key ") + QByteArray::number(4 * r + c);
            QVERIFY2(k.size() == key, where);
            QVERIFY2(k.left() == columnLefts[c], where);
            QVERIFY2(k.top() == rowTops[r], where);
        }
    }
    QTEST(f.ListView1.size(), "listView");
    QTEST(f.Label6.top(), "label6Top");
    QTEST(f.Command2.top(), "command2Top");
}

// Together the rows show that half rounds x to the nearest whole number, with ties going to the
// even one, and then halves it with the remainder cut toward zero. So 2.5 becomes 2 and then 1,
// 5.5 becomes 6 and then 3, 6.6 becomes 7 and then 3, and -7 gives -3.
void tst_WindowLayout::half_data() {
    QTest::addColumn<double>("x");
    QTest::addColumn<int>("expected");
    QTest::addRow("even") << 6644.0 << 3322;
    QTest::addRow("odd drops the remainder") << 6645.0 << 3322;
    QTest::addRow("exact half to even below") << 2.5 << 1;
    QTest::addRow("exact half to even above") << 3.5 << 2;
    QTest::addRow("exact half 4.5 goes to 4") << 4.5 << 2;
    QTest::addRow("exact half 5.5 goes to 6") << 5.5 << 3;
    QTest::addRow("below half rounds down") << 6.4 << 3;
    QTest::addRow("above half rounds up") << 6.6 << 3;
    QTest::addRow("0.5 goes to 0") << 0.5 << 0;
    QTest::addRow("negative odd toward zero") << -7.0 << -3;
    QTest::addRow("negative exact half to even") << -2.5 << -1;
}

void tst_WindowLayout::half() {
    QFETCH(double, x);
    QTEST(velmora::half(x), "expected");
}

// Each side is raised to its own minimum on its own, 6810 wide and 8115 high. Zero and negative
// sizes come out as the minimum too.
void tst_WindowLayout::belowMinimumLaysOutTheMinimum_data() {
    QTest::addColumn<QSize>("outer");
    QTest::addColumn<QSize>("laidOutAs");
    QTest::addRow("both below") << QSize(100, 100) << QSize(6810, 8115);
    QTest::addRow("zero") << QSize(0, 0) << QSize(6810, 8115);
    QTest::addRow("negative") << QSize(-500, -20) << QSize(6810, 8115);
    QTest::addRow("width below") << QSize(6795, 9000) << QSize(6810, 9000);
    QTest::addRow("height below") << QSize(9000, 8100) << QSize(9000, 8115);
}

void tst_WindowLayout::belowMinimumLaysOutTheMinimum() {
    QFETCH(QSize, outer);
    QFETCH(QSize, laidOutAs);
    // The whole FormLayout is compared at once, so a layout below the minimum must match the
    // minimum's layout in every control.
    QVERIFY(layoutForOuterSize(outer.width(), outer.height()) ==
            layoutForOuterSize(laidOutAs.width(), laidOutAs.height()));
}

// At 16000x12000 this lists what the layout leaves at its design values. Any property not compared
// here, mostly widths and some lefts, is free to change with the window.
void tst_WindowLayout::unnamedControlsKeepDesignValues() {
    const FormLayout d = designLayout();
    const FormLayout f = layoutForOuterSize(16000, 12000);

    // Controls that no step touches at all.
    QCOMPARE(f.Label1, d.Label1);
    QCOMPARE(f.Label4, d.Label4);
    QCOMPARE(f.Label8, d.Label8);
    QCOMPARE(f.Label3, d.Label3);
    for (size_t i = 0; i < 2; ++i)
        QCOMPARE(f.Label7[i], d.Label7[i]);
    QCOMPARE(f.Combo3[0], d.Combo3[0]);
    // The athlete filter keeps its place and height; only its width follows the export button.
    QCOMPARE(f.Combo3[1].topLeft(), d.Combo3[1].topLeft());
    QCOMPARE(f.Combo3[1].height(), d.Combo3[1].height());
    // Properties that no step names.
    QCOMPARE(f.SSTab1.topLeft(), d.SSTab1.topLeft());
    QCOMPARE(f.Frame2.topLeft(), d.Frame2.topLeft());
    QCOMPARE(f.Frame4.topLeft(), d.Frame4.topLeft());
    QCOMPARE(f.Label6.left(), d.Label6.left());
    QCOMPARE(f.Label6.height(), d.Label6.height());
    QCOMPARE(f.Command2.left(), d.Command2.left());
    QCOMPARE(f.Command2.height(), d.Command2.height());
    // The pairs are copied into a braced list. Each control keeps its top-left and height, and
    // only its width may stretch.
    for (auto [now, was] : {std::pair{f.Text1, d.Text1},
                            {f.Text2, d.Text2},
                            {f.Combo1, d.Combo1},
                            {f.Combo2, d.Combo2},
                            {f.Check1, d.Check1},
                            {f.Frame5, d.Frame5},
                            {f.Frame7, d.Frame7},
                            {f.Text3, d.Text3},
                            {f.Text4, d.Text4}}) {
        QCOMPARE(now.topLeft(), was.topLeft());
        QCOMPARE(now.height(), was.height());
    }
    for (size_t i = 0; i < 4; ++i) {
        // Only top and size are fixed for these buttons, so their left edge may move with the
        // frame.
        QCOMPARE(f.Command7[i].top(), d.Command7[i].top());
        QCOMPARE(f.Command7[i].size(), d.Command7[i].size());
    }
    QCOMPARE(f.Command6.left(), d.Command6.left());
    QCOMPARE(f.Command6.height(), d.Command6.height());
    QCOMPARE(f.Command5.top(), d.Command5.top());
    QCOMPARE(f.Command8.top(), d.Command8.top());
    QCOMPARE(f.Command5.size(), d.Command5.size());
    QCOMPARE(f.Label5.topLeft(), d.Label5.topLeft());
    QCOMPARE(f.Label5.height(), d.Label5.height());
    QCOMPARE(f.txtOutput.topLeft(), d.txtOutput.topLeft());
    QCOMPARE(f.Picture2.topLeft(), d.Picture2.topLeft());
    QCOMPARE(f.Picture2.height(), d.Picture2.height());
    QCOMPARE(f.Label10.topLeft(), d.Label10.topLeft());
    QCOMPARE(f.txtSend.topLeft(), d.txtSend.topLeft());
    QCOMPARE(f.txtSend.height(), d.txtSend.height());
    QCOMPARE(f.Command1.left(), d.Command1.left());
    QCOMPARE(f.Command1.height(), d.Command1.height());
    QCOMPARE(f.Picture1.topLeft(), d.Picture1.topLeft());
    QCOMPARE(f.Picture1.height(), d.Picture1.height());
    QCOMPARE(f.Command4.top(), d.Command4.top());
    QCOMPARE(f.Command4.size(), d.Command4.size());
    QCOMPARE(f.ListView1.topLeft(), d.ListView1.topLeft());
}

// Each row pushes one or both sides far past the 16000x12000 case, to show that the caps hold at
// any size.
void tst_WindowLayout::framesStopGrowingAndStayCentred_data() {
    QTest::addColumn<QSize>("outer");
    QTest::addRow("very wide") << QSize(40000, 8115);
    QTest::addRow("very tall") << QSize(6810, 30000);
    QTest::addRow("very large") << QSize(40000, 30000);
}

void tst_WindowLayout::framesStopGrowingAndStayCentred() {
    QFETCH(QSize, outer);
    const FormLayout f = layoutForOuterSize(outer.width(), outer.height());
    const QRect tab = f.SSTab1;

    QVERIFY(f.Frame1.width() <= 13000);
    // A tolerance of 1 allows for integer halving. At 16000 the frame centre is 1417+6500 = 7917,
    // while the tab centre is 15835/2 = 7917.
    QVERIFY(qAbs((f.Frame1.left() + f.Frame1.width() / 2) - tab.width() / 2) <= 1);
    QVERIFY(f.Frame3.width() <= 12000);
    QVERIFY(f.Frame3.height() <= 6000);
    QVERIFY(qAbs((f.Frame3.left() + f.Frame3.width() / 2) - f.Frame2.width() / 2) <= 1);
    // Frame3 is centred vertically in the space between the bottom of Picture2 and the bottom of
    // Frame2. Both gaps are measured in Frame2's coordinates, and a 2 twip slack allows for
    // rounding on each side.
    const int stripBottom = f.Picture2.top() + f.Picture2.height();
    const int above = f.Frame3.top() - stripBottom;
    const int below = f.Frame2.height() - (f.Frame3.top() + f.Frame3.height());
    QVERIFY2(qAbs(above - below) <= 2,
             qPrintable(QStringLiteral("%1 above, %2 below").arg(above).arg(below)));
    QVERIFY(f.Command3[0].height() <= 1415);

    // What keeps stretching with the window.
    QCOMPARE(f.ListView1.width(), tab.width() - 450);
    QCOMPARE(f.Label5.width(), tab.width() - 360);
    QCOMPARE(f.txtOutput.width(), f.Label5.width());
    QCOMPARE(f.Picture2.width(), f.Label5.width());
    QCOMPARE(f.Label6.width(), tab.width());
    QCOMPARE(f.Command2.width(), tab.width());
}

namespace {
// Child and container share the child's parent coordinates, with the container's origin at 0,0.
// Adding left to width gives one past the last column, where QRect::right() would give the last
// column itself, so a child may end exactly on the container's edge.
bool inside(const QRect &child, const QSize &container) {
    return child.left() >= 0 && child.top() >= 0 && child.left() + child.width() <= container.width() &&
           child.top() + child.height() <= container.height();
}
} // namespace

void tst_WindowLayout::controlsStayInsideTheirContainers() {
    // Over a grid of sizes, every control lies inside its container and the
    // keypad keys neither overlap each other nor the mark box and send button.
    for (int w = 6810; w <= 22000; w += 733) {
        for (int h = 8115; h <= 18000; h += 611) {
            const FormLayout f = layoutForOuterSize(w, h);
            const QByteArray where = QByteArray::number(w) + "x" + QByteArray::number(h);
            const QSize tab = f.SSTab1.size();
            QVERIFY2(inside(f.Frame1, tab) && inside(f.Frame2, tab) && inside(f.Frame4, tab), where);
            // These controls are placed in Frame1's coordinates, so they are checked against
            // Frame1's size alone.
            for (const QRect &r : {f.Combo1, f.Combo2, f.Text1, f.Text2, f.Check1, f.Frame5, f.Frame7,
                                   f.Command6, f.Command7[0], f.Command7[1], f.Command7[2], f.Command7[3]})
                QVERIFY2(inside(r, f.Frame1.size()), where);
            for (const QRect &r : {f.Text3, f.Command5})
                QVERIFY2(inside(r, f.Frame5.size()), where);
            for (const QRect &r : {f.Label5, f.txtOutput, f.Picture2, f.Frame3})
                QVERIFY2(inside(r, f.Frame2.size()), where);
            // Besides lying inside Frame2, Frame3 must start at or below the bottom of the
            // Picture2 strip.
            QVERIFY2(f.Frame3.top() >= f.Picture2.top() + f.Picture2.height(), where);
            for (const QRect &r : {f.Picture1, f.ListView1})
                QVERIFY2(inside(r, f.Frame4.size()), where);
            for (const QRect &r : {f.Command4, f.Combo3[0], f.Combo3[1]})
                QVERIFY2(inside(r, f.Picture1.size()), where);
            // The athlete filter ends where the export button begins.
            QVERIFY2(f.Combo3[1].left() + f.Combo3[1].width() == f.Command4.left(), where);

            const QSize frame3 = f.Frame3.size();
            QVERIFY2(inside(f.txtSend, frame3) && inside(f.Command1, frame3), where);
            for (size_t i = 0; i < 12; ++i) {
                const QRect key = f.Command3[i];
                QVERIFY2(inside(key, frame3) && key.width() > 0 && key.height() > 0, where);
                // QRect::intersects is false for rectangles that only share an edge, so keys may
                // sit flush with each other.
                QVERIFY2(!key.intersects(f.txtSend) && !key.intersects(f.Command1), where);
                for (size_t j = i + 1; j < 12; ++j)
                    QVERIFY2(!key.intersects(f.Command3[j]), where);
            }
            // Tab, Label6 and Command2 are stacked top to bottom in that order, and none overlaps
            // the next.
            QVERIFY2(f.Label6.top() + f.Label6.height() <= f.Command2.top(), where);
            QVERIFY2(f.SSTab1.top() + f.SSTab1.height() <= f.Label6.top(), where);
        }
    }
}

// Builds main without creating an application object. The moc include is needed because the
// Q_OBJECT class is declared in this source file.
QTEST_APPLESS_MAIN(tst_WindowLayout)
#include "tst_windowlayout.moc"
