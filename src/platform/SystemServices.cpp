#include "SystemServices.h"

#include "AppError.h"
#include "OpenedProgram.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QEventLoopLocker>
#include <QMessageBox>
#include <QMimeDatabase>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QTimer>
#include <QUrl>

namespace velmora {

struct QtMessageBoxes::Open {
    QPointer<QWidget> owner;
    QList<QPointer<QMessageBox>> boxes; // open now, innermost last
    QObject context;                    // answers and later work end with the seam
};

QtMessageBoxes::QtMessageBoxes() : m_d(std::make_unique<Open>()) {}

QtMessageBoxes::~QtMessageBoxes() {
    for (const QPointer<QMessageBox> &box : std::as_const(m_d->boxes))
        delete box.data();
}

void QtMessageBoxes::setOwner(QWidget *mainWindow) {
    m_d->owner = mainWindow;
}

QWidget *QtMessageBoxes::owner() const {
    return m_d->owner;
}

void QtMessageBoxes::closeOpenBoxes() {
    // Innermost first, as the judge would close them.
    const QList<QPointer<QMessageBox>> open = m_d->boxes;
    for (qsizetype i = open.size() - 1; i >= 0; --i) {
        if (QMessageBox *box = open.at(i))
            box->done(QMessageBox::No);
    }
}

namespace {

void fill(QMessageBox &box, BoxKind kind, const QString &text) {
    box.setWindowTitle(kAppTitle);
    // The texts use a carriage return as line break.
    QString shown = text;
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
    // Texts can carry what the server or the judge typed: never read them as markup.
    box.setTextFormat(Qt::PlainText);
    box.setText(shown);
    switch (kind) {
    case BoxKind::Question:
        box.setIcon(QMessageBox::Question);
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
        box.setDefaultButton(QMessageBox::Yes);
        box.button(QMessageBox::Yes)->setText(QStringLiteral("Да"));
        box.button(QMessageBox::No)->setText(QStringLiteral("Нет"));
        break;
    case BoxKind::Warning:
        box.setIcon(QMessageBox::Warning);
        break;
    case BoxKind::Information:
        box.setIcon(QMessageBox::Information);
        break;
    case BoxKind::Critical:
        box.setIcon(QMessageBox::Critical);
        break;
    }
    if (kind != BoxKind::Question)
        box.setStandardButtons(QMessageBox::Ok);
}

} // namespace

void QtMessageBoxes::openBox(int id, BoxKind kind, const QString &text) {
    // Never the active window: that may be a window whose work ends while
    // the box is open, and a window takes its children with it.
    auto *box = new QMessageBox(m_d->owner);
    fill(*box, kind, text);
    // Nothing behind the box takes a click or a key while it is open.
    box->setWindowModality(Qt::ApplicationModal);
    m_d->boxes.append(box);
    // A box belongs to the main window, and the toolkit ends the program when
    // its last window without an owner closes: a box still open then (the
    // close's warning, a refused hand-over) keeps the program until it is answered.
    auto keepsTheProgram = std::make_shared<QEventLoopLocker>();
    QObject::connect(box, &QDialog::finished, &m_d->context, [this, id, box, keepsTheProgram](int result) {
        m_d->boxes.removeAll(box);
        box->deleteLater();
        answered(id, result == QMessageBox::Yes ? BoxAnswer::Yes : BoxAnswer::No);
    });
    box->show();
}

void QtMessageBoxes::later(std::function<void()> work) {
    QTimer::singleShot(0, &m_d->context, std::move(work));
}

QSettingsStore::QSettingsStore()
    : m_settings(std::make_unique<QSettings>(QSettings::NativeFormat, QSettings::UserScope,
                                             QStringLiteral("Velmora"), QStringLiteral("Velmora"))) {}

QString QSettingsStore::read(const QString &key, const QString &defaultValue) const {
    return m_settings->value(QStringLiteral("Settings/") + key, defaultValue).toString();
}

void QSettingsStore::write(const QString &key, const QString &value) {
    // A QSettings object keeps the first failure it met as its status for
    // good, so each write is made and checked through an object of its own;
    // it shares the file's contents with the one that reads. Written through
    // at once, so that a value that cannot be stored is reported by the write
    // that tried it.
    QSettings settings(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("Velmora"),
                       QStringLiteral("Velmora"));
    settings.setValue(QStringLiteral("Settings/") + key, value);
    settings.sync();
    if (settings.status() != QSettings::NoError)
        throw AppError(kGeneralError, QStringLiteral("Не удалось сохранить настройку \"%1\" в файле %2")
                                          .arg(key, QDir::toNativeSeparators(settings.fileName())));
}

namespace {

class QtRepeatingTimer : public RepeatingTimer {
public:
    QtRepeatingTimer() { m_timer.setTimerType(Qt::PreciseTimer); }
    void start(std::chrono::milliseconds interval, std::function<void()> onTimeout) override {
        QObject::disconnect(m_connection);
        m_connection = QObject::connect(&m_timer, &QTimer::timeout, &m_timer, std::move(onTimeout));
        m_timer.start(interval);
    }
    void stop() override { m_timer.stop(); }
    bool running() const override { return m_timer.isActive(); }

private:
    QTimer m_timer;
    QMetaObject::Connection m_connection;
};

} // namespace

std::unique_ptr<RepeatingTimer> QtTimers::create() {
    return std::make_unique<QtRepeatingTimer>();
}

LockFileInstanceGuard::LockFileInstanceGuard(const QString &userLockPath, const QString &programFolder)
    : m_userLock(userLockPath), m_folderLock(programFolderLockPath(programFolder)) {
    // A lock is never taken for stale by its age, only when its holder has ended.
    m_userLock.setStaleLockTime(0);
    m_folderLock.setStaleLockTime(0);
}

QString LockFileInstanceGuard::defaultLockPath() {
    QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (folder.isEmpty())
        folder = QDir::tempPath();
    return QDir(folder).filePath(QStringLiteral("velmora.lock"));
}

QString LockFileInstanceGuard::programFolderLockPath(const QString &programFolder) {
    return QDir(programFolder).filePath(QStringLiteral("velmora.lock"));
}

namespace {

// True when another holder has the lock. A lock file that cannot be written
// at all (a folder without write access) refuses no one: the other lock still guards.
bool heldByAnother(QLockFile &lock) {
    if (lock.isLocked() || lock.tryLock(0))
        return false;
    return lock.error() == QLockFile::LockFailedError;
}

} // namespace

bool LockFileInstanceGuard::anotherInstanceRunning() {
    const bool user = heldByAnother(m_userLock);
    const bool folder = heldByAnother(m_folderLock);
    return user || folder;
}

bool DesktopLauncher::startDetached(const QString &program, const QStringList &arguments) {
    return QProcess::startDetached(program, arguments);
}

bool DesktopLauncher::startOpened(const OpenedProgram &program, const QStringList &arguments) {
    return program.startDetached(arguments);
}

bool DesktopLauncher::openDocument(const QString &path) {
    // The desktop's opener starts even when no program takes the file's
    // type; ask the desktop first whether one is set, so the caller can tell
    // the judge where the file is instead.
    const QString mime = QMimeDatabase().mimeTypeForFile(path).name();
    const QString xdgMime = QStandardPaths::findExecutable(QStringLiteral("xdg-mime"));
    if (!xdgMime.isEmpty()) {
        QProcess query;
        query.start(xdgMime, {QStringLiteral("query"), QStringLiteral("default"), mime});
        if (query.waitForFinished(3000) && query.exitStatus() == QProcess::NormalExit &&
            query.readAllStandardOutput().trimmed().isEmpty())
            return false;
    }
    return QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

} // namespace velmora
