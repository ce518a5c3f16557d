#pragma once

#include "FakeUpdateSite.h"
#include "TestEnvironment.h"
#include "UpdateTestSupport.h"
#include "platform/SignatureVerifier.h"
#include "updates/Updates.h"

#include <QAction>
#include <QCloseEvent>
#include <QCryptographicHash>
#include <QPushButton>
#include <QStringDecoder>
#include <QStringEncoder>
#include <QWidget>
#include <functional>

namespace velmora::test {

// The main window as the updates meet it: a window that owns the update
// window and closes (onClose sees each close event and may refuse it), the
// update command's button and menu item, and another button of the window.
class StandInWindow : public QWidget {
public:
    StandInWindow() {
        setWindowTitle(QStringLiteral("Velmora"));
        resize(640, 480);
        Command6 = new QPushButton(QStringLiteral("Нет обновлений"), this);
        Command6->setGeometry(10, 10, 200, 30);
        Command6->setEnabled(false);
        Command4 = new QPushButton(QStringLiteral("Выгрузить"), this);
        Command4->setGeometry(10, 50, 200, 30);
        mnuCheckUpdates = new QAction(QStringLiteral("Нет обновлений"), this);
        mnuCheckUpdates->setEnabled(false);
    }
    QPushButton *Command6;    // the update command
    QPushButton *Command4;    // any other button
    QAction *mnuCheckUpdates; // the update command in the menu
    std::function<void(bool &cancel)> onClose;

protected:
    void closeEvent(QCloseEvent *event) override {
        bool cancel = false;
        if (onClose)
            onClose(cancel);
        if (cancel)
            event->ignore();
        else
            event->accept();
    }
};

// A stand-in main window on the screen with the updates around it, the fakes, and a
// site on loopback whose answers come when the test says.
struct UpdateFixture {
    UpdateFixture() {
        updates.setSite(UpdateSite{site.base()});
        // What the workstation's close rule does with the hand-over.
        QObject::connect(&updates, &Updates::closingForHandOver, &form,
                         [this] { closeWithoutQuestion = true; });
        form.onClose = [this](bool &) {
            ++unloads;
            dontAskAtUnload = closeWithoutQuestion;
        };
        form.show();
    }

    // The programs page, held back until the test releases it.
    void servePage(const QString &text, int status = 200) {
        QStringEncoder encoder("windows-1251");
        site.serve(QStringLiteral("/progs/"), FakeUpdateSite::Page{status, encoder.encode(text),
                                                                   "text/html; charset=windows-1251", true});
    }

    // Fires the running check's timer, one look a "second", until no check
    // looks any more; `beforeLook` runs before each look, with its number.
    void runLooks(const std::function<void(int)> &beforeLook = {}) {
        while (env.timers.anyRunning() && env.timers.fired < 100) {
            if (beforeLook)
                beforeLook(env.timers.fired + 1);
            if (QTest::currentTestFailed())
                return;
            env.timers.fire();
        }
    }
    int looks() const { return env.timers.fired; }

    // Looks until the check ends; the answer arrives during the given second:
    // the site releases it and the events are handled until the request has
    // it, before that second's look.
    void answerDuring(int second, const std::function<void(int)> &alsoEachSecond = {}) {
        runLooks([&](int s) {
            if (alsoEachSecond)
                alsoEachSecond(s);
            if (s == 1)
                QVERIFY(QTest::qWaitFor([this] { return !site.requests().isEmpty(); }, 10'000));
            if (s == second) {
                site.release();
                QVERIFY(http.waitUntilEnded());
            }
        });
    }

    // The update window's work goes on after the check's last look
    // (downloads, the hand-over): the events are handled until it is over.
    void waitUntilTheWindowIsDone() { QTRY_VERIFY_WITH_TIMEOUT(updates.updateWindow() == nullptr, 20'000); }

    // A manifest in the maker's form for this updater.
    static QByteArray manifestFor(const QByteArray &updater,
                                  const QString &version = QStringLiteral("TQ.1.8"),
                                  const QString &product = QStringLiteral("Velmora")) {
        return "product=" + product.toUtf8() + "\nversion=" + version.toUtf8() +
               "\nsize=" + QByteArray::number(updater.size()) +
               "\nsha256=" + QCryptographicHash::hash(updater, QCryptographicHash::Sha256).toHex() + "\n";
    }

    // The site publishes this updater with this manifest and signature.
    void publish(const QByteArray &updater, const QByteArray &manifest, const QByteArray &signature) {
        site.serve(QStringLiteral("/gallery/UpdateVelmora.txt"),
                   FakeUpdateSite::Page{200, updater, "text/plain", false});
        site.serve(QStringLiteral("/gallery/UpdateVelmora.txt.manifest"),
                   FakeUpdateSite::Page{200, manifest, "text/plain; charset=utf-8", false});
        site.serve(QStringLiteral("/gallery/UpdateVelmora.txt.manifest.sig"),
                   FakeUpdateSite::Page{200, signature, "application/octet-stream", false});
    }
    // The updater with a correctly signed manifest for the version.
    void publishSigned(const QByteArray &updater, const QString &version = QStringLiteral("TQ.1.8")) {
        const QByteArray manifest = manifestFor(updater, version);
        publish(updater, manifest, keys.sign(manifest));
    }

    void setUpdateCommand(bool enabled, const QString &caption) {
        form.Command6->setEnabled(enabled);
        form.Command6->setText(caption);
        form.mnuCheckUpdates->setEnabled(enabled);
        form.mnuCheckUpdates->setText(caption);
    }

    TestEnvironment env;
    FakeUpdateSite site;
    RecordingHttpClient http;
    TestKeys keys;
    Ed25519Verifier verifier{keys.publicPem()};
    SteppingClock clock;
    StandInWindow form;
    Updates updates{UpdateControls{form, QStringLiteral("TQ.1.7"), *form.Command6, *form.mnuCheckUpdates},
                    UpdateServices{http, env.network, verifier, env.launcher, env.timers, clock, env.boxes,
                                   env.folder.path()}};
    int unloads = 0;
    // The hand-over said that the main window's close asks nothing.
    bool closeWithoutQuestion = false;
    // What that said when the main window closed.
    bool dontAskAtUnload = false;
};

} // namespace velmora::test
