// Latency of the server link over loopback, through the real socket:
//  - a request's arrival: from the server's send to the athlete shown on the mark page;
//  - a mark: from the send button's click to the mark message's last byte read by the server.
// Prints the medians (and the 95th percentiles) in milliseconds. The judge's
// time in message boxes is not part of the figures: the boxes answer at once.

#include "FakeCompetitionServer.h"
#include "FakeMessageBoxes.h"
#include "Fakes.h"
#include "form/frmClient.h"
#include "judging/Catalogue.h"
#include "link/ConnectionLifecycle.h"
#include "link/Link.h"
#include "link/LinkCalls.h"
#include "platform/SteadyClock.h"
#include "platform/TcpClientSocket.h"

#include <QApplication>
#include <QElapsedTimer>
#include <algorithm>
#include <cstdio>
#include <vector>

using namespace velmora;
using namespace velmora::test;

namespace {

double percentile(std::vector<double> values, double p) {
    std::sort(values.begin(), values.end());
    const auto at = static_cast<size_t>(p * static_cast<double>(values.size() - 1) + 0.5);
    return values[at];
}

template <typename Done> bool waitFor(Done done) {
    QElapsedTimer limit;
    limit.start();
    while (!done()) {
        if (limit.elapsed() > 5000)
            return false;
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    }
    return true;
}

} // namespace

int main(int argc, char *argv[]) {
    qputenv("QT_QPA_PLATFORM",
            qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    const int rounds = argc > 1 ? std::max(10, atoi(argv[1])) : 300;

    QElapsedTimer clock;
    clock.start();
    // Boxes close at once; the request's box notes when it came: by then the
    // athlete is in the athlete box and the mark page is in front.
    FakeMessageBoxes boxes;
    boxes.answerEverything(true);
    qint64 shownAt = -1;
    boxes.nest([&] { shownAt = clock.nsecsElapsed(); });
    TcpClientSocket socket;

    frmClient form;
    // The other areas as the link calls them: the sport list refilled, nothing else.
    struct Calls : LinkCalls {
        frmClient &form;
        explicit Calls(frmClient &f) : form(f) {}
        void FormatSendText() override {}
        void SaveResults(const SentMark &) override {}
        void PlayBeep() override {}
        void chooseSport(int index) override { form.setListIndex(form.Combo2, index); }
    } calls(form);
    QObject::connect(&form, &frmClient::Combo2_Click, &form, [&] {
        form.Combo1->clear();
        form.Combo1->addItems(catalogue::workstations(form.Combo2->currentIndex()));
        form.setListIndex(form.Combo1, -1);
    });
    FakeClock wallClock;
    Link link(LinkControls::of(form), socket, boxes, calls, wallClock, systemSteadyClock());
    form.Combo2->addItems(catalogue::sports());
    form.setListIndex(form.Combo2, 0);
    form.setListIndex(form.Combo1, 6);
    form.Text1->setText(QStringLiteral("127.0.0.1"));
    form.Text2->setText(QStringLiteral("Соколова Елена"));
    form.Check1->setChecked(false);
    form.show();

    FakeCompetitionServer server;
    if (!server.start()) {
        std::fprintf(stderr, "cannot listen on loopback\n");
        return 1;
    }
    socket.setRemotePort(server.port());
    form.Timer1->setInterval(1000);
    form.Timer2->setInterval(1000);
    form.Timer2->start();
    // Connect now rather than after the first two ticks.
    link.lifecycle().ConnectToServer();
    if (!waitFor([&] { return form.state.Connected; })) {
        std::fprintf(stderr, "no connection\n");
        return 1;
    }

    qint64 lastByteAt = -1;
    qint64 expectedBytes = 0;
    server.onReceived = [&](const QByteArray &chunk) {
        if (expectedBytes > 0 && chunk.endsWith("|E1|") && server.received().size() >= expectedBytes)
            lastByteAt = clock.nsecsElapsed();
    };

    std::vector<double> requestMs;
    std::vector<double> markMs;
    for (int i = 0; i < rounds; ++i) {
        const QString athlete = QStringLiteral("Спортсменка № %1").arg(i);
        shownAt = -1;
        const qint64 sentAt = clock.nsecsElapsed();
        server.send(QStringLiteral("member") + athlete + QStringLiteral("|0|Юниоры"));
        if (!waitFor([&] { return shownAt >= 0; }) || form.txtOutput->text() != athlete ||
            form.SSTab1->currentIndex() != 1) {
            std::fprintf(stderr, "request %d not shown\n", i);
            return 1;
        }
        requestMs.push_back(static_cast<double>(shownAt - sentAt) / 1e6);
        // The box closed; the send button is enabled once the handler has returned.
        waitFor([&] { return form.Command1->isEnabled(); });

        form.txtSend->setText(QStringLiteral("9,50"));
        server.clearReceived();
        lastByteAt = -1;
        expectedBytes =
            (QStringLiteral("mark6|9,50|Соколова Елена|") + athlete + QStringLiteral("|E1|")).size();
        const qint64 clickAt = clock.nsecsElapsed();
        form.Command1->click();
        if (!waitFor([&] { return lastByteAt >= 0; })) {
            std::fprintf(stderr, "mark %d not received\n", i);
            return 1;
        }
        markMs.push_back(static_cast<double>(lastByteAt - clickAt) / 1e6);
        expectedBytes = 0;
    }

    std::printf("link_bench: %d rounds over loopback\n", rounds);
    std::printf("request arrival -> athlete shown: median %.3f ms, p95 %.3f ms\n", percentile(requestMs, 0.5),
                percentile(requestMs, 0.95));
    std::printf("send click -> last byte at server: median %.3f ms, p95 %.3f ms\n", percentile(markMs, 0.5),
                percentile(markMs, 0.95));
    return 0;
}
