// The update test's judge, built into that test's copies of the program only:
// it answers the boxes as the program shows them (on the heap, modal to the
// whole program, left to the event loop, maybe several open at once) and
// chooses the update command once.
#include "app/TestDriver.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

using namespace velmora;

namespace {

QMessageBox *showBox(QWidget &owner, QMessageBox::Icon icon, const QString &text,
                     QMessageBox::StandardButtons buttons) {
    auto *box = new QMessageBox(icon, QStringLiteral("Velmora"), text, buttons, &owner);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(Qt::ApplicationModal);
    box->show();
    return box;
}

} // namespace

class TestDriverTest : public QObject {
    Q_OBJECT
    QTemporaryDir m_runtime;

    QStringList logLines() const {
        QFile log(QDir(m_runtime.path()).filePath(QStringLiteral("velmora-driver.log")));
        if (!log.open(QIODevice::ReadOnly | QIODevice::Text))
            return {};
        return QString::fromUtf8(log.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }

private slots:
    void initTestCase() {
        QVERIFY(m_runtime.isValid());
        qputenv("XDG_RUNTIME_DIR", m_runtime.path().toLocal8Bit());
    }

    // Two boxes open at once, the second over the first: each is answered
    // (a question with Yes) and logged once.
    void answersEveryBoxShown() {
        TestDriver driver;
        QWidget owner;
        owner.show();
        QPointer<QMessageBox> question =
            showBox(owner, QMessageBox::Question, QStringLiteral("Обновить?\nДа"),
                    QMessageBox::Yes | QMessageBox::No);
        bool yes = false;
        connect(question, &QMessageBox::buttonClicked, this,
                [&](QAbstractButton *button) { yes = button == question->button(QMessageBox::Yes); });
        QPointer<QMessageBox> warning =
            showBox(owner, QMessageBox::Warning, QStringLiteral("Сообщение"), QMessageBox::Ok);
        QCOMPARE(QApplication::activeModalWidget(), warning.data());

        QTRY_VERIFY(question.isNull() && warning.isNull());
        QVERIFY(yes);
        const QStringList boxes = logLines().filter(QRegularExpression(QStringLiteral("^box ")));
        QCOMPARE(boxes.size(), 2);
        QVERIFY(boxes.contains(QStringLiteral("box question Обновить?\\nДа")));
        QVERIFY(boxes.contains(QStringLiteral("box warning Сообщение")));
        QVERIFY(logLines().first().startsWith(QStringLiteral("started ")));
    }

    // The update command of the main window is chosen once it is enabled, and once only.
    void choosesTheUpdateCommandOnce() {
        QFile::remove(QDir(m_runtime.path()).filePath(QStringLiteral("velmora-driver.log")));
        TestDriver driver;
        QWidget window;
        window.setObjectName(QStringLiteral("frmClient"));
        auto *command = new QPushButton(QStringLiteral("Проверить обновления"), &window);
        command->setObjectName(QStringLiteral("Command6"));
        command->setEnabled(false);
        int clicks = 0;
        connect(command, &QPushButton::clicked, this, [&] { ++clicks; });
        window.show();
        QTRY_VERIFY(logLines().contains(QStringLiteral("command disabled Проверить обновления")));
        QCOMPARE(clicks, 0);

        command->setText(QStringLiteral("Установить обновления"));
        command->setEnabled(true);
        QTRY_COMPARE(clicks, 1);
        QVERIFY(logLines().contains(QStringLiteral("command enabled Установить обновления")));
        QTest::qWait(120); // two more looks: no second click
        QCOMPARE(clicks, 1);
    }
};

QTEST_MAIN(TestDriverTest)
#include "tst_testdriver.moc"
