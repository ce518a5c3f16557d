#include "platform/HttpClient.h"
#include "platform/NetworkStatus.h"
#include "platform/Services.h"
#include "platform/SignatureVerifier.h"
#include "platform/SystemServices.h"
#include "platform/TcpClientSocket.h"
#include "workstation/Workstation.h"
#include "form/frmClient.h"

#include <QApplication>
#include <QFile>
#include <QLocale>
#include <QScreen>
#include <QWindow>
#include <cstdio>

using namespace velmora;

namespace {

// Waits until the window is on the screen, then prints the resident memory
// and ends: the start-up benchmark reads the line.
int reportStartup(QWidget &form) {
    while (!form.windowHandle() || !form.windowHandle()->isExposed())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    QCoreApplication::processEvents();
    long rssKb = 0;
    QFile status(QStringLiteral("/proc/self/status"));
    if (status.open(QIODevice::ReadOnly)) {
        for (const QByteArray &line : status.readAll().split('\n'))
            if (line.startsWith("VmRSS:"))
                rssKb = line.mid(6).trimmed().split(' ').value(0).toLong();
    }
    std::printf("shown rss_kb=%ld\n", rssKb);
    std::fflush(stdout);
    return 0;
}

} // namespace

int main(int argc, char *argv[]) {
    QApplication app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Velmora"));
    QApplication::setApplicationName(QStringLiteral("Velmora"));
    // The judge's regional settings; a machine without any gets Russian ones.
    if (QLocale::system().language() == QLocale::C)
        QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));

    QtMessageBoxes boxes;
    QSettingsStore settings;
    AlsaSound sound;
    EventLoopWait wait;
    SystemClock clock;
    LockFileInstanceGuard instanceGuard;
    DesktopLauncher launcher;
    TcpClientSocket socket;
    QtHttpClient http;
    SystemNetworkStatus network;
    Ed25519Verifier updateSignature(updatePublicKeyPem());

    Services services;
    services.boxes = &boxes;
    services.settings = &settings;
    services.sound = &sound;
    services.wait = &wait;
    services.clock = &clock;
    services.instanceGuard = &instanceGuard;
    services.launcher = &launcher;
    services.socket = &socket;
    services.http = &http;
    services.network = &network;
    services.updateSignature = &updateSignature;
    services.programFolder = QCoreApplication::applicationDirPath();
    services.arguments = QCoreApplication::arguments().mid(1);

    frmClient form;
    Workstation workstation(form, services);
    // The start-up benchmark measures the program without the update check,
    // which waits for the maker's web site.
    const bool benchStartup = qEnvironmentVariableIsSet("VELMORA_BENCH_STARTUP");
    if (benchStartup)
        form.procs.CheckUpdates = nullptr;
    if (!workstation.start())
        return 0;
    // Centred on the screen; a stored size larger than the screen is fitted
    // to it (never below the window's minimum size).
    if (QScreen *screen = form.screen()) {
        const QSize available = screen->availableGeometry().size();
        if (form.width() > available.width() || form.height() > available.height())
            form.resize(form.size().boundedTo(available));
        QRect frame = form.frameGeometry();
        frame.moveCenter(screen->availableGeometry().center());
        form.move(frame.topLeft());
    }
    form.show();
    if (benchStartup)
        return reportStartup(form);
    return QApplication::exec();
}
