// The drop-down lists of the assembled workstation as a screen reader hears
// them: read through the accessibility bus (AT-SPI) by a client of the test's
// own, under an X server, a session bus and an accessibility bus that the test
// starts itself before the application, and stops once it has gone. Each list
// must give its label ("labelled by") and its chosen entry, and a change of
// the entry must reach the reader as it happens.
#include "TestDesktop.h"
#include "TestEnvironment.h"
#include "form/frmClient.h"
#include "journal/Journal.h"
#include "journal/ResultsFile.h"
#include "values/SentMark.h"
#include "workstation/Assembly.h"

#include <QAccessible>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTest>
#include <memory>

using namespace velmora;
using namespace velmora::test;

namespace {

constexpr int kClientMs = 30000; // for the reader to read the window
const QDate kDay(2026, 12, 17);

SentMark markFor(const QString &athlete, const QTime &time) {
    SentMark m;
    m.athlete = athlete;
    m.sport = 0;
    m.workstationIndex = 2;
    m.workstationName = QStringLiteral("A1");
    m.mark = QStringLiteral("9,5");
    m.judgeName = QStringLiteral("Судья");
    m.group = QStringLiteral("Юниорки. ");
    m.moment = QDateTime(kDay, time);
    return m;
}

// The list the reader heard with the given label among its labels.
QJsonObject heardList(const QJsonArray &lists, const QString &label) {
    for (const QJsonValue &v : lists)
        if (v.toObject().value(QStringLiteral("labels")).toArray().contains(label))
            return v.toObject();
    return {};
}

QString describe(const QJsonObject &heard) {
    return QString::fromUtf8(QJsonDocument(heard).toJson(QJsonDocument::Compact));
}

// The four lists, with the entry chosen at the start and the one the arrow key moves to.
struct ListCase {
    const char *name;
    const char *objectName;
    int page;
    QString label; // as the label beside the list says it
    QString chosen;
    QString next;
};

QList<ListCase> listCases() {
    const QString all = QStringLiteral("Все");
    return {
        {"sport", "Combo2", 0, QStringLiteral("Вид спорта"), QStringLiteral("Художественная гимнастика"),
         QStringLiteral("Спортивная гимнастика (Правила FIG)")},
        {"workstation", "Combo1", 0, QStringLiteral("Рабочее место (судья/бригада)"), QStringLiteral("A1"),
         QStringLiteral("A2")},
        {"date", "Combo3(0)", 2, QStringLiteral("Дата:"), all,
         QLocale().toString(kDay, QLocale::ShortFormat)},
        {"athlete", "Combo3(1)", 2, QStringLiteral("Спортсмен:"), all, QStringLiteral("Абрамова Вера")},
    };
}

} // namespace

class ScreenReaderTest : public QObject {
    Q_OBJECT

    std::unique_ptr<TestEnvironment> m_env;
    std::unique_ptr<frmClient> m_form;
    std::unique_ptr<Assembly> m_workstation;

    QStringList readerCommand(const QStringList &more = {}) const {
        return QStringList{QStringLiteral(VELMORA_SCREEN_READER),
                           QString::number(QCoreApplication::applicationPid())} +
               more;
    }

    // Every list as the reader hears it, read afresh; the event loop runs
    // meanwhile, for the window answers the reader's questions.
    bool readLists(QJsonArray &lists) {
        QProcess reader;
        reader.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        QSignalSpy finished(&reader, &QProcess::finished);
        reader.start(QStringLiteral(VELMORA_PYTHON3), readerCommand());
        if (!finished.wait(kClientMs)) {
            reader.kill();
            reader.waitForFinished();
            qWarning("the reader did not finish within %d s", kClientMs / 1000);
            return false;
        }
        if (reader.exitStatus() != QProcess::NormalExit || reader.exitCode() != 0) {
            qWarning("the reader failed with exit code %d", reader.exitCode());
            return false;
        }
        lists = QJsonDocument::fromJson(reader.readAllStandardOutput()).array();
        return true;
    }

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void listsGiveLabelAndChosenEntry();
    void changedEntryIsHeard_data();
    void changedEntryIsHeard();

public:
    static void initMain() { desktop().start(); }
};

void ScreenReaderTest::initTestCase() {
    if (desktop().missingTools())
        QSKIP(qPrintable(QStringLiteral("no accessibility bus can be started here: ") + desktop().whyNot()));
    QVERIFY2(desktop().started(), qPrintable(desktop().whyNot()));
    QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb"));
    // The reader: Debian's interpreter with the accessibility library.
    QProcess probe;
    probe.start(QStringLiteral(VELMORA_PYTHON3),
                {QStringLiteral("-c"), QStringLiteral("import gi; gi.require_version('Atspi', '2.0'); "
                                                      "from gi.repository import Atspi")});
    if (!probe.waitForFinished(kClientMs) || probe.exitStatus() != QProcess::NormalExit ||
        probe.exitCode() != 0)
        QSKIP("the screen reader's library is missing (packages python3, python3-gi, gir1.2-atspi-2.0)");
}

// The workstation as a judge has it after a few marks: "Художественная
// гимнастика" and "A1" chosen, "Все" in both filters of the sent marks.
void ScreenReaderTest::init() {
    m_env = std::make_unique<TestEnvironment>();
    m_env->settings.values = {{QStringLiteral("Sports"), QStringLiteral("0")},
                              {QStringLiteral("Judge"), QStringLiteral("2")}};
    QVERIFY(createResultsDatabase(m_env->path(kResultsFileName)));
    m_form = std::make_unique<frmClient>();
    m_workstation = std::make_unique<Assembly>(*m_form, m_env->services);
    QVERIFY(m_workstation->start());
    m_workstation->journal()->SaveResults(markFor(QStringLiteral("Козлова Ира"), QTime(10, 0)));
    m_workstation->journal()->SaveResults(markFor(QStringLiteral("Абрамова Вера"), QTime(10, 5)));
    m_form->show();
    m_form->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_form.get()));
    // The window is on the accessibility bus.
    QTRY_VERIFY_WITH_TIMEOUT(QAccessible::isActive(), kStartMs);
}

void ScreenReaderTest::cleanup() {
    m_workstation.reset();
    m_form.reset();
    m_env.reset();
}

// The reader hears each list's label and its chosen entry.
void ScreenReaderTest::listsGiveLabelAndChosenEntry() {
    QJsonArray lists;
    QVERIFY(readLists(lists));
    const QString all = QString::fromUtf8(QJsonDocument(lists).toJson());
    QVERIFY2(lists.size() == listCases().size(), qPrintable(all));
    for (const ListCase &c : listCases()) {
        auto *list = m_form->findChild<QComboBox *>(QLatin1String(c.objectName));
        QVERIFY(list);
        QCOMPARE(list->currentText(), c.chosen);
        const QJsonObject heard = heardList(lists, c.label);
        QVERIFY2(!heard.isEmpty(),
                 qPrintable(QStringLiteral("no list is labelled \"%1\": %2").arg(c.label, all)));
        // Its chosen entry is its name and its text, what a screen reader says after the label.
        QVERIFY2(heard.value(QStringLiteral("name")).toString() == c.chosen, qPrintable(describe(heard)));
        QVERIFY2(heard.value(QStringLiteral("text")).toString() == c.chosen, qPrintable(describe(heard)));
    }
}

void ScreenReaderTest::changedEntryIsHeard_data() {
    QTest::addColumn<int>("which");
    for (int i = 0; i < listCases().size(); ++i)
        QTest::newRow(listCases().at(i).name) << i;
}

// The judge moves to the next entry with the arrow key: the reader is told of
// the new entry at once, and reads it there afterwards.
void ScreenReaderTest::changedEntryIsHeard() {
    QFETCH(int, which);
    const ListCase c = listCases().at(which);
    auto *list = m_form->findChild<QComboBox *>(QLatin1String(c.objectName));
    QVERIFY(list);
    m_form->SSTab1->setCurrentIndex(c.page);
    list->setFocus(Qt::TabFocusReason);
    QTRY_COMPARE(QApplication::focusWidget(), list);

    QProcess listener;
    listener.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QStringList heardLines;
    connect(&listener, &QProcess::readyReadStandardOutput, &listener, [&] {
        while (listener.canReadLine())
            heardLines << QString::fromUtf8(listener.readLine()).trimmed();
    });
    listener.start(QStringLiteral(VELMORA_PYTHON3), readerCommand({QStringLiteral("--listen")}));
    // The window goes on answering the reader while it ends.
    const auto stopListening = qScopeGuard([&] {
        QSignalSpy finished(&listener, &QProcess::finished);
        listener.closeWriteChannel();
        if (listener.state() != QProcess::NotRunning && !finished.wait(kClientMs))
            listener.kill();
    });
    QTRY_VERIFY_WITH_TIMEOUT(heardLines.contains(QStringLiteral("listening")), kClientMs);

    // With a screen reader on the bus, the toolkit lets the reader see a key
    // before the list takes it.
    QTest::keyClick(list, Qt::Key_Down);
    QTRY_COMPARE_WITH_TIMEOUT(list->currentText(), c.next, kClientMs);

    // Told as it happens: the list's new name, with its label.
    const auto toldOfEntry = [&] {
        for (const QString &line : heardLines) {
            const QJsonObject heard = QJsonDocument::fromJson(line.toUtf8()).object();
            if (heard.value(QStringLiteral("labels")).toArray().contains(c.label) &&
                heard.value(QStringLiteral("name")).toString() == c.next)
                return true;
        }
        return false;
    };
    QTRY_VERIFY2_WITH_TIMEOUT(toldOfEntry(), qPrintable(heardLines.join(QLatin1Char('\n'))), kClientMs);
    // And as a text put in its place, which a reader speaks while the list has the focus.
    const auto toldAsText = [&] {
        for (const QString &line : heardLines) {
            const QJsonObject heard = QJsonDocument::fromJson(line.toUtf8()).object();
            if (heard.value(QStringLiteral("labels")).toArray().contains(c.label) &&
                heard.value(QStringLiteral("inserted")).toString() == c.next &&
                heard.value(QStringLiteral("text")).toString() == c.next)
                return true;
        }
        return false;
    };
    QTRY_VERIFY2_WITH_TIMEOUT(toldAsText(), qPrintable(heardLines.join(QLatin1Char('\n'))), kClientMs);

    // Read afresh.
    QJsonArray lists;
    QVERIFY(readLists(lists));
    const QJsonObject heard = heardList(lists, c.label);
    QVERIFY2(heard.value(QStringLiteral("name")).toString() == c.next, qPrintable(describe(heard)));
}

QTEST_MAIN(ScreenReaderTest)
#include "tst_screen_reader.moc"
