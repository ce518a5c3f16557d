// The main window as a screen reader and the keyboard meet it: every control
// a judge can use is announced by a name of its own (a list by its label and
// its chosen entry), Tab and Shift+Tab reach
// every control of the shown page in reading order and leave every box, the
// keyboard changes pages, and a focused control looks focused. Each test runs
// on the bare window and on the window assembled with its subsystems.
#include "TestEnvironment.h"
#include "form/ListAccessibility.h"
#include "form/frmClient.h"
#include "link/Connection.h"
#include "link/Link.h"
#include "platform/Announcement.h"
#include "platform/ClientSocket.h"
#include "workstation/Assembly.h"

#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QTest>
#include <memory>

using namespace velmora;
using namespace velmora::test;

namespace {

// Every page shows its own controls; the page control and the close button show on all.
constexpr int kAnyPage = -1;

struct NamedControl {
    const char *objectName;
    int page;
    const char16_t *name;
    QAccessible::Role role;
    const char16_t *description = u"";
};

// The names the judge hears, control by control; for a list, its label.
const NamedControl kNames[] = {
    {"SSTab1TabStrip", 0, u"Настройки", QAccessible::PageTabList},
    {"SSTab1TabStrip", 1, u"Оценка", QAccessible::PageTabList},
    {"SSTab1TabStrip", 2, u"Таблица оценок", QAccessible::PageTabList},
    {"Command2", kAnyPage, u"Закрыть рабочее место", QAccessible::Button},

    {"Combo2", 0, u"Вид спорта", QAccessible::ComboBox},
    {"Combo1", 0, u"Рабочее место (судья/бригада)", QAccessible::ComboBox},
    {"Text2", 0, u"Имя судьи", QAccessible::EditableText},
    {"Command7(2)", 0, u"Копировать имя судьи", QAccessible::Button},
    {"Command7(3)", 0, u"Вставить имя судьи", QAccessible::Button},
    {"Text1", 0, u"Имя или IP сервера", QAccessible::EditableText},
    {"Command7(0)", 0, u"Копировать имя сервера", QAccessible::Button},
    {"Command7(1)", 0, u"Вставить имя сервера", QAccessible::Button},
    {"Check1", 0, u"Звуковой сигнал при поступлении сообщений включен", QAccessible::CheckBox},
    {"Text3", 0, u"Сообщение Секретарю", QAccessible::EditableText},
    {"Command5", 0, u"Отправить", QAccessible::Button, u"Отправить сообщение Секретарю"},
    {"Text4", 0, u"Сообщение Главному судье", QAccessible::EditableText},
    {"Command8", 0, u"Отправить", QAccessible::Button, u"Отправить сообщение Главному судье"},
    {"Command6", 0, u"Нет обновлений", QAccessible::Button, u"Установить обновления"},

    {"txtOutput", 1, u"Спортсмен", QAccessible::EditableText},
    {"txtSend", 1, u"Оценка", QAccessible::EditableText},
    {"Command3(0)", 1, u"0", QAccessible::Button},
    {"Command3(1)", 1, u"1", QAccessible::Button},
    {"Command3(2)", 1, u"2", QAccessible::Button},
    {"Command3(3)", 1, u"3", QAccessible::Button},
    {"Command3(4)", 1, u"4", QAccessible::Button},
    {"Command3(5)", 1, u"5", QAccessible::Button},
    {"Command3(6)", 1, u"6", QAccessible::Button},
    {"Command3(7)", 1, u"7", QAccessible::Button},
    {"Command3(8)", 1, u"8", QAccessible::Button},
    {"Command3(9)", 1, u"9", QAccessible::Button},
    {"Command3(10)", 1, u",", QAccessible::Button},
    {"Command3(11)", 1, u"Стереть", QAccessible::Button},
    {"Command1", 1, u"Отправить оценку", QAccessible::Button},

    {"Combo3(0)", 2, u"Дата", QAccessible::ComboBox},
    {"Combo3(1)", 2, u"Спортсмен", QAccessible::ComboBox},
    {"Command4", 2, u"Выгрузить в Excel", QAccessible::Button},
    {"ListView1", 2, u"Отправленные оценки", QAccessible::Tree},
};

const NamedControl *expectedName(const QString &objectName, int page) {
    for (const NamedControl &c : kNames)
        if (objectName == QLatin1String(c.objectName) && (c.page == page || c.page == kAnyPage))
            return &c;
    return nullptr;
}

// Tab order of each page, from the page control round to the close button.
QStringList tabOrder(int page) {
    QStringList order{QStringLiteral("SSTab1TabStrip")};
    switch (page) {
    case 0:
        order << "Combo2"
              << "Combo1"
              << "Text2"
              << "Command7(2)"
              << "Command7(3)"
              << "Text1"
              << "Command7(0)"
              << "Command7(1)"
              << "Check1"
              << "Text3"
              << "Command5"
              << "Text4"
              << "Command8"
              << "Command6";
        break;
    case 1:
        order << "txtOutput"
              << "txtSend";
        for (int i = 0; i < 12; ++i)
            order << QStringLiteral("Command3(%1)").arg(i);
        order << "Command1";
        break;
    case 2:
        order << "Combo3(0)"
              << "Combo3(1)"
              << "Command4"
              << "ListView1";
        break;
    }
    order << QStringLiteral("Command2");
    return order;
}

// What the label pointing at a control says, without its colon.
QString labelOf(QAccessibleInterface *iface) {
    for (const auto &[other, relation] : iface->relations(QAccessible::Label)) {
        if (!qobject_cast<QLabel *>(other->object()))
            continue;
        QString text = other->text(QAccessible::Name);
        if (text.endsWith(QLatin1Char(':')))
            text.chop(1);
        return text;
    }
    return {};
}

// What the judge hears a control called: a list by its label (its name is its
// chosen entry), every other control by its name.
QString calledBy(QAccessibleInterface *iface) {
    return iface->role() == QAccessible::ComboBox ? labelOf(iface) : iface->text(QAccessible::Name);
}

// A list is named by its chosen entry, and says so while it has none.
QString expectedListName(const QComboBox *list) {
    return list->currentIndex() < 0 ? kNoEntryChosen : list->currentText();
}

bool judgeCanUse(QAccessible::Role role) {
    switch (role) {
    case QAccessible::Button:
    case QAccessible::CheckBox:
    case QAccessible::RadioButton:
    case QAccessible::ComboBox:
    case QAccessible::EditableText:
    case QAccessible::SpinBox:
    case QAccessible::Slider:
    case QAccessible::List:
    case QAccessible::Tree:
    case QAccessible::Table:
    case QAccessible::PageTabList:
        return true;
    default:
        return false;
    }
}

// The captions of the frames around a control.
QStringList captionsAround(const QWidget *w) {
    QStringList captions;
    for (const QWidget *p = w->parentWidget(); p; p = p->parentWidget())
        if (auto *frame = qobject_cast<const QGroupBox *>(p); frame && !frame->title().isEmpty())
            captions << frame->title();
    return captions;
}

struct Usable {
    QWidget *widget;
    QAccessibleInterface *iface;
};

// The window's accessible tree as a reader walks it: the controls shown,
// without looking into lists (their entries are named by their texts).
void collectUsable(QAccessibleInterface *iface, QList<Usable> &found) {
    for (int i = 0; i < iface->childCount(); ++i) {
        QAccessibleInterface *child = iface->child(i);
        if (!child)
            continue;
        auto *w = qobject_cast<QWidget *>(child->object());
        if (w && !w->isVisible())
            continue;
        if (w && judgeCanUse(child->role())) {
            found << Usable{w, child};
            continue;
        }
        collectUsable(child, found);
    }
}

} // namespace

class AccessibilityTest : public QObject {
    Q_OBJECT

    TestEnvironment *m_env = nullptr;
    std::unique_ptr<frmClient> m_form;
    std::unique_ptr<Assembly> m_workstation;

    // The window shown and active on the given page, as the judge has it.
    frmClient &window(int page) {
        QFETCH_GLOBAL(bool, assembled);
        m_env = new TestEnvironment;
        m_form = std::make_unique<frmClient>();
        if (assembled) {
            m_workstation = std::make_unique<Assembly>(*m_form, m_env->services);
            if (!m_workstation->start())
                qFatal("the workstation did not start");
        }
        m_form->show();
        m_form->activateWindow();
        if (!QTest::qWaitForWindowActive(m_form.get()))
            qFatal("the window did not become active");
        m_form->SSTab1->setCurrentIndex(page);
        return *m_form;
    }

    QWidget *focused() const { return QApplication::focusWidget(); }
    QString focusedName() const { return focused() ? focused()->objectName() : QStringLiteral("<none>"); }

private slots:
    void initTestCase_data() {
        QTest::addColumn<bool>("assembled");
        QTest::newRow("window") << false;
        QTest::newRow("assembled") << true;
    }
    void cleanup() {
        m_workstation.reset();
        m_form.reset();
        delete m_env;
        m_env = nullptr;
    }

    void controlHasItsOwnName_data();
    void controlHasItsOwnName();
    void pageTabsAreNamed();
    void noUsableControlIsUnnamed_data();
    void noUsableControlIsUnnamed();
    void tabWalksThePageInReadingOrder_data();
    void tabWalksThePageInReadingOrder();
    void boxesLetTabGo_data();
    void boxesLetTabGo();
    void keyboardChangesPages_data();
    void keyboardChangesPages();
    void focusIsDrawn_data();
    void focusIsDrawn();
    void listGivesItsEntryAsSelectedText_data();
    void listGivesItsEntryAsSelectedText();
    void soundSwitchAnnouncesItsState();
    void linkAnnouncesWhatHappens();
    void announcementWaitsForItsWindow();
    void announcerIsNeverShown();
};

void AccessibilityTest::controlHasItsOwnName_data() {
    QTest::addColumn<QString>("objectName");
    QTest::addColumn<int>("page");
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("role");
    QTest::addColumn<QString>("description");
    for (const NamedControl &c : kNames)
        QTest::addRow("%s/%d", c.objectName, c.page)
            << QString::fromLatin1(c.objectName) << qMax(c.page, 0) << QString::fromUtf16(c.name)
            << static_cast<int>(c.role) << QString::fromUtf16(c.description);
}

void AccessibilityTest::controlHasItsOwnName() {
    QFETCH(QString, objectName);
    QFETCH(int, page);
    QFETCH(QString, name);
    QFETCH(int, role);
    QFETCH(QString, description);
    frmClient &f = window(page);
    auto *w = f.findChild<QWidget *>(objectName);
    QVERIFY2(w, qPrintable(objectName));
    QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(w);
    QVERIFY(iface);
    QCOMPARE(calledBy(iface), name);
    QCOMPARE(static_cast<int>(iface->role()), role);
    if (auto *list = qobject_cast<QComboBox *>(w)) {
        QCOMPARE(iface->text(QAccessible::Name), expectedListName(list));
        QCOMPARE(iface->text(QAccessible::Value), expectedListName(list));
    }
    if (!description.isEmpty())
        QCOMPARE(iface->text(QAccessible::Description), description);
    // A frame's caption names a control only when given to it on purpose,
    // never as what the toolkit falls back to for a control without a name.
    if (captionsAround(w).contains(name))
        QCOMPARE(w->accessibleName(), name);
}

void AccessibilityTest::pageTabsAreNamed() {
    frmClient &f = window(0);
    QAccessibleInterface *strip = QAccessible::queryAccessibleInterface(f.SSTab1->tabBar());
    QVERIFY(strip);
    QStringList tabs;
    for (int i = 0; i < strip->childCount(); ++i)
        if (strip->child(i)->role() == QAccessible::PageTab)
            tabs << strip->child(i)->text(QAccessible::Name);
    QCOMPARE(tabs, (QStringList{"Настройки", "Оценка", "Таблица оценок"}));
}

void AccessibilityTest::noUsableControlIsUnnamed_data() {
    QTest::addColumn<int>("page");
    QTest::newRow("settings") << 0;
    QTest::newRow("mark") << 1;
    QTest::newRow("sent marks") << 2;
}

void AccessibilityTest::noUsableControlIsUnnamed() {
    QFETCH(int, page);
    frmClient &f = window(page);
    // The disabled buttons are shown and must be named as well.
    QList<Usable> usable;
    collectUsable(QAccessible::queryAccessibleInterface(&f), usable);
    QVERIFY(!usable.isEmpty());

    QStringList seen;
    QMultiHash<QString, Usable> byName;
    for (const Usable &u : usable) {
        const QString name = calledBy(u.iface);
        const QString what = u.widget->objectName() + QStringLiteral(" \"") + name + QLatin1Char('"');
        const NamedControl *expected = expectedName(u.widget->objectName(), page);
        QVERIFY2(expected, qPrintable(QStringLiteral("a control without an expected name: ") + what));
        QVERIFY2(!name.isEmpty(), qPrintable(what));
        QCOMPARE(name, QString::fromUtf16(expected->name));
        if (auto *list = qobject_cast<QComboBox *>(u.widget))
            QCOMPARE(u.iface->text(QAccessible::Name), expectedListName(list));
        if (captionsAround(u.widget).contains(name))
            QVERIFY2(u.widget->accessibleName() == name,
                     qPrintable(QStringLiteral("a frame's caption: ") + what));
        seen << u.widget->objectName();
        // The page control is named by the page shown; the controls of the
        // page and the close button share no name but buttons that do the
        // same for different boxes, which their descriptions tell apart.
        if (u.widget != f.SSTab1->tabBar())
            byName.insert(name, u);
    }
    for (const QString &name : byName.uniqueKeys()) {
        const QList<Usable> same = byName.values(name);
        if (same.size() < 2)
            continue;
        QStringList descriptions;
        for (const Usable &u : same)
            descriptions << u.iface->text(QAccessible::Description);
        descriptions.removeDuplicates();
        QVERIFY2(descriptions.size() == same.size() && !descriptions.contains(QString()),
                 qPrintable(QStringLiteral("shared name without telling descriptions: ") + name));
    }
    // Every control the page is expected to show was met on the way.
    for (const NamedControl &c : kNames)
        if (c.page == page || c.page == kAnyPage)
            QVERIFY2(seen.contains(QLatin1String(c.objectName)), c.objectName);
}

void AccessibilityTest::tabWalksThePageInReadingOrder_data() {
    QTest::addColumn<int>("page");
    QTest::addColumn<bool>("buttonsEnabled");
    QTest::addColumn<QStringList>("order");
    for (int page = 0; page < 3; ++page) {
        const QStringList all = tabOrder(page);
        QStringList atStart = all;
        atStart.removeAll(QStringLiteral("Command6")); // "Нет обновлений": disabled until an update is known
        atStart.removeAll(QStringLiteral("Command1")); // "Отправить оценку": disabled until a request
        QTest::addRow("page %d", page) << page << true << all;
        QTest::addRow("page %d at start", page) << page << false << atStart;
    }
}

void AccessibilityTest::tabWalksThePageInReadingOrder() {
    QFETCH(int, page);
    QFETCH(bool, buttonsEnabled);
    QFETCH(QStringList, order);
    frmClient &f = window(page);
    f.Command6->setEnabled(buttonsEnabled);
    f.Command1->setEnabled(buttonsEnabled);

    // Every control that can take the focus with Tab is in the expected order.
    QStringList focusable;
    for (QWidget *w : f.findChildren<QWidget *>())
        if (w->window() == &f && w->isVisible() && w->isEnabled() && (w->focusPolicy() & Qt::TabFocus) &&
            !w->focusProxy())
            focusable << w->objectName();
    focusable.sort();
    QStringList expected = order;
    expected.sort();
    QCOMPARE(focusable, expected);

    // Forwards: from the page control through the page, on to the close button and round.
    f.SSTab1->tabBar()->setFocus(Qt::OtherFocusReason);
    QCOMPARE(focusedName(), order.first());
    QStringList forwards{focusedName()};
    for (qsizetype i = 0; i < order.size(); ++i) {
        QTest::keyClick(focused(), Qt::Key_Tab);
        forwards << focusedName();
    }
    QCOMPARE(forwards, order + QStringList{order.first()});

    // Backwards: the same way back.
    QStringList backwards{focusedName()};
    for (qsizetype i = 0; i < order.size(); ++i) {
        QTest::keyClick(focused(), Qt::Key_Backtab, Qt::ShiftModifier);
        backwards << focusedName();
    }
    QStringList reversed{order.first()};
    for (qsizetype i = order.size() - 1; i >= 0; --i)
        reversed << order.at(i);
    QCOMPARE(backwards, reversed);
    QCOMPARE(f.SSTab1->currentIndex(), page);
}

void AccessibilityTest::boxesLetTabGo_data() {
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("next");
    QTest::addColumn<QString>("previous");
    QTest::addColumn<int>("page");
    QTest::newRow("judge's name") << "Text2"
                                  << "Command7(2)"
                                  << "Combo1" << 0;
    QTest::newRow("server") << "Text1"
                            << "Command7(0)"
                            << "Command7(3)" << 0;
    QTest::newRow("message to the secretary") << "Text3"
                                              << "Command5"
                                              << "Check1" << 0;
    QTest::newRow("message to the chief judge") << "Text4"
                                                << "Command8"
                                                << "Command5" << 0;
    QTest::newRow("athlete") << "txtOutput"
                             << "txtSend"
                             << "SSTab1TabStrip" << 1;
    QTest::newRow("mark") << "txtSend"
                          << "Command3(0)"
                          << "txtOutput" << 1;
    QTest::newRow("sent marks") << "ListView1"
                                << "Command2"
                                << "Command4" << 2;
}

// A box with text in it, the cursor at its end, lets Tab and Shift+Tab go and
// keeps its text as it was.
void AccessibilityTest::boxesLetTabGo() {
    QFETCH(QString, box);
    QFETCH(QString, next);
    QFETCH(QString, previous);
    QFETCH(int, page);
    frmClient &f = window(page);
    auto *w = f.findChild<QWidget *>(box);
    QVERIFY(w);
    const auto text = [w] {
        if (auto *plain = qobject_cast<QPlainTextEdit *>(w))
            return plain->toPlainText();
        if (auto *line = qobject_cast<QLineEdit *>(w))
            return line->text();
        return QString();
    };
    if (auto *plain = qobject_cast<QPlainTextEdit *>(w)) {
        plain->setPlainText(QStringLiteral("Прошу повторить запрос"));
        plain->moveCursor(QTextCursor::End);
    } else if (auto *line = qobject_cast<QLineEdit *>(w); line && !line->isReadOnly()) {
        // A mark as the normalisation leaves it when the athlete box takes the focus.
        line->setText(box == QLatin1String("txtSend") ? QStringLiteral("9,50") : QStringLiteral("Иванова"));
        emit line->textEdited(line->text()); // as the judge's typing reports it
    }
    const QString before = text();

    w->setFocus(Qt::OtherFocusReason);
    QCOMPARE(focused(), w);
    QTest::keyClick(w, Qt::Key_Tab);
    QCOMPARE(focusedName(), next);
    QCOMPARE(text(), before);

    w->setFocus(Qt::OtherFocusReason);
    QTest::keyClick(w, Qt::Key_Backtab, Qt::ShiftModifier);
    QCOMPARE(focusedName(), previous);
    QCOMPARE(text(), before);
}

void AccessibilityTest::keyboardChangesPages_data() {
    QTest::addColumn<int>("page");
    QTest::addColumn<QString>("from");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<int>("shown");
    QTest::addColumn<QString>("focus");
    const int ctrl = Qt::ControlModifier;
    const int ctrlShift = Qt::ControlModifier | Qt::ShiftModifier;
    // On the page control, the arrow keys; the focus stays on it.
    QTest::newRow("right on the tabs")
        << 0 << "SSTab1TabStrip" << int(Qt::Key_Right) << 0 << 1 << "SSTab1TabStrip";
    QTest::newRow("left on the tabs")
        << 2 << "SSTab1TabStrip" << int(Qt::Key_Left) << 0 << 1 << "SSTab1TabStrip";
    QTest::newRow("ctrl+tab on the tabs")
        << 1 << "SSTab1TabStrip" << int(Qt::Key_Tab) << ctrl << 2 << "SSTab1TabStrip";
    // From a control of a page, Ctrl+Tab and Ctrl+Shift+Tab, round the ends;
    // the focus goes to the first control of the page that comes.
    QTest::newRow("ctrl+tab from a list") << 0 << "Combo2" << int(Qt::Key_Tab) << ctrl << 1 << "txtOutput";
    QTest::newRow("ctrl+tab from a message box")
        << 0 << "Text3" << int(Qt::Key_Tab) << ctrl << 1 << "txtOutput";
    QTest::newRow("ctrl+tab from the mark box")
        << 1 << "txtSend" << int(Qt::Key_Tab) << ctrl << 2 << "Combo3(0)";
    QTest::newRow("ctrl+tab round the end") << 2 << "ListView1" << int(Qt::Key_Tab) << ctrl << 0 << "Combo2";
    QTest::newRow("ctrl+shift+tab round the start")
        << 0 << "Text1" << int(Qt::Key_Backtab) << ctrlShift << 2 << "Combo3(0)";
    QTest::newRow("ctrl+shift+tab from a key")
        << 1 << "Command3(5)" << int(Qt::Key_Backtab) << ctrlShift << 0 << "Combo2";
}

void AccessibilityTest::keyboardChangesPages() {
    QFETCH(int, page);
    QFETCH(QString, from);
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(int, shown);
    QFETCH(QString, focus);
    frmClient &f = window(page);
    auto *w = f.findChild<QWidget *>(from);
    QVERIFY(w);
    w->setFocus(Qt::OtherFocusReason);
    QCOMPARE(focused(), w);
    QTest::keyClick(w, static_cast<Qt::Key>(key), Qt::KeyboardModifiers(modifiers));
    QCOMPARE(f.SSTab1->currentIndex(), shown);
    for (int i = 0; i < 3; ++i)
        QCOMPARE(f.SSTab1->page(i)->isVisible(), i == shown);
    QCOMPARE(focusedName(), focus);
    QVERIFY(focused()->isVisible());
}

void AccessibilityTest::focusIsDrawn_data() {
    QTest::addColumn<int>("page");
    QTest::addColumn<QString>("objectName");
    for (int page = 0; page < 3; ++page)
        for (const QString &name : tabOrder(page))
            if (page == 0 || (name != QLatin1String("SSTab1TabStrip") && name != QLatin1String("Command2")))
                QTest::addRow("%s", qPrintable(name)) << page << name;
}

// A control looks different with the focus than without it.
void AccessibilityTest::focusIsDrawn() {
    QFETCH(int, page);
    QFETCH(QString, objectName);
    frmClient &f = window(page);
    f.Command6->setEnabled(true);
    f.Command1->setEnabled(true);
    auto *w = f.findChild<QWidget *>(objectName);
    QVERIFY(w);
    // The judge moves with the keyboard: the style marks the focused control
    // from the first Tab key on.
    f.SSTab1->tabBar()->setFocus(Qt::OtherFocusReason);
    QTest::keyClick(focused(), Qt::Key_Tab);
    // Something else of the window holds the focus first.
    QWidget *other = w == f.Command2 ? static_cast<QWidget *>(f.SSTab1->tabBar()) : f.Command2;
    other->setFocus(Qt::TabFocusReason);
    QTRY_COMPARE(focused(), other);
    // The caret alone does not count as a mark: it blinks away.
    if (auto *plain = qobject_cast<QPlainTextEdit *>(w))
        plain->setCursorWidth(0);
    // The control with a few pixels around it, where a focus ring may be drawn.
    const QRect around(w->mapTo(&f, QPoint(-4, -4)), w->size() + QSize(8, 8));
    const QImage without = f.grab(around).toImage();
    w->setFocus(Qt::TabFocusReason);
    QTRY_COMPARE(focused(), w);
    const QImage with = f.grab(around).toImage();
    QVERIFY2(with != without, qPrintable(objectName + QStringLiteral(" looks the same with the focus")));
}

void AccessibilityTest::listGivesItsEntryAsSelectedText_data() {
    QTest::addColumn<QString>("objectName");
    QTest::addColumn<int>("page");
    QTest::addColumn<int>("index"); // chosen before reading; -1: none
    QTest::newRow("sport") << QStringLiteral("Combo2") << 0 << 1;
    QTest::newRow("workstation") << QStringLiteral("Combo1") << 0 << 2;
    QTest::newRow("no workstation") << QStringLiteral("Combo1") << 0 << -1;
    QTest::newRow("date filter") << QStringLiteral("Combo3(0)") << 2 << 0;
}

// A screen reader takes a list's entry from its text, the whole of it
// selected; with no entry chosen that text says so. Its entries drop down by
// the reader's action, and are its one child.
void AccessibilityTest::listGivesItsEntryAsSelectedText() {
    QFETCH(QString, objectName);
    QFETCH(int, page);
    QFETCH(int, index);
    frmClient &f = window(page);
    auto *list = f.findChild<QComboBox *>(objectName);
    QVERIFY(list);
    list->setCurrentIndex(index < list->count() ? index : -1);
    const QString entry = list->currentIndex() < 0 ? kNoEntryChosen : list->itemText(index);
    QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(list);
    QVERIFY(iface);
    QCOMPARE(iface->text(QAccessible::Name), entry);
    QCOMPARE(iface->text(QAccessible::Value), entry);
    QAccessibleTextInterface *text = iface->textInterface();
    QVERIFY(text);
    QCOMPARE(text->characterCount(), entry.size());
    QCOMPARE(text->text(0, text->characterCount()), entry);
    QCOMPARE(text->text(1, 3), entry.mid(1, 2));
    QCOMPARE(text->selectionCount(), 1);
    int start = -1;
    int end = -1;
    text->selection(0, &start, &end);
    QCOMPARE(start, 0);
    QCOMPARE(end, entry.size());
    QCOMPARE(text->cursorPosition(), 0);

    QCOMPARE(iface->childCount(), 1);
    QAccessibleInterface *entries = iface->child(0);
    QVERIFY(entries);
    QCOMPARE(entries->object(), list->view());
    QCOMPARE(iface->indexOfChild(entries), 0);
    QCOMPARE(iface->indexOfChild(iface), -1);
    QVERIFY(!iface->child(1));
    QAccessibleActionInterface *actions = iface->actionInterface();
    QVERIFY(actions);
    QVERIFY(actions->actionNames().contains(QAccessibleActionInterface::showMenuAction()));
    if (list->count() > 0) { // the window alone has no entries to drop down
        actions->doAction(QAccessibleActionInterface::showMenuAction());
        QTRY_VERIFY(list->view()->isVisible());
        list->hidePopup();
    }
}

// Toggling the sound switch hands the focus to the page control before a
// screen reader could say the switch's state: the state is announced. The
// state set at start is not.
void AccessibilityTest::soundSwitchAnnouncesItsState() {
    QFETCH_GLOBAL(bool, assembled);
    if (!assembled)
        QSKIP("the workstation moves the focus and announces");
    frmClient &f = window(0);
    QTest::qWait(1);
    QCOMPARE(announcementCount(f), 0);
    f.Check1->setFocus(Qt::TabFocusReason);
    QTest::keyClick(f.Check1, Qt::Key_Space);
    QCOMPARE(focused(), f.SSTab1->tabBar());
    QTRY_COMPARE(lastAnnouncement(f), QStringLiteral("Звуковой сигнал при поступлении сообщений выключен"));
    QTest::keyClick(f.Check1, Qt::Key_Space);
    QTRY_COMPARE(lastAnnouncement(f), QStringLiteral("Звуковой сигнал при поступлении сообщений включен"));
    QCOMPARE(announcementCount(f), 2);
}

// What the judge must know without looking is announced as it happens, each
// once: the indicator turning green, a request's athlete and group once its box
// has gone, a mark sent, and the indicator turning red with a mark that waits
// for the connection, as one piece of news.
void AccessibilityTest::linkAnnouncesWhatHappens() {
    QFETCH_GLOBAL(bool, assembled);
    if (!assembled)
        QSKIP("the link announces");
    frmClient &f = window(0);
    f.Text1->setText(QStringLiteral("server"));
    f.Text2->setText(QStringLiteral("Петров"));
    f.setListIndex(f.Combo1, 2);
    Connection &connection = m_workstation->link()->connection();
    connection.ConnectToServer();
    m_env->socket.state = ClientSocket::sckConnected;
    m_env->socket.arrive(QStringLiteral("OK"));
    QTRY_COMPARE(lastAnnouncement(f), QStringLiteral("Соединение с сервером установлено"));

    m_env->boxes.expectWarning();
    m_env->socket.arrive(QStringLiteral("memberИванова Мария|0|Юниорки|"));
    QVERIFY(m_env->boxes.allShown());
    QTRY_COMPARE(lastAnnouncement(f), QStringLiteral("Иванова Мария. Юниорки."));

    // The server's machine holds back its acknowledgement of what comes now.
    m_env->socket.acknowledged = m_env->socket.sentBytes;
    f.txtSend->setFocus();
    QTest::keyClicks(f.txtSend, QStringLiteral("9,5"));
    QTest::mouseClick(f.Command1, Qt::LeftButton);
    QCOMPARE(m_env->socket.sent.filter(QStringLiteral("mark")).size(), 1);
    QTRY_COMPARE(lastAnnouncement(f), QStringLiteral("Оценка 9,50 отправлена"));

    // A second accepting answer announces nothing.
    const int announced = announcementCount(f);
    m_env->socket.arrive(QStringLiteral("OK"));
    QTest::qWait(1);
    QCOMPARE(announcementCount(f), announced);

    m_env->socket.state = ClientSocket::sckClosed;
    QVERIFY(m_env->timers.fire());
    QTRY_COMPARE(lastAnnouncement(f), QStringLiteral("Соединение с сервером не установлено Оценка будет "
                                                     "отправлена, когда вернется связь"));
    // Each tick while down announces nothing more.
    QCOMPARE(announcementCount(f), announced + 1);
    QVERIFY(m_env->timers.fire());
    QTest::qWait(1);
    QCOMPARE(announcementCount(f), announced + 1);
}

// News told while another window is in front (a message box) is told once
// the window is active again, together with what came meanwhile.
void AccessibilityTest::announcementWaitsForItsWindow() {
    frmClient &f = window(0);
    QWidget box;
    box.show();
    box.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&box));
    announce(*f.Label6, QStringLiteral("Первое"));
    announce(*f.Text1, QStringLiteral("второе"));
    QTest::qWait(1);
    QCOMPARE(announcementCount(f), 0);
    QCOMPARE(lastAnnouncement(f), QString());
    box.hide();
    f.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&f));
    QTRY_COMPARE(lastAnnouncement(f), QStringLiteral("Первое второе"));
    QCOMPARE(announcementCount(f), 1);
    // Nothing is told twice, nor anything empty.
    box.show();
    box.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&box));
    announce(f, QString());
    box.hide();
    f.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&f));
    QTest::qWait(1);
    QCOMPARE(announcementCount(f), 1);
}

// The voice of a window takes no room on it, nor a place in its Tab order,
// also when it began to speak before the window was shown.
void AccessibilityTest::announcerIsNeverShown() {
    QWidget w;
    announce(w, QStringLiteral("Первое"));
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    const QList<QWidget *> shown = w.findChildren<QWidget *>();
    QCOMPARE(shown.size(), 1);
    QVERIFY(!shown.first()->isVisible());
    QCOMPARE(shown.first()->focusPolicy(), Qt::NoFocus);
}

QTEST_MAIN(AccessibilityTest)
#include "tst_accessibility.moc"
