/*
 * Builds the update window as a fixed-size dialog child of the main window, with a status line and
 * a progress bar inside a titled frame, and gives the update work its boxes. Each box method
 * builds its text and passes the continuation to the shared message boxes, so the caller goes on
 * only when the judge answers. The window refuses every close except the one closeWindow starts,
 * by setting the flag that closeEvent checks.
 */
#include "frmCheckUpdates.h"

#include "UpdateCheck.h"
#include "UpdateDownload.h"
#include "platform/BuildSettings.h"
#include "platform/MessageBoxes.h"

#include <QCloseEvent>

namespace velmora {

namespace {

QFont windowFont() {
    QFont font(QStringLiteral("Arial Unicode MS"));
    font.setPointSizeF(8.25);
    return font;
}

} // namespace

// The customize and title hints leave a title bar with no system buttons, so the judge has no way
// to close the window from its frame.
frmCheckUpdates::frmCheckUpdates(QWidget &owner, MessageBoxes &boxes, QString ownVersion)
    : QWidget(&owner,
              Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::MSWindowsFixedSizeDialogHint),
      m_owner(owner), m_boxes(boxes), m_ownVersion(std::move(ownVersion)) {
    setObjectName(QStringLiteral("frmCheckUpdates"));
    setWindowTitle(QStringLiteral("Check Updates"));
    setFont(windowFont());
    setFixedSize(275, 97);

    // The label starts with the same text showChecking sets, so the window says it is checking
    // from its first show.
    statusLabel = new QLabel(QStringLiteral("Проверка обновлений..."), this);
    statusLabel->setObjectName(QStringLiteral("Label1"));
    statusLabel->setAlignment(Qt::AlignCenter);
    statusLabel->setGeometry(4, 20, 265, 17);

    progressFrame = new QGroupBox(QStringLiteral("Прогресс"), this);
    progressFrame->setObjectName(QStringLiteral("Frame1"));
    progressFrame->setGeometry(4, 44, 265, 45);

    progressBar = new QProgressBar(progressFrame);
    progressBar->setObjectName(QStringLiteral("ProgressBar1"));
    progressBar->setAccessibleName(QStringLiteral("Прогресс"));
    progressBar->setGeometry(8, 16, 249, 21);
    progressBar->setTextVisible(false);
    // The range 0 to 100 holds only until showChecking sets the maximum to the number of the
    // check's attempts.
    progressBar->setRange(0, 100);
    progressBar->setValue(0);
}

frmCheckUpdates::~frmCheckUpdates() = default;

// The bar is reset first, so a reopened window never shows an earlier run's progress.
void frmCheckUpdates::showCentred() {
    progressBar->setValue(0);
    progressBar->setMinimum(0);
    // The first move centres the client size on the owner's client area, so the window appears
    // about where it belongs. Once it is shown, the frame with its title bar has a size, and the
    // second move centres that frame on the owner's frame.
    QRect frame(QPoint(0, 0), size());
    frame.moveCenter(m_owner.geometry().center());
    move(frame.topLeft());
    show();
    frame = frameGeometry();
    frame.moveCenter(m_owner.frameGeometry().center());
    move(frame.topLeft());
}

void frmCheckUpdates::showChecking() {
    statusLabel->setText(QStringLiteral("Проверка обновлений..."));
    progressFrame->setTitle(QStringLiteral("Прогресс"));
    // The bar's maximum is the check's attempt count, so showLooks(n) shows n of
    // UpdateCheck::kAttempts attempts.
    progressBar->setMaximum(UpdateCheck::kAttempts);
}

void frmCheckUpdates::showLooks(int looks) {
    progressBar->setValue(looks);
}

void frmCheckUpdates::tellNoInternet(std::function<void()> then) {
    m_boxes.warning(QStringLiteral("Отсутствует соединение с интернетом! Повторите попытку позже"),
                    std::move(then));
}

void frmCheckUpdates::askRetry(std::function<void(bool yes)> then) {
    m_boxes.ask(QStringLiteral("Возможно, отсутствует соединение с интернетом. Повторить попытку?"),
                std::move(then));
}

// The method is static and takes the host as an argument, so the text can be built without a
// window. Two carriage returns set the advice in parentheses apart from the question.
QString frmCheckUpdates::outOfDateQuestion(const QString &ownVersion, const QString &siteVersion,
                                           const QString &host) {
    return QStringLiteral("У вас установлена устаревшая версия программы ") + ownVersion +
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

void frmCheckUpdates::askToUpdate(const QString &siteVersion, std::function<void(bool yes)> then) {
    m_boxes.ask(outOfDateQuestion(m_ownVersion, siteVersion, updateSiteHost()), std::move(then));
}

void frmCheckUpdates::tellUpToDate(std::function<void()> then) {
    m_boxes.information(QStringLiteral("У вас установлена последняя версия ") + m_ownVersion +
                            QStringLiteral(". Обновление не требуется."),
                        std::move(then));
}

void frmCheckUpdates::tellCannotDownload(std::function<void()> then) {
    m_boxes.warning(QStringLiteral("Не могу загрузить файл ") + UpdateDownload::kUpdaterFile +
                        QStringLiteral("!"),
                    std::move(then));
}

void frmCheckUpdates::tellFailure(int number, const QString &description, std::function<void()> then) {
    m_boxes.critical(QStringLiteral("Ошибка ") + QString::number(number) + QStringLiteral(": ") + description,
                     std::move(then));
}

// The flag is set before close(), so the closeEvent that runs inside it accepts.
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
