#include "UpdateFixture.h"
#include "platform/BuildSettings.h"
#include "updates/frmCheckUpdates.h"

#include <QDir>
#include <QFile>
#include <QTest>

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
    static void serveUpdater(UpdateFixture &f, const QByteArray &body, const QByteArray &signature) {
        f.site.serve(QStringLiteral("/gallery/UpdateVelmora.txt"),
                     FakeUpdateSite::Page{200, body, "text/plain", false});
        f.site.serve(QStringLiteral("/gallery/UpdateVelmora.txt.sig"),
                     FakeUpdateSite::Page{200, signature, "application/octet-stream", false});
    }
    // Nothing was handed over: the main window is open and nothing started.
    static void verifyNoHandOver(UpdateFixture &f) {
        QVERIFY(f.form.isVisible());
        QCOMPARE(f.unloads, 0);
        QVERIFY(!f.form.state.DontAsk);
        QVERIFY(f.env.launcher.started.isEmpty());
        QVERIFY(f.updates.updateWindow() == nullptr);
        QVERIFY(f.env.boxes.allShown());
    }

private slots:
    void noInternet() {
        UpdateFixture f;
        prepare(f);
        f.network.connected = false;
        f.env.boxes.expectWarning(
            QStringLiteral("Отсутствует соединение с интернетом! Повторите попытку позже"));
        bool windowShownDuringBox = false;
        f.env.boxes.whileShown = [&] {
            windowShownDuringBox = f.updates.updateWindow() && f.updates.updateWindow()->isVisible();
        };

        f.form.Command6->click();

        QVERIFY(windowShownDuringBox);
        QCOMPARE(f.network.queries, 1);
        QCOMPARE(f.site.requests().size(), 0);
        QCOMPARE(f.env.wait.seconds, 0);
        verifyNoHandOver(f);
    }

    // The window's look, and the command chosen again while it works.
    void windowWhileChecking() {
        UpdateFixture f;
        prepare(f);
        f.servePage(QStringLiteral("(TQ.1.7)"));
        f.env.boxes.expectInformation(kUpToDate);
        frmCheckUpdates *seen = nullptr;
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
            QCOMPARE(w->Label1->text(), QStringLiteral("Проверка обновлений..."));
            QCOMPARE(w->Label1->geometry(), QRect(4, 20, 265, 17));
            QCOMPARE(w->Frame1->title(), QStringLiteral("Прогресс"));
            QCOMPARE(w->Frame1->geometry(), QRect(4, 44, 265, 45));
            QCOMPARE(w->ProgressBar1->parentWidget(), w->Frame1);
            QCOMPARE(w->ProgressBar1->geometry(), QRect(8, 16, 249, 21));
            QCOMPARE(w->ProgressBar1->minimum(), 0);
            QCOMPARE(w->ProgressBar1->maximum(), 10);
            QCOMPARE(w->ProgressBar1->value(), 0);
            // Chosen again from the button and the menu: nothing happens.
            f.form.Command6->click();
            f.form.mnuCheckUpdates->trigger();
            QCOMPARE(f.updates.updateWindow(), w);
            QCOMPARE(f.network.queries, 1);
            // The judge cannot close it while it works.
            w->close();
            QVERIFY(w->isVisible());
        });

        f.updates.openUpdateWindow();

        QVERIFY(seen);
        QCOMPARE(f.env.wait.seconds, 2);
        QCOMPARE(f.site.requests().size(), 1);
        verifyNoHandOver(f);
    }

    void answerInThirdAttempt() {
        UpdateFixture f;
        prepare(f);
        f.servePage(QStringLiteral("<b>(TQ.1.7)</b>"));
        f.env.boxes.expectInformation(kUpToDate);
        int barAtThird = -1;
        f.answerDuring(3, [&](int second) {
            if (second == 3)
                barAtThird = f.updates.updateWindow()->ProgressBar1->value();
        });

        f.updates.openUpdateWindow();

        QCOMPARE(barAtThird, 2);
        QCOMPARE(f.env.wait.seconds, 3);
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
        int barAtQuestion = -1;
        f.env.boxes.whileShown = [&] {
            if (f.env.boxes.shown().size() == 1)
                barAtQuestion = f.updates.updateWindow()->ProgressBar1->value();
        };
        int barAtEleventh = -1;
        f.answerDuring(13, [&](int second) {
            if (second == 11)
                barAtEleventh = f.updates.updateWindow()->ProgressBar1->value();
        });

        f.updates.openUpdateWindow();

        QCOMPARE(barAtQuestion, 10);
        if (again) {
            QCOMPARE(barAtEleventh, 0);
            QCOMPARE(f.env.wait.seconds, 13);
        } else {
            QCOMPARE(f.env.wait.seconds, 10);
            QTRY_COMPARE(f.site.abandoned(), 1);
        }
        QCOMPARE(f.site.requests().size(), 1); // the same request, never sent again
        verifyNoHandOver(f);
    }

    void noToUpdate() {
        UpdateFixture f;
        prepare(f);
        f.servePage(QStringLiteral("Новая версия (TQ.1.8) уже на сайте"));
        f.env.boxes.expectQuestion(false, outOfDate(QStringLiteral("TQ.1.8")));
        f.answerDuring(1);

        f.updates.openUpdateWindow();

        QCOMPARE(f.http.fetches, 0);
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
        QTest::addRow("signature missing") << "noSignature";
        QTest::addRow("signature wrong") << "wrongSignature";
        QTest::addRow("signed with another key") << "otherKey";
        QTest::addRow("updater altered after signing") << "altered";
        QTest::addRow("signature is the updater's text") << "textSignature";
        QTest::addRow("updater beyond the size limit") << "tooLarge";
        QTest::addRow("updater cut short") << "cutShort";
    }
    void downloadFails() {
        QFETCH(QString, fault);
        UpdateFixture f;
        prepare(f);
        f.servePage(QStringLiteral("(TQ.1.8)"));
        f.answerDuring(1);
        TestKeys other;
        QByteArray sig = (fault == "otherKey" ? other : f.keys).sign(kUpdater);
        if (fault == "wrongSignature")
            sig[0] = static_cast<char>(sig[0] ^ 1);
        if (fault == "textSignature")
            sig = kUpdater.left(64);
        // The half that arrives is signed: only the broken transfer may refuse it.
        if (fault == "cutShort")
            sig = f.keys.sign(kUpdater.left(kUpdater.size() / 2));
        QByteArray body = kUpdater;
        if (fault == "altered")
            body.append('\n');
        if (fault != "noUpdater")
            serveUpdater(f, body, sig);
        if (fault == "tooLarge")
            f.http.inner.setMaximumFileSize(kUpdater.size() - 1);
        if (fault == "cutShort")
            f.site.serveRaw(QStringLiteral("/gallery/UpdateVelmora.txt"),
                            "HTTP/1.1 200 OK\r\nContent-Length: " + QByteArray::number(kUpdater.size()) +
                                "\r\n\r\n" + kUpdater.left(kUpdater.size() / 2));
        if (fault == "noSignature")
            f.site.serveText(QStringLiteral("/gallery/UpdateVelmora.txt.sig"), "<h1>Not found</h1>", 404);
        {
            QFile stale(updaterPath(f));
            QVERIFY(stale.open(QIODevice::WriteOnly));
            stale.write("an updater of an earlier attempt");
        }
        f.env.boxes.expectQuestion(true, outOfDate(QStringLiteral("TQ.1.8")));
        f.env.boxes.expectWarning(kCannotDownload);

        f.updates.openUpdateWindow();

        QVERIFY(!QFile::exists(updaterPath(f)));
        QCOMPARE(QDir(f.env.folder.path()).entryList(QDir::Files), QStringList());
        QVERIFY(f.form.Command6->isEnabled()); // the judge can try again
        verifyNoHandOver(f);
    }

    void handOver() {
        UpdateFixture f;
        prepare(f);
        f.servePage(QStringLiteral("(TQ.2.0)"));
        f.answerDuring(1);
        serveUpdater(f, kUpdater, f.keys.sign(kUpdater));
        f.env.boxes.expectQuestion(true, outOfDate(QStringLiteral("TQ.2.0")));
        int barAtDownload = -1;
        f.env.boxes.whileShown = [&] {
            // The site is asked for the updater only after the judge's Yes.
            QCOMPARE(f.site.requestsFor("/gallery/UpdateVelmora.txt"), 0);
        };
        // In place of the fixture's own count at closing.
        QObject::disconnect(&f.form, &frmClient::closeRequested, nullptr, nullptr);
        QObject::connect(&f.form, &frmClient::closeRequested, &f.form, [&](bool &) {
            ++f.unloads;
            f.dontAskAtUnload = f.form.state.DontAsk;
            // The update window is already closed when the main window goes.
            QVERIFY(!f.updates.updateWindow() || !f.updates.updateWindow()->isVisible());
            QVERIFY(f.env.launcher.started.isEmpty());
            if (f.updates.updateWindow())
                barAtDownload = f.updates.updateWindow()->ProgressBar1->value();
        });

        f.updates.openUpdateWindow();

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
    }
};

int runUpdateWindowTests(int argc, char **argv) {
    TestUpdateWindow t;
    return QTest::qExec(&t, argc, argv);
}

#include "tst_updatewindow.moc"
