#pragma once

#include "FakeUpdateSite.h"
#include "TestEnvironment.h"
#include "UpdateTestSupport.h"
#include "platform/SignatureVerifier.h"
#include "form/frmClient.h"
#include "updates/Updates.h"

#include <QStringDecoder>
#include <QStringEncoder>

namespace velmora::test {

// The main window with the updates around it, the fakes, and a site on
// loopback whose answers come when the test says.
struct UpdateFixture {
    UpdateFixture() {
        env.services.http = &http;
        env.services.network = &network;
        env.services.updateSignature = &verifier;
        form.state.Vers = QStringLiteral("TQ.1.7");
        updates.setSite(UpdateSite{site.base()});
        QObject::connect(&form, &frmClient::closeRequested, &form, [this](bool &) {
            ++unloads;
            dontAskAtUnload = form.state.DontAsk;
        });
    }

    // The programs page, held back until a wait releases it.
    void servePage(const QString &text, int status = 200) {
        QStringEncoder encoder("windows-1251");
        site.serve(QStringLiteral("/progs/"), FakeUpdateSite::Page{status, encoder.encode(text),
                                                                   "text/html; charset=windows-1251", true});
    }

    // The answer arrives during the given one-second wait: the site releases
    // it and the events are handled until the request has it.
    void answerDuring(int second, std::function<void(int)> alsoEachSecond = {}) {
        env.wait.onSecond = [this, second, alsoEachSecond](int s) {
            if (alsoEachSecond)
                alsoEachSecond(s);
            if (s == 1)
                QVERIFY(QTest::qWaitFor([this] { return !site.requests().isEmpty(); }, 10'000));
            if (s == second) {
                site.release();
                QVERIFY(http.waitUntilAnswered());
            }
        };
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
    FakeNetworkStatus network;
    TestKeys keys;
    Ed25519Verifier verifier{keys.publicPem()};
    frmClient form;
    Updates updates{form, env.services};
    int unloads = 0;
    bool dontAskAtUnload = false;
};

} // namespace velmora::test
