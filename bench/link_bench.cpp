// Latency of the server link over loopback, through the real socket:
//  - a request's arrival: from the server's send to the athlete shown on the mark page;
//  - a mark: from the send button's click to the mark message's last byte read by the server.
// Prints the medians (and the 95th percentiles) in milliseconds. The judge's
// time in message boxes is not part of the figures: the boxes answer at once.

#include "FakeCompetitionServer.h"
#include "FakeMessageBoxes.h"
#include "Fakes.h"
#include "NetworkNamespace.h"
#include "WindowChoiceStandIn.h"
#include "form/frmClient.h"
#include "judging/Catalogue.h"
#include "link/Connection.h"
#include "link/OutboxStore.h"
#include "platform/SystemServices.h"
#include "link/Link.h"
#include "link/LinkCalls.h"
#include "link/WireProtocol.h"
#include "platform/SteadyClock.h"
#include "platform/TcpClientSocket.h"
#include "platform/Windows1251.h"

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

template <typename Done> bool waitFor(Done done, qint64 limitMs = 5000) {
    QElapsedTimer limit;
    limit.start();
    while (!done()) {
        if (limit.elapsed() > limitMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    }
    return true;
}

} // namespace

int main(int argc, char *argv[]) {
    // Cable cuts are made in a network namespace of this program's own.
    NetworkNamespace::enter();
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
    struct Calls : WindowChoiceStandIn {
        using WindowChoiceStandIn::WindowChoiceStandIn;
        void FormatSendText() override {}
        qint64 SaveResults(const SentMark &) override { return -1; }
        void PlayBeep() override {}
    } calls(form);
    useWorkstationListStandIn(form);
    FakeClock wallClock;
    QtTimers timers;
    NoOutboxStore store;
    Link link(LinkControls::of(form), socket, boxes, calls, wallClock, systemSteadyClock(), timers, store);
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
    link.start();
    // Connect now rather than after the first two ticks.
    link.connection().ConnectToServer();
    if (!waitFor([&] { return link.session().connected; })) {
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

    // Cable cuts: how long until the indicator turns red, how long from the
    // heal until it is green again, and how long a mark sent into the cut
    // takes from the heal to the server (which restarts meanwhile).
    std::vector<double> cutMs;
    std::vector<double> healMs;
    std::vector<double> deliveredMs;
    const int cuts = argc > 2 ? std::max(1, atoi(argv[2])) : 5;
    const quint16 port = server.port();
    const QString up = QStringLiteral("Соединение с сервером установлено");
    const QString down = QStringLiteral("Соединение с сервером не установлено");
    const auto redAfterCut = [&](bool withMark, int i) -> bool {
        QString error;
        if (!NetworkNamespace::cut(port, &error)) {
            std::fprintf(stderr, "cut: %s\n", qPrintable(error));
            return false;
        }
        const qint64 cutAt = clock.nsecsElapsed();
        if (withMark) {
            form.txtSend->setText(QStringLiteral("9,75"));
            form.Command1->setEnabled(true);
            form.state.markSent = false;
            form.txtOutput->setText(QStringLiteral("В обрыв %1").arg(i));
            form.Command1->click();
        }
        if (!waitFor([&] { return form.Label6->text() == down; }, 20000))
            return false;
        cutMs.push_back(static_cast<double>(clock.nsecsElapsed() - cutAt) / 1e6);
        return true;
    };
    if (NetworkNamespace::entered()) {
        for (int i = 0; i < cuts; ++i) {
            if (!redAfterCut(false, i))
                return 1;
            const qint64 healAt = clock.nsecsElapsed();
            NetworkNamespace::heal(port);
            if (!waitFor([&] { return form.Label6->text() == up; }, 20000))
                return 1;
            healMs.push_back(static_cast<double>(clock.nsecsElapsed() - healAt) / 1e6);
        }
        for (int i = 0; i < cuts; ++i) {
            if (!redAfterCut(true, i))
                return 1;
            const QByteArray mark =
                cp1251::encode(QStringLiteral("mark6|9,75|Соколова Елена|В обрыв %1|E1|").arg(i));
            server.stop();
            server.start(port);
            const qint64 healAt = clock.nsecsElapsed();
            NetworkNamespace::heal(port);
            if (!waitFor([&] { return server.received().contains(mark); }, 20000)) {
                std::fprintf(stderr, "mark sent into cut %d never arrived\n", i);
                return 1;
            }
            deliveredMs.push_back(static_cast<double>(clock.nsecsElapsed() - healAt) / 1e6);
        }
    }

    std::printf("link_bench: %d rounds over loopback\n", rounds);
    std::printf("request arrival -> athlete shown: median %.3f ms, p95 %.3f ms\n", percentile(requestMs, 0.5),
                percentile(requestMs, 0.95));
    std::printf("send click -> last byte at server: median %.3f ms, p95 %.3f ms\n", percentile(markMs, 0.5),
                percentile(markMs, 0.95));
    if (cutMs.empty()) {
        std::printf("cable cuts: not measured (%s)\n", qPrintable(NetworkNamespace::whyNot()));
        return 0;
    }
    std::printf("cable cut -> indicator red: median %.0f ms (%zu cuts)\n", percentile(cutMs, 0.5),
                cutMs.size());
    std::printf("heal -> indicator green: median %.0f ms\n", percentile(healMs, 0.5));
    std::printf("mark sent into a cut, server restarted -> at the server after the heal: median %.0f ms\n",
                percentile(deliveredMs, 0.5));
    return 0;
}
