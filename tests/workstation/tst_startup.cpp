// Start sequence, settings, close sequence, second instance, sound switch.
#include "TestEnvironment.h"
#include "WindowSystem.h"
#include "form/frmClient.h"
#include "journal/JournalStore.h"
#include "journal/SpreadsheetExport.h"
#include "link/Connection.h"
#include "link/Link.h"
#include "link/LinkTexts.h"
#include "platform/AppError.h"
#include "platform/BuildSettings.h"
#include "platform/InputHold.h"
#include "platform/SystemServices.h"
#include "updates/Updates.h"
#include "values/SentMark.h"
#include "values/WindowPages.h"
#include "workstation/Assembly.h"
#include "workstation/Program.h"

#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QMenuBar>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QScopeGuard>
#include <QSettings>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QTest>
#include <QTimer>
#include <csignal>
#include <memory>

using namespace velmora;
using namespace velmora::test;

namespace {

const QString kSoundOn = QStringLiteral("Звуковой сигнал при поступлении сообщений включен");
const QString kSoundOff = QStringLiteral("Звуковой сигнал при поступлении сообщений выключен");
const QString kCloseQuestion = QStringLiteral("Вы действительно хотите закрыть рабочее место ");

// One workstation over fake services.
struct Bench {
    TestEnvironment env;
    std::unique_ptr<frmClient> form;
    std::unique_ptr<Assembly> workstation;

    // Close events the window accepted.
    int closes = 0;
    QMetaObject::Connection closeCount;

    explicit Bench(const QMap<QString, QString> &stored = {}, const QStringList &arguments = {}) {
        env.settings.values = stored;
        env.services.arguments = arguments;
        form = std::make_unique<frmClient>();
        rebuild();
    }
    // A new workstation around the window, over the services as they are now.
    void rebuild() {
        QObject::disconnect(closeCount);
        workstation.reset();
        workstation = std::make_unique<Assembly>(*form, env.services);
        // After the workstation's own handler, which may refuse the close.
        closeCount =
            QObject::connect(form.get(), &frmClient::closeRequested, form.get(), [this](bool &cancel) {
                if (!cancel)
                    ++closes;
            });
    }
    bool start() { return workstation->start(); }
    // Closes the window as the close box does and lets the close's boxes be
    // answered (their continuation closes the window); true when it closed.
    bool close() {
        const int before = closes;
        form->close();
        if (!QTest::qWaitFor([this] { return env.boxes.openBoxes() == 0; }, 5000))
            return false;
        return closes > before;
    }
};

} // namespace

class StartupTest : public QObject {
    Q_OBJECT
    QTemporaryDir m_config;

private slots:
    void initTestCase() {
        // The real settings store writes under a folder of the test's own.
        qputenv("XDG_CONFIG_HOME", m_config.path().toLocal8Bit());
    }
    void emptySettingsGiveTheDefaults();
    void storedSettingsAreRestored();
    void badStoredValuesDoNotStopStart_data();
    void badStoredValuesDoNotStopStart();
    void freshWindowShowsItsStartState();
    void filterChosenAfterTheStartRefillsTheView();
    void closeQuestion_data();
    void closeQuestion();
    void handOverToTheUpdaterClosesWithoutTheQuestion_data();
    void handOverToTheUpdaterClosesWithoutTheQuestion();
    void closingMinimisedOrMaximisedKeepsTheStoredSize_data();
    void closingMinimisedOrMaximisedKeepsTheStoredSize();
    void closeQuestionAndWhatArrivesMeanwhile_data();
    void closeQuestionAndWhatArrivesMeanwhile();
    void closePressedAgainWhileAsking();
    void closeButtonDoesNothingDuringTheExport();
    void systemRequestEndsTheProgram_data();
    void systemRequestEndsTheProgram();
    void systemRequestEndsAStartBox_data();
    void systemRequestEndsAStartBox();
    void clickThatBringsTheOver100Question_data();
    void clickThatBringsTheOver100Question();
    void realBoxBelongsToTheMainWindow();
    void secondInstanceIsRefused();
    void lockFileRefusesASecondHolder_data();
    void lockFileRefusesASecondHolder();
    void unwritableLockFolderRefusesNoOne();
    void updateArgument_data();
    void updateArgument();
    void endRequestedWhileTheUpdateNoticeIsOpen();
    void versionAndUsageAreAnsweredWithoutStarting_data();
    void versionAndUsageAreAnsweredWithoutStarting();
    void updateCheckRunsOnceTheWindowIsShown();
    void soundSwitch();
    void playBeepPlaysTheProgramsSignal();
    void silentWithoutDeviceOrFile();
    void realSettingsStoreKeepsText();
    void realSettingsStoreReportsAFailedWrite();
};

void StartupTest::emptySettingsGiveTheDefaults() {
    Bench b;
    QVERIFY(b.start());
    const frmClient &f = *b.form;
    QCOMPARE(f.windowTitle(),
             QStringLiteral("Velmora v.") + programVersion() + QStringLiteral(". Рабочее место судьи"));
    QCOMPARE(f.outerSizeTwips(), QSize(6810, 8115));
    QCOMPARE(f.Text1->text(), QString());
    QCOMPARE(f.Text2->text(), QString());
    QCOMPARE(f.Combo2->count(), 7);
    QCOMPARE(f.Combo2->currentIndex(), 0);
    QCOMPARE(f.Combo2->currentText(), QStringLiteral("Художественная гимнастика"));
    QCOMPARE(f.Combo1->currentIndex(), 0);
    QCOMPARE(f.Combo1->currentText(), QStringLiteral("DB1DB2"));
    QCOMPARE(f.Label5->text(), QStringLiteral("DB1DB2"));
    QCOMPARE(f.soundSwitchValue(), 1);
    QCOMPARE(f.Check1->text(), kSoundOn);
    QVERIFY(b.env.boxes.shown().isEmpty());
    QVERIFY(b.env.settings.writes.isEmpty());
}

void StartupTest::storedSettingsAreRestored() {
    Bench b({{"MeHeight", "10005"},
             {"MeWidth", "9000"},
             {"Server", "judge-server"},
             {"JudgeName", "Иванова А. П."},
             {"Sports", "3"},
             {"Judge", "5"},
             {"Sound", "0"}});
    QVERIFY(b.start());
    const frmClient &f = *b.form;
    QCOMPARE(f.outerSizeTwips(), QSize(9000, 10005));
    QCOMPARE(f.Text1->text(), QStringLiteral("judge-server"));
    QCOMPARE(f.Text2->text(), QStringLiteral("Иванова А. П."));
    QCOMPARE(f.Combo2->currentIndex(), 3);
    // The sixth workstation of the fourth sport, not of the first.
    QCOMPARE(f.Combo1->count(), 24);
    QCOMPARE(f.Combo1->currentIndex(), 5);
    QCOMPARE(f.Combo1->currentText(), QStringLiteral("ТЦ Бонус"));
    QCOMPARE(f.Label5->text(), QStringLiteral("ТЦ Бонус"));
    QCOMPARE(f.soundSwitchValue(), 0);
    QCOMPARE(f.Check1->text(), kSoundOff);
}

void StartupTest::badStoredValuesDoNotStopStart_data() {
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<int>("sport");
    QTest::addColumn<int>("judge");
    QTest::addColumn<int>("sound");
    QTest::addColumn<QSize>("outer");
    const QSize design(6810, 8115);
    // A value that is not a whole number, or lies outside its list, reads as the key's default;
    // without a valid sport the stored workstation (of some other sport) is not chosen.
    QTest::addRow("sport not a number") << "Sports"
                                        << "abc" << 0 << -1 << 1 << design;
    QTest::addRow("sport beyond the list") << "Sports"
                                           << "7" << 0 << -1 << 1 << design;
    QTest::addRow("sport none") << "Sports"
                                << "-1" << -1 << -1 << 1 << design;
    QTest::addRow("judge beyond the list") << "Judge"
                                           << "11" << 0 << 0 << 1 << design;
    QTest::addRow("judge none") << "Judge"
                                << "-1" << 0 << -1 << 1 << design;
    QTest::addRow("judge negative") << "Judge"
                                    << "-5" << 0 << 0 << 1 << design;
    QTest::addRow("judge huge") << "Judge"
                                << "99999999999999999999" << 0 << 0 << 1 << design;
    QTest::addRow("sound two") << "Sound"
                               << "2" << 0 << 0 << 1 << design;
    QTest::addRow("sound text") << "Sound"
                                << "on" << 0 << 0 << 1 << design;
    QTest::addRow("height text") << "MeHeight"
                                 << "tall" << 0 << 0 << 1 << design;
    QTest::addRow("width empty") << "MeWidth"
                                 << "" << 0 << 0 << 1 << design;
    // A window size is a real number of twips.
    QTest::addRow("height with a fraction") << "MeHeight"
                                            << "10005.0" << 0 << 0 << 1 << QSize(6810, 10005);
    QTest::addRow("width with a fraction") << "MeWidth"
                                           << "9000.4" << 0 << 0 << 1 << QSize(9000, 8115);
    QTest::addRow("height not finite") << "MeHeight"
                                       << "inf" << 0 << 0 << 1 << design;
}

void StartupTest::badStoredValuesDoNotStopStart() {
    QFETCH(QString, key);
    QFETCH(QString, stored);
    QFETCH(int, sport);
    QFETCH(int, judge);
    QFETCH(int, sound);
    QFETCH(QSize, outer);
    Bench b({{key, stored}});
    QVERIFY(b.start());
    QCOMPARE(b.form->Combo2->currentIndex(), sport);
    QCOMPARE(b.form->Combo1->currentIndex(), judge);
    QCOMPARE(b.form->soundSwitchValue(), sound);
    QCOMPARE(b.form->outerSizeTwips(), outer);
    QVERIFY(b.env.boxes.shown().isEmpty());
}

// The start fills the filter lists without refilling the view for each;
// once it is over, the judge's choice in a list refills the view at once.
void StartupTest::filterChosenAfterTheStartRefillsTheView() {
    Bench b;
    QVERIFY(b.start());
    JournalStore &journal = *b.workstation->journal();
    for (const QString &athlete : {QStringLiteral("Иванова"), QStringLiteral("Петрова")}) {
        SentMark mark{athlete,
                      0,
                      1,
                      QStringLiteral("DB1DB2"),
                      QStringLiteral("9,50"),
                      QString(),
                      QStringLiteral("Юниоры. "),
                      QDateTime::currentDateTime()};
        QVERIFY(journal.SaveResults(mark) >= 0);
    }
    const QAbstractItemModel *rows = b.form->ListView1->model();
    QCOMPARE(rows->rowCount(), 2);
    QComboBox *athletes = b.form->Combo3[1];
    const int petrova = athletes->findText(QStringLiteral("Петрова"));
    QVERIFY(petrova >= 0);
    athletes->setCurrentIndex(petrova);
    emit athletes->activated(petrova);
    QCOMPARE(rows->rowCount(), 1);
    QCOMPARE(rows->index(0, 2).data().toString(), QStringLiteral("Петрова"));
}

void StartupTest::freshWindowShowsItsStartState() {
    Bench b;
    QVERIFY(b.start());
    const frmClient &f = *b.form;
    QCOMPARE(f.SSTab1->currentIndex(), SettingsPage);
    QCOMPARE(f.prompt(), QStringLiteral("Установите соединение с сервером"));
    QCOMPARE(f.Label6->text(), QStringLiteral("Соединение с сервером не установлено"));
    QCOMPARE(f.label6Background(), QColor(255, 0, 0));
    QVERIFY(!f.Command1->isEnabled());
    QCOMPARE(f.Command1->text(), QStringLiteral("Отправить оценку"));
    QVERIFY(!f.Command6->isEnabled());
    QCOMPARE(f.Command6->text(), QStringLiteral("Нет обновлений"));
    QVERIFY(!f.mnuCheckUpdates->isEnabled());
    QVERIFY(!b.workstation->link()->session().connected);
    QVERIFY(!b.workstation->link()->connection().reconnecting());
    QVERIFY(b.workstation->link()->connection().checking());
    QCOMPARE(b.env.socket.remotePort(), 1001);
    const QAbstractItemModel *rows = f.ListView1->model();
    const auto arrow = [rows](int c) {
        return rows->headerData(c, Qt::Horizontal, Qt::DecorationRole).value<QIcon>();
    };
    QVERIFY(!arrow(0).isNull());
    for (int c = 1; c < 9; ++c)
        QVERIFY(arrow(c).isNull());
    QCOMPARE(f.ListView1->columnWidth(7), 0);
    QCOMPARE(f.ListView1->columnWidth(8), 0);
    QCOMPARE(rows->headerData(7, Qt::Horizontal).toString(), QStringLiteral("ID"));
    QCOMPARE(rows->headerData(8, Qt::Horizontal).toString(), QStringLiteral("SortKey"));
    // The context menu is not on the menu bar.
    QCOMPARE(f.menuBar()->actions().size(), 1);
    QCOMPARE(f.menuBar()->actions().first()->text(), QStringLiteral("Файл"));
    // Every control carries its inventory name.
    for (const char *name :
         {"SSTab1",   "Label6",    "Command2",    "sbStatusBar", "Frame1",      "Combo1",       "Combo2",
          "Text1",    "Text2",     "Command7(3)", "Check1",      "Frame5",      "Text3",        "Command5",
          "Frame7",   "Text4",     "Command8",    "Command6",    "Frame2",      "Label5",       "txtOutput",
          "Picture2", "Label10",   "Frame3",      "txtSend",     "Command3(0)", "Command3(11)", "Command1",
          "Frame4",   "Picture1",  "Label7(1)",   "Combo3(0)",   "Combo3(1)",   "Command4",     "ListView1",
          "Frame6",   "Image1(0)", "Image1(1)"})
        QVERIFY2(f.findChild<QObject *>(QString::fromLatin1(name)), name);
}

void StartupTest::closeQuestion_data() {
    QTest::addColumn<int>("sport");
    QTest::addColumn<int>("judge");
    QTest::addColumn<bool>("yes");
    QTest::addColumn<QString>("question");
    QTest::addRow("yes") << 1 << 2 << true << kCloseQuestion + QStringLiteral("E2?");
    QTest::addRow("no") << 1 << 2 << false << kCloseQuestion + QStringLiteral("E2?");
    QTest::addRow("no workstation") << 1 << -1 << true << kCloseQuestion + QStringLiteral("?");
}

void StartupTest::closeQuestion() {
    QFETCH(int, sport);
    QFETCH(int, judge);
    QFETCH(bool, yes);
    QFETCH(QString, question);
    Bench b({{"Server", "old"}, {"Sports", QString::number(sport)}, {"Judge", QString::number(judge)}});
    QVERIFY(b.start());
    b.form->Text1->setText(QStringLiteral("10.0.0.5"));
    b.form->Text2->setText(QStringLiteral("Петров"));
    b.form->Check1->setChecked(false);
    b.form->setOuterSizeTwips(9000, 10005);
    b.env.boxes.expectQuestion(yes, question);

    QCOMPARE(b.close(), yes);
    QVERIFY(b.env.boxes.allShown());
    if (!yes) {
        QVERIFY(b.env.settings.writes.isEmpty());
        QCOMPARE(b.env.settings.values.value("Server"), QStringLiteral("old"));
        return;
    }
    QCOMPARE(b.env.settings.writes,
             QStringList({"Server", "JudgeName", "Sports", "Judge", "Sound", "MeHeight", "MeWidth"}));
    const auto &v = b.env.settings.values;
    QCOMPARE(v.value("Server"), QStringLiteral("10.0.0.5"));
    QCOMPARE(v.value("JudgeName"), QStringLiteral("Петров"));
    QCOMPARE(v.value("Sports"), QString::number(sport));
    QCOMPARE(v.value("Judge"), QString::number(judge));
    QCOMPARE(v.value("Sound"), QStringLiteral("0"));
    QCOMPARE(v.value("MeWidth"), QStringLiteral("9000"));
    QCOMPARE(v.value("MeHeight"), QStringLiteral("10005"));
}

void StartupTest::handOverToTheUpdaterClosesWithoutTheQuestion_data() {
    QTest::addColumn<bool>("messageWaits");
    QTest::addRow("nothing waits") << false;
    QTest::addRow("a message the server has not confirmed") << true;
}

// The update command's hand-over closes the window through the close
// sequence (the settings are kept) without asking the judge; what the server
// has not confirmed is told as a close tells it.
void StartupTest::handOverToTheUpdaterClosesWithoutTheQuestion() {
    QFETCH(bool, messageWaits);
    Bench b({{"Server", "old"}});
    QVERIFY(b.start());
    b.form->Text1->setText(QStringLiteral("10.0.0.5"));
    QVERIFY(!b.workstation->closesWithoutQuestion());
    if (messageWaits) {
        b.workstation->link()->connection().ConnectToServer();
        b.env.socket.state = ClientSocket::sckConnected;
        b.env.socket.arrive(QStringLiteral("OK"));
        b.env.socket.acknowledged = 0;
        b.form->Text3->setPlainText(QStringLiteral("Перерыв"));
        b.form->Command5->click();
        b.env.boxes.expectWarning(QStringLiteral(
            "Сервер еще не подтвердил, что получил 1 сообщение.\r\rОно сохранено: при следующем запуске, как "
            "только сервер примет соединение, программа предложит его отправить."));
    }

    emit b.workstation->updates()->closingForHandOver();
    QVERIFY(b.workstation->closesWithoutQuestion());
    QVERIFY(b.close());
    QVERIFY(b.env.boxes.allShown());
    QCOMPARE(b.env.boxes.shown().size(), messageWaits ? 1 : 0);
    QCOMPARE(b.env.settings.values.value("Server"), QStringLiteral("10.0.0.5"));
}

void StartupTest::closingMinimisedOrMaximisedKeepsTheStoredSize_data() {
    QTest::addColumn<int>("state");
    QTest::addRow("minimised") << int(Qt::WindowMinimized);
    QTest::addRow("maximised") << int(Qt::WindowMaximized);
}

void StartupTest::closingMinimisedOrMaximisedKeepsTheStoredSize() {
    QFETCH(int, state);
    Bench b({{"MeHeight", "9000"}, {"MeWidth", "7000"}});
    QVERIFY(b.start());
    b.form->show();
    b.form->setWindowState(Qt::WindowStates(state));
    b.env.boxes.expectQuestion(true);
    QVERIFY(b.close());
    QCOMPARE(b.env.settings.writes, QStringList({"Server", "JudgeName", "Sports", "Judge", "Sound"}));
    QCOMPARE(b.env.settings.values.value("MeHeight"), QStringLiteral("9000"));
    QCOMPARE(b.env.settings.values.value("MeWidth"), QStringLiteral("7000"));
}

void StartupTest::closeQuestionAndWhatArrivesMeanwhile_data() {
    QTest::addColumn<QString>("arrival");
    QTest::addColumn<bool>("yes");
    for (const char *arrival : {"nothing", "request", "message", "SrvCanceled", "cut", "end"}) {
        QTest::addRow("%s, Yes", arrival) << QString::fromLatin1(arrival) << true;
        QTest::addRow("%s, No", arrival) << QString::fromLatin1(arrival) << false;
    }
}

// Something arrives while the close question is open; the answer then
// decides on the state as it stands. Yes closes whatever came (the settings
// are written, "Canceled" leaves while the connection is still up); No keeps
// the window, and what came has been handled as ever; the system's request to
// end closes it whatever the answer.
void StartupTest::closeQuestionAndWhatArrivesMeanwhile() {
    QFETCH(QString, arrival);
    QFETCH(bool, yes);
    Bench b({{"Server", "old"}});
    QVERIFY(b.start());
    b.form->show();
    b.form->Text1->setText(QStringLiteral("10.0.0.5"));
    b.form->Text2->setText(QStringLiteral("Петров"));
    b.workstation->link()->connection().ConnectToServer();
    b.env.socket.state = ClientSocket::sckConnected;
    b.env.socket.arrive(QStringLiteral("OK"));
    b.form->setListIndex(b.form->Combo1, 2);
    b.env.socket.sent.clear();
    QSignalSpy ended(b.workstation.get(), &Assembly::ended);
    const QString question = kCloseQuestion + b.form->Combo1->currentText() + QStringLiteral("?");
    b.env.boxes.holdAnswers();
    b.env.boxes.expectQuestion(yes, question);

    QVERIFY(!b.form->close()); // the window waits for the answer
    QCOMPARE(b.env.boxes.openTexts(), QStringList{question});
    QVERIFY(b.form->isVisible());
    bool connected = true;
    if (arrival == "request") {
        b.env.boxes.expectWarning(
            QStringLiteral("Запрос от Секретаря\r\rПрошу прислать оценки Иванова Мария"));
        b.env.socket.arrive(QStringLiteral("memberИванова Мария|0|Юниоры"));
        QCOMPARE(b.form->txtOutput->text(), QStringLiteral("Иванова Мария"));
    } else if (arrival == "message") {
        b.env.boxes.expectInformation(QStringLiteral("Перерыв 10 минут"));
        b.env.socket.arrive(QStringLiteral("msgПерерыв 10 минут"));
        b.env.timers.advance(std::chrono::milliseconds(500)); // the read may go on until then
    } else if (arrival == "SrvCanceled") {
        b.env.socket.arrive(QStringLiteral("SrvCanceled"));
        connected = false;
    } else if (arrival == "cut") {
        b.env.socket.state = ClientSocket::sckError;
        connected = false;
    } else if (arrival == "end") {
        b.workstation->endOnRequest();
    }
    QCOMPARE(b.env.settings.writes.isEmpty(), arrival != "end"); // nothing decided yet, but the end
    b.env.boxes.answerNext();
    b.env.boxes.settle();
    QTest::qWait(0); // what the answers left for the event loop

    const bool closes = yes || arrival == "end";
    QCOMPARE(b.form->isVisible(), !closes);
    QCOMPARE(b.closes, closes ? 1 : 0);
    QVERIFY2(b.env.boxes.allShown(), qPrintable(b.env.boxes.texts().join(" | ")));
    QCOMPARE(b.env.settings.values.value("Server"),
             closes ? QStringLiteral("10.0.0.5") : QStringLiteral("old"));
    QCOMPARE(b.env.socket.sent.contains(QStringLiteral("Canceled")), closes && connected);
    if (arrival == "end")
        QTRY_COMPARE(ended.count(), 1);
    if (closes)
        return;
    // The window stays, and its close button asks again.
    b.env.boxes.holdAnswers(false);
    b.env.boxes.expectQuestion(true, question);
    QVERIFY(b.close());
    QCOMPARE(b.closes, 1);
    QCOMPARE(b.env.settings.values.value("Server"), QStringLiteral("10.0.0.5"));
}

// The close button pressed again while the close question is open joins the
// close under way: one question, one close.
void StartupTest::closePressedAgainWhileAsking() {
    Bench b;
    QVERIFY(b.start());
    b.env.socket.state = ClientSocket::sckConnected;
    b.env.boxes.holdAnswers();
    b.env.boxes.expectQuestion(true);
    QVERIFY(!b.form->close());
    QVERIFY(!b.form->close());
    QCOMPARE(b.env.boxes.openBoxes(), 1);
    b.env.boxes.settle();
    QCOMPARE(b.closes, 1);
    QCOMPARE(b.env.socket.sent.count(QStringLiteral("Canceled")), 1);
    QCOMPARE(b.env.boxes.shown().size(), 1);
    // A close once the window has closed (the hand-over's after the judge's own) does nothing more.
    b.env.settings.writes.clear();
    QVERIFY(b.form->close());
    QVERIFY(b.env.settings.writes.isEmpty());
    QCOMPARE(b.env.socket.sent.count(QStringLiteral("Canceled")), 1);

    // Not connected: the closing message fails quietly and the window still closes.
    Bench offline;
    QVERIFY(offline.start());
    offline.env.boxes.expectQuestion(true);
    QVERIFY(offline.close());
    QVERIFY(offline.env.socket.sent.isEmpty());
    QCOMPARE(offline.env.boxes.shown().size(), 1);
}

void StartupTest::secondInstanceIsRefused() {
    Bench b({{"Server", "srv"}, {"Sports", "2"}});
    b.env.instanceGuard.another = true;
    b.env.boxes.expectCritical(QStringLiteral("Программа Velmora уже запущена!"));
    QSignalSpy ended(b.workstation.get(), &Assembly::ended);
    QVERIFY(!b.start());
    QVERIFY(b.env.boxes.allShown());
    // The program ends once the refusal has been read.
    QCOMPARE(ended.count(), 0);
    QTRY_COMPARE(ended.count(), 1);
    QVERIFY(!b.workstation->startFinished());
    QVERIFY(b.workstation->closesWithoutQuestion());
    // It filled no list and makes no connection attempt.
    QCOMPARE(b.form->Combo2->count(), 0);
    QVERIFY(!b.workstation->link()->connection().reconnecting());
    QVERIFY(!b.workstation->link()->connection().checking());
    // Its close asks nothing and writes nothing over the running instance's settings.
    QVERIFY(b.close());
    QVERIFY(b.env.settings.writes.isEmpty());
    QCOMPARE(b.env.boxes.shown().size(), 1);
}

// Either lock refuses a second holder: the user's (another program folder)
// and the program folder's (another user, whose runtime folder differs).
void StartupTest::lockFileRefusesASecondHolder_data() {
    QTest::addColumn<bool>("sameUser");
    QTest::addColumn<bool>("sameFolder");
    QTest::addColumn<bool>("refused");
    QTest::addRow("same user, same folder") << true << true << true;
    QTest::addRow("same user, another folder") << true << false << true;
    QTest::addRow("another user, same folder") << false << true << true;
    QTest::addRow("another user, another folder") << false << false << false;
}

void StartupTest::lockFileRefusesASecondHolder() {
    QFETCH(bool, sameUser);
    QFETCH(bool, sameFolder);
    QFETCH(bool, refused);
    QTemporaryDir dir;
    const QString userLock = dir.filePath(QStringLiteral("user1.lock"));
    const QString otherUserLock = dir.filePath(QStringLiteral("user2.lock"));
    QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("program1")));
    QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("program2")));
    const QString folder = dir.filePath(QStringLiteral("program1"));
    const QString otherFolder = dir.filePath(QStringLiteral("program2"));
    {
        LockFileInstanceGuard first(userLock, folder);
        QVERIFY(!first.anotherInstanceRunning());
        QVERIFY(!first.anotherInstanceRunning()); // asking again while holding it
        QVERIFY(QFile::exists(QDir(folder).filePath(QStringLiteral("velmora.lock"))));
        LockFileInstanceGuard second(sameUser ? userLock : otherUserLock, sameFolder ? folder : otherFolder);
        QCOMPARE(second.anotherInstanceRunning(), refused);
    }
    LockFileInstanceGuard afterwards(userLock, folder);
    QVERIFY(!afterwards.anotherInstanceRunning());
}

void StartupTest::unwritableLockFolderRefusesNoOne() {
    QTemporaryDir dir;
    const QString readOnly = dir.filePath(QStringLiteral("read-only"));
    QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("read-only")));
    QVERIFY(QFile::setPermissions(readOnly, QFile::ReadOwner | QFile::ExeOwner));
    if (QFileInfo(readOnly).isWritable())
        QSKIP("the test runs with rights that write anywhere");
    LockFileInstanceGuard guard(dir.filePath(QStringLiteral("user.lock")), readOnly);
    QVERIFY(!guard.anotherInstanceRunning());
    QFile::setPermissions(readOnly, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

void StartupTest::updateArgument_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<bool>("announced");
    QTest::addRow("U") << QStringList{"U"} << true;
    QTest::addRow("lower u") << QStringList{"u"} << false;
    QTest::addRow("U and more") << QStringList{"U", "x"} << false;
    QTest::addRow("none") << QStringList{} << false;
}

void StartupTest::updateArgument() {
    QFETCH(QStringList, arguments);
    QFETCH(bool, announced);
    Bench b({}, arguments);
    const QString updater = b.env.path(QStringLiteral("UpdateVelmora.exe"));
    {
        QFile file(updater);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("MZ");
    }
    if (announced)
        b.env.boxes.expectInformation(
            QStringLiteral("Обновления установлены, текущая версия программы: ") + programVersion() +
            QStringLiteral(". \r\rИзменения в версии "
                           "можно посмотреть на сайте '") +
            QStringLiteral(VELMORA_TEST_SITE_HOST) + QStringLiteral("' на страничке 'Новое в версиях'. "));
    QSignalSpy ready(b.workstation.get(), &Assembly::windowReady);
    QVERIFY(b.start());
    QVERIFY(b.env.boxes.allShown());
    // The start goes on once the notice has been closed: then the updater
    // goes, the connection checks begin and the window may be shown.
    QCOMPARE(b.workstation->startFinished(), !announced);
    QCOMPARE(ready.count(), announced ? 0 : 1);
    QCOMPARE(b.workstation->link()->connection().checking(), !announced);
    QVERIFY(QFile::exists(updater));
    QTRY_VERIFY(b.workstation->startFinished());
    QCOMPARE(ready.count(), 1);
    QVERIFY(b.workstation->link()->connection().checking());
    QCOMPARE(QFile::exists(updater), !announced);

    // A missing updater file does not stop start-up.
    if (announced) {
        Bench again({}, arguments);
        again.env.boxes.expectInformation();
        QVERIFY(again.start());
    }
}

// The system asks the program to end while the notice after an update is
// open: the updater goes, the start ends there and the window is never shown.
void StartupTest::endRequestedWhileTheUpdateNoticeIsOpen() {
    Bench b({}, {QStringLiteral("U")});
    const QString updater = b.env.path(QStringLiteral("UpdateVelmora.exe"));
    {
        QFile file(updater);
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
    QSignalSpy ended(b.workstation.get(), &Assembly::ended);
    QSignalSpy ready(b.workstation.get(), &Assembly::windowReady);
    b.env.boxes.holdAnswers();
    b.env.boxes.expectInformation();
    QVERIFY(b.start());
    b.workstation->endOnRequest();
    b.env.boxes.settle();
    QTRY_COMPARE(ended.count(), 1);
    QTest::qWait(0);
    QCOMPARE(ready.count(), 0);
    QVERIFY(!b.workstation->startFinished());
    QVERIFY(!b.workstation->link()->connection().checking());
    QVERIFY(!QFile::exists(updater));
    QVERIFY(!b.form->isVisible());
}

void StartupTest::versionAndUsageAreAnsweredWithoutStarting_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("answer"); // "" for a command line that starts the program
    const QString version = QStringLiteral("Velmora ") + programVersion() + QStringLiteral("\n");
    QTest::addRow("--version") << QStringList{"--version"} << version;
    QTest::addRow("--version and more") << QStringList{"--version", "U"} << version;
    QTest::addRow("--help") << QStringList{"--help"} << QStringLiteral("usage");
    QTest::addRow("none") << QStringList{} << QString();
    QTest::addRow("U") << QStringList{"U"} << QString();
    QTest::addRow("U --version") << QStringList{"U", "--version"} << QString();
    QTest::addRow("-version") << QStringList{"-version"} << QString();
    QTest::addRow("--VERSION") << QStringList{"--VERSION"} << QString();
}

void StartupTest::versionAndUsageAreAnsweredWithoutStarting() {
    QFETCH(QStringList, arguments);
    QFETCH(QString, answer);
    const std::optional<QString> printed = commandLineAnswer(arguments);
    if (answer.isEmpty()) {
        QVERIFY(!printed);
    } else if (answer == QStringLiteral("usage")) {
        QVERIFY(printed);
        QVERIFY(printed->startsWith(QStringLiteral("Использование: velmora [U]\n")));
        // Every argument the program takes is explained on a line of its own.
        for (const QString &argument :
             {QStringLiteral("U "), QStringLiteral("--version "), QStringLiteral("--help ")})
            QVERIFY2(printed->contains(QStringLiteral("\n  ") + argument), qPrintable(argument));
        QVERIFY(printed->endsWith(QLatin1Char('\n')));
    } else {
        QCOMPARE(printed, std::optional<QString>(answer));
    }
}

// The window comes first: start sends nothing to the maker's site; the check
// starts once the window has been painted and the event loop is idle, holds
// nothing meanwhile, and leaves the send button to whatever happens between
// its looks.
void StartupTest::updateCheckRunsOnceTheWindowIsShown() {
    Bench b;
    QVERIFY(b.start());
    QCOMPARE(b.env.http.requests, 0);
    QVERIFY(!b.form->Command1->isEnabled());

    // The link's connection checks run from the start; the check's timers come later.
    const int linkTimers = b.env.timers.created;
    b.form->show();
    // The event loop as the program runs it: it sleeps when idle.
    QEventLoop loop;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (b.env.timers.anyRunningAfter(linkTimers))
            loop.quit();
    });
    poll.start(10);
    QTimer::singleShot(5000, &loop, &QEventLoop::quit);
    loop.exec();

    QCOMPARE(b.env.http.requests, 1);
    QCOMPARE(b.env.timers.fired, 0); // the first look is a second away
    // A request for marks handled before the look enables the send button.
    b.form->Command1->setEnabled(true);
    QVERIFY(b.env.timers.fire());
    // The site cannot be reached: the check ends at its first look.
    QVERIFY(!b.env.timers.anyRunningAfter(linkTimers));
    QVERIFY(b.form->Command1->isEnabled());
    QVERIFY(!b.form->Command6->isEnabled());
    QCOMPARE(b.form->Command6->text(), QStringLiteral("Нет обновлений"));
}

void StartupTest::soundSwitch() {
    Bench b;
    QVERIFY(b.start());
    frmClient &f = *b.form;
    f.show();
    QVERIFY(QTest::qWaitForWindowActive(&f));
    f.Check1->setFocus();
    QTest::mouseClick(f.Check1, Qt::LeftButton);
    QCOMPARE(f.soundSwitchValue(), 0);
    QCOMPARE(f.Check1->text(), kSoundOff);
    QTRY_VERIFY(f.SSTab1->tabBar()->hasFocus());
    QTest::mouseClick(f.Check1, Qt::LeftButton);
    QCOMPARE(f.soundSwitchValue(), 1);
    QCOMPARE(f.Check1->text(), kSoundOn);
}

void StartupTest::playBeepPlaysTheProgramsSignal() {
    Bench b;
    QVERIFY(b.start());
    b.workstation->PlayBeep();
    QCOMPARE(b.env.sound.played, QStringList{b.env.path(QStringLiteral("Beep.wav"))});
}

void StartupTest::silentWithoutDeviceOrFile() {
    // Neither a missing file nor a file that is not a WAV is an error.
    AlsaSound sound;
    QTemporaryDir dir;
    sound.play(dir.filePath(QStringLiteral("missing.wav")));
    QFile junk(dir.filePath(QStringLiteral("junk.wav")));
    QVERIFY(junk.open(QIODevice::WriteOnly));
    junk.write("RIFF\xff\xff\xff\x7fWAVEfmt ");
    junk.close();
    sound.play(junk.fileName());
}

void StartupTest::realSettingsStoreKeepsText() {
    {
        QSettingsStore store;
        store.write(QStringLiteral("Judge"), QStringLiteral("-1"));
        store.write(QStringLiteral("JudgeName"), QStringLiteral("Сидорова"));
    }
    QSettingsStore again;
    QCOMPARE(again.read(QStringLiteral("Judge"), QStringLiteral("0")), QStringLiteral("-1"));
    QCOMPARE(again.read(QStringLiteral("JudgeName"), QString()), QStringLiteral("Сидорова"));
    QCOMPARE(again.read(QStringLiteral("Sound"), QStringLiteral("1")), QStringLiteral("1"));
    const QString fileName = QSettings(QSettings::NativeFormat, QSettings::UserScope,
                                       QStringLiteral("Velmora"), QStringLiteral("Velmora"))
                                 .fileName();
    QVERIFY2(fileName.endsWith(QStringLiteral("/Velmora/Velmora.conf")), qPrintable(fileName));
    QFile file(fileName);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(file.readAll());
    QVERIFY2(text.contains(QStringLiteral("[Settings]")), qPrintable(text));
    QVERIFY2(text.contains(QStringLiteral("Judge=-1")), qPrintable(text));
}

void StartupTest::realSettingsStoreReportsAFailedWrite() {
    // The settings folder cannot be made: a file stands where it belongs.
    QTemporaryDir blocked;
    QFile stone(blocked.filePath(QStringLiteral("Velmora")));
    QVERIFY(stone.open(QIODevice::WriteOnly));
    stone.close();
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, blocked.path());
    const auto restore = qScopeGuard(
        [this] { QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_config.path()); });

    QSettingsStore store;
    try {
        store.write(QStringLiteral("Server"), QStringLiteral("srv"));
        QFAIL("a write that cannot be stored passed as stored");
    } catch (const AppError &error) {
        QVERIFY2(error.description().contains(QStringLiteral("Server")), qPrintable(error.description()));
    }

    // The close sequence passes the failures over: the window closes, with no
    // message but its question, and the closing message still goes out.
    Bench b;
    b.env.services.settings = &store;
    QVERIFY(b.start());
    b.env.socket.state = ClientSocket::sckConnected;
    b.env.boxes.expectQuestion(true);
    QVERIFY(b.close());
    QCOMPARE(b.env.boxes.shown().size(), 1);
    QVERIFY(b.env.socket.sent.endsWith(QStringLiteral("Canceled")));

    // Once the folder can be made, the same store writes again.
    QVERIFY(stone.remove());
    store.write(QStringLiteral("Server"), QStringLiteral("srv"));
    QCOMPARE(QSettingsStore().read(QStringLiteral("Server"), QString()), QStringLiteral("srv"));
}

// While the export holds the judge's input, the window's close button does
// nothing: no question, the window stays. Once the export is over, the button
// asks again.
void StartupTest::closeButtonDoesNothingDuringTheExport() {
    Bench b;
    b.env.services.documentsFolder = b.env.path(QStringLiteral("Documents"));
    b.rebuild();
    QVERIFY(b.start());
    b.form->show();
    QVERIFY(QTest::qWaitForWindowExposed(b.form.get()));
    auto *rows = new QStandardItemModel(0, 7, b.form.get());
    for (int i = 0; i < 3 * SpreadsheetExport::kRowsPerBatch; ++i)
        rows->appendRow({new QStandardItem(QStringLiteral("14.12.2024")), new QStandardItem("E1"),
                         new QStandardItem("Спортсмен"), new QStandardItem("9.50")});
    b.form->ListView1->setModel(rows);
    b.env.boxes.expectQuestion(true, QStringLiteral("Выгрузить таблицу в Excel?"));
    QTest::mouseClick(b.form->Command4, Qt::LeftButton);
    QTRY_VERIFY(InputHold::active());

    pressCloseButton(*b.form);
    QVERIFY(InputHold::active()); // the export goes on
    QVERIFY(b.form->isVisible());
    QCOMPARE(b.env.boxes.shown().size(), 1);

    // The export's steps run on the timers service.
    for (int step = 0; step < 100 && InputHold::active(); ++step)
        b.env.timers.fire();
    QVERIFY(!InputHold::active());
    QCOMPARE(b.env.launcher.opened.size(), 1); // the workbook was written whole
    b.env.boxes.expectQuestion(false, kCloseQuestion + b.form->Combo1->currentText() + QStringLiteral("?"));
    pressCloseButton(*b.form);
    QTRY_VERIFY(b.env.boxes.allShown());
    QTest::qWait(0);
    QVERIFY(b.form->isVisible());
    QCOMPARE(b.env.boxes.shown().size(), 2);
}

void StartupTest::systemRequestEndsTheProgram_data() {
    QTest::addColumn<QString>("during");
    QTest::addRow("nothing open") << "idle";
    QTest::addRow("a box open") << "box";
    QTest::addRow("two boxes open, one over the other") << "boxes";
    QTest::addRow("the close question") << "closeQuestion";
    QTest::addRow("the warning of what the server has not received") << "unreachedWarning";
    QTest::addRow("an export") << "export";
}

// The system asks the program to end (SIGTERM, logging out): whatever is
// open, the window closes through its close sequence without the question,
// the settings are written, "Canceled" leaves, and the program is told to end.
void StartupTest::systemRequestEndsTheProgram() {
    QFETCH(QString, during);
    Bench b({{"Server", "old"}});
    const QString documents = b.env.path(QStringLiteral("Documents"));
    b.env.services.documentsFolder = documents;
    b.rebuild();
    QVERIFY(b.start());
    b.form->show();
    QVERIFY(QTest::qWaitForWindowExposed(b.form.get()));
    b.env.socket.state = ClientSocket::sckConnected;
    b.form->Text1->setText(QStringLiteral("10.0.0.5"));
    QSignalSpy ended(b.workstation.get(), &Assembly::ended);
    const auto requestEnd = [&] { b.workstation->endOnRequest(); };

    int boxesAfterTheRequest = 0;
    if (during == "idle") {
        requestEnd();
    } else if (during == "box" || during == "boxes") {
        // One box open, or two at once, when the system asks the program to end.
        b.env.boxes.holdAnswers();
        b.env.boxes.expectInformation(QStringLiteral("первое"));
        b.env.boxes.information(QStringLiteral("первое"));
        if (during == "boxes") {
            b.env.boxes.expectWarning(QStringLiteral("второе"));
            b.env.boxes.warning(QStringLiteral("второе"));
        }
        requestEnd();
        QCOMPARE(b.env.boxes.openBoxes(), 0);
        // What follows finds the program ending: no box opens any more, and a
        // question counts as No.
        boxesAfterTheRequest = b.env.boxes.shown().size();
        int answers = 0;
        bool yes = true;
        b.env.boxes.ask(QStringLiteral("ещё вопрос"), [&](bool answer) {
            ++answers;
            yes = answer;
        });
        QCOMPARE(answers, 0);
        QTRY_COMPARE(answers, 1);
        QVERIFY(!yes);
        QCOMPARE(b.env.boxes.shown().size(), boxesAfterTheRequest);
    } else if (during == "closeQuestion") {
        // The box closes without the judge: the fake's No stands for that.
        b.env.boxes.holdAnswers();
        b.env.boxes.expectQuestion(false);
        QVERIFY(!b.form->close()); // the question is open
        requestEnd();              // the close goes on all the same
    } else if (during == "unreachedWarning") {
        // A message the server's machine has not acknowledged: the close warns first.
        b.env.socket.state = ClientSocket::sckClosed;
        b.workstation->link()->connection().ConnectToServer();
        b.env.socket.state = ClientSocket::sckConnected;
        b.env.socket.arrive(QStringLiteral("OK"));
        b.env.socket.acknowledged = 0;
        b.form->Text3->setPlainText(QStringLiteral("Перерыв"));
        b.form->Command5->click();
        b.env.boxes.expectWarning(QStringLiteral(
            "Сервер еще не подтвердил, что получил 1 сообщение.\r\rОно сохранено: при следующем запуске, как "
            "только сервер примет соединение, программа предложит его отправить."));
        b.env.boxes.holdAnswers();
        QVERIFY(!b.form->close()); // the warning is open
        requestEnd();              // no question follows; the close goes on
    } else if (during == "export") {
        // The view lists more rows than one batch writes.
        auto *rows = new QStandardItemModel(0, 7, b.form.get());
        for (int i = 0; i < 3 * SpreadsheetExport::kRowsPerBatch; ++i)
            rows->appendRow({new QStandardItem(QStringLiteral("14.12.2024")), new QStandardItem("E1"),
                             new QStandardItem("Спортсмен"), new QStandardItem("9.50")});
        b.form->ListView1->setModel(rows);
        b.env.boxes.expectQuestion(true, QStringLiteral("Выгрузить таблицу в Excel?"));
        QTest::mouseClick(b.form->Command4, Qt::LeftButton);
        // The export's steps run on the workstation's timers: one at a time until it is being written.
        QVERIFY(QTest::qWaitFor([&] {
            b.env.timers.fire();
            return !QDir(documents).entryList(QDir::Files | QDir::Hidden).isEmpty();
        }));
        QVERIFY(InputHold::active());
        requestEnd();
        QVERIFY(!InputHold::active());
        QCOMPARE(QDir(documents).entryList(QDir::Files | QDir::Hidden),
                 QStringList()); // nothing half written
    }

    QTRY_COMPARE(ended.count(), 1);
    QVERIFY(!b.form->isVisible());
    QVERIFY(b.workstation->closesWithoutQuestion());
    QVERIFY(b.env.boxes.allShown());
    for (const FakeMessageBoxes::Shown &box : b.env.boxes.shown())
        QVERIFY2(!box.text.startsWith(kCloseQuestion) || during == "closeQuestion", qPrintable(box.text));
    QCOMPARE(b.env.settings.values.value("Server"), QStringLiteral("10.0.0.5"));
    QVERIFY(b.env.socket.sent.endsWith(QStringLiteral("Canceled")));
    QVERIFY(b.env.launcher.opened.isEmpty());
    QTest::qWait(10);
    QCOMPARE(ended.count(), 1); // once
}

void StartupTest::systemRequestEndsAStartBox_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<bool>("secondCopy");
    QTest::addRow("the notice after an update") << QStringList{QStringLiteral("U")} << false;
    QTest::addRow("the refusal of a second copy") << QStringList{} << true;
}

namespace {

// Whether the process has its own handler for the signal (its "SigCgt" mask).
bool catches(qint64 pid, int signal) {
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return false;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("SigCgt:"))
            return (line.mid(7).trimmed().toULongLong(nullptr, 16) >> (signal - 1)) & 1;
    }
    return false;
}

} // namespace

// The system's request to end comes while a box of the start is open, with
// nobody to answer it: the program, a copy of its own in a folder of its
// own, ends all the same.
void StartupTest::systemRequestEndsAStartBox() {
    QFETCH(QStringList, arguments);
    QFETCH(bool, secondCopy);
    QTemporaryDir program;
    QTemporaryDir runtime;
    QVERIFY(program.isValid() && runtime.isValid());
    QVERIFY(QFile::copy(QStringLiteral(VELMORA_PROGRAM), program.filePath(QStringLiteral("velmora"))));
    QFile::setPermissions(program.filePath(QStringLiteral("velmora")),
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QVERIFY(QFile::copy(
        QFileInfo(QStringLiteral(VELMORA_PROGRAM)).dir().filePath(QStringLiteral("tmpVelmoraDB.mdb")),
        program.filePath(QStringLiteral("tmpVelmoraDB.mdb"))));
    QLockFile running(QDir(runtime.path()).filePath(QStringLiteral("velmora.lock")));
    if (secondCopy)
        QVERIFY(running.tryLock());
    QProcess velmora;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), program.filePath(QStringLiteral("config")));
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    velmora.setProcessEnvironment(environment);
    velmora.start(program.filePath(QStringLiteral("velmora")), arguments);
    QVERIFY(velmora.waitForStarted());
    // Once the program hears the system's requests, its start goes on into the box.
    QTRY_VERIFY_WITH_TIMEOUT(catches(velmora.processId(), SIGTERM), 10000);
    ::kill(static_cast<pid_t>(velmora.processId()), SIGTERM);
    const bool ended = velmora.waitForFinished(20000);
    if (!ended)
        velmora.kill();
    QVERIFY2(ended, "still running with its box open");
    QCOMPARE(velmora.exitStatus(), QProcess::NormalExit);
}

void StartupTest::clickThatBringsTheOver100Question_data() {
    QTest::addColumn<bool>("yes");
    QTest::addColumn<bool>("releaseReachesTheButton");
    // A real box takes the release of the click that brought it; the box
    // fake answers at once and lets it through: both must send once.
    QTest::addRow("No, the box took the release") << false << false;
    QTest::addRow("No, the release reached the button") << false << true;
    QTest::addRow("Yes, the box took the release") << true << false;
    QTest::addRow("Yes, the release reached the button") << true << true;
}

// A click on the send button whose focus hook asks the over-100 question is
// followed by what the send does after each answer, as the Enter key's is:
// after No "Введите оценку!", after Yes the mark leaves.
void StartupTest::clickThatBringsTheOver100Question() {
    QFETCH(bool, yes);
    QFETCH(bool, releaseReachesTheButton);
    Bench b;
    QVERIFY(b.start());
    b.form->show();
    QVERIFY(QTest::qWaitForWindowActive(b.form.get()));
    b.form->Text1->setText(QStringLiteral("server"));
    b.form->Text2->setText(QStringLiteral("Петров"));
    b.workstation->link()->connection().ConnectToServer();
    b.env.socket.state = ClientSocket::sckConnected;
    b.env.socket.arrive(QStringLiteral("OK"));
    b.form->setListIndex(b.form->Combo1, 2);
    b.env.boxes.expectWarning(); // the request
    b.env.socket.arrive(QStringLiteral("memberИванова Мария|0|Юниоры"));
    b.env.boxes.clear();
    QVERIFY(b.form->Command1->isEnabled());
    b.form->txtSend->setFocus();
    QTest::keyClicks(b.form->txtSend, QStringLiteral("100,5"));
    b.env.socket.sent.clear();

    const QString over100 = QStringLiteral("Ваша оценка действительно больше 100?");
    b.env.boxes.expectQuestion(yes, over100);
    if (yes)
        b.env.boxes.expectQuestion(true, over100); // the send normalises once more
    else
        b.env.boxes.expectWarning(QStringLiteral("Введите оценку!"));
    QTest::mousePress(b.form->Command1, Qt::LeftButton);
    if (releaseReachesTheButton)
        QTest::mouseRelease(b.form->Command1, Qt::LeftButton);
    QTRY_VERIFY(b.env.boxes.allShown());
    QTest::qWait(10); // and nothing more comes
    QVERIFY(!b.form->Command1->isDown());
    const QStringList marks = b.env.socket.sent.filter(QStringLiteral("mark"));
    if (yes) {
        QCOMPARE(marks.size(), 1);
        QVERIFY2(marks.first().contains(QStringLiteral("|100,50|")), qPrintable(marks.first()));
    } else {
        QVERIFY(marks.isEmpty());
    }
    QCOMPARE(b.env.boxes.shown().size(), 2);
}

// The real box belongs to the main window, never to the window that is
// active: that one may go (the update window when its work ends) while the
// box is open, and would take the box with it.
void StartupTest::realBoxBelongsToTheMainWindow() {
    frmClient form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    auto *passing = new QWidget(&form, Qt::Dialog);
    passing->show();
    QVERIFY(QTest::qWaitForWindowExposed(passing));
    QApplication::setActiveWindow(passing);
    QtMessageBoxes boxes;
    boxes.setOwner(&form);

    boxes.information(QStringLiteral("Сообщение сервера"));
    QWidget *box = QApplication::activeModalWidget();
    QVERIFY(box);
    QWidget *owner = box->parentWidget();
    delete passing; // its work ended while the box was open
    QVERIFY(QApplication::activeModalWidget() == box);
    QMetaObject::invokeMethod(box, "done", Q_ARG(int, QMessageBox::Ok));
    QCOMPARE(owner, &form);
    QCOMPARE(boxes.openBoxes(), 0);
}

QTEST_MAIN(StartupTest)
#include "tst_startup.moc"
