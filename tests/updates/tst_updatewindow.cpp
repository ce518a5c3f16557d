#include "UpdateFixture.h"
#include "WindowSystem.h"
#include "platform/BuildSettings.h"
#include "platform/InputHold.h"
#include "updates/frmCheckUpdates.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <cstdio>

using namespace velmora;
using namespace velmora::test;

namespace {

const QString kUpToDate =
    QStringLiteral("У вас установлена последняя версия TQ.1.7. Обновление не требуется.");
const QString kRetry = QStringLiteral("Возможно, отсутствует соединение с интернетом. Повторить попытку?");
const QString kCannotDownload = QStringLiteral("Не могу загрузить файл UpdateVelmora.exe!");
const QByteArray kUpdater = QByteArray("#!/bin/sh\necho updater\n") + QByteArray(50'000, '#');

QString outOfDate(const QString &siteVersion) {
    return QStringLiteral("У вас установлена устаревшая версия программы TQ.1.7. Обновить до версии ") +
           siteVersion +
           QStringLiteral(
               "?\r\r(Если с автоматическим обновлением возникнут проблемы, то просто скачайте с сайта ") +
           updateSiteHost() +
           QStringLiteral(
               " последнюю версию программы и установите В ТУ ЖЕ ПАПКУ, где она сейчас установлена. "
               "В этом случае все ваши данные (настройки и таблица оценок) останутся без изменений.)");
}

} // namespace

// The update window against a site on loopback: every path ends with the
// window closed; only a verified updater is ever started.
class TestUpdateWindow : public QObject {
    Q_OBJECT
private:
    // A main window on screen whose update command is on.
    static void prepare(UpdateFixture &f) {
        f.setUpdateCommand(true, QStringLiteral("Установить обновления"));
        f.form.show();
    }
    static QString updaterPath(const UpdateFixture &f) {
        return f.env.path(QStringLiteral("UpdateVelmora.exe"));
    }
    // Nothing was handed over: the main window is open and nothing started.
    static void verifyNoHandOver(UpdateFixture &f) {
        QVERIFY(f.form.isVisible());
        QCOMPARE(f.unloads, 0);
        QVERIFY(!f.closeWithoutQuestion);
        QVERIFY(f.env.launcher.started.isEmpty());
        QVERIFY(f.updates.updateWindow() == nullptr);
        QVERIFY(f.env.boxes.allShown());
    }

private slots:
    void noInternet() {
        UpdateFixture f;
        prepare(f);
        f.env.network.connected = false;
        f.env.boxes.expectWarning(
            QStringLiteral("Отсутствует соединение с интернетом! Повторите попытку позже"));
        f.env.boxes.holdAnswers();

        f.form.Command6->click();

        QCOMPARE(f.env.boxes.openBoxes(), 1);
        QVERIFY(f.updates.updateWindow() && f.updates.updateWindow()->isVisible());
        f.env.boxes.settle();
        QCOMPARE(f.env.network.queries, 1);
        QCOMPARE(f.site.requests().size(), 0);
        QCOMPARE(f.looks(), 0);
        verifyNoHandOver(f);
    }

    // The window's look, and the command chosen again while it works.
    void windowWhileChecking() {
        UpdateFixture f;
        prepare(f);
        f.servePage(QStringLiteral("(TQ.1.7)"));
        f.env.boxes.expectInformation(kUpToDate);
        frmCheckUpdates *seen = nullptr;

        f.updates.openUpdateWindow();
        f.answerDuring(2, [&](int second) {
            if (second != 1)
                return;
            frmCheckUpdates *w = f.updates.updateWindow();
            QVERIFY(w);
            seen = w;
            QVERIFY(w->isVisible());
            QCOMPARE(w->windowTitle(), QStringLiteral("Check Updates"));
            const Qt::WindowFlags flags = w->windowFlags();
            QVERIFY(!(flags & (Qt::WindowCloseButtonHint | Qt::WindowMinimizeButtonHint |
                               Qt::WindowMaximizeButtonHint | Qt::WindowSystemMenuHint)));
            QCOMPARE(w->minimumSize(), QSize(275, 97));
            QCOMPARE(w->maximumSize(), QSize(275, 97));
            const QPoint offset = w->frameGeometry().center() - f.form.frameGeometry().center();
            QVERIFY2(qAbs(offset.x()) <= 1 && qAbs(offset.y()) <= 1, "centred on the main window");
            QCOMPARE(w->statusLabel->text(), QStringLiteral("Проверка обновлений..."));
            QCOMPARE(w->statusLabel->geometry(), QRect(4, 20, 265, 17));
            QCOMPARE(w->progressFrame->title(), QStringLiteral("Прогресс"));
            QCOMPARE(w->progressFrame->geometry(), QRect(4, 44, 265, 45));
            QCOMPARE(w->progressBar->parentWidget(), w->progressFrame);
            QCOMPARE(w->progressBar->geometry(), QRect(8, 16, 249, 21));
            QCOMPARE(w->progressBar->minimum(), 0);
            QCOMPARE(w->progressBar->maximum(), 10);
            QCOMPARE(w->progressBar->value(), 0);
            // Chosen again from the button and the menu: nothing happens.
            f.form.Command6->click();
            f.form.mnuCheckUpdates->trigger();
            QCOMPARE(f.updates.updateWindow(), w);
            QCOMPARE(f.env.network.queries, 1);
            // The judge cannot close it while it works.
            w->close();
            QVERIFY(w->isVisible());
        });

        QVERIFY(seen);
        f.waitUntilTheWindowIsDone();
        QCOMPARE(f.looks(), 2);
        QCOMPARE(f.site.requests().size(), 1);
        verifyNoHandOver(f);
    }

    void answerInThirdAttempt() {
        UpdateFixture f;
        prepare(f);
        f.servePage(QStringLiteral("<b>(TQ.1.7)</b>"));
        f.env.boxes.expectInformation(kUpToDate);
        int barAtThird = -1;

        f.updates.openUpdateWindow();
        f.answerDuring(3, [&](int second) {
            if (second == 3)
                barAtThird = f.updates.updateWindow()->progressBar->value();
        });

        QCOMPARE(barAtThird, 2);
        f.waitUntilTheWindowIsDone();
        QCOMPARE(f.looks(), 3);
        verifyNoHandOver(f);
    }

    void retry_data() {
        QTest::addColumn<bool>("again");
        QTest::addRow("Yes, then the answer comes") << true;
        QTest::addRow("No") << false;
    }
    void retry() {
        QFETCH(bool, again);
        UpdateFixture f;
        prepare(f);
        f.servePage(QStringLiteral("(TQ.1.7)"));
        f.env.boxes.expectQuestion(again, kRetry);
        if (again)
            f.env.boxes.expectInformation(kUpToDate);
        f.env.boxes.holdAnswers();
        int barAtEleventh = -1;
        const auto eachSecond = [&](int second) {
            if (second == 11)
                barAtEleventh = f.updates.updateWindow()->progressBar->value();
        };

        f.updates.openUpdateWindow();
        f.answerDuring(13, eachSecond); // the pass ends at the tenth look and asks
        QCOMPARE(f.env.boxes.openTexts(), QStringList{kRetry});
        QCOMPARE(f.updates.updateWindow()->progressBar->value(), 10);
        f.env.boxes.answerNext();
        f.answerDuring(13, eachSecond);
        f.env.boxes.settle();
        f.waitUntilTheWindowIsDone();

        if (again) {
            QCOMPARE(barAtEleventh, 0);
            QCOMPARE(f.looks(), 13);
        } else {
            QCOMPARE(f.looks(), 10);
            QTRY_COMPARE(f.site.abandoned(), 1);
        }
        QCOMPARE(f.site.requests().size(), 1); // the same request, never sent again
        verifyNoHandOver(f);
    }

    // A site that cannot be reached ends each pass at its first look; Yes
    // sends the request anew, since the old one has ended.
    void retryWhenTheSiteCannotBeReached() {
        UpdateFixture f;
        prepare(f);
        f.updates.setSite(UpdateSite{QStringLiteral("http://127.0.0.1:1")});
        f.env.boxes.expectQuestion(true, kRetry);
        f.env.boxes.expectQuestion(false, kRetry);
        f.env.boxes.holdAnswers();

        f.updates.openUpdateWindow();
        for (int pass = 0; pass < 2; ++pass) {
            f.runLooks([&](int) { QVERIFY(f.http.waitUntilEnded()); });
            QCOMPARE(f.env.boxes.openTexts(), QStringList{kRetry});
            QCOMPARE(f.updates.updateWindow()->progressBar->value(), 10);
            f.env.boxes.answerNext();
        }
        f.waitUntilTheWindowIsDone();

        QCOMPARE(f.looks(), 2);
        QCOMPARE(f.http.requests, 2);
        verifyNoHandOver(f);
    }

    void noToUpdate() {
        UpdateFixture f;
        prepare(f);
        f.servePage(QStringLiteral("Новая версия (TQ.1.8) уже на сайте"));
        f.env.boxes.expectQuestion(false, outOfDate(QStringLiteral("TQ.1.8")));

        f.updates.openUpdateWindow();
        f.answerDuring(1);
        f.waitUntilTheWindowIsDone();

        QCOMPARE(f.http.transfers, 0);
        QCOMPARE(f.site.requestsFor("/gallery/UpdateVelmora.txt"), 0);
        QVERIFY(!QFile::exists(updaterPath(f)));
        QVERIFY(f.form.Command6->isEnabled());
        verifyNoHandOver(f);
    }

    // Every failed download: the warning, no updater left behind (not even
    // one from an earlier attempt), the main window open, nothing started.
    void downloadFails_data() {
        QTest::addColumn<QString>("fault");
        QTest::addRow("updater missing") << "noUpdater";
        QTest::addRow("manifest missing") << "noManifest";
        QTest::addRow("manifest signature missing") << "noSignature";
        QTest::addRow("manifest signature wrong") << "wrongSignature";
        QTest::addRow("manifest signed with another key") << "otherKey";
        QTest::addRow("manifest altered after signing") << "alteredManifest";
        QTest::addRow("signature over the updater, not the manifest") << "updaterSigned";
        QTest::addRow("older version, correctly signed") << "older";
        QTest::addRow("same version, correctly signed") << "same";
        QTest::addRow("another product") << "otherProduct";
        QTest::addRow("manifest gives another size") << "wrongSize";
        QTest::addRow("manifest gives another hash") << "wrongHash";
        QTest::addRow("updater longer than the manifest says") << "longer";
        QTest::addRow("updater cut short") << "cutShort";
        QTest::addRow("manifest beyond its limit") << "bigManifest";
        QTest::addRow("signature beyond its limit") << "bigSignature";
    }
    void downloadFails() {
        QFETCH(QString, fault);
        UpdateFixture f;
        prepare(f);
        f.servePage(QStringLiteral("(TQ.1.8)"));
        TestKeys other;
        QString version = QStringLiteral("TQ.1.8");
        if (fault == "older")
            version = QStringLiteral("TQ.1.6");
        if (fault == "same")
            version = QStringLiteral("TQ.1.7");
        QByteArray manifest = UpdateFixture::manifestFor(
            kUpdater, version,
            fault == "otherProduct" ? QStringLiteral("Velmora Server") : QStringLiteral("Velmora"));
        if (fault == "wrongSize")
            manifest.replace("size=" + QByteArray::number(kUpdater.size()),
                             "size=" + QByteArray::number(kUpdater.size() + 1));
        if (fault == "wrongHash")
            manifest = UpdateFixture::manifestFor(kUpdater + "x")
                           .replace("size=" + QByteArray::number(kUpdater.size() + 1),
                                    "size=" + QByteArray::number(kUpdater.size()));
        if (fault == "bigManifest")
            manifest += "note=" + QByteArray(5000, 'n') + "\n";
        QByteArray sig = (fault == "otherKey" ? other : f.keys).sign(manifest);
        if (fault == "wrongSignature")
            sig[0] = static_cast<char>(sig[0] ^ 1);
        if (fault == "updaterSigned")
            sig = f.keys.sign(kUpdater);
        if (fault == "alteredManifest")
            manifest += "channel=beta\n";
        if (fault == "bigSignature")
            sig = sig.toBase64() + QByteArray(5000, ' ');
        QByteArray body = kUpdater;
        if (fault == "longer")
            body += "more";
        f.publish(body, manifest, sig);
        if (fault == "noUpdater")
            f.site.serveText(QStringLiteral("/gallery/UpdateVelmora.txt"), "<h1>Not found</h1>", 404);
        if (fault == "noManifest")
            f.site.serveText(QStringLiteral("/gallery/UpdateVelmora.txt.manifest"), "<h1>Not found</h1>",
                             404);
        if (fault == "noSignature")
            f.site.serveText(QStringLiteral("/gallery/UpdateVelmora.txt.manifest.sig"), "<h1>Not found</h1>",
                             404);
        if (fault == "cutShort")
            f.site.serveRaw(QStringLiteral("/gallery/UpdateVelmora.txt"),
                            "HTTP/1.1 200 OK\r\nContent-Length: " + QByteArray::number(kUpdater.size()) +
                                "\r\n\r\n" + kUpdater.left(kUpdater.size() / 2));
        {
            QFile stale(updaterPath(f));
            QVERIFY(stale.open(QIODevice::WriteOnly));
            stale.write("an updater of an earlier attempt");
        }
        f.env.boxes.expectQuestion(true, outOfDate(QStringLiteral("TQ.1.8")));
        f.env.boxes.expectWarning(kCannotDownload);
        // The judge must be able to answer the warning: the input comes back before it.
        f.env.boxes.holdAnswers();

        f.updates.openUpdateWindow();
        f.answerDuring(1);
        f.env.boxes.answerNext();
        QTRY_COMPARE_WITH_TIMEOUT(f.env.boxes.openTexts(), QStringList{kCannotDownload}, 20'000);
        QVERIFY(!InputHold::active());
        f.env.boxes.settle();
        f.waitUntilTheWindowIsDone();

        QVERIFY(!InputHold::active());
        QVERIFY(!QFile::exists(updaterPath(f)));
        QCOMPARE(QDir(f.env.folder.path()).entryList(QDir::Files), QStringList());
        QVERIFY(f.form.Command6->isEnabled()); // the judge can try again
        verifyNoHandOver(f);
        // The updater is fetched only after its manifest was accepted.
        const bool manifestAccepted = fault == "noUpdater" || fault == "wrongSize" || fault == "wrongHash" ||
                                      fault == "longer" || fault == "cutShort";
        QCOMPARE(f.site.requestsFor("/gallery/UpdateVelmora.txt"), manifestAccepted ? 1 : 0);
    }

    // A site that trickles the updater a byte at a time is given up at the
    // deadline, on the download's own clock; the judge gets the warning.
    void tricklingSite() {
        UpdateFixture f;
        prepare(f);
        f.servePage(QStringLiteral("(TQ.1.8)"));
        f.publishSigned(kUpdater);
        f.site.serveTrickle(QStringLiteral("/gallery/UpdateVelmora.txt"), kUpdater, 2);
        f.clock.step = 5'000; // each look at the clock is five seconds later
        const qint64 start = f.clock.now;
        f.env.boxes.expectQuestion(true, outOfDate(QStringLiteral("TQ.1.8")));
        f.env.boxes.expectWarning(kCannotDownload);

        f.updates.openUpdateWindow();
        f.answerDuring(1);
        f.waitUntilTheWindowIsDone();

        QVERIFY(f.site.trickled() < kUpdater.size());
        QVERIFY(f.clock.now - start <= 10 * 60 * 1000);
        QVERIFY(!QFile::exists(updaterPath(f)));
        QCOMPARE(QDir(f.env.folder.path()).entryList(QDir::Files), QStringList());
        verifyNoHandOver(f);
    }

    // An updater's name taken by a link: the link is removed, never written
    // through, and the file it points to stays as it was.
    void linkAtTheUpdatersName_data() {
        QTest::addColumn<bool>("published");
        QTest::addRow("download succeeds") << true;
        QTest::addRow("download fails") << false;
    }
    void linkAtTheUpdatersName() {
        QFETCH(bool, published);
        UpdateFixture f;
        prepare(f);
        f.servePage(QStringLiteral("(TQ.1.8)"));
        if (published)
            f.publishSigned(kUpdater);
        QTemporaryDir elsewhere;
        const QString target = elsewhere.filePath(QStringLiteral("precious"));
        {
            QFile file(target);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("the judge's own file");
        }
        QVERIFY(QFile::link(target, updaterPath(f)));
        f.env.boxes.expectQuestion(true, outOfDate(QStringLiteral("TQ.1.8")));
        if (!published)
            f.env.boxes.expectWarning(kCannotDownload);

        f.updates.openUpdateWindow();
        f.answerDuring(1);
        f.waitUntilTheWindowIsDone();

        QFile file(target);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), QByteArray("the judge's own file"));
        QVERIFY(!QFileInfo(updaterPath(f)).isSymLink());
        QCOMPARE(QFileInfo::exists(updaterPath(f)), published);
        QCOMPARE(f.env.launcher.started.size(), published ? 1 : 0);
        QVERIFY(f.env.boxes.allShown());
    }

    // The file is checked once more right before it starts: an updater
    // changed while the main window closed is not started.
    void changedBeforeStart() {
        UpdateFixture f;
        prepare(f);
        f.servePage(QStringLiteral("(TQ.1.8)"));
        f.publishSigned(kUpdater);
        f.env.boxes.expectQuestion(true, outOfDate(QStringLiteral("TQ.1.8")));
        f.env.boxes.expectWarning(kCannotDownload);
        f.form.onClose = [&](bool &) {
            ++f.unloads;
            QFile file(updaterPath(f));
            QVERIFY(file.open(QIODevice::Append));
            file.write("tampered");
        };

        f.updates.openUpdateWindow();
        f.answerDuring(1);
        f.waitUntilTheWindowIsDone();

        QCOMPARE(f.unloads, 1);
        QVERIFY(f.env.launcher.started.isEmpty());
        QVERIFY(!QFile::exists(updaterPath(f)));
        QVERIFY(f.env.boxes.allShown());
    }

    // A file renamed over the updater's name after the check is never what
    // starts: the launcher gets the file that was opened and checked.
    void swappedBetweenCheckAndStart() {
        UpdateFixture f;
        prepare(f);
        f.servePage(QStringLiteral("(TQ.1.8)"));
        f.publishSigned(kUpdater);
        f.env.boxes.expectQuestion(true, outOfDate(QStringLiteral("TQ.1.8")));
        const QByteArray swapped = QByteArray("#!/bin/sh\necho swapped\n");
        f.env.launcher.beforeOpenedStart = [&] {
            const QString other = updaterPath(f) + QStringLiteral(".swap");
            QFile file(other);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(swapped);
            file.close();
            const QByteArray from = QFile::encodeName(other);
            const QByteArray to = QFile::encodeName(updaterPath(f));
            QCOMPARE(std::rename(from.constData(), to.constData()), 0);
        };

        f.updates.openUpdateWindow();
        f.answerDuring(1);
        f.waitUntilTheWindowIsDone();

        QCOMPARE(f.env.launcher.started.size(), 1);
        QCOMPARE(f.env.launcher.started.first().program, updaterPath(f));
        QCOMPARE(f.env.launcher.startedBytes.first(), kUpdater);
        QFile file(updaterPath(f));
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), swapped);
        QVERIFY(f.env.boxes.allShown());
    }

    // A box that an arrival opened over the update window is still open when
    // the window's work ends (here the judge says No to the newer version
    // from inside it): the window goes only once that box has closed.
    void workEndsWhileABoxIsOpen() {
        UpdateFixture f;
        prepare(f);
        f.servePage(QStringLiteral("(TQ.1.8)"));
        f.updates.openUpdateWindow();
        const QPointer<frmCheckUpdates> window = f.updates.updateWindow();
        QVERIFY(window);

        // The question opens, then a server's message over it; the judge says
        // No to the newer version while the message is still open.
        f.env.boxes.holdAnswers();
        f.env.boxes.expectQuestion(false, outOfDate(QStringLiteral("TQ.1.8")));
        f.env.boxes.expectInformation(QStringLiteral("Сообщение сервера"));
        f.answerDuring(1);
        f.env.boxes.information(QStringLiteral("Сообщение сервера"));
        f.env.boxes.answerNext();
        QVERIFY(f.updates.updateWindow() == nullptr); // the work is over
        QTest::qWait(20);                             // deferred deletions included
        QVERIFY(!window.isNull());
        f.env.boxes.answerNext();
        QTRY_VERIFY(window.isNull()); // gone once the box has closed
        QVERIFY(f.env.boxes.allShown());
        verifyNoHandOver(f);
    }

    // During the download the judge's keys, clicks and the window's close
    // button wait, but a box opened meanwhile (a server's message) takes its
    // answer: shown and left to the event loop, as the program's boxes are, or
    // in a loop of its own.
    void boxDuringTheDownloadCanBeAnswered_data() {
        QTest::addColumn<bool>("loopOfItsOwn");
        QTest::addRow("shown") << false;
        QTest::addRow("in a loop of its own") << true;
    }
    void boxDuringTheDownloadCanBeAnswered() {
        QFETCH(bool, loopOfItsOwn);
        UpdateFixture f;
        prepare(f);
        f.servePage(QStringLiteral("(TQ.1.8)"));
        f.publishSigned(kUpdater);
        f.site.serveTrickle(QStringLiteral("/gallery/UpdateVelmora.txt"), kUpdater, 50);
        f.env.boxes.expectQuestion(true, outOfDate(QStringLiteral("TQ.1.8")));
        f.updates.openUpdateWindow();
        f.answerDuring(1);
        QTRY_VERIFY(InputHold::active());
        // However the test ends, the download does not outlive it.
        const auto stopDownload = qScopeGuard([&] { f.updates.abandon(); });

        bool mainWindowClicked = false;
        QObject::connect(f.form.Command4, &QPushButton::clicked, &f.form, [&] { mainWindowClicked = true; });
        QTest::mouseClick(f.form.Command4, Qt::LeftButton);
        QVERIFY(!mainWindowClicked);
        pressCloseButton(f.form);
        QCOMPARE(f.unloads, 0);
        QVERIFY(f.form.isVisible());

        bool answered = false;
        if (loopOfItsOwn) {
            QMessageBox box(QMessageBox::Information, QStringLiteral("Velmora"), QStringLiteral("Сообщение"),
                            QMessageBox::Ok, &f.form);
            QTimer::singleShot(0, &box, [&] {
                QTest::mouseClick(box.button(QMessageBox::Ok), Qt::LeftButton);
                answered = !box.isVisible();
                if (!answered)
                    box.done(QMessageBox::Cancel); // the test goes on, failing below
            });
            box.exec();
        } else {
            // As the program's boxes are: on the heap, modal to the whole program, shown.
            auto *box = new QMessageBox(QMessageBox::Information, QStringLiteral("Velmora"),
                                        QStringLiteral("Сообщение"), QMessageBox::Ok, &f.form);
            box->setAttribute(Qt::WA_DeleteOnClose);
            box->setWindowModality(Qt::ApplicationModal);
            QPointer<QMessageBox> open(box);
            box->show();
            QVERIFY(QTest::qWaitForWindowExposed(box));
            QCOMPARE(QApplication::activeModalWidget(), box);
            QTest::mouseClick(box->button(QMessageBox::Ok), Qt::LeftButton);
            QMessageBox *stillThere = open.data();
            answered = !stillThere || !stillThere->isVisible();
            delete stillThere;
        }
        QVERIFY(answered);
        QVERIFY(InputHold::active()); // the download goes on, the input still waits
        QTest::mouseClick(f.form.Command4, Qt::LeftButton);
        QVERIFY(!mainWindowClicked);
    }

    // The program must end during a download: the download stops, nothing of
    // it is left, no updater starts and nothing is asked.
    void abandonedDuringTheDownload() {
        UpdateFixture f;
        prepare(f);
        f.servePage(QStringLiteral("(TQ.1.8)"));
        f.publishSigned(kUpdater);
        f.site.serveTrickle(QStringLiteral("/gallery/UpdateVelmora.txt"), kUpdater, 20);
        f.env.boxes.expectQuestion(true, outOfDate(QStringLiteral("TQ.1.8")));
        f.updates.openUpdateWindow();
        f.answerDuring(1);
        QTRY_VERIFY(f.site.trickled() > 0);
        QVERIFY(InputHold::active()); // the updater is arriving

        f.updates.abandon();
        QVERIFY(!InputHold::active());
        QTest::qWait(100); // the site goes on trickling into nothing
        QCOMPARE(QDir(f.env.folder.path()).entryList(QDir::Files | QDir::Hidden), QStringList());
        QVERIFY(f.env.launcher.started.isEmpty());
        QCOMPARE(f.unloads, 0);
        QVERIFY(f.env.boxes.allShown());
        QCOMPARE(f.env.boxes.shown().size(), 1);
    }

    // The download ends while a box is open whose answer opens another box
    // (a question, then what follows it): the hand-over waits for both, and
    // takes place once the last has closed.
    void handOverWaitsForEveryBox() {
        UpdateFixture f;
        prepare(f);
        f.servePage(QStringLiteral("(TQ.1.8)"));
        f.publishSigned(kUpdater);
        f.env.boxes.holdAnswers();
        f.env.boxes.expectQuestion(true, outOfDate(QStringLiteral("TQ.1.8")));
        f.env.boxes.expectQuestion(true, QStringLiteral("Отправить сообщение?"));
        f.env.boxes.expectInformation(QStringLiteral("Сообщение отправлено"));
        f.updates.openUpdateWindow();
        f.answerDuring(1);
        f.env.boxes.ask(QStringLiteral("Отправить сообщение?"),
                        [&](bool) { f.env.boxes.information(QStringLiteral("Сообщение отправлено")); });
        f.env.boxes.answerNext(); // Yes to the update: the download begins
        QVERIFY(InputHold::active());
        QTRY_VERIFY_WITH_TIMEOUT(!InputHold::active(), 20'000); // the download has ended
        QTest::qWait(20);
        QCOMPARE(f.unloads, 0);
        f.env.boxes.answerNext(); // the outer box; its answer opens the inner one
        QCOMPARE(f.env.boxes.openTexts(), QStringList{QStringLiteral("Сообщение отправлено")});
        QTest::qWait(20);
        QCOMPARE(f.unloads, 0);
        QVERIFY(f.form.isVisible());
        QVERIFY(f.env.launcher.started.isEmpty());
        f.env.boxes.answerNext();
        QTRY_COMPARE(f.env.launcher.started.size(), 1);
        QCOMPARE(f.unloads, 1);
        f.waitUntilTheWindowIsDone();
    }

    // The main window's close may first show a box of its own (what the
    // server has not confirmed), or be refused: the updater starts only once
    // the main window has closed and no box is open.
    void handOverFollowsTheMainWindowsClose_data() {
        QTest::addColumn<QString>("close");
        QTest::addRow("closes at once") << "atOnce";
        QTest::addRow("warns first") << "warns";
        QTest::addRow("refused") << "refused";
    }
    void handOverFollowsTheMainWindowsClose() {
        QFETCH(QString, close);
        UpdateFixture f;
        prepare(f);
        f.servePage(QStringLiteral("(TQ.1.8)"));
        f.publishSigned(kUpdater);
        f.env.boxes.holdAnswers();
        f.env.boxes.expectQuestion(true, outOfDate(QStringLiteral("TQ.1.8")));
        bool warned = false;
        f.form.onClose = [&](bool &cancel) {
            ++f.unloads;
            cancel = close == "refused" || (close == "warns" && !warned);
            if (close == "warns" && !warned) {
                f.env.boxes.warning(QStringLiteral("Сервер еще не подтвердил"), [&] {
                    warned = true;
                    f.form.close();
                });
            }
        };
        if (close == "warns")
            f.env.boxes.expectWarning(QStringLiteral("Сервер еще не подтвердил"));
        f.updates.openUpdateWindow();
        f.answerDuring(1);
        f.env.boxes.answerNext();
        QTRY_VERIFY_WITH_TIMEOUT(f.unloads > 0, 20'000);
        if (close == "warns") {
            QCOMPARE(f.env.boxes.openBoxes(), 1);
            QTest::qWait(20);
            QVERIFY(f.env.launcher.started.isEmpty()); // the main window is still open
            f.env.boxes.answerNext();
        }
        f.waitUntilTheWindowIsDone();
        QCOMPARE(f.env.launcher.started.size(), close == "refused" ? 0 : 1);
        QCOMPARE(f.form.isVisible(), close == "refused");
        QVERIFY(f.env.boxes.allShown());
    }

    // The program must end while the update window asks: whatever the answer
    // (a real box closes as No; a Yes may be on its way), nothing more is
    // looked for or downloaded, and the window goes.
    void abandonedWhileAsking_data() {
        QTest::addColumn<QString>("asking");
        QTest::addColumn<bool>("yes");
        QTest::addRow("retry, Yes") << "retry" << true;
        QTest::addRow("retry, No") << "retry" << false;
        QTest::addRow("newer version, Yes") << "update" << true;
        QTest::addRow("newer version, No") << "update" << false;
    }
    void abandonedWhileAsking() {
        QFETCH(QString, asking);
        QFETCH(bool, yes);
        UpdateFixture f;
        prepare(f);
        f.servePage(QStringLiteral("(TQ.1.8)"));
        f.publishSigned(kUpdater);
        f.env.boxes.holdAnswers();
        f.env.boxes.expectQuestion(yes, asking == "retry" ? kRetry : outOfDate(QStringLiteral("TQ.1.8")));
        f.updates.openUpdateWindow();
        f.answerDuring(asking == "retry" ? 11 : 1);
        QCOMPARE(f.env.boxes.openBoxes(), 1);
        const int looks = f.looks();

        f.updates.abandon();
        f.env.boxes.answerNext();
        f.runLooks();
        f.waitUntilTheWindowIsDone();

        QCOMPARE(f.looks(), looks);
        QVERIFY(!f.env.timers.anyRunning());
        QVERIFY(!InputHold::active());
        QCOMPARE(f.site.requestsFor("/gallery/UpdateVelmora.txt.manifest"), 0);
        QCOMPARE(QDir(f.env.folder.path()).entryList(QDir::Files), QStringList());
        verifyNoHandOver(f);
    }

    void handOver() {
        UpdateFixture f;
        prepare(f);
        f.servePage(QStringLiteral("(TQ.2.0)"));
        f.publishSigned(kUpdater, QStringLiteral("TQ.2.0"));
        f.env.boxes.expectQuestion(true, outOfDate(QStringLiteral("TQ.2.0")));
        int barAtDownload = -1;
        f.env.boxes.holdAnswers();
        // In place of the fixture's own count at closing.
        f.form.onClose = [&](bool &) {
            ++f.unloads;
            f.dontAskAtUnload = f.closeWithoutQuestion;
            // The update window is already closed when the main window goes.
            QVERIFY(!f.updates.updateWindow() || !f.updates.updateWindow()->isVisible());
            QVERIFY(f.env.launcher.started.isEmpty());
            if (f.updates.updateWindow())
                barAtDownload = f.updates.updateWindow()->progressBar->value();
        };

        f.updates.openUpdateWindow();
        f.answerDuring(1);
        // The site is asked for the updater only after the judge's Yes.
        QCOMPARE(f.env.boxes.openBoxes(), 1);
        QTest::qWait(20);
        QCOMPARE(f.site.requestsFor("/gallery/UpdateVelmora.txt.manifest"), 0);
        QCOMPARE(f.site.requestsFor("/gallery/UpdateVelmora.txt"), 0);
        f.env.boxes.answerNext();
        f.waitUntilTheWindowIsDone();

        QCOMPARE(barAtDownload, 10);
        QCOMPARE(f.unloads, 1);
        QVERIFY(f.dontAskAtUnload);
        QVERIFY(!f.form.isVisible());
        QCOMPARE(f.env.launcher.started.size(), 1);
        QCOMPARE(f.env.launcher.started.first().program, updaterPath(f));
        QCOMPARE(f.env.launcher.started.first().arguments, QStringList());
        QFile file(updaterPath(f));
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), kUpdater);
        QVERIFY(file.permissions().testFlag(QFileDevice::ExeOwner));
        // Nothing else left in the program's folder (no temporary file).
        QCOMPARE(QDir(f.env.folder.path()).entryList(QDir::Files),
                 QStringList{QStringLiteral("UpdateVelmora.exe")});
        QVERIFY(f.env.boxes.allShown());
        QVERIFY(f.updates.updateWindow() == nullptr);
        // The manifest first, then its signature, then the updater; the old
        // detached signature of the updater is no longer read.
        QStringList paths;
        for (const FakeUpdateSite::Request &r : f.site.requests())
            paths << QString::fromLatin1(r.path);
        QCOMPARE(paths,
                 (QStringList{"/progs/", "/gallery/UpdateVelmora.txt.manifest",
                              "/gallery/UpdateVelmora.txt.manifest.sig", "/gallery/UpdateVelmora.txt"}));
    }
};

int runUpdateWindowTests(int argc, char **argv) {
    TestUpdateWindow t;
    return QTest::qExec(&t, argc, argv);
}

#include "tst_updatewindow.moc"
