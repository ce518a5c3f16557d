// What a blind judge hears of the workstation with the screen reader Debian
// ships (Orca, speaking through speech-dispatcher): the test runs Orca under
// an X server, a session bus and an accessibility bus of its own, with
// speech-dispatcher on a socket of its own that speaks into nothing, reads
// every utterance from Orca's debug output, and walks the window with the
// keyboard as the judge does, keys pressed through the X server (xdotool).
// The slots are one walk, in order: each starts where the one before ended.
#include "TestDesktop.h"
#include "TestEnvironment.h"
#include "form/frmClient.h"
#include "journal/ResultsFile.h"
#include "link/Connection.h"
#include "link/Link.h"
#include "platform/ClientSocket.h"
#include "platform/SystemServices.h"
#include "workstation/Assembly.h"

#include <QAccessible>
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>
#include <QTimer>
#include <memory>

using namespace velmora;
using namespace velmora::test;

namespace {

constexpr int kHeardMs = 15000; // for Orca to speak on a busy machine
const QString kPython = QStringLiteral(VELMORA_PYTHON3);

const QString kReader = QStringLiteral("orca");
const QString kSpeech = QStringLiteral("speech-dispatcher");

// speech-dispatcher with one voice that speaks into nothing: no synthesiser,
// and the sound goes to the audio library's null output (set in the home
// folder), so no sound card is needed.
bool writeSpeechSettings(const QString &home, const QString &folder) {
    QFile main(folder + QStringLiteral("/speechd.conf"));
    QFile module(folder + QStringLiteral("/modules/silent.conf"));
    QFile output(home + QStringLiteral("/.libao"));
    if (!QDir().mkpath(folder + QStringLiteral("/modules")) || !main.open(QIODevice::WriteOnly) ||
        !module.open(QIODevice::WriteOnly) || !output.open(QIODevice::WriteOnly))
        return false;
    output.write("default_driver=null\n");
    main.write("AddModule \"silent\" \"sd_generic\" \"silent.conf\"\n"
               "DefaultModule silent\n"
               "DefaultLanguage \"ru\"\n"
               "AudioOutputMethod \"libao\"\n");
    module.write("GenericExecuteSynth \"true\"\n"
                 "AddVoice \"ru\" \"MALE1\" \"ru\"\n"
                 "AddVoice \"en\" \"MALE1\" \"en\"\n");
    return true;
}

} // namespace

class OrcaTest : public QObject {
    Q_OBJECT

    std::unique_ptr<TestEnvironment> m_env;
    std::unique_ptr<frmClient> m_form;
    std::unique_ptr<Assembly> m_workstation;
    // The judge's own message boxes: Orca reads them, and the judge closes them.
    QtMessageBoxes m_boxes;
    QString m_xdotool;
    qsizetype m_heardBefore = 0;
    bool m_failed = false;

    // Every utterance so far, in order.
    QStringList utterances() const {
        static const QRegularExpression said(QStringLiteral("SPEECH OUTPUT: '(.*?)'(?: ?[\\[{]|$)"));
        QStringList all;
        const QStringList lines = QString::fromUtf8(desktop().logOf(kReader)).split(QLatin1Char('\n'));
        for (const QString &line : lines)
            if (const QRegularExpressionMatch m = said.match(line); m.hasMatch())
                all << m.captured(1);
        return all;
    }
    // What was said since the last key.
    QStringList heard() const { return utterances().mid(m_heardBefore); }
    QString heardText() const { return heard().join(QStringLiteral(" | ")); }
    // Its end, short enough for a failure message, which Qt Test cuts at 1 KiB
    // of UTF-8 (and so within a letter).
    QByteArray heardEnd() const { return heardText().right(300).toUtf8(); }

    // Presses keys through the X server, as the judge's keyboard does; the
    // window goes on answering the reader meanwhile.
    bool press(const QStringList &keys) {
        m_heardBefore = utterances().size();
        QProcess xdotool;
        QSignalSpy finished(&xdotool, &QProcess::finished);
        xdotool.start(m_xdotool,
                      QStringList{QStringLiteral("key"), QStringLiteral("--delay"), QStringLiteral("300")} +
                          keys);
        if (!finished.wait(kHeardMs) || xdotool.exitCode() != 0) {
            qWarning("xdotool failed: %s", xdotool.readAllStandardError().constData());
            return false;
        }
        return true;
    }

    // An utterance heard since the last key that is exactly this text.
    bool heardExactly(const QString &text) const { return heard().contains(text); }
    // Utterances since the last key that say all these texts, in this order.
    bool heardInOrder(const QStringList &texts) const {
        const QString all = heardText();
        qsizetype from = 0;
        for (const QString &t : texts) {
            from = all.indexOf(t, from);
            if (from < 0)
                return false;
            from += t.size();
        }
        return true;
    }

    // The focus put on a control as a click of the judge would, Orca having followed it.
    void focusAndSettle(QWidget *w) {
        m_heardBefore = utterances().size();
        w->setFocus(Qt::MouseFocusReason);
        QTRY_COMPARE(QApplication::focusWidget(), w);
        QTRY_VERIFY_WITH_TIMEOUT(!heard().isEmpty(), kHeardMs);
    }

private slots:
    void initTestCase();
    void cleanup();
    void cleanupTestCase();
    void listsSayLabelAndEntry();
    void newEntryIsSaidAtOnce_data();
    void newEntryIsSaidAtOnce();
    void whereAmISaysLabelAndEntry();
    void emptyChoiceIsSaid();
    void soundSwitchSaysItsState();
    void greenIndicatorIsSaid();
    void requestSaysAthleteAndGroup();
    void sentMarkIsSaid();
    void markWaitingIsSaidWithTheRedIndicator();

public:
    static void initMain() { desktop().start(); }
};

void OrcaTest::initTestCase() {
    if (desktop().missingTools())
        QSKIP(qPrintable(QStringLiteral("no accessibility bus can be started here: ") + desktop().whyNot()));
    QVERIFY2(desktop().started(), qPrintable(desktop().whyNot()));
    const QString speechd = QStandardPaths::findExecutable(kSpeech);
    m_xdotool = QStandardPaths::findExecutable(QStringLiteral("xdotool"));
    QProcess probe;
    probe.start(kPython, {QStringLiteral("-c"), QStringLiteral("import orca.orca, speechd")});
    const bool orcaThere = probe.waitForFinished(kStartMs) && probe.exitStatus() == QProcess::NormalExit &&
                           probe.exitCode() == 0;
    if (speechd.isEmpty() || m_xdotool.isEmpty() || !orcaThere)
        QSKIP("Orca, speech-dispatcher or xdotool is missing (packages orca, speech-dispatcher, xdotool)");

    // speech-dispatcher on a socket of its own, and Orca with a settings
    // folder of its own, both at home in the desktop's folder.
    const QString folder = desktop().folder();
    qputenv("HOME", QFile::encodeName(folder));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(folder + QStringLiteral("/config")));
    qputenv("XDG_DATA_HOME", QFile::encodeName(folder + QStringLiteral("/data")));
    QVERIFY(writeSpeechSettings(folder, folder + QStringLiteral("/speech")));
    const QString socket = folder + QStringLiteral("/speech.sock");
    QVERIFY2(desktop().startProgram(kSpeech,
                                    {speechd, QStringLiteral("--run-single"), QStringLiteral("--timeout"),
                                     QStringLiteral("0"), QStringLiteral("--communication-method"),
                                     QStringLiteral("unix_socket"), QStringLiteral("--socket-path"), socket,
                                     QStringLiteral("--config-dir"), folder + QStringLiteral("/speech"),
                                     QStringLiteral("--log-dir"), folder}),
             qPrintable(desktop().whyNot()));
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(socket), kStartMs);
    qputenv("SPEECHD_ADDRESS", "unix_socket:" + QFile::encodeName(socket));

    QVERIFY2(
        desktop().startProgram(kReader, {kPython, QStringLiteral("-u"), QStringLiteral(VELMORA_ORCA_SPEECH),
                                         folder + QStringLiteral("/orca")}),
        qPrintable(desktop().whyNot()));
    QTRY_VERIFY2_WITH_TIMEOUT(!utterances().isEmpty(),
                              QString::fromUtf8(desktop().logOf(kReader)).right(300).toUtf8().constData(),
                              kStartMs);

    // The workstation as a judge starts it for the first time, with a server set.
    m_env = std::make_unique<TestEnvironment>();
    m_env->settings.values = {{QStringLiteral("Sports"), QStringLiteral("0")},
                              {QStringLiteral("Judge"), QStringLiteral("2")},
                              {QStringLiteral("Server"), QStringLiteral("server")},
                              {QStringLiteral("JudgeName"), QStringLiteral("Петров")}};
    QVERIFY(createResultsDatabase(m_env->path(kResultsFileName)));
    m_env->services.boxes = &m_boxes;
    m_form = std::make_unique<frmClient>();
    m_workstation = std::make_unique<Assembly>(*m_form, m_env->services);
    QVERIFY(m_workstation->start());
    m_form->show();
    m_form->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_form.get()));
    QTRY_VERIFY_WITH_TIMEOUT(QAccessible::isActive(), kStartMs);
    // Orca has taken the window in.
    QTRY_VERIFY2_WITH_TIMEOUT(utterances().size() > 1,
                              utterances().join(QLatin1Char('\n')).right(300).toUtf8().constData(), kHeardMs);
}

void OrcaTest::cleanup() {
    m_failed = m_failed || QTest::currentTestFailed();
}

void OrcaTest::cleanupTestCase() {
    // The whole walk as it was heard, for whoever reads why it failed.
    if (m_failed)
        for (const QString &said : utterances())
            qInfo("heard: %s", qUtf8Printable(said.left(300)));
    m_workstation.reset();
    m_form.reset();
    m_env.reset();
}

// Tab from the page control to the sport list: its label, then its entry.
void OrcaTest::listsSayLabelAndEntry() {
    m_form->SSTab1->setCurrentIndex(0);
    focusAndSettle(m_form->SSTab1->tabBar());
    QVERIFY(press({QStringLiteral("Tab")}));
    QTRY_COMPARE(QApplication::focusWidget(), m_form->Combo2);
    QTRY_VERIFY2_WITH_TIMEOUT(
        heardInOrder({QStringLiteral("Вид спорта"), QStringLiteral("Художественная гимнастика")}),
        heardEnd().constData(), kHeardMs);
}

void OrcaTest::newEntryIsSaidAtOnce_data() {
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("entry");
    // One after the other, each from where the one before left the list.
    QTest::newRow("Down") << QStringLiteral("Down") << QStringLiteral("Спортивная гимнастика (Правила FIG)");
    QTest::newRow("End") << QStringLiteral("End") << QStringLiteral("ОФП/СФП");
    QTest::newRow("Up") << QStringLiteral("Up") << QStringLiteral("Киокусинкай ката");
    QTest::newRow("Home") << QStringLiteral("Home") << QStringLiteral("Художественная гимнастика");
    QTest::newRow("Down again") << QStringLiteral("Down")
                                << QStringLiteral("Спортивная гимнастика (Правила FIG)");
}

// A key that changes the entry: the new entry alone, at once.
void OrcaTest::newEntryIsSaidAtOnce() {
    QFETCH(QString, key);
    QFETCH(QString, entry);
    QVERIFY(press({key}));
    QTRY_COMPARE(m_form->Combo2->currentText(), entry);
    QTRY_VERIFY2_WITH_TIMEOUT(heardExactly(entry), heardEnd().constData(), kHeardMs);
}

// "Where am I" (the keypad's Enter): the label and the entry chosen now.
void OrcaTest::whereAmISaysLabelAndEntry() {
    QVERIFY(press({QStringLiteral("KP_Enter")}));
    QTRY_VERIFY2_WITH_TIMEOUT(
        heardInOrder({QStringLiteral("Вид спорта"), QStringLiteral("Спортивная гимнастика (Правила FIG)")}),
        heardEnd().constData(), kHeardMs);
}

// The new sport left no workstation chosen: the workstation list says so on
// the focus, and its first entry once Down chooses it.
void OrcaTest::emptyChoiceIsSaid() {
    QCOMPARE(m_form->Combo1->currentIndex(), -1);
    QVERIFY(press({QStringLiteral("Tab")}));
    QTRY_COMPARE(QApplication::focusWidget(), m_form->Combo1);
    QTRY_VERIFY2_WITH_TIMEOUT(
        heardInOrder({QStringLiteral("Рабочее место (судья/бригада)"), QStringLiteral("не выбрано")}),
        heardEnd().constData(), kHeardMs);

    QVERIFY(press({QStringLiteral("Down")}));
    QTRY_COMPARE(m_form->Combo1->currentIndex(), 0);
    const QString first = m_form->Combo1->currentText();
    QTRY_VERIFY2_WITH_TIMEOUT(heardExactly(first), heardEnd().constData(), kHeardMs);
}

// Space turns the sound off and hands the focus to the page control; the
// switch's new state is said after that.
void OrcaTest::soundSwitchSaysItsState() {
    focusAndSettle(m_form->Check1);
    QVERIFY(m_form->Check1->isChecked());
    QVERIFY(press({QStringLiteral("space")}));
    QTRY_VERIFY(!m_form->Check1->isChecked());
    QTRY_COMPARE(QApplication::focusWidget(), m_form->SSTab1->tabBar());
    const QString off = QStringLiteral("Звуковой сигнал при поступлении сообщений выключен");
    QTRY_VERIFY2_WITH_TIMEOUT(heard().filter(off).size() == 1 && heard().last().contains(off),
                              heardEnd().constData(), kHeardMs);
}

// The server accepts: the indicator's green state is said once.
void OrcaTest::greenIndicatorIsSaid() {
    m_heardBefore = utterances().size();
    m_workstation->link()->connection().ConnectToServer();
    m_env->socket.state = ClientSocket::sckConnected;
    m_env->socket.arrive(QStringLiteral("OK"));
    const QString up = QStringLiteral("Соединение с сервером установлено");
    QTRY_VERIFY2_WITH_TIMEOUT(heard().filter(up).size() == 1, heardEnd().constData(), kHeardMs);
}

// A request: its box comes up (Orca 43 says it is an alert of "Velmora" and
// its button, not its text) and the judge closes it with Enter; once the
// window is in front again, the athlete and the group are said together,
// after what Orca says of the window coming back.
void OrcaTest::requestSaysAthleteAndGroup() {
    m_heardBefore = utterances().size();
    // While the box is open the window goes on; once Orca has said it (or
    // has not within its time, which fails below), Enter closes it.
    QProcess enter;
    QElapsedTimer open;
    QTimer closer;
    bool boxSaid = false;
    connect(&closer, &QTimer::timeout, this, [&] {
        if (!QApplication::activeModalWidget() || enter.state() != QProcess::NotRunning)
            return;
        if (!open.isValid())
            open.start();
        boxSaid = !heard().filter(QStringLiteral("Velmora")).isEmpty();
        if (boxSaid || open.hasExpired(kHeardMs))
            enter.start(m_xdotool, {QStringLiteral("key"), QStringLiteral("Return")});
    });
    closer.start(100);
    // For the sport chosen, which the request leaves as it is. The box opens
    // and the arrival returns; the box is gone once the judge has closed it.
    m_env->socket.arrive(
        QStringLiteral("memberИванова Мария|%1|Юниорки|").arg(m_form->Combo2->currentIndex()));
    QTRY_VERIFY_WITH_TIMEOUT(m_boxes.openBoxes() == 0, 2 * kHeardMs);
    closer.stop();
    enter.waitForFinished();
    QVERIFY2(boxSaid, heardEnd().constData());
    // The window manager's part: the window in front again.
    m_form->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_form.get()));
    const QString athlete = QStringLiteral("Иванова Мария. Юниорки.");
    QTRY_VERIFY2_WITH_TIMEOUT(heard().filter(athlete).size() == 1, heardEnd().constData(), kHeardMs);
    // Nothing of the window coming back cut it short.
    QTRY_VERIFY2_WITH_TIMEOUT(heard().filter(QStringLiteral("frame")).isEmpty() ||
                                  heardText().lastIndexOf(QStringLiteral("frame")) <
                                      heardText().indexOf(athlete),
                              heardEnd().constData(), kHeardMs);
}

// The judge keys 9,5, Enter takes him to the send button and Space sends:
// the mark sent is said, as it went.
void OrcaTest::sentMarkIsSaid() {
    focusAndSettle(m_form->txtSend);
    m_env->socket.sent.clear();
    // The server's machine holds back its acknowledgement, for the next step.
    m_env->socket.acknowledged = m_env->socket.sentBytes;
    QVERIFY(
        press({QStringLiteral("9"), QStringLiteral("comma"), QStringLiteral("5"), QStringLiteral("Return")}));
    QTRY_COMPARE(QApplication::focusWidget(), m_form->Command1);
    QVERIFY(press({QStringLiteral("space")}));
    QTRY_COMPARE(m_env->socket.sent.filter(QStringLiteral("mark")).size(), 1);
    const QString sent = QStringLiteral("Оценка 9,50 отправлена");
    QTRY_VERIFY2_WITH_TIMEOUT(heard().filter(sent).size() == 1, heardEnd().constData(), kHeardMs);
}

// The connection ends before the server's machine has the mark: the red
// indicator and the mark that waits are said as one piece of news.
void OrcaTest::markWaitingIsSaidWithTheRedIndicator() {
    m_heardBefore = utterances().size();
    m_env->socket.state = ClientSocket::sckClosed;
    // The next check tick finds it closed.
    for (int tick = 0;
         tick < 5 && m_form->Label6->text() != QStringLiteral("Соединение с сервером не установлено"); ++tick)
        m_env->timers.fire();
    const QString news = QStringLiteral("Соединение с сервером не установлено Оценка будет отправлена, когда "
                                        "вернется связь");
    QTRY_VERIFY2_WITH_TIMEOUT(heard().filter(news).size() == 1, heardEnd().constData(), kHeardMs);
}

QTEST_MAIN(OrcaTest)
#include "tst_orca.moc"
