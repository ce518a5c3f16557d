#include "platform/HttpClient.h"
#include "platform/NetworkStatus.h"
#include "platform/Services.h"
#include "platform/SignatureVerifier.h"
#include "platform/SystemServices.h"
#include "platform/TcpClientSocket.h"
#include "shell/Workstation.h"
#include "shell/frmClient.h"

#include <QApplication>
#include <QLocale>
#include <QScreen>

using namespace velmora;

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
    QtHttpClient http;
    SystemNetworkStatus network;
    Ed25519Verifier updateSignature(updatePublicKeyPem());
    TcpClientSocket socket;

    Services services;
    services.boxes = &boxes;
    services.settings = &settings;
    services.sound = &sound;
    services.wait = &wait;
    services.clock = &clock;
    services.instanceGuard = &instanceGuard;
    services.launcher = &launcher;
    services.http = &http;
    services.network = &network;
    services.updateSignature = &updateSignature;
    services.socket = &socket;
    services.programFolder = QCoreApplication::applicationDirPath();
    services.arguments = QCoreApplication::arguments().mid(1);

    frmClient form;
    Workstation workstation(form, services);
    if (!workstation.start())
        return 0;
    // Centred on the screen.
    if (QScreen *screen = form.screen()) {
        QRect frame = form.frameGeometry();
        frame.moveCenter(screen->availableGeometry().center());
        form.move(frame.topLeft());
    }
    form.show();
    return QApplication::exec();
}
