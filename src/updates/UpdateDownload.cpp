#include "UpdateDownload.h"

#include "UpdateVerifier.h"
#include "platform/HttpClient.h"
#include "platform/SteadyClock.h"

#include <QDir>
#include <QFile>
#include <QTemporaryFile>
#include <QTimer>
#include <filesystem>

namespace velmora {

namespace {

std::filesystem::path fsPath(const QString &path) {
    return std::filesystem::path(QFile::encodeName(path).toStdString());
}

} // namespace

UpdateDownload::UpdateDownload(HttpClient &http, SteadyClock &clock, const UpdateVerifier &verifier,
                               UpdateSite site, QString programFolder, QObject *parent)
    : QObject(parent), m_http(http), m_clock(clock), m_verifier(verifier), m_site(std::move(site)),
      m_programFolder(std::move(programFolder)) {}

// A transfer still running is abandoned; the part already written goes with it.
UpdateDownload::~UpdateDownload() = default;

QString UpdateDownload::updaterPath() const {
    return QDir(m_programFolder).filePath(kUpdaterFile);
}

void UpdateDownload::start(const QString &ownVersion) {
    m_running = true;
    m_manifest.reset();
    m_ownVersion = ownVersion;
    // An updater of an earlier attempt, or a link at its name, goes first:
    // nothing is ever written through it, and nothing unchecked stays behind.
    if (!removeUpdater()) {
        // Told from the event loop, as every other end.
        QTimer::singleShot(0, this, [this] { end(false); });
        return;
    }
    m_deadline.emplace(m_clock.milliseconds());
    m_receivedBefore = 0;
    // The manifest comes first, so that the updater's size is known before its download.
    fetchSmall(m_site.manifest(), m_manifestText, &UpdateDownload::manifestArrived);
}

bool UpdateDownload::removeUpdater() const {
    std::error_code error;
    std::filesystem::remove(fsPath(updaterPath()), error); // a link itself, never its target
    return !error;
}

bool UpdateDownload::keepGoing(qint64 receivedNow) {
    return m_deadline->allows(m_clock.milliseconds(), m_receivedBefore + receivedNow);
}

void UpdateDownload::fetchSmall(const QUrl &url, QByteArray &body, void (UpdateDownload::*next)(bool)) {
    m_transfer = m_http.fetch(
        url, kManifestLimit, [this](qint64 received) { return keepGoing(received); },
        [this, &body, next](bool ok, const QByteArray &fetched) {
            body = fetched;
            m_receivedBefore += fetched.size();
            (this->*next)(ok);
        });
}

void UpdateDownload::manifestArrived(bool ok) {
    if (!ok)
        return end(false);
    fetchSmall(m_site.manifestSignature(), m_signature, &UpdateDownload::signatureArrived);
}

void UpdateDownload::signatureArrived(bool ok) {
    if (!ok)
        return end(false);
    m_manifest = m_verifier.accept(m_manifestText, m_signature, m_ownVersion);
    if (!m_manifest)
        return end(false);
    startUpdater();
}

void UpdateDownload::startUpdater() {
    const qint64 expectedSize = m_manifest->size;
    // Created anew beside the final place (never through an existing name),
    // and removed again unless it is renamed into place.
    m_part = std::make_unique<QTemporaryFile>(updaterPath() + QStringLiteral(".XXXXXX"));
    if (!m_part->open())
        return end(false);
    m_hash.reset();
    HttpReceiver receiver;
    receiver.maxBytes = expectedSize;
    receiver.write = [this](QByteArrayView piece) {
        m_hash.addData(piece);
        return m_part->write(piece.data(), piece.size()) == piece.size();
    };
    receiver.keepGoing = [this](qint64 received) { return keepGoing(received); };
    receiver.finished = [this](bool ok) { updaterArrived(ok); };
    m_transfer = m_http.get(m_site.updater(), std::move(receiver));
}

void UpdateDownload::updaterArrived(bool ok) {
    end(ok && putUpdaterInPlace());
}

bool UpdateDownload::putUpdaterInPlace() {
    QTemporaryFile &part = *m_part;
    if (!part.flush() || part.size() != m_manifest->size || m_hash.result() != m_manifest->sha256)
        return false;
    part.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
                        QFileDevice::ReadGroup | QFileDevice::ExeGroup | QFileDevice::ReadOther |
                        QFileDevice::ExeOther);
    part.close();
    // Renaming replaces whatever took the name meanwhile, a link included,
    // without following it.
    std::error_code error;
    std::filesystem::rename(fsPath(part.fileName()), fsPath(updaterPath()), error);
    if (error)
        return false;
    part.setAutoRemove(false);
    return true;
}

void UpdateDownload::end(bool ok) {
    m_running = false;
    // The part goes unless it was renamed into place.
    m_part.reset();
    emit finished(ok);
}

void UpdateDownload::cancel() {
    // After the end, what follows it owns the updater; only a download
    // under way is stopped (never from inside its own transfer's call).
    if (!std::exchange(m_running, false))
        return;
    m_transfer.reset();
    m_part.reset();
}

} // namespace velmora
