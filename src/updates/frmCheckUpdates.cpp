#include "frmCheckUpdates.h"

#include "UpdateCheck.h"
#include "UpdateDownload.h"
#include "UpdateVerifier.h"
#include "VersionKey.h"
#include "platform/AppError.h"
#include "platform/BuildSettings.h"
#include "platform/Launcher.h"
#include "platform/MessageBoxes.h"
#include "platform/NetworkStatus.h"

#include <QCloseEvent>
#include <QFile>

namespace velmora {

namespace {

QFont windowFont() {
    QFont font(QStringLiteral("Arial Unicode MS"));
    font.setPointSizeF(8.25);
    return font;
}

} // namespace

frmCheckUpdates::frmCheckUpdates(QWidget &owner, Work work)
    : QWidget(&owner,
              Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::MSWindowsFixedSizeDialogHint),
      m_owner(owner), m_work(std::move(work)) {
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
    ProgressBar1->setAccessibleName(QStringLiteral("Прогресс"));
    ProgressBar1->setGeometry(8, 16, 249, 21);
    ProgressBar1->setTextVisible(false);
    ProgressBar1->setRange(0, 100);
    ProgressBar1->setValue(0);
}

frmCheckUpdates::~frmCheckUpdates() = default;

void frmCheckUpdates::run() {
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

    if (internetConnected()) {
        checkWithProgress();
    } else {
        m_work.boxes.warning(QStringLiteral("Отсутствует соединение с интернетом! Повторите попытку позже"));
        closeWindow();
    }
}

bool frmCheckUpdates::internetConnected() {
    // A query that fails cannot tell: the request that follows finds out.
    try {
        return m_work.network.internetConnected();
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

void frmCheckUpdates::checkWithProgress() {
    const QString &vers = m_work.vers;
    const QString upToDate = QStringLiteral("У вас установлена последняя версия ") + vers +
                             QStringLiteral(". Обновление не требуется.");
    const QString retry = QStringLiteral("Возможно, отсутствует соединение с интернетом. Повторить попытку?");

    Label1->setText(QStringLiteral("Проверка обновлений..."));
    Frame1->setTitle(QStringLiteral("Прогресс"));
    ProgressBar1->setMaximum(UpdateCheck::kAttempts);

    for (;;) {
        const UpdateCheck::Result result = m_work.check.look(
            m_work.mainWindowOpen, [this](int attempt) { ProgressBar1->setValue(attempt); });
        if (result == UpdateCheck::Result::Answered)
            break;
        if (result == UpdateCheck::Result::Stopped) {
            closeWindow();
            return;
        }
        // The pass is over, whether by ten empty looks or a request that ended.
        ProgressBar1->setValue(UpdateCheck::kAttempts);
        if (!m_work.boxes.question(retry)) {
            closeWindow();
            return;
        }
        ProgressBar1->setValue(0);
    }

    const QString siteVersion = m_work.check.siteVersion();
    if (isNewerVersion(siteVersion, vers)) {
        if (!m_work.boxes.question(outOfDateQuestion(vers, siteVersion, updateSiteHost()))) {
            closeWindow();
            return;
        }
        ProgressBar1->setValue(UpdateCheck::kAttempts);
        downloadAndHandOver();
    } else {
        m_work.boxes.information(upToDate);
        closeWindow();
    }
}

void frmCheckUpdates::showCannotDownload() {
    m_work.boxes.warning(QStringLiteral("Не могу загрузить файл ") + UpdateDownload::kUpdaterFile +
                         QStringLiteral("!"));
}

void frmCheckUpdates::downloadAndHandOver() {
    try {
        if (!m_work.download.run(m_work.vers)) {
            showCannotDownload();
            closeWindow();
            return;
        }
        closeWindow();
        // The main window closes through its usual steps, without the question.
        m_work.dontAsk = true;
        m_owner.close();
        // The file that runs is the file that was checked: the close sequence
        // ran since, so it is opened once, checked through that open file
        // right before it starts, and started from it; a name swapped
        // meanwhile is never followed.
        const QString path = m_work.download.updaterPath();
        if (const std::optional<OpenedProgram> updater =
                UpdateVerifier::openChecked(path, m_work.download.manifest())) {
            m_work.launcher.startOpened(*updater, {});
        } else {
            QFile::remove(path);
            showCannotDownload();
        }
    } catch (const AppError &error) {
        m_work.boxes.critical(QStringLiteral("Ошибка ") + QString::number(error.number()) +
                              QStringLiteral(": ") + error.description());
        closeWindow();
    } catch (const std::exception &error) {
        m_work.boxes.critical(QStringLiteral("Ошибка ") + QString::number(kGeneralError) +
                              QStringLiteral(": ") + QString::fromLocal8Bit(error.what()));
        closeWindow();
    }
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
