#include "frmCheckUpdates.h"

#include "VersionKey.h"
#include "platform/AppError.h"
#include "platform/BuildSettings.h"
#include "platform/HttpClient.h"
#include "platform/Launcher.h"
#include "platform/MessageBoxes.h"
#include "platform/NetworkStatus.h"
#include "platform/Services.h"
#include "platform/SignatureVerifier.h"
#include "platform/Wait.h"
#include "form/frmClient.h"

#include <QCloseEvent>
#include <QDir>
#include <QFile>
#include <QSaveFile>

namespace velmora {

namespace {

constexpr int kAttempts = 10;

QFont windowFont() {
    QFont font(QStringLiteral("Arial Unicode MS"));
    font.setPointSizeF(8.25);
    return font;
}

} // namespace

frmCheckUpdates::frmCheckUpdates(frmClient &owner, Services &services, UpdateSite site)
    : QWidget(&owner,
              Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::MSWindowsFixedSizeDialogHint),
      m_owner(owner), m_services(services), m_site(std::move(site)) {
    setObjectName(QStringLiteral("frmCheckUpdates"));
    setWindowTitle(QStringLiteral("Check Updates"));
    setFont(windowFont());
    setFixedSize(275, 97);

    Label1 = new QLabel(QStringLiteral("Проверка обновлений..."), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setAlignment(Qt::AlignCenter);
    Label1->setGeometry(4, 20, 265, 17);

    Frame1 = new QGroupBox(QStringLiteral("Прогресс"), this);
    Frame1->setObjectName(QStringLiteral("Frame1"));
    Frame1->setGeometry(4, 44, 265, 45);

    ProgressBar1 = new QProgressBar(Frame1);
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    ProgressBar1->setGeometry(8, 16, 249, 21);
    ProgressBar1->setTextVisible(false);
    ProgressBar1->setRange(0, 100);
    ProgressBar1->setValue(0);
}

frmCheckUpdates::~frmCheckUpdates() = default;

void frmCheckUpdates::Form_Load() {
    ProgressBar1->setValue(0);
    ProgressBar1->setMinimum(0);

    // Shown at once, centred on the main window.
    QRect frame(QPoint(0, 0), size());
    frame.moveCenter(m_owner.geometry().center());
    move(frame.topLeft());
    show();
    frame = frameGeometry();
    frame.moveCenter(m_owner.frameGeometry().center());
    move(frame.topLeft());

    if (InternetConnected()) {
        CheckUpdates();
    } else {
        m_services.boxes->warning(
            QStringLiteral("Отсутствует соединение с интернетом! Повторите попытку позже"));
        closeWindow();
    }
}

bool frmCheckUpdates::InternetConnected() {
    try {
        return !m_services.network || m_services.network->internetConnected();
    } catch (...) {
        return true;
    }
}

QString frmCheckUpdates::outOfDateQuestion(const QString &vers, const QString &siteVersion,
                                           const QString &host) {
    return QStringLiteral("У вас установлена устаревшая версия программы ") + vers +
           QStringLiteral(". Обновить до версии ") + siteVersion + QStringLiteral("?") +
           QStringLiteral("\r\r") +
           QStringLiteral(
               "(Если с автоматическим обновлением возникнут проблемы, то просто скачайте с сайта ") +
           host + QStringLiteral(" ") +
           QStringLiteral(
               "последнюю версию программы и установите В ТУ ЖЕ ПАПКУ, где она сейчас установлена. ") +
           QStringLiteral(
               "В этом случае все ваши данные (настройки и таблица оценок) останутся без изменений.)");
}

void frmCheckUpdates::CheckUpdates() {
    const QString vers = m_owner.state.Vers;
    const QString upToDate = QStringLiteral("У вас установлена последняя версия ") + vers +
                             QStringLiteral(". Обновление не требуется.");
    const QString retry = QStringLiteral("Возможно, отсутствует соединение с интернетом. Повторить попытку?");

    Label1->setText(QStringLiteral("Проверка обновлений..."));
    Frame1->setTitle(QStringLiteral("Прогресс"));

    std::unique_ptr<HttpRequest> request = sendProgramsPageRequest(m_services.http, m_site.programsPage());

    QString pageText;
    ProgressBar1->setMaximum(kAttempts);
    for (;;) {
        for (int attempt = 1; attempt <= kAttempts; ++attempt) {
            SleepVB(1);
            readAnswer(request.get(), pageText);
            if (!pageText.isEmpty())
                break;
            ProgressBar1->setValue(attempt);
        }
        if (!pageText.isEmpty())
            break;
        // The same request is given more time; nothing is sent again.
        if (!m_services.boxes->question(retry)) {
            closeWindow();
            return;
        }
        ProgressBar1->setValue(0);
    }

    const QString siteVersion = cutSiteVersion(pageText);
    if (isNewerVersion(siteVersion, vers)) {
        if (!m_services.boxes->question(outOfDateQuestion(vers, siteVersion, updateSiteHost()))) {
            closeWindow();
            return;
        }
        ProgressBar1->setValue(kAttempts);
        DownloadUpdate();
    } else {
        m_services.boxes->information(upToDate);
        closeWindow();
    }
}

void frmCheckUpdates::DownloadUpdate() {
    try {
        const QString updaterPath = QDir(m_services.programFolder).filePath(UpdaterFile);
        if (!downloadFile(m_site.updater(), updaterPath)) {
            m_services.boxes->warning(QStringLiteral("Не могу загрузить файл ") + UpdaterFile +
                                      QStringLiteral("!"));
            closeWindow();
            return;
        }
        closeWindow();
        // The main window closes through its usual steps, without the question.
        m_owner.state.DontAsk = true;
        m_owner.close();
        RunFile(updaterPath);
    } catch (const AppError &error) {
        m_services.boxes->critical(QStringLiteral("Ошибка ") + QString::number(error.number()) +
                                   QStringLiteral(": ") + error.description());
        closeWindow();
    } catch (const std::exception &error) {
        m_services.boxes->critical(QStringLiteral("Ошибка ") + QString::number(kGeneralError) +
                                   QStringLiteral(": ") + QString::fromLocal8Bit(error.what()));
        closeWindow();
    }
}

bool frmCheckUpdates::downloadFile(const QUrl &fileUrl, const QString &filePath) {
    QByteArray program;
    QByteArray signature;
    const bool fetched = m_services.http && m_services.http->fetch(fileUrl, program) &&
                         m_services.http->fetch(QUrl(fileUrl.toString() + QStringLiteral(".sig")), signature);
    // Downloaded code runs only when the maker's signature over it verifies.
    const bool verified =
        fetched && m_services.updateSignature && m_services.updateSignature->verify(program, signature);
    bool written = false;
    if (verified) {
        // Written under a temporary name and renamed into place only when complete.
        QSaveFile file(filePath);
        if (file.open(QIODevice::WriteOnly) && file.write(program) == program.size()) {
            file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
                                QFileDevice::ReadGroup | QFileDevice::ExeGroup | QFileDevice::ReadOther |
                                QFileDevice::ExeOther);
            written = file.commit();
        } else {
            file.cancelWriting();
        }
    }
    // No updater from an earlier attempt stays behind to be mistaken for this one.
    if (!written && QFile::exists(filePath))
        QFile::remove(filePath);
    return written;
}

void frmCheckUpdates::RunFile(const QString &path) {
    if (m_services.launcher)
        m_services.launcher->startDetached(path, {});
}

void frmCheckUpdates::SleepVB(int seconds) {
    if (m_services.wait)
        m_services.wait->sleepSeconds(seconds);
}

void frmCheckUpdates::closeWindow() {
    m_closing = true;
    close();
}

void frmCheckUpdates::closeEvent(QCloseEvent *event) {
    // The window has no close button; it closes itself when its work is done.
    if (m_closing)
        event->accept();
    else
        event->ignore();
}

} // namespace velmora
