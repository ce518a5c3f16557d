#include "Program.h"

#include "Assembly.h"
#include "form/frmClient.h"
#include "platform/BuildSettings.h"
#include "platform/HttpClient.h"
#include "platform/NetworkStatus.h"
#include "platform/Services.h"
#include "platform/SignatureVerifier.h"
#include "platform/SteadyClock.h"
#include "platform/SystemServices.h"
#include "platform/TcpClientSocket.h"
#include "platform/TerminationRequests.h"
#include "updates/Updates.h"

#include <QApplication>
#include <QLocale>
#include <QScreen>
#include <QTimer>
#include <QWindow>
#include <functional>
#include <memory>

namespace velmora {

namespace {

void centreOnScreen(frmClient &form) {
    QScreen *screen = form.screen();
    if (!screen)
        return;
    // A stored size larger than the screen is fitted to it (never below the
    // window's minimum size).
    const QSize available = screen->availableGeometry().size();
    if (form.width() > available.width() || form.height() > available.height())
        form.resize(form.size().boundedTo(available));
    QRect frame = form.frameGeometry();
    frame.moveCenter(screen->availableGeometry().center());
    form.move(frame.topLeft());
}

// Calls `exposed` from the program's own event loop once the window is on
// the screen (for the start-up benchmark's "window shown" moment).
class ExposureWatch : public QObject {
public:
    ExposureWatch(QWindow &window, std::function<void()> exposed)
        : m_window(window), m_exposed(std::move(exposed)) {
        m_window.installEventFilter(this);
        if (m_window.isExposed())
            report();
    }

protected:
    bool eventFilter(QObject *, QEvent *event) override {
        if (event->type() == QEvent::Expose && m_window.isExposed())
            report();
        return false;
    }

private:
    void report() {
        m_window.removeEventFilter(this);
        // After the expose event has been handled, so the first paint is done.
        QTimer::singleShot(0, this, m_exposed);
    }

    QWindow &m_window;
    std::function<void()> m_exposed;
};

// The real services of the program, one of each.
struct SystemServiceSet {
    explicit SystemServiceSet(const QString &programFolder)
        : instanceGuard(LockFileInstanceGuard::defaultLockPath(), programFolder),
          updateSignature(updatePublicKeyPem()) {}
    QtMessageBoxes boxes;
    QSettingsStore settings;
    AlsaSound sound;
    QtTimers timers;
    SystemClock clock;
    SteadyClock &steadyClock = systemSteadyClock();
    LockFileInstanceGuard instanceGuard;
    DesktopLauncher launcher;
    TcpClientSocket socket;
    QtHttpClient http;
    SystemNetworkStatus network;
    Ed25519Verifier updateSignature;
};

} // namespace

std::optional<QString> commandLineAnswer(const QStringList &arguments) {
    if (arguments.isEmpty())
        return std::nullopt;
    if (arguments.first() == QStringLiteral("--version"))
        return QStringLiteral("Velmora ") + programVersion() + QStringLiteral("\n");
    if (arguments.first() == QStringLiteral("--help"))
        return QStringLiteral(
            "Использование: velmora [U]\n"
            "Velmora — рабочее место судьи: ввод и отправка оценок на сервер соревнований.\n"
            "\n"
            "  U          сообщить об установленном обновлении и удалить программу обновления\n"
            "             UpdateVelmora.exe (так программу запускает программа обновления)\n"
            "  --version  напечатать версию программы и закончить\n"
            "  --help     напечатать эту справку и закончить\n");
    return std::nullopt;
}

int runProgram(const ProgramOptions &options) {
    QApplication::setOrganizationName(QStringLiteral("Velmora"));
    QApplication::setApplicationName(QStringLiteral("Velmora"));
    // The judge's regional settings; a machine without any gets Russian ones.
    if (QLocale::system().language() == QLocale::C)
        QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
    // The databases, the sound and the updater live here; the second-instance
    // lock covers the same folder.
    const QString programFolder =
        options.programFolder.isEmpty() ? QCoreApplication::applicationDirPath() : options.programFolder;

    TerminationRequests termination;

    SystemServiceSet real(programFolder);
    Services services = servicesOf(real, programFolder);
    services.arguments = QCoreApplication::arguments().mid(1);

    frmClient form;
    // Every box belongs to the main window, which lives as long as the program.
    real.boxes.setOwner(&form);
    Assembly workstation(form, services);
    if (!options.updateSiteBase.isEmpty())
        workstation.updates()->setSite(UpdateSite{options.updateSiteBase});
    // A request from the system to end the program (logging out, shutting
    // down) closes the window through its close sequence, as the update
    // hand-over does: the settings are written, and no question is asked,
    // for nobody may be there to answer it. It is heard from the start on:
    // a box of the start (the notice after an update, the refusal of a
    // second copy) closes, and the program ends instead of going on.
    // Whatever is open (a download, an export, a box, the close question),
    // the program ends soon after.
    QObject::connect(&termination, &TerminationRequests::requested, &workstation, &Assembly::endOnRequest);
    QObject::connect(&workstation, &Assembly::ended, qApp, &QCoreApplication::quit, Qt::QueuedConnection);
    // The boxes of the start open before the window is shown: closing one of
    // them ends nothing. From the window's showing on, the program ends when
    // the window closes.
    QApplication::setQuitOnLastWindowClosed(false);
    std::unique_ptr<ExposureWatch> shown;
    QObject::connect(&workstation, &Assembly::windowReady, &form, [&] {
        centreOnScreen(form);
        form.show();
        QApplication::setQuitOnLastWindowClosed(true);
        if (options.onShown) {
            form.winId(); // the window exists for the watch below
            shown = std::make_unique<ExposureWatch>(*form.windowHandle(), [&] { options.onShown(form); });
        }
    });
    termination.listen();
    // A refused second copy ends once its refusal has been read.
    workstation.start();
    return QApplication::exec();
}

} // namespace velmora
